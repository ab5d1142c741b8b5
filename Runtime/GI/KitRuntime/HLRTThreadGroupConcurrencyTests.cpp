/*
 * Tests the worker thread group through restarts, through real solves and with thread creation
 * refused. The solve tests first record the texture bytes of a solve without a group, then repeat
 * it with one and expect identical bytes. Log lines serve as evidence of how many groups were set
 * up and how many threads really ran. For the refused case, a wrapper group holds back the start
 * until the test has the refusal in force.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "Host/GIKit/KitTestSupport.h"
#include "Runtime/Core/Threads/DispatchSemaphore.h"
#include "Runtime/GI/KitRuntime/HLRTManager.h"
#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{
size_t CountLines(const LogCapture& capture, std::string_view prefix)
{
    const auto lines = capture.GetConsoleLines();
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const CapturedConsoleLine& line) { return line.text.starts_with(prefix); }));
}

TEST(HLRTThreadGroupTest, StartingAgainStopsTheOldThreadsAndStoppingTwiceIsHarmless)
{
    LogCapture capture;
    HLRTThreadGroup* group = CreateHLRTThreadGroup(3);
    EXPECT_EQ(group->GetNumThreads(), 3);
    // Stopping before any start meets empty arrays and does nothing.
    group->Stop();
    group->Start();
    // The second start joins the first three threads and makes three more, hence 2 setup lines and
    // 3 + 3 = 6 thread lines below.
    group->Start();
    group->Stop();
    group->Stop();
    EXPECT_EQ(CountLines(capture, "Setting up 3 worker threads for the GI kit.\n"), 2u);
    // The count is exact even for threads stopped at once: a worker prints its line before it
    // first looks at the quit flag, and Stop waits for it to exit.
    EXPECT_EQ(CountLines(capture, "  Thread -> id: "), 6u);
    for (const CapturedConsoleLine& line : capture.GetConsoleLines())
    {
        if (line.text.starts_with("  Thread -> id: "))
        {
            EXPECT_TRUE(line.text.ends_with(" -> priority: 1 \n")) << line.text;
        }
    }
    group->Release();
}

class HLRTThreadGroupSolveTest : public gikit::testing::KitTest
{
};

// A solve on the engine's worker threads writes the bytes the kit writes without threads.
TEST_F(HLRTThreadGroupSolveTest, EveryWorkerRunsItsTaskOfEachSolveStep)
{
    LogCapture capture;
    gikit::testing::RingScene scene(37, 8, 8);
    std::vector<uint8_t> alone;
    {
        gikit::testing::RingScene::Solver solver(scene, 0);
        solver.SolveAndCommit();
        alone = solver.system->textures[0]->pixels;
    }
    HLRTThreadGroup* group = CreateHLRTThreadGroup(3);
    {
        // This scope ends before the group is released, so the solver is gone by the time the
        // group is deleted.
        gikit::testing::RingScene::Solver solver(scene, group);
        solver.SolveAndCommit();
        EXPECT_EQ(solver.system->textures[0]->pixels, alone);
    }
    group->Release();
    EXPECT_EQ(CountLines(capture, "Setting up 3 worker threads for the GI kit.\n"), 1u);
}
// The engine's group, started by the kit's worker only once the test has made the system refuse
// every later thread: the kit's worker runs, the group's own threads do not.
class RefusedOnStartGroup final : public gikit::IThreadGroup
{
public:
    explicit RefusedOnStartGroup(int32_t threads) : m_Group(CreateHLRTThreadGroup(threads))
    {
        DispatchSemaphore::Create(m_Refusing);
        DispatchSemaphore::Create(m_Started);
    }
    ~RefusedOnStartGroup() override
    {
        m_Group->Release();
        DispatchSemaphore::Destroy(m_Refusing);
        DispatchSemaphore::Destroy(m_Started);
    }
    // The wrapper lives on the test's stack, so there is nothing to free here; the destructor
    // releases the inner group.
    void Release() override {}
    void Start() override
    {
        // Blocks the starting thread until StartRefused signals, so no worker thread can be
        // created before the refusal holds.
        DispatchSemaphore::Wait(m_Refusing);
        m_Group->Start();
        DispatchSemaphore::Signal(m_Started);
    }
    void Stop() override { m_Group->Stop(); }
    int32_t GetNumThreads() const override { return m_Group->GetNumThreads(); }
    void Execute(gikit::ThreadGroupTask* tasks) override { m_Group->Execute(tasks); }

    // With the refusal made: lets the start go on and waits for it.
    void StartRefused()
    {
        DispatchSemaphore::Signal(m_Refusing);
        // Returning before the start is over would let the caller end the refusal too early, and
        // some threads might then be created.
        DispatchSemaphore::Wait(m_Started);
    }

private:
    HLRTThreadGroup* m_Group;
    DispatchSemaphore* m_Refusing = nullptr;
    DispatchSemaphore* m_Started = nullptr;
};

TEST_F(HLRTThreadGroupSolveTest, TheTasksOfWorkersWithoutThreadsRunOnTheCallerAndWriteTheSameBytes)
{
    gikit::testing::RingScene scene(37, 8, 8);
    std::vector<uint8_t> alone;
    {
        gikit::testing::RingScene::Solver solver(scene, 0);
        solver.SolveAndCommit();
        alone = solver.system->textures[0]->pixels;
    }
    LogCapture capture;
    RefusedOnStartGroup group(3);
    {
        gikit::testing::RingScene::Solver solver(scene, &group);
        {
            // The refusal covers the group's start and nothing after it. The workers stay marked
            // as not running, so both solves below run their tasks inside Execute.
            ThreadCreationRefused refused;
            group.StartRefused();
        }
        solver.SolveAndCommit();
        EXPECT_EQ(solver.system->textures[0]->pixels, alone);
        // Brings on a second solve, which shows that the fallback works repeatedly and not just in
        // the first round.
        solver.QueueEnvironmentUpdate();
        solver.SolveAndCommit();
        EXPECT_EQ(solver.system->textures[0]->pixels, alone);
    }
    // One error for each of the three workers, logged at the start and not again by the two
    // solves.
    EXPECT_EQ(capture.CountMessage("Error creating thread 'GIHLRTWorker': " + std::to_string(EAGAIN)), 3u);
    EXPECT_EQ(capture.GetMessages().size(), 3u);
    // No thread entered HLRTWorkerMain, so the matching bytes came from the calling thread alone.
    EXPECT_EQ(CountLines(capture, "  Thread -> id: "), 0u);
}
} // namespace
