/*
 * Checks StateMachineBehaviourPlayer and StateMachineMessageQueue, together with the slot and
 * range lookups they rest on, without a script runtime. A Controller stands in for both sides the
 * player talks to: it hands out the behaviour list and ranges, and records each method call the
 * player makes. PlayerFixture binds a player to it, so a test fills the ranges and the index list,
 * sends a message, then compares the recorded calls. Behaviour identifiers are 100 plus the index.
 * Ranges select a stretch of the index list, and the index list selects behaviours.
 */
#include "Runtime/Animator/Playables/StateMachineBehaviourPlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Testing/LogCapture.h"

namespace
{
// Builds one key and range pair; start and count address the description's index list, not the
// behaviour list itself.
StateRangeEntry Entry(uint32_t stateID, int32_t layer, uint32_t start, uint32_t count)
{
    return {{stateID, layer}, {start, count}};
}

// The slot is 21 plus the position of the single set bit, so 1 gives 21 and 64 (bit 6) gives 27.
// Zero, combined bits such as 3, and bits above the seventh give -1.
TEST(StateMachineMessageSlot, EachSingleBitNamesItsSlotAndAnythingElseNone)
{
    const struct
    {
        uint32_t id;
        int32_t slot;
    } cases[] = {{1, 21}, {2, 22}, {4, 23}, {8, 24}, {16, 25}, {32, 26}, {64, 27},
                 {0, -1}, {3, -1}, {128, -1}, {0x80000000u, -1}, {0xFFFFFFFFu, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(GetStateMachineMessageMethodSlot(c.id), c.slot) << std::hex << c.id;
}

// Keyed by state identifier as unsigned, then layer as signed.
TEST(StateRangeLookup, SortedEntriesAreHalvedByUnsignedStateThenSignedLayer)
{
    StateRangeMap ranges;
    // This order holds only when states compare unsigned and layers signed: 0x80000001 follows
    // 900, yet layer -2 comes before layer 1. With signed states the two high identifiers would
    // have to come first.
    ranges.entries = {Entry(5, -1, 0, 1), Entry(5, 0, 1, 2), Entry(5, 3, 3, 1), Entry(900, 0, 4, 1),
                      Entry(0x80000001u, -2, 5, 1), Entry(0x80000001u, 1, 6, 3), Entry(0xFFFFFFFFu, 0, 9, 1)};
    ASSERT_TRUE(AreStateRangesSorted(ranges));
    // The first seven keys exist. The others miss in different places: between layers of one state
    // (5, 1), before the first entry (4, 0), between two states (900, -1) and past the last entry
    // (0xFFFFFFFF, 1).
    const struct
    {
        StateKey key;
        uint32_t start, count;
    } cases[] = {
        {{5, -1}, 0, 1},          {{5, 0}, 1, 2},          {{5, 3}, 3, 1},           {{900, 0}, 4, 1},
        {{0x80000001u, -2}, 5, 1}, {{0x80000001u, 1}, 6, 3}, {{0xFFFFFFFFu, 0}, 9, 1}, {{5, 1}, 0, 0},
        {{4, 0}, 0, 0},           {{900, -1}, 0, 0},       {{0x80000001u, 0}, 0, 0}, {{0xFFFFFFFFu, 1}, 0, 0},
    };
    // Each key is looked up by halving and in order, since on sorted entries both ways must agree,
    // on misses too.
    for (const auto& c : cases)
        for (bool sorted : {true, false})
        {
            const StateRange range = FindStateRange(ranges, c.key, sorted);
            EXPECT_EQ(range.m_StartIndex, c.start) << c.key.m_StateID << "/" << c.key.m_LayerIndex;
            EXPECT_EQ(range.m_Count, c.count) << c.key.m_StateID << "/" << c.key.m_LayerIndex;
        }
}

TEST(StateRangeLookup, EntriesSortedBySignedStateAreFoundInOrder)
{
    StateRangeMap ranges;
    // A writer that compared signed identifiers puts the high one first.
    ranges.entries = {Entry(0x80000001u, 0, 0, 1), Entry(7, 1, 1, 1), Entry(7, 0, 2, 1), Entry(9, 0, 3, 1)};
    EXPECT_FALSE(AreStateRangesSorted(ranges));
    // False asks for the search in order; halving would rely on an order these entries do not
    // have. Layer 1 of state 7 also stands before layer 0 here, so the layers are out of order as
    // well.
    EXPECT_EQ(FindStateRange(ranges, {0x80000001u, 0}, false).m_StartIndex, 0u);
    EXPECT_EQ(FindStateRange(ranges, {0x80000001u, 0}, false).m_Count, 1u);
    EXPECT_EQ(FindStateRange(ranges, {7, 0}, false).m_StartIndex, 2u);
    EXPECT_EQ(FindStateRange(ranges, {9, 0}, false).m_StartIndex, 3u);
    EXPECT_EQ(FindStateRange(ranges, {8, 0}, false).m_Count, 0u);
    StateRangeMap empty;
    // An empty map counts as sorted, so the halving search must cope with no entries at all and
    // answer a zero count.
    EXPECT_TRUE(AreStateRangesSorted(empty));
    EXPECT_EQ(FindStateRange(empty, {7, 0}, true).m_Count, 0u);
}

// A behaviour as the test's script side sees it.
struct FakeBehaviour
{
    bool exists = true;
    // Read again each time the reference is resolved, so a test can switch it between two
    // messages.
    bool enabled = true;
    // Parameters of each of the seven methods, -1 when missing.
    int32_t parameterCount[7] = {3, 3, 3, 3, 3, 2, 2};
    // The call is still recorded; InvokeMethod only answers false, which is how the player learns
    // of an exception.
    bool throws = false;
    // The controller disappears during the call itself, while the player is still inside its loop
    // over the range.
    bool removesController = false;
};

// One recorded invocation. The arguments are held by value, so they can be compared after the
// player's own copy is gone.
struct Call
{
    int32_t behaviour;
    int32_t slot;
    StateMachineMessageArguments arguments;
};

// Plays the sender and the script calls at once, so a call can change what the sender answers
// next, as removesController does.
struct Controller : IStateMachineBehaviourSender, IStateMachineBehaviourCalls
{
    // When false, both list getters return null, as the sender interface demands without a
    // controller, although the data below stays filled.
    bool hasController = true;
    dynamic_array<BehaviourReference> references{kMemDynamicArray};
    StateMachineBehaviourVectorDescription description;
    std::vector<FakeBehaviour> behaviours;
    std::vector<Call> calls;

    // Behaviour i has instance identifier 100 + i.
    explicit Controller(size_t count) : behaviours(count)
    {
        for (size_t i = 0; i < count; ++i)
            references.push_back({int32_t(100 + i)});
    }
    void Indices(std::initializer_list<uint32_t> indices)
    {
        for (uint32_t index : indices)
            description.m_StateMachineBehaviourIndices.push_back(index);
    }

    bool HasController() const override { return hasController; }
    bool HasStateMachineBehaviours() const override { return !references.empty(); }
    const dynamic_array<BehaviourReference>* GetStateMachineBehaviours() const override
    {
        return hasController ? &references : nullptr;
    }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourDescription() const override
    {
        return hasController ? &description : nullptr;
    }

    Object* ResolveEnabledBehaviour(const BehaviourReference& reference) override
    {
        // Undoes the 100 + i numbering: identifier 102 gives index 2. Identifiers outside the
        // vector resolve to null, as a missing behaviour would.
        const int32_t index = reference.instanceID - 100;
        if (index < 0 || size_t(index) >= behaviours.size())
            return nullptr;
        const FakeBehaviour& behaviour = behaviours[size_t(index)];
        if (!behaviour.exists || !behaviour.enabled)
            return nullptr;
        // Never dereferenced as an object: it only carries the index back.
        return reinterpret_cast<Object*>(&behaviours[size_t(index)]);
    }
    // Recovers the index by pointer distance from the start of the vector, so behaviours must not
    // be resized between resolving a behaviour and using it.
    int32_t IndexOf(Object* behaviour) { return int32_t(reinterpret_cast<FakeBehaviour*>(behaviour) - behaviours.data()); }
    int32_t GetMethodParameterCount(Object* behaviour, int32_t slot) override
    {
        // The slot must lie within 21 to 27, because slot - 21 indexes the seven parameter counts
        // just below.
        EXPECT_GE(slot, 21);
        EXPECT_LE(slot, 27);
        return behaviours[size_t(IndexOf(behaviour))].parameterCount[slot - 21];
    }
    bool InvokeMethod(Object* behaviour, int32_t slot, const StateMachineMessageArguments& arguments) override
    {
        const int32_t index = IndexOf(behaviour);
        // Recorded before the outcome is decided, so a throwing behaviour still shows up in the
        // list of calls.
        calls.push_back({index, slot, arguments});
        FakeBehaviour& fake = behaviours[size_t(index)];
        if (fake.removesController)
            hasController = false;
        return !fake.throws;
    }
    int32_t AcquireAnimatorBehaviour(int32_t instanceID) override
    {
        // Copying belongs to holders of behaviour copies; a player that only sends messages must
        // not reach this.
        ADD_FAILURE() << "the player never copies behaviours";
        return instanceID;
    }
    void ReleaseAnimatorBehaviour(int32_t) override { ADD_FAILURE() << "the player never copies behaviours"; }
};

ScriptingObjectPtr FakeScriptObject(uintptr_t value)
{
    // An arbitrary number serves as the handle, because the tests only compare it for equality.
    return reinterpret_cast<ScriptingObjectPtr>(value);
}

struct PlayerFixture
{
    explicit PlayerFixture(size_t count) : controller(count), player(controller)
    {
        player.Bind(FakeScriptObject(0x1000), 42, FakeScriptObject(0x2000));
        player.SetCalls(&controller);
    }
    // Declared before the player, which keeps a reference to it: the controller is built first and
    // destroyed last.
    Controller controller;
    StateMachineBehaviourPlayer player;
};

AnimatorStateInfo StateInfo(uint32_t fullPath)
{
    AnimatorStateInfo info;
    // The info stores the path signed, so 0x90000000 becomes negative here and must turn back into
    // the same unsigned identifier when the key is looked up.
    info.m_FullPath = static_cast<int32_t>(fullPath);
    info.m_NormalizedTime = 0.25f;
    return info;
}

TEST(StateMachineBehaviourPlayer, StateMessageCallsTheBehavioursOfItsKeyInIndexOrder)
{
    PlayerFixture f(3);
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(0x90000000u, 0, 0, 2),
                                                                      Entry(0x90000000u, 1, 2, 1)};
    // The ranges slice this list: layer 0 takes positions 0 and 1, which are behaviours 2 and 0,
    // and layer 1 takes position 2, which is behaviour 1. Calls follow the list, not the behaviour
    // numbers.
    f.controller.Indices({2, 0, 1});
    EXPECT_TRUE(f.player.SendStateMessage(StateInfo(0x90000000u), 0, 1));
    ASSERT_EQ(f.controller.calls.size(), 2u);
    EXPECT_EQ(f.controller.calls[0].behaviour, 2);
    EXPECT_EQ(f.controller.calls[1].behaviour, 0);
    for (const Call& call : f.controller.calls)
    {
        EXPECT_EQ(call.slot, 21);
        EXPECT_TRUE(call.arguments.isStateMessage);
        EXPECT_EQ(call.arguments.animator, FakeScriptObject(0x1000));
        EXPECT_EQ(call.arguments.layerIndex, 0);
        EXPECT_EQ(static_cast<uint32_t>(call.arguments.stateInfo.m_FullPath), 0x90000000u);
        EXPECT_FLOAT_EQ(call.arguments.stateInfo.m_NormalizedTime, 0.25f);
        // A three-parameter method is filled by animator, state info and layer, so the playable
        // stays null although the player is bound to one.
        EXPECT_FALSE(call.arguments.appendControllerPlayable);
        EXPECT_EQ(call.arguments.controllerPlayable, nullptr);
    }
    f.controller.calls.clear();
    EXPECT_TRUE(f.player.SendStateMessage(StateInfo(0x90000000u), 1, 4));
    ASSERT_EQ(f.controller.calls.size(), 1u);
    EXPECT_EQ(f.controller.calls[0].behaviour, 1);
    EXPECT_EQ(f.controller.calls[0].slot, 23);
    EXPECT_EQ(f.controller.calls[0].arguments.layerIndex, 1);
}

TEST(StateMachineBehaviourPlayer, KeyWithoutEntryCallsNothingAndAnswersFalse)
{
    PlayerFixture f(1);
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(10, 0, 0, 1)};
    f.controller.Indices({0});
    // State and layer must both match: state 10 exists only on layer 0, and state 11 has no entry.
    EXPECT_FALSE(f.player.SendStateMessage(StateInfo(10), 1, 1));
    EXPECT_FALSE(f.player.SendStateMessage(StateInfo(11), 0, 1));
    EXPECT_FALSE(f.player.SendStateMachineMessage(10, 1, 32));
    EXPECT_TRUE(f.controller.calls.empty());
    EXPECT_EQ(f.player.GetBehaviourRange({11, 0}).m_Count, 0u);
    EXPECT_EQ(f.player.GetBehaviourRange({10, 0}).m_Count, 1u);
}

TEST(StateMachineBehaviourPlayer, FourParameterMethodGetsTheControllerPlayableAndThreeDoesNot)
{
    PlayerFixture f(2);
    // Count 0 belongs to slot 21 (message 1) and count 5 to slot 26 (message 32). Each gets one
    // parameter more than its message fills, and only on behaviour 1, so the choice has to be made
    // per behaviour.
    f.controller.behaviours[1].parameterCount[0] = 4;
    f.controller.behaviours[1].parameterCount[5] = 3;
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(10, 0, 0, 2)};
    f.controller.Indices({0, 1});
    EXPECT_TRUE(f.player.SendStateMessage(StateInfo(10), 0, 1));
    ASSERT_EQ(f.controller.calls.size(), 2u);
    EXPECT_FALSE(f.controller.calls[0].arguments.appendControllerPlayable);
    EXPECT_TRUE(f.controller.calls[1].arguments.appendControllerPlayable);
    EXPECT_EQ(f.controller.calls[1].arguments.controllerPlayable, FakeScriptObject(0x2000));
    // A state machine message holds two arguments: three parameters take the playable.
    f.controller.calls.clear();
    EXPECT_TRUE(f.player.SendStateMachineMessage(10, 0, 32));
    ASSERT_EQ(f.controller.calls.size(), 2u);
    EXPECT_EQ(f.controller.calls[0].slot, 26);
    EXPECT_FALSE(f.controller.calls[0].arguments.isStateMessage);
    EXPECT_EQ(f.controller.calls[0].arguments.pathHash, 10);
    EXPECT_FALSE(f.controller.calls[0].arguments.appendControllerPlayable);
    EXPECT_TRUE(f.controller.calls[1].arguments.appendControllerPlayable);
}

TEST(StateMachineBehaviourPlayer, SkipsDisabledMissingOutOfListAndMethodlessBehaviours)
{
    PlayerFixture f(4);
    f.controller.behaviours[0].enabled = false;
    f.controller.behaviours[1].exists = false;
    // Count 1 is slot 22, the method of message 2 sent below; this behaviour still has its other
    // six methods.
    f.controller.behaviours[2].parameterCount[1] = -1;
    // Index 9 is past the behaviour list; the range reaches past the index list.
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(10, 0, 0, 40)};
    f.controller.Indices({0, 1, 9, 2, 3});
    EXPECT_TRUE(f.player.SendStateMessage(StateInfo(10), 0, 2));
    // Of the five listed indices, 0 is disabled, 1 is missing, 9 is outside the behaviour list and
    // 2 lacks the method, which leaves behaviour 3.
    ASSERT_EQ(f.controller.calls.size(), 1u);
    EXPECT_EQ(f.controller.calls[0].behaviour, 3);
    // Enabled again, it hears the next message.
    f.controller.calls.clear();
    f.controller.behaviours[0].enabled = true;
    EXPECT_TRUE(f.player.SendStateMessage(StateInfo(10), 0, 2));
    ASSERT_EQ(f.controller.calls.size(), 2u);
    EXPECT_EQ(f.controller.calls[0].behaviour, 0);
    // A range starting past the index list calls nothing.
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(10, 0, 0xFFFFFFF0u, 0x20)};
    // The start 0xFFFFFFF0 plus the count 0x20 wraps to 0x10 in 32 bits, so an end computed that
    // way would look small. The range must still yield no call.
    f.player.OnControllerChanged();
    f.controller.calls.clear();
    EXPECT_FALSE(f.player.SendStateMessage(StateInfo(10), 0, 2));
    EXPECT_TRUE(f.controller.calls.empty());
}

TEST(StateMachineBehaviourPlayer, ExceptionsDoNotStopTheOthersAndOnlyCleanCallsCount)
{
    PlayerFixture f(3);
    f.controller.behaviours[0].throws = true;
    f.controller.behaviours[2].throws = true;
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(10, 0, 0, 3), Entry(11, 0, 0, 1)};
    f.controller.Indices({0, 1, 2});
    // Behaviour 1 sits between two throwing ones: all three are called, and its one completed call
    // is enough for true.
    EXPECT_TRUE(f.player.SendStateMessage(StateInfo(10), 0, 8));
    EXPECT_EQ(f.controller.calls.size(), 3u);
    f.controller.calls.clear();
    // State 11 reaches only behaviour 0, which throws, so the answer is false although a call was
    // made.
    EXPECT_FALSE(f.player.SendStateMessage(StateInfo(11), 0, 8));
    EXPECT_EQ(f.controller.calls.size(), 1u);
}

TEST(StateMachineBehaviourPlayer, RemovingTheControllerInACallbackEndsTheLoop)
{
    PlayerFixture f(3);
    f.controller.behaviours[0].removesController = true;
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(10, 0, 0, 3)};
    f.controller.Indices({0, 1, 2});
    EXPECT_TRUE(f.player.IsValid());
    // True because behaviour 0 ran to its end before the loop stopped; behaviours 1 and 2 are not
    // reached.
    EXPECT_TRUE(f.player.SendStateMessage(StateInfo(10), 0, 1));
    ASSERT_EQ(f.controller.calls.size(), 1u);
    EXPECT_EQ(f.controller.calls[0].behaviour, 0);
    EXPECT_FALSE(f.player.IsValid());
}

TEST(StateMachineBehaviourPlayer, UnknownMessageIdIsReportedOncePerBehaviourAndCallsNothing)
{
    PlayerFixture f(3);
    f.controller.behaviours[1].enabled = false;
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(10, 0, 0, 3)};
    f.controller.Indices({0, 1, 2});
    LogCapture log;
    EXPECT_FALSE(f.player.SendStateMessage(StateInfo(10), 0, 3));
    EXPECT_TRUE(f.controller.calls.empty());
    // Two warnings for three behaviours, since the disabled one is passed over before the
    // identifier is reported.
    EXPECT_EQ(log.CountMessage("Unknow Message ID: 3"), 2u);
    EXPECT_FALSE(f.player.SendStateMachineMessage(10, 0, 0x180));
    // The identifier is printed in hexadecimal without a prefix: 0x180 appears as 180.
    EXPECT_EQ(log.CountMessage("Unknow Message ID: 180"), 2u);
    for (const CapturedLogMessage& message : log.GetMessages())
        EXPECT_EQ(message.type, kLogTypeWarning);
}

TEST(StateMachineBehaviourPlayer, UnsortedRangesAreSearchedInOrderAndRecheckedForANewController)
{
    PlayerFixture f(2);
    // A reference, so the later assignment changes the entries inside the same description object.
    // Its address stays equal, and only OnControllerChanged tells the player to check the order
    // again.
    auto& entries = f.controller.description.m_StateMachineBehaviourRanges.entries;
    entries = {Entry(20, 0, 1, 1), Entry(10, 0, 0, 1)};
    f.controller.Indices({0, 1});
    EXPECT_TRUE(f.player.SendStateMessage(StateInfo(10), 0, 1));
    ASSERT_EQ(f.controller.calls.size(), 1u);
    EXPECT_EQ(f.controller.calls[0].behaviour, 0);
    EXPECT_TRUE(f.player.SendStateMessage(StateInfo(20), 0, 1));
    EXPECT_EQ(f.controller.calls.back().behaviour, 1);
    // Reloaded in place, now sorted: the order is checked again.
    entries = {Entry(10, 0, 1, 1), Entry(20, 0, 0, 1), Entry(30, 0, 0, 2)};
    f.player.OnControllerChanged();
    f.controller.calls.clear();
    EXPECT_TRUE(f.player.SendStateMessage(StateInfo(30), 0, 1));
    EXPECT_EQ(f.controller.calls.size(), 2u);
    EXPECT_EQ(f.player.GetBehaviourRange({10, 0}).m_StartIndex, 1u);
}

TEST(StateMachineBehaviourPlayer, WithoutAControllerNothingIsSent)
{
    PlayerFixture f(1);
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(10, 0, 0, 1)};
    f.controller.Indices({0});
    f.controller.hasController = false;
    EXPECT_FALSE(f.player.IsValid());
    EXPECT_FALSE(f.player.SendStateMessage(StateInfo(10), 0, 1));
    EXPECT_TRUE(f.controller.calls.empty());
    // The entry is still in the description, but the sender no longer hands the description out,
    // so the range is empty.
    EXPECT_EQ(f.player.GetBehaviourRange({10, 0}).m_Count, 0u);
}
TEST(StateMachineMessageQueue, KeepsWhatTheStepReportsAndSendsItInOrderAfterwards)
{
    PlayerFixture f(2);
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(500, 0, 0, 1), Entry(600, 1, 1, 1)};
    f.controller.Indices({0, 1});
    StateMachineMessageQueue queue(f.controller);
    EXPECT_TRUE(queue.IsValid());
    EXPECT_TRUE(queue.HasBehaviours());
    queue.QueueStateMachineMessage(500, 0, pelvaro::animation::kStateMachineMessageExit);
    queue.QueueStateMachineMessage(600, 1, pelvaro::animation::kStateMachineMessageEnter);
    // Path 700 has no range: it is queued and counted like the others, then calls nothing when
    // sent.
    queue.QueueStateMachineMessage(700, 0, pelvaro::animation::kStateMachineMessageEnter);
    EXPECT_TRUE(f.controller.calls.empty()) << "nothing runs while the step reports";
    EXPECT_EQ(queue.GetCount(), 3u);
    EXPECT_TRUE(queue.Send(f.player));
    ASSERT_EQ(f.controller.calls.size(), 2u);
    EXPECT_EQ(f.controller.calls[0].behaviour, 0);
    EXPECT_EQ(f.controller.calls[0].slot, 27);
    // Exit was reported before enter and must be sent in that order, with exit in slot 27 and
    // enter in slot 26.
    EXPECT_EQ(f.controller.calls[0].arguments.pathHash, 500);
    EXPECT_EQ(f.controller.calls[1].behaviour, 1);
    EXPECT_EQ(f.controller.calls[1].slot, 26);
    EXPECT_EQ(queue.GetCount(), 0u);
    f.controller.calls.clear();
    EXPECT_FALSE(queue.Send(f.player)) << "an empty queue sends nothing";
    EXPECT_TRUE(f.controller.calls.empty());
}

TEST(StateMachineMessageQueue, ABehaviourRemovingTheControllerDropsTheRest)
{
    PlayerFixture f(2);
    f.controller.behaviours[0].removesController = true;
    f.controller.description.m_StateMachineBehaviourRanges.entries = {Entry(500, 0, 0, 1), Entry(600, 0, 1, 1)};
    f.controller.Indices({0, 1});
    StateMachineMessageQueue queue(f.controller);
    queue.QueueStateMachineMessage(500, 0, pelvaro::animation::kStateMachineMessageEnter);
    queue.QueueStateMachineMessage(600, 0, pelvaro::animation::kStateMachineMessageEnter);
    // True for the first message, which was handled. The second finds no controller and is
    // dropped, yet it leaves the queue as well.
    EXPECT_TRUE(queue.Send(f.player));
    EXPECT_EQ(f.controller.calls.size(), 1u);
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_FALSE(queue.IsValid()) << "the evaluation stops on it";
}

TEST(StateMachineMessageQueue, WithoutBehavioursTheSinkSaysSo)
{
    PlayerFixture f(0);
    StateMachineMessageQueue queue(f.controller);
    // With no references the sink reports no behaviours but stays valid: having no behaviours is
    // not the same as having lost the controller.
    EXPECT_FALSE(queue.HasBehaviours());
    EXPECT_TRUE(queue.IsValid());
}

} // namespace
