/*
 * Tests the clip node through two fixtures: a shared graph fixture whose clips come from the
 * context's table, and one built here around a moving two-second clip. A node goes through the
 * same stages each time: Bind looks its clip up and checks the curves, PrepareFrame or SetTime
 * moves the time, evaluation writes values, mask, pose and motion into one output, and
 * CollectAnimationEvents reports the last step. Because the node remembers its previous time, the
 * order of these calls decides what a test sees. Context, input and output are shared by the cases
 * of a loop, so each case first resets what it depends on.
 */
#include "Runtime/Animator/Playables/AnimationClipPlayable.h"

#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Events/AnimationEventTestSupport.h"
#include "Runtime/Animation/Constant/StreamedKeys.h"
#include "Runtime/Animator/Evaluation/AvatarConstant.h"
#include "Runtime/Animator/Evaluation/MotionOutput.h"
#include "Runtime/Animator/Evaluation/SkeletonOperations.h"
#include "Runtime/Animator/Playables/AnimationPlayableTestSupport.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

using AnimationClipPlayableTest = pelvaro::animation::testing::AnimationPlayableTest;
using pelvaro::animation::testing::kDefaults;
using pelvaro::animation::testing::kValueCount;

// Value 3 has no curve, so it falls back to its default. The two mask checks pin the sense of the
// mask once the graph is finished: 1 for a value no node wrote, 0 for one the clip wrote.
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
        // Applied to the clip's constant before the node is bound, because the curve check is made
        // in Bind.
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
        // AddClip enters its clip in the context's table, so the table is emptied for each case;
        // otherwise the damaged clip of the case before would still be in it.
        context.m_ClipCount = 0;
        log.Clear();
        AnimationClipPlayable damaged(&AddClip("broken", test.damage));
        AnimationClipPlayable sound(&AddClip("sound"));
        BindGraph(damaged, context);
        // Both nodes are bound before the messages are counted, so the single message also shows
        // that the sound clip logged none.
        BindGraph(sound, context);
        EXPECT_TRUE(damaged.IsBound());
        EXPECT_FALSE(damaged.HasClipMemory());
        EXPECT_EQ(log.CountMessage("AnimationClip 'broken' has invalid curve data and is not played."), 1u);
        EXPECT_EQ(log.GetMessages().size(), 1u);

        // Both nodes evaluate into the same output. The damaged one leaves every value at its
        // default, so the 0.5 and 2 found afterwards can only come from the sound one.
        EvaluateGraph(damaged);
        for (uint32_t i = 0; i < kValueCount; ++i)
            EXPECT_FLOAT_EQ(Value(i), kDefaults[i]) << i;
        EvaluateGraph(sound);
        EXPECT_FLOAT_EQ(Value(0), 0.5f);
        EXPECT_FLOAT_EQ(Value(2), 2.0f);

        // Rebinding checks the same constant once only.
        UnbindGraph(damaged);
        // Unbinding does not drop the verdict: the node keeps the constant it checked and the
        // result, so the second bind refuses the clip again without a second message.
        EXPECT_FALSE(damaged.IsBound());
        BindGraph(damaged, context);
        EXPECT_FALSE(damaged.HasClipMemory());
        EXPECT_EQ(log.GetMessages().size(), 1u);
    }
}

// Emptying the table after AddClip leaves the node holding a clip that Bind cannot find there. The
// node still counts as bound, and evaluation takes the path without clip memory.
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
    // 7 differs from the context's default of 10 for this value, so the check below can tell which
    // of the two arrays was used.
    start->m_FloatValues[0] = 7;
    input.m_DefaultValues = start;
    node.SetUsesContextDefaults(false);
    EvaluateGraph(node);
    EXPECT_FLOAT_EQ(Value(0), 7.0f);
    EXPECT_EQ(output.m_ValuesMask->m_FloatValues[0], 0) << "written";
    DestroyValueArray(start, allocator);
}

// The step is the speed times the frame's m_Time less its m_PreviousTime: 2 × (0.1 − 0) = 0.2 for
// the first frame. The event flags follow the same steps, naming the first move for one frame
// only.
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
    // 0.2 + 2 × (0.2 − 0.1) = 0.4, and the 0.2 reached by the frame before becomes the previous
    // time.
    node.PrepareFrame(frame);
    EXPECT_FLOAT_EQ(float(node.GetTime()), 0.4f);
    EXPECT_FLOAT_EQ(node.GetPreviousTime(), 0.2f);
    EXPECT_EQ(node.GetEventFlags(), AnimationClipPlayable::kEventOrdinaryFrame);
    EXPECT_EQ(node.GetFirstMoveState(), AnimationClipPlayable::kMovedEarlier);

    node.SetPlayState(0);
    // The id is new and the frame's delta is still 0.1, so only the play state can hold the time;
    // a playing node would go on to 0.6.
    frame.m_FrameID = 3;
    node.PrepareFrame(frame);
    EXPECT_FLOAT_EQ(float(node.GetTime()), 0.4f) << "a paused node keeps its time";

    // SetTime also works on a paused node. It moves the current time into the previous one, so the
    // last step now runs from 0.4 to 1.5.
    node.SetTime(1.5);
    EXPECT_FLOAT_EQ(float(node.GetTime()), 1.5f);
    EXPECT_FLOAT_EQ(node.GetPreviousTime(), 0.4f);
}

using animationevents::testing::EventAt;

// The events a collected window passes, as the animator fires them.
std::vector<float> PassedEventTimes(const AnimationEventRecord& record)
{
    std::vector<float> times;
    const std::vector<AnimationEvent>& events = record.m_Clip->m_Events;
    // A negative speed in the record asks for the events in backward order. The indices handed to
    // the callback refer to the event list of the record's own clip.
    ForEachPassedEvent(events, record.m_Speed < 0, record.m_From, record.m_To,
                       [&](int32_t i) { times.push_back(events[size_t(i)].time); });
    return times;
}

// The two frames give the windows from just below 0 to 0.2 and from 0.2 to 0.4. The event at 0 is
// passed only because the first window starts below it, and the one at 0.3 falls in the second.
TEST_F(AnimationClipPlayableTest, FirstMoveOfSpeedTwoFiresTheEventAtZeroOnce)
{
    AnimationClip& clip = AddClip("walk");
    clip.m_Events.push_back(EventAt(0.0f));
    clip.m_Events.push_back(EventAt(0.3f));
    AnimationClipPlayable node(&clip);
    AnimatorStateInfo state;
    state.m_Speed = 1;
    node.SetStateInformation(state, 2);
    node.SetSpeed(2);

    std::vector<AnimationEventRecord> events;
    // A full weight is not enough for a window: until a frame has moved the time there is no step
    // to report.
    node.CollectAnimationEvents(events, 1.0f);
    EXPECT_TRUE(events.empty()) << "the time has not moved yet";

    std::vector<float> fired;
    FrameData frame;
    for (uint32_t id = 1; id <= 2; ++id)
    {
        frame.m_FrameID = id;
        // Each frame starts where the last one ended, which gives a delta of 0.1, and carries a
        // new id, without which the node would not advance.
        frame.m_PreviousTime = frame.m_Time;
        frame.m_Time += 0.1;
        node.PrepareFrame(frame);
        // The list is emptied so that the count and the first record belong to this frame alone.
        events.clear();
        node.CollectAnimationEvents(events, 1.0f);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].m_LayerIndex, 2);
        const std::vector<float> passed = PassedEventTimes(events[0]);
        fired.insert(fired.end(), passed.begin(), passed.end());
    }
    EXPECT_FLOAT_EQ(float(node.GetTime()), 0.4f);
    EXPECT_EQ(fired, (std::vector<float>{0.0f, 0.3f})) << "each event once over the two frames";
}

TEST_F(AnimationClipPlayableTest, EventWindowsAtTheClipsEdgesAndAcrossItsLoop)
{
    struct Case
    {
        const char* what;
        bool loop;
        float setTime;
        float speed;
        float frameDelta;
        uint32_t flagsAfterMove; // 0 keeps what the frame set
        float from;
        float to;
    };
    // A first move has its start widened by about 0.000001 against the direction of play, so that
    // an event exactly at the edge is passed; 1 + 0.000001 rounds to the float 1.00000095. The
    // last case steps to 0.75 + 0.5 = 1.25, past the stop, and its window ends at 1 as the loop
    // information says.
    const Case cases[] = {
        {"the first move from 0 starts just below 0", false, 0.0f, 1.0f, 0.25f, 0, -0.000001f, 0.25f},
        {"the first move back from the stop starts just above 1", false, 1.0f, -1.0f, 0.25f, 0, 1.00000095f, 0.75f},
        {"an ordinary frame is the step itself", false, 0.5f, 1.0f, 0.25f,
         AnimationClipPlayable::kEventOrdinaryFrame, 0.5f, 0.75f},
        {"the loop information ends a looping step at the stop", true, 0.75f, 1.0f, 0.5f,
         AnimationClipPlayable::kEventMoveByLoop, 0.75f, 1.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        context.m_ClipCount = 0;
        AnimationClip& clip = AddClip("walk");
        clip.m_MuscleClip->m_LoopTime = test.loop;
        clip.m_Events.push_back(EventAt(0.5f));
        AnimationClipPlayable node(&clip);
        node.SetTime(test.setTime);
        node.SetSpeed(test.speed);
        // Every case gets the same loop information, but only the flag kEventMoveByLoop brings it
        // into the window: the first case still ends at 0.25, not at 1.
        AnimationClipPlayable::LoopInformation loop;
        loop.m_NormalizedTime = 1.0f;
        node.SetLoopInformation(loop);
        FrameData frame;
        frame.m_FrameID = 1;
        frame.m_Time = test.frameDelta;
        node.PrepareFrame(frame);
        // This has to follow PrepareFrame, which sets the flags itself when it moves a playing
        // node and would replace these.
        if (test.flagsAfterMove != 0)
            node.SetEventFlags(test.flagsAfterMove);
        std::vector<AnimationEventRecord> events;
        // Weight 0 separates the flags: a first move and a move by loop are collected regardless
        // of weight, while an ordinary frame gives nothing until it is asked again with weight 1.
        node.CollectAnimationEvents(events, 0.0f);
        ASSERT_EQ(events.size(), test.flagsAfterMove == AnimationClipPlayable::kEventOrdinaryFrame ? 0u : 1u)
            << "weight 0 collects only in the frames the flags name";
        if (events.empty())
        {
            node.CollectAnimationEvents(events, 1.0f);
            ASSERT_EQ(events.size(), 1u);
        }
        EXPECT_FLOAT_EQ(events[0].m_From, test.from);
        EXPECT_FLOAT_EQ(events[0].m_To, test.to);
    }
}

// Muscle 0 follows curve 1 (0.25 at the start, whose stored start value, the reference, is 1).
TEST_F(AnimationClipPlayableTest, AHumanoidClipGivesItsPoseTwiceAndAnAdditiveOneLessItsReference)
{
    AnimationClipPlayable node(&AddClip("walk", [](ClipMuscleConstant& c) { c.m_IndexArray[42] = 1; }));
    human::HumanPose pose;
    human::HumanPose second;
    MotionOutput motion;
    output.m_HumanPose = &pose;
    output.m_SecondHumanPose = &second;
    output.m_MotionOutput = &motion;
    context.m_IsHuman = true;
    AvatarInput avatarInput;
    avatarInput.m_DeltaTime = 0.1f;
    input.m_AvatarInput = &avatarInput;
    BindGraph(node, context);

    EvaluateGraph(node);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[0], 0.25f);
    EXPECT_FLOAT_EQ(second.m_DoFArray[0], 0.25f) << "the second pose is a copy";
    EXPECT_EQ(second.m_RootX.q, pose.m_RootX.q);
    EXPECT_FLOAT_EQ(motion.m_DeltaTime, 0.1f);

    // The outputs are reused with a goal at 5 and a velocity of 3 left in them, so the checks show
    // that the additive evaluation overwrites both instead of leaving them alone. The muscle
    // becomes 0.25 − 1 = −0.75.
    input.m_Additive = true;
    pose.m_GoalArray[1].m_X.t = {5, 5, 5, 0};
    motion.m_Velocity = {3, 0, 0, 0};
    EvaluateGraph(node);
    EXPECT_FLOAT_EQ(pose.m_DoFArray[0], 0.25f - 1.0f);
    EXPECT_FLOAT_EQ(second.m_DoFArray[0], 0.25f - 1.0f);
    for (const human::HumanGoal& goal : pose.m_GoalArray)
        EXPECT_EQ(goal.m_X.t, (float4{0, 0, 0, 0})) << "goals are identity";
    EXPECT_EQ(motion.m_Velocity, (float4{0, 0, 0, 0}));
}

// The node is never bound here: the collected clip and the source asset come from the clip it was
// constructed with, not from the table.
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

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

// A two-second clip of a frame a second: curves 0-2 a bone's position (x 0, 1.5, 3), curve 3 the
// motion's x (0, 1, 2), curve 4 a float of 0.25; bound to one position value and to one float,
// the gravity weight's. Played from 0.5 s to 1 s: the motion moved 0.5, the bone is at 1.5.
struct ClipMotionTest : ::testing::Test
{
    ClipMotionTest()
    {
        animationwriter::ClipCurves curves;
        curves.denseCurveCount = 5;
        curves.denseFrameCount = 3;
        curves.denseSampleRate = 1;
        // One row of five samples for each frame, in curve order; the middle row is 1.5, 0, 0, 1,
        // 0.25.
        for (int32_t frame = 0; frame < 3; ++frame)
            curves.denseSamples.insert(curves.denseSamples.end(), {1.5f * float(frame), 0, 0, float(frame), 0.25f});
        curves.humanoidCurves = {{0, 3}};
        // The start and stop value of each curve, which must agree with the samples above: the
        // bone's x runs from 0 to 3, the motion's from 0 to 2, and the float stays at 0.25.
        curves.deltas = {{0, 3}, {0, 0}, {0, 0}, {0, 2}, {0.25f, 0.25f}};
        clip = CreateObject<AnimationClip>(kMemAnimation);
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        clip->m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, clip->m_Allocator);
        clip->m_MuscleClip->m_StopTime = 2;
        clip->m_MuscleClipSize = 1;
        entry.m_Clip = clip->m_MuscleClip;
        entry.m_UsedCurveCount = 5;
        entry.m_Bindings.m_PositionCount = 1;
        entry.m_Bindings.m_PositionCurves = kPositionCurves;
        entry.m_Bindings.m_FloatCount = 1;
        entry.m_Bindings.m_FloatCurves = kFloatCurves;

        values = CreateValueArrayConstant(kFloatType, 2, allocator);
        // Both entries are number 0 of their own type, so the position is read from
        // m_PositionValues[0] and the gravity weight from float value 0.
        values->m_ValueArray[0] = {0, 0, kPositionType, 0};
        values->m_ValueArray[1] = {1, 0, kFloatType, 0};
        defaults = CreateValueArray(*values, allocator);
        output.m_Values = CreateValueArray(*values, allocator);
        output.m_ValuesMask = CreateValueArrayMask(*values, allocator);
        output.m_MotionOutput = &motion;

        chain = skeleton::CreateSkeleton(2, 0, allocator);
        chain->m_Node[1].m_ParentId = 0;
        chain->m_ID[0] = 1;
        chain->m_ID[1] = 2;
        chainPose = skeleton::CreateSkeletonPose(*chain, allocator);
        avatar = CreateAvatarConstant(chain, chainPose, nullptr, nullptr, chain, 1, xform(), allocator);
        // Ties node 1 of the chain to position value 0, the bone's, which is where the tests look
        // for the motion having been taken out.
        nodeValues[1].m_TIndex = 0;

        context.m_ValuesConstant = values;
        context.m_DefaultValues = defaults;
        context.m_Clips = &entry;
        context.m_ClipCount = 1;
        context.m_HasRootMotion = true;
        context.m_GravityWeightIndex = 0;
        context.m_NodeValueIndices = nodeValues;
        context.m_NodeValueIndexCount = 2;
        avatarInput.m_DeltaTime = 0.25f;
        input.m_AvatarInput = &avatarInput;
    }
    ~ClipMotionTest() override
    {
        // The avatar was built from the chain and its pose but does not own them, so it goes first
        // and they are destroyed separately after it.
        DestroyAvatarConstant(avatar, allocator);
        skeleton::DestroySkeletonPose(chainPose, allocator);
        skeleton::DestroySkeleton(chain, allocator);
        DestroyValueArrayMask(output.m_ValuesMask, allocator);
        DestroyValueArray(output.m_Values, allocator);
        DestroyValueArray(defaults, allocator);
        DestroyValueArrayConstant(values, allocator);
        DestroyAllLiveObjects();
    }
    void Play()
    {
        AnimationClipPlayable node(clip);
        // Two calls are needed to make a step: the second moves 0.5 into the previous time, so the
        // node evaluates the move from 0.5 s to 1 s.
        node.SetTime(0.5);
        node.SetTime(1.0);
        BindGraph(node, context);
        BeginGraphEvaluation(context, input, output);
        // The node itself is called between the graph's begin and finish because it hands on a
        // displacement; finishing the graph turns that into the velocity the tests read.
        node.Evaluate(context, input, output);
        FinishGraphEvaluation(context, input, output);
    }

    // The clip's bindings refer to these arrays: the position takes curves 0 to 2, counted from
    // the entry 0, and the float takes curve 4.
    static constexpr int16_t kPositionCurves[1] = {0};
    static constexpr int16_t kFloatCurves[1] = {4};
    ObjectModelEnvironment environment;
    memory::PelvaroAllocator allocator;
    AnimationClip* clip = nullptr;
    AnimationSetClip entry;
    ValueArrayConstant* values = nullptr;
    ValueArray* defaults = nullptr;
    skeleton::Skeleton* chain = nullptr;
    skeleton::SkeletonPose* chainPose = nullptr;
    AvatarConstant* avatar = nullptr;
    SkeletonTQSMap nodeValues[2];
    MotionOutput motion;
    AvatarInput avatarInput;
    AnimationPlayable::Context context;
    AnimationPlayable::Input input;
    AnimationPlayable::Output output;
};

TEST_F(ClipMotionTest, RootMotionIsBlendedAsADisplacementAndHandedOnAsAVelocityOfTheFrame)
{
    struct Case
    {
        const char* what;
        bool rootMotionNode;
        bool linearVelocityBlending;
        bool additive;
        int32_t gravityIndex;
        float frameDelta;
        float velocity;
        float boneX;
        float gravityWeight;
    };
    // The velocity is the 0.5 moved over the frame's delta, 0.5 / 0.25 = 2, or over the clip's own
    // step of 0.5 s with linear velocity blending, which gives 1. A root-motion node's bone loses
    // the motion's x at 1 s: 1.5 − 1 = 0.5. With a delta of 0 the velocity is 0 instead of a
    // division by zero.
    const Case cases[] = {
        {"0.5 moved over a frame of 0.25 s", false, false, false, 0, 0.25f, 2.0f, 1.5f, 0.25f},
        {"a root-motion node loses the motion from its values", true, false, false, 0, 0.25f, 2.0f, 0.5f, 0.25f},
        {"linear velocity blending keeps the clip's velocity", false, true, false, 0, 0.25f, 1.0f, 1.5f, 0.25f},
        {"a frame of no time has no velocity", false, false, false, 0, 0.0f, 0.0f, 1.5f, 0.25f},
        {"an unbound gravity weight without a root-motion node is full", false, false, false, -1, 0.25f, 2.0f, 1.5f,
         1.0f},
        {"an unbound gravity weight of a root-motion node follows the height loop blend", true, false, false, -1,
         0.25f, 2.0f, 0.5f, 0.0f},
        {"an additive root-motion node has no motion", true, false, true, 0, 0.25f, 0.0f, 1.5f, 0.0f},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // A null avatar means no root-motion node, yet m_HasRootMotion stays set, so the clip's
        // motion is still handed on.
        context.m_Avatar = test.rootMotionNode ? avatar : nullptr;
        context.m_GravityWeightIndex = test.gravityIndex;
        avatarInput.m_LinearVelocityBlending = test.linearVelocityBlending;
        avatarInput.m_DeltaTime = test.frameDelta;
        input.m_Additive = test.additive;
        Play();
        EXPECT_FLOAT_EQ(motion.m_DeltaTime, test.frameDelta);
        EXPECT_NEAR(motion.m_Velocity.x, test.velocity, 1e-5f);
        EXPECT_NEAR(motion.m_Velocity.z, 0.0f, 1e-6f);
        EXPECT_NEAR(output.m_Values->m_PositionValues[0].x, test.boneX, 1e-5f);
        // The gravity weight is left unchecked for an additive node, so the 0 in that row has no
        // effect.
        if (!test.additive)
        {
            EXPECT_FLOAT_EQ(motion.m_GravityWeight, test.gravityWeight);
        }
    }
}
} // namespace
