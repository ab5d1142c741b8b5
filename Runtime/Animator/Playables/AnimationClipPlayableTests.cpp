#include "Runtime/Animator/Playables/AnimationClipPlayable.h"

#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Animation/Constant/StreamedKeys.h"
#include "Runtime/Animator/Playables/AnimationPlayableTestSupport.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

using AnimationClipPlayableTest = pelvaro::animation::testing::AnimationPlayableTest;
using pelvaro::animation::testing::kDefaults;
using pelvaro::animation::testing::kValueCount;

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
