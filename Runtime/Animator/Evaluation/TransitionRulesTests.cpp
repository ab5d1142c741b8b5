/*
 * Checks the transition rules from the bottom up: exit times and single conditions first, then
 * selector chains, trigger consumption and lookups, and last the start of a transition through
 * TryTransitionList. RulesFixture builds a parameter table, its values and a context whose
 * pointers lead back into the fixture. ListFixture adds a list of two transitions, a selector, a
 * message sink and a goto request. Most expectations sit in tables of cases, and the values, times
 * and flags that a rule reads are set on the fixture before the call.
 */
#include "Runtime/Animator/Evaluation/TransitionRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Animation/Constant/ChainedAllocator.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

// No table entry has the id of kMissingParameter, so a condition on it exercises the failed
// lookup.
constexpr uint32_t kSpeedParameter = 11, kCountParameter = 12, kFlagParameter = 13, kJumpParameter = 14, kMissingParameter = 99;

// Parameters: float Speed, int Count, bool Flag, trigger Jump.
struct RulesFixture
{
    RulesFixture()
    {
        constant = allocator.Construct<ValueArrayConstant>();
        ValueConstant* entries = allocator.ConstructArray<ValueConstant>(4);
        // The last field is the index within the values of that type. Bools and triggers share one
        // array, so Flag is 0 and Jump is 1, both there and in consumed.
        entries[0] = {kSpeedParameter, 0, kFloatType, 0};
        entries[1] = {kCountParameter, 0, kIntType, 0};
        entries[2] = {kFlagParameter, 0, kBoolType, 0};
        entries[3] = {kJumpParameter, 0, kTriggerType, 1};
        constant->m_Count = 4;
        constant->m_ValueArray.Set(entries);
        values = CreateValueArray(*constant, allocator);
        context.m_ParameterConstant = constant;
        context.m_Parameters = values;
        // Points into this object, so the fixture must stay where it was built; a copy would write
        // its flags to the original.
        context.m_TriggerConsumed = consumed;
    }

    // Copies the conditions into the fixture's allocator, so callers may pass a temporary list.
    OffsetPtr<ConditionConstant>* Conditions(const std::vector<ConditionConstant>& conditions)
    {
        auto* array = allocator.ConstructArray<OffsetPtr<ConditionConstant>>(conditions.size());
        for (size_t i = 0; i < conditions.size(); ++i)
        {
            ConditionConstant* condition = allocator.Construct<ConditionConstant>();
            *condition = conditions[i];
            array[i].Set(condition);
        }
        return array;
    }

    // Leaves the destination, duration and offset at their defaults; a test that needs them sets
    // them on the returned reference.
    TransitionConstant& Transition(std::vector<ConditionConstant> conditions, bool hasExitTime, float exitTime)
    {
        TransitionConstant& transition = *allocator.Construct<TransitionConstant>();
        transition.m_ConditionConstantCount = uint32_t(conditions.size());
        transition.m_ConditionConstantArray.Set(Conditions(conditions));
        transition.m_HasExitTime = hasExitTime;
        transition.m_ExitTime = exitTime;
        return transition;
    }

    // Each pair is a destination and its conditions; their order is the order in which
    // ResolveSelectorState tries them.
    SelectorStateConstant* Selector(bool isEntry, uint32_t fullPathID,
                                    std::vector<std::pair<uint32_t, std::vector<ConditionConstant>>> transitions)
    {
        SelectorStateConstant* selector = allocator.Construct<SelectorStateConstant>();
        selector->m_IsEntry = isEntry;
        selector->m_FullPathID = fullPathID;
        auto* array = allocator.ConstructArray<OffsetPtr<SelectorTransitionConstant>>(transitions.size());
        for (size_t i = 0; i < transitions.size(); ++i)
        {
            SelectorTransitionConstant* transition = allocator.Construct<SelectorTransitionConstant>();
            transition->m_Destination = transitions[i].first;
            transition->m_ConditionConstantCount = uint32_t(transitions[i].second.size());
            transition->m_ConditionConstantArray.Set(Conditions(transitions[i].second));
            array[i].Set(transition);
        }
        selector->m_TransitionConstantCount = uint32_t(transitions.size());
        selector->m_TransitionConstantArray.Set(array);
        return selector;
    }

    memory::ChainedAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    uint8_t consumed[2] = {};
    TransitionTestContext context;
};
} // namespace

TEST(TransitionRules, ExitTimesFireOnceAStepPassesThem)
{
    RulesFixture fixture;
    struct Case
    {
        float exitTime, previous, current;
        bool fires;
        float overshoot;
    };
    const Case cases[] = {
        {0.75f, 0.7f, 0.8f, true, 0.05f},
        {0.75f, 1.7f, 1.8f, true, 0.05f},   // loop-relative
        {0.05f, 0.9f, 1.1f, true, 0.05f},   // across the loop, after the wrap
        {0.95f, 0.9f, 1.1f, true, 0.15f},   // across the loop, before the wrap
        {1.5f, 1.4f, 1.6f, true, 0.1f},     // beyond the first loop: absolute
        {1.5f, 1.6f, 1.7f, false, 0},
        {1.5f, 2.4f, 2.6f, false, 0},       // once only
        {1.0f, 0.95f, 1.0f, true, 0},
        {0.75f, 0.75f, 0.8f, false, 0},     // a previous time on the exit time does not fire
        {0.75f, 0.7f, 0.75f, true, 0},      // a current one does
        {0.75f, 0.2f, 0.3f, false, 0},
    };
    for (const Case& c : cases)
    {
        const TransitionConstant& transition = fixture.Transition({}, true, c.exitTime);
        fixture.context.m_PreviousTime = c.previous;
        fixture.context.m_CurrentTime = c.current;
        TransitionTestResult result;
        TestTransition(transition, result, fixture.context);
        EXPECT_EQ(result.m_Pass, c.fires) << c.exitTime << " from " << c.previous << " to " << c.current;
        // Misses must report 0. For 1.6 to 1.7 against 1.5 a distance of 0.2 is worked out on the
        // way and has to be cleared again. The tolerance covers the rounding of the fractions.
        EXPECT_NEAR(result.m_Overshoot, c.overshoot, 1e-5f) << c.exitTime << " from " << c.previous << " to " << c.current;
    }
}

TEST(TransitionRules, ConditionsCompareByTheParametersKind)
{
    RulesFixture fixture;
    // Jump is not set here, so it reads as clear: kConditionIfNot passes on it and kConditionIf
    // fails.
    fixture.values->m_FloatValues[0] = 0.5f;
    fixture.values->m_IntValues[0] = 3;
    fixture.values->m_BoolValues[0] = 1;
    struct Case
    {
        uint32_t mode, id;
        float threshold;
        bool passes;
    };
    // The last three rows use modes outside the known set on a parameter that exists, so the mode
    // is what makes them fail.
    const Case cases[] = {
        {kConditionGreater, kSpeedParameter, 0.4f, true},
        {kConditionGreater, kSpeedParameter, 0.5f, false}, // equality fails both comparisons
        {kConditionLess, kSpeedParameter, 0.5f, false},
        {kConditionEquals, kSpeedParameter, 0.5f, false},  // never on a float
        {kConditionGreater, kCountParameter, 2.5f, true},  // an int compares its float value
        {kConditionEquals, kCountParameter, 3, true},
        {kConditionNotEqual, kCountParameter, 3, false},
        {kConditionIf, kFlagParameter, 0, true},
        {kConditionIfNot, kFlagParameter, 0, false},
        {kConditionIfNot, kJumpParameter, 0, true},
        {kConditionGreater, kFlagParameter, 0, false},     // no comparison on a bool
        {kConditionIf, kCountParameter, 0, false},
        {kConditionGreater, kMissingParameter, -1, false}, // an unknown parameter fails
        {0, kSpeedParameter, 0, false},
        {5, kSpeedParameter, 0, false},
        {8, kSpeedParameter, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TestCondition(ConditionConstant{c.mode, c.id, c.threshold, 0}, *fixture.constant, *fixture.values),
                  c.passes)
            << "mode " << c.mode << " on " << c.id;

    // Conditions are tested after the exit time, every one must pass, and a transition with
    // neither never fires.
    TransitionTestResult result;
    // Speed 0.5 is above 0.4 and Flag is set, so both conditions pass. The next call swaps Flag
    // for the clear Jump, and one failed condition is enough to fail the whole.
    TestTransition(fixture.Transition({{kConditionGreater, kSpeedParameter, 0.4f, 0}, {kConditionIf, kFlagParameter, 0, 0}}, false, 0),
                   result, fixture.context);
    EXPECT_TRUE(result.m_Pass);
    TestTransition(fixture.Transition({{kConditionGreater, kSpeedParameter, 0.4f, 0}, {kConditionIf, kJumpParameter, 0, 0}}, false, 0),
                   result, fixture.context);
    EXPECT_FALSE(result.m_Pass);
    TestTransition(fixture.Transition({}, false, 0), result, fixture.context);
    EXPECT_FALSE(result.m_Pass);
}

TEST(TransitionRules, SelectorsLeadToTheFirstPassingDestinationAndConsumeOnlyItsTriggers)
{
    RulesFixture fixture;
    fixture.values->m_BoolValues[1] = 1; // Jump set
    StateMachineConstant machine;
    OffsetPtr<SelectorStateConstant> selectors[3];
    // 30000 (entry): a transition needing Count > 5 (fails), then one on Jump to exit 30001.
    selectors[0].Set(fixture.Selector(true, 700, {{2, {{kConditionGreater, kCountParameter, 5, 0}}},
                                                  {30001, {{kConditionIf, kJumpParameter, 0, 0}}}}));
    // 30001 (exit): to state 3 without conditions.
    selectors[1].Set(fixture.Selector(false, 701, {{3, {}}}));
    // 30002: nothing passes.
    selectors[2].Set(fixture.Selector(true, 702, {{1, {{kConditionIf, kMissingParameter, 0, 0}}}}));
    machine.m_SelectorStateConstantCount = 3;
    // The machine refers to the local array, so replacing selectors[1] further down changes what
    // it resolves without setting the pointer again.
    machine.m_SelectorStateConstantArray.Set(selectors);

    std::vector<uint32_t> passed;
    // Captures nothing, as SelectorPassed is a plain function pointer; the vector travels through
    // userData.
    auto record = [](void* userData, uint32_t fullPathID, bool) {
        static_cast<std::vector<uint32_t>*>(userData)->push_back(fullPathID);
        return true;
    };
    uint32_t type = kTransitionTypeNormal;
    // Count is 0, so the first transition of 30000 fails and Jump leads on to 30001, which goes to
    // 3 without conditions. The type becomes 1 + 2 + 4 = 7.
    EXPECT_EQ(ResolveSelectorState(machine, 30000, fixture.context, type, record, &passed), 3u);
    EXPECT_EQ(type, kTransitionTypeNormal + kTransitionTypeEntry + kTransitionTypeExit);
    EXPECT_EQ(passed, (std::vector<uint32_t>{700, 701}));
    EXPECT_EQ(fixture.consumed[1], 1) << "the taken transition's trigger";

    struct Case
    {
        const char* what;
        uint32_t destination;
        uint32_t state;
    };
    // The last three rows end at 0 in different ways: no destination, no transition taken, and
    // index 7 where there are only 3 selectors.
    const Case cases[] = {
        {"a real state", 2, 2},
        {"none", kNoIndex, 0},
        {"no passing selector transition", 30002, 0},
        {"a selector past the array", 30007, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t ignored = 0;
        EXPECT_EQ(ResolveSelectorState(machine, c.destination, fixture.context, ignored), c.state) << c.what;
    }

    // A selector leading to itself ends at state 0.
    selectors[1].Set(fixture.Selector(false, 701, {{30001, {}}}));
    // With three selectors the loop makes four steps and then gives up; without that bound it
    // would not end.
    EXPECT_EQ(ResolveSelectorState(machine, 30001, fixture.context, type), 0u);
    // A stop from the listener ends at state 0.
    auto stop = [](void*, uint32_t, bool) { return false; };
    // The stop comes at the first selector, before its transitions are tested.
    EXPECT_EQ(ResolveSelectorState(machine, 30000, fixture.context, type, stop, nullptr), 0u);
}

TEST(TransitionRules, TriggersAreConsumedOnlyByIfConditions)
{
    RulesFixture fixture;
    // ConsumeTriggers does not test the conditions: Jump is clear throughout this test, yet the
    // last call marks it. Callers have to pass conditions that have already passed.
    const OffsetPtr<ConditionConstant>* notIf = fixture.Conditions({{kConditionIfNot, kJumpParameter, 0, 0}});
    ConsumeTriggers(notIf, 1, *fixture.constant, fixture.context);
    EXPECT_EQ(fixture.consumed[1], 0);
    const OffsetPtr<ConditionConstant>* onBool = fixture.Conditions({{kConditionIf, kFlagParameter, 0, 0}});
    ConsumeTriggers(onBool, 1, *fixture.constant, fixture.context);
    EXPECT_EQ(fixture.consumed[0], 0) << "a bool is no trigger";
    const OffsetPtr<ConditionConstant>* onJump = fixture.Conditions({{kConditionIf, kJumpParameter, 0, 0}});
    ConsumeTriggers(onJump, 1, *fixture.constant, fixture.context);
    EXPECT_EQ(fixture.consumed[1], 1);
}

TEST(TransitionRules, StatesAreFoundByFullPathPathOrNameLowestFirst)
{
    memory::ChainedAllocator allocator;
    StateMachineConstant machine;
    OffsetPtr<StateConstant> states[3];
    // Id 3 is the name of state 0 and the path of state 2; id 4 is the full path of state 1 and
    // the name of state 2. In both cases the lower state must win.
    const uint32_t ids[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 3, 4}}; // full path, path, name
    for (int i = 0; i < 3; ++i)
    {
        StateConstant* state = allocator.Construct<StateConstant>();
        state->m_FullPathID = ids[i][0], state->m_PathID = ids[i][1], state->m_NameID = ids[i][2];
        states[i].Set(state);
    }
    machine.m_StateConstantCount = 3;
    machine.m_StateConstantArray.Set(states);
    EXPECT_EQ(FindStateByID(machine, 4), 1);
    EXPECT_EQ(FindStateByID(machine, 3), 0);
    EXPECT_EQ(FindStateByID(machine, 7), 2);
    EXPECT_EQ(FindStateByID(machine, 42), -1);
}

TEST(TransitionRules, TheActiveTransitionAndTheListsASearchPasses)
{
    RulesFixture fixture;
    StateMachineConstant machine;
    OffsetPtr<TransitionConstant> anyState[1], fromIdle[2], fromWalk[1];
    // The exit times play no part in these lookups; transitions are compared by address.
    anyState[0].Set(&fixture.Transition({}, true, 0.5f));
    fromIdle[0].Set(&fixture.Transition({}, true, 0.6f));
    fromIdle[1].Set(&fixture.Transition({}, true, 0.7f));
    fromWalk[0].Set(&fixture.Transition({}, true, 0.8f));
    machine.m_AnyStateTransitionConstantCount = 1;
    machine.m_AnyStateTransitionConstantArray.Set(anyState);
    StateConstant idle, walk;
    idle.m_TransitionConstantCount = 2;
    idle.m_TransitionConstantArray.Set(fromIdle);
    walk.m_TransitionConstantCount = 1;
    walk.m_TransitionConstantArray.Set(fromWalk);
    OffsetPtr<StateConstant> states[2];
    states[0].Set(&idle);
    states[1].Set(&walk);
    machine.m_StateConstantCount = 2;
    machine.m_StateConstantArray.Set(states);

    // A fresh memory has no transition in progress and a source state of -1, so setting
    // m_TransitionIndex alone selects the any-state list below.
    StateMachineMemory memory;
    memory.m_CurrentStateIndex = 0;
    memory.m_NextStateIndex = 1;
    EXPECT_EQ(GetTransitionListCount(kAnyStateTransitions, machine, memory), 1u);
    EXPECT_EQ(GetTransitionListCount(kCurrentStateTransitions, machine, memory), 2u);
    EXPECT_EQ(GetTransitionListCount(kNextStateTransitions, machine, memory), 1u);
    memory.m_NextStateIndex = 9;
    EXPECT_EQ(GetTransitionListCount(kNextStateTransitions, machine, memory), 0u) << "a state past the states";

    EXPECT_EQ(GetActiveTransition(machine, memory), nullptr) << "none in progress";
    memory.m_TransitionIndex = 0;
    EXPECT_EQ(GetActiveTransition(machine, memory), anyState[0].Get());
    memory.m_TransitionSourceStateIndex = 0;
    // The source is now Idle with two transitions: index 1 is its last, and index 2 must give
    // null.
    memory.m_TransitionIndex = 1;
    EXPECT_EQ(GetActiveTransition(machine, memory), fromIdle[1].Get());
    memory.m_TransitionIndex = 2;
    EXPECT_EQ(GetActiveTransition(machine, memory), nullptr) << "past the list";

    struct Case
    {
        int32_t source, kind, order;
    };
    // The columns are the interruption source, the list kind and the expected pass. Sources 0 and
    // 5 are outside 1 to 4 and search neither state's list; kind 0 gives 0 whatever the source.
    const Case cases[] = {
        {0, 1, -1}, {1, 1, 1}, {1, 2, -1}, {2, 1, -1}, {2, 2, 1}, {3, 1, 1},
        {3, 2, 2},  {4, 1, 2}, {4, 2, 1},  {5, 1, -1}, {3, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetInterruptionListOrder(c.source, c.kind), c.order) << "source " << c.source << ", kind " << c.kind;
}

namespace
{
struct RecordingSink final : IStateMachineMessageSink
{
    bool IsValid() const override { return valid; }
    bool HasBehaviours() const override { return hasBehaviours; }
    void QueueStateMachineMessage(uint32_t fullPathID, int32_t layerIndex, uint32_t message) override
    {
        messages.push_back({fullPathID, uint32_t(layerIndex), message});
        // Lets the sink turn invalid while a message is queued, which ReportSelector then sees in
        // the IsValid call that follows.
        valid = !invalidOnMessage;
    }
    bool valid = true, hasBehaviours = true, invalidOnMessage = false;
    std::vector<std::vector<uint32_t>> messages;
};

// Idle (0) lists a self-transition on Speed > 0.5, then one through the entry selector 30000
// (full path 900, to Walk on Jump) at exit time 0.75 on Speed > 0.5 and Jump.
struct ListFixture : RulesFixture
{
    ListFixture()
    {
        TransitionConstant& self = Transition({{kConditionGreater, kSpeedParameter, 0.5f, 0}}, false, 0);
        self.m_DestinationState = 0;
        TransitionConstant& toWalk = Transition(
            {{kConditionGreater, kSpeedParameter, 0.5f, 0}, {kConditionIf, kJumpParameter, 0, 0}}, true, 0.75f);
        toWalk.m_DestinationState = 30000;
        toWalk.m_TransitionDuration = 0.25f;
        toWalk.m_TransitionOffset = 0.1f;
        toWalk.m_HasFixedDuration = true;
        list[0].Set(&self);
        list[1].Set(&toWalk);
        // Also needs Jump, which the transition leading here has already consumed by then. It
        // still passes because consuming sets a flag and leaves the value as it is.
        selectors[0].Set(Selector(true, 900, {{1, {{kConditionIf, kJumpParameter, 0, 0}}}}));
        machine.m_SelectorStateConstantCount = 1;
        machine.m_SelectorStateConstantArray.Set(selectors);
        input.m_GotoRequest = &request;
        input.m_LayerIndex = 2;
        input.m_MessageSink = &sink;
        values->m_FloatValues[0] = 1;
        values->m_BoolValues[1] = 1;
        // The step passes exit time 0.75 with an overshoot of 0.05, which a state duration of 2
        // turns into a fixed offset of 0.1.
        context.m_PreviousTime = 0.7f;
        context.m_CurrentTime = 0.8f;
        memory.m_CurrentStateDuration = 2;
    }

    // Runs the list as that of state 0, which is also the current state.
    bool Try() { return TryTransitionList(list, 2, result, context, machine, input, output, memory, 0); }

    OffsetPtr<TransitionConstant> list[2];
    OffsetPtr<SelectorStateConstant> selectors[1];
    StateMachineConstant machine;
    // Starts with values that a transition replaces; the 3 is the fixed time offset and remains
    // when nothing starts.
    StateGotoRequest request{77, 0.5f, 0, 0, 3, false};
    RecordingSink sink;
    StateMachineInput input;
    StateMachineOutput output;
    StateMachineMemory memory;
    TransitionTestResult result;
};

TEST(TransitionRules, AFiredTransitionStartsThroughItsSelectorAndFillsTheGotoRequest)
{
    ListFixture fixture;
    // Transition 0 passes on Speed 1 > 0.5 but leads to the current state and is skipped;
    // transition 1 passes on its exit time and both conditions.
    ASSERT_TRUE(fixture.Try());
    const StateMachineMemory& memory = fixture.memory;
    EXPECT_EQ(memory.m_NextStateIndex, 1) << "the self-transition skipped, the selector resolved";
    EXPECT_EQ(memory.m_TransitionIndex, 1);
    EXPECT_EQ(memory.m_TransitionSourceStateIndex, 0);
    EXPECT_EQ(memory.m_TransitionType, int32_t(kTransitionTypeNormal + kTransitionTypeEntry));
    EXPECT_TRUE(memory.m_InTransition);
    EXPECT_FALSE(memory.m_InInterruptedTransition);
    EXPECT_TRUE(memory.m_ActiveGotoState);
    EXPECT_TRUE(memory.m_FixedTransition);
    EXPECT_EQ(memory.m_TransitionDuration, 0.25f);
    EXPECT_EQ(memory.m_TransitionOffset, 0.1f);
    EXPECT_EQ(memory.m_TransitionTime, 0.0f);
    EXPECT_EQ(memory.m_TransitionStartTime, 0.75f) << "the exit time";
    EXPECT_NEAR(fixture.result.m_Overshoot, 0.05f, 1e-6f);
    EXPECT_EQ(fixture.request.m_StateID, 0u) << "a request a transition made";
    EXPECT_EQ(fixture.request.m_NormalizedOffset, 0.1f);
    EXPECT_NEAR(fixture.request.m_FixedTimeOffset, 0.05f * 2, 1e-6f) << "overshoot times the state's duration";
    EXPECT_EQ(fixture.output.m_NextStateMessage, kStateMessageEntering);
    EXPECT_EQ(fixture.consumed[1], 1);
    EXPECT_EQ(fixture.sink.messages, (std::vector<std::vector<uint32_t>>{{900, 2, kStateMachineMessageEnter}}));
}

TEST(TransitionRules, TryingAListCoversSelfTransitionsTriggersAndTheSink)
{
    struct Case
    {
        const char* what;
        bool inTransition, jump, hasBehaviours, invalidOnMessage;
        float currentDuration;
        bool started;
        int32_t next, index;
        float startTime, fixedOffset;
        bool consumed;
        size_t messages;
    };
    const float infinity = std::numeric_limits<float>::infinity();
    // Inside a transition the self-transition has no exit time, so it starts at the current time
    // 0.8 with no overshoot, and it names no trigger. Where nothing starts, index -1, start time 0
    // and offset 3 are the untouched initial values. With the sink gone Jump is consumed all the
    // same, as that happens before the selector is resolved.
    const Case cases[] = {
        {"inside a transition the self-transition may fire", true, true, true, false, 2, true, 0, 0, 0.8f, 0, false, 0},
        {"no trigger: nothing fires and nothing is consumed", false, false, true, false, 2, false, 0, -1, 0, 3, false, 0},
        {"no behaviours: no message", false, true, false, false, 2, true, 1, 1, 0.75f, 0.1f, true, 0},
        {"an infinite duration gives no fixed offset", false, true, true, false, infinity, true, 1, 1, 0.75f, 0, true, 1},
        {"the sink gone while resolving: nothing starts", false, true, true, true, 2, false, 0, -1, 0, 3, true, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Built anew for each row, as a call changes the memory, the request, the flags and the
        // sink.
        ListFixture fixture;
        fixture.memory.m_InTransition = c.inTransition;
        fixture.values->m_BoolValues[1] = c.jump;
        fixture.sink.hasBehaviours = c.hasBehaviours;
        fixture.sink.invalidOnMessage = c.invalidOnMessage;
        fixture.memory.m_CurrentStateDuration = c.currentDuration;
        EXPECT_EQ(fixture.Try(), c.started);
        EXPECT_EQ(fixture.memory.m_NextStateIndex, c.next);
        EXPECT_EQ(fixture.memory.m_TransitionIndex, c.index);
        EXPECT_EQ(fixture.memory.m_TransitionStartTime, c.startTime);
        // Expected only where a transition started while another was running.
        EXPECT_EQ(fixture.memory.m_InInterruptedTransition, c.started && c.inTransition);
        EXPECT_EQ(fixture.memory.m_ActiveGotoState, c.started);
        EXPECT_NEAR(fixture.request.m_FixedTimeOffset, c.fixedOffset, 1e-6f);
        EXPECT_EQ(fixture.output.m_NextStateMessage, c.started ? kStateMessageEntering : kStateMessageNone);
        EXPECT_EQ(fixture.consumed[1], c.consumed ? 1 : 0);
        EXPECT_EQ(fixture.sink.messages.size(), c.messages);
    }
}
} // namespace
