#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Bundles/BackgroundWorkers.h"

// Real workers; jobs that must overlap spin on flags instead of waiting on the clock.
namespace
{
struct Rendezvous
{
    std::atomic<int> arrived{0};
    std::atomic<int> metPartner{0};
    std::atomic<int> namedRight{0};
};

void MeetPartner(void* data)
{
    auto* rendezvous = static_cast<Rendezvous*>(data);
    rendezvous->arrived.fetch_add(1);
    // Both jobs are inside at the same time only when two workers run them together.
    while (rendezvous->arrived.load() < 2)
        std::this_thread::yield();
    rendezvous->metPartner.fetch_add(1);
    // The kernel keeps the first 15 characters of a thread's name.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    if (std::string(kBackgroundWorkerThreadName).substr(0, kKernelThreadNameLength) == name)
        rendezvous->namedRight.fetch_add(1);
}

void Count(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}
} // namespace

TEST(BackgroundWorkersConcurrencyTest, TwoJobsRunOnTwoWorkersAtOnce)
{
    SetProcessorCountOverride(2);
    BackgroundWorkers workers;
    ASSERT_TRUE(workers.Start());
    Rendezvous rendezvous;
    workers.ScheduleJob(&MeetPartner, &rendezvous);
    workers.ScheduleJob(&MeetPartner, &rendezvous);
    // Stop joins the workers before it runs what is left, so both must have met by then.
    while (rendezvous.metPartner.load() < 2)
        std::this_thread::yield();
    workers.Stop();
    EXPECT_EQ(rendezvous.metPartner.load(), 2);
    EXPECT_EQ(rendezvous.namedRight.load(), 2);
    SetProcessorCountOverride(0);
}

TEST(BackgroundWorkersConcurrencyTest, JobsAndCallbacksFromManyThreadsAllArrive)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    SetProcessorCountOverride(3);
    BackgroundWorkers workers;
    ASSERT_TRUE(workers.Start());
    std::atomic<int> jobs{0};
    std::atomic<int> callbacks{0};
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t)
    {
        producers.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i)
            {
                workers.ScheduleJob(&Count, &jobs);
                workers.AddMainThreadCallback(&Count, &callbacks);
            }
        });
    }
    // The main thread drains frames while the producers add.
    while (callbacks.load() < kThreads * kPerThread)
        workers.ExecuteMainThreadCallbacks();
    for (std::thread& producer : producers)
        producer.join();
    workers.Stop();
    EXPECT_EQ(jobs.load(), kThreads * kPerThread);
    EXPECT_EQ(callbacks.load(), kThreads * kPerThread);
    SetProcessorCountOverride(0);
}
