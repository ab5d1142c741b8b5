// Behaviours and delayed calls through whole frames, in the player loop's order.
#include "Runtime/Core/Behaviours/BehaviourTestSupport.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"

#include <algorithm>

namespace
{
// A delayed call that logs its name into the fixture's log.
struct LoggedCall
{
    // Points at the fixture's m_Log, so delayed calls and script callbacks end up in one sequence
    // and the tests can compare their relative order.
    std::vector<std::string>* log;
    std::string name;
    // Raised by CountFrameCleanup, so a test can tell that the user data was given back exactly
    // once.
    int cleanups = 0;
};

// The object argument is ignored; the entry to log comes from userData, which must be the
// LoggedCall given at queueing. The function's address also serves as the key when a test cancels
// the call.
void LogDelayedCall(Object*, void* userData)
{
    auto& call = *static_cast<LoggedCall*>(userData);
    call.log->push_back(call.name);
}

void CountFrameCleanup(void* userData)
{
    ++static_cast<LoggedCall*>(userData)->cleanups;
}
} // namespace

class FrameTest : public BehaviourTest
{
protected:
    void TearDown() override
    {
        // Entries still queued point into m_Calls, so they are cleared while the fixture and its
        // members are still alive.
        GetDelayedCallManager().ClearQueue();
        BehaviourTest::TearDown();
    }

    // The default rate of 0 makes a call that runs once. The returned reference stays usable for
    // the whole test, for example to read cleanups after the frames.
    LoggedCall& QueueCall(const char* name, int32_t instanceID, uint32_t mode, float delay = 0.0f, float rate = 0.0f)
    {
        LoggedCall& call = m_Calls.emplace_back(LoggedCall{&m_Log, name});
        GetDelayedCallManager().CallDelayed(&LogDelayedCall, instanceID, &call, &CountFrameCleanup, mode, delay, rate);
        return call;
    }
    int32_t OwnerID() { return MakeGameObject("Owner").GetInstanceID(); }

    // A deque, because appending to it leaves references to earlier elements valid; the manager
    // holds their addresses as user data, which a growing vector would move.
    std::deque<LoggedCall> m_Calls;
};

TEST_F(FrameTest, ExecutionOrderMinusOneRunsBeforeFiveAndEqualOrdersInTheOrderAdded)
{
    AddScript("FiveA", 5);
    AddScript("MinusOne", -1);
    AddScript("FiveB", 5);
    m_Frames.RunFrame();
    m_Frames.RunFrame();
    // MinusOne was added second but comes first; FiveA and FiveB share order 5 and keep their
    // adding order. The second frame shows that the order holds.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"MinusOne.Update", "FiveA.Update", "FiveB.Update", "MinusOne.Update",
                                                  "FiveA.Update", "FiveB.Update"}));
}

TEST_F(FrameTest, TheFrameRunsTheDelayedCallPassesBetweenTheBehaviourManagers)
{
    AddScript("S", 0, {"FixedUpdate", "Update", "LateUpdate"});
    const int32_t owner = OwnerID();
    // The four calls are queued in the reverse of the expected order, so the log can only come out
    // right through the passes, not through queue order.
    QueueCall("end of frame", owner, kCallAtEndOfFrame, -1.0f);
    QueueCall("frame", owner, kCallInFrame);
    QueueCall("fixed step", owner, kCallInFixedStep);
    QueueCall("frame start", owner, kCallAtFrameStart, -1.0f);
    m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"frame start", "S.FixedUpdate", "fixed step", "S.Update", "frame",
                                                  "S.LateUpdate", "end of frame"}));
}

TEST_F(FrameTest, ABehaviourEnabledDuringUpdateGetsItsLateUpdateThatFrameAndItsUpdateNext)
{
    AddScript("Enabler", 0);
    UserBehaviour& late = AddScript("Late", 0, {"Update", "LateUpdate"});
    late.SetEnabled(false);
    m_Actions["Enabler.Update"] = [&late, this](UserBehaviour&) {
        m_Actions.clear();
        late.SetEnabled(true);
    };
    m_Frames.RunFrame();
    // Late joined while the Update pass was under way, so it misses that pass, but the LateUpdate
    // pass comes later and includes it.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Enabler.Update", "Late.LateUpdate"}));
    m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Enabler.Update", "Late.Update", "Late.LateUpdate"}));
}

TEST_F(FrameTest, DisablingALaterBehaviourFromAnEarlierOneSkipsAllItsUpdates)
{
    AddScript("Early", -1);
    AddScript("Later", 0, {"Update", "LateUpdate"});
    // Order -1 puts Early ahead of Later at 0, so the disabling lands before Later's Update is
    // reached, and LateUpdate is skipped too.
    m_Actions["Early.Update"] = [this](UserBehaviour&) { m_Behaviours["Later"]->SetEnabled(false); };
    m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Early.Update"}));
}

TEST_F(FrameTest, StartRunsAtTheFrameStartForABehaviourAddedBetweenFrames)
{
    AddScript("S", 0, {"Start", "FixedUpdate", "Update"});
    m_Frames.RunFrame();
    m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"S.Start", "S.FixedUpdate", "S.Update", "S.FixedUpdate", "S.Update"}));
}

TEST_F(FrameTest, AStartQueuedDuringTheBehaviourManagerRunsInTheAfterUpdatePassOfThatFrame)
{
    AddScript("Spawner", 0);
    ScriptClass& spawned = MakeScript("Spawned", -5, {"Start", "Update", "LateUpdate"});
    // The action must run only once, or the second frame would add another Spawned.
    m_Actions["Spawner.Update"] = [this, &spawned](UserBehaviour&) {
        m_Actions.clear();
        StandIn::AddScriptBehaviour(MakeGameObject("Spawned"), spawned);
    };
    m_Frames.RunFrame();
    // Order -5 gives Spawned no Update here, since it was added during that pass; Start still
    // precedes its first LateUpdate. In the next frame -5 puts its Update ahead of Spawner's.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Spawner.Update", "Spawned.Start", "Spawned.LateUpdate"}));
    m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Spawned.Update", "Spawner.Update", "Spawned.LateUpdate"}));
}

TEST_F(FrameTest, AStartIsCancelledWhenTheBehaviourLeavesBeforeIt)
{
    UserBehaviour& behaviour = AddScript("S", 0, {"Start", "Update"});
    // Disabled before any frame has run, so the pending Start must not fire; enabling it again
    // queues Start anew, and it runs once, before Update.
    behaviour.SetEnabled(false);
    m_Frames.RunFrame();
    EXPECT_TRUE(TakeLog().empty());
    behaviour.SetEnabled(true);
    m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"S.Start", "S.Update"}));
}

TEST_F(FrameTest, ANotBeforeNextFrameCallNeverRunsInTheFrameItWasQueuedIn)
{
    AddScript("Queuer", 0, {"Update", "LateUpdate"});
    const int32_t owner = OwnerID();
    m_Actions["Queuer.Update"] = [this, owner](UserBehaviour&) {
        m_Actions.erase("Queuer.Update");
        // Queued during Update, ahead of the same frame's delayed pass, so without
        // kCallNotBeforeNextFrame it could still run before Queuer.LateUpdate.
        QueueCall("next frame", owner, kCallInFrame | kCallNotBeforeNextFrame, -1.0f);
    };
    m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Queuer.Update", "Queuer.LateUpdate"}));
    m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Queuer.Update", "next frame", "Queuer.LateUpdate"}));
}

TEST_F(FrameTest, ARateOfMinusOneWithModeTenRunsOncePerFrameUntilCancelled)
{
    AddScript("S", 0, {"Update", "LateUpdate"});
    const int32_t owner = OwnerID();
    // Queued between frames, so the first frame already counts as a next one and polls: three
    // frames give three polls.
    LoggedCall& polling = QueueCall("poll", owner, kCallInFrame | kCallNotBeforeNextFrame, 0.0f, -1.0f);
    for (int frame = 0; frame < 3; ++frame)
        m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"S.Update", "poll", "S.LateUpdate", "S.Update", "poll", "S.LateUpdate",
                                                  "S.Update", "poll", "S.LateUpdate"}));
    // Owner and function pick out the call here; it is expected to go although it was queued with
    // user data and a cleanup.
    GetDelayedCallManager().CancelCallDelayed(owner, &LogDelayedCall, nullptr, nullptr);
    m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"S.Update", "S.LateUpdate"}));
    // Three runs but one cleanup: it belongs to the end of the call, not to each repeat.
    EXPECT_EQ(polling.cleanups, 1);
}

TEST_F(FrameTest, ACallOnADestroyedObjectIsDroppedAndTheFrameGoesOnUnchanged)
{
    AddScript("S", 0);
    GameObject& doomed = MakeGameObject("Doomed");
    LoggedCall& dropped = QueueCall("dropped", doomed.GetInstanceID(), kCallInFrame, 0.0f, -1.0f);
    QueueCall("kept", OwnerID(), kCallInFrame);
    // Taken off the fixture's list before destruction, so no pointer to a dead object stays there.
    // The erase relies on MakeGameObject having listed it.
    m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), &doomed));
    DestroyGameObjectHierarchy(doomed);
    m_Frames.RunFrame();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"S.Update", "kept"}));
    EXPECT_EQ(dropped.cleanups, 1);
    // The dropped call had a repeating rate of -1 yet leaves the queue with its object; the kept
    // one leaves after its single run.
    EXPECT_EQ(GetDelayedCallManager().GetQueuedCallCount(), 0u);
}
