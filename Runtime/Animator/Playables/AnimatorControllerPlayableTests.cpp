/*
 * Drives the controller playable in three settings: untouched after setup, stepped by hand-made 60
 * Hz frames, and played by a director player on a fake clock. Each fixture writes a small
 * controller constant, adds the clip its states index, and then hands the controller to the
 * playable, which builds its records from it. A frame steps the state machines first and sends the
 * queued behaviour messages afterwards; the tests then read the memory, the mixer weights, the log
 * or the recorded calls. Two helpers stand in for the outside world: a director player on scaled
 * time, and a fake script side that keeps behaviours in a vector and records what is sent to them.
 * Teardown takes the controller from the playable before destroying it, since the playable holds
 * plain pointers to the controller and its constant.
 */
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Blob/BlobWriter.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Testing/FakeMachineClock.h"
#include "Runtime/Animator/Playables/AnimationLayerMixerPlayable.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace controller_playable_tests
{
using namespace pelvaro;
using namespace pelvaro::animation;

// The fixtures give a state the same number as name and path, so m_Name and m_FullPath of a state
// answer can both be compared with one constant.
constexpr uint32_t kIdle = 0xA0, kWalk = 0xA1, kRun = 0xA2;
// kMissing belongs to no controller made here; it serves both as an unknown parameter and as an
// unknown state.
constexpr uint32_t kSpeed = 201, kCount = 202, kGrounded = 203, kJump = 204, kMissing = 299;

// Idle and Walk on layer 0, Run on layer 1 (weight 0.5), a layer 2 synchronized to layer 0.
struct ControllerPlayableTest : ::testing::Test
{
    // Builds the constant in the controller's own allocator. The order matters: SetController sets
    // up at once, so the constant and the clip list must be complete before it is called.
    ControllerPlayableTest()
    {
        clip = &fixtures::CreateAnimatorFloatClip();
        controller = CreateObject<AnimatorController>(kMemAnimation);
        controller->SetName("Locomotion");
        animationwriter::ControllerDescription description;
        description.layers.resize(3);
        // Layer 1 gets a machine of its own. Layer 2 below keeps the default machine and differs
        // in its motion set, which is what makes it synchronized to layer 0.
        description.layers[1].stateMachine = 1;
        description.layers[1].defaultWeight = 0.5f;
        description.layers[2].motionSet = 1;
        animationwriter::StateDescription idle, walk, run;
        idle.nameID = idle.pathID = kIdle;
        walk.nameID = walk.pathID = kWalk;
        run.nameID = run.pathID = kRun;
        // The clip is given as an index into the controller's clip list, so the one clip pushed
        // further down answers index 0 for the three states.
        idle.clips = walk.clips = run.clips = {0};
        description.stateMachines = {{idle, walk}, {run}};
        description.parameters = {{kSpeed, kFloatType, 0.25f}, {kCount, kIntType, 3},
                                  {kGrounded, kBoolType, 1}, {kJump, kTriggerType, 0}};
        controller->m_Controller = animationwriter::CreateControllerConstant(description, controller->m_Allocator);
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        // Setup happens inside this call: it makes the memory and input records and resolves the
        // clips by index.
        playable.SetController(controller);
    }
    // The body runs before the members are destroyed, so the playable would still point at the
    // controller when it is destroyed here. Clearing it first frees the records made from the
    // controller's constant.
    ~ControllerPlayableTest() override
    {
        playable.SetController(nullptr);
        Object::DestroySingle(controller);
        Object::DestroySingle(clip);
    }

    // Declared first, so the object model exists before the constructor body creates objects and
    // is still there when the playable is destroyed.
    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    AnimatorControllerPlayable playable;
};

// The variables start at values no default has, so a call that answers done without writing would
// be noticed. Layer 0 has no weight in the description and still reads 1.
TEST_F(ControllerPlayableTest, SetupStartsFromTheDefaults)
{
    ASSERT_TRUE(playable.IsValid());
    EXPECT_EQ(playable.GetLayerCount(), 3u);
    EXPECT_EQ(playable.GetLayerWeight(0), 1.0f);
    EXPECT_EQ(playable.GetLayerWeight(1), 0.5f);
    float speed = -1;
    EXPECT_EQ(playable.GetFloat(kSpeed, speed), kParameterDone);
    EXPECT_EQ(speed, 0.25f);
    int32_t count = -1;
    EXPECT_EQ(playable.GetInteger(kCount, count), kParameterDone);
    EXPECT_EQ(count, 3);
    uint8_t grounded = 0;
    EXPECT_EQ(playable.GetBool(kGrounded, grounded), kParameterDone);
    EXPECT_EQ(grounded, 1);
}

// Every operation against every kind of parameter: only its own kind answers 1.
TEST_F(ControllerPlayableTest, ParameterCallsAnswerByKind)
{
    // The expected answer of the float, integer and bool calls for one parameter. Triggers share
    // the bool column, because SetTrigger is SetBool with 1.
    struct Case
    {
        uint32_t id;
        int32_t floatCode, intCode, boolCode;
    };
    const Case cases[] = {
        {kSpeed, kParameterDone, kParameterWrongType, kParameterWrongType},
        {kCount, kParameterWrongType, kParameterDone, kParameterWrongType},
        {kGrounded, kParameterWrongType, kParameterWrongType, kParameterDone},
        {kJump, kParameterWrongType, kParameterWrongType, kParameterDone},
        {kMissing, kParameterNotFound, kParameterNotFound, kParameterNotFound},
    };
    for (const Case& c : cases)
    {
        // The writes come first so the reads below can tell an accepted write from a refused one:
        // Speed reads 2.5 instead of its default 0.25, and Count 7 instead of 3.
        EXPECT_EQ(playable.SetFloat(c.id, 2.5f), c.floatCode) << c.id;
        EXPECT_EQ(playable.SetInteger(c.id, 7), c.intCode) << c.id;
        EXPECT_EQ(playable.SetBool(c.id, 1), c.boolCode) << c.id;
        EXPECT_EQ(playable.SetTrigger(c.id), c.boolCode) << c.id;
        // None of these is zero: a refused read must overwrite its output with 0, and a variable
        // left untouched would show as -1 or 9.
        float f = -1;
        int32_t i = -1;
        uint8_t b = 9;
        EXPECT_EQ(playable.GetFloat(c.id, f), c.floatCode) << c.id;
        EXPECT_EQ(playable.GetInteger(c.id, i), c.intCode) << c.id;
        EXPECT_EQ(playable.GetBool(c.id, b), c.boolCode) << c.id;
        EXPECT_EQ(f, c.floatCode == kParameterDone ? 2.5f : 0.0f) << c.id;
        EXPECT_EQ(i, c.intCode == kParameterDone ? 7 : 0) << c.id;
        EXPECT_EQ(b, c.boolCode == kParameterDone ? 1 : 0) << c.id;
    }
    // The loop left Jump at 1, so the reset has something to clear.
    EXPECT_EQ(playable.ResetTrigger(kJump), kParameterDone);
    uint8_t jump = 1;
    EXPECT_EQ(playable.GetBool(kJump, jump), kParameterDone);
    EXPECT_EQ(jump, 0);
}

TEST_F(ControllerPlayableTest, ParametersDrivenByCurvesRefuseWrites)
{
    // The entries follow the order of the controller's parameters: Speed is driven by animated
    // value 0, and -1 leaves the other three free to be written.
    const int32_t bound[] = {0, -1, -1, -1};
    playable.SetBoundParameters(bound, 4);
    EXPECT_EQ(playable.SetFloat(kSpeed, 1), kParameterDrivenByCurve);
    float speed = 0;
    // Being driven blocks writes, not reads. The value is still the default 0.25, so the refused
    // write of 1 changed nothing.
    EXPECT_EQ(playable.GetFloat(kSpeed, speed), kParameterDone);
    EXPECT_EQ(speed, 0.25f);
    // Count has -1 in the bindings, so its write goes through although another parameter is
    // driven.
    EXPECT_EQ(playable.SetInteger(kCount, 1), kParameterDone);
}

// A damaged constant is never kept: one error, and every parameter call answers 8.
TEST(ControllerPlayableSetup, InvalidControllerIsNotPlayed)
{
    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    AnimationClip& clip = fixtures::CreateAnimatorFloatClip();
    AnimatorController& controller = fixtures::CreateControllerPlaying({PPtr<AnimationClip>(&clip)});
    controller.SetName("Broken");
    StateMachineConstant& machine = *controller.m_Controller->m_StateMachineArray[0];
    // The controller has one clip, so index 12 leads outside its list. The damage sits deep in the
    // constant (machine, state, tree, node), and the message is expected to name that field.
    machine.m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_ClipID = 12;
    LogCapture log;
    AnimatorControllerPlayable playable;
    playable.SetController(&controller);
    // A second setup and a change check follow the first setup. The count of exactly one message
    // below shows that a refused constant is not reported again by them.
    playable.SetupController();
    playable.CheckControllerChange();
    EXPECT_EQ(log.CountMessage("Animator controller 'Broken' is invalid (m_ClipID) and is not played."), 1u);
    EXPECT_FALSE(playable.IsValid());
    EXPECT_EQ(playable.GetLayerCount(), 0u);
    float f = 1;
    uint8_t b = 1;
    // Parameter 1 is never looked up: without a memory the calls answer kParameterNoMemory before
    // the question of kind or existence arises. A read still sets its output to 0.
    EXPECT_EQ(playable.GetFloat(1, f), kParameterNoMemory);
    EXPECT_EQ(f, 0.0f);
    EXPECT_EQ(playable.SetTrigger(1), kParameterNoMemory);
    EXPECT_EQ(playable.GetBool(1, b), kParameterNoMemory);
    EXPECT_EQ(playable.SetInteger(1, 1), kParameterNoMemory);
    // A go-to request without records has to return quietly, as there is no input or memory to
    // write the request into.
    playable.GotoState(0xA0, 0, 0, 0, 0);
    playable.SetController(nullptr);
    Object::DestroySingle(&controller);
    Object::DestroySingle(&clip);
}

TEST_F(ControllerPlayableTest, GotoStateFillsTheLayersRequest)
{
    // Captures the whole test, so the last check can show that none of these valid requests
    // warned.
    LogCapture log;
    // Layer -1 searches the unsynchronized layers. Walk is in machine 0, so the request lands in
    // slot 0 and raises the active flag in that machine's memory.
    playable.GotoState(kWalk, -1, 0.5f, 0.1f, 0.2f);
    const StateGotoRequest& request = playable.GetControllerInput()->m_GotoRequests[0];
    EXPECT_EQ(request.m_StateID, kWalk);
    EXPECT_EQ(request.m_NormalizedOffset, 0.5f);
    EXPECT_EQ(request.m_TransitionDuration, 0.1f);
    EXPECT_EQ(request.m_TransitionTime, 0.2f);
    EXPECT_TRUE(playable.GetStateMachineMemory(0)->m_ActiveGotoState);
    // Run is found on layer 1.
    playable.GotoState(kRun, -1, 0.3f, 0, 0);
    EXPECT_TRUE(playable.GetStateMachineMemory(1)->m_ActiveGotoState);
    EXPECT_EQ(playable.GetControllerInput()->m_GotoRequests[1].m_StateID, kRun);
    // Run already plays there: from the start is no request; Walk from the start is offset 0.
    playable.GetStateMachineMemory(1)->m_ActiveGotoState = false;
    // Idle is the state playing on layer 0, so minus infinity is a real request for Walk and is
    // stored as offset 0; the infinity itself must not reach the state machine.
    playable.GotoState(kWalk, 0, -std::numeric_limits<float>::infinity(), 0, 0);
    EXPECT_EQ(playable.GetControllerInput()->m_GotoRequests[0].m_NormalizedOffset, 0.0f);
    // Run is the state layer 1 is already playing, so this call asks for nothing. The flag was
    // cleared above, so finding it still false proves that no request was made.
    playable.GotoState(kRun, 1, -std::numeric_limits<float>::infinity(), 0, 0);
    EXPECT_FALSE(playable.GetStateMachineMemory(1)->m_ActiveGotoState);
    EXPECT_TRUE(log.GetMessages().empty());
}

TEST_F(ControllerPlayableTest, GotoStateWarnsAndChangesNothing)
{
    {
        LogCapture log;
        // Two messages come from one call: the lookup fails and leaves the layer at -1, and that
        // layer then fails the index check.
        playable.GotoState(kMissing, -1, 0, 0, 0);
        ASSERT_EQ(log.GetMessages().size(), 2u);
        EXPECT_EQ(log.GetMessages()[0].message, "Animator.GotoState: State could not be found");
        EXPECT_EQ(log.GetMessages()[1].message, "Invalid Layer Index '-1'");
    }
    {
        LogCapture log;
        // Idle exists in the machine that layer 2 shares with layer 0, yet a synchronized layer
        // follows the other one and takes no request of its own.
        playable.GotoState(kIdle, 2, 0, 0, 0);
        EXPECT_EQ(log.CountMessage("Calling Animator.GotoState on Synchronize layer"), 1u);
    }
    {
        LogCapture log;
        // There are three layers, so 5 is outside. The state itself exists; the layer alone causes
        // the warning.
        playable.GotoState(kIdle, 5, 0, 0, 0);
        EXPECT_EQ(log.CountMessage("Invalid Layer Index '5'"), 1u);
    }
    for (int32_t layer = 0; layer < 3; ++layer)
        EXPECT_FALSE(playable.GetStateMachineMemory(layer)->m_ActiveGotoState) << layer;
}

// An edited controller (a new constant) is set up again, back at the defaults.
TEST_F(ControllerPlayableTest, ChangedConstantIsSetUpAgain)
{
    // A value other than the default makes a new setup visible: the parameter would fall back to
    // 0.25.
    ASSERT_EQ(playable.SetFloat(kSpeed, 4), kParameterDone);
    // The constant is unchanged here, so the check must leave the records alone and Speed must
    // stay 4.
    playable.CheckControllerChange();
    float speed = 0;
    EXPECT_EQ(playable.GetFloat(kSpeed, speed), kParameterDone);
    EXPECT_EQ(speed, 4.0f);
    animationwriter::ControllerDescription description;
    description.layers.resize(1);
    description.stateMachines = {{}};
    description.stateMachines[0].resize(1);
    description.stateMachines[0][0].clips = {0};
    description.parameters = {{kSpeed, kFloatType, 0.75f}};
    // The replacement has one layer where the old constant had three, and another default for
    // Speed, so both the layer count and the value tell which constant the records came from.
    controller->m_Controller = animationwriter::CreateControllerConstant(description, controller->m_Allocator);
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Reading 0.75 and not 4 shows that parameter values are not carried over: the old records are
    // dropped and new ones start from the new constant's defaults.
    playable.CheckControllerChange();
    EXPECT_EQ(playable.GetConstant(), controller->GetControllerConstant());
    EXPECT_EQ(playable.GetLayerCount(), 1u);
    EXPECT_EQ(playable.GetFloat(kSpeed, speed), kParameterDone);
    EXPECT_EQ(speed, 0.75f);
}
// Idle -> Walk on Speed > 0.5 over 0.25, Walk -> Idle at once on the trigger Jump; a second
// layer over its own one-state machine at weight 0.5. Stepped by the director's frame clock.
struct ControllerFrameTest : ::testing::Test
{
    // Builds two machines whose timing is easy to follow by hand: the clip lasts one second, so
    // normalized state time and seconds are the same number.
    ControllerFrameTest()
    {
        clip = &fixtures::CreateAnimatorFloatClip({0, 1});
        controller = CreateObject<AnimatorController>(kMemAnimation);
        animationwriter::ControllerDescription description;
        description.layers.resize(2);
        description.layers[1].stateMachine = 1;
        description.layers[1].defaultWeight = 0.5f;
        animationwriter::StateDescription idle, walk, run;
        idle.nameID = idle.pathID = kIdle;
        walk.nameID = walk.pathID = kWalk;
        run.nameID = run.pathID = kRun;
        idle.clips = walk.clips = run.clips = {0};
        animationwriter::TransitionDescription toWalk;
        toWalk.destinationState = 1;
        // The duration is a share of the source state's length. Idle lasts 1 s, so the transition
        // takes 0.25 s, or 15 frames at 60 Hz.
        toWalk.duration = 0.25f;
        toWalk.conditions = {{kConditionGreater, kSpeed, 0.5f}};
        // The transitions must be attached before the states are listed in the description below,
        // because the braces copy the states.
        idle.transitions = {toWalk};
        animationwriter::TransitionDescription toIdle;
        toIdle.destinationState = 0;
        // This transition has no duration set, unlike the one to Walk, so it completes at once
        // when Jump is set.
        toIdle.conditions = {{kConditionIf, kJump, 0}};
        walk.transitions = {toIdle};
        description.stateMachines = {{idle, walk}, {run}};
        description.parameters = {{kSpeed, kFloatType, 0}, {kJump, kTriggerType, 0}};
        controller->m_Controller = animationwriter::CreateControllerConstant(description, controller->m_Allocator);
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        playable.SetController(controller);
    }
    ~ControllerFrameTest() override
    {
        playable.SetController(nullptr);
        Object::DestroySingle(controller);
        Object::DestroySingle(clip);
    }
    // One 60 Hz frame.
    void Frame()
    {
        // The previous time is read before the counter goes up and the new time after it, so the
        // frames join without gaps: 0 to 1/60, then 1/60 to 2/60. Changing the order of the two
        // assignments would give steps of no time.
        FrameData frame;
        frame.m_PreviousTime = double(frames) / 60;
        frame.m_Time = double(++frames) / 60;
        playable.PrepareFrame(frame);
        // The step merely queues messages; sending after it empties the queue before the next
        // frame.
        playable.SendQueuedMessages();
    }
    // Layer 0's state by index in its machine: 0 is Idle, 1 is Walk. During a transition this is
    // still the state being left.
    int32_t CurrentState() const { return playable.GetStateMachineMemory(0)->m_CurrentStateIndex; }

    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    AnimatorControllerPlayable playable;
    int32_t frames = 0;
};

TEST_F(ControllerFrameTest, GraphHasALayerMixerWithAStateMixerPerLayer)
{
    AnimationLayerMixerPlayable* layers = playable.GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    // The playable has a single input, the layer mixer, and the layers hang below that.
    ASSERT_EQ(playable.GetInputCount(), 1);
    ASSERT_EQ(layers->GetInputCount(), 2);
    for (uint32_t machine = 0; machine < 2; ++machine)
    {
        AnimationPlayable* mixer = playable.GetStateMixer(machine, 0);
        ASSERT_NE(mixer, nullptr) << machine;
        // Layer and machine numbers agree in this controller, so the state mixer of machine 1 must
        // be found at layer input 1.
        EXPECT_EQ(layers->GetInput(int32_t(machine)), mixer) << machine;
        // Machine 1 has one state and its mixer still has two inputs, so the inputs are places for
        // playing states and do not grow with the number of states.
        EXPECT_EQ(mixer->GetInputCount(), 2) << machine;
    }
    playable.SetController(nullptr);
    EXPECT_EQ(playable.GetLayerMixer(), nullptr);
    // Accepts either outcome of tearing the graph down, an input removed or an input left empty,
    // as long as nothing hangs there any more.
    EXPECT_EQ(playable.GetInputCount() > 0 ? playable.GetInput(0) : nullptr, nullptr);
}

TEST_F(ControllerFrameTest, TransitionRunsItsDurationAndTriggerIsConsumed)
{
    // Speed is 0 for these frames, so the condition Speed > 0.5 fails and Idle keeps playing.
    for (int32_t i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(CurrentState(), 0);
    EXPECT_FALSE(playable.IsInTransition(0));
    ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
    // The transition starts in the same frame that first sees the new value. Its progress begins
    // to grow with the next frame.
    Frame();
    EXPECT_TRUE(playable.IsInTransition(0));
    // 0.25 of Idle's 1 s at 60 Hz: done within 16 frames.
    for (int32_t i = 0; i < 16; ++i)
        Frame();
    EXPECT_FALSE(playable.IsInTransition(0));
    EXPECT_EQ(CurrentState(), 1);

    // Speed goes back to 0 first. With Speed still at 1, Idle would leave for Walk again as soon
    // as it was reached.
    ASSERT_EQ(playable.SetFloat(kSpeed, 0), kParameterDone);
    ASSERT_EQ(playable.SetTrigger(kJump), kParameterDone);
    // One step is enough for the transition to take the trigger: it reads 0 afterwards without a
    // ResetTrigger call.
    Frame();
    uint8_t jump = 1;
    EXPECT_EQ(playable.GetBool(kJump, jump), kParameterDone);
    EXPECT_EQ(jump, 0) << "consumed by the transition";
    Frame();
    EXPECT_EQ(CurrentState(), 0);
}

TEST_F(ControllerFrameTest, LayerWeightsTakeTheMotionSetAutoWeight)
{
    Frame();
    AnimationLayerMixerPlayable& layers = *playable.GetLayerMixer();
    // A reference into the live memory, so after the second frame the expected product uses the
    // auto weight that frame computed, not the one from the first.
    const StateMachineMemory& second = *playable.GetStateMachineMemory(1);
    EXPECT_EQ(layers.GetInputWeight(0), 1.0f);
    // The weight that reaches the mixer is the product of the layer's own weight and the weight
    // its machine computed for the motion set. SetLayerWeight changes the first factor alone.
    EXPECT_FLOAT_EQ(layers.GetInputWeight(1), 0.5f * second.m_MotionSetAutoWeightArray[0]);
    playable.SetLayerWeight(1, 0.25f);
    Frame();
    EXPECT_FLOAT_EQ(layers.GetInputWeight(1), 0.25f * second.m_MotionSetAutoWeightArray[0]);
}

TEST_F(ControllerFrameTest, PlaybackAndAZeroStepMoveNothing)
{
    ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
    // The getter hands out a const memory; the cast lets the test set the playback flag directly,
    // without restoring a recorded image.
    auto* memory = const_cast<ControllerMemory*>(playable.GetControllerMemory());
    memory->m_InPlayback = true;
    // Speed is 1, so this frame would start the transition if it stepped. In playback neither the
    // state machine nor the first evaluation mark moves.
    Frame();
    EXPECT_FALSE(playable.IsInTransition(0));
    EXPECT_EQ(memory->m_FirstEval, 0);
    // A step of no time still evaluates, but is no first evaluation.
    memory->m_InPlayback = false;
    // A fresh FrameData has no distance between its two times, which makes the step zero.
    FrameData still;
    playable.PrepareFrame(still);
    EXPECT_EQ(memory->m_FirstEval, 0);
    // The first step that moves time sets the mark to 1, even though the playable has already been
    // prepared twice.
    Frame();
    EXPECT_EQ(memory->m_FirstEval, 1);
}
// The image a relocatable memory's block holds, as a recorder keeps it.
std::vector<uint8_t> MemoryImage(const AnimatorControllerPlayable& playable)
{
    // Needs a memory that is one block. While the memory is made of separate records the block
    // size is 0 and the image comes out empty.
    const auto* bytes = reinterpret_cast<const uint8_t*>(playable.GetControllerMemory());
    return std::vector<uint8_t>(bytes, bytes + playable.GetMemoryBlockSize());
}

TEST_F(ControllerFrameTest, RelocatableMemoryKeepsItsValuesAndPlaysOnAsBefore)
{
    // The twin plays the same controller and never has its memory moved, so it shows what the
    // other playable should answer in each frame.
    AnimatorControllerPlayable twin;
    twin.SetController(controller);
    // The twin is stepped first with times worked out from the shared counter; Frame then uses the
    // same times and moves the counter on. The other way round the twin would be a frame ahead.
    auto bothFrames = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i)
        {
            FrameData frame;
            frame.m_PreviousTime = double(frames) / 60;
            frame.m_Time = double(frames + 1) / 60;
            twin.PrepareFrame(frame);
            Frame();
        }
    };
    bothFrames(3);
    ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
    ASSERT_EQ(twin.SetFloat(kSpeed, 1), kParameterDone);
    // The first of these four frames starts the transition and the other three bring it to about
    // 0.2, so the memory is moved in the middle of one.
    bothFrames(4);
    ASSERT_TRUE(playable.IsInTransition(0));
    EXPECT_EQ(playable.GetMemoryBlockSize(), 0u);
    // Measured while the memory is still separate records, to compare with the size of the block
    // made from them.
    const uint64_t imageSize = TransferBlobSize(*playable.GetControllerMemory());

    playable.MakeMemoryRelocatable();
    ASSERT_EQ(playable.GetMemoryBlockSize(), imageSize);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(playable.GetControllerMemory()) % 16, 0u);
    const ControllerMemory& moved = *playable.GetControllerMemory();
    const ControllerMemory& kept = *twin.GetControllerMemory();
    EXPECT_EQ(TransferBlobSize(moved), imageSize);
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(&moved);
    // The pointers inside the memory are stored as offsets. Resolved from the moved memory, the
    // layer weights must lie within the block and not in the records it was copied from.
    const uint8_t* weights = reinterpret_cast<const uint8_t*>(moved.m_LayerWeights.Get());
    EXPECT_TRUE(weights > begin && weights < begin + imageSize) << "offsets lead inside the block";
    // A second call must change nothing. If it moved the memory again, the reference taken above
    // would point at freed records.
    playable.MakeMemoryRelocatable();
    EXPECT_EQ(playable.GetControllerMemory(), &moved) << "already one block";

    // Frame by frame the moved memory answers what the records it came from answer.
    for (int32_t i = 0; i < 20; ++i)
    {
        // The transition was three steps in when the loop began, and twelve more make about 15, so
        // Walk is reached around here and the trigger can lead back to Idle.
        if (i == 12)
        {
            ASSERT_EQ(playable.SetTrigger(kJump), kParameterDone);
            ASSERT_EQ(twin.SetTrigger(kJump), kParameterDone);
        }
        bothFrames(1);
        const StateMachineMemory& a = *playable.GetStateMachineMemory(0);
        const StateMachineMemory& b = *twin.GetStateMachineMemory(0);
        ASSERT_EQ(a.m_CurrentStateIndex, b.m_CurrentStateIndex) << i;
        ASSERT_EQ(a.m_InTransition, b.m_InTransition) << i;
        // Exact comparison is intended: both playables do the same arithmetic on the same inputs,
        // so a difference in the last digit would already mean that the moved memory is read
        // differently.
        ASSERT_EQ(a.m_CurrentStatePreviousTime, b.m_CurrentStatePreviousTime) << i;
        ASSERT_EQ(a.m_TransitionTime, b.m_TransitionTime) << i;
        // Jump is the one bool or trigger parameter here, so value 0 shows that both sides consume
        // it in the same frame.
        ASSERT_EQ(moved.m_Values->m_BoolValues[0], kept.m_Values->m_BoolValues[0]) << i;
        ASSERT_EQ(playable.GetLayerMixer()->GetInputWeight(1), twin.GetLayerMixer()->GetInputWeight(1)) << i;
    }
    // Speed is still 1, so Idle is already on its way to Walk again. That transition needs about
    // 15 frames and fewer than 8 remain, so the current index still reads 0.
    EXPECT_EQ(playable.GetStateMachineMemory(0)->m_CurrentStateIndex, 0) << "the trigger led back to Idle";
    // A new controller frees the block with the rest.
    playable.SetController(nullptr);
    EXPECT_EQ(playable.GetMemoryBlockSize(), 0u);
    EXPECT_FALSE(playable.IsValid());
    twin.SetController(nullptr);
}

TEST_F(ControllerFrameTest, RestoredMemoryIsTheRecordedFrameAndItsStatePlayablesGo)
{
    ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
    // The first frame starts the transition and four more bring it to about 0.27, well inside it,
    // so that a restored transition time differs from both ends.
    for (int32_t i = 0; i < 5; ++i)
        Frame();
    ASSERT_TRUE(playable.IsInTransition(0));
    // The image can be read off the memory only once it is one block.
    playable.MakeMemoryRelocatable();
    const std::vector<uint8_t> recorded = MemoryImage(playable);
    struct Recorded
    {
        int32_t current, next;
        float transitionTime, currentTime;
    };
    // The values are copied out because the memory behind this reference changes with the frames
    // that follow.
    const StateMachineMemory& at = *playable.GetStateMachineMemory(0);
    const Recorded then{at.m_CurrentStateIndex, at.m_NextStateIndex, at.m_TransitionTime, at.m_CurrentStatePreviousTime};
    // Thirty frames finish the transition and play on in Walk. The live memory now differs from
    // the recording, so restoring has something to bring back.
    for (int32_t i = 0; i < 30; ++i)
        Frame();
    ASSERT_FALSE(playable.IsInTransition(0));
    AnimationPlayable& mixer = *playable.GetStateMixer(0, 0);
    ASSERT_NE(mixer.GetAnimationInput(0), nullptr) << "the state machine built its state playables";

    // The recorded bytes placed off any alignment: the image is copied, not used in place.
    std::vector<uint8_t> shifted(recorded.size() + 1);
    // Copying to one byte past the vector's start puts the image at an address that suits none of
    // its wider fields.
    std::memcpy(shifted.data() + 1, recorded.data(), recorded.size());
    ASSERT_TRUE(playable.RestoreMemory(shifted.data() + 1, recorded.size()));
    const StateMachineMemory& now = *playable.GetStateMachineMemory(0);
    EXPECT_EQ(now.m_CurrentStateIndex, then.current);
    EXPECT_TRUE(now.m_InTransition);
    EXPECT_EQ(now.m_NextStateIndex, then.next);
    EXPECT_EQ(now.m_TransitionTime, then.transitionTime);
    EXPECT_EQ(now.m_CurrentStatePreviousTime, then.currentTime);
    EXPECT_TRUE(playable.GetControllerMemory()->m_InPlayback);
    float speed = 0;
    EXPECT_EQ(playable.GetFloat(kSpeed, speed), kParameterDone);
    EXPECT_EQ(speed, 1.0f);
    // Both mixers keep their two inputs but nothing is connected to them: the state playables
    // belonged to the later frame, and the state machines have to build those of the restored one.
    for (uint32_t machine = 0; machine < 2; ++machine)
    {
        AnimationPlayable& stateMixer = *playable.GetStateMixer(machine, 0);
        ASSERT_EQ(stateMixer.GetInputCount(), 2) << machine;
        EXPECT_EQ(stateMixer.GetAnimationInput(0), nullptr) << machine;
        EXPECT_EQ(stateMixer.GetAnimationInput(1), nullptr) << machine;
    }
    // Played back, a frame moves nothing.
    Frame();
    EXPECT_EQ(playable.GetStateMachineMemory(0)->m_TransitionTime, then.transitionTime);
}

TEST_F(ControllerFrameTest, RestoreMemoryGrowsItsBlockOrRefusesAForeignImage)
{
    // One step, so the memory holds more than its defaults before it is written out.
    Frame();
    // The records as they stand, written out: restored, they become a block of the image's size.
    dynamic_array<uint8_t> written(kMemTempAlloc);
    BlobWriter writer(written, 0, -2);
    // Writes the separate records as an image without first making the memory one block;
    // RestoreMemory must accept this form as well.
    TransferBlobWrite(*playable.GetControllerMemory(), writer);
    std::vector<uint8_t> image(written.begin(), written.end());
    ASSERT_EQ(playable.GetMemoryBlockSize(), 0u);
    ASSERT_TRUE(playable.RestoreMemory(image.data(), image.size()));
    const uint64_t blockSize = playable.GetMemoryBlockSize();
    EXPECT_EQ(blockSize, image.size());
    // A larger image (trailing bytes) needs a block of its size.
    std::vector<uint8_t> larger = image;
    // Bytes after the image are no reason to refuse it. The block has to hold what was passed in,
    // so it grows by the 64 added here.
    larger.resize(image.size() + 64, 0);
    ASSERT_TRUE(playable.RestoreMemory(larger.data(), larger.size()));
    EXPECT_EQ(playable.GetMemoryBlockSize(), blockSize + 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(playable.GetControllerMemory()) % 16, 0u);
    // The block stays as large as it was, so its size tells the room available and not the length
    // of the image last restored.
    ASSERT_TRUE(playable.RestoreMemory(image.data(), image.size()));
    EXPECT_EQ(playable.GetMemoryBlockSize(), blockSize + 64) << "a smaller image is written into the block";

    // Images the memory cannot be: each refused with the memory as it was.
    struct Damage
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    // The memory has two machines and two layers, so the counts written here, 3 and 1, describe
    // other controllers. The remaining cases shorten the image, point an offset outside it or give
    // a flag a value that is no bool.
    const Damage damages[] = {
        {"cut short", [](std::vector<uint8_t>& bytes) { bytes.resize(bytes.size() - 4); }},
        {"no header", [](std::vector<uint8_t>& bytes) { bytes.resize(sizeof(ControllerMemory) - 1); }},
        {"another machine count",
         [](std::vector<uint8_t>& bytes) { bytes[offsetof(ControllerMemory, m_StateMachineCount)] = 3; }},
        {"another layer count",
         [](std::vector<uint8_t>& bytes) { bytes[offsetof(ControllerMemory, m_LayerCount)] = 1; }},
        {"layer weights outside",
         [](std::vector<uint8_t>& bytes) {
             // An offset as long as the whole image, counted from a field inside it, ends past the
             // last byte.
             const int64_t outside = int64_t(bytes.size());
             std::memcpy(&bytes[offsetof(ControllerMemory, m_LayerWeights)], &outside, sizeof(outside));
         }},
        {"values before the image",
         [](std::vector<uint8_t>& bytes) {
             // Offsets count from the field that holds them. Taking away the field's own position
             // leads to the start of the image, and 8 more leads to 8 bytes before it.
             const int64_t before = -int64_t(offsetof(ControllerMemory, m_Values)) - 8;
             std::memcpy(&bytes[offsetof(ControllerMemory, m_Values)], &before, sizeof(before));
         }},
        {"a flag of 2", [](std::vector<uint8_t>& bytes) { bytes[offsetof(ControllerMemory, m_InPlayback)] = 2; }},
    };
    const ControllerMemory* before = playable.GetControllerMemory();
    // The bytes are kept as well as the address: a refusal must not have written part of the
    // damaged image into the block before noticing.
    const std::vector<uint8_t> beforeBytes = MemoryImage(playable);
    for (const Damage& damage : damages)
    {
        // Each damage starts from a fresh copy of the good image, so one case cannot cause the
        // refusal of the next.
        std::vector<uint8_t> damaged = image;
        damage.apply(damaged);
        EXPECT_FALSE(playable.RestoreMemory(damaged.data(), damaged.size())) << damage.what;
        EXPECT_EQ(playable.GetControllerMemory(), before) << damage.what;
        EXPECT_EQ(MemoryImage(playable), beforeBytes) << damage.what;
    }
    // A null image is refused even when the size that comes with it is right.
    EXPECT_FALSE(playable.RestoreMemory(nullptr, image.size()));

    // Without a controller there is no memory to restore.
    playable.SetController(nullptr);
    EXPECT_FALSE(playable.RestoreMemory(image.data(), image.size()));
}

// A player of the update phase on scaled time.
class ControllerTestPlayer : public DirectorPlayer
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ControllerTestPlayer, DirectorPlayer, 40, false)
public:
    ControllerTestPlayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    // Being protected, the destructor rules out a player on the stack or a plain delete; the tests
    // let it go with its game object.
    ~ControllerTestPlayer() override = default;
};

void RegisterControllerPlayerClasses(ClassRegistry& registry)
{
    // The player and the time manager come on top of the animator's classes, because the tests
    // create the player by class name and the time manager as an object.
    RegisterAnimatorClasses(registry);
    RegisterClassCallbacksOf<ControllerTestPlayer>(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

// The same controller played by a director player at 60 Hz through the engine's clock, and a
// second playable stepped by hand with the frame's delta: the states match every frame.
TEST(ControllerPlayableDirector, PlayedAt60HzMatchesTheSteppedModel)
{
    ObjectModelEnvironment environment{&RegisterControllerPlayerClasses};
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    // The manager goes into its slot before it is reset and updated, so the engine's time is in
    // place before a director player starts.
    SetManagerAt(kTimeManagerSlot, time);
    time->ResetTime(true);
    time->Update();
    {
        AnimationClip& clip = fixtures::CreateAnimatorFloatClip({0, 1});
        AnimatorController& controller = fixtures::CreateControllerPlaying({PPtr<AnimationClip>(&clip)});
        // Both playables live in the inner block, so they are gone before the time manager is
        // taken down.
        AnimatorControllerPlayable played, model;
        played.SetController(&controller);
        model.SetController(&controller);
        Kolvi::GameObject& holder = CreateGameObject("Director", {"Transform", "ControllerTestPlayer"});
        ControllerTestPlayer& player = *holder.QueryComponent<ControllerTestPlayer>();
        DirectorManager& manager = GetDirectorManager();
        player.Play(&played);
        for (int32_t frame = 0; frame < 90; ++frame)
        {
            clock.Advance(1.0 / 60);
            // The order is that of a real frame: the clock moves, the time manager reads it, the
            // director's clocks advance, the phase steps the graph, and the messages go out last.
            time->Update();
            manager.AdvanceFrameClocks();
            manager.RunPhase(kDirectorPhaseUpdate);
            played.SendQueuedMessages();
            const FrameData& frameData = player.GetGraph()->m_FrameData;
            // The model is stepped by the time the graph really used, so the comparison does not
            // depend on how the director rounds or starts its clock.
            const float delta = float(frameData.m_Time - frameData.m_PreviousTime);
            // The first frame is left out, because the player has just started and its step need
            // not be a full sixtieth.
            if (frame > 0)
            {
                EXPECT_NEAR(delta, 1.0f / 60, 1e-4f) << frame;
            }
            model.EvaluateController(delta);
            const StateMachineMemory& a = *played.GetStateMachineMemory(0);
            const StateMachineMemory& b = *model.GetStateMachineMemory(0);
            EXPECT_EQ(a.m_CurrentStateIndex, b.m_CurrentStateIndex) << frame;
            EXPECT_FLOAT_EQ(a.m_CurrentStatePreviousTime, b.m_CurrentStatePreviousTime) << frame;
        }
        // Ninety frames are 1.5 s of a one-second state, so the normalized time passes 1 and is
        // expected to run on and not wrap to 0.5.
        EXPECT_GT(played.GetStateMachineMemory(0)->m_CurrentStatePreviousTime, 1.0f) << "a second and a half played";
        // The player uses a playable that lives on the stack, so it is stopped and destroyed while
        // that playable still exists.
        player.Stop();
        manager.RunPhase(kDirectorPhaseUpdate);
        DestroyGameObjectHierarchy(holder);
        played.SetController(nullptr);
        model.SetController(nullptr);
        Object::DestroySingle(&controller);
        Object::DestroySingle(&clip);
    }
    // The slot is emptied first, so that it never points at a destroyed manager.
    SetManagerAt(kTimeManagerSlot, nullptr);
    Object::DestroySingle(time);
}

// Behaviours as the test's script side sees them: behaviour i has instance identifier 100 + i.
struct RecordedCall
{
    // The index in the fake's list, not the instance identifier: a copy with identifier 103 is
    // recorded as 3.
    int32_t behaviour;
    int32_t slot;
    // Kept by value, so the tests can look at the arguments after the send has ended.
    StateMachineMessageArguments arguments;
};

// Hands out addresses of its own vector elements in place of objects. A reallocation during a call
// would leave those addresses dangling, so the users reserve room before copies can be appended.
struct FakeBehaviourCalls : IStateMachineBehaviourCalls
{
    struct Behaviour
    {
        bool enabled = true;
        // 4 stands for the form that also takes the controller playable; GetMethodParameterCount
        // works out the number for each slot from it.
        int32_t parameterCount = 3;
        // Runs inside the call, which lets a test change the playable while it is still sending.
        std::function<void()> onCall;
        // Shared between animators: used as it is; otherwise each animator gets a copy.
        bool shared = true;
        // The index of the behaviour this one was copied from, or -1 for one of the controller's
        // own. It decides whether a release counts.
        int32_t copyOf = -1;
        bool released = false;
    };
    std::vector<Behaviour> behaviours;
    std::vector<RecordedCall> calls;

    // Answers null for a disabled behaviour as well as for an unknown identifier, and the sender
    // is expected to pass over both.
    Object* ResolveEnabledBehaviour(const BehaviourReference& reference) override
    {
        const int32_t index = reference.instanceID - 100;
        if (index < 0 || size_t(index) >= behaviours.size() || !behaviours[size_t(index)].enabled)
            return nullptr;
        // Never read as an object: it only carries the index back.
        return reinterpret_cast<Object*>(&behaviours[size_t(index)]);
    }
    int32_t IndexOf(Object* behaviour) const
    {
        return int32_t(reinterpret_cast<const Behaviour*>(behaviour) - behaviours.data());
    }
    int32_t GetMethodParameterCount(Object* behaviour, int32_t slot) override
    {
        // Slots from 26 on have one parameter fewer than the state messages. With parameterCount
        // 4, slot 21 gives 3 + 1 = 4 and slot 26 gives 2 + 1 = 3.
        const int32_t shortForm = slot >= 26 ? 2 : 3;
        return behaviours[size_t(IndexOf(behaviour))].parameterCount == 4 ? shortForm + 1 : shortForm;
    }
    bool InvokeMethod(Object* behaviour, int32_t slot, const StateMachineMessageArguments& arguments) override
    {
        const int32_t index = IndexOf(behaviour);
        // Recorded before the callback runs, so a callback can find its own call at the end of the
        // list.
        calls.push_back({index, slot, arguments});
        if (behaviours[size_t(index)].onCall)
            behaviours[size_t(index)].onCall();
        return true;
    }
    int32_t AcquireAnimatorBehaviour(int32_t instanceID) override
    {
        // A shared or unknown behaviour gets its own identifier back, which tells the caller that
        // no copy was made.
        const int32_t index = instanceID - 100;
        if (index < 0 || size_t(index) >= behaviours.size() || behaviours[size_t(index)].shared)
            return instanceID;
        // The copy takes over the flags and the callback of its source and is appended. With three
        // behaviours stored, the first copy becomes element 3 and gets identifier 103.
        Behaviour copy = behaviours[size_t(index)];
        copy.copyOf = index;
        behaviours.push_back(copy);
        return 100 + int32_t(behaviours.size()) - 1;
    }
    void ReleaseAnimatorBehaviour(int32_t instanceID) override
    {
        const int32_t index = instanceID - 100;
        if (index >= 0 && size_t(index) < behaviours.size() && behaviours[size_t(index)].copyOf >= 0)
        {
            // A second release of the same copy fails the test here, wherever in the test it
            // happens.
            EXPECT_FALSE(behaviours[size_t(index)].released) << "released once";
            behaviours[size_t(index)].released = true;
            // A released copy no longer resolves, so a message sent to it afterwards would not be
            // recorded.
            behaviours[size_t(index)].enabled = false;
        }
    }
};

std::vector<int32_t> BehaviourIDs(const AnimatorControllerPlayable& playable)
{
    // Playables without a list answer null, which comes out as an empty vector and can be compared
    // like the others.
    std::vector<int32_t> ids;
    if (const dynamic_array<BehaviourReference>* list = playable.GetStateMachineBehaviours())
        for (const BehaviourReference& reference : *list)
            ids.push_back(reference.instanceID);
    return ids;
}

// Turns a number into a handle that the tests merely compare, to see that the bound animator and
// controller playable come back in the arguments.
ScriptingObjectPtr FakeObject(uintptr_t value) { return reinterpret_cast<ScriptingObjectPtr>(value); }

// The method slots the state messages arrive at. Move and IK follow as 24 and 25 in the test that
// asks for them.
constexpr int32_t kEnterSlot = 21, kExitSlot = 22, kUpdateSlot = 23;

// Idle -> Walk on Speed > 0.5 over a quarter of Idle's second; behaviour 0 on Idle, 1 and 2 (the
// form with the controller playable) on Walk, all of layer 0. Played by a director player at
// 60 Hz; after each frame's step its messages are sent.
struct ControllerMessageTest : ::testing::Test
{
    // The time manager comes first and the player last: playing starts once the controller, the
    // behaviours and the bound handles are in place.
    ControllerMessageTest()
    {
        time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, time);
        time->ResetTime(true);
        time->Update();
        clip = &fixtures::CreateAnimatorFloatClip({0, 1});
        controller = CreateObject<AnimatorController>(kMemAnimation);
        animationwriter::ControllerDescription description;
        description.layers.resize(1);
        animationwriter::StateDescription idle, walk;
        idle.nameID = idle.pathID = kIdle;
        walk.nameID = walk.pathID = kWalk;
        idle.clips = walk.clips = {0};
        animationwriter::TransitionDescription toWalk;
        toWalk.destinationState = 1;
        toWalk.duration = 0.25f;
        toWalk.conditions = {{kConditionGreater, kSpeed, 0.5f}};
        idle.transitions = {toWalk};
        description.stateMachines = {{idle, walk}};
        description.parameters = {{kSpeed, kFloatType, 0}};
        controller->m_Controller = animationwriter::CreateControllerConstant(description, controller->m_Allocator);
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        for (int32_t i = 0; i < 3; ++i)
            controller->m_StateMachineBehaviours.push_back({100 + i});
        StateMachineBehaviourVectorDescription& ranges = controller->m_StateMachineBehaviourVectorDescription;
        // Each entry maps a state and its layer to a start and a count in the index list: Idle
        // takes one index from 0, and Walk takes two from 1, which are behaviours 1 and 2.
        ranges.m_StateMachineBehaviourRanges.entries = {{{kIdle, 0}, {0, 1}}, {{kWalk, 0}, {1, 2}}};
        for (uint32_t index : {0u, 1u, 2u})
            ranges.m_StateMachineBehaviourIndices.push_back(index);
        // Room for the copies the tests make, so that appending one never moves the behaviours
        // whose addresses are in use.
        calls.behaviours.reserve(16);
        calls.behaviours.resize(3);
        calls.behaviours[2].parameterCount = 4;
        playable.SetController(controller);
        // The calls must be set before SetAnimator, which goes through them to fetch the
        // behaviours.
        playable.GetBehaviourPlayer().SetCalls(&calls);
        // A null animator is enough to fill the list; the handles the messages carry come from the
        // Bind call.
        playable.SetAnimator(nullptr);
        playable.GetBehaviourPlayer().Bind(FakeObject(0x1000), 42, FakeObject(0x2000));
        holder = &CreateGameObject("Director", {"Transform", "ControllerTestPlayer"});
        player = holder->QueryComponent<ControllerTestPlayer>();
        player->Play(&playable);
    }
    ~ControllerMessageTest() override
    {
        player->Stop();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        DestroyGameObjectHierarchy(*holder);
        // This also releases the copies while the fake still exists. The fake is declared after
        // the playable and is therefore destroyed before it.
        playable.SetController(nullptr);
        Object::DestroySingle(controller);
        Object::DestroySingle(clip);
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(time);
    }
    // One 60 Hz frame through the director's phase; the frame's step as the graph saw it.
    float Frame()
    {
        // The messages are sent after the phase has stepped the graph, because the step only
        // queues them. The step is returned as the graph saw it, so a caller can tell a frame that
        // moved no time.
        clock.Advance(1.0 / 60);
        time->Update();
        GetDirectorManager().AdvanceFrameClocks();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        playable.SendQueuedMessages();
        const FrameData& frame = player->GetGraph()->m_FrameData;
        return float(frame.m_Time - frame.m_PreviousTime);
    }

    ObjectModelEnvironment environment{&RegisterControllerPlayerClasses};
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = nullptr;
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
    AnimatorControllerPlayable playable;
    FakeBehaviourCalls calls;
    Kolvi::GameObject* holder = nullptr;
    ControllerTestPlayer* player = nullptr;
};

// The model: Idle advances by the frame's step over its one second; once Speed is set the
// transition starts at that frame and gains step / 0.25 a frame; the frame it reaches 1 Idle exits.
TEST_F(ControllerMessageTest, StateMessagesFollowTheModelEveryFrame)
{
    // The test keeps its own small state machine beside the real one and derives from it which
    // calls a frame must produce, in order, before comparing.
    float idleTime = 0, transition = 0;
    enum class Phase
    {
        kIdle,
        kTransition,
        kWalk
    } phase = Phase::kIdle;
    bool entered = false;
    for (int32_t frame = 0; frame < 60; ++frame)
    {
        // Set before the step, so frame 20 is the one that starts the transition.
        if (frame == 20)
        {
            ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
        }
        calls.calls.clear();
        const float delta = Frame();
        // The expected calls of this frame: behaviour, slot, state.
        std::vector<std::tuple<int32_t, int32_t, uint32_t>> expected;
        bool exitFrame = false;
        // A frame without time sends nothing and moves neither the model nor the first evaluation,
        // so the rest of the loop is left out for it.
        if (delta == 0)
        {
            EXPECT_TRUE(calls.calls.empty()) << "nothing is sent before time moved, frame " << frame;
            continue;
        }
        if (phase == Phase::kIdle)
        {
            idleTime += delta;
            // Idle hears one enter, in the first frame that moves time, and updates from then on.
            expected.emplace_back(0, entered ? kUpdateSlot : kEnterSlot, kIdle);
            entered = true;
            if (frame >= 20)
            {
                // In the starting frame Idle still gets its update, and it comes before Walk's
                // enters: the state being left is served first.
                phase = Phase::kTransition;
                expected.emplace_back(1, kEnterSlot, kWalk);
                expected.emplace_back(2, kEnterSlot, kWalk);
            }
        }
        else if (phase == Phase::kTransition)
        {
            idleTime += delta;
            // At 60 Hz this adds 0.0167 / 0.25, about 0.067, a frame, so the transition reaches 1
            // after about 15 frames.
            transition += delta / 0.25f;
            exitFrame = transition >= 1;
            // In the last frame the exit takes the place of Idle's update. Walk was entered when
            // the transition began, so it gets a plain update here and no second enter.
            expected.emplace_back(0, exitFrame ? kExitSlot : kUpdateSlot, kIdle);
            expected.emplace_back(1, kUpdateSlot, kWalk);
            expected.emplace_back(2, kUpdateSlot, kWalk);
            if (exitFrame)
                phase = Phase::kWalk;
        }
        else
        {
            expected.emplace_back(1, kUpdateSlot, kWalk);
            expected.emplace_back(2, kUpdateSlot, kWalk);
        }
        // The sizes are asserted first, because the loop below indexes both lists by the same
        // counter.
        ASSERT_EQ(calls.calls.size(), expected.size()) << "frame " << frame;
        for (size_t c = 0; c < expected.size(); ++c)
        {
            const RecordedCall& call = calls.calls[c];
            const auto [behaviour, slot, state] = expected[c];
            EXPECT_EQ(call.behaviour, behaviour) << frame << "/" << c;
            EXPECT_EQ(call.slot, slot) << frame << "/" << c;
            EXPECT_EQ(uint32_t(call.arguments.stateInfo.m_FullPath), state) << frame << "/" << c;
            EXPECT_EQ(uint32_t(call.arguments.stateInfo.m_Name), state) << frame << "/" << c;
            EXPECT_EQ(call.arguments.layerIndex, 0);
            EXPECT_TRUE(call.arguments.isStateMessage);
            EXPECT_EQ(call.arguments.animator, FakeObject(0x1000));
            // Behaviour 2 is the one with four parameters, so it alone is handed the controller
            // playable; the others must see null.
            EXPECT_EQ(call.arguments.appendControllerPlayable, behaviour == 2);
            EXPECT_EQ(call.arguments.controllerPlayable, behaviour == 2 ? FakeObject(0x2000) : nullptr);
            EXPECT_FLOAT_EQ(call.arguments.stateInfo.m_Speed, 1.0f);
            if (state == kIdle)
            {
                EXPECT_FLOAT_EQ(call.arguments.stateInfo.m_Length, 1.0f) << frame;
                // Idle has played a little over half its second when it exits, yet the exit
                // message reports 1, the time given to a state that has been left.
                EXPECT_NEAR(call.arguments.stateInfo.m_NormalizedTime, slot == kExitSlot ? 1.0f : idleTime, 1e-5f)
                    << frame;
            }
        }
        // Follows the sending, as the animator does it after applying a step. From there the mark
        // goes from first to later evaluation and ends at 2.
        playable.AdvanceFirstEvaluation();
    }
    EXPECT_EQ(phase, Phase::kWalk);
    EXPECT_EQ(playable.GetControllerMemory()->m_FirstEval, 2);
}

// Move and IK go out when the animator asks for them, one call a bit, lowest first, to the same
// states as the frame's other messages.
TEST_F(ControllerMessageTest, MoveAndIKMessagesGoToTheFramesStatesByMask)
{
    EXPECT_FALSE(playable.SendStateMessages(kStateMessageMove)) << "no step has moved time";
    EXPECT_TRUE(calls.calls.empty());
    // Two frames, since the first may not move time, and one more after Speed is set: that one
    // leaves Idle playing with Walk just entered.
    Frame();
    Frame();
    ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
    Frame();
    calls.calls.clear();
    EXPECT_TRUE(playable.SendStateMessages(kStateMessageMove | kStateMessageIK));
    // The order nests state, then message, then behaviour: Idle's behaviour hears move and IK,
    // then both of Walk's hear move before either hears IK.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 24}, {0, 25}, {1, 24}, {2, 24}, {1, 25}, {2, 25}};
    ASSERT_EQ(calls.calls.size(), expected.size());
    for (size_t c = 0; c < expected.size(); ++c)
    {
        EXPECT_EQ(calls.calls[c].behaviour, expected[c].first) << c;
        EXPECT_EQ(calls.calls[c].slot, expected[c].second) << c;
        EXPECT_EQ(uint32_t(calls.calls[c].arguments.stateInfo.m_FullPath), expected[c].first == 0 ? kIdle : kWalk) << c;
    }
    // Bits no state message carries reach nobody.
    calls.calls.clear();
    // One bit belongs to the state machine messages and the other names no message, so the send
    // finds nobody and answers false.
    EXPECT_FALSE(playable.SendStateMessages(kStateMachineMessageEnter | kStateMessageNone));
    EXPECT_TRUE(calls.calls.empty());
}

// A disabled behaviour hears nothing; one that takes the controller away ends the frame's sending.
TEST_F(ControllerMessageTest, DisabledBehavioursAreSkippedAndARemovedControllerEndsTheSend)
{
    // Idle is the state playing, and behaviour 0 is the only one on it, so switching it off must
    // silence these frames completely.
    calls.behaviours[0].enabled = false;
    for (int32_t frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_TRUE(calls.calls.empty());
    calls.behaviours[0].enabled = true;
    ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
    // The callback takes the controller away in the middle of the send, which frees the records
    // the send is reading; the send has to notice and stop.
    calls.behaviours[0].onCall = [&] { playable.SetController(nullptr); };
    Frame();
    // Idle's update went to behaviour 0, which removed the controller: Walk's enter never goes out.
    ASSERT_EQ(calls.calls.size(), 1u);
    EXPECT_EQ(calls.calls[0].behaviour, 0);
    EXPECT_FALSE(playable.IsValid());
    calls.calls.clear();
    // The director still plays the playable, which now has no controller; the step and the send
    // must both come to nothing.
    Frame();
    EXPECT_TRUE(calls.calls.empty());
}

TEST_F(ControllerMessageTest, StateInfoAnswersTheCurrentNextAndExitStates)
{
    for (int32_t frame = 0; frame < 6; ++frame)
        Frame();
    AnimatorStateInfo info;
    ASSERT_TRUE(playable.GetCurrentStateInfo(0, info));
    const StateMachineMemory& memory = *playable.GetStateMachineMemory(0);
    EXPECT_EQ(uint32_t(info.m_FullPath), kIdle);
    // The answer is the time stored in the machine's memory, so exact equality is expected.
    EXPECT_EQ(info.m_NormalizedTime, memory.m_CurrentStatePreviousTime);
    EXPECT_GT(info.m_NormalizedTime, 0.0f);
    EXPECT_EQ(info.m_Length, 1.0f);
    EXPECT_EQ(info.m_SpeedMultiplier, 1.0f);
    EXPECT_FALSE(playable.GetNextStateInfo(0, info)) << "no transition";
    AnimatorTransitionInfo transition;
    EXPECT_FALSE(playable.GetTransitionInfo(0, transition));
    // The answer is false, but the record is still written: outside a transition it reads zero.
    EXPECT_EQ(transition.m_NormalizedTime, 0.0f);

    ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
    // The first frame starts the transition at 0 and the second gives it progress, which the check
    // for a time above 0 needs.
    Frame();
    Frame();
    ASSERT_TRUE(playable.GetNextStateInfo(0, info));
    EXPECT_EQ(uint32_t(info.m_FullPath), kWalk);
    EXPECT_EQ(info.m_NormalizedTime, memory.m_NextStatePreviousTime);
    ASSERT_TRUE(playable.GetTransitionInfo(0, transition));
    EXPECT_EQ(transition.m_NormalizedTime, memory.m_TransitionTime);
    EXPECT_GT(transition.m_NormalizedTime, 0.0f);
    EXPECT_FALSE(transition.m_AnyState);
    EXPECT_EQ(transition.m_TransitionType, 1);
    // By index: a state in neither slot reads as left, at its end.
    ASSERT_TRUE(playable.GetStateInfo(0, 1, info));
    EXPECT_EQ(uint32_t(info.m_Name), kWalk);
    // The machine has two states, so 2 is just past the end. The index is signed, and -1 has to be
    // refused as well.
    EXPECT_FALSE(playable.GetStateInfo(0, 2, info));
    EXPECT_FALSE(playable.GetStateInfo(0, -1, info));

    // The transition needs about 15 frames, so after 20 Walk is the current state and Idle the one
    // last left.
    for (int32_t frame = 0; frame < 20; ++frame)
        Frame();
    ASSERT_TRUE(playable.GetCurrentStateInfo(0, info));
    EXPECT_EQ(uint32_t(info.m_FullPath), kWalk);
    ASSERT_TRUE(playable.GetLayerStateInfo(0, AnimatorControllerPlayable::LayerState::kExit, info));
    EXPECT_EQ(uint32_t(info.m_FullPath), kIdle);
    EXPECT_EQ(info.m_NormalizedTime, 1.0f);
    // Idle is neither current nor next by now, so asking for it by index gives the same time of 1
    // as the exit state above.
    ASSERT_TRUE(playable.GetStateInfo(0, 0, info));
    EXPECT_EQ(info.m_NormalizedTime, 1.0f);

    LogCapture log;
    EXPECT_FALSE(playable.GetCurrentStateInfo(3, info));
    EXPECT_EQ(log.CountMessage("Invalid Layer Index '3'"), 1u);
    // A refused layer clears the answer: the path of the previous, successful call must not remain
    // in it.
    EXPECT_EQ(info.m_FullPath, 0);
}

// Behaviour 1 is copied for each playable, the others are shared; the copies go with the
// animator or with the controller they were made for.
TEST_F(ControllerMessageTest, SharedBehavioursAreUsedAsTheyAreAndOthersAreCopiedPerPlayable)
{
    EXPECT_EQ(BehaviourIDs(playable), (std::vector<int32_t>{100, 101, 102}));
    playable.DetachAnimator();
    EXPECT_TRUE(BehaviourIDs(playable).empty());
    EXPECT_FALSE(playable.HasStateMachineBehaviours());

    // Takes effect when the list is next filled, which is why the animator was detached first.
    calls.behaviours[1].shared = false;
    playable.SetAnimator(nullptr);
    playable.GetBehaviourPlayer().Bind(FakeObject(0x1000), 42, FakeObject(0x2000));
    AnimatorControllerPlayable other;
    other.GetBehaviourPlayer().SetCalls(&calls);
    other.SetController(controller);
    other.SetAnimator(nullptr);
    // The copies take the place of the behaviour they came from, 103 in one playable and 104 in
    // the other. The ranges index the list by position, so its order must not change.
    EXPECT_EQ(BehaviourIDs(playable), (std::vector<int32_t>{100, 103, 102}));
    EXPECT_EQ(BehaviourIDs(other), (std::vector<int32_t>{100, 104, 102}));
    // A second SetAnimator while the list is filled copies nothing more.
    playable.SetAnimator(nullptr);
    // Three stored behaviours and one copy for each of the two playables make five.
    EXPECT_EQ(calls.behaviours.size(), 5u);

    // Walk's behaviours on this playable: its own copy of 1, and the shared 2.
    ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
    for (int32_t frame = 0; frame < 3; ++frame)
        Frame();
    std::vector<int32_t> heard;
    for (const RecordedCall& call : calls.calls)
        if (uint32_t(call.arguments.stateInfo.m_FullPath) == kWalk)
            heard.push_back(call.behaviour);
    ASSERT_FALSE(heard.empty());
    // Index 3 is this playable's copy and 2 the shared behaviour. A 1 would mean the original was
    // called, and a 4 that the other playable's copy was.
    for (int32_t behaviour : heard)
        EXPECT_TRUE(behaviour == 3 || behaviour == 2) << behaviour;

    // A new controller drops the old copies (and copies its own list); detaching drops the rest.
    other.SetController(nullptr);
    // Element 4 is the copy made for the other playable. The copy in element 3 must survive, as
    // its playable still has its animator and controller.
    EXPECT_TRUE(calls.behaviours[4].released);
    EXPECT_FALSE(calls.behaviours[3].released);
    playable.DetachAnimator();
    EXPECT_TRUE(calls.behaviours[3].released);
    for (int32_t stored = 0; stored < 3; ++stored)
        EXPECT_FALSE(calls.behaviours[size_t(stored)].released) << stored;
    // Detached, a setup copies nothing.
    playable.SetupController();
    EXPECT_TRUE(BehaviourIDs(playable).empty());
    EXPECT_EQ(calls.behaviours.size(), 5u);
}

// Behaviour 1's copy (on Walk, before the shared 2) sets another controller from its OnStateEnter:
// the copy outlives its method, nested sends included, and goes when the outer send ends; the old
// controller's other messages are not sent.
TEST_F(ControllerMessageTest, ACopyThatSetsAnotherControllerInItsCallbackOutlivesTheSend)
{
    // The list has to be emptied before it can be filled again with behaviour 1 copied.
    playable.DetachAnimator();
    calls.behaviours[1].shared = false;
    playable.SetAnimator(nullptr);
    playable.GetBehaviourPlayer().Bind(FakeObject(0x1000), 42, FakeObject(0x2000));
    ASSERT_EQ(BehaviourIDs(playable), (std::vector<int32_t>{100, 103, 102}));
    AnimatorController& other = fixtures::CreateControllerPlaying({PPtr<AnimationClip>(clip)});
    // Both start as true, so the expectations of false fail if the callback never gets as far as
    // setting them.
    bool releasedInCall = true, releasedAfterNestedSend = true;
    int32_t replacements = 0;
    calls.behaviours[3].onCall = [&] {
        // Replaces the controller once, on the first enter. The counter goes up for enters alone,
        // because the slot is tested first.
        if (calls.calls.back().slot != kEnterSlot || replacements++ > 0)
            return;
        // The release this causes is put off, since a send is in progress. The nested send below
        // raises the depth to 2 and brings it back to 1, and the copies must wait until it is 0.
        playable.SetController(&other);
        releasedInCall = calls.behaviours[3].released;
        playable.SendQueuedMessages();
        releasedAfterNestedSend = calls.behaviours[3].released;
    };
    ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
    // Stops at the first replacement, so the calls counted below come from the send that was
    // interrupted and those before it.
    for (int32_t frame = 0; frame < 10 && replacements == 0; ++frame)
        Frame();
    ASSERT_EQ(replacements, 1) << "Walk was entered";
    EXPECT_FALSE(releasedInCall);
    EXPECT_FALSE(releasedAfterNestedSend);
    EXPECT_TRUE(calls.behaviours[3].released) << "released once the send ended";
    EXPECT_EQ(playable.GetController(), &other);
    // The copy's own call is the one enter for Walk. Behaviour 2 comes after it on the same state
    // and would make it two if the old send had gone on.
    size_t enters = 0;
    for (const RecordedCall& call : calls.calls)
        if (call.slot == kEnterSlot && uint32_t(call.arguments.stateInfo.m_FullPath) == kWalk)
            ++enters;
    EXPECT_EQ(enters, 1u) << "behaviour 2 never heard the old controller's Walk entered";
    for (int32_t stored = 0; stored < 3; ++stored)
        EXPECT_FALSE(calls.behaviours[size_t(stored)].released) << stored;
    playable.SetController(nullptr);
    Object::DestroySingle(&other);
}

// The script side uninstalled before the playables: the copies made through it are released then
// (once), those made through other calls stay, and nothing is sent to the list any more.
TEST_F(ControllerMessageTest, CopiesAreReleasedWhenTheScriptSideGoesFirst)
{
    // Remembered and put back at the end, because the installed calls are shared by the whole
    // process.
    IStateMachineBehaviourCalls* installed = GetStateMachineBehaviourCalls();
    playable.DetachAnimator();
    calls.behaviours[1].shared = false;
    SetStateMachineBehaviourCalls(&calls);
    // With no calls of its own the playable goes through the installed ones, so its copies are
    // tied to what is uninstalled further down.
    playable.GetBehaviourPlayer().SetCalls(nullptr);
    playable.SetAnimator(nullptr);
    playable.GetBehaviourPlayer().Bind(FakeObject(0x1000), 42, FakeObject(0x2000));
    FakeBehaviourCalls otherCalls;
    otherCalls.behaviours.reserve(8);
    otherCalls.behaviours.resize(3);
    otherCalls.behaviours[1].shared = false;
    // Held by pointer, so that the test can destroy this playable at a chosen moment and see its
    // copies released.
    auto other = std::make_unique<AnimatorControllerPlayable>();
    other->GetBehaviourPlayer().SetCalls(&otherCalls);
    other->SetController(controller);
    other->SetAnimator(nullptr);
    ASSERT_EQ(BehaviourIDs(playable), (std::vector<int32_t>{100, 103, 102}));
    // The identifiers are equal but come from two separate fakes, so each playable's copy is
    // element 3 of its own list.
    ASSERT_EQ(BehaviourIDs(*other), (std::vector<int32_t>{100, 103, 102}));

    // Uninstalling has to reach the playables that made copies through these calls, as nobody
    // could release those copies afterwards.
    SetStateMachineBehaviourCalls(nullptr);
    EXPECT_TRUE(calls.behaviours[3].released);
    EXPECT_FALSE(otherCalls.behaviours[3].released) << "made through calls that stay";
    // The playable drops its whole list, including the shared behaviours, while the one with its
    // own calls keeps its list.
    EXPECT_FALSE(playable.HasStateMachineBehaviours());
    EXPECT_TRUE(other->HasStateMachineBehaviours());
    calls.calls.clear();
    ASSERT_EQ(playable.SetFloat(kSpeed, 1), kParameterDone);
    for (int32_t frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_TRUE(calls.calls.empty());

    // Gone later, the playables release nothing twice (the fake counts).
    other.reset();
    EXPECT_TRUE(otherCalls.behaviours[3].released);
    // The copies of this playable are gone already; a second release would fail inside the fake.
    playable.SetController(nullptr);
    SetStateMachineBehaviourCalls(installed);
}

// A written state of nine clips at the origin and eight directions blends them as a simple
// directional tree: the frame's state mixer weighs its clips as the model does.
TEST(ControllerPlayableBlend, AWrittenDirectionalStateWeighsItsClipsByTheTwoParameters)
{
    // Checks the blend from the written description down to the mixer's input weights, so the
    // constant, the parameters and the state mixer must agree on the order of the children.
    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    constexpr uint32_t kX = 301, kY = 302;
    std::vector<AnimationClip*> clips;
    AnimatorController* controller = CreateObject<AnimatorController>(kMemAnimation);
    animationwriter::ControllerDescription description;
    description.layers.resize(1);
    animationwriter::StateDescription state;
    state.nameID = state.pathID = kIdle;
    // Child 0 is the origin. The loop adds eight points of the unit circle, 45 degrees (0.7853982
    // radians) apart, so child k + 1 lies at k times 45 degrees: north is child 3 and west child
    // 5.
    state.positions = {{0, 0}};
    for (int32_t k = 0; k < 8; ++k)
        state.positions.push_back({std::cos(float(k) * 0.7853982f), std::sin(float(k) * 0.7853982f)});
    for (uint32_t c = 0; c < 9; ++c)
    {
        // A clip for each child, so the clip index, the position and the mixer input all carry the
        // same number.
        clips.push_back(&fixtures::CreateAnimatorFloatClip({0, 1}));
        controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clips.back()));
        state.clips.push_back(c);
    }
    state.blendParameterID = kX;
    state.blendParameterYID = kY;
    description.stateMachines = {{state}};
    description.parameters = {{kX, kFloatType, 0}, {kY, kFloatType, 0}};
    controller->m_Controller = animationwriter::CreateControllerConstant(description, controller->m_Allocator);
    AnimatorControllerPlayable playable;
    playable.SetController(controller);
    ASSERT_TRUE(playable.IsValid()) << "the written tree passes the controller's check";

    // (x, y) and the expected weight of each child: the origin, then east, north-east, north, ...
    const struct
    {
        // Between the origin and a direction the weight is split by distance: (0, 0.25) gives
        // north 0.25 and leaves 0.75 to the origin. Beyond the circle the direction takes
        // everything, so (2, 0) weighs as (1, 0) does.
        float x, y;
        float weights[9];
    } cases[] = {
        {0, 0, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 0, {0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {0.5f, 0, {0.5f, 0.5f, 0, 0, 0, 0, 0, 0, 0}},
        {0, 0.25f, {0.75f, 0, 0, 0.25f, 0, 0, 0, 0, 0}},
        {2, 0, {0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {-0.5f, 0, {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(playable.SetFloat(kX, c.x), kParameterDone);
        ASSERT_EQ(playable.SetFloat(kY, c.y), kParameterDone);
        // The weights are computed in the step, so the parameters must be set before it. No
        // director or message sending is needed here.
        playable.EvaluateController(1.0f / 60);
        AnimationPlayable* mixer = playable.GetStateMixer(0, 0);
        ASSERT_NE(mixer, nullptr);
        // Input 0 of the machine's mixer is the playing state, whose nine inputs are the children
        // of its tree.
        Playable* stateMixer = mixer->GetInput(0);
        ASSERT_NE(stateMixer, nullptr);
        ASSERT_EQ(stateMixer->GetInputCount(), 9);
        for (int32_t i = 0; i < 9; ++i)
            EXPECT_NEAR(stateMixer->GetInputWeight(i), c.weights[i], 1e-5f) << c.x << "," << c.y << " child " << i;
    }
    playable.SetController(nullptr);
    Object::DestroySingle(controller);
    for (AnimationClip* clip : clips)
        Object::DestroySingle(clip);
}
} // namespace controller_playable_tests
