/*
 * Checks how jobs are started, ordered and finished by letting small callbacks append to a shared
 * record and comparing that record with the state of the fences. A test schedules work into a
 * JobFence, drives it with SyncFence, ExecuteOneJobQueueItem, ExecuteMainThreadJobs or Shutdown,
 * and then reads the results. Callbacks get a raw data pointer, so their data has to outlive the
 * run. The last tests cover splitting items into batches and the process-wide queue, and they put
 * the processor override and the affinity mask back before they end.
 */
#include "Runtime/Core/Jobs/JobQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <new>
#include <sched.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Core/Jobs/JobBatchDispatcher.h"
#include "Runtime/Core/Jobs/JobBatches.h"
#include "Runtime/Core/Jobs/JobDependencyList.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

// With no workers every job runs on a thread that waits for it, so the order is deterministic.
namespace
{
// Has no lock. That works because the queues whose jobs write to it have no workers, so the
// callbacks run on the test's own thread.
struct Recorder
{
    std::vector<std::string> events;
};

// Pairs the log with the text to add, since a callback receives a single pointer.
struct NamedJob
{
    Recorder* recorder;
    std::string name;
};

void RecordName(void* data)
{
    auto* job = static_cast<NamedJob*>(data);
    job->recorder->events.push_back(job->name);
}

// The data is the Recorder itself, not a NamedJob. Indices are stored as text, so sorting them is
// lexical and matches numeric order just for single digits.
void RecordIndex(void* data, unsigned index)
{
    static_cast<Recorder*>(data)->events.push_back(std::to_string(index));
}

// Gets the same data pointer as the parallel jobs it follows, which is why it also expects a
// Recorder.
void RecordCombine(void* data)
{
    static_cast<Recorder*>(data)->events.push_back("combine");
}

// Members are destroyed in reverse order, the recorder before the queue, so a test has to finish
// the jobs that point at the recorder before it returns.
class JobQueueTest : public testing::Test
{
protected:
    JobQueue queue{0, "Test Job Queue", "Test Worker"};
    Recorder recorder;
};

TEST_F(JobQueueTest, WithoutWorkersAJobRunsWhenItsFenceIsSynced)
{
    NamedJob job{&recorder, "job"};
    JobFence fence;
    queue.ScheduleJob(fence, &RecordName, &job);
    ASSERT_NE(fence.group, nullptr);
    // Scheduling alone runs nothing here: the group exists but no thread has taken it.
    EXPECT_FALSE(IsFenceDone(fence));
    EXPECT_TRUE(recorder.events.empty());

    SyncFence(fence);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"job"});
    // Syncing also empties the fence, so a test that wants to ask about the group later must copy
    // the fence first.
    EXPECT_EQ(fence.group, nullptr);
}

TEST(JobQueueWorkers, WorkersThatCannotStartLeaveAQueueThatRunsItsJobsOnTheWaitingThread)
{
    LogCapture log;
    std::unique_ptr<JobQueue> queue;
    {
        // The refusal covers just the constructor call and is lifted at the end of this scope,
        // before any job is scheduled.
        ThreadCreationRefused refused;
        queue = std::make_unique<JobQueue>(3, "Refused Job Queue", "Refused Worker");
    }
    EXPECT_EQ(queue->GetWorkerCount(), 0u);
    // Three workers were asked for, so a count of one shows that the queue did not try the other
    // two after the first failure.
    EXPECT_EQ(log.CountMessage("Error creating thread 'Refused Worker': " + std::to_string(EAGAIN)), 1u)
        << "the first refusal stops the start";

    // Atomic because the callback would run on several threads at once if a worker did exist; the
    // test must report that case, not race in it.
    struct Ran
    {
        std::atomic<int> count{0};
        std::atomic<bool> elsewhere{false};
        ThreadID waiter;
    } ran{0, false, GetCurrentThreadID()};
    JobFence fence;
    // The lambda captures nothing so that it converts to a plain function pointer; its state comes
    // in through the data pointer.
    queue->ScheduleParallelJob(fence, [](void* data, unsigned) {
        Ran& ran = *static_cast<Ran*>(data);
        ran.count.fetch_add(1);
        if (!pthread_equal(GetCurrentThreadID(), ran.waiter))
            ran.elsewhere.store(true);
    }, &ran, 16, nullptr);
    SyncFence(fence);
    EXPECT_EQ(ran.count.load(), 16);
    EXPECT_FALSE(ran.elsewhere.load());
    queue->Shutdown();
    // The single message is still the one from the failed start, so shutting down a queue without
    // workers logs nothing more.
    EXPECT_EQ(log.GetMessages().size(), 1u);
}

TEST_F(JobQueueTest, WithoutWorkersExecuteOneJobQueueItemStartsAndRunsPendingWork)
{
    NamedJob job{&recorder, "job"};
    JobFence fence;
    queue.ScheduleJob(fence, &RecordName, &job);
    // Each call reports whether it did some work, so the loop ends at the first call that finds
    // the queue empty.
    while (queue.ExecuteOneJobQueueItem())
    {
    }
    EXPECT_TRUE(IsFenceDone(fence));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"job"});
    EXPECT_FALSE(queue.ExecuteOneJobQueueItem());
}

TEST_F(JobQueueTest, EmptyFencesAndEmptyListsNeedNoWaiting)
{
    JobFence fence;
    EXPECT_TRUE(IsFenceDone(fence));
    SyncFence(fence);
    // With a count of zero the null entry pointer is acceptable and no group is made, so the fence
    // stays empty.
    queue.ScheduleJobList(fence, nullptr, 0);
    EXPECT_EQ(fence.group, nullptr);
}

TEST_F(JobQueueTest, SchedulingIntoAHeldSlotSyncsTheOldFenceFirst)
{
    NamedJob first{&recorder, "first"}, second{&recorder, "second"};
    JobFence fence;
    queue.ScheduleJob(fence, &RecordName, &first);
    // The fence can hold one group, so this call has to finish the first job before it stores the
    // second. That is why "first" is already recorded below although the test has not synced
    // anything yet.
    queue.ScheduleJob(fence, &RecordName, &second);
    EXPECT_EQ(recorder.events, std::vector<std::string>{"first"});
    SyncFence(fence);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"first", "second"}));
}

TEST_F(JobQueueTest, ParallelGroupOfEightCallsItsCombineOnceAfterAllEight)
{
    JobFence fence;
    queue.ScheduleParallelJob(fence, &RecordIndex, &recorder, 8, &RecordCombine);
    SyncFence(fence);
    // Eight indices plus one combine. This is an ASSERT because the code below takes back() and
    // end() - 1, which need a non-empty vector.
    ASSERT_EQ(recorder.events.size(), 9u);
    EXPECT_EQ(recorder.events.back(), "combine");
    std::vector<std::string> indices(recorder.events.begin(), recorder.events.end() - 1);
    // The order among the eight jobs is not part of what is checked, so the indices are sorted;
    // just the combine has a fixed place, the last.
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
}

TEST_F(JobQueueTest, JobListRunsEveryEntryWithItsOwnData)
{
    NamedJob a{&recorder, "a"}, b{&recorder, "b"}, c{&recorder, "c"};
    const JobListEntry jobs[] = {{&RecordName, &a}, {&RecordName, &b}, {&RecordName, &c}};
    JobFence fence;
    queue.ScheduleJobList(fence, jobs, 3);
    SyncFence(fence);
    // Sorted because the test asks that each entry ran once with its own data, not in which order.
    std::sort(recorder.events.begin(), recorder.events.end());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(JobQueueTest, SyncingADependantRunsItsDependencyFirst)
{
    NamedJob first{&recorder, "first"}, second{&recorder, "second"}, third{&recorder, "third"};
    JobFence a, b, c;
    queue.ScheduleJob(a, &RecordName, &first);
    queue.ScheduleJobDepends(b, &RecordName, &second, a);
    queue.ScheduleJobDepends(c, &RecordName, &third, b, kJobStartImmediately);
    // Syncing the end of the chain is enough: the waiter has to run a, then b, before c may run.
    // The fences a and b are never synced themselves, yet they must report done afterwards.
    SyncFence(c);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_TRUE(IsFenceDone(a));
    EXPECT_TRUE(IsFenceDone(b));
}

TEST_F(JobQueueTest, DependingOnAFinishedGroupStartsAtOnce)
{
    NamedJob first{&recorder, "first"}, second{&recorder, "second"};
    JobFence a, b;
    queue.ScheduleJob(a, &RecordName, &first);
    // SyncFence empties a, so this copy is what still names the group once it has finished.
    // Passing a itself would test an empty fence instead.
    const JobFence finished = a;
    SyncFence(a);
    queue.ScheduleJobDepends(b, &RecordName, &second, finished, kJobStartImmediately);
    // Started at once: the job is ready to run, not waiting for anyone.
    EXPECT_TRUE(queue.ExecuteOneJobQueueItem());
    EXPECT_TRUE(IsFenceDone(b));
    EXPECT_EQ(recorder.events.back(), "second");
}

// A group scheduled from inside a running group's job waits behind that group's last job.
struct RunningGroupState
{
    JobQueue* queue;
    Recorder* recorder;
    // Points at the test's own fence, so the job can depend on the group it belongs to. The fence
    // must still hold that group while job 0 runs.
    JobFence* self;
    JobFence dependant;
    NamedJob dependantJob;
};

// Job 0 schedules the dependant before it returns, so the group cannot have finished at that
// moment and the dependency is certain to be on a running group.
void ScheduleDependantFromFirstJob(void* data, unsigned index)
{
    auto* state = static_cast<RunningGroupState*>(data);
    if (index == 0)
        state->queue->ScheduleJobDepends(state->dependant, &RecordName, &state->dependantJob, *state->self,
                                         kJobStartImmediately);
    state->recorder->events.push_back("job " + std::to_string(index));
}

TEST_F(JobQueueTest, GroupDependingOnARunningGroupStartsAfterItsLastJob)
{
    JobFence running;
    RunningGroupState state{&queue, &recorder, &running, JobFence(), NamedJob{&recorder, "dependant"}};
    queue.ScheduleParallelJob(running, &ScheduleDependantFromFirstJob, &state, 3, nullptr);
    // Copied before the sync empties the original, so that the finished group can still be
    // queried.
    JobFence dependency = running;
    SyncFence(running);
    EXPECT_TRUE(IsFenceDone(dependency));
    // Three events, not four: the wait ends when the running group is done and does not go on to
    // the dependant, although that was scheduled to start immediately. The dependant runs in its
    // own sync below.
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_FALSE(IsFenceDone(state.dependant));
    SyncFence(state.dependant);
    ASSERT_EQ(recorder.events.size(), 4u);
    EXPECT_EQ(recorder.events.back(), "dependant");
}

TEST_F(JobQueueTest, FenceStaysDoneAfterItsRecordIsReused)
{
    NamedJob first{&recorder, "first"}, second{&recorder, "second"};
    JobFence a;
    queue.ScheduleJob(a, &RecordName, &first);
    // Keeps the first group's identity past the sync, to compare it with the group that takes over
    // the same record.
    const JobFence old = a;
    SyncFence(a);
    // The waiter took its group's node off the pending queue itself, which freed the record.
    EXPECT_FALSE(queue.ExecuteOneJobQueueItem());

    JobFence b;
    queue.ScheduleJob(b, &RecordName, &second);
    // Both fences now hold the same pointer while one is done and the other is not. A fence
    // therefore needs more than the address to tell two uses of a record apart.
    ASSERT_EQ(b.group, old.group) << "the finished record is recycled for the next schedule";
    EXPECT_FALSE(IsFenceDone(b));
    EXPECT_TRUE(IsFenceDone(old));
    SyncFence(b);
    EXPECT_TRUE(IsFenceDone(old));
}

// A plain int is enough, as the queues that use this have no workers.
void CountRun(void* data)
{
    ++*static_cast<int*>(data);
}

// Without workers nobody but the waiters takes nodes off the pending queue; the records of groups
// a waiter started itself must still come back for reuse.
TEST_F(JobQueueTest, WithoutWorkersGroupsStartedByTheirWaitersReuseTheirRecords)
{
    struct Case
    {
        const char* name;
        bool dependant;
        // Schedules one group first and leaves it pending, so the nodes of later groups sit behind
        // it in the queue.
        bool unsyncedGroupAhead;
    };
    const Case cases[] = {
        {"schedule and sync", false, false},
        {"sync a dependant that started its dependency", true, false},
        {"a group nobody syncs waits ahead", false, true},
    };
    // Far above the limit of four records checked below, so a record lost in each round would show
    // up clearly.
    constexpr int kRounds = 3000;
    for (const Case& c : cases)
    {
        // A fresh queue for each case, so the record count does not include records from the case
        // before.
        JobQueue local(0, "Local", "Local Worker");
        int runs = 0;
        JobFence ahead;
        if (c.unsyncedGroupAhead)
            local.ScheduleJob(ahead, &CountRun, &runs);
        for (int round = 0; round < kRounds; ++round)
        {
            JobFence first, second;
            local.ScheduleJob(first, &CountRun, &runs);
            if (c.dependant)
                local.ScheduleJobDepends(second, &CountRun, &runs, first, kJobStartImmediately);
            // In the dependant case second is synced before first, which makes the waiter start
            // and run the dependency itself.
            SyncFence(c.dependant ? second : first);
            // Repeats a sync on an already empty fence in the plain cases; after a dependant it
            // clears the fence of the finished dependency.
            SyncFence(first);
        }
        // 3000 runs, or 6000 with a dependant. The group ahead uses the same counter but is not
        // included, because nobody has run it yet.
        EXPECT_EQ(runs, kRounds * (c.dependant ? 2 : 1)) << c.name;
        // When nothing was put ahead the fence is empty and counts as done; otherwise its group
        // must still be pending after all the rounds.
        EXPECT_EQ(IsFenceDone(ahead), !c.unsyncedGroupAhead) << c.name;
        EXPECT_LE(local.GetGroupRecordCount(), 4u) << c.name;
        // Runs the leftover job while the counter it writes to still exists.
        SyncFence(ahead);
    }
}

// A thread keeps the record it recycled last for its next schedule on the same queue; records of
// another queue, or of a queue since destroyed, are never taken for it.
TEST(JobQueueRecords, ThreadsReuseOnlyTheRecordsOfTheQueueTheyScheduleOn)
{
    struct Case
    {
        const char* name;
        bool sameAddress;
    };
    const Case cases[] = {
        {"two queues side by side", false},
        {"a queue made where a destroyed one was", true},
    };
    constexpr int kRounds = 100;
    for (const Case& c : cases)
    {
        // Raw storage lets the second queue be built at exactly the address of the destroyed one,
        // which a heap allocation would not guarantee. Queues placed here need explicit destructor
        // calls, one for each construction.
        alignas(JobQueue) unsigned char storage[2][sizeof(JobQueue)];
        JobQueue* first = new (storage[0]) JobQueue(0, "First", "First Worker");
        int runs = 0;
        JobFence fence;
        first->ScheduleJob(fence, &CountRun, &runs);
        // Leaves this thread with a record it has just recycled on the first queue, the state that
        // the second queue must not be confused by.
        SyncFence(fence);
        if (c.sameAddress)
            first->~JobQueue();
        JobQueue* second = new (storage[c.sameAddress ? 0 : 1]) JobQueue(0, "Second", "Second Worker");
        for (int round = 0; round < kRounds; ++round)
        {
            JobFence a, b;
            second->ScheduleJob(a, &CountRun, &runs);
            SyncFence(a);
            if (!c.sameAddress)
            {
                // Alternates between the queues, so the thread's last recycled record belongs to
                // the other queue at each schedule.
                first->ScheduleJob(b, &CountRun, &runs);
                SyncFence(b);
            }
        }
        // One run from before the loop plus 100, or plus 200 when both queues take part: 101 or
        // 201.
        EXPECT_EQ(runs, 1 + kRounds * (c.sameAddress ? 1 : 2)) << c.name;
        EXPECT_LE(second->GetGroupRecordCount(), 2u) << c.name;
        if (!c.sameAddress)
        {
            EXPECT_LE(first->GetGroupRecordCount(), 2u) << c.name;
            first->~JobQueue();
        }
        second->~JobQueue();
    }
}

struct ThreadRecord
{
    int runs = 0;
    bool onMainThread = false;
};

// Notes the thread as seen from inside the job, so the test can check where it ran and not just
// that it ran.
void RecordThread(void* data)
{
    auto* record = static_cast<ThreadRecord*>(data);
    ++record->runs;
    record->onMainThread = CurrentThreadIsMainThread();
}

TEST_F(JobQueueTest, MainThreadGroupsRunOnlyInTheMainThreadPass)
{
    ThreadRecord record;
    JobFence fence;
    queue.ScheduleJob(fence, &RecordThread, &record, kJobMainThreadOnly);
    // The general pass must leave main-thread work alone even when the main thread calls it, and
    // so reports that it found nothing.
    EXPECT_FALSE(queue.ExecuteOneJobQueueItem());
    EXPECT_EQ(record.runs, 0);
    EXPECT_FALSE(IsFenceDone(fence));

    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(record.runs, 1);
    EXPECT_TRUE(record.onMainThread);
    EXPECT_TRUE(IsFenceDone(fence));
    // A second pass finds the group gone, so the run count stays at one.
    queue.ExecuteMainThreadJobs();
    EXPECT_EQ(record.runs, 1);
}

TEST_F(JobQueueTest, SyncingAMainThreadGroupOnTheMainThreadRunsIt)
{
    ThreadRecord record;
    JobFence fence;
    queue.ScheduleJob(fence, &RecordThread, &record, kJobMainThreadOnly);
    SyncFence(fence);
    EXPECT_EQ(record.runs, 1);
}

TEST_F(JobQueueTest, ShutdownRunsWhatIsLeft)
{
    // A separate queue, so that it can be shut down here while the recorder of the fixture
    // outlives it.
    JobQueue local(0, "Local", "Local Worker");
    NamedJob pending{&recorder, "pending"}, mainThread{&recorder, "main"};
    JobFence a, b;
    local.ScheduleJob(a, &RecordName, &pending);
    local.ScheduleJob(b, &RecordName, &mainThread, kJobMainThreadOnly);
    local.Shutdown();
    // Shutdown must run both kinds of work; which comes first is left open.
    std::sort(recorder.events.begin(), recorder.events.end());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"main", "pending"}));
}

TEST_F(JobQueueTest, BatchDispatcherStartsItsGroupsTogether)
{
    NamedJob jobs[3] = {{&recorder, "a"}, {&recorder, "b"}, {&recorder, "c"}};
    JobFence fences[3];
    {
        // With -1 as the maximum the three schedules below do not start anything by themselves;
        // KickJobs does.
        JobBatchDispatcher dispatcher(kJobStartByWorker, -1, queue);
        dispatcher.ScheduleJob(fences[0], &RecordName, &jobs[0]);
        // Depends on a group that the dispatcher holds back as well, so the order must survive
        // both being started by one kick.
        dispatcher.ScheduleJob(fences[1], &RecordName, &jobs[1], fences[0]);
        dispatcher.ScheduleJob(fences[2], &RecordName, &jobs[2]);
        EXPECT_FALSE(queue.ExecuteOneJobQueueItem()) << "nothing starts before the kick";
        dispatcher.KickJobs();
        while (queue.ExecuteOneJobQueueItem())
        {
        }
    }
    for (const JobFence& fence : fences)
        EXPECT_TRUE(IsFenceDone(fence));
    ASSERT_EQ(recorder.events.size(), 3u);
    // Comparing positions checks the one order that is required, a before b; c may stand anywhere.
    EXPECT_LT(std::find(recorder.events.begin(), recorder.events.end(), "a"),
              std::find(recorder.events.begin(), recorder.events.end(), "b"));
}

TEST_F(JobQueueTest, BatchDispatcherStartsOnItsOwnAtTheMaximum)
{
    NamedJob jobs[2] = {{&recorder, "a"}, {&recorder, "b"}};
    JobFence fences[2];
    JobBatchDispatcher dispatcher(kJobStartByWorker, 2, queue);
    dispatcher.ScheduleJob(fences[0], &RecordName, &jobs[0]);
    EXPECT_FALSE(queue.ExecuteOneJobQueueItem());
    // The second group reaches the maximum of 2, so both start without KickJobs, and the next call
    // finds work where the one above found none.
    dispatcher.ScheduleJob(fences[1], &RecordName, &jobs[1]);
    EXPECT_TRUE(queue.ExecuteOneJobQueueItem());
    SyncFence(fences[0]);
    SyncFence(fences[1]);
    EXPECT_EQ(recorder.events.size(), 2u);
}

TEST_F(JobQueueTest, DependencyListCompletesAfterAllItsJobs)
{
    JobFence slot;
    // Room for two fences, while three groups are added below.
    JobDependencyList* list = JobDependencyList::Create(slot, 2, queue);
    ASSERT_NE(list, nullptr);
    list->ScheduleParallel(&RecordIndex, &recorder, 2, JobFence(), nullptr);
    list->ScheduleParallel(&RecordIndex, &recorder, 3, JobFence(), &RecordCombine);
    // Beyond the capacity the fence is synced at once.
    list->ScheduleParallel(&RecordIndex, &recorder, 1, JobFence(), nullptr);
    // The one event comes from the third group, which was run on the spot; the two groups held by
    // the list are still pending.
    EXPECT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(list->GetFenceCount(), 2);
    // Puts one fence that stands for the listed groups into the slot, so a single sync finishes
    // them.
    list->Complete(slot);
    ASSERT_NE(slot.group, nullptr);
    SyncFence(slot);
    // The first group gives 2 events, the second 3 and its combine, the third 1: 7 together.
    EXPECT_EQ(recorder.events.size(), 7u);
}

TEST(BuildJobBatches, SplitsItemsByWorkersAndMinimum)
{
    struct Case
    {
        uint64_t items, minimum;
        uint32_t workers;
        std::vector<std::pair<uint64_t, uint64_t>> batches;
    };
    // 1000 items with a minimum of 100 could make ten batches, but with 3 workers they make eight
    // of 125. Ten items under a minimum of 100 stay in one batch. The last batch takes the rest
    // and may fall below the minimum, as 10 = 3 + 3 + 3 + 1. No items give no batch.
    const Case cases[] = {
        {1000, 100, 3, {{0, 125}, {125, 125}, {250, 125}, {375, 125}, {500, 125}, {625, 125}, {750, 125}, {875, 125}}},
        {10, 100, 3, {{0, 10}}},
        {10, 1, 0, {{0, 10}}},
        {10, 3, 1, {{0, 3}, {3, 3}, {6, 3}, {9, 1}}},
        {7, 2, 2, {{0, 2}, {2, 2}, {4, 2}, {6, 1}}},
        {0, 10, 3, {}},
    };
    for (const Case& c : cases)
    {
        JobBatchRecord records[kMaxJobBatches];
        const uint32_t count = BuildJobBatches(records, c.items, c.minimum, c.workers);
        // An ASSERT, because the loop below indexes the expected batches with this count.
        ASSERT_EQ(count, c.batches.size()) << c.items << " items, minimum " << c.minimum;
        for (uint32_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(records[i].start, c.batches[i].first);
            EXPECT_EQ(records[i].count, c.batches[i].second);
            // Each record carries the total number of batches, not just its own part.
            EXPECT_EQ(records[i].batchCount, count);
        }
    }
}

TEST(JobBatchBuilder, SplitsRunsWhereBatchesFill)
{
    // Batches hold 4 items. The run of 3 leaves room for 1, so the run of 6 is cut into 1, 4 and
    // 1, and the run of 1 joins the batch that was opened last.
    JobBatchBuilder builder(4);
    dynamic_array<JobBatchRange> ranges;
    dynamic_array<uint32_t> owners;
    const JobBatchBuilder::AddedRanges first = builder.AddRun(3, ranges, owners);
    const JobBatchBuilder::AddedRanges second = builder.AddRun(6, ranges, owners);
    const JobBatchBuilder::AddedRanges third = builder.AddRun(1, ranges, owners);
    EXPECT_EQ(first.firstRange, 0u);
    EXPECT_EQ(first.rangeCount, 1u);
    EXPECT_EQ(second.firstRange, 1u);
    EXPECT_EQ(second.rangeCount, 3u);
    EXPECT_EQ(third.firstRange, 4u);
    EXPECT_EQ(third.rangeCount, 1u);

    // Offsets count from the start of their own run, so they return to 0 with each new run: {1, 4}
    // is items 1 to 4 of the second run.
    const std::vector<std::pair<uint32_t, uint32_t>> expectedRanges = {{0, 3}, {0, 1}, {1, 4}, {5, 1}, {0, 1}};
    ASSERT_EQ(ranges.size(), expectedRanges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
    {
        EXPECT_EQ(ranges[i].offset, expectedRanges[i].first) << i;
        EXPECT_EQ(ranges[i].length, expectedRanges[i].second) << i;
    }
    // Gives for each range the number of the run it came from, in the order of the AddRun calls.
    EXPECT_EQ(std::vector<uint32_t>(owners.begin(), owners.end()), (std::vector<uint32_t>{0, 1, 1, 1, 2}));
    const dynamic_array<JobBatch>& batches = builder.GetBatches();
    // The batches hold 3 + 1, 4 and 1 + 1 items. They name ranges by position, so batch 1 starts
    // at range 2 because batch 0 used two.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].firstRange, 0u);
    EXPECT_EQ(batches[0].rangeCount, 2u);
    EXPECT_EQ(batches[1].firstRange, 2u);
    EXPECT_EQ(batches[1].rangeCount, 1u);
    EXPECT_EQ(batches[2].firstRange, 3u);
    EXPECT_EQ(batches[2].rangeCount, 2u);
}

TEST(ProcessJobQueue, WorkerCountFollowsTheProcessorCount)
{
    // The default leaves one processor for the thread that is not a worker, so a single processor
    // gives no workers.
    SetProcessorCountOverride(1);
    EXPECT_EQ(GetDefaultJobWorkerCount(), 0u);
    CreateJobQueue("Kolvi Job System", "Worker Thread");
    ASSERT_TRUE(JobQueueExists());
    EXPECT_EQ(GetJobWorkerCount(), 0u);
    EXPECT_STREQ(GetJobQueue()->GetName(), "Kolvi Job System");
    EXPECT_STREQ(GetJobQueue()->GetWorkerThreadName(), "Worker Thread");

    Recorder recorder;
    NamedJob job{&recorder, "global"};
    JobFence fence;
    ScheduleJob(fence, &RecordName, &job);
    // Starting the pending group runs its first job on the starting thread; then nothing is left.
    EXPECT_TRUE(ExecuteOneJobQueueItem());
    EXPECT_TRUE(IsFenceDone(fence));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"global"});
    EXPECT_FALSE(ExecuteOneJobQueueItem());
    DestroyJobQueue();
    // The process-wide functions can still be called without a queue: they report no workers and
    // no work.
    EXPECT_FALSE(JobQueueExists());
    EXPECT_EQ(GetJobWorkerCount(), 0u);
    EXPECT_FALSE(ExecuteOneJobQueueItem());

    // 199 workers would follow from 200 processors, but the count is capped.
    SetProcessorCountOverride(200);
    EXPECT_EQ(GetDefaultJobWorkerCount(), kMaxJobWorkers);
    SetProcessorCountOverride(0);
}

TEST(ProcessJobQueue, WorkerCountFollowsTheProcessorsTheProcessMayRunOn)
{
    // The mask is the calling thread's, which its workers inherit; it is put back at the end.
    cpu_set_t original;
    // A pid of 0 stands for the calling thread.
    ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
    const int allowed = CPU_COUNT(&original);
    EXPECT_EQ(GetDefaultJobWorkerCount(), uint32_t(std::min(allowed - 1, int(kMaxJobWorkers))));

    int first = 0;
    // Looks for the lowest processor in the mask, as processor 0 need not be allowed. The loop
    // ends because a running thread has at least one.
    while (!CPU_ISSET(first, &original))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    EXPECT_EQ(GetDefaultJobWorkerCount(), 0u);
    CreateJobQueue("Kolvi Job System", "Worker Thread");
    EXPECT_EQ(GetJobWorkerCount(), 0u);
    DestroyJobQueue();
    // A count a test sets stands, pinned or not, also one equal to the system's count.
    SetProcessorCountOverride(3);
    EXPECT_EQ(GetDefaultJobWorkerCount(), 2u);
    // The thread is still pinned to one processor here, so a result of online - 1 must come from
    // the override and not from the mask.
    const int online = int(sysconf(_SC_NPROCESSORS_ONLN));
    SetProcessorCountOverride(online);
    EXPECT_EQ(GetDefaultJobWorkerCount(), uint32_t(std::min(online - 1, int(kMaxJobWorkers))));
    SetProcessorCountOverride(0);
    ASSERT_EQ(sched_setaffinity(0, sizeof(original), &original), 0);
}
} // namespace
