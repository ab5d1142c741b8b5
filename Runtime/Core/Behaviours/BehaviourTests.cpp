/*
 * Exercises how behaviours join, leave and are called by the per-frame managers, on two levels.
 * The BehaviourTest cases work on whole game objects: enabling, activating or destroying changes
 * what is joined, a manager's Update runs the list, and counters or the fixture's log show who was
 * called and in what order. The BehaviourManagerTest cases take bare nodes and lists, to look at
 * slots, holes, companions and shortcuts directly. The global managers keep what earlier steps of
 * a test joined, so later runs build on earlier ones, while TakeLog empties the log and each
 * expectation covers only the runs since the last one.
 */
#include "Runtime/Core/Behaviours/BehaviourTestSupport.h"

#include <functional>
#include <vector>

#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"

TEST_F(BehaviourTest, ANewBehaviourIsEnabledAndJoinsWhenWokenOnAnActiveGameObject)
{
    // Attaching to an object that is already active is enough to join: no SetEnabled or Activate
    // call is made here.
    CountingBehaviour& behaviour = AddCounting(MakeGameObject("A"));
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ(behaviour.adds, 1);
    EXPECT_EQ(behaviour.removes, 0);
}

TEST_F(BehaviourTest, SettingTheCurrentValueNeitherJoinsNorLeaves)
{
    CountingBehaviour& behaviour = AddCounting(MakeGameObject("A"));
    behaviour.SetEnabled(true);
    EXPECT_EQ(behaviour.adds, 1);
    behaviour.SetEnabled(false);
    // The second call finds the flag already false, so removes stops at 1; a leave for each call
    // would give 2.
    behaviour.SetEnabled(false);
    EXPECT_EQ(behaviour.removes, 1);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    behaviour.SetEnabled(true);
    EXPECT_EQ(behaviour.adds, 2);
}

TEST_F(BehaviourTest, EnablingOnAnInactiveGameObjectJoinsOnlyWhenItBecomesActive)
{
    GameObject& gameObject = MakeGameObject("A");
    CountingBehaviour& behaviour = AddCounting(gameObject);
    gameObject.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(behaviour.IsAddedToManager());
    // Deactivate has already made the one removal. While the object is inactive the toggle changes
    // only what GetEnabled returns, so adds and removes both stay at 1 until Activate brings adds
    // to 2.
    behaviour.SetEnabled(false);
    behaviour.SetEnabled(true);
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_EQ(behaviour.adds, 1);
    EXPECT_EQ(behaviour.removes, 1);
    gameObject.Activate();
    EXPECT_TRUE(behaviour.IsAddedToManager());
    EXPECT_EQ(behaviour.adds, 2);
}

TEST_F(BehaviourTest, ADisabledBehaviourStaysOutWhenItsGameObjectIsActivated)
{
    GameObject& gameObject = MakeGameObject("A");
    CountingBehaviour& behaviour = AddCounting(gameObject);
    behaviour.SetEnabled(false);
    // The behaviour left when it was disabled, so deactivating finds nothing to remove and removes
    // stays 1. Activating must then look at the enabled flag and not join whatever is attached.
    gameObject.Deactivate(kNormalDeactivate);
    gameObject.Activate();
    EXPECT_FALSE(behaviour.IsAddedToManager());
    EXPECT_EQ(behaviour.adds, 1);
    EXPECT_EQ(behaviour.removes, 1);
}

TEST_F(BehaviourTest, LowerExecutionOrdersRunFirstAndEqualOrdersInTheOrderAdded)
{
    // Added as 5, -1, 5, 0: a negative order runs before zero, and the tie at 5 goes to the one
    // added first.
    AddScript("Five", 5);
    AddScript("MinusOne", -1);
    AddScript("OtherFive", 5);
    AddScript("Zero", 0);
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"MinusOne.Update", "Zero.Update", "Five.Update", "OtherFive.Update"}));
}

TEST_F(BehaviourTest, EachManagerCallsItsOwnOperationOnlyOnBehavioursWithTheMethod)
{
    AddScript("All", 0, {"Update", "FixedUpdate", "LateUpdate"});
    AddScript("LateOnly", 0, {"LateUpdate"});
    GetFixedBehaviourManager().Update();
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    // Neither class has a method for this manager, so its run adds nothing to the log. An entry
    // after LateOnly.LateUpdate would mean that a behaviour had joined a list without having the
    // method.
    GetUpdateManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"All.FixedUpdate", "All.Update", "All.LateUpdate", "LateOnly.LateUpdate"}));
}

TEST_F(BehaviourTest, DisablingALaterBehaviourFromAnEarlierOneSkipsIt)
{
    AddScript("First", 0);
    AddScript("Second", 0);
    AddScript("Third", 0);
    // Second is joined but not yet reached when this runs, so its leaving must not stop the walk
    // from getting to Third.
    m_Actions["First.Update"] = [this](UserBehaviour&) { m_Behaviours["Second"]->SetEnabled(false); };
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"First.Update", "Third.Update"}));
}

TEST_F(BehaviourTest, DisablingAndReEnablingALaterBehaviourMovesItToTheNextRunAtTheEndOfItsOrder)
{
    AddScript("First", 0);
    AddScript("Second", 0);
    AddScript("Third", 0);
    AddScript("Later", 1);
    // Off and on again is a leave and a new join: Second gives up its place between First and
    // Third. The join waits for the next run, where Second comes after Third but still before
    // Later, whose order is 1.
    m_Actions["First.Update"] = [this](UserBehaviour&) {
        m_Behaviours["Second"]->SetEnabled(false);
        m_Behaviours["Second"]->SetEnabled(true);
    };
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"First.Update", "Third.Update", "Later.Update"}));
    // Left in place, First's action would make Second leave and rejoin in the next run as well,
    // and its call would be put off once more.
    m_Actions.clear();
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"First.Update", "Third.Update", "Second.Update", "Later.Update"}));
}

TEST_F(BehaviourTest, ABehaviourAddedDuringARunWaitsForTheNextRunWhateverItsOrder)
{
    AddScript("First", 0);
    // Only the script class is made here; its behaviour is created inside the run. The reference
    // stays valid because m_Scripts is a deque, whose emplace_back does not move existing
    // elements.
    ScriptClass& early = MakeScript("Early", -5);
    m_Actions["First.Update"] = [this, &early](UserBehaviour&) {
        m_Actions.clear();
        StandIn::AddScriptBehaviour(MakeGameObject("Early"), early);
    };
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"First.Update"}));
    // Now -5 sorts before 0, so Early comes first although it joined last.
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Early.Update", "First.Update"}));
}

TEST_F(BehaviourTest, ABehaviourMayDisableItselfWhileItIsCalled)
{
    AddScript("Self", 0);
    AddScript("Next", 0);
    // Self leaves while its own call is still on the stack. Next is called in that run all the
    // same, and the second run has only Next, which makes two Next entries in the log.
    m_Actions["Self.Update"] = [](UserBehaviour& self) { self.SetEnabled(false); };
    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Self.Update", "Next.Update", "Next.Update"}));
}

TEST_F(BehaviourTest, ABehaviourDestroyedDuringARunIsNotCalledAndTheRunGoesOn)
{
    AddScript("First", 0);
    UserBehaviour& doomed = AddScript("Doomed", 0);
    AddScript("Third", 0);
    // The component is taken off its owner before it is destroyed, so the owner that TearDown
    // destroys later no longer lists it. The pointer in m_Behaviours dangles from here on and must
    // not be used.
    m_Actions["First.Update"] = [&doomed](UserBehaviour&) {
        Kolvi::GameObject& owner = doomed.GetGameObject();
        owner.RemoveComponentAtIndex(owner.GetComponentIndex(&doomed));
        Object::DestroySingle(&doomed);
    };
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"First.Update", "Third.Update"}));
}

TEST_F(BehaviourTest, ChangesMadeByACallReachOnlyTheBehavioursNotYetCalled)
{
    // One change made from inside a call, with the logs of two runs: the one it happens in and the
    // one after it.
    struct Case
    {
        const char* name;
        // Run once by First's Update; First, Second and Third joined in that order.
        std::function<void()> action;
        std::vector<std::string> firstRun;
        // No action is left by then, so this shows what the change left in the list and in which
        // order.
        std::vector<std::string> secondRun;
    };
    // Looks the behaviour up by name when called, so it reaches the one made for the current case.
    // The map entry dangles afterwards until AddScript overwrites it in the next case.
    const auto destroy = [this](const char* name) {
        UserBehaviour& behaviour = *m_Behaviours[name];
        GameObject& owner = behaviour.GetGameObject();
        owner.RemoveComponentAtIndex(owner.GetComponentIndex(&behaviour));
        Object::DestroySingle(&behaviour);
    };
    const Case cases[] = {
        {"destroys itself", [&] { destroy("First"); }, {"First.Update", "Second.Update", "Third.Update"},
         {"Second.Update", "Third.Update"}},
        {"destroys the two after it",
         [&] {
             // With both gone before their turn, the rest of this run consists of holes only and
             // must end quietly.
             destroy("Second");
             destroy("Third");
         },
         {"First.Update"}, {"First.Update"}},
        {"disables itself and the last one",
         [this] {
             // First has already been called, so its leaving shows only in the second run; Third
             // has not, so it is missing from both.
             m_Behaviours["First"]->SetEnabled(false);
             m_Behaviours["Third"]->SetEnabled(false);
         },
         {"First.Update", "Second.Update"}, {"Second.Update"}},
        {"disables and enables itself",
         [this] {
             // The new join waits for the next run, so First is not called twice in this one;
             // afterwards it has moved from the front of the order to its end.
             m_Behaviours["First"]->SetEnabled(false);
             m_Behaviours["First"]->SetEnabled(true);
         },
         {"First.Update", "Second.Update", "Third.Update"}, {"Second.Update", "Third.Update", "First.Update"}},
        {"runs the list again: that run calls what this one called so far", [] { GetBehaviourManager().Update(); },
         {"First.Update", "First.Update", "Second.Update", "Third.Update"},
         {"First.Update", "Second.Update", "Third.Update"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // IDs are kept instead of pointers because an action may destroy some of these behaviours
        // before the cleanup at the end of the case.
        std::vector<int32_t> joined;
        for (const char* name : {"First", "Second", "Third"})
            joined.push_back(AddScript(name, 0).GetInstanceID());
        // The table is cleared before the action runs. In the case that runs the list again, the
        // inner run calls First once more, and an action still in the table would start run after
        // run without end.
        m_Actions["First.Update"] = [this, &test](UserBehaviour&) {
            m_Actions.clear();
            test.action();
        };
        GetBehaviourManager().Update();
        EXPECT_EQ(TakeLog(), test.firstRun);
        GetBehaviourManager().Update();
        EXPECT_EQ(TakeLog(), test.secondRun);
        // The survivors leave the lists here; otherwise they would be called in the next case too
        // and log under the same names. The lookup gives null for a destroyed behaviour, which is
        // then skipped.
        for (int32_t instanceID : joined)
            if (auto* behaviour = static_cast<UserBehaviour*>(LookUpLiveObject(instanceID)))
                behaviour->SetEnabled(false);
    }
}

TEST_F(BehaviourTest, RunsStartedFromTwoCallsOfOneRunEachCallWhatWasCalledBeforeThem)
{
    AddScript("First", 0);
    AddScript("Second", 0);
    AddScript("Third", 0);
    UserBehaviour& doomed = AddScript("Doomed", 0);
    // Makes the named method start one inner run. The entry is erased first because that inner run
    // calls the same method again. The fixture runs a copy of the action, so the captured key
    // outlives the erase.
    const auto runAgainOnce = [this](const std::string& key) {
        m_Actions[key] = [this, key](UserBehaviour&) {
            m_Actions.erase(key);
            GetBehaviourManager().Update();
        };
    };
    runAgainOnce("First.Update");
    runAgainOnce("Second.Update");
    // Third destroys the one after it: a hole in what is left of the outer run.
    m_Actions["Third.Update"] = [this, &doomed](UserBehaviour&) {
        m_Actions.erase("Third.Update");
        Kolvi::GameObject& owner = doomed.GetGameObject();
        owner.RemoveComponentAtIndex(owner.GetComponentIndex(&doomed));
        Object::DestroySingle(&doomed);
    };
    GetBehaviourManager().Update();
    // First is called and its inner run covers First alone; Second is called and its inner run
    // covers First and Second; then Third is called and removes Doomed. That is 1 + 1 + 1 + 2 + 1
    // = 6 entries.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"First.Update", "First.Update", "Second.Update", "First.Update",
                                                   "Second.Update", "Third.Update"}));
    // All actions have erased themselves, so a plain run shows that the inner runs left the order
    // as it was and that Doomed is gone.
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"First.Update", "Second.Update", "Third.Update"}));
}

TEST_F(BehaviourTest, DeactivatingTheGameObjectLeavesTheListsAndActivatingRejoinsAtTheEnd)
{
    AddScript("First", 0);
    AddScript("Second", 0);
    GameObject& first = m_Behaviours["First"]->GetGameObject();
    first.Deactivate(kNormalDeactivate);
    EXPECT_FALSE(m_Behaviours["First"]->IsAddedToManager());
    GetBehaviourManager().Update();
    // Activating is a new join, not a return to the old place: the run before it logs Second
    // alone, the run after it Second and then First.
    first.Activate();
    GetBehaviourManager().Update();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Second.Update", "Second.Update", "First.Update"}));
}

TEST(BehaviourManagerTest, RemovingANodeInNoListDoesNothing)
{
    UpdateListNode node(nullptr);
    // The call gets no manager, only the node, so the node itself has to tell that there is no
    // list to leave.
    BaseBehaviourManager::RemoveBehaviour(node);
    EXPECT_FALSE(node.IsLinked());
}

namespace
{
// The nodes a walk over the list would reach, in order.
std::vector<const UpdateListNode*> LiveNodes(const UpdateList& list)
{
    std::vector<const UpdateListNode*> nodes;
    // SlotCount includes holes, the slots whose node is null because their entry has left, so it
    // can be larger than the number of nodes returned.
    for (size_t i = 0; i < list.SlotCount(); ++i)
        if (list.SlotAt(i).node)
            nodes.push_back(list.SlotAt(i).node);
    return nodes;
}
} // namespace

TEST(BehaviourManagerTest, AddingANodeAgainMovesItToTheEndOfItsOrder)
{
    UpdateListNode first(nullptr);
    UpdateListNode second(nullptr);
    UpdateList list;
    list.PushBack(first);
    list.PushBack(second);
    // Pushing a node that is already in the list moves it instead of entering it twice. Here
    // second stays last, and the next push puts first behind it.
    list.PushBack(second);
    list.PushBack(first);
    EXPECT_EQ(LiveNodes(list), (std::vector<const UpdateListNode*>{&second, &first}));
    UpdateList other;
    // Joining another list takes the node out of its present one, so a node is in one list at
    // most.
    other.PushBack(second);
    EXPECT_EQ(LiveNodes(list), (std::vector<const UpdateListNode*>{&first}));
    EXPECT_EQ(LiveNodes(other), (std::vector<const UpdateListNode*>{&second}));
}

TEST(BehaviourManagerTest, LeavingDuringAWalkKeepsTheSlotsAndTheWalksEndClosesTheHoles)
{
    UpdateListNode nodes[6];
    UpdateList list;
    for (UpdateListNode& node : nodes)
        list.PushBack(node);
    list.BeginWalk();
    // They leave out of order and open holes at the front (0, 1) and in the middle (3, 4); only
    // nodes 2 and 5 remain, at their old indices.
    for (int leaving : {4, 0, 1, 3})
        nodes[leaving].Unlink();
    EXPECT_EQ(list.SlotCount(), 6u) << "a walk's slots stay where they are";
    EXPECT_EQ(list.SlotAt(2).node, &nodes[2]);
    EXPECT_EQ(list.SlotAt(5).node, &nodes[5]);
    // Ending the walk squeezes out the four holes: six slots become two, and nodes 2 and 5 move to
    // slots 0 and 1.
    list.EndWalk();
    EXPECT_EQ(list.SlotCount(), 2u);
    EXPECT_EQ(LiveNodes(list), (std::vector<const UpdateListNode*>{&nodes[2], &nodes[5]}));
    // The nodes know their new places: leaving and joining again after the move still work.
    nodes[5].Unlink();
    list.PushBack(nodes[0]);
    EXPECT_EQ(LiveNodes(list), (std::vector<const UpdateListNode*>{&nodes[2], &nodes[0]}));
}

// A walk fetches each entry's companion ahead: it must stay with its node wherever the node moves.
TEST(BehaviourManagerTest, ACompanionStaysWithItsNodeThroughHolesAndMoves)
{
    UpdateListNode nodes[5];
    int companions[5] = {};
    UpdateList list;
    for (int i = 0; i < 5; ++i)
        list.PushBack(nodes[i], &companions[i]);
    // Checks each slot: a live entry must have the companion with the same index as its node, and
    // the live indices must come in the expected order. The index is the node's offset in the
    // nodes array, so only lists of those nodes can be checked.
    const auto expectPairs = [&](const UpdateList& held, std::vector<int> expected) {
        std::vector<int> found;
        for (size_t slot = 0; slot < held.SlotCount(); ++slot)
        {
            const UpdateListEntry& entry = held.SlotAt(slot);
            if (!entry.node)
            {
                EXPECT_EQ(entry.companion, nullptr) << "a hole keeps no companion";
                continue;
            }
            const int index = int(entry.node - nodes);
            EXPECT_EQ(entry.companion, &companions[index]) << "node " << index;
            found.push_back(index);
        }
        EXPECT_EQ(found, expected);
    };
    list.BeginWalk();
    nodes[1].Unlink();
    expectPairs(list, {0, 2, 3, 4});
    UpdateList running;
    // The 2 is a slot index, not a count of live nodes. With the hole at slot 1, slots 2 to 4 hold
    // nodes 2, 3 and 4; these move over and node 0 alone stays.
    running.TakeFrom(list, 2);
    list.EndWalk();
    expectPairs(list, {0});
    expectPairs(running, {2, 3, 4});
    // Here the 2 is a count: the first two entries, nodes 2 and 3, go to the end of the list and
    // node 4 stays behind.
    list.TakeFirstOf(running, 2);
    expectPairs(list, {0, 2, 3});
    expectPairs(running, {4});
    // Joining again takes the companion given then.
    list.PushBack(nodes[4]);
    EXPECT_EQ(list.SlotAt(list.SlotCount() - 1).companion, nullptr);
}

// A shortcut stands for its behaviour's call: it goes with its node through holes and moves, and
// joining a list again (or a node in no list) has none.
TEST(BehaviourManagerTest, AShortcutStaysWithItsNodeThroughMovesAndJoiningDropsIt)
{
    // Not called in this test; only its address is compared. A lambda without captures converts to
    // the plain function pointer needed here.
    const FrameCallShortcut shortcut = [](Behaviour&, const void*, const void*) {};
    UpdateListNode nodes[4];
    int arguments[4] = {};
    UpdateList list;
    for (UpdateListNode& node : nodes)
        list.PushBack(node);
    // Only nodes 1 and 3 get one, so a shortcut that slipped to a neighbour during a move would
    // show up.
    for (int i : {1, 3})
        nodes[i].SetShortcut(shortcut, &arguments[i]);
    // Compares the nodes that carry a shortcut with the expected ones. Live nodes without one are
    // passed over, so the expected list does not name everything held.
    const auto expectShortcuts = [&](const UpdateList& held, std::vector<int> withShortcut) {
        std::vector<int> found;
        for (size_t slot = 0; slot < held.SlotCount(); ++slot)
            if (const UpdateListEntry& entry = held.SlotAt(slot); entry.node && entry.shortcut)
            {
                const int index = int(entry.node - nodes);
                EXPECT_EQ(entry.shortcut, shortcut);
                EXPECT_EQ(entry.shortcutArgument, &arguments[index]) << "node " << index;
                found.push_back(index);
            }
            else if (!entry.node)
                EXPECT_EQ(entry.shortcut, nullptr) << "a hole keeps no shortcut";
        EXPECT_EQ(found, withShortcut);
    };
    list.BeginWalk();
    nodes[0].Unlink();
    expectShortcuts(list, {1, 3});
    UpdateList running;
    running.TakeFrom(list, 2);
    list.EndWalk();
    expectShortcuts(list, {1});
    expectShortcuts(running, {3});
    list.TakeFirstOf(running, 2);
    expectShortcuts(list, {1, 3});
    // Node 1 joins again and loses its shortcut, while node 3, which was only moved between lists,
    // keeps its own.
    list.PushBack(nodes[1]);
    expectShortcuts(list, {3});
    // A null shortcut clears the entry's, even when an argument comes with it.
    nodes[3].SetShortcut(nullptr, &arguments[3]);
    expectShortcuts(list, {});
    // Node 0 left during the walk and is in no list. Setting a shortcut neither links it nor is
    // remembered for the join below.
    nodes[0].SetShortcut(shortcut, &arguments[0]);
    EXPECT_FALSE(nodes[0].IsLinked());
    list.PushBack(nodes[0]);
    expectShortcuts(list, {});
}

namespace
{
// The companion and argument of each call, in call order. It is a global because a plain function
// pointer cannot capture, so a test has to clear it before counting.
std::vector<std::pair<const void*, const void*>> g_ShortcutCalls;
void RecordShortcutCall(Behaviour&, const void* companion, const void* argument)
{
    g_ShortcutCalls.emplace_back(companion, argument);
}
} // namespace

// A run calls an entry's shortcut with its companion and argument in the behaviour's place, in
// the list's order, and a behaviour that leaves before its turn is called neither way.
TEST_F(BehaviourTest, ARunCallsAShortcutInItsBehavioursPlace)
{
    CountingBehaviour& first = AddCounting(MakeGameObject("First"));
    CountingBehaviour& second = AddCounting(MakeGameObject("Second"));
    CountingBehaviour& third = AddCounting(MakeGameObject("Third"));
    GetBehaviourManager().Update();
    ASSERT_EQ(first.updates + second.updates + third.updates, 3);
    int argument = 0;
    g_ShortcutCalls.clear();
    first.UpdateNode().SetShortcut(&RecordShortcutCall, &argument);
    GetBehaviourManager().Update();
    EXPECT_EQ(first.updates, 1) << "the shortcut stands for the call";
    EXPECT_EQ(second.updates, 2);
    EXPECT_EQ(third.updates, 2);
    ASSERT_EQ(g_ShortcutCalls.size(), 1u);
    // CountingBehaviour joins with only a node and an order, so its entry has no companion and the
    // shortcut receives null.
    EXPECT_EQ(g_ShortcutCalls[0].first, nullptr);
    EXPECT_EQ(g_ShortcutCalls[0].second, &argument);
    third.UpdateNode().SetShortcut(&RecordShortcutCall, &argument);
    // This runs in Second's update, before Third's turn. Only First's shortcut is then called,
    // which takes the count from 1 to 2.
    second.onUpdate = [&third] { third.SetEnabled(false); };
    GetBehaviourManager().Update();
    EXPECT_EQ(second.updates, 3);
    EXPECT_EQ(g_ShortcutCalls.size(), 2u) << "the third left before its turn";
    // Left in place, this would disable Third again in the next run before its turn.
    second.onUpdate = nullptr;
    third.SetEnabled(true);
    GetBehaviourManager().Update();
    EXPECT_EQ(g_ShortcutCalls.size(), 3u) << "the first keeps its shortcut";
    EXPECT_EQ(third.updates, 3) << "joining again dropped its shortcut";
}

TEST(BehaviourManagerTest, LeavingBetweenWalksInAnyOrderKeepsTheOthersInOrder)
{
    constexpr int kCount = 64;
    // Sized once and not grown afterwards: the list holds the addresses of the nodes, so they must
    // not move while linked.
    std::vector<UpdateListNode> nodes(kCount);
    UpdateList list;
    for (UpdateListNode& node : nodes)
        list.PushBack(node);
    std::vector<const UpdateListNode*> expected;
    for (int i = 0; i < kCount; ++i)
        if (i % 3 != 1)
            expected.push_back(&nodes[size_t(i)]);
    // Of the 64 nodes, the 21 with i % 3 == 1 leave (1, 4, up to 61), which keeps 43.
    for (int i = kCount - 1; i >= 0; --i)
        if (i % 3 == 1)
            nodes[size_t(i)].Unlink();
    EXPECT_EQ(LiveNodes(list), expected);
    // Every other one leaves from the front, then the rest from the back: the holes close on the
    // way and no node loses its place.
    for (size_t i = 0; i < expected.size(); i += 2)
        const_cast<UpdateListNode*>(expected[i])->Unlink();
    // The condition tests i before lowering it, so the body sees 42 down to 0 and no wrapped
    // unsigned index.
    for (size_t i = expected.size(); i-- > 0;)
    {
        UpdateListNode& node = *const_cast<UpdateListNode*>(expected[i]);
        // Entries with an odd index are still linked. The even ones left in the loop above, so for
        // them the Unlink below runs on a node in no list and must do nothing.
        if (i % 2)
        {
            EXPECT_TRUE(node.IsLinked());
        }
        node.Unlink();
        EXPECT_FALSE(node.IsLinked());
    }
    EXPECT_TRUE(list.IsEmpty());
    // An empty list may still keep one hole, so IsEmpty and not SlotCount tells whether nodes are
    // left.
    EXPECT_LE(list.SlotCount(), 1u);
}

TEST(BehaviourManagerTest, FreeingAManagerDetachesTheNodesItStillHolds)
{
    // The nodes outlive the manager, so its destructor has to unlink them; otherwise they would
    // still refer to freed lists.
    UpdateListNode first(nullptr);
    UpdateListNode second(nullptr);
    {
        BehaviourManager manager;
        manager.AddBehaviour(first, 3);
        manager.AddBehaviour(second, -2);
        EXPECT_TRUE(first.IsLinked());
    }
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
    // A node that still thought itself linked would reach into the freed manager here.
    BaseBehaviourManager::RemoveBehaviour(first);
}

TEST_F(BehaviourTest, TheHierarchyStateVersionMovesWithEveryChangeAWalkOverTheHierarchyCanSee)
{
    GameObject& parent = MakeGameObject("Parent");
    GameObject& other = MakeGameObject("Other");
    GameObject& child = MakeGameObject("Child");
    child.QueryTransform()->SetParent(parent.QueryTransform());
    CountingBehaviour& behaviour = AddCounting(child);
    // Set by the first change and used by the second.
    CountingBehaviour* added = nullptr;

    struct Change
    {
        const char* name;
        std::function<void()> make;
        bool moves;
    };
    // The rows build on one another, so their order matters. For example, "the same enabled state"
    // sets false again and counts as no change only because "disabled while inactive" left the
    // flag false.
    const Change changes[] = {
        {"a component added", [&] { added = &AddCounting(child); }, true},
        {"a component removed",
         [&] {
             child.RemoveComponentAtIndex(child.GetComponentIndex(added));
             Object::DestroySingle(added);
         },
         true},
        {"a behaviour disabled", [&] { behaviour.SetEnabled(false); }, true},
        {"a behaviour enabled", [&] { behaviour.SetEnabled(true); }, true},
        {"the parent deactivated", [&] { parent.SetActive(false); }, true},
        {"the parent activated", [&] { parent.SetActive(true); }, true},
        {"the object deactivated", [&] { child.SetActive(false); }, true},
        {"disabled while inactive", [&] { behaviour.SetEnabled(false); }, true},
        {"the object activated", [&] { child.SetActive(true); }, true},
        {"a new parent", [&] { child.QueryTransform()->SetParent(other.QueryTransform()); }, true},
        {"no parent", [&] { child.QueryTransform()->SetParent(nullptr); }, true},
        {"a parent again", [&] { child.QueryTransform()->SetParent(parent.QueryTransform()); }, true},
        {"an object destroyed", [&] { DestroyGameObjectHierarchy(CreateGameObject("Gone", {"Transform"})); }, true},
        // What no walk over the hierarchy reads leaves it.
        {"renamed", [&] { child.SetName("Renamed"); }, false},
        {"moved", [&] { child.QueryTransform()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f)); }, false},
        {"another layer", [&] { child.SetLayer(5); }, false},
        {"the same enabled state", [&] { behaviour.SetEnabled(false); }, false},
        {"the same active state", [&] { child.SetActive(true); }, false},
        {"the same parent", [&] { child.QueryTransform()->SetParent(parent.QueryTransform()); }, false},
    };
    // The setup above may already have moved the version, so the changes are measured from its
    // present value and not from a fixed start.
    std::vector<uint64_t> seen = {Kolvi::GetHierarchyStateVersion()};
    EXPECT_NE(seen.back(), 0u);
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.name);
        change.make();
        const uint64_t now = Kolvi::GetHierarchyStateVersion();
        if (!change.moves)
        {
            EXPECT_EQ(now, seen.back());
            continue;
        }
        // The numbers in seen rise strictly, so being above the last one is enough to differ from
        // all of them.
        EXPECT_GT(now, seen.back()) << "never a number seen before";
        seen.push_back(now);
    }
    EXPECT_GT(child.GetComponentSetVersion(), 0u);
    EXPECT_LE(child.GetComponentSetVersion(), Kolvi::GetHierarchyStateVersion()) << "taken from the one count";
}
