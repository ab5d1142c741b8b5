// The background job runner: its list's rules, the order of a walk, its pauses and its worker's
// life.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "Game/Hall/Protocol/JobRunner.h"
#include "Game/Hall/Testing/WaitUntil.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameHall::Testing
{
namespace
{
// Records its runs (by priority) into a shared list.
class RecordingJob final : public IRunnerJob
{
    KV_CLASS(RecordingJob, IRunnerJob)
public:
    bool IsReady() override { return Ready.load(); }
    int32_t Priority() override { return Level; }
    void Run() override
    {
        std::lock_guard lock(*Lock);
        Runs->push_back(Level);
    }
    std::atomic<bool> Ready = true;
    int32_t Level = 0;
    std::mutex* Lock = nullptr;
    std::vector<int32_t>* Runs = nullptr;
};
KV_REFLECT(RecordingJob, "Kolvi.Game.Hall.Testing", "RecordingJob", "KolviGameTests.dll") {}

class JobRunnerTest : public ::testing::Test
{
protected:
    ~JobRunnerTest() override { runner->Shutdown(); }
    sr::Ref<RecordingJob> Job(int32_t level, bool ready = true)
    {
        sr::Ref<RecordingJob> job = sr::New<RecordingJob>();
        job->Level = level;
        job->Ready = ready;
        job->Lock = &lock;
        job->Runs = &runs;
        return job;
    }
    size_t RunCount()
    {
        std::lock_guard guard(lock);
        return runs.size();
    }
    // The pauses the worker asked for, recorded (each also yields, so a worker never spins).
    void RecordSleeps()
    {
        runner->SetSleeper([this](std::chrono::milliseconds duration) {
            {
                std::lock_guard guard(lock);
                sleeps.push_back(duration);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    GamePlatform::LogRecorder log{GamePlatform::LogLevel::Trace};
    sr::Ref<JobRunner> runner = sr::New<JobRunner>();
    std::mutex lock;
    std::vector<int32_t> runs;
    std::vector<std::chrono::milliseconds> sleeps;
};

TEST_F(JobRunnerTest, AJobIsListedOnceAndOnlyAListedOneIsRemoved)
{
    const sr::Ref<RecordingJob> job = Job(1);
    EXPECT_TRUE(runner->Add(job));
    EXPECT_FALSE(runner->Add(job));
    EXPECT_TRUE(runner->Remove(job));
    EXPECT_FALSE(runner->Remove(job));
    EXPECT_EQ(log.CountContaining("job added: Kolvi.Game.Hall.Testing.RecordingJob"), 1u);
    EXPECT_TRUE(JobRunner::ComparePriority(Job(1), nullptr)) << "an absent job goes after a present one";
    EXPECT_FALSE(JobRunner::ComparePriority(nullptr, Job(1)));
    EXPECT_TRUE(JobRunner::ComparePriority(Job(5), Job(1)));
}

TEST_F(JobRunnerTest, EveryWalkRunsTheHigherPriorityFirstAndSkipsJobsNotReady)
{
    runner->Add(Job(1));
    runner->Add(Job(9, false));
    runner->Add(Job(5));
    runner->Start();
    runner->Start();
    EXPECT_EQ(log.CountContaining("the worker is already running"), 1u);
    ASSERT_TRUE(WaitUntil([&] { return RunCount() >= 10; }));
    runner->Stop();
    runner->Shutdown();
    EXPECT_FALSE(runner->HasWorker());
    std::lock_guard guard(lock);
    ASSERT_GE(runs.size(), 10u);
    for (size_t i = 0; i + 1 < runs.size(); i += 2)
        ASSERT_EQ((std::vector<int32_t>{runs[i], runs[i + 1]}), (std::vector<int32_t>{5, 1})) << "walk " << i / 2;
}

TEST_F(JobRunnerTest, AnEmptyRunnerPausesThirtyMillisecondsAndOneWithNothingReadyTen)
{
    RecordSleeps();
    runner->Start();
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(lock);
        return sleeps.size() >= 3;
    }));
    {
        std::lock_guard guard(lock);
        EXPECT_TRUE(std::all_of(sleeps.begin(), sleeps.end(), [](auto d) { return d == JobRunner::kEmptySleep; }));
    }
    const sr::Ref<RecordingJob> waiting = Job(2, false);
    runner->Add(waiting);
    {
        std::lock_guard guard(lock);
        sleeps.clear();
    }
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(lock);
        return sleeps.size() >= 3;
    }));
    runner->Stop();
    runner->Shutdown();
    std::lock_guard guard(lock);
    // The first pause after the clear may still be the empty one's.
    EXPECT_TRUE(std::all_of(sleeps.begin() + 1, sleeps.end(), [](auto d) { return d == JobRunner::kNothingReadySleep; }));
    EXPECT_EQ(JobRunner::kEmptySleep, std::chrono::milliseconds(30));
    EXPECT_EQ(JobRunner::kNothingReadySleep, std::chrono::milliseconds(10));
    EXPECT_TRUE(runs.empty());
}

TEST_F(JobRunnerTest, RunFirstReadyRunsOneJobAndNothingOnceStopped)
{
    runner->Add(Job(3, false));
    runner->Add(Job(2));
    runner->Add(Job(1));
    runner->RunFirstReady();
    EXPECT_EQ(runs, (std::vector<int32_t>{2}));
    runner->OnQuit();
    EXPECT_FALSE(runner->IsRunning());
    runner->RunFirstReady();
    EXPECT_EQ(runs.size(), 1u);
}

TEST_F(JobRunnerTest, StartStopEndsTheWorkerOnAThreadOfItsOwn)
{
    RecordSleeps();
    runner->Start();
    const std::shared_ptr<GamePlatform::ManagedThread> shutdown = runner->StartStop();
    EXPECT_FALSE(runner->IsRunning());
    // The shutdown thread logs as it ends the worker, so it is joined before the test's log goes.
    ASSERT_TRUE(shutdown->JoinFor(std::chrono::seconds(30)));
    EXPECT_FALSE(runner->HasWorker());
    EXPECT_EQ(log.CountContaining("the runner stops"), 1u);
}
} // namespace
} // namespace GameHall::Testing
