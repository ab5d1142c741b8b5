#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/RunGate.h"
#include "Game/Platform/Threads/ShortLock.h"
#include "Game/Platform/Threads/ThreadManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace GamePlatform
{
namespace
{
constexpr auto kGenerousWait = std::chrono::seconds(20);

TEST(ThreadManagerConcurrencyTests, AbortAllInterruptsASleepingWorker)
{
    // The worker sleeps far longer than the test waits, so an end within the wait comes from the
    // abort; the worker says which way its sleep ended. The time the abort took is recorded, not
    // asserted: a bound of a few milliseconds would fail on a loaded machine or under a sanitizer.
    constexpr float kWorkerSleepSeconds = 600.0f;
    enum class Ending
    {
        SleptOut,
        Interrupted,
    };
    MainThreadDispatcher::Shared().CaptureMainThread();
    // Shared with the worker, which may outlive a failed test.
    auto sleeping = std::make_shared<std::promise<void>>();
    auto ended = std::make_shared<std::promise<Ending>>();
    std::future<Ending> ending = ended->get_future();
    auto worker = ThreadUtil::StartThread(
        [sleeping, ended] {
            sleeping->set_value();
            try
            {
                ThreadUtil::Sleep(kWorkerSleepSeconds);
            }
            catch (const ThreadInterrupted&)
            {
                ended->set_value(Ending::Interrupted);
                throw;
            }
            ended->set_value(Ending::SleptOut);
        },
        ThreadPriority::Normal, false);
    sleeping->get_future().wait();
    ASSERT_EQ(1u, ThreadManager::Shared().ThreadCount());

    const auto abortStart = std::chrono::steady_clock::now();
    const size_t endedWithinJoinLimit = ThreadManager::Shared().AbortAll();
    ASSERT_EQ(std::future_status::ready, ending.wait_for(kGenerousWait)) << "the sleeping worker was not woken";
    const auto abortTook = std::chrono::steady_clock::now() - abortStart;
    EXPECT_EQ(Ending::Interrupted, ending.get());
    EXPECT_TRUE(worker->JoinFor(kGenerousWait));
    EXPECT_EQ(ManagedThread::State::Stopped, worker->GetState());
    EXPECT_EQ(0u, ThreadManager::Shared().ThreadCount());
    ::testing::Test::RecordProperty(
        "abort_to_wake_us", std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(abortTook).count()));
    ::testing::Test::RecordProperty("ended_within_join_limit", std::to_string(endedWithinJoinLimit));
}

TEST(ThreadManagerConcurrencyTests, GuardedFailureIsLoggedOnTheMainThread)
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    LogRecorder log;
    auto worker = ThreadUtil::StartThread([] { throw std::runtime_error("worker broke"); }, ThreadPriority::Lowest, true);
    // The line waits for a pump of the main thread; the worker ends once it has been logged.
    const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
    while (!worker->JoinFor(std::chrono::milliseconds(1)) && std::chrono::steady_clock::now() < deadline)
        MainThreadDispatcher::Shared().Pump();
    EXPECT_EQ(ManagedThread::State::Stopped, worker->GetState());
    const auto lines = log.Lines();
    ASSERT_EQ(1u, log.CountContaining("worker broke"));
    for (const auto& line : lines)
    {
        if (line.text.find("worker broke") != std::string::npos)
        {
            EXPECT_EQ(LogLevel::Error, line.level);
        }
    }
    ThreadManager::Shared().RemoveDeadThreads();
    EXPECT_EQ(0u, ThreadManager::Shared().ThreadCount());
}

TEST(ThreadManagerConcurrencyTests, StartWithParameterHandsItToTheBody)
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    std::promise<int> seen;
    auto worker = ThreadUtil::StartThreadWithParam([&](const std::any& value) { seen.set_value(std::any_cast<int>(value)); },
                                                   std::any(42), ThreadPriority::Lowest, true);
    EXPECT_EQ(42, seen.get_future().get());
    EXPECT_TRUE(worker->JoinFor(kGenerousWait));
}

class DispatcherConcurrencyTests : public ::testing::Test
{
protected:
    DispatcherConcurrencyTests() { dispatcher.CaptureMainThread(); }

    // Runs `body` on a worker and pumps the dispatcher until the worker ends.
    void RunWorkerWhilePumping(const std::function<void()>& body)
    {
        auto worker = std::make_shared<ManagedThread>("DispatchTest", ThreadPriority::Normal);
        worker->Start(body);
        const auto deadline = std::chrono::steady_clock::now() + kGenerousWait;
        while (!worker->JoinFor(std::chrono::milliseconds(1)) && std::chrono::steady_clock::now() < deadline)
            dispatcher.Pump();
        ASSERT_EQ(ManagedThread::State::Stopped, worker->GetState());
    }

    RunGate gate;
    MainThreadDispatcher dispatcher{gate, [] { return 0.0f; }};
};

TEST_F(DispatcherConcurrencyTests, WorkerWaitsForItsJobToRunOnTheMainThread)
{
    const auto mainThread = std::this_thread::get_id();
    std::thread::id ranOn;
    bool doneWhenWaitReturned = false;
    RunWorkerWhilePumping([&] {
        dispatcher.RunOnMainThreadAndWait([&] { ranOn = std::this_thread::get_id(); }, true, true);
        doneWhenWaitReturned = ranOn == mainThread;
    });
    EXPECT_TRUE(doneWhenWaitReturned);
}

TEST_F(DispatcherConcurrencyTests, WaitEndsWhenTheGateClosesAndTheJobStillRunsLater)
{
    gate.OnApplicationPause(true);
    std::atomic<bool> ran{false};
    auto worker = std::make_shared<ManagedThread>("DispatchTest", ThreadPriority::Normal);
    worker->Start([&] { dispatcher.RunOnMainThreadAndWait([&] { ran = true; }, true, true); });
    ASSERT_TRUE(worker->JoinFor(kGenerousWait));
    EXPECT_FALSE(ran);
    dispatcher.Pump();
    EXPECT_TRUE(ran);
}

TEST_F(DispatcherConcurrencyTests, ActionsQueuedFromManyThreadsEachRunOnce)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 50;
    std::vector<int> counts(kThreads, 0);
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
        producers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i)
                dispatcher.QueueOnMainThreadDelayed([&counts, t] { ++counts[static_cast<size_t>(t)]; }, i % 2 ? 0.0f : -1.0f);
        });
    for (auto& producer : producers)
        producer.join();
    for (int pump = 0; pump < kThreads * kPerThread; ++pump)
        dispatcher.Pump();
    EXPECT_EQ(std::vector<int>(kThreads, kPerThread), counts);
}

TEST(RunGateConcurrencyTests, PausedWorkerGoesOnOnlyAfterResume)
{
    RunGate gate;
    gate.OnApplicationPause(true);
    std::atomic<bool> through{false};
    auto worker = std::make_shared<ManagedThread>("GateTest", ThreadPriority::Normal);
    worker->Start([&] {
        gate.WaitUntilRunnable(false);
        through = true;
    });
    EXPECT_FALSE(worker->JoinFor(std::chrono::milliseconds(150)));
    EXPECT_FALSE(through);
    gate.OnApplicationPause(false);
    EXPECT_TRUE(worker->JoinFor(kGenerousWait));
    EXPECT_TRUE(through);
    gate.OnApplicationPause(true);
    gate.WaitUntilRunnable(true); // the main thread never waits
}

TEST(RunGateConcurrencyTests, QuitEndsAWaitingWorker)
{
    RunGate gate;
    gate.OnApplicationPause(true);
    std::atomic<bool> through{false};
    auto worker = std::make_shared<ManagedThread>("GateTest", ThreadPriority::Normal);
    worker->Start([&] {
        gate.WaitUntilRunnable(false);
        through = true;
    });
    gate.OnApplicationQuit();
    EXPECT_TRUE(worker->JoinFor(kGenerousWait));
    EXPECT_FALSE(through);
}

TEST(ShortLockConcurrencyTests, ThreadsThatMeetOnTheLockEachMakeEveryChangeAlone)
{
    // Plain counters changed only under the lock: a lost update (or, under the thread sanitizer,
    // a race) shows a lock that let two threads in at once. The threads outnumber a small
    // machine's processors, so holders are preempted and waiters sleep on the lock.
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;
    ShortLock lock;
    int64_t total = 0;
    std::vector<int> perThread(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round)
            {
                std::lock_guard guard(lock);
                ++total;
                ++perThread[static_cast<size_t>(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(int64_t(kThreads) * kRounds, total);
    EXPECT_EQ(std::vector<int>(kThreads, kRounds), perThread);
}

TEST(ShortLockConcurrencyTests, AWaiterSleepsUntilItsConditionIsMetAndSeesTheChangesMadeBeforeIt)
{
    // The holder keeps the lock long enough for the waiter to stop spinning and sleep on it; the
    // waiter then sleeps on the condition, which is met and notified only after the lock is
    // given back, and once more before a change that does not meet it.
    ShortLock lock;
    ShortLockCondition changed;
    int value = 0;
    bool waiterReady = false;
    std::unique_lock held(lock);
    std::thread waiter([&] {
        {
            std::lock_guard guard(lock);
            waiterReady = true;
        }
        changed.NotifyAll();
        std::unique_lock guard(lock);
        changed.Wait(guard, [&] { return value >= 7; });
        value *= 10;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(waiterReady);
    changed.Wait(held, [&] { return waiterReady; });
    value = 3;
    held.unlock();
    changed.NotifyAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.lock();
    EXPECT_EQ(3, value);
    value = 7;
    held.unlock();
    changed.NotifyAll();
    waiter.join();
    held.lock();
    EXPECT_EQ(70, value);
}
} // namespace
} // namespace GamePlatform
