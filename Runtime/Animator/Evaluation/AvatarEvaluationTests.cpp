/*
 * Checks how the records of one animator's evaluation are created, given their defaults, copied
 * and destroyed. The fixture builds an avatar constant from m_Parts, while its tests create the
 * records under test from m_Records, whose count of live blocks must be back at 0 whenever the
 * constant is released. Teardown releases too, so a fixture test ends with a leak check without
 * asking for one. A test must therefore destroy its records before it calls ReleaseConstant or
 * returns. The first two tests need no constant and use a local allocator.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animator/Evaluation/LiveBlockAllocatorTestSupport.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Serialize/Blob/BlobWriter.h"

namespace pelvaro::animation
{
namespace
{
using testing::LiveBlockAllocator;

// An avatar constant of a three-node skeleton, with a human of two nodes or without one; its
// parts are the fixture's.
class AvatarEvaluationTest : public ::testing::Test
{
protected:
    // The part pointers are overwritten, not freed, so a test that builds a second constant must
    // call ReleaseConstant in between. Without a human, m_Human keeps its earlier value: a
    // leftover one would turn a generic constant into a human one.
    AvatarConstant* MakeConstant(bool withHuman, int32_t rootMotionBoneIndex)
    {
        m_AvatarSkeleton = skeleton::CreateSkeleton(3, 0, m_Parts);
        m_AvatarPose = skeleton::CreateSkeletonPose(*m_AvatarSkeleton, m_Parts);
        if (withHuman)
        {
            m_HumanSkeleton = skeleton::CreateSkeleton(2, 0, m_Parts);
            m_Human = m_Parts.Construct<human::Human>();
            m_Human->m_Skeleton.Set(m_HumanSkeleton);
        }
        m_Constant = CreateAvatarConstant(m_AvatarSkeleton, m_AvatarPose, nullptr, m_Human, nullptr,
                                          rootMotionBoneIndex, xform(), m_Parts);
        return m_Constant;
    }

    // Frees the constant and its parts, and checks the records' destroys gave everything back.
    void ReleaseConstant()
    {
        // The constant goes first because it was built from the parts freed after it.
        DestroyAvatarConstant(m_Constant, m_Parts);
        skeleton::DestroySkeletonPose(m_AvatarPose, m_Parts);
        skeleton::DestroySkeleton(m_AvatarSkeleton, m_Parts);
        skeleton::DestroySkeleton(m_HumanSkeleton, m_Parts);
        m_Parts.Deallocate(m_Human);
        // The pointers are cleared because TearDown runs this method again after a test has
        // released by hand; the second run then passes nulls instead of freed blocks.
        m_Constant = nullptr;
        m_AvatarPose = nullptr;
        m_AvatarSkeleton = m_HumanSkeleton = nullptr;
        m_Human = nullptr;
        EXPECT_EQ(m_Records.Live(), 0) << "a destroy left blocks behind";
    }
    void TearDown() override { ReleaseConstant(); }

    memory::PelvaroAllocator m_Parts;
    LiveBlockAllocator m_Records;
    skeleton::Skeleton* m_AvatarSkeleton = nullptr;
    skeleton::SkeletonPose* m_AvatarPose = nullptr;
    skeleton::Skeleton* m_HumanSkeleton = nullptr;
    human::Human* m_Human = nullptr;
    AvatarConstant* m_Constant = nullptr;
};

// The size adds up from the offsets read below: three transforms of 48 bytes (translation,
// rotation and scale at 16 each) fill bytes 0 to 143, the pivot 144 to 159, its weight 160 to 163,
// and two one-byte flags end the image at 166. Reordering or resizing a field breaks this test.
TEST(AvatarMemory, AFreshMemorysBlobImageIs166BytesOfItsDefaultsInFieldOrder)
{
    memory::PelvaroAllocator allocator;
    AvatarMemory* memory = CreateAvatarMemory(allocator);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->TransferBlobSize(), 166u);

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    BlobWriter writer(bytes, 0, -2);
    memory->TransferBlobWrite(writer);
    ASSERT_EQ(bytes.size(), 166u);
    float scaleW = 0, rightFootRotationW = 0, pivotWeight = 0;
    // The first transform's scale starts at 32 and its w lies 12 bytes further, at 44. memcpy
    // reads a float out of the byte buffer without relying on its alignment.
    std::memcpy(&scaleW, bytes.data() + 44, 4);
    // The third transform starts at 96; its rotation is 16 bytes in and w another 12, hence 28.
    std::memcpy(&rightFootRotationW, bytes.data() + 96 + 28, 4);
    std::memcpy(&pivotWeight, bytes.data() + 160, 4);
    EXPECT_EQ(scaleW, 1.0f);
    EXPECT_EQ(rightFootRotationW, 1.0f);
    EXPECT_EQ(pivotWeight, 0.5f);
    EXPECT_EQ(bytes[164], 1) << "m_FirstEval";
    EXPECT_EQ(bytes[165], 0) << "m_SkeletonPoseOutputReady";
    DestroyAvatarMemory(memory, allocator);
}

// These defaults matter to the steps: EvaluateAvatarX multiplies its pivot correction by
// m_FeetPivotActive, so 1 lets it through whole, and StabilizeFootGoal holds no foot while
// m_StabilizeFeet is false.
TEST(AvatarInput, StartsWithoutATargetAtTimeOneAndTheFeetPivotOn)
{
    memory::PelvaroAllocator allocator;
    AvatarInput* input = CreateAvatarInput(allocator);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->m_TargetIndex, -1);
    EXPECT_EQ(input->m_TargetTime, 1.0f);
    EXPECT_EQ(input->m_FeetPivotActive, 1.0f);
    EXPECT_FALSE(input->m_StabilizeFeet);
    DestroyAvatarInput(input, allocator);
}

TEST_F(AvatarEvaluationTest, TheOutputHoldsWhatTheCharacterAndItsAnimatorNeed)
{
    struct Case
    {
        bool human;
        int32_t rootMotionBone;
        bool hierarchy;
        bool rootMotion;
        bool skeletonPose, affinePose, motion, humanPoses;
    };
    // The first four columns are the inputs, the last four say which parts must exist. By these
    // rows, a human with a hierarchy gets a skeleton pose, a missing hierarchy gives an affine
    // pose, and motion comes from root motion, a root motion bone or a human. Human poses come
    // with a human alone.
    const Case cases[] = {
        // A generic hierarchy without root motion gets neither poses nor motion.
        {false, -1, true, false, false, false, false, false},
        {false, -1, false, false, false, true, false, false},
        {false, -1, true, true, false, false, true, false},
        {false, 1, true, false, false, false, true, false},
        {true, -1, true, false, true, false, true, true},
        {true, -1, false, false, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "human " << c.human << ", bone " << c.rootMotionBone << ", hierarchy "
                                          << c.hierarchy << ", root motion " << c.rootMotion);
        AvatarConstant* constant = MakeConstant(c.human, c.rootMotionBone);
        AvatarOutput* output = CreateAvatarOutput(*constant, c.hierarchy, c.rootMotion, m_Records);
        ASSERT_NE(output, nullptr);
        EXPECT_EQ(output->m_SkeletonPose != nullptr, c.skeletonPose);
        EXPECT_EQ(output->m_AffinePose != nullptr, c.affinePose);
        EXPECT_EQ(output->m_MotionOutput != nullptr, c.motion);
        EXPECT_EQ(output->m_HumanPose != nullptr, c.humanPoses);
        EXPECT_EQ(output->m_SecondHumanPose != nullptr, c.humanPoses);
        if (output->m_SkeletonPose)
        {
            EXPECT_EQ(output->m_SkeletonPose->m_Count, 3u);
        }
        DestroyAvatarOutput(output, m_Records);
        // Needed in each round, since the next MakeConstant would lose these parts. It also checks
        // for leaks case by case, so the trace above names the case that left a block behind.
        ReleaseConstant();
    }
}

// The poses are sized by the human skeleton, not the avatar's: the count expected below is 2,
// where the avatar skeleton has 3 nodes.
TEST_F(AvatarEvaluationTest, TheWorkspaceHasThreeHumanPosesOnlyForAHuman)
{
    AvatarWorkspace* generic = CreateAvatarWorkspace(*MakeConstant(false, -1), m_Records);
    for (skeleton::SkeletonPose* pose : generic->m_HumanPoses)
        EXPECT_EQ(pose, nullptr);
    EXPECT_EQ(generic->m_BodyX, xform());
    EXPECT_FALSE(generic->m_RecomputeHints || generic->m_EvaluateAvatarEnd || generic->m_WriteWanted);
    DestroyAvatarWorkspace(generic, m_Records);
    ReleaseConstant();

    AvatarWorkspace* human = CreateAvatarWorkspace(*MakeConstant(true, -1), m_Records);
    for (skeleton::SkeletonPose* pose : human->m_HumanPoses)
    {
        ASSERT_NE(pose, nullptr);
        EXPECT_EQ(pose->m_Count, 2u);
    }
    // The human constant is left to TearDown, but the workspace has to go here, or the count of
    // live blocks would not be 0 by then.
    DestroyAvatarWorkspace(human, m_Records);
}

// Callers may pass on a record that was not created. No constant is built either, so TearDown runs
// the fixture's own destroys on nulls as well.
TEST_F(AvatarEvaluationTest, DestroyingNullRecordsDoesNothing)
{
    DestroyAvatarInput(nullptr, m_Records);
    DestroyAvatarMemory(nullptr, m_Records);
    DestroyAvatarWorkspace(nullptr, m_Records);
    DestroyAvatarOutput(nullptr, m_Records);
    DestroyAnimationNodeOutput(nullptr, m_Records);
    DestroyAnimationSet(nullptr, m_Records);
    DestroyAnimationSetClipMemories(nullptr, m_Records);
}

TEST_F(AvatarEvaluationTest, ANodeOutputCopiesItsValuesAndItsPoseUnderTheMask)
{
    // The second flag asks for human poses and the third for one of them instead of two, as the
    // checks on the three outputs show. The first stays false, so the motion output found below
    // comes with the human.
    ValueArrayConstant* values = CreateValueArrayConstant(kFloatType, 2, m_Records);
    AnimationNodeOutput* source = CreateAnimationNodeOutput(*values, false, true, false, m_Records);
    AnimationNodeOutput* destination = CreateAnimationNodeOutput(*values, false, true, true, m_Records);
    ASSERT_NE(source->m_SecondHumanPose, nullptr);
    EXPECT_EQ(destination->m_SecondHumanPose, nullptr) << "one pose asked for";
    ASSERT_NE(destination->m_MotionOutput, nullptr) << "a human brings motion";
    AnimationNodeOutput* valuesOnly = CreateAnimationNodeOutput(*values, false, false, false, m_Records);
    EXPECT_EQ(valuesOnly->m_MotionOutput, nullptr);
    EXPECT_EQ(valuesOnly->m_HumanPose, nullptr);
    DestroyAnimationNodeOutput(valuesOnly, m_Records);

    // Index 1 is the last of the two floats, so a copy that stopped after the first would be
    // noticed.
    source->m_Values->m_FloatValues[1] = 4.0f;
    source->m_ValuesMask->m_FloatValues[1] = 1;
    source->m_HumanPose->m_DoFArray[0] = 0.25f;
    source->m_HumanPose->m_DoFArray[1] = 0.75f;
    // Muscle 0 sits at bit 1, so the word is 2. Muscle 1 is left out, and its 0.75 must not reach
    // the destination, which stays at 0. The float values are copied regardless of this mask.
    human::HumanPoseMask mask;
    mask.m_Words[0] = 1u << 1; // muscle 0 only
    CopyAnimationNodeOutput(*source, *destination, false, true, mask);
    EXPECT_EQ(destination->m_Values->m_FloatValues[1], 4.0f);
    EXPECT_EQ(destination->m_ValuesMask->m_FloatValues[1], 1);
    EXPECT_EQ(destination->m_HumanPose->m_DoFArray[0], 0.25f);
    EXPECT_EQ(destination->m_HumanPose->m_DoFArray[1], 0.0f);

    DestroyAnimationNodeOutput(source, m_Records);
    DestroyAnimationNodeOutput(destination, m_Records);
    DestroyValueArrayConstant(values, m_Records);
}

// The set starts with unset indices at -1 and null pointers. The test then hangs blocks on one
// clip entry and one layer, leaving their neighbours empty, so the destroy meets both filled and
// null slots. The proof is the live count at teardown.
TEST_F(AvatarEvaluationTest, AnAnimationSetFreesItsEntriesBindingsMasksAndValues)
{
    AnimationSet* set = CreateAnimationSet(2, 2, 3, m_Records);
    ASSERT_NE(set, nullptr);
    for (uint32_t i = 0; i < set->m_IndexCount; ++i)
        EXPECT_EQ(set->m_Indices[i], -1);
    EXPECT_EQ(set->m_ValuesConstant, nullptr);
    EXPECT_EQ(set->m_LayerMasks[1], nullptr);
    EXPECT_EQ(set->m_GravityWeightIndex, -1);
    EXPECT_EQ(set->m_RootMotionIndex, -1);

    set->m_ValuesConstant = CreateValueArrayConstant(kFloatType, 1, m_Records);
    set->m_LayerMasks[0] = CreateValueArrayMask(*set->m_ValuesConstant, m_Records);
    ClipValueBindings& bindings = set->m_Clips[1].m_Bindings;
    // These arrays must come from m_Records, because destroying the set with that allocator is
    // what frees them.
    bindings.m_FloatCurves = m_Records.ConstructArray<int16_t>(1);
    bindings.m_PositionCurves = m_Records.ConstructArray<int16_t>(2);
    bindings.m_RotationOrders = m_Records.ConstructArray<int16_t>(2);
    bindings.m_IntegerTable = m_Records.ConstructArray<uint8_t>(8);
    DestroyAnimationSet(set, m_Records);
}

TEST_F(AvatarEvaluationTest, ClipMemoriesSampleTheEntriesCurvesAndShareOneOutput)
{
    // Three dense curves over four frames.
    animationwriter::ClipCurves curves;
    curves.denseCurveCount = 3;
    curves.denseFrameCount = 4;
    curves.denseSampleRate = 10;
    // Three curves over four frames need 12 samples.
    curves.denseSamples.assign(12, 1.0f);
    // The clip lives in an allocator of its own, so it does not enter the live count of m_Records.
    memory::ChainedAllocator constants;
    const ClipMuscleConstant* clip = animationwriter::CreateClipMuscleConstant(curves, constants);
    ASSERT_NE(clip, nullptr);
    AnimationSet* set = CreateAnimationSet(2, 1, 0, m_Records);
    set->m_Clips[0].m_Clip = clip;
    // Two used curves against the clip's three tell the counts apart: the shared output is
    // expected to have 3 values with either setting of useEntryCount.
    set->m_Clips[0].m_UsedCurveCount = 2;

    for (bool useEntryCount : {false, true})
    {
        AnimationSetClipMemories* memories = CreateAnimationSetClipMemories(*set, useEntryCount, m_Records);
        ASSERT_NE(memories, nullptr);
        EXPECT_EQ(memories->m_ClipCount, 2u);
        EXPECT_NE(memories->m_Memories[0], nullptr);
        EXPECT_EQ(memories->m_Memories[1], nullptr) << "an entry without a clip";
        ASSERT_NE(memories->m_Output, nullptr);
        EXPECT_EQ(memories->m_Output->m_Count, 3u);
        DestroyAnimationSetClipMemories(memories, m_Records);
    }
    DestroyAnimationSet(set, m_Records);
}
} // namespace
} // namespace pelvaro::animation
