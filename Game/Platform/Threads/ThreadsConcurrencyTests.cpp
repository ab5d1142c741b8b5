#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/RunGate.h"
#include "Game/Platform/Threads/ThreadManager.h"

#include <gtest/gtest.h>

#include <future>

namespace GamePlatform
{
namespace
{
constexpr auto kGenerousWait = std::chrono::seconds(20);

TEST(ThreadManagerConcurrencyTests, AbortAllInterruptsASleepingWorker)
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    std::promise<void> sleeping;
    std::promise<void> interrupted;
    auto worker = ThreadUtil::StartThread(
        [&] {
            sleeping.set_value();
            try
            {
                ThreadUtil::Sleep(600.0f);
            }
            catch (const ThreadInterrupted&)
            {
                interrupted.set_value();
                throw;
            }
        },
        ThreadPriority::Normal, false);
    sleeping.get_future().wait();
    EXPECT_EQ(1u, ThreadManager::Shared().ThreadCount());
    ThreadUtil::AbortAllThreads();
    EXPECT_EQ(std::future_status::ready, interrupted.get_future().wait_for(kGenerousWait));
    EXPECT_EQ(0u, ThreadManager::Shared().ThreadCount());
    EXPECT_TRUE(worker->JoinFor(kGenerousWait));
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
} // namespace
} // namespace GamePlatform
