/*
 * Steps EvaluateStateMachine frame by frame on small controllers written in memory, then checks
 * the records and playables it leaves. Machine holds the controller, its parameters, one state
 * mixer per motion set and the input that ties them together; a test sets parameters or a go-to
 * request, calls Frame and reads state indices, normalized times, slots and weights. The first
 * test compares the result with Model, a hand-stepped version of the timing rules, while the
 * others work out their expected numbers in place. A completed transition leaves the new state at
 * input 1 until the next Frame moves it to input 0, so many checks depend on which of the two
 * frames they follow.
 */
#include "Runtime/Animator/Playables/StateMachineEvaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/ChainedAllocator.h"
#include "Runtime/Animation/Constant/ClipMuscleConstant.h"
#include "Runtime/Animator/Evaluation/LiveBlockAllocatorTestSupport.h"
#include "Runtime/Animator/Playables/AnimationClipPlayable.h"
#include "Runtime/Animator/Playables/AnimationMixerPlayable.h"
#include "Runtime/Animator/Playables/AnimationPosePlayable.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

// The expected frame counts follow from this step: 30 frames are half a second, 120 frames are
// two.
constexpr float kFrame = 1.0f / 60;
constexpr uint32_t kSpeed = 101, kJump = 102, kFlagA = 103, kFlagB = 104, kFlagC = 105;
// Indexed by the clip numbers given to State. Clip 0 lasts 1 s, where normalized time and seconds
// are equal, so a mix-up of the two shows with clips 1 and 2.
constexpr float kClipLengths[] = {1, 2, 4};

// Stays valid and drops messages, so an evaluation with this sink runs to its end.
struct QuietSink final : IStateMachineMessageSink
{
    bool IsValid() const override { return true; }
    bool HasBehaviours() const override { return false; }
    void QueueStateMachineMessage(uint32_t, int32_t, uint32_t) override {}
};

// The name doubles as path identifier, so a go-to request for 202 finds the state by either. An
// empty clip list gives a state that plays nothing.
animationwriter::StateDescription State(uint32_t name, std::vector<uint32_t> clips, float speed = 1)
{
    animationwriter::StateDescription state;
    state.nameID = state.pathID = name;
    state.clips = std::move(clips);
    state.speed = speed;
    return state;
}

// The destination is an index into the state list, not a name such as 202. The duration is a
// fraction of the source state's length: 0.25 from a 2 s state takes 0.5 s.
animationwriter::TransitionDescription To(uint32_t destination, std::vector<animationwriter::ConditionDescription> conditions,
                                          float duration)
{
    animationwriter::TransitionDescription transition;
    transition.destinationState = destination;
    transition.conditions = std::move(conditions);
    transition.duration = duration;
    return transition;
}

// One layer's state machine evaluated frame by frame on its own state mixer; clips of 1, 2 and
// 4 seconds (each leaf plays its clip at its own length).
struct Machine
{
    // Builds the constants first, because the value array, memory, workspace and output are all
    // created from them. The input and workspace keep addresses of members (request, sink, heap,
    // clips, consumed flags), so a Machine must stay where it was constructed.
    explicit Machine(const std::vector<animationwriter::StateDescription>& states, uint32_t motionSets = 1)
    {
        animationwriter::ControllerDescription description;
        description.layers.resize(motionSets);
        // Layer m gets motion set m, so state mixer m and timing weight m refer to the same layer.
        for (uint32_t m = 0; m < motionSets; ++m)
            description.layers[m].motionSet = m;
        description.stateMachines = {states};
        description.parameters = {{kSpeed, kFloatType, 0}, {kJump, kTriggerType, 0}, {kFlagA, kBoolType, 0},
                                  {kFlagB, kBoolType, 0}, {kFlagC, kBoolType, 0}};
        // The controller and clip constants come from the constants allocator, not from the
        // counted heap, which is why the destructor gives none of them back one by one.
        constant = animationwriter::CreateControllerConstant(description, constants);
        machine = constant->m_StateMachineArray[0].Get();
        for (uint32_t c = 0; c < 3; ++c)
        {
            // A stop time is enough here: the tests look at times, weights and playables, not at
            // sampled poses.
            ClipMuscleConstant* clip = constants.Construct<ClipMuscleConstant>();
            clip->m_StopTime = kClipLengths[c];
            clips[c] = clip;
        }
        parameters = CreateValueArray(*constant->m_Values, heap);
        // The live values are a copy, so what a test sets through SetFloat or SetBool leaves the
        // controller's defaults alone.
        ValueArrayCopy(*constant->m_DefaultValues, *parameters);
        memory = CreateStateMachineMemory(*machine, heap);
        workspace = CreateStateMachineWorkspace(*machine, GetLargestBlendTreeNodeCount(*machine), heap);
        output = CreateStateMachineOutput(*machine, heap);
        workspace->m_TriggerConsumed = consumed;
        workspace->m_ParameterConstant = constant->m_Values.Get();
        // The evaluation expects these mixers to exist already and fills their inputs itself.
        for (uint32_t m = 0; m < output->m_MotionSetCount; ++m)
            output->m_StateMixers[m] = CreateAnimationPlayable<AnimationMixerPlayable>(heap);
        // Slot and ClipOf look at motion set 0 alone; a test with two motion sets has to read the
        // second through the memory or the output.
        stateMixer = static_cast<AnimationMixerPlayable*>(output->m_StateMixers[0]);
        input.m_DeltaTime = kFrame;
        input.m_ParameterConstant = constant->m_Values.Get();
        input.m_Parameters = parameters;
        input.m_ClipConstants = clips;
        input.m_ClipCount = 3;
        input.m_MotionSetTimingWeights = timing;
        input.m_MotionSetTimingWeightCount = motionSets;
        input.m_GotoRequest = &request;
        input.m_MessageSink = &sink;
        input.m_Allocator = &heap;
    }
    ~Machine()
    {
        // The trees go before the output, since the output holds the only pointers to the second
        // and later mixers. Each tree also takes along the state mixers and clips the evaluation
        // hung below it.
        for (uint32_t m = 0; m < output->m_MotionSetCount; ++m)
            DestroyTree(static_cast<AnimationPlayable*>(output->m_StateMixers[m]), heap);
        DestroyStateMachineOutput(output, heap);
        DestroyStateMachineWorkspace(workspace, heap);
        DestroyStateMachineMemory(memory, heap);
        DestroyValueArray(parameters, heap);
        // The count covers the evaluation's own allocations too, so a playable lost during a
        // transition or slot swap fails the test that caused it.
        EXPECT_EQ(heap.Live(), 0) << "every playable and record given back";
    }

    // Returns the constant itself for editing. Tests change it before the first Frame, so that the
    // whole run sees one set of rules.
    StateConstant& StateAt(uint32_t s) { return *machine->m_StateConstantArray[s]; }
    TransitionConstant& TransitionOf(uint32_t s, uint32_t t) { return *StateAt(s).m_TransitionConstantArray[t]; }
    // Goes from identifier to entry in the value list, then by that entry's m_Index into the float
    // array. The two positions can differ because values are stored by type, so the identifier
    // must be that of a float parameter declared in the constructor.
    void SetFloat(uint32_t id, float value)
    {
        parameters->m_FloatValues[constant->m_Values->m_ValueArray[FindValueIndex(constant->m_Values.Get(), id)].m_Index] = value;
    }
    void SetBool(uint32_t id, bool value)
    {
        parameters->m_BoolValues[constant->m_Values->m_ValueArray[FindValueIndex(constant->m_Values.Get(), id)].m_Index] = value;
    }
    // Clears the consumed trigger flags before the step, so none carries over from the frame
    // before. m_FirstEval keeps its initial value for the first call and is 1 from the second on,
    // which is how the evaluation can tell the entering frame from later ones.
    void Frame()
    {
        std::fill(std::begin(consumed), std::end(consumed), uint8_t(0));
        EvaluateStateMachine(*machine, input, *output, *memory, *workspace);
        input.m_FirstEval = 1;
    }
    // Gives null both for a slot past the mixer's inputs and for an input with nothing connected,
    // so a null check means "no state here" in either case.
    AnimationPlayable* Slot(int32_t slot) const
    {
        return slot < stateMixer->GetInputCount() ? dynamic_cast<AnimationPlayable*>(stateMixer->GetInput(slot)) : nullptr;
    }
    // Goes down two levels, from the slot to that state's own mixer and then to its first input.
    // The result is null for a state without clips and also when the first input is a held pose
    // instead of a clip.
    AnimationClipPlayable* ClipOf(int32_t slot) const
    {
        AnimationPlayable* mixer = Slot(slot);
        return mixer && mixer->GetInputCount() > 0 ? dynamic_cast<AnimationClipPlayable*>(mixer->GetInput(0)) : nullptr;
    }

    memory::ChainedAllocator constants;
    animation::testing::LiveBlockAllocator heap;
    ControllerConstant* constant = nullptr;
    StateMachineConstant* machine = nullptr;
    const ClipMuscleConstant* clips[3] = {};
    ValueArray* parameters = nullptr;
    StateMachineMemory* memory = nullptr;
    StateMachineWorkspace* workspace = nullptr;
    StateMachineOutput* output = nullptr;
    AnimationMixerPlayable* stateMixer = nullptr;
    uint8_t consumed[4] = {};
    // Two entries, so a Machine takes at most two motion sets. With one, the count passed to the
    // input keeps the second weight out of use.
    float timing[2] = {1, 1};
    // The evaluation reaches this through a pointer and writes to it: a fixed time offset is back
    // at zero once used.
    StateGotoRequest request;
    QuietSink sink;
    StateMachineInput input;
};

// Idle (clip 0) and Walk (clip 1); Idle to Walk on Speed > 0.5 over a quarter of Idle.
std::vector<animationwriter::StateDescription> IdleAndWalk(float duration)
{
    auto idle = State(201, {0});
    idle.transitions = {To(1, {{kConditionGreater, kSpeed, 0.5f}}, duration)};
    // Walk has no transition out, so a machine that gets there stays, whatever Speed does.
    return {idle, State(202, {1})};
}

// The same two states stepped by hand: normalized times advance by the frame over the clip's
// length; a transition starts the next state at 0, its time advancing by the frame over the
// current state's length over the duration.
struct Model
{
    int32_t current = 0, next = -1;
    float currentTime = 0, nextTime = 0, transitionTime = 0;
    bool inTransition = false;
    // Kept apart from transitionTime, which is back at 0 once the transition completes; the
    // completing frame must still report a weight of 1.
    float nextWeight = 0;

    // The order matters: the current time advances first, then a transition may start, then it
    // progresses and perhaps completes. Only state 0 has a way out, as in IdleAndWalk.
    void Frame(float speed, float duration)
    {
        currentTime += kFrame / kClipLengths[current];
        bool started = false;
        if (!inTransition && current == 0 && speed > 0.5f)
        {
            inTransition = started = true;
            next = 1, nextTime = 0, transitionTime = 0;
        }
        nextWeight = 0;
        if (!inTransition)
            return;
        // The starting frame takes no step, so the next state stands at time 0 with weight 0 in
        // that frame. From Idle at a duration of 0.25, each later frame adds (1/60) / 1 / 0.25 =
        // 1/15, about 15 frames in all.
        if (!started)
        {
            transitionTime += kFrame / kClipLengths[current] / duration;
            nextTime += kFrame / kClipLengths[next];
        }
        // A zero duration completes in its starting frame. The division by duration above is
        // skipped in that frame, so it never divides by zero.
        if (duration == 0)
            transitionTime = 1;
        nextWeight = std::min(transitionTime, 1.0f);
        if (transitionTime >= 1)
        {
            // The new state carries on from the time it gained while blending: after 15 frames
            // Walk stands at 15 × (1/60) / 2 = 0.125, not at 0.
            current = next, currentTime = nextTime;
            inTransition = false, transitionTime = 0, next = -1;
        }
    }
};

// Speed rises at frame 30, so the 120 frames cover Idle alone, the blend, the slot swap and Walk
// alone. The tolerance of 1e-4 leaves room for rounding that adds up over the run.
TEST(StateMachineEvaluation, AWrittenControllerFollowsTheModelFrameByFrame)
{
    Machine machine(IdleAndWalk(0.25f));
    Model model;
    bool sawTransition = false, sawSwap = false;
    for (int frame = 0; frame < 120; ++frame)
    {
        SCOPED_TRACE(frame);
        const float speed = frame >= 30 ? 1.0f : 0.0f;
        machine.SetFloat(kSpeed, speed);
        // Read before the step, because the evaluation carries out the swap left by the previous
        // frame. Read afterwards, it would tell of a swap still to come.
        const bool swapPending = machine.memory->m_SlotSwapPending;
        machine.Frame();
        model.Frame(speed, 0.25f);
        const StateMachineMemory& memory = *machine.memory;
        ASSERT_EQ(memory.m_CurrentStateIndex, model.current);
        ASSERT_EQ(memory.m_InTransition, model.inTransition);
        EXPECT_NEAR(memory.m_CurrentStatePreviousTime, model.currentTime, 1e-4f);
        // On the completing frame the message is still that of the state being left, though
        // m_CurrentStateIndex already names the new one.
        EXPECT_EQ(machine.output->m_CurrentStateMessage,
                  frame == 0 ? kStateMessageEntering : (model.nextWeight >= 1 ? kStateMessageExiting : kStateMessageUpdating));
        if (model.inTransition)
        {
            sawTransition = true;
            EXPECT_EQ(memory.m_NextStateIndex, model.next);
            EXPECT_NEAR(memory.m_TransitionTime, model.transitionTime, 1e-4f);
            EXPECT_NEAR(memory.m_NextStatePreviousTime, model.nextTime, 1e-4f);
            ASSERT_NE(machine.ClipOf(1), nullptr);
            // Clips run in seconds and states in normalized time: Walk at 0.1 puts its 2 s clip at
            // 0.2 s.
            EXPECT_NEAR(machine.ClipOf(1)->GetTime(), model.nextTime * kClipLengths[model.next], 1e-4f);
        }
        // The weight test catches the completing frame, when inTransition is already false but
        // both states still sit in their slots. The inTransition test catches the starting frame,
        // when the weight is still 0.
        if (model.nextWeight > 0 || model.inTransition)
        {
            EXPECT_NEAR(machine.stateMixer->GetInputWeight(1), model.nextWeight, 1e-4f);
            EXPECT_NEAR(machine.stateMixer->GetInputWeight(0), 1 - model.nextWeight, 1e-4f);
        }
        else
        {
            EXPECT_EQ(machine.stateMixer->GetInputWeight(0), 1.0f);
            ASSERT_NE(machine.ClipOf(0), nullptr);
            EXPECT_NEAR(machine.ClipOf(0)->GetTime(), model.currentTime * kClipLengths[model.current], 1e-4f);
        }
        if (swapPending)
        {
            sawSwap = true;
            EXPECT_EQ(machine.Slot(1), nullptr) << "the next state moved to input 0";
        }
    }
    // Without these two checks the run could pass without ever entering the branches above.
    EXPECT_TRUE(sawTransition);
    EXPECT_TRUE(sawSwap);
    EXPECT_EQ(machine.memory->m_CurrentStateIndex, 1);
}

// The exit has no conditions and an exit time of 1, so it is due after one full pass of the 2 s
// clip, about frame 120. Checking at 90 and 125 frames keeps clear of the exact frame, which
// rounding could shift by one.
TEST(StateMachineEvaluation, AWrittenStatePlaysItsClipAtTheClipsLength)
{
    auto walk = State(202, {1});
    animationwriter::TransitionDescription exit = To(1, {}, 0);
    exit.hasExitTime = true;
    exit.exitTime = 1;
    walk.transitions = {exit};
    Machine machine({walk, State(201, {0})});
    for (int frame = 0; frame < 90; ++frame)
        machine.Frame();
    EXPECT_EQ(machine.memory->m_CurrentStateDuration, 2.0f);
    EXPECT_NEAR(machine.memory->m_CurrentStatePreviousTime, 0.75f, 1e-4f) << "a 2 s clip three quarters through";
    EXPECT_EQ(machine.memory->m_CurrentStateIndex, 0) << "still in Walk after a second and a half";
    for (int frame = 90; frame < 125; ++frame)
        machine.Frame();
    EXPECT_EQ(machine.memory->m_CurrentStateIndex, 1) << "left at its exit time, after 2 s";
}

// Completion and slot swap fall in different frames: after the first of them Walk is the current
// state but still plays at input 1 with full weight.
TEST(StateMachineEvaluation, AZeroDurationTransitionCompletesInTheFrameItStarts)
{
    Machine machine(IdleAndWalk(0));
    machine.Frame();
    machine.SetFloat(kSpeed, 1);
    machine.Frame();
    EXPECT_EQ(machine.memory->m_CurrentStateIndex, 1);
    EXPECT_FALSE(machine.memory->m_InTransition);
    EXPECT_EQ(machine.stateMixer->GetInputWeight(1), 1.0f);
    EXPECT_EQ(machine.memory->m_CurrentStatePreviousTime, 0.0f) << "the next state at its offset";

    // This step moves Walk to input 0 and then advances it: 1/120 in normalized time, which is
    // 1/60 s of its 2 s clip.
    machine.Frame();
    EXPECT_EQ(machine.Slot(1), nullptr);
    ASSERT_NE(machine.ClipOf(0), nullptr);
    EXPECT_NEAR(machine.ClipOf(0)->GetTime(), kFrame, 1e-5f) << "Walk at input 0, one frame in";
    EXPECT_EQ(machine.stateMixer->GetInputWeight(0), 1.0f);
}

// At speed 0 the state's duration is infinite, so a frame advances it by (1/60) / infinity = 0.
// Its time stays exactly 0 and the exit time of 0.5 is out of reach.
TEST(StateMachineEvaluation, AStateOfSpeedZeroNeverReachesItsExitTime)
{
    auto idle = State(201, {0}, 0);
    animationwriter::TransitionDescription exit = To(1, {}, 0.1f);
    exit.hasExitTime = true;
    exit.exitTime = 0.5f;
    idle.transitions = {exit};
    Machine machine({idle, State(202, {1})});
    for (int frame = 0; frame < 120; ++frame)
        machine.Frame();
    EXPECT_TRUE(std::isinf(machine.memory->m_CurrentStateDuration));
    EXPECT_EQ(machine.memory->m_CurrentStatePreviousTime, 0.0f);
    EXPECT_FALSE(machine.memory->m_InTransition);
    EXPECT_EQ(machine.memory->m_CurrentStateIndex, 0);
}

// Idle has four transitions and the third, index 2, is the active one. With ordered interruption
// only those listed before it may take over; without it, index 3 may too.
TEST(StateMachineEvaluation, InterruptionsSearchTheListsTheSourceAndOrderAllow)
{
    struct Case
    {
        const char* what;
        // The parameter that makes the candidate transition's condition hold in the second frame.
        uint32_t flag;
        bool ordered;
        bool interrupted;
        // The destination state and list index expected after the second frame; where nothing
        // interrupts, these remain the active transition's own 1 and 2.
        int32_t next, index;
    };
    const Case cases[] = {
        {"before the active transition", kFlagB, true, true, 2, 1},
        {"first in the list", kFlagA, true, true, 1, 0},
        {"after the active transition, ordered", kFlagC, true, false, 1, 2},
        {"after the active transition, unordered", kFlagC, false, true, 2, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto idle = State(201, {0});
        idle.transitions = {To(1, {{kConditionIf, kFlagA}}, 0.5f), To(2, {{kConditionIf, kFlagB}}, 0.5f),
                            To(1, {{kConditionGreater, kSpeed, 0.5f}}, 0.5f), To(2, {{kConditionIf, kFlagC}}, 0.5f)};
        Machine machine({idle, State(202, {1}), State(203, {2})});
        TransitionConstant& active = machine.TransitionOf(0, 2);
        active.m_InterruptionSource = 1;
        active.m_OrderedInterruption = c.ordered;
        // The flags are all still false, so Speed can start index 2 and nothing else.
        machine.SetFloat(kSpeed, 1);
        machine.Frame();
        ASSERT_TRUE(machine.memory->m_InTransition);
        ASSERT_EQ(machine.memory->m_TransitionIndex, 2);
        // Kept for comparison only. An interruption puts a pose in slot 0 in place of this mixer,
        // so the pointer must not be followed after the next Frame.
        AnimationPlayable* idleMixer = machine.Slot(0);

        // The active transition's own condition no longer holds; it goes on all the same.
        machine.SetFloat(kSpeed, 0);
        machine.SetBool(c.flag, true);
        machine.Frame();
        EXPECT_EQ(machine.output->m_Interrupted, c.interrupted);
        EXPECT_EQ(machine.memory->m_InInterruptedTransition, c.interrupted);
        EXPECT_EQ(machine.memory->m_NextStateIndex, c.next);
        EXPECT_EQ(machine.memory->m_TransitionIndex, c.index);
        if (c.interrupted)
        {
            EXPECT_NE(dynamic_cast<AnimationPosePlayable*>(machine.Slot(0)), nullptr) << "the blend held as it stood";
            const float held = machine.memory->m_CurrentStatePreviousTime;
            machine.Frame();
            EXPECT_EQ(machine.memory->m_CurrentStatePreviousTime, held) << "an interrupted state does not advance";
        }
        else
            EXPECT_EQ(machine.Slot(0), idleMixer);
    }
}

// A state with no clips either holds the last pose through a pose playable or, when it writes
// defaults, leaves its mixer without inputs.
TEST(StateMachineEvaluation, AStateWithoutClipsKeepsThePoseUnlessItWritesDefaults)
{
    for (bool writeDefaults : {false, true})
    {
        SCOPED_TRACE(writeDefaults);
        Machine machine({State(201, {})});
        machine.StateAt(0).m_WriteDefaultValues = writeDefaults;
        machine.Frame();
        machine.Frame();
        AnimationPlayable* mixer = machine.Slot(0);
        ASSERT_NE(mixer, nullptr);
        ASSERT_EQ(mixer->GetInputCount(), writeDefaults ? 0 : 1);
        if (!writeDefaults)
        {
            auto* pose = dynamic_cast<AnimationPosePlayable*>(mixer->GetInput(0));
            ASSERT_NE(pose, nullptr);
            EXPECT_TRUE(pose->IsCaptureRequested());
        }
        EXPECT_EQ(machine.memory->m_MotionSetAutoWeightArray[0], writeDefaults ? 0.0f : 1.0f)
            << "the held pose counts as weighted, an empty slot does not";
    }
}
} // namespace

namespace
{
// A go-to request names its target by identifier and uses no written transition, hence the -1 for
// both the transition index and its source state.
TEST(StateMachineEvaluation, AGotoRequestStartsADynamicTransitionAtItsOffset)
{
    Machine machine(IdleAndWalk(0.25f));
    machine.Frame();
    // Asks for state 202 from normalized time 0.25 over 0.5; the final true makes that duration
    // seconds rather than a fraction of the current state's length.
    machine.request = {202, 0.25f, 0.5f, 0, 0, true};
    // The request counts only while this flag is set. The evaluation clears it on taking the
    // request up, so one request starts one transition.
    machine.memory->m_ActiveGotoState = true;
    machine.Frame();
    const StateMachineMemory& memory = *machine.memory;
    ASSERT_TRUE(memory.m_InDynamicTransition);
    EXPECT_FALSE(memory.m_ActiveGotoState);
    EXPECT_EQ(memory.m_NextStateIndex, 1);
    EXPECT_EQ(memory.m_TransitionIndex, -1);
    EXPECT_EQ(memory.m_TransitionSourceStateIndex, -1);
    EXPECT_NEAR(memory.m_TransitionStartTime, kFrame, 1e-6f) << "the current state's time before the frame";
    EXPECT_EQ(memory.m_TransitionTime, 0.0f) << "no step in the frame it starts";
    EXPECT_NEAR(memory.m_NextStatePreviousTime, 0.25f, 1e-6f);
    EXPECT_EQ(machine.output->m_NextStateMessage, kStateMessageEntering);

    // Fixed duration: the transition runs 0.5 s whatever the state's length.
    int frames = 0;
    // The limit of 100 ends the loop even if the transition never completes; the frame count below
    // then fails.
    while (machine.memory->m_InTransition && frames < 100)
    {
        machine.Frame();
        ++frames;
        if (frames == 10)
        {
            // Ten frames are 1/6 s, a third of the 0.5 s transition. In that time the 2 s Walk
            // gains 1/12, going from 0.25 to about 0.333.
            EXPECT_NEAR(memory.m_TransitionTime, 10 * kFrame / 0.5f, 1e-4f);
            EXPECT_NEAR(memory.m_NextStatePreviousTime, 0.25f + 10 * kFrame / kClipLengths[1], 1e-4f);
        }
    }
    // 0.5 s at 60 frames a second is 30 frames, give or take one for rounding in the summed steps.
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_EQ(memory.m_CurrentStateIndex, 1);
    EXPECT_FALSE(memory.m_InDynamicTransition);
}
} // namespace

namespace
{
// Tells the sink's owner gone as soon as a message is queued, as a behaviour that removes the
// controller would.
struct ClosingSink final : IStateMachineMessageSink
{
    bool IsValid() const override { return valid; }
    bool HasBehaviours() const override { return true; }
    // Records the message before turning invalid, so the list shows exactly what was queued up to
    // and including the one that closed the sink.
    void QueueStateMachineMessage(uint32_t fullPathID, int32_t, uint32_t message) override
    {
        queued.push_back({fullPathID, message});
        valid = false;
    }
    bool valid = true;
    std::vector<std::pair<uint32_t, uint32_t>> queued;
};

// Idle's transition leads through an entry selector to Walk. Entering the selector queues a
// message, the sink closes, and the evaluation must stop there, before it builds a next state.
TEST(StateMachineEvaluation, TheEvaluationStopsOnceTheSinkIsGone)
{
    auto idle = State(201, {0});
    // A destination of 30000 leads to the first selector, built by hand below, instead of to a
    // state.
    idle.transitions = {To(30000, {{kConditionGreater, kSpeed, 0.5f}}, 0.25f)};
    Machine machine({idle, State(202, {1})});
    SelectorStateConstant* entry = machine.constants.Construct<SelectorStateConstant>();
    entry->m_IsEntry = true;
    entry->m_FullPathID = 900;
    auto* toWalk = machine.constants.ConstructArray<OffsetPtr<SelectorTransitionConstant>>(1);
    toWalk[0].Set(machine.constants.Construct<SelectorTransitionConstant>());
    // The way on to Walk has no conditions, so nothing but the closed sink keeps the transition
    // from starting.
    toWalk[0]->m_Destination = 1;
    entry->m_TransitionConstantCount = 1;
    entry->m_TransitionConstantArray.Set(toWalk);
    auto* selectors = machine.constants.ConstructArray<OffsetPtr<SelectorStateConstant>>(1);
    selectors[0].Set(entry);
    machine.machine->m_SelectorStateConstantCount = 1;
    machine.machine->m_SelectorStateConstantArray.Set(selectors);

    ClosingSink sink;
    machine.input.m_MessageSink = &sink;
    // With Speed at 0 no selector is entered and no message is queued, so the sink is still valid
    // after this frame.
    machine.Frame();
    EXPECT_FALSE(IsGraphInvalid(machine.input));
    machine.SetFloat(kSpeed, 1);
    machine.Frame();
    // Exactly one entry: nothing more is queued after the sink has gone.
    EXPECT_EQ(sink.queued, (std::vector<std::pair<uint32_t, uint32_t>>{{900, kStateMachineMessageEnter}}));
    EXPECT_TRUE(IsGraphInvalid(machine.input));
    EXPECT_FALSE(machine.memory->m_InTransition) << "nothing started";
    EXPECT_EQ(machine.Slot(1), nullptr) << "no next state built";
    EXPECT_EQ(machine.output->m_NextStateMessage, kStateMessageNone);
}
} // namespace

namespace
{
// Two layers share one state, and the second layer's timing weight decides how far its length
// replaces the first's. For weights 0.5 and 0.5 that is 2 × (0.5 × 0.5 + 0.5) = 1.5 s; without a
// tree in the second layer, 2 × 0.5 = 1 s.
TEST(StateMachineEvaluation, ALaterSyncedLayerOverridesTheTimingByItsWeight)
{
    struct Case
    {
        float ownWeight, syncedWeight;
        bool syncedHasTree;
        float duration;
    };
    // Walk's clip lasts 2 s: duration = 2 × (own × (1 - synced) + synced) with both trees.
    const Case cases[] = {
        {1, 0, true, 2}, {1, 1, true, 2}, {0.5f, 0.5f, true, 1.5f}, {1, 0.25f, true, 2}, {0.5f, 0.5f, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.ownWeight << " " << c.syncedWeight << " " << c.syncedHasTree);
        Machine machine({State(202, {1})}, 2);
        machine.timing[0] = c.ownWeight;
        machine.timing[1] = c.syncedWeight;
        // An index of -1 leaves the second motion set without a blend tree in this state.
        if (!c.syncedHasTree)
            machine.StateAt(0).m_BlendTreeConstantIndexArray[1] = -1;
        machine.Frame();
        EXPECT_NEAR(machine.memory->m_CurrentStateDuration, c.duration, 1e-5f);
        EXPECT_NEAR(machine.memory->m_CurrentStatePreviousTime, kFrame / c.duration, 1e-5f);
        // The auto weight depends on whether the motion set has clips, not on its timing weight:
        // with a synced weight of 0 it is still 1.
        for (uint32_t m = 0; m < 2; ++m)
            EXPECT_EQ(machine.memory->m_MotionSetAutoWeightArray[m], m == 0 || c.syncedHasTree ? 1.0f : 0.0f) << m;
    }
}
} // namespace

namespace
{
TEST(StateMachineEvaluation, ARequestATransitionMadeIsTakenUpByTheStatesTime)
{
    // State 0 marks a request a transition made: the state's time restarts at its offsets, and a
    // state without identifiers is not taken for a go-to target.
    Machine machine({State(0, {0}), State(202, {1})});
    machine.Frame();
    machine.Frame();
    machine.memory->m_ActiveGotoState = true;
    // The state's time becomes 0.5 plus 0.25 s of a 1 s clip, 0.75 in all. It replaces the time
    // gained in the two frames before, and this frame adds no step of its own.
    machine.request = {0, 0.5f, 0, 0, 0.25f, false};
    machine.Frame();
    EXPECT_FALSE(machine.memory->m_InTransition);
    EXPECT_FALSE(machine.memory->m_InDynamicTransition);
    EXPECT_FALSE(machine.memory->m_ActiveGotoState);
    EXPECT_NEAR(machine.memory->m_CurrentStatePreviousTime, 0.5f + 0.25f / kClipLengths[0], 1e-6f);
    EXPECT_EQ(machine.request.m_FixedTimeOffset, 0.0f) << "used once";
    EXPECT_EQ(machine.Slot(1), nullptr);
}
} // namespace

// A state's clips take their times, speeds and event window from the state, each at its own
// clip's length, and keep following their state after the slot swap that makes it current.
TEST(StateMachineEvaluation, AStatesClipsFollowTheStateAtTheirOwnLengths)
{
    auto blend = State(201, {1, 2}, 2);
    blend.blendParameterID = kSpeed;
    blend.transitions = {To(1, {{kConditionIf, kFlagA}}, 0)};
    Machine machine({blend, State(202, {0})});
    // A quarter of the way from the first clip to the second, which gives the weights 0.75 and
    // 0.25 and a length of 0.75 × 2 + 0.25 × 4 = 2.5 s.
    machine.SetFloat(kSpeed, 0.25f);
    // Weights 0.75 and 0.25 of clips of 2 and 4 seconds: a state of 2.5 s played at speed 2.
    const float step = 2 * kFrame / 2.5f;
    for (int frame = 1; frame <= 3; ++frame)
    {
        machine.Frame();
        AnimationPlayable* mixer = machine.Slot(0);
        ASSERT_NE(mixer, nullptr);
        ASSERT_EQ(mixer->GetInputCount(), 2);
        EXPECT_FLOAT_EQ(mixer->GetInputWeight(0), 0.75f);
        EXPECT_FLOAT_EQ(mixer->GetInputWeight(1), 0.25f);
        for (int32_t port = 0; port < 2; ++port)
        {
            auto* clip = dynamic_cast<AnimationClipPlayable*>(mixer->GetInput(port));
            ASSERT_NE(clip, nullptr);
            // The state's clip list starts at clip 1, so port 0 plays the 2 s clip and port 1 the
            // 4 s clip.
            const float length = kClipLengths[port + 1];
            // A frame moves the state by 2 × (1/60) / 2.5 = 1/75. After three frames the clips
            // stand at 0.08 s and 0.16 s: the same normalized time, different seconds.
            EXPECT_NEAR(clip->GetTime(), float(frame) * step * length, 1e-5f) << "frame " << frame;
            EXPECT_NEAR(clip->GetPreviousTime(), float(frame - 1) * step * length, 1e-5f) << "frame " << frame;
            EXPECT_EQ(clip->GetSpeed(), 2.0f);
            // The first frame is marked apart from later ones, because there is no earlier step
            // for its event window to follow on from.
            EXPECT_EQ(clip->GetEventFlags(), frame == 1 ? AnimationClipPlayable::kEventFirstMove
                                                        : AnimationClipPlayable::kEventOrdinaryFrame);
            EXPECT_EQ(clip->GetFirstMoveState(), frame == 1 ? AnimationClipPlayable::kMovedThisFrame
                                                            : AnimationClipPlayable::kMovedEarlier);
        }
    }

    // A zero-length transition to a state of one 1 s clip: made in slot 1, swapped into slot 0.
    machine.SetBool(kFlagA, true);
    machine.Frame();
    machine.SetBool(kFlagA, false);
    machine.Frame();
    EXPECT_EQ(machine.memory->m_CurrentStateIndex, 1);
    EXPECT_EQ(machine.Slot(1), nullptr);
    ASSERT_NE(machine.ClipOf(0), nullptr);
    // The clip made in slot 1 goes on from 0 after the move to slot 0, one frame in, at its own
    // state's speed of 1 and not the blend's 2.
    EXPECT_NEAR(machine.ClipOf(0)->GetTime(), kFrame, 1e-6f);
    EXPECT_NEAR(machine.ClipOf(0)->GetPreviousTime(), 0.0f, 1e-6f);
    EXPECT_EQ(machine.ClipOf(0)->GetSpeed(), 1.0f);
}
