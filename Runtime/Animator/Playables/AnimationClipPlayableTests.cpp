#include "Runtime/Animator/Playables/AnimationClipPlayable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Constant/SmallClipTestSupport.h"
#include "Runtime/Animation/Constant/StreamedKeys.h"
#include "Runtime/Animator/Evaluation/ValueArray.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

// Values 0 to 2 bound to the small clip's three curves (0.5 streamed, 0.25 then
// 0.5 dense, 2 constant at time 0); value 3 bound to none.
constexpr uint32_t kValueCount = 4;
const int16_t kFloatCurves[kValueCount] = {0, 1, 2, -1};
constexpr float kDefaults[kValueCount] = {10, 11, 12, 13};

struct AnimationClipPlayableTest : ::testing::Test
{
    AnimationClipPlayableTest()
    {
        constant = CreateValueArrayConstant(kFloatType, kValueCount, allocator);
        for (uint32_t i = 0; i < kValueCount; ++i)
            constant->m_ValueArray[i] = {i, 0, kFloatType, i};
        defaults = CreateValueArray(*constant, allocator);
        for (uint32_t i = 0; i < kValueCount; ++i)
            defaults->m_FloatValues[i] = kDefaults[i];
        output.m_Values = CreateValueArray(*constant, allocator);
        output.m_ValuesMask = CreateValueArrayMask(*constant, allocator);
        context.m_ValuesConstant = constant;
        context.m_DefaultValues = defaults;
        context.m_Clips = entries;
    }
    ~AnimationClipPlayableTest() override
    {
        DestroyValueArrayMask(output.m_ValuesMask, allocator);
        DestroyValueArray(output.m_Values, allocator);
        DestroyValueArray(defaults, allocator);
        DestroyValueArrayConstant(constant, allocator);
        DestroyAllLiveObjects();
    }

    // A clip made by the content writer, entered in the context's clip table.
    AnimationClip& AddClip(const char* name, const std::function<void(ClipMuscleConstant&)>& damage = {})
    {
        AnimationClip* clip = CreateObject<AnimationClip>(kMemAnimation);
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        clip->SetName(name);
        clip->m_MuscleClip = animationwriter::CreateClipMuscleConstant(pelvaro::animation::testing::SmallClipCurves(),
                                                                       clip->m_Allocator);
        clip->m_MuscleClipSize = 1;
        if (damage)
            damage(*clip->m_MuscleClip);
        AnimationSetClip& entry = entries[context.m_ClipCount++];
        entry.m_Clip = clip->m_MuscleClip;
        entry.m_UsedCurveCount = 3;
        entry.m_Bindings.m_FloatCount = kValueCount;
        entry.m_Bindings.m_FloatCurves = kFloatCurves;
        return *clip;
    }

    // The animator's frame around one evaluation of the node.
    void EvaluateGraph(AnimationPlayable& root)
    {
        BeginGraphEvaluation(context, input, output);
        root.Evaluate(context, input, output);
        FinishGraphEvaluation(context, input, output);
    }
    float Value(uint32_t i) const { return output.m_Values->m_FloatValues[i]; }

    ObjectModelEnvironment environment;
    memory::PelvaroAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    ValueArray* defaults = nullptr;
    AnimationSetClip entries[4];
    AnimationPlayable::Context context;
    AnimationPlayable::Input input;
    AnimationPlayable::Output output;
    LogCapture log;
};

TEST_F(AnimationClipPlayableTest, SoundClipIsBoundAndSampledIntoItsValues)
{
    AnimationClipPlayable node(&AddClip("walk"));
    BindGraph(node, context);
    EXPECT_TRUE(node.IsBound());
    EXPECT_TRUE(node.HasClipMemory());
    EvaluateGraph(node);
    EXPECT_FLOAT_EQ(Value(0), 0.5f);
    EXPECT_FLOAT_EQ(Value(1), 0.25f);
    EXPECT_FLOAT_EQ(Value(2), 2.0f);
    EXPECT_FLOAT_EQ(Value(3), 13.0f) << "an unbound value ends with its default";
    EXPECT_EQ(output.m_ValuesMask->m_FloatValues[3], 1) << "after the frame the mask marks what no node wrote";
    EXPECT_EQ(output.m_ValuesMask->m_FloatValues[0], 0);
    EXPECT_TRUE(log.GetMessages().empty());
}

// Each damage the check refuses leaves the node without memory: one message,
// the default output, and the table's sound clip still plays.
TEST_F(AnimationClipPlayableTest, DamagedClipIsSkippedWithOneMessageAndTheSoundClipPlays)
{
    struct Case
    {
        const char* what;
        std::function<void(ClipMuscleConstant&)> damage;
    };
    const Case cases[] = {
        {"a key naming curve 9 of 1",
         [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.data[kStreamedFrameHeaderWords] = 9; }},
        {"a dense array shorter than frames × curves",
         [](ClipMuscleConstant& c) { c.m_Clip->m_DenseClip.m_SampleArraySize = 1; }},
        {"a humanoid index entry of 500", [](ClipMuscleConstant& c) { c.m_IndexArray[13] = 500; }},
        {"a stream without its end frame", [](ClipMuscleConstant& c)
         { c.m_Clip->m_StreamedClip.m_DataSize = kStreamedFrameHeaderWords + kStreamedKeyWords; }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        context.m_ClipCount = 0;
        log.Clear();
        AnimationClipPlayable damaged(&AddClip("broken", test.damage));
        AnimationClipPlayable sound(&AddClip("sound"));
        BindGraph(damaged, context);
        BindGraph(sound, context);
        EXPECT_TRUE(damaged.IsBound());
        EXPECT_FALSE(damaged.HasClipMemory());
        EXPECT_EQ(log.CountMessage("AnimationClip 'broken' has invalid curve data and is not played."), 1u);
        EXPECT_EQ(log.GetMessages().size(), 1u);

        EvaluateGraph(damaged);
        for (uint32_t i = 0; i < kValueCount; ++i)
            EXPECT_FLOAT_EQ(Value(i), kDefaults[i]) << i;
        EvaluateGraph(sound);
        EXPECT_FLOAT_EQ(Value(0), 0.5f);
        EXPECT_FLOAT_EQ(Value(2), 2.0f);

        // Rebinding checks the same constant once only.
        UnbindGraph(damaged);
        EXPECT_FALSE(damaged.IsBound());
        BindGraph(damaged, context);
        EXPECT_FALSE(damaged.HasClipMemory());
        EXPECT_EQ(log.GetMessages().size(), 1u);
    }
}

TEST_F(AnimationClipPlayableTest, NodeWithoutItsClipInTheTableGivesNothingOrTheInputDefaults)
{
    AnimationClip& clip = AddClip("walk");
    context.m_ClipCount = 0;
    AnimationClipPlayable node(&clip);
    BindGraph(node, context);
    EXPECT_TRUE(node.IsBound());
    EXPECT_FALSE(node.HasClipMemory());
    EvaluateGraph(node);
    EXPECT_FLOAT_EQ(Value(0), 10.0f);
    EXPECT_EQ(output.m_ValuesMask->m_FloatValues[0], 1) << "unwritten";

    // Without the context's defaults the input's values are written whole.
    ValueArray* start = CreateValueArray(*constant, allocator);
    start->m_FloatValues[0] = 7;
    input.m_DefaultValues = start;
    node.SetUsesContextDefaults(false);
    EvaluateGraph(node);
    EXPECT_FLOAT_EQ(Value(0), 7.0f);
    EXPECT_EQ(output.m_ValuesMask->m_FloatValues[0], 0) << "written";
    DestroyValueArray(start, allocator);
}

TEST_F(AnimationClipPlayableTest, FramesAdvanceThePlayingNodeOnceAFrameBySpeed)
{
    AnimationClipPlayable node(&AddClip("walk"));
    FrameData frame;
    frame.m_FrameID = 1;
    frame.m_PreviousTime = 0;
    frame.m_Time = 0.1;
    node.SetSpeed(2);
    node.PrepareFrame(frame);
    EXPECT_FLOAT_EQ(float(node.GetTime()), 0.2f);
    EXPECT_EQ(node.GetEventFlags(), AnimationClipPlayable::kEventFirstMove);
    EXPECT_EQ(node.GetFirstMoveState(), AnimationClipPlayable::kMovedThisFrame);
    node.PrepareFrame(frame);
    EXPECT_FLOAT_EQ(float(node.GetTime()), 0.2f) << "the same frame id advances once";

    frame.m_FrameID = 2;
    frame.m_PreviousTime = 0.1;
    frame.m_Time = 0.2;
    node.PrepareFrame(frame);
    EXPECT_FLOAT_EQ(float(node.GetTime()), 0.4f);
    EXPECT_FLOAT_EQ(node.GetPreviousTime(), 0.2f);
    EXPECT_EQ(node.GetEventFlags(), AnimationClipPlayable::kEventOrdinaryFrame);
    EXPECT_EQ(node.GetFirstMoveState(), AnimationClipPlayable::kMovedEarlier);

    node.SetPlayState(0);
    frame.m_FrameID = 3;
    node.PrepareFrame(frame);
    EXPECT_FLOAT_EQ(float(node.GetTime()), 0.4f) << "a paused node keeps its time";

    node.SetTime(1.5);
    EXPECT_FLOAT_EQ(float(node.GetTime()), 1.5f);
    EXPECT_FLOAT_EQ(node.GetPreviousTime(), 0.4f);
}

TEST_F(AnimationClipPlayableTest, ClipsAndSourceAssetAreTheNodesClip)
{
    AnimationClip& clip = AddClip("walk");
    AnimationClipPlayable node(&clip);
    std::vector<AnimationClip*> clips;
    node.CollectClips(clips);
    EXPECT_EQ(clips, std::vector<AnimationClip*>{&clip});
    EXPECT_EQ(node.GetSourceAsset(), &clip);
    EXPECT_FALSE(node.CanRunOnWorkerThread());
}
} // namespace
