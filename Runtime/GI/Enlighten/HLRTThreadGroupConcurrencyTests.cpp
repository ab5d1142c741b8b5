#include <gtest/gtest.h>

#include <algorithm>

#include "Host/GIKit/KitTestSupport.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Testing/LogCapture.h"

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
    group->Stop();
    group->Start();
    group->Start();
    group->Stop();
    group->Stop();
    EXPECT_EQ(CountLines(capture, "Setting up 3 worker threads for Enlighten.\n"), 2u);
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
        gikit::testing::RingScene::Solver solver(scene, group);
        solver.SolveAndCommit();
        EXPECT_EQ(solver.system->textures[0]->pixels, alone);
    }
    group->Release();
    EXPECT_EQ(CountLines(capture, "Setting up 3 worker threads for Enlighten.\n"), 1u);
}
} // namespace
