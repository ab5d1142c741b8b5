#include "Runtime/Core/Jobs/JobQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Jobs/JobBatchDispatcher.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"

// Stress tests with real workers; each runs many rounds so interleavings vary. No test waits on
// the clock: jobs that must stay running spin on flags the test sets.
namespace
{
constexpr uint32_t kWorkers = 3;
constexpr int kRounds = 200;

struct ParallelState
{
    std::atomic<int> finished{0};
    std::atomic<int> combines{0};
    std::atomic<int> finishedSeenByCombine{-1};
    std::atomic<uint32_t> indexMask{0};
};

void CountIndex(void* data, unsigned index)
{
    auto* state = static_cast<ParallelState*>(data);
    state->indexMask.fetch_or(1u << index);
    state->finished.fetch_add(1);
}

void CountCombine(void* data)
{
    auto* state = static_cast<ParallelState*>(data);
    state->finishedSeenByCombine.store(state->finished.load());
    state->combines.fetch_add(1);
}

TEST(JobQueueConcurrency, ParallelGroupOfEightCombinesOnceAfterAllEight)
{
    JobQueue queue(kWorkers, "Stress Job Queue", "Stress Worker");
    for (int round = 0; round < kRounds; ++round)
    {
        ParallelState state;
        JobFence fence;
        queue.ScheduleParallelJob(fence, &CountIndex, &state, 8, &CountCombine, round % 2 ? kJobStartImmediately : 0);
        SyncFence(fence);
        ASSERT_EQ(state.combines.load(), 1) << "round " << round;
        ASSERT_EQ(state.finishedSeenByCombine.load(), 8) << "round " << round;
        ASSERT_EQ(state.indexMask.load(), 0xFFu);
    }
}

struct ManyItems
{
    static constexpr int kCount = 1000;
    std::atomic<int> runs[kCount] = {};
    std::atomic<int> combines{0};
    std::atomic<int> missedByCombine{-1};
};

void RunItem(void* data, unsigned index)
{
    static_cast<ManyItems*>(data)->runs[index].fetch_add(1);
}

void CheckItemsBeforeCombine(void* data)
{
    auto* items = static_cast<ManyItems*>(data);
    int missed = 0;
    for (const std::atomic<int>& runs : items->runs)
        missed += runs.load() == 1 ? 0 : 1;
    items->missedByCombine.store(missed);
    items->combines.fetch_add(1);
}

TEST(JobQueueConcurrency, ParallelGroupOfManyItemsRunsEachIndexOnceBeforeItsCombine)
{
    JobQueue queue(kWorkers, "Stress Job Queue", "Stress Worker");
    for (int round = 0; round < kRounds / 10; ++round)
    {
        auto items = std::make_unique<ManyItems>();
        JobFence fence;
        queue.ScheduleParallelJob(fence, &RunItem, items.get(), ManyItems::kCount, &CheckItemsBeforeCombine,
                                  round % 2 ? kJobStartImmediately : 0);
        SyncFence(fence);
        ASSERT_EQ(items->combines.load(), 1) << "round " << round;
        ASSERT_EQ(items->missedByCombine.load(), 0) << "round " << round;
    }
}

struct RunningDependency
{
    std::atomic<bool> dependantScheduled{false};
    std::atomic<int> dependencyJobsDone{0};
    std::atomic<int> seenByDependant{-1};
};

void HoldUntilDependantIsScheduled(void* data, unsigned index)
{
    auto* state = static_cast<RunningDependency*>(data);
    if (index == 0)
    {
        while (!state->dependantScheduled.load())
            std::this_thread::yield();
    }
    state->dependencyJobsDone.fetch_add(1);
}

void RecordDependencyProgress(void* data)
{
    auto* state = static_cast<RunningDependency*>(data);
    state->seenByDependant.store(state->dependencyJobsDone.load());
}

TEST(JobQueueConcurrency, GroupDependingOnARunningGroupStartsAfterItsLastJob)
{
    JobQueue queue(kWorkers, "Stress Job Queue", "Stress Worker");
    for (int round = 0; round < kRounds; ++round)
    {
        RunningDependency state;
        JobFence dependency, dependant;
        queue.ScheduleParallelJob(dependency, &HoldUntilDependantIsScheduled, &state, 4, nullptr);
        queue.ScheduleJobDepends(dependant, &RecordDependencyProgress, &state, dependency,
                                 round % 2 ? kJobStartImmediately : 0);
        state.dependantScheduled.store(true);
        SyncFence(dependant);
        ASSERT_EQ(state.seenByDependant.load(), 4) << "round " << round;
        ASSERT_TRUE(IsFenceDone(dependency));
        SyncFence(dependency);
    }
}

// Jobs that schedule and wait for jobs of their own, from several threads at once.
struct NestedState
{
    JobQueue* queue;
    std::atomic<int>* leaves;
};

void Leaf(void* data, unsigned)
{
    static_cast<NestedState*>(data)->leaves->fetch_add(1);
}

void ScheduleAndWaitForLeaves(void* data, unsigned)
{
    auto* state = static_cast<NestedState*>(data);
    JobFence fence;
    state->queue->ScheduleParallelJob(fence, &Leaf, state, 5, nullptr);
    SyncFence(fence);
}

TEST(JobQueueConcurrency, JobsAndOtherThreadsScheduleAndWaitForJobs)
{
    JobQueue queue(kWorkers, "Stress Job Queue", "Stress Worker");
    std::atomic<int> leaves{0};
    NestedState state{&queue, &leaves};
    std::vector<std::thread> producers;
    for (int producer = 0; producer < 3; ++producer)
    {
        producers.emplace_back([&queue, &state] {
            for (int round = 0; round < 50; ++round)
            {
                JobFence fence;
                queue.ScheduleParallelJob(fence, &ScheduleAndWaitForLeaves, &state, 4, nullptr);
                SyncFence(fence);
            }
        });
    }
    for (int round = 0; round < 50; ++round)
    {
        JobFence fence;
        queue.ScheduleParallelJob(fence, &ScheduleAndWaitForLeaves, &state, 4, nullptr);
        SyncFence(fence);
    }
    for (std::thread& producer : producers)
        producer.join();
    EXPECT_EQ(leaves.load(), 4 * 50 * 4 * 5);
}

TEST(JobQueueConcurrency, OldFencesStayDoneWhileTheirRecordsAreReused)
{
    JobQueue queue(kWorkers, "Stress Job Queue", "Stress Worker");
    std::vector<JobFence> finished;
    std::atomic<int> leaves{0};
    NestedState state{&queue, &leaves};
    for (int round = 0; round < kRounds; ++round)
    {
        JobFence fence;
        queue.ScheduleParallelJob(fence, &Leaf, &state, 3, nullptr);
        const JobFence copy = fence;
        SyncFence(fence);
        finished.push_back(copy);
        for (const JobFence& old : finished)
            ASSERT_TRUE(IsFenceDone(old));
    }
    EXPECT_EQ(leaves.load(), 3 * kRounds);
}

struct SelfWaitCounts
{
    std::atomic<int> runs{0};
    std::atomic<int> combines{0};
};

void CountSelfWaitRun(void* data, unsigned)
{
    static_cast<SelfWaitCounts*>(data)->runs.fetch_add(1);
}

void CountSelfWaitCombine(void* data)
{
    static_cast<SelfWaitCounts*>(data)->combines.fetch_add(1);
}

// Threads that schedule a group and wait for it at once mostly start it themselves off the front
// of the pending queue and keep its record for their next schedule; the workers and the other
// threads race them for those groups and nodes. Every job and combine runs once, old fences stay
// done, and shutdown frees every record, the ones the threads keep included.
TEST(JobQueueConcurrency, ThreadsWaitingAtOnceForTheirGroupsRaceTheWorkersForThem)
{
    JobQueue queue(kWorkers, "Stress Job Queue", "Stress Worker");
    constexpr int kThreads = 4;
    constexpr int kSchedules = 400;
    std::atomic<int> failures{0};
    auto scheduleAndWait = [&queue, &failures] {
        SelfWaitCounts counts;
        JobFence previous;
        for (int round = 0; round < kSchedules; ++round)
        {
            const int32_t flags = round % 3 == 2 ? kJobStartImmediately : kJobStartByWorker;
            JobFence fence;
            queue.ScheduleParallelJob(fence, &CountSelfWaitRun, &counts, 1 + round % 2,
                                      round % 4 < 2 ? &CountSelfWaitCombine : nullptr, flags);
            const JobFence copy = fence;
            SyncFence(fence);
            if (!IsFenceDone(copy) || !IsFenceDone(previous))
                failures.fetch_add(1);
            previous = copy;
        }
        // Rounds alternate 1 and 2 items; every other pair of rounds has a combine.
        if (counts.runs != kSchedules / 2 * 3 || counts.combines != kSchedules / 2)
            failures.fetch_add(1);
    };
    std::vector<std::thread> threads;
    for (int thread = 1; thread < kThreads; ++thread)
        threads.emplace_back(scheduleAndWait);
    scheduleAndWait();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    queue.Shutdown();
    EXPECT_EQ(queue.GetGroupRecordCount(), 0u);
}

// A thread that schedules a group and then waits for it mostly runs it itself while the group's
// entry is still queued, and a thread can be preempted in the middle of queueing one, which for
// that while hides every entry queued after it. Neither may keep the records of finished groups
// from being reused: however many groups go through, the queue needs about one record per thread
// (more threads than processors, so that preemption happens). Each thread stops after its count
// or after a few seconds, whichever comes first.
TEST(JobQueueConcurrency, ThreadsSchedulingAndWaitingOverAndOverReuseAFewRecords)
{
    JobQueue queue(kWorkers, "Stress Job Queue", "Stress Worker");
    const int threadCount = int(std::max(5u, 2 * std::thread::hardware_concurrency()));
    constexpr int kSchedules = 40000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    std::atomic<int> runs{0};
    std::atomic<int> expectedRuns{0};
    auto scheduleAndWait = [&] {
        SelfWaitCounts counts;
        int round = 0;
        for (; round < kSchedules && (round % 256 != 0 || std::chrono::steady_clock::now() < deadline); ++round)
        {
            JobFence fence;
            queue.ScheduleParallelJob(fence, &CountSelfWaitRun, &counts, 1 + round % 3, nullptr);
            SyncFence(fence);
        }
        runs.fetch_add(counts.runs.load());
        expectedRuns.fetch_add(round / 3 * 6 + (round % 3 == 2 ? 3 : round % 3));
    };
    std::vector<std::thread> threads;
    for (int thread = 1; thread < threadCount; ++thread)
        threads.emplace_back(scheduleAndWait);
    scheduleAndWait();
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(runs.load(), expectedRuns.load());
    // In use by the threads, kept in the caches of every thread (workers included), and a few in
    // between.
    EXPECT_LE(queue.GetGroupRecordCount(), uint32_t(4 * (threadCount + kWorkers)));
    queue.Shutdown();
    EXPECT_EQ(queue.GetGroupRecordCount(), 0u);
}

struct MainThreadCheck
{
    std::atomic<int> runs{0};
    std::atomic<int> offMainThread{0};
};

void CheckMainThread(void* data)
{
    auto* check = static_cast<MainThreadCheck*>(data);
    if (!CurrentThreadIsMainThread())
        check->offMainThread.fetch_add(1);
    check->runs.fetch_add(1);
}

void BusyLeaf(void* data, unsigned)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

TEST(JobQueueConcurrency, MainThreadGroupsNeverRunOnWorkers)
{
    JobQueue queue(kWorkers, "Stress Job Queue", "Stress Worker");
    MainThreadCheck check;
    std::atomic<int> other{0};
    for (int round = 0; round < kRounds; ++round)
    {
        JobFence mainFence, workerFence, dependant;
        queue.ScheduleJob(mainFence, &CheckMainThread, &check, kJobMainThreadOnly);
        queue.ScheduleParallelJob(workerFence, &BusyLeaf, &other, 6, nullptr);
        // Work depending on the main-thread group waits for the main thread's pass.
        queue.ScheduleParallelJobDepends(dependant, &BusyLeaf, &other, 2, nullptr, mainFence);
        SyncFence(workerFence);
        if (round % 2)
            queue.ExecuteMainThreadJobs();
        SyncFence(dependant);
        SyncFence(mainFence);
    }
    EXPECT_EQ(check.runs.load(), kRounds);
    EXPECT_EQ(check.offMainThread.load(), 0);
    EXPECT_EQ(other.load(), 8 * kRounds);
}

struct NameCheck
{
    std::atomic<int> wrongNames{0};
    const char* expected;
};

void CheckWorkerName(void* data, unsigned)
{
    auto* check = static_cast<NameCheck*>(data);
    if (CurrentThreadIsMainThread())
        return;
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    if (std::strncmp(name, check->expected, 15) != 0)
        check->wrongNames.fetch_add(1);
}

TEST(JobQueueConcurrency, TwoQueuesRunTheirJobsOnTheirOwnNamedWorkers)
{
    JobQueue first(2, "First Job Queue", "First Worker");
    JobQueue second(1, "Bundle Job Queue", "Bundle Worker Thread");
    NameCheck firstCheck{{0}, "First Worker"};
    NameCheck secondCheck{{0}, "Bundle Worker Thread"};
    for (int round = 0; round < 50; ++round)
    {
        JobFence a, b;
        first.ScheduleParallelJob(a, &CheckWorkerName, &firstCheck, 8, nullptr);
        second.ScheduleParallelJob(b, &CheckWorkerName, &secondCheck, 8, nullptr);
        SyncFence(a);
        SyncFence(b);
    }
    EXPECT_EQ(firstCheck.wrongNames.load(), 0);
    EXPECT_EQ(secondCheck.wrongNames.load(), 0);
}

void SpinForAWhile(void* data)
{
    // Long enough that the main thread usually finds nothing to help with and sleeps.
    volatile uint64_t sum = 0;
    for (int i = 0; i < 200000; ++i)
        sum = sum + uint64_t(i);
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

TEST(JobQueueConcurrency, MainThreadSleepsUntilALongJobCompletes)
{
    JobQueue queue(1, "Stress Job Queue", "Stress Worker");
    std::atomic<int> done{0};
    for (int round = 0; round < 50; ++round)
    {
        JobFence fence;
        queue.ScheduleJob(fence, &SpinForAWhile, &done, kJobStartImmediately);
        SyncFence(fence);
        ASSERT_EQ(done.load(), round + 1);
    }
}

TEST(JobQueueConcurrency, BatchDispatcherGroupsWithDependenciesAllRun)
{
    JobQueue queue(kWorkers, "Stress Job Queue", "Stress Worker");
    std::atomic<int> count{0};
    for (int round = 0; round < 50; ++round)
    {
        JobFence fences[16];
        {
            JobBatchDispatcher dispatcher(kJobStartByWorker, -2, queue);
            for (int i = 0; i < 16; ++i)
                dispatcher.ScheduleJob(fences[i], &SpinForAWhile, &count, i > 0 ? fences[i - 1] : JobFence());
        }
        SyncFence(fences[15]);
        for (JobFence& fence : fences)
        {
            ASSERT_TRUE(IsFenceDone(fence));
            SyncFence(fence);
        }
    }
    EXPECT_EQ(count.load(), 50 * 16);
}
} // namespace

namespace
{
// Two jobs that each wait for the other: both finish only when two workers run them at once.
// The wait has a deadline, so a lost wake-up fails the test instead of hanging it.
struct Rendezvous
{
    std::atomic<int> arrived{0};
    std::atomic<int> met{0};
    std::atomic<int> finished{0};
};

void MeetPartnerWithin10Seconds(void* data)
{
    auto* rendezvous = static_cast<Rendezvous*>(data);
    rendezvous->arrived.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rendezvous->arrived.load() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (rendezvous->arrived.load() >= 2)
        rendezvous->met.fetch_add(1);
    rendezvous->finished.fetch_add(1);
}
} // namespace

TEST(JobQueueConcurrency, TwoGroupsQueuedWhileOneWorkerSleepsReachBothWorkers)
{
    // One worker asleep, the other at the end of its spin when two groups are queued: the one
    // that finds the first must wake the sleeper for the second. Between rounds the scheduling
    // thread waits a varying while, so rounds meet the workers in every phase of their idling.
    JobQueue queue(2, "Stress Job Queue", "Stress Worker");
    for (int round = 0; round < kRounds; ++round)
    {
        const auto idleUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(round * 7 % 400);
        while (std::chrono::steady_clock::now() < idleUntil)
            std::this_thread::yield();
        Rendezvous rendezvous;
        JobFence first;
        JobFence second;
        queue.ScheduleJob(first, &MeetPartnerWithin10Seconds, &rendezvous);
        queue.ScheduleJob(second, &MeetPartnerWithin10Seconds, &rendezvous);
        // Waiting on the fences would run a job here and hide a worker that never woke.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (rendezvous.finished.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        const int metInTime = rendezvous.finished.load() == 2 ? rendezvous.met.load() : 0;
        SyncFence(first);
        SyncFence(second);
        ASSERT_EQ(metInTime, 2) << "round " << round;
    }
}

namespace
{
// Jobs that hold their worker until the test opens the gate, so a woken worker cannot go back to
// sleep before the test has counted the sleepers.
struct WorkerGate
{
    std::atomic<bool> open{false};
    std::atomic<int> started{0};
    // Set by a held job as it returns.
    std::atomic<bool> done{false};
};

void HoldWorkerUntilGateOpens(void* data)
{
    auto* gate = static_cast<WorkerGate*>(data);
    gate->started.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!gate->open.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    gate->done.store(true);
}

void HoldWorkerUntilGateOpensAt(void* data, unsigned)
{
    HoldWorkerUntilGateOpens(data);
}

bool AllWorkersAsleepWithin10Seconds(const JobQueue& queue)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (queue.GetSleepingWorkerCount() < queue.GetWorkerCount() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return queue.GetSleepingWorkerCount() == queue.GetWorkerCount();
}
} // namespace

TEST(JobQueueConcurrency, ScheduleWakesAsManySleepingWorkersAsItHasReadyJobs)
{
    // The schedule itself sends the wake-ups, before any woken worker runs: the sleepers are
    // counted right after it returns. Jobs behind an unfinished dependency are not ready: their
    // group wakes only the worker that queues them behind it.
    // A group left to the workers shows them only its ticket until the worker that took it has
    // made the other jobs ready. When that worker loses its processor meanwhile, the others it
    // was woken with may end their spin and sleep again before the count is read (its push then
    // wakes them once more), so the reading shows more sleepers than the schedule left: such a
    // case is tried again from all asleep. A schedule that wakes too few shows it in every try,
    // one that wakes too many in any. Jobs started at once are all ready before the wake-ups, so
    // each woken worker holds one and the first reading counts.
    constexpr uint32_t kQueueWorkers = 4;
    constexpr int kTries = 10;
    struct Case
    {
        const char* name;
        int32_t jobs;
        bool parallel;
        bool behindRunningGroup;
        int32_t flags;
        uint32_t woken;
    };
    const Case cases[] = {
        {"one job", 1, false, false, kJobStartByWorker, 1},
        {"two jobs", 2, false, false, kJobStartByWorker, 2},
        {"three jobs", 3, false, false, kJobStartByWorker, 3},
        {"more jobs than workers", 7, false, false, kJobStartByWorker, 4},
        {"parallel job over 100 items", 100, true, false, kJobStartByWorker, 4},
        {"three jobs behind a running group", 3, false, true, kJobStartByWorker, 2},
        {"two jobs started at once", 2, false, false, kJobStartImmediately, 2},
        {"more jobs than workers started at once", 7, false, false, kJobStartImmediately, 4},
        {"parallel job over 100 items started at once", 100, true, false, kJobStartImmediately, 4},
        {"shared parallel job over 100 items", 100, true, false, kJobStartByWorker | kJobSharedEntry, 4},
        {"shared parallel job over 2 items", 2, true, false, kJobStartByWorker | kJobSharedEntry, 2},
        {"shared parallel job over 2 items started at once", 2, true, false,
         kJobStartImmediately | kJobSharedEntry, 2},
        {"shared parallel job over 100 items started at once", 100, true, false,
         kJobStartImmediately | kJobSharedEntry, 4},
    };
    JobQueue queue(kQueueWorkers, "Wake Job Queue", "Wake Worker");
    for (const Case& c : cases)
    {
        const uint32_t expected = kQueueWorkers - c.woken;
        const bool mayResleep =
            (c.flags & ~kJobSharedEntry) == kJobStartByWorker && !c.behindRunningGroup && c.woken > 1;
        uint32_t sleeping = 0;
        // Every try's reading, for the message: a real miscount reads the same in every try.
        std::string readings;
        for (int attempt = 0; attempt < kTries; ++attempt)
        {
            ASSERT_TRUE(AllWorkersAsleepWithin10Seconds(queue))
                << c.name << "; sleepers: " << queue.GetSleepingWorkerCount() << "; read before: " << readings;
            WorkerGate gate;
            JobFence running;
            if (c.behindRunningGroup)
            {
                queue.ScheduleJob(running, &HoldWorkerUntilGateOpens, &gate);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (gate.started.load() == 0 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            }
            JobFence fence;
            std::vector<JobListEntry> entries(size_t(c.jobs), JobListEntry{&HoldWorkerUntilGateOpens, &gate});
            if (c.parallel)
                queue.ScheduleParallelJobDepends(fence, &HoldWorkerUntilGateOpensAt, &gate, c.jobs, nullptr, running,
                                                 c.flags);
            else
                queue.ScheduleJobListDepends(fence, entries.data(), c.jobs, running, c.flags);
            sleeping = queue.GetSleepingWorkerCount();
            gate.open.store(true);
            readings += std::to_string(sleeping) + " ";
            SyncFence(running);
            SyncFence(fence);
            if (!mayResleep || sleeping <= expected)
                break;
        }
        // Jobs behind a running group wake at most the one worker that queues them; a worker still
        // counted as awake when they are queued takes that part instead, and then none is woken.
        if (c.behindRunningGroup)
            EXPECT_GE(sleeping, expected) << c.name << "; sleepers read: " << readings;
        else
            EXPECT_EQ(sleeping, expected) << c.name << "; sleepers read: " << readings;
    }
}

namespace
{
// Jobs that each wait (with a deadline) until all of them have started: they finish in time only
// when as many threads run them at once as there are jobs. Each notes the thread it ran on.
struct Gathering
{
    static constexpr int kMaxMembers = 8;
    int members = 0;
    std::atomic<int> arrived{0};
    std::atomic<int> allMet{0};
    std::atomic<int> finished{0};
    pthread_t threads[kMaxMembers] = {};
};

void GatherWithin10Seconds(Gathering& gathering)
{
    const int slot = gathering.arrived.fetch_add(1);
    if (slot < Gathering::kMaxMembers)
        gathering.threads[slot] = pthread_self();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gathering.arrived.load() < gathering.members && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    if (gathering.arrived.load() >= gathering.members)
        gathering.allMet.fetch_add(1);
    gathering.finished.fetch_add(1);
}

void GatherJob(void* data)
{
    GatherWithin10Seconds(*static_cast<Gathering*>(data));
}

void GatherItem(void* data, unsigned)
{
    GatherWithin10Seconds(*static_cast<Gathering*>(data));
}
} // namespace

TEST(JobQueueConcurrency, GroupOfAsManyLongJobsAsWorkersRunsOnEveryWorkerAtOnce)
{
    // Each group finds the workers in another phase of their idling (just back from the last
    // group, pausing, yielding, asleep): however many are counted as awake, the group must reach
    // as many workers as it has jobs or shares. A liveness check: a group that left a worker
    // unwoken would miss its gathering for 10 seconds and fail. The test thread does not wait on
    // the fence while the jobs run, which would run one of them here.
    constexpr int kQueueWorkers = 4;
    // How a round's group is scheduled: a job list, a parallel group, or a parallel group's shared
    // entry started at once or by a worker.
    const char* const forms[] = {"list", "parallel", "shared, at once", "shared, by a worker"};
    JobQueue queue(kQueueWorkers, "Wake Job Queue", "Wake Worker");
    for (int round = 0; round < kRounds * 2; ++round)
    {
        const int form = round % 4;
        const auto idleUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(round * 37 % 600);
        while (std::chrono::steady_clock::now() < idleUntil)
            std::this_thread::yield();
        Gathering gathering;
        gathering.members = kQueueWorkers;
        JobFence fence;
        if (form == 0)
        {
            const std::vector<JobListEntry> jobs(kQueueWorkers, JobListEntry{&GatherJob, &gathering});
            queue.ScheduleJobList(fence, jobs.data(), kQueueWorkers);
        }
        else
        {
            const int32_t flags = form == 1 ? kJobStartByWorker
                                  : form == 2 ? kJobStartImmediately | kJobSharedEntry
                                              : kJobStartByWorker | kJobSharedEntry;
            queue.ScheduleParallelJob(fence, &GatherItem, &gathering, kQueueWorkers, nullptr, flags);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (gathering.finished.load() < kQueueWorkers && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        const int metInTime = gathering.finished.load() == kQueueWorkers ? gathering.allMet.load() : 0;
        SyncFence(fence);
        ASSERT_EQ(metInTime, kQueueWorkers) << "round " << round << ", " << forms[form];
        for (int i = 0; i < kQueueWorkers; ++i)
        {
            EXPECT_FALSE(pthread_equal(gathering.threads[i], pthread_self())) << "round " << round;
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(pthread_equal(gathering.threads[i], gathering.threads[j])) << "round " << round;
        }
    }
}

namespace
{
// A shared group's indices: how often each ran, on which thread, and whether its dependency had
// finished by then; the combine counts what had not run exactly once.
struct SharedItems
{
    explicit SharedItems(int count) : runs(size_t(count)), threads(size_t(count)) {}
    std::vector<std::atomic<int>> runs;
    std::vector<pthread_t> threads;
    const std::atomic<bool>* dependencyDone = nullptr;
    std::atomic<int> ranBeforeDependency{0};
    std::atomic<int> combines{0};
    std::atomic<int> missedByCombine{-1};
};

void RunSharedItem(void* data, unsigned index)
{
    auto* items = static_cast<SharedItems*>(data);
    if (items->dependencyDone && !items->dependencyDone->load())
        items->ranBeforeDependency.fetch_add(1);
    items->threads[index] = pthread_self();
    items->runs[index].fetch_add(1);
}

// The indices that did not run exactly once.
int MissedRuns(const SharedItems& items)
{
    return int(std::count_if(items.runs.begin(), items.runs.end(),
                             [](const std::atomic<int>& runs) { return runs.load() != 1; }));
}

void CheckSharedItemsBeforeCombine(void* data)
{
    auto* items = static_cast<SharedItems*>(data);
    items->missedByCombine.store(MissedRuns(*items));
    items->combines.fetch_add(1);
}
} // namespace

// Every index of a shared group runs exactly once and its combine once after them all, however
// its takers meet it: opened by the scheduler or by whoever starts it, with fewer, as many or more
// indices than threads, without workers, or behind a running group.
TEST(JobQueueConcurrency, SharedEntryRunsEachIndexOnceBeforeItsCombine)
{
    struct Case
    {
        const char* name;
        uint32_t workers;
        int count;
        int32_t start;
        bool behindRunningGroup;
    };
    const Case cases[] = {
        {"one share started at once", kWorkers, 1, kJobStartImmediately, false},
        {"one share left to the workers", kWorkers, 1, kJobStartByWorker, false},
        {"a share for every thread", kWorkers, int(kWorkers) + 1, kJobStartImmediately, false},
        {"more indices than threads left to the workers", kWorkers, 50, kJobStartByWorker, false},
        {"many indices started at once", kWorkers, 1000, kJobStartImmediately, false},
        {"behind a running group", kWorkers, 7, kJobStartImmediately, true},
        {"behind a running group left to the workers", kWorkers, 7, kJobStartByWorker, true},
        {"without workers", 0, 5, kJobStartImmediately, false},
        {"without workers left to start", 0, 5, kJobStartByWorker, false},
    };
    for (const Case& c : cases)
    {
        JobQueue queue(c.workers, "Shared Job Queue", "Shared Worker");
        for (int round = 0; round < kRounds / 4; ++round)
        {
            SharedItems items(c.count);
            WorkerGate gate;
            JobFence running;
            if (c.behindRunningGroup)
            {
                queue.ScheduleJob(running, &HoldWorkerUntilGateOpens, &gate);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (gate.started.load() == 0 && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
                items.dependencyDone = &gate.done;
            }
            JobFence fence;
            queue.ScheduleParallelJobDepends(fence, &RunSharedItem, &items, c.count, &CheckSharedItemsBeforeCombine,
                                             running, c.start | kJobSharedEntry);
            // The dependency keeps running a while: an entry opened behind it has then had its
            // takers run.
            if (c.behindRunningGroup)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            gate.open.store(true);
            SyncFence(fence);
            ASSERT_TRUE(IsFenceDone(fence)) << c.name;
            ASSERT_EQ(items.combines.load(), 1) << c.name << ", round " << round;
            ASSERT_EQ(items.missedByCombine.load(), 0) << c.name << ", round " << round;
            ASSERT_EQ(items.ranBeforeDependency.load(), 0) << c.name << ", round " << round;
            SyncFence(running);
        }
    }
}

TEST(JobQueueConcurrency, WaiterTakesEveryShareWhileTheWorkersAreBusy)
{
    JobQueue queue(kWorkers, "Shared Job Queue", "Shared Worker");
    for (const int32_t start : {kJobStartImmediately, kJobStartByWorker})
    {
        for (int round = 0; round < kRounds / 10; ++round)
        {
            WorkerGate gate;
            JobFence busy;
            const std::vector<JobListEntry> holds(kWorkers, JobListEntry{&HoldWorkerUntilGateOpens, &gate});
            queue.ScheduleJobList(busy, holds.data(), int32_t(kWorkers));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (gate.started.load() < int(kWorkers) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_EQ(gate.started.load(), int(kWorkers)) << "the workers did not all start";
            SharedItems items(6);
            JobFence fence;
            queue.ScheduleParallelJob(fence, &RunSharedItem, &items, 6, &CheckSharedItemsBeforeCombine,
                                      start | kJobSharedEntry);
            SyncFence(fence);
            gate.open.store(true);
            SyncFence(busy);
            ASSERT_EQ(items.missedByCombine.load(), 0) << "round " << round;
            for (const pthread_t thread : items.threads)
                ASSERT_TRUE(pthread_equal(thread, pthread_self())) << "round " << round;
        }
    }
}

namespace
{
// A shared group whose opener (the test thread) finds every slot in use: its first index frees
// the workers and waits until they have run every other shared group, so a slot is free; its
// later indices on the opener wait until another thread has joined. Indices of one chunk each.
struct LateOpenedGroup
{
    static constexpr int kIndices = 12;
    SharedItems items{kIndices};
    WorkerGate* workers = nullptr;
    const std::vector<std::unique_ptr<SharedItems>>* others = nullptr;
    pthread_t opener{};
    int openerRuns = 0;
    std::atomic<bool> joined{false};
};

void RunLateOpenedItem(void* data, unsigned index)
{
    auto* group = static_cast<LateOpenedGroup*>(data);
    RunSharedItem(&group->items, index);
    if (!pthread_equal(pthread_self(), group->opener))
    {
        group->joined.store(true);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    if (group->openerRuns++ == 0)
    {
        group->workers->open.store(true);
        // A group's combine runs once every share is taken, so its slot is empty by then.
        for (const std::unique_ptr<SharedItems>& other : *group->others)
            while (other->combines.load() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        return;
    }
    while (!group->joined.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

void CheckLateOpenedItemsBeforeCombine(void* data)
{
    CheckSharedItemsBeforeCombine(&static_cast<LateOpenedGroup*>(data)->items);
}
} // namespace

// More shared groups than the queue has slots for open entries, opened while the workers are held:
// every group's indices run once before its combine, and a group opened while every slot was in
// use is opened once a slot frees, so the workers join it.
TEST(JobQueueConcurrency, SharedGroupOpenedWhileEverySlotIsInUseReachesTheWorkersOnceOneFrees)
{
    constexpr int kOtherGroups = 12;
    constexpr int kOtherIndices = 40;
    JobQueue queue(kWorkers, "Shared Job Queue", "Shared Worker");
    for (const int32_t start : {kJobStartImmediately, kJobStartByWorker})
    {
        for (int round = 0; round < kRounds / 10; ++round)
        {
            WorkerGate gate;
            JobFence busy;
            const std::vector<JobListEntry> holds(kWorkers, JobListEntry{&HoldWorkerUntilGateOpens, &gate});
            queue.ScheduleJobList(busy, holds.data(), int32_t(kWorkers));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (gate.started.load() < int(kWorkers) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            ASSERT_EQ(gate.started.load(), int(kWorkers)) << "the workers did not all start";
            std::vector<std::unique_ptr<SharedItems>> others;
            std::vector<JobFence> otherFences(kOtherGroups);
            for (JobFence& fence : otherFences)
            {
                others.push_back(std::make_unique<SharedItems>(kOtherIndices));
                queue.ScheduleParallelJob(fence, &RunSharedItem, others.back().get(), kOtherIndices,
                                          &CheckSharedItemsBeforeCombine, kJobStartImmediately | kJobSharedEntry);
            }
            // Nothing else runs until its first index frees the workers: this thread opens it.
            LateOpenedGroup late;
            late.workers = &gate;
            late.others = &others;
            late.opener = pthread_self();
            JobFence fence;
            queue.ScheduleParallelJob(fence, &RunLateOpenedItem, &late, LateOpenedGroup::kIndices,
                                      &CheckLateOpenedItemsBeforeCombine, start | kJobSharedEntry);
            SyncFence(fence);
            for (JobFence& other : otherFences)
                SyncFence(other);
            SyncFence(busy);
            ASSERT_EQ(late.items.combines.load(), 1) << "round " << round;
            ASSERT_EQ(late.items.missedByCombine.load(), 0) << "round " << round;
            ASSERT_TRUE(late.joined.load()) << "no worker joined, round " << round;
            for (const std::unique_ptr<SharedItems>& other : others)
            {
                ASSERT_EQ(other->combines.load(), 1) << "round " << round;
                ASSERT_EQ(other->missedByCombine.load(), 0) << "round " << round;
            }
        }
    }
}

namespace
{
// Each scheduling thread's rounds of parallel groups, shared or plain, with a combine or without:
// the records go from one kind of use to another between threads.
void ScheduleSharedAndPlainGroups(JobQueue& queue, int thread, std::atomic<int>& failures)
{
    for (int round = 0; round < kRounds * 5; ++round)
    {
        const int count = 1 + (round * 7 + thread) % 9;
        const bool withCombine = round % 2 != 0;
        const int32_t start = (round / 3) % 2 ? kJobStartImmediately : kJobStartByWorker;
        SharedItems items(count);
        JobFence fence;
        queue.ScheduleParallelJob(fence, &RunSharedItem, &items, count,
                                  withCombine ? &CheckSharedItemsBeforeCombine : nullptr,
                                  round % 3 == 0 ? start : start | kJobSharedEntry);
        SyncFence(fence);
        if (MissedRuns(items) > 0 || (withCombine && (items.combines.load() != 1 || items.missedByCombine.load() != 0)))
            failures.fetch_add(1);
    }
}
} // namespace

// Records reused from shared to plain uses and back by several scheduling threads: a taker that
// read a slot before its group's record was reused takes no share of the new use, or a real one.
// Afterwards no entry is left open: the workers go back to sleep.
TEST(JobQueueConcurrency, SharedAndPlainUsesOfRecordsFromManyThreadsRunEachIndexOnce)
{
    constexpr int kThreads = 4;
    JobQueue queue(6, "Shared Job Queue", "Shared Worker");
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back(&ScheduleSharedAndPlainGroups, std::ref(queue), thread, std::ref(failures));
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(AllWorkersAsleepWithin10Seconds(queue)) << "sleepers: " << queue.GetSleepingWorkerCount();
}

namespace
{
void CheckMainThreadAt(void* data, unsigned)
{
    CheckMainThread(data);
}
} // namespace

TEST(JobQueueConcurrency, MainThreadSharedGroupRunsOnTheMainThreadOnly)
{
    constexpr int kIndices = 100;
    JobQueue queue(kWorkers, "Shared Job Queue", "Shared Worker");
    for (int round = 0; round < kRounds / 10; ++round)
    {
        MainThreadCheck check;
        JobFence fence;
        queue.ScheduleParallelJob(fence, &CheckMainThreadAt, &check, kIndices, nullptr,
                                  kJobMainThreadOnly | kJobSharedEntry);
        queue.ExecuteMainThreadJobs();
        ASSERT_TRUE(IsFenceDone(fence)) << "round " << round;
        ASSERT_EQ(check.runs.load(), kIndices) << "round " << round;
        ASSERT_EQ(check.offMainThread.load(), 0) << "round " << round;
    }
}

namespace
{
int64_t ThreadProcessorNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

struct NestedWait
{
    JobQueue* queue = nullptr;
    std::atomic<bool> innerStarted{false};
    std::atomic<bool> innerReleased{false};
    std::atomic<bool> outerWaiting{false};
    std::atomic<int64_t> waitProcessorNanoseconds{-1};
};

void HeldUntilReleased(void* data)
{
    auto& wait = *static_cast<NestedWait*>(data);
    wait.innerStarted.store(true);
    while (!wait.innerReleased.load())
        std::this_thread::yield();
}

// A job that waits on a group it scheduled, once another worker runs that group.
void WaitOnNestedGroup(void* data)
{
    auto& wait = *static_cast<NestedWait*>(data);
    JobFence inner;
    wait.queue->ScheduleJob(inner, &HeldUntilReleased, &wait, kJobStartImmediately);
    while (!wait.innerStarted.load())
        std::this_thread::yield();
    wait.outerWaiting.store(true);
    const int64_t before = ThreadProcessorNanoseconds();
    SyncFence(inner);
    wait.waitProcessorNanoseconds.store(ThreadProcessorNanoseconds() - before);
}
} // namespace

TEST(JobQueueConcurrency, WorkerWaitingOnANestedGroupSleepsUntilItCompletes)
{
    // The nested group is held for 100 ms on another worker: a waiter that spun through it would
    // use about that much processor time; one that sleeps after its short spin uses almost none.
    constexpr auto kHold = std::chrono::milliseconds(100);
    JobQueue queue(2, "Stress Job Queue", "Stress Worker");
    NestedWait wait;
    wait.queue = &queue;
    JobFence outer;
    queue.ScheduleJob(outer, &WaitOnNestedGroup, &wait, kJobStartImmediately);
    while (!wait.outerWaiting.load())
        std::this_thread::yield();
    std::this_thread::sleep_for(kHold);
    wait.innerReleased.store(true);
    SyncFence(outer);
    const int64_t used = wait.waitProcessorNanoseconds.load();
    ASSERT_GE(used, 0);
    EXPECT_LT(used, std::chrono::nanoseconds(kHold).count() / 4);
}

namespace
{
// A worker's job schedules a dependant of a group that another thread (no worker) runs itself,
// then waits on that dependant; the other thread completes the dependency and leaves.
struct StrandedDependant
{
    JobQueue* queue = nullptr;
    JobFence dependency;
    std::atomic<bool> outerStarted{false};
    std::atomic<bool> dependencyStarted{false};
    std::atomic<bool> dependencyScheduled{false};
    std::atomic<bool> outerWaiting{false};
    std::atomic<int> dependantRuns{0};
};

void HoldUntilTheOuterJobWaits(void* data)
{
    auto& state = *static_cast<StrandedDependant*>(data);
    state.dependencyStarted.store(true);
    while (!state.outerWaiting.load())
        std::this_thread::yield();
    // Long enough for the waiting worker's short spin to run out before the dependency is done.
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(300);
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::yield();
}

void CountDependantRun(void* data)
{
    static_cast<StrandedDependant*>(data)->dependantRuns.fetch_add(1);
}

void WaitOnADependantOfTheOtherThreadsGroup(void* data)
{
    auto& state = *static_cast<StrandedDependant*>(data);
    state.outerStarted.store(true);
    while (!state.dependencyScheduled.load() || !state.dependencyStarted.load())
        std::this_thread::yield();
    JobFence dependant;
    state.queue->ScheduleJobDepends(dependant, &CountDependantRun, &state, state.dependency, kJobStartImmediately);
    state.outerWaiting.store(true);
    SyncFence(dependant);
}
} // namespace

TEST(JobQueueConcurrency, WorkerWaitingOnADependantRunsItWhenAThreadOtherThanAWorkerCompletesTheDependency)
{
    // The only worker waits on the dependant while the other thread runs the dependency itself.
    // Completing a group marks it done before its dependants' jobs become ready, and making them
    // ready wakes only workers idle in their loop: a waiter that slept in between, seeing the
    // dependency done and nothing ready, would leave the dependant unrun once the other thread
    // is gone. The test thread stays out of the queue for a while (it would run the dependant
    // itself when it waits), then waits, so a stranded round fails rather than hangs.
    JobQueue queue(1, "Stress Job Queue", "Stress Worker");
    for (int round = 0; round < kRounds; ++round)
    {
        StrandedDependant state;
        state.queue = &queue;
        JobFence outer;
        queue.ScheduleJob(outer, &WaitOnADependantOfTheOtherThreadsGroup, &state, kJobStartImmediately);
        while (!state.outerStarted.load())
            std::this_thread::yield();
        std::thread other([&] {
            JobFence dependency;
            queue.ScheduleJob(dependency, &HoldUntilTheOuterJobWaits, &state, kJobStartImmediately);
            state.dependency = dependency;
            state.dependencyScheduled.store(true);
            SyncFence(dependency);
        });
        other.join();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!IsFenceDone(outer) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        const bool doneInTime = IsFenceDone(outer);
        SyncFence(outer);
        ASSERT_TRUE(doneInTime) << "round " << round;
        ASSERT_EQ(state.dependantRuns.load(), 1) << "round " << round;
    }
}

// Threads alive at once hold distinct numbers, each its own for its whole life; an ended
// thread's number goes to the next thread that asks (the lowest free one).
TEST(JobQueueConcurrency, LiveThreadsHoldDistinctJobThreadNumbersThatEndedThreadsHandOn)
{
    constexpr int kThreads = 8;
    std::vector<int> first(kThreads), last(kThreads);
    std::atomic<int> arrived{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            first[size_t(i)] = GetJobThreadNumber();
            arrived.fetch_add(1);
            while (arrived.load() < kThreads)
                std::this_thread::yield();
            last[size_t(i)] = GetJobThreadNumber();
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(first, last);
    std::vector<int> sorted = first;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "two live threads share a number";
    EXPECT_GE(sorted.front(), 0);
    EXPECT_LT(sorted.back(), 64);
    int later = -1;
    std::thread([&] { later = GetJobThreadNumber(); }).join();
    EXPECT_GE(later, 0);
    EXPECT_LE(later, sorted.front()) << "the ended threads' numbers are free again";
}
