// The player when its address space runs short. Every thread reserves its stack and, left to the
// C library, a malloc arena of its own: the hall's 72 threads once reserved about 5.4 GB, so under
// a limit of 3 GB (`ulimit -v`) threads failed to start and the run died. With the arenas capped
// they reserve about 1.3 GB and the same run starts every thread. Under a limit lower still, the
// threads that cannot start are done without: the job queue's jobs run on the threads that wait,
// each other service fails with its one error, and the run goes on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/PlayerProcessTestSupport.h"
#include "Host/UIKit/RunLoop.h"
#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{
constexpr rlim_t kAddressSpaceLimit = rlim_t(3) << 30;
constexpr uint64_t kFrames = 30;

TEST(KolviPlayerAddressSpace, UnderThreeGigabytesTheHallStartsEveryThreadAndEndsItsRun)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's shadow memory alone outgrows any such limit";
#endif
    PlayerProcess player({"-headless", "-bundle", KOLVI_HALL_BUNDLE_PATH, "-frames", std::to_string(kFrames)}, {},
                         kAddressSpaceLimit);
    ASSERT_EQ(player.Finish(), 0) << player.Output();
    EXPECT_EQ(player.Output().find("Error creating thread"), std::string::npos) << player.Output();
    EXPECT_NE(player.Output().find("Frames: " + std::to_string(kFrames) + " "), std::string::npos) << player.Output();
}

// The hall through the real shell in this process while no thread at all can be created; the
// software rasteriser draws on the calling thread, as it would with none of its own.
int RunHallWithoutThreads()
{
    setenv("LP_NUM_THREADS", "0", 1);
    LogCapture log;
    ThreadCreationRefused refused;
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (report.drawn && ++drawnFrames == kFrames)
            uikit::RunLoop::Main().Stop();
    });
    const std::optional<int> status = RunBundleInProcess(KOLVI_HALL_BUNDLE_PATH);
    SetDisplayLinkFrameObserver(nullptr);
    if (!status)
        return 3;
    size_t refusals = 0;
    for (const CapturedLogMessage& message : log.GetMessages())
        refusals += message.message.rfind("Error creating thread '", 0) == 0;
    std::fprintf(stderr, "frames drawn: %llu, workers refused: %zu, threads refused: %zu\n",
                 static_cast<unsigned long long>(drawnFrames),
                 log.CountMessage("Error creating thread 'Worker Thread': " + std::to_string(EAGAIN)), refusals);
    return *status;
}

TEST(KolviPlayerAddressSpaceDeathTest, WhenNoThreadCanStartTheHallStillDrawsItsFramesAndEnds)
{
    EXPECT_EXIT(std::_Exit(RunHallWithoutThreads()), testing::ExitedWithCode(0),
                "frames drawn: 30, workers refused: [1-9][0-9]*, threads refused: [1-9]");
}
} // namespace
