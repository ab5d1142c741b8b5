/*
 * Checks the merged set on small clips built in memory, from slot sharing and constant values to
 * parameter links and layer masks. The helpers make bindings, the fixture turns them into clips
 * whose curve numbers follow the order given, and each test compares slots, map entries and used
 * curve counts with numbers worked out by hand. The fixture owns the result under test and frees
 * it.
 */
#include "Runtime/Animation/Binding/AnimationSetBindings.h"

#include <gtest/gtest.h>

#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Evaluation/ValueNames.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

constexpr uint32_t kHipsPath = 0x100;
constexpr uint32_t kSpinePath = 0x200;
constexpr uint32_t kSpeedParameterID = 0xC1;

// For Euler channels customType carries the rotation order plus 10; the other channels leave it at
// 0.
GenericBinding TransformChannel(uint32_t path, uint32_t attribute, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = kClassID_Transform;
    binding.customType = customType;
    return binding;
}

GenericBinding AnimatorFloat(uint32_t attribute, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.attribute = attribute;
    binding.classID = kClassID_Animator;
    binding.customType = customType;
    return binding;
}

// A binding with its held value: one float for each curve the binding takes, so 3 for a position
// and 4 for a quaternion. Fewer or more would shift the constants of the bindings after it.
struct ConstantBinding
{
    GenericBinding binding;
    std::vector<float> values;
};

struct SetBindingsTest : ::testing::Test
{
    ~SetBindingsTest() override
    {
        // The set keeps pointers to the clips' muscle clips, so it goes before the objects that
        // own them.
        DestroyAnimationSetBindings(bindings, heap);
        DestroyAllLiveObjects();
    }

    // Animated bindings take dense curves (in the order given), constant ones constant curves.
    AnimationClip* MakeClip(const std::vector<GenericBinding>& animated, const std::vector<ConstantBinding>& constant = {})
    {
        AnimationClip* clip = CreateObject<AnimationClip>(kMemAnimation);
        animationwriter::ClipCurves curves;
        for (const GenericBinding& binding : animated)
        {
            clip->m_ClipBindingConstant.genericBindings.push_back(binding);
            // Curves are counted with the function under test, so the clip's layout and the
            // builder's running offset agree on how wide a binding is.
            curves.denseCurveCount += GetBindingCurveCount(binding);
        }
        curves.denseFrameCount = 1;
        curves.denseSampleRate = 30;
        // One frame needs one sample per curve. Zeros are enough, because the tests look at the
        // layout and not at sampled values.
        curves.denseSamples.assign(curves.denseCurveCount, 0.0f);
        for (const ConstantBinding& held : constant)
        {
            // Constant bindings are added after the animated ones, which makes their curve numbers
            // carry on where the dense curves end.
            clip->m_ClipBindingConstant.genericBindings.push_back(held.binding);
            curves.constants.insert(curves.constants.end(), held.values.begin(), held.values.end());
        }
        clip->m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, clip->m_Allocator);
        clip->m_MuscleClipSize = uint32_t(clip->m_Allocator.GetBlockCount() * 4096);
        return clip;
    }

    // Stores the result in the fixture for the destructor to free. A test that builds twice has to
    // destroy the first result itself, as this overwrites the pointer.
    AnimationSetBindings& Build(std::vector<AnimationClip*> clips, const ValueArrayConstant* parameters = nullptr)
    {
        bindings = BuildAnimationSetBindings(clips.data(), clips.size(), 1, parameters, heap);
        EXPECT_NE(bindings, nullptr);
        return *bindings;
    }

    // Declared first, so it is set up before the heap and torn down after it.
    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    memory::PelvaroAllocator heap{kMemAnimation};
    AnimationSetBindings* bindings = nullptr;
};
} // namespace

// Both clips rotate the same path in different forms. They must merge into one transform and one
// slot, with each clip filling only the map of its own form.
TEST_F(SetBindingsTest, QuaternionAndEulerRotationsOfOneTransformShareOneSlot)
{
    AnimationClip* quaternion = MakeClip({TransformChannel(kHipsPath, kBindTransformRotation)});
    // Order 2 plus the offset of 10; the rotation order map must give back 2.
    AnimationClip* euler = MakeClip({TransformChannel(kHipsPath, kBindTransformEuler, 10 + 2)});
    const AnimationSetBindings& set = Build({quaternion, euler});
    ASSERT_EQ(set.transformBindingCount, 1u);
    EXPECT_EQ(set.animatedTransformCount, 1u);
    // The first binding inserted stands for the property.
    EXPECT_EQ(set.transformBindings[0].attribute, int32_t(kBindTransformRotation));

    const ClipValueBindings& first = set.animationSet->m_Clips[0].m_Bindings;
    const ClipValueBindings& second = set.animationSet->m_Clips[1].m_Bindings;
    ASSERT_EQ(first.m_QuaternionCount, 1u);
    EXPECT_EQ(first.m_QuaternionCurves[0], 0);
    EXPECT_EQ(first.m_EulerCurves[0], -1);
    EXPECT_EQ(second.m_QuaternionCurves[0], -1);
    EXPECT_EQ(second.m_EulerCurves[0], 0);
    EXPECT_EQ(second.m_RotationOrders[0], 2);
    // The used counts differ although the slot is shared: the quaternion takes 4 curves and the
    // Euler rotation 3.
    EXPECT_EQ(set.animationSet->m_Clips[0].m_UsedCurveCount, 4u);
    EXPECT_EQ(set.animationSet->m_Clips[1].m_UsedCurveCount, 3u);
}

// Both clips hold the position still, so only comparing them with each other decides the outcome:
// equal values make it constant, while a difference in one component makes it count as animated.
TEST_F(SetBindingsTest, APositionHeldAtOneValueInEveryClipIsSetApartAfterTheAnimatedOnes)
{
    const GenericBinding position = TransformChannel(kSpinePath, kBindTransformPosition);
    struct Case
    {
        std::vector<float> second;
        bool constant;
    };
    for (const Case& c : {Case{{1, 2, 3}, true}, Case{{1, 2, 4}, false}})
    {
        // Frees the result of the round before; in the first round the pointer is still null and
        // nothing happens.
        DestroyAnimationSetBindings(bindings, heap);
        // Clip a has the rotation on curves 0 to 3 and the position on 4 to 6.
        AnimationClip* a = MakeClip({TransformChannel(kHipsPath, kBindTransformRotation)}, {{position, {1, 2, 3}}});
        AnimationClip* b = MakeClip({}, {{position, c.second}});
        const AnimationSetBindings& set = Build({a, b});
        ASSERT_EQ(set.transformBindingCount, 2u);
        // The rotation is animated in both cases; the position joins it only when the clips
        // disagree.
        EXPECT_EQ(set.animatedTransformCount, c.constant ? 1u : 2u);
        if (c.constant)
        {
            EXPECT_EQ(set.transformBindings[1].path, kSpinePath);
            ASSERT_EQ(set.constantValueCount, 3u);
            EXPECT_EQ(std::vector<float>(set.constantValues, set.constantValues + 3), (std::vector<float>{1, 2, 3}));
        }
        else
            EXPECT_EQ(set.constantValueCount, 0u);
        // Clip a's constant curves follow its rotation: the position map names curve 4.
        EXPECT_EQ(set.animationSet->m_Clips[0].m_Bindings.m_PositionCurves[0], 4);
        // With a constant position the used curves end after the rotation, at 4. Once the position
        // counts as animated they reach its end, 4 + 3 = 7.
        EXPECT_EQ(set.animationSet->m_Clips[0].m_UsedCurveCount, c.constant ? 4u : 7u);
    }
}

// Covers three things at once: a parameter is matched by ID, a muscle gets neither slot nor
// parameter, and the gravity weight's slot is found by name.
TEST_F(SetBindingsTest, AnimatorFloatsDriveTheirParametersAndMusclesGetNoSlot)
{
    const uint32_t gravityID = GetValueNameID(kGravityWeightValueName);
    // The order fixes the curve numbers: the muscle takes curve 0, the gravity weight 1 and the
    // speed 2.
    AnimationClip* clip = MakeClip({AnimatorFloat(0x51, kHumanoidMuscleCustomType), AnimatorFloat(gravityID),
                                    AnimatorFloat(kSpeedParameterID)});
    memory::PelvaroAllocator allocator;
    ValueArrayConstant* parameters = CreateValueArrayConstant(kFloatType, 3, allocator);
    parameters->m_ValueArray[0].m_ID = 0x99;
    parameters->m_ValueArray[1].m_ID = kSpeedParameterID;
    // Same ID as the muscle's attribute. It must stay unlinked, since muscles are kept out of the
    // float list that parameters are matched against.
    parameters->m_ValueArray[2].m_ID = 0x51;
    const AnimationSetBindings& set = Build({clip}, parameters);

    // Sorted by attribute among one class: the speed before the gravity weight.
    ASSERT_EQ(set.floatBindingCount, 2u);
    // Which float comes first depends on how the two IDs compare, so the slot is read from the
    // result. With two floats the other slot is 1 - speedSlot.
    const int32_t speedSlot = set.floatBindings[0].attribute == kSpeedParameterID ? 0 : 1;
    EXPECT_EQ(set.floatBindings[speedSlot].attribute, kSpeedParameterID);
    const AnimationSet& animationSet = *set.animationSet;
    EXPECT_EQ(animationSet.m_Indices[0], -1);
    EXPECT_EQ(animationSet.m_Indices[1], speedSlot);
    EXPECT_EQ(animationSet.m_Indices[2], -1);
    EXPECT_EQ(animationSet.m_GravityWeightIndex, 1 - speedSlot);
    // The muscle's curve is the first of the clip and lies in no map.
    const ClipValueBindings& maps = animationSet.m_Clips[0].m_Bindings;
    EXPECT_EQ(maps.m_FloatCurves[speedSlot], 2);
    EXPECT_EQ(maps.m_FloatCurves[1 - speedSlot], 1);
    EXPECT_EQ(animationSet.m_ValuesConstant->m_Count, 2u);
    // The set took only a count and indices from the parameters, so they can be freed before it.
    DestroyValueArrayConstant(parameters, allocator);
}

// Clips that are missing still count and keep their places, but add no bindings. With no slots to
// map, the build succeeds with null maps and no gravity weight.
TEST_F(SetBindingsTest, NullClipsGiveEmptyListsAndMaps)
{
    const AnimationSetBindings& set = Build({nullptr, nullptr});
    EXPECT_EQ(set.floatBindingCount + set.objectReferenceBindingCount + set.transformBindingCount, 0u);
    ASSERT_EQ(set.animationSet->m_ClipCount, 2u);
    for (uint32_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ(set.animationSet->m_Clips[c].m_Clip, nullptr);
        EXPECT_EQ(set.animationSet->m_Clips[c].m_Bindings.m_FloatCurves, nullptr);
    }
    EXPECT_EQ(set.animationSet->m_GravityWeightIndex, -1);
}

// One position and one float go through three layers, so each rule for including a value shows up
// in a mask.
TEST_F(SetBindingsTest, LayerMasksFollowTheLayersSkeletonMasks)
{
    AnimationClip* clip = MakeClip({TransformChannel(kHipsPath, kBindTransformPosition), AnimatorFloat(kSpeedParameterID)});
    animationwriter::ControllerDescription description;
    description.layers.resize(3);
    // Names the animated path but with weight zero, which must shut the position out.
    description.layers[1].skeletonMask = {{kHipsPath, 0.0f}};
    // The matching path comes second, so the search has to go past an element that does not match.
    description.layers[2].skeletonMask = {{kSpinePath, 1.0f}, {kHipsPath, 1.0f}};
    animationwriter::StateDescription state;
    state.clips = {0};
    description.stateMachines = {{state}};
    memory::ChainedAllocator chain;
    const ControllerConstant* constant = animationwriter::CreateControllerConstant(description, chain);
    ASSERT_NE(constant, nullptr);
    dynamic_array<PPtr<AnimationClip>> clips(kMemAnimation);
    clips.push_back(PPtr<AnimationClip>(clip));
    // Kept in the fixture's member so that the destructor frees it.
    bindings = BuildControllerAnimationSetBindings(constant, clips, heap);
    ASSERT_NE(bindings, nullptr);

    struct Expected
    {
        uint8_t floatIncluded, positionIncluded;
    };
    // Layer 0 has no skeleton mask and lets both values in, layer 1 drops the position because of
    // its zero weight, and layer 2 includes it again. The float stays in for all three.
    const Expected expected[] = {{1, 1}, {1, 0}, {1, 1}};
    ASSERT_EQ(bindings->animationSet->m_LayerCount, 3u);
    for (uint32_t layer = 0; layer < 3; ++layer)
    {
        const ValueArrayMask& mask = *bindings->animationSet->m_LayerMasks[layer];
        ASSERT_EQ(mask.m_FloatCount, 1u);
        ASSERT_EQ(mask.m_PositionCount, 1u);
        EXPECT_EQ(mask.m_FloatValues[0], expected[layer].floatIncluded) << layer;
        EXPECT_EQ(mask.m_PositionValues[0], expected[layer].positionIncluded) << layer;
    }
    EXPECT_EQ(BuildControllerAnimationSetBindings(nullptr, clips, heap), nullptr);
}
