/*
 * Checks when and in what order work handed to the dispatcher runs, and how the worker sleep and
 * stop helpers behave. The fixture makes the test's own thread the main thread and lets the
 * dispatcher's clock read a plain field, so a test moves time by assigning frameTime and calling
 * Pump, with no real waiting. Recorded actions append their names to one vector, which shows both
 * what ran and in which order.
 */
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/RunGate.h"
#include "Game/Platform/Threads/ThreadManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace GamePlatform
{
namespace
{
class MainThreadDispatcherTests : public ::testing::Test
{
protected:
    MainThreadDispatcherTests() { dispatcher.CaptureMainThread(); }

    RunGate gate;
    float frameTime = 10.0f;
    // Must stay declared below gate and frameTime: members are initialized in declaration order,
    // and the dispatcher is built from both.
    MainThreadDispatcher dispatcher{gate, [this] { return frameTime; }};
    std::vector<std::string> ran;
    ThreadAction Record(std::string name)
    {
        return [this, name] { ran.push_back(name); };
    }
};

TEST_F(MainThreadDispatcherTests, TenQueuedActionsTakeTenPumps)
{
    for (int i = 0; i < 10; ++i)
        dispatcher.QueueOnMainThread(Record(std::to_string(i)));
    // One action leaves the queue per pump, oldest first: pump 1 must run "0" and pump 10 must run
    // "9".
    for (size_t pump = 1; pump <= 10; ++pump)
    {
        dispatcher.Pump();
        ASSERT_EQ(pump, ran.size());
        EXPECT_EQ(std::to_string(pump - 1), ran.back());
    }
    dispatcher.Pump();
    EXPECT_EQ(10u, ran.size());
}

TEST_F(MainThreadDispatcherTests, DelayChoosesTheQueue)
{
    struct Case
    {
        float delay;
        bool queuedAsAction;
        bool dueAtNextPump;
    };
    // A delay of 0 goes to the action queue. A delay of -1 makes a delayed item that is already
    // due, while 0.5 at clock 10 falls due at 10.5, so the pump at 10 leaves it.
    for (const Case& c : {Case{0.0f, true, true}, Case{-1.0f, false, true}, Case{0.5f, false, false}})
    {
        MainThreadDispatcher fresh(gate, [this] { return frameTime; });
        int runs = 0;
        fresh.QueueOnMainThreadDelayed([&] { ++runs; }, c.delay);
        EXPECT_EQ(c.queuedAsAction ? 1u : 0u, fresh.PendingActionCount()) << c.delay;
        EXPECT_EQ(c.queuedAsAction ? 0u : 1u, fresh.PendingDelayedCount()) << c.delay;
        fresh.Pump();
        EXPECT_EQ(c.dueAtNextPump ? 1 : 0, runs) << c.delay;
    }
}

TEST_F(MainThreadDispatcherTests, DelayedItemsRunWhenTheFrameClockReachesThemInQueueOrder)
{
    // At clock 10 these fall due at 12, 11 and 11. The pump at 11 runs the two equal ones in queue
    // order; "late" waits although it was queued first.
    dispatcher.QueueOnMainThreadDelayed(Record("late"), 2.0f);
    dispatcher.QueueOnMainThreadDelayed(Record("first"), 1.0f);
    dispatcher.QueueOnMainThreadDelayed(Record("second"), 1.0f);
    dispatcher.Pump();
    EXPECT_TRUE(ran.empty());
    frameTime = 11.0f;
    dispatcher.Pump();
    EXPECT_EQ((std::vector<std::string>{"first", "second"}), ran);
    frameTime = 12.5f;
    dispatcher.Pump();
    EXPECT_EQ((std::vector<std::string>{"first", "second", "late"}), ran);
}

TEST_F(MainThreadDispatcherTests, DelayedItemQueuedByADueActionWaitsForALaterPump)
{
    // The inner item is already due when it is queued, yet the running pump must leave it, or an
    // action that requeues itself could keep one pump going forever.
    dispatcher.QueueOnMainThreadDelayed([this] { dispatcher.QueueOnMainThreadDelayed(Record("inner"), -1.0f); }, -1.0f);
    dispatcher.Pump();
    EXPECT_TRUE(ran.empty());
    dispatcher.Pump();
    EXPECT_EQ((std::vector<std::string>{"inner"}), ran);
}

TEST_F(MainThreadDispatcherTests, OnePumpRunsAJobThenAnActionThenTheDueDelayedItems)
{
    // Handed in as delayed, action, job, the reverse of the expected result, so arrival order
    // alone cannot pass the test.
    dispatcher.QueueOnMainThreadDelayed(Record("delayed"), -1.0f);
    dispatcher.QueueOnMainThread(Record("action"));
    // A job comes only from a worker; this one does not wait for it.
    std::thread([this] { dispatcher.RunOnMainThreadAndWait(Record("job"), false, false); }).join();
    dispatcher.Pump();
    EXPECT_EQ((std::vector<std::string>{"job", "action", "delayed"}), ran);
}

TEST_F(MainThreadDispatcherTests, RunOnMainThreadAndWaitOnTheMainThreadRunsAtOnce)
{
    dispatcher.RunOnMainThreadAndWait(Record("now"), true, false);
    EXPECT_EQ((std::vector<std::string>{"now"}), ran);
    // A further pump adds nothing, so the action was not queued as well.
    dispatcher.Pump();
    EXPECT_EQ(1u, ran.size());
}

TEST_F(MainThreadDispatcherTests, FailingJobWithCatchIsLoggedAndDone)
{
    LogRecorder log;
    ThreadJob caught([] { throw std::runtime_error("job failed"); }, true);
    caught.Execute();
    EXPECT_TRUE(caught.IsDone());
    EXPECT_EQ(1u, log.CountContaining("job failed"));
    ThreadJob uncaught([] { throw std::runtime_error("job failed"); }, false);
    EXPECT_THROW(uncaught.Execute(), std::runtime_error);
    EXPECT_FALSE(uncaught.IsDone());
}

TEST(ThreadUtilTests, WorkerSleepRoundsHalvesToEvenWithAtLeastOneMillisecond)
{
    struct Case
    {
        float seconds;
        int32_t milliseconds;
    };
    for (const Case& c : {Case{0.0005f, 1}, Case{0.0025f, 2}, Case{0.0015f, 2}, Case{-1.0f, 1}, Case{0.0f, 1}, Case{0.25f, 250}})
        EXPECT_EQ(c.milliseconds, WorkerSleepMilliseconds(c.seconds)) << c.seconds;
}

TEST(ThreadUtilTests, SleepOnTheMainThreadOnlyLogs)
{
    // ThreadUtil::Sleep asks the shared dispatcher, so a local one would not do: with this thread
    // unrecorded there, the call below would not take the main-thread branch.
    MainThreadDispatcher::Shared().CaptureMainThread();
    LogRecorder log;
    ThreadUtil::Sleep(60.0f);
    EXPECT_EQ(1u, log.CountContaining("main thread"));
}

TEST(ThreadManagerTests, AbortAllWithNoThreadsLogsTheCountZero)
{
    RunGate gate;
    MainThreadDispatcher dispatcher(gate, [] { return 0.0f; });
    ThreadManager manager(dispatcher);
    LogRecorder log;
    EXPECT_EQ(0u, manager.AbortAll());
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_TRUE(log.Lines()[0].text.ends_with(": 0"));
}
} // namespace
} // namespace GamePlatform
