// Monitors between threads: exclusion, hand-over by Wait and Pulse, and a collection that
// proceeds while a worker is blocked on a contended monitor.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/Monitor.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/Threads.h"

namespace {

using namespace sr;

// Runs real threads against the monitor of one shared string and checks exclusion, failed entry,
// hand-over and collection while a thread is blocked. Data such as the counter and the mailbox
// slot is plain and relies on the monitor alone, while atomics mark the stages that the threads
// wait for. The script workers attach before they use a monitor and detach once they have left it.
TEST(MonitorConcurrency, OnlyOneThreadAtATimeIsInside)
{
    Ref<Object> target = String::FromUtf8("counter lock");
    int32_t counter = 0; // guarded by the monitor only
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            ThreadRecord* thread = AttachScriptThread(GetScriptingDomain());
            for (int i = 0; i < 2000; ++i)
            {
                Lock lock(target);
                ++counter;
            }
            DetachScriptThread(thread);
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(counter, 8000);
}

TEST(MonitorConcurrency, TryEnterFailsWhileAnotherThreadOwnsTheMonitor)
{
    Ref<Object> target = String::FromUtf8("owned elsewhere");
    // Steps of the exchange: 1 means the owner is inside, 2 asks it to leave, and 3 says it has
    // left.
    std::atomic<int> stage{0};
    std::thread owner([&] {
        Monitor::Enter(target.Get());
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
        Monitor::Exit(target.Get());
        stage.store(3);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    // A timeout of 0 tries once and returns, so this cannot hang although the owner is waiting for
    // stage 2.
    EXPECT_FALSE(Monitor::TryEnter(target.Get(), 0));
    EXPECT_FALSE(Monitor::IsEntered(target.Get()));
    stage.store(2);
    while (stage.load() != 3)
        std::this_thread::yield();
    EXPECT_TRUE(Monitor::TryEnter(target.Get(), 0));
    Monitor::Exit(target.Get());
    owner.join();
}

// A one-slot mailbox: the producer waits until the slot is empty, the consumer until it is full.
TEST(MonitorConcurrency, WaitAndPulseHandOverEveryItemInOrder)
{
    Ref<Object> mailbox = String::FromUtf8("mailbox");
    // Negative means empty; the items start at 0, so every item reads as full.
    int32_t slot = -1;
    constexpr int kItems = 200;
    std::vector<int32_t> received;
    std::thread consumer([&] {
        ThreadRecord* thread = AttachScriptThread(GetScriptingDomain());
        for (int i = 0; i < kItems; ++i)
        {
            Lock lock(mailbox);
            // The slot is checked before waiting because a pulse is not remembered: if the
            // producer filled it first, waiting would miss that pulse.
            while (slot < 0)
                Monitor::Wait(mailbox.Get(), -1);
            received.push_back(slot);
            slot = -1;
            Monitor::PulseAll(mailbox.Get());
        }
        DetachScriptThread(thread);
    });
    for (int i = 0; i < kItems; ++i)
    {
        Lock lock(mailbox);
        while (slot >= 0)
            Monitor::Wait(mailbox.Get(), -1);
        slot = i;
        Monitor::Pulse(mailbox.Get());
    }
    // After the join, received can be read without the monitor.
    consumer.join();
    ASSERT_EQ(received.size(), size_t(kItems));
    for (int i = 0; i < kItems; ++i)
        EXPECT_EQ(received[size_t(i)], i);
}

TEST(MonitorConcurrency, AWorkerBlockedOnAMonitorDoesNotHoldUpACollection)
{
    AttachMainScriptThread(GetScriptingDomain());
    Ref<Object> target = String::FromUtf8("contended");
    // Taken before the worker starts, so the worker's Enter is certain to block.
    Monitor::Enter(target.Get());
    std::atomic<bool> entered{false};
    std::atomic<bool> blocking{false};
    std::thread worker([&] {
        ThreadRecord* thread = AttachScriptThread(GetScriptingDomain());
        // Set before Enter, so the main thread may see it slightly before the worker actually
        // blocks.
        blocking.store(true);
        Monitor::Enter(target.Get()); // blocks outside the world gate
        entered.store(true);
        Monitor::Exit(target.Get());
        DetachScriptThread(thread);
    });
    while (!blocking.load())
        std::this_thread::yield();
    EXPECT_TRUE(CollectGarbage().ran); // waits for the worker to park: it must, even while blocked
    // The main thread still owns the monitor, so the collection finished without the worker
    // getting in.
    EXPECT_FALSE(entered.load());
    Monitor::Exit(target.Get());
    worker.join();
    EXPECT_TRUE(entered.load());
}

} // namespace
