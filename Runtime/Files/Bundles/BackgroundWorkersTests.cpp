/*
 * Checks a BackgroundWorkers pool through its public calls: starting, stopping and restarting,
 * what becomes of a job on either side of Stop, and when main-thread callbacks run. Jobs and
 * callbacks report through a void pointer to a local flag or a CallbackLog, which the test reads
 * afterwards. All but the last test build their own pool; that one uses the process-wide instance.
 */
#include "Runtime/Files/Bundles/BackgroundWorkers.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Threads/ProcessorCount.h"

namespace
{
struct CallbackLog
{
    BackgroundWorkers* workers = nullptr;
    std::vector<int> calls;
};

void RecordOne(void* data)
{
    static_cast<CallbackLog*>(data)->calls.push_back(1);
}

void RecordTwo(void* data)
{
    static_cast<CallbackLog*>(data)->calls.push_back(2);
}

// Adds a callback from inside a running one, which works because ExecuteMainThreadCallbacks swaps
// its list out and releases the lock before calling anything.
void RecordAndAddAnother(void* data)
{
    auto* log = static_cast<CallbackLog*>(data);
    log->calls.push_back(3);
    log->workers->AddMainThreadCallback(&RecordOne, log);
}

void MarkRun(void* data)
{
    *static_cast<bool*>(data) = true;
}

// Pins the processor count to 2, so worker counts do not depend on the machine; TearDown passes 0
// to drop the override for later tests.
class BackgroundWorkersTest : public ::testing::Test
{
protected:
    void SetUp() override { SetProcessorCountOverride(2); }
    void TearDown() override { SetProcessorCountOverride(0); }
};
} // namespace

TEST_F(BackgroundWorkersTest, StartsOneWorkerPerProcessorAndOnlyOnce)
{
    BackgroundWorkers workers;
    EXPECT_FALSE(workers.IsStarted());
    EXPECT_EQ(workers.GetWorkerCount(), 0u);
    ASSERT_TRUE(workers.Start());
    EXPECT_TRUE(workers.IsStarted());
    EXPECT_EQ(workers.GetWorkerCount(), 2u);
    // Start alone reads the processor count: the running pool stays at 2 workers, and the 3 shows
    // up after the restart below.
    SetProcessorCountOverride(3);
    EXPECT_FALSE(workers.Start()) << "a running pool is kept as it is";
    EXPECT_EQ(workers.GetWorkerCount(), 2u);
    workers.Stop();
    EXPECT_FALSE(workers.IsStarted());
    workers.Stop();
    EXPECT_TRUE(workers.Start()) << "a stopped pool starts again";
    EXPECT_EQ(workers.GetWorkerCount(), 3u);
}

TEST_F(BackgroundWorkersTest, JobScheduledWhileStoppedNeverRuns)
{
    BackgroundWorkers workers;
    bool ran = false;
    workers.ScheduleJob(&MarkRun, &ran);
    workers.Start();
    workers.Stop();
    EXPECT_FALSE(ran);
}

TEST_F(BackgroundWorkersTest, JobScheduledBeforeStopHasRunWhenStopReturns)
{
    BackgroundWorkers workers;
    workers.Start();
    bool ran = false;
    workers.ScheduleJob(&MarkRun, &ran);
    // Stop joins the workers, so the plain bool can be read afterwards without an atomic.
    workers.Stop();
    EXPECT_TRUE(ran);
}

TEST_F(BackgroundWorkersTest, MainThreadCallbacksRunInOrderOncePerFrame)
{
    BackgroundWorkers workers;
    workers.Start();
    CallbackLog log;
    log.workers = &workers;
    workers.AddMainThreadCallback(&RecordTwo, &log);
    workers.AddMainThreadCallback(&RecordAndAddAnother, &log);
    workers.AddMainThreadCallback(&RecordOne, &log);
    workers.ExecuteMainThreadCallbacks();
    EXPECT_EQ(log.calls, (std::vector<int>{2, 3, 1})) << "the callback added meanwhile waits for the next frame";
    workers.ExecuteMainThreadCallbacks();
    EXPECT_EQ(log.calls, (std::vector<int>{2, 3, 1, 1}));
    workers.ExecuteMainThreadCallbacks();
    EXPECT_EQ(log.calls.size(), 4u);
}

TEST_F(BackgroundWorkersTest, CallbacksWaitWhileThePoolIsStopped)
{
    BackgroundWorkers workers;
    CallbackLog log;
    workers.AddMainThreadCallback(&RecordOne, &log);
    // Returns before touching the list, so the callback is still queued when the pool starts.
    workers.ExecuteMainThreadCallbacks();
    EXPECT_TRUE(log.calls.empty());
    workers.Start();
    workers.ExecuteMainThreadCallbacks();
    EXPECT_EQ(log.calls, (std::vector<int>{1}));
}

TEST_F(BackgroundWorkersTest, ProcessWidePoolIsStartedOnFirstUse)
{
    BackgroundWorkers& workers = GetBackgroundWorkers();
    EXPECT_TRUE(workers.IsStarted());
    EXPECT_EQ(&GetBackgroundWorkers(), &workers);
}
