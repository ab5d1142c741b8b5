#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Testing/FrameDriver.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Shared by the free functions below, which are plain function pointers and cannot reach the
// fixture. SetUp empties it so that nothing logged by an earlier test's TearDown leaks into the
// next one.
std::vector<std::string> g_Log;

// One queued call's user data: its name, and what its callback should do besides logging.
struct Call
{
    std::string name;
    int cleanups = 0;
    // Both LogCall and LogCleanup run this, so with that pair a call made once runs its action
    // twice. An action that must act once has to disarm itself.
    void (*action)(Call&) = nullptr;
    DelayedCallManager* manager = nullptr;
    // Zero means no owner yet: Queue then makes a new object for the call. Set it beforehand to
    // put several calls on one object.
    int32_t instanceID = 0;
    Call* other = nullptr;
};

// The name is logged before the action runs, so whatever the action causes, such as the clean-up
// of a call it cancels, appears after it in the log.
void LogCall(Object*, void* userData)
{
    Call& call = *static_cast<Call*>(userData);
    g_Log.push_back(call.name);
    if (call.action)
        call.action(call);
}

void OtherCallback(Object*, void* userData)
{
    g_Log.push_back("other " + static_cast<Call*>(userData)->name);
}

void CountCleanup(void* userData)
{
    ++static_cast<Call*>(userData)->cleanups;
}

// The count goes up and the line is logged before the action, so a clean-up that cancels further
// calls still comes first in the log.
void LogCleanup(void* userData)
{
    Call& call = *static_cast<Call*>(userData);
    ++call.cleanups;
    g_Log.push_back("cleanup " + call.name);
    if (call.action)
        call.action(call);
}

// Accepts whatever it is asked about and logs the question, which makes the order of a cancel's
// walk over the owner's calls visible.
int32_t LogMatch(void* userData, void*)
{
    g_Log.push_back("match " + static_cast<Call*>(userData)->name);
    return 1;
}

// For asking only. The answer 2 has bit 0 clear, so IsCallQueued takes it as no, but it is
// non-zero, so CancelCallDelayed would take it as yes and remove the owner's other calls with that
// callback too.
int32_t MatchSameCall(void* userData, void* matchData)
{
    return userData == matchData ? 1 : 2;
}

// Answers 0 for other data, which both the cancel and the query read as no, so this one can pick
// out a single call for cancelling.
int32_t MatchOnlyThisCall(void* userData, void* matchData)
{
    return userData == matchData ? 1 : 0;
}
} // namespace

class DelayedCallTest : public ::testing::Test
{
protected:
    void SetUp() override { g_Log.clear(); }
    // The clear comes first, while the owners still exist and the Call records are still alive:
    // on-clear callbacks need a live object, and the clean-ups write into the records. Members are
    // destroyed only after TearDown returns.
    void TearDown() override
    {
        m_Manager.ClearQueue();
        for (Kolvi::GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
    }

    // The object stays listed for TearDown to destroy. A test that destroys one itself must also
    // take it off the list, or it would be destroyed twice.
    int32_t MakeObject()
    {
        m_Objects.push_back(&CreateGameObject("Owner", {}));
        return m_Objects.back()->GetInstanceID();
    }
    // Always uses LogCall with CountCleanup, so clean-ups of calls queued this way are counted but
    // leave no line in the log. Tests that need the clean-up order call CallDelayed directly with
    // LogCleanup.
    void Queue(Call& call, uint32_t mode, float delay = 0.0f, float rate = 0.0f)
    {
        if (!call.instanceID)
            call.instanceID = MakeObject();
        call.manager = &m_Manager;
        m_Manager.CallDelayed(&LogCall, call.instanceID, &call, &CountCleanup, mode, delay, rate);
    }
    // Leaves the log empty, so each comparison covers only what happened since the previous take.
    std::vector<std::string> TakeLog() { return std::exchange(g_Log, {}); }
    // Owned by the fixture: the queue's clean-ups may run after the test body (TearDown).
    Call& MakeCall(const char* name) { return m_Calls.emplace_back(Call{name}); }

    ObjectModelEnvironment m_Environment;
    FrameDriver m_Frames;
    // Refers into m_Frames, so it must stay declared after it: members are initialised in the
    // order of declaration.
    TimeManagerStandIn& m_Time = m_Frames.GetTime();
    DelayedCallManager& m_Manager = GetDelayedCallManager();
    std::vector<Kolvi::GameObject*> m_Objects;
    // A deque because adding at its end leaves references to earlier elements valid. The queue
    // keeps the addresses of these records as user data, and a growing vector would move them.
    std::deque<Call> m_Calls;
};

TEST_F(DelayedCallTest, CallsDueAtTheSameTimeRunInTheOrderQueued)
{
    Call& first = MakeCall("first");
    Call& second = MakeCall("second");
    Call& third = MakeCall("third");
    Queue(first, kCallInFrame, 1.0f);
    Queue(second, kCallInFrame);
    Queue(third, kCallInFrame, 1.0f);
    // One second on, all three are due. The keys compare by due time first, so "second" leads
    // although it was queued between the others; "first" and "third" share a due time and fall
    // back to their sequence numbers.
    m_Time.frameTime = 1.0;
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"second", "first", "third"}));
    EXPECT_EQ(first.cleanups + second.cleanups + third.cleanups, 3);
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 0u);
}

TEST_F(DelayedCallTest, ARunLeavesCallsThatAreNotDueOrNotInItsMask)
{
    Call& later = MakeCall("later");
    Call& fixed = MakeCall("fixed");
    Queue(later, kCallInFrame, 0.5f);
    Queue(fixed, kCallInFixedStep);
    // Each call fails one condition: "later" is in a queue the mask names but is due half a second
    // from now, while "fixed" has no delay but its mode shares no bit with the mask.
    m_Manager.Update(kCallInFrame);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 2u);
    EXPECT_EQ(later.cleanups + fixed.cleanups, 0);
}

TEST_F(DelayedCallTest, ACallQueuedByACallbackWaitsForTheNextRun)
{
    Call& second = MakeCall("second");
    Call& first = MakeCall("first");
    first.other = &second;
    first.action = [](Call& self) {
        // The new call is due at once, yet the run must not reach it. With a run under way, Insert
        // sets it aside in m_QueuedInRun, and it joins its mode's queue only when the outermost
        // run ends.
        self.manager->CallDelayed(&LogCall, self.instanceID, self.other, &CountCleanup, kCallInFrame, 0.0f, 0.0f);
    };
    Queue(first, kCallInFrame);
    second.instanceID = first.instanceID;
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"first"}));
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"second"}));
}

TEST_F(DelayedCallTest, ACallWhoseObjectIsGoneRunsOnlyItsCleanupOnce)
{
    Call& orphan = MakeCall("orphan");
    Queue(orphan, kCallInFrame);
    // The record stays queued when its owner dies. The next run looks the object up, finds none,
    // removes the record and runs the clean-up alone; the second run shows that this happens once.
    DestroyGameObjectHierarchy(*m_Objects.back());
    m_Objects.pop_back();
    m_Manager.Update(kCallInFrame);
    m_Manager.Update(kCallInFrame);
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(orphan.cleanups, 1);
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 0u);
}

TEST_F(DelayedCallTest, CancellingTheNextCallFromACallbackKeepsTheRunGoing)
{
    Call& first = MakeCall("first");
    Call& second = MakeCall("second");
    Call& third = MakeCall("third");
    first.other = &second;
    // The cancelled call is the one the run would take next. MakeDueCalls looks for the earliest
    // front afresh after each call instead of keeping an iterator to the following record, so it
    // goes on with "third".
    first.action = [](Call& self) {
        self.manager->CancelCallDelayed(self.other->instanceID, &LogCall, nullptr, nullptr);
    };
    Queue(first, kCallInFrame);
    Queue(second, kCallInFrame);
    Queue(third, kCallInFrame);
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"first", "third"}));
    EXPECT_EQ(second.cleanups, 1);
}

TEST_F(DelayedCallTest, ACallbackMayCancelItsOwnRepeatingCall)
{
    Call& repeating = MakeCall("repeating");
    // The callback can find its own call because the repeat is inserted before the callback runs.
    // The cancel then removes that repeat and runs the clean-up, the only one, since a run does
    // not clean up a repeating call whose object is alive.
    repeating.action = [](Call& self) { self.manager->CancelCallDelayed(self.instanceID, &LogCall, nullptr, nullptr); };
    Queue(repeating, kCallInFrame, 0.0f, 1.0f);
    m_Manager.Update(kCallInFrame);
    m_Time.frameTime = 5.0;
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"repeating"}));
    EXPECT_EQ(repeating.cleanups, 1);
}

// Calls of one owner: cancelling and asking find them through the owner's index, so the index
// must follow every insert, repeat and removal, and still meet them in queue order.
TEST_F(DelayedCallTest, AnOwnersCallsAreCancelledInQueueOrderAfterRunsAndRepeats)
{
    const int32_t owner = MakeObject();
    Call& late = MakeCall("late");
    Call& early = MakeCall("early");
    Call& repeating = MakeCall("repeating");
    Call& tie = MakeCall("tie");
    // Queued with delays 3, 1, 0 and 3, so the owner's list cannot simply grow at its end. After
    // the run the repeat due at 2 has to be linked between "early" at 1 and "late" at 3, and "tie"
    // stays behind "late" by its later sequence number.
    m_Manager.CallDelayed(&LogCall, owner, &late, &LogCleanup, kCallInFrame, 3.0f, 0.0f);
    m_Manager.CallDelayed(&LogCall, owner, &early, &LogCleanup, kCallInFrame, 1.0f, 0.0f);
    m_Manager.CallDelayed(&LogCall, owner, &repeating, &LogCleanup, kCallInFrame, 0.0f, 2.0f);
    m_Manager.CallDelayed(&LogCall, owner, &tie, &LogCleanup, kCallInFrame, 3.0f, 0.0f);
    m_Manager.Update(kCallInFrame); // the repeating call runs and moves to 2
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"repeating"}));
    EXPECT_TRUE(m_Manager.IsCallQueued(owner, &LogCall, &MatchSameCall, &tie));

    m_Manager.CancelCallDelayed(owner, &LogCall, &LogMatch, nullptr);
    // All the match lines precede all the clean-up lines: the cancel first walks the list and
    // removes what matches, and only then runs the clean-ups.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"match early", "match repeating", "match late", "match tie",
                                                   "cleanup early", "cleanup repeating", "cleanup late",
                                                   "cleanup tie"}));
    EXPECT_FALSE(m_Manager.IsCallQueued(owner, &LogCall, nullptr, nullptr));
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 0u);

    // The owner's index is gone with its last call; a new call starts it again.
    Call& again = MakeCall("again");
    m_Manager.CallDelayed(&LogCall, owner, &again, &LogCleanup, kCallInFrame, 0.0f, 0.0f);
    EXPECT_TRUE(m_Manager.IsCallQueued(owner, &LogCall, nullptr, nullptr));
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"again", "cleanup again"}));
}

// Enough owners that the owner table grows several times while calls are queued, each owner's
// calls queued out of due order; cancelled owners' links are taken again by later calls.
TEST_F(DelayedCallTest, ManyOwnersKeepTheirOwnCallsInQueueOrderAsTheIndexGrowsAndIsReused)
{
    constexpr int kOwners = 150;
    std::vector<int32_t> owners;
    for (int i = 0; i < kOwners; ++i)
    {
        owners.push_back(MakeObject());
        // Delays 2, 1, 3 make each owner's list take an insert at the end, one at the front and
        // one at the end again.
        for (const auto& [name, delay] : {std::pair{"mid", 2.0f}, {"early", 1.0f}, {"late", 3.0f}})
            m_Manager.CallDelayed(&LogCall, owners.back(), &MakeCall(name), &LogCleanup, kCallInFrame, delay, 0.0f);
    }
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), size_t(3 * kOwners));

    // Cancels the 75 owners at even positions, which leaves 225 of the 450 calls. Asking the
    // neighbour at i + 1 each time shows that giving back links did not damage another owner's
    // list.
    for (int i = 0; i < kOwners; i += 2)
    {
        m_Manager.CancelCallDelayed(owners[size_t(i)], &LogCall, nullptr, nullptr);
        ASSERT_EQ(TakeLog(), (std::vector<std::string>{"cleanup early", "cleanup mid", "cleanup late"})) << i;
        EXPECT_FALSE(m_Manager.IsCallQueued(owners[size_t(i)], &LogCall, nullptr, nullptr));
        EXPECT_TRUE(m_Manager.IsCallQueued(owners[size_t(i) + 1], &LogCall, nullptr, nullptr));
    }
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), size_t(3 * kOwners / 2));

    // The cancelled owners queue again, on the links their calls gave back.
    for (int i = 0; i < kOwners; i += 2)
        m_Manager.CallDelayed(&OtherCallback, owners[size_t(i)], &MakeCall("again"), &CountCleanup, kCallInFrame,
                              0.5f, 0.0f);
    // A match that answers 0 must leave the owner's calls in place, which the next cancel proves
    // by still finding all three in due order.
    m_Manager.CancelCallDelayed(owners[1], &LogCall, [](void*, void*) { return 0; }, nullptr);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{}));
    m_Manager.CancelCallDelayed(owners[1], &LogCall, [](void*, void*) { return 1; }, nullptr);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"cleanup early", "cleanup mid", "cleanup late"}));

    m_Time.frameTime = 3.0;
    m_Manager.Update(kCallInFrame);
    const std::vector<std::string> log = TakeLog();
    // 75 "again" calls log one line each, as CountCleanup is silent. Of the 75 owners at odd
    // positions one was cancelled above, so 74 owners log 3 names and 3 clean-ups each, 444 lines;
    // together 519.
    ASSERT_EQ(log.size(), size_t(kOwners / 2 + 2 * 3 * (kOwners / 2 - 1)));
    EXPECT_EQ(log.front(), "other again");
    // The 75 "again" calls are due at 0.5, ahead of the rest, so they fill indexes 0 to 74 and
    // index 75 is the first call due at 1.
    EXPECT_EQ(log[kOwners / 2], "early");
    EXPECT_EQ(log.back(), "cleanup late");
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 0u);
}

TEST_F(DelayedCallTest, AnOwnersCallsMayCancelEachOtherDuringARunAndDuringACancel)
{
    const int32_t owner = MakeObject();
    Call& first = MakeCall("first");
    Call& second = MakeCall("second");
    Call& third = MakeCall("third");
    Call& other = MakeCall("other");
    // The first call's callback cancels the second call of the same owner, the next in the run.
    first.manager = &m_Manager;
    first.instanceID = owner;
    first.other = &second;
    // LogCleanup runs this action again after the callback. Taking the pointer out with
    // std::exchange makes the second pass do nothing, so the cancel happens once, from the
    // callback.
    first.action = [](Call& self) {
        if (self.other)
            self.manager->CancelCallDelayed(
                self.instanceID, &LogCall, [](void* userData, void* other) { return int32_t(userData == other); },
                std::exchange(self.other, nullptr));
    };
    m_Manager.CallDelayed(&LogCall, owner, &first, &LogCleanup, kCallInFrame, 0.0f, 0.0f);
    m_Manager.CallDelayed(&LogCall, owner, &second, &LogCleanup, kCallInFrame, 0.0f, 0.0f);
    m_Manager.CallDelayed(&LogCall, owner, &third, &LogCleanup, kCallInFrame, 0.0f, 0.0f);
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"first", "cleanup second", "cleanup first", "third",
                                                   "cleanup third"}));
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 0u);

    // A clean-up run by a cancel cancels the owner's other call: each clean-up runs once.
    third.manager = &m_Manager;
    third.instanceID = owner;
    // Here the action is reached through LogCleanup alone, as "third" is cancelled before it is
    // due. The inner cancel starts while the outer one is running clean-ups, which works because
    // the outer one has already removed its records and walks its own copies.
    third.action = [](Call& self) { self.manager->CancelCallDelayed(self.instanceID, &OtherCallback, nullptr, nullptr); };
    m_Manager.CallDelayed(&LogCall, owner, &third, &LogCleanup, kCallInFrame, 1.0f, 0.0f);
    m_Manager.CallDelayed(&OtherCallback, owner, &other, &LogCleanup, kCallInFrame, 2.0f, 0.0f);
    m_Manager.CancelCallDelayed(owner, &LogCall, nullptr, nullptr);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"cleanup third", "cleanup other"}));
    // Counts both parts of the test: one clean-up after the run above and one from this cancel.
    EXPECT_EQ(third.cleanups, 2);
    EXPECT_EQ(other.cleanups, 1);
    EXPECT_FALSE(m_Manager.IsCallQueued(owner, &OtherCallback, nullptr, nullptr));
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 0u);
}

// A frame clock stepped 1/60 s a frame reaches a call's due time of whole frames on the same
// frame however long it ran before: its sum's rounding would otherwise put a 2 s wait on the
// 120th or the 121st frame by the start (a replayed round's timers on other frames than its
// live run's).
TEST_F(DelayedCallTest, AWaitOfWholeFramesComesDueOnItsFrameWhateverTheClocksStart)
{
    constexpr double kStep = 1.0 / 60.0;
    // These delays are exact in binary, so delay * 60 gives exactly 120, 30 and 60 frames to
    // expect.
    for (const float delay : {2.0f, 0.5f, 1.0f})
        for (int started = 0; started < 400; started += 3)
        {
            SCOPED_TRACE(testing::Message() << delay << " s after " << started << " frames");
            m_Time.frameTime = 0;
            // Added up step by step, not computed as started * kStep, because the rounding that
            // builds up in the sum is what the test is about. The manager's tolerance of 1e-6 s
            // absorbs it and is far below the step of about 0.0167 s.
            for (int frame = 0; frame < started; ++frame)
                m_Time.frameTime += kStep;
            Call& call = MakeCall("call");
            Queue(call, kCallInFrame, delay);
            int frames = 0;
            // The limit of 200 frames lies above the longest wait of 120, so a call that never
            // comes due ends in a failed comparison and not in an endless loop.
            while (TakeLog().empty() && frames < 200)
            {
                ++frames;
                m_Time.frameTime += kStep;
                m_Manager.Update(~0u);
            }
            ASSERT_EQ(frames, int(delay * 60));
        }
}

// The due time is the base clock plus 2. The fixed-step mode gives 1 + 2 = 3 and the frame mode 5
// + 2 = 7; with both bits the earlier clock counts, so 3 again. The end-of-frame mode names
// neither clock and counts on the current time at queueing, 5 + 2 = 7.
struct BaseTimeCase
{
    uint32_t mode;
    double dueTime; // fixed clock 1, frame clock 5, current time 3, delay 2
};

class DelayedCallBaseTimeTest : public DelayedCallTest, public ::testing::WithParamInterface<BaseTimeCase>
{
};

TEST_P(DelayedCallBaseTimeTest, TheDueTimeCountsOnTheClockOfTheMode)
{
    m_Time.fixedTime = 1.0;
    m_Time.frameTime = 5.0;
    Call& call = MakeCall("call");
    Queue(call, GetParam().mode, 2.0f);
    m_Time.insideFixedStep = true; // the run reads the fixed clock as its current time
    // Moved only after queueing, so it no longer affects the due time. One millisecond short is a
    // thousand times the manager's tolerance of 1e-6 s, so the call must still wait.
    m_Time.fixedTime = GetParam().dueTime - 0.001;
    m_Manager.Update(~0u);
    EXPECT_TRUE(TakeLog().empty());
    m_Time.fixedTime = GetParam().dueTime;
    m_Manager.Update(~0u);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"call"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, DelayedCallBaseTimeTest,
                         ::testing::Values(BaseTimeCase{kCallInFixedStep, 3.0}, BaseTimeCase{kCallInFrame, 7.0},
                                           BaseTimeCase{kCallInFixedStep | kCallInFrame, 3.0},
                                           BaseTimeCase{kCallAtEndOfFrame, 7.0}));

TEST_F(DelayedCallTest, IsCallQueuedAsksTheMatchFunctionForBitZero)
{
    Call& call = MakeCall("call");
    Call& unrelated = MakeCall("unrelated");
    Queue(call, kCallInFrame);
    EXPECT_TRUE(m_Manager.IsCallQueued(call.instanceID, &LogCall, nullptr, nullptr));
    EXPECT_TRUE(m_Manager.IsCallQueued(call.instanceID, &LogCall, &MatchSameCall, &call));
    // The match answers 2 (non-zero, bit 0 clear) for other data.
    EXPECT_FALSE(m_Manager.IsCallQueued(call.instanceID, &LogCall, &MatchSameCall, &unrelated));
    EXPECT_FALSE(m_Manager.IsCallQueued(call.instanceID, &OtherCallback, nullptr, nullptr));
    // Run-time identifiers are even, so adding 2 gives another well-formed identifier, one without
    // queued calls.
    EXPECT_FALSE(m_Manager.IsCallQueued(call.instanceID + 2, &LogCall, nullptr, nullptr));
}

TEST_F(DelayedCallTest, CancellingRemovesOnlyTheMatchedCallsOfThatObject)
{
    Call& kept = MakeCall("kept");
    Call& cancelled = MakeCall("cancelled");
    Call& otherObject = MakeCall("otherObject");
    Call& otherCallback = MakeCall("otherCallback");
    Queue(kept, kCallInFrame);
    // Set before Queue, which then keeps this owner. "cancelled" therefore differs from "kept" in
    // its user data alone, and the other two calls differ from it in object or in callback.
    cancelled.instanceID = kept.instanceID;
    Queue(cancelled, kCallInFrame);
    Queue(otherObject, kCallInFrame);
    m_Manager.CallDelayed(&OtherCallback, kept.instanceID, &otherCallback, &CountCleanup, kCallInFrame, 0.0f, 0.0f);
    // Non-zero answers cancel, whatever bit 0 says: only "kept" answers 0.
    m_Manager.CancelCallDelayed(
        kept.instanceID, &LogCall, [](void* userData, void* keep) { return userData == keep ? 0 : 2; }, &kept);
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"kept", "otherObject", "other otherCallback"}));
    EXPECT_EQ(cancelled.cleanups, 1);
}

TEST_F(DelayedCallTest, CancelCallsOfEitherRemovesBothCallbacksOfTheObject)
{
    Call& first = MakeCall("first");
    Call& second = MakeCall("second");
    Call& elsewhere = MakeCall("elsewhere");
    Queue(first, kCallInFrame);
    m_Manager.CallDelayed(&OtherCallback, first.instanceID, &second, &CountCleanup, kCallInFrame, 0.0f, 0.0f);
    Queue(elsewhere, kCallInFrame);
    m_Manager.CancelCallsOfEither(first.instanceID, &LogCall, &OtherCallback);
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"elsewhere"}));
    EXPECT_EQ(first.cleanups + second.cleanups, 2);
}

TEST_F(DelayedCallTest, ClearingMakesOnlyOnClearCallsOfLiveObjectsAndRunsEveryCleanup)
{
    Call& onClear = MakeCall("onClear");
    Call& plain = MakeCall("plain");
    Call& orphanOnClear = MakeCall("orphanOnClear");
    // A delay of 10 keeps all three from coming due, so what is logged comes from the clear, which
    // pays no heed to due times.
    Queue(onClear, kCallInFrame | kCallOnClear, 10.0f);
    Queue(plain, kCallInFrame, 10.0f);
    Queue(orphanOnClear, kCallInFrame | kCallOnClear, 10.0f);
    DestroyGameObjectHierarchy(*m_Objects.back());
    m_Objects.pop_back();
    m_Manager.ClearQueue();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"onClear"}));
    EXPECT_EQ(onClear.cleanups, 1);
    EXPECT_EQ(plain.cleanups, 1);
    EXPECT_EQ(orphanOnClear.cleanups, 1);
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 0u);
}

TEST_F(DelayedCallTest, ARepeatingCallMovesItsDueTimeByTheRateAndKeepsItsCleanup)
{
    Call& repeating = MakeCall("repeating");
    Queue(repeating, kCallInFrame, 1.0f, 0.5f);
    // The due time starts at 1.0 and moves by 0.5 from the previous due time, not from the time of
    // the run: made at 1.0, then at 1.5, then at 2.0. The runs at 0.9 and 1.2 find nothing due.
    // Each number is logged after its run, so it closes that run's entries.
    for (double now : {0.9, 1.0, 1.2, 1.5, 2.0})
    {
        m_Time.frameTime = now;
        m_Manager.Update(kCallInFrame);
        g_Log.push_back(std::to_string(int(now * 10)));
    }
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"9", "repeating", "10", "12", "repeating", "15", "repeating", "20"}));
    EXPECT_EQ(repeating.cleanups, 0);
}

struct OddDelayCase
{
    const char* name;
    float delay;
    bool dueAtOnce;
};

class DelayedCallOddDelayTest : public DelayedCallTest, public ::testing::WithParamInterface<OddDelayCase>
{
};

// Whatever the delay, the calls queued beside it still come due: the queue never stalls.
TEST_P(DelayedCallOddDelayTest, ANonFiniteOrHugeDelayIsDueAtOnceOrNeverAndHoldsNothingUp)
{
    Call& odd = MakeCall("odd");
    Call& next = MakeCall("next");
    Call& later = MakeCall("later");
    // Queued first on purpose. A delay taken as 0 ties with "next" and wins by its sequence
    // number, while an infinite or huge one sorts behind "later" and must not block it.
    Queue(odd, kCallInFrame, GetParam().delay);
    Queue(next, kCallInFrame);
    Queue(later, kCallInFrame, 1.0f);
    m_Manager.Update(kCallInFrame);
    m_Time.frameTime = 1.0e6;
    m_Manager.Update(kCallInFrame);
    const std::vector<std::string> expected =
        GetParam().dueAtOnce ? std::vector<std::string>{"odd", "next", "later"}
                             : std::vector<std::string>{"next", "later"};
    EXPECT_EQ(TakeLog(), expected);
    // The infinite delay and 1e30 both lie beyond the clock's 1e6, so that call remains queued
    // with its clean-up still to run, until TearDown clears it.
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), GetParam().dueAtOnce ? 0u : 1u);
    EXPECT_EQ(odd.cleanups, GetParam().dueAtOnce ? 1 : 0);
}

// The last argument turns the name field into the test's suffix, which GoogleTest requires to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Delays, DelayedCallOddDelayTest,
                         ::testing::Values(OddDelayCase{"NaN", std::numeric_limits<float>::quiet_NaN(), true},
                                           OddDelayCase{"MinusInfinity", -std::numeric_limits<float>::infinity(), true},
                                           OddDelayCase{"PlusInfinity", std::numeric_limits<float>::infinity(), false},
                                           OddDelayCase{"Huge", 1.0e30f, false}),
                         [](const ::testing::TestParamInfo<OddDelayCase>& info) { return info.param.name; });

TEST_F(DelayedCallTest, ARepeatRateOfNaNRunsOnceAndThenNeverAgainWithoutStallingTheQueue)
{
    Call& repeating = MakeCall("repeating");
    Call& after = MakeCall("after");
    // NaN compares unequal to 0, so the call counts as repeating. Its next due time would be NaN
    // and is replaced by plus infinity, which keeps the keys ordered and lets "after" be reached.
    Queue(repeating, kCallInFrame, 0.0f, std::numeric_limits<float>::quiet_NaN());
    m_Manager.Update(kCallInFrame);
    Queue(after, kCallInFrame, 1.0f);
    m_Time.frameTime = 2.0;
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"repeating", "after"}));
}

// Each mode waits in a queue of its own and calls held for a later frame wait aside, yet a run
// still makes the calls its mask names in one order: due time, then the order queued, across
// modes; a call of another mode or held for the next frame in between is passed over.
TEST_F(DelayedCallTest, ARunMakesTheCallsOfEveryModeItsMaskNamesInQueueOrder)
{
    Call& frameLate = MakeCall("frameLate");
    Call& both = MakeCall("both");
    Call& fixed = MakeCall("fixed");
    Call& nextFrame = MakeCall("nextFrame");
    Call& frameTie = MakeCall("frameTie");
    Call& endOfFrame = MakeCall("endOfFrame");
    Queue(frameLate, kCallInFrame, 0.5f);
    Queue(both, kCallInFrame | kCallInFixedStep, 0.25f);
    Queue(fixed, kCallInFixedStep, 0.1f);
    Queue(nextFrame, kCallInFrame | kCallNotBeforeNextFrame);
    Queue(frameTie, kCallInFrame, 0.25f);
    Queue(endOfFrame, kCallAtEndOfFrame);
    m_Time.frameTime = 1.0;
    m_Manager.Update(kCallInFrame);
    // "both" and "frameTie" are due at 0.25 and follow the order queued, though they wait in
    // different queues; "frameLate" follows at 0.5. "nextFrame" is already due by time but held by
    // its frame, and the other two modes are not in the mask.
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"both", "frameTie", "frameLate"}));
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 3u);
    // Reaches the frame "nextFrame" was held for. The next run moves it into its queue, where it
    // ties with "endOfFrame" on due time and goes first as the one queued earlier.
    ++m_Time.frameCount;
    m_Manager.Update(kCallInFrame | kCallAtEndOfFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"nextFrame", "endOfFrame"}));
    m_Manager.Update(kCallInFixedStep);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"fixed"}));
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 0u);
}

// A call waiting for the next frame, and one queued during a run, can be asked for and cancelled
// like any other, and their clean-ups run once; a clear meets every place's calls in time order.
TEST_F(DelayedCallTest, CallsHeldForTheNextFrameOrQueuedDuringARunAreAskedCancelledAndClearedInOrder)
{
    const int32_t owner = MakeObject();
    Call& held = MakeCall("held");
    Call& queuedInRun = MakeCall("queuedInRun");
    Call& waiting = MakeCall("waiting");
    Call& asker = MakeCall("asker");
    m_Manager.CallDelayed(&LogCall, owner, &held, &LogCleanup, kCallInFrame | kCallNotBeforeNextFrame | kCallOnClear,
                          0.5f, 0.0f);
    m_Manager.CallDelayed(&OtherCallback, owner, &waiting, &LogCleanup, kCallInFixedStep | kCallOnClear, 0.25f, 0.0f);
    asker.other = &queuedInRun;
    // "asker" has an object of its own, so the owner is read from the other call. After the cancel
    // the query must say "missing" although "held" still has the same owner and callback:
    // MatchSameCall answers 2 for it. The last line queues the call again, so that one set aside
    // in a run is left for the clear.
    asker.action = [](Call& self) {
        const int32_t owner = self.other->instanceID;
        self.manager->CallDelayed(&LogCall, owner, self.other, &LogCleanup, kCallInFrame | kCallOnClear, 0.0f, 0.0f);
        g_Log.push_back(self.manager->IsCallQueued(owner, &LogCall, &MatchSameCall, self.other) ? "queued" : "missing");
        // MatchOnlyThisCall is needed here, since the 2 that MatchSameCall gives for "held" would
        // cancel that call as well.
        self.manager->CancelCallDelayed(owner, &LogCall, &MatchOnlyThisCall, self.other);
        g_Log.push_back(self.manager->IsCallQueued(owner, &LogCall, &MatchSameCall, self.other) ? "queued" : "missing");
        self.manager->CallDelayed(&LogCall, owner, self.other, &LogCleanup, kCallInFrame | kCallOnClear, 1.0f, 0.0f);
    };
    queuedInRun.instanceID = owner;
    Queue(asker, kCallInFrame);
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"asker", "queued", "cleanup queuedInRun", "missing"}));
    EXPECT_TRUE(m_Manager.IsCallQueued(owner, &LogCall, &MatchSameCall, &held));
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 3u);
    m_Manager.CancelCallDelayed(owner, &LogCall, &MatchOnlyThisCall, &held);
    EXPECT_FALSE(m_Manager.IsCallQueued(owner, &LogCall, &MatchSameCall, &held));
    EXPECT_EQ(held.cleanups, 1);
    m_Manager.CallDelayed(&LogCall, owner, &held, &LogCleanup, kCallInFrame | kCallNotBeforeNextFrame | kCallOnClear,
                          0.5f, 0.0f);
    TakeLog();
    // Time order across the places: the fixed-step call at 0.25, the held call at 0.5, the one
    // queued during the run at 1.0.
    m_Manager.ClearQueue();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"other waiting", "cleanup waiting", "held", "cleanup held",
                                                   "queuedInRun", "cleanup queuedInRun"}));
    EXPECT_EQ(m_Manager.GetQueuedCallCount(), 0u);
}

// A repeating call whose next time is due within the same run is made again in the next run,
// not again in this one, whatever else is queued: the run takes only calls queued before it (a
// call of another mode due between its times once made it catch up within the run).
TEST_F(DelayedCallTest, ARepeatingCallIsMadeOnceARunEvenWhenItsNextTimeIsAlreadyDue)
{
    for (const bool withOtherCall : {false, true})
    {
        SCOPED_TRACE(withOtherCall ? "beside a call of another mode" : "alone");
        Call& repeating = MakeCall("repeating");
        Call& other = MakeCall("other");
        // The second pass starts from zero again, and the clear at the end of the first removes
        // its repeating call, which would otherwise be made alongside the new one.
        m_Time.frameTime = 0.0;
        Queue(repeating, kCallInFrame, 0.0f, 0.5f);
        if (withOtherCall)
            Queue(other, kCallInFixedStep, 0.25f);
        m_Time.frameTime = 3.0;
        m_Manager.Update(kCallInFrame);
        // At time 3 the call due at 0 is made and its repeat, due at 0.5, is already late. It
        // still waits for the next run, which makes it once more and moves it on to 1.0.
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{"repeating"}));
        m_Manager.Update(kCallInFrame);
        EXPECT_EQ(TakeLog(), (std::vector<std::string>{"repeating"}));
        EXPECT_EQ(m_Manager.GetQueuedCallCount(), withOtherCall ? 2u : 1u);
        m_Manager.ClearQueue();
    }
}

// The frame clock set back after a held call came free: the call waits for its frame again.
TEST_F(DelayedCallTest, ACallForTheNextFrameWaitsAgainWhenTheFrameCountGoesBack)
{
    Call& nextFrame = MakeCall("nextFrame");
    m_Time.frameCount = 10;
    // Queued in frame 10, so it may run from frame 11.
    Queue(nextFrame, kCallInFrame | kCallNotBeforeNextFrame);
    m_Manager.Update(kCallAtEndOfFrame);
    m_Time.frameCount = 11;
    // The mask does not name the call's mode, but the run still releases held calls first. The
    // call moves into its mode's queue at frame 11 without being made.
    m_Manager.Update(kCallAtEndOfFrame);
    m_Time.frameCount = 9;
    // The call is now at the front of its queue and due by time, but 11 is greater than 9, so the
    // run puts it back among the held calls. Without that check it would be made two frames early.
    m_Manager.Update(kCallInFrame);
    EXPECT_TRUE(TakeLog().empty());
    m_Time.frameCount = 11;
    m_Manager.Update(kCallInFrame);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"nextFrame"}));
}
