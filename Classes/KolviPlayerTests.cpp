// The player program end to end: the real kolvi-player on bundles written by the content tool,
// run as a child process with standard output and error in one pipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/PlayerProcessTestSupport.h"
#include "Classes/PlayerRun.h"

namespace
{
namespace fs = std::filesystem;

struct PlayerRun
{
    int status;
    std::string output;
};

// The project's own runs never open a window, on a desktop too.
PlayerRun RunPlayer(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "-headless");
    PlayerProcess player(arguments);
    const int status = player.Finish();
    return {status, player.Output()};
}

size_t CountLines(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// The summary's numbers: frames, frame interval, rendering interface, present requests, skipped
// presents and the first request that presented.
struct Summary
{
    bool found = false;
    long frames = 0, interval = 0, api = 0, requests = 0, skipped = 0, firstPresented = 0, held = 0;
};

Summary ReadSummary(const std::string& output)
{
    static const std::regex line(
        R"(Frames: (\d+) \(interval (\d+), rendering API (\d+)\), mean [0-9.]+ ms, max [0-9.]+ ms; presents: (\d+) )"
        R"(requested, (\d+) skipped, first presented: (\d+); held: (\d+))");
    std::smatch match;
    Summary summary;
    if (!std::regex_search(output, match, line))
        return summary;
    summary = {true,
               std::stol(match[1]),
               std::stol(match[2]),
               std::stol(match[3]),
               std::stol(match[4]),
               std::stol(match[5]),
               std::stol(match[6]),
               std::stol(match[7])};
    return summary;
}

class KolviPlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() /
                   ("kolvi-player-test-" + std::to_string(getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    // A bundle of the demo's player data with another list of graphics interfaces.
    std::string BundleWithGraphicsAPIs(const std::string& name, const std::string& codes)
    {
        std::ifstream demo(KOLVI_DEMO_DESCRIPTION_PATH);
        std::stringstream text;
        text << demo.rdbuf();
        const std::string description =
            std::regex_replace(text.str(), std::regex("m_GraphicsAPIs[^\n]*"), "m_GraphicsAPIs " + codes);
        const fs::path bundle = m_Folder / name;
        fs::create_directories(bundle);
        std::ofstream(bundle / "Player.kvdata") << description;
        const std::string command = std::string("'") + KOLVI_CONTENT_TOOL_PATH + "' player-data '" +
                                    (bundle / "Player.kvdata").string() + "' '" + (bundle / "Data").string() +
                                    "' > /dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
        fs::copy_file(fs::path(KOLVI_DEMO_BUNDLE_PATH) / "Info.plist", bundle / "Info.plist");
        return bundle.string();
    }

    fs::path m_Folder;
};

TEST_F(KolviPlayerTest, DemoBundleLaunchesRunsItsFramesAndTerminates)
{
    const PlayerRun run = RunPlayer({"-bundle", KOLVI_DEMO_BUNDLE_PATH, "-frames", "120"});
    ASSERT_EQ(run.status, 0) << run.output;
    size_t at = 0;
    for (const char* line : {"-> applicationDidFinishLaunching()", "-> applicationDidBecomeActive()",
                             "Initialize engine version: ", "-> applicationWillResignActive()",
                             "-> applicationDidEnterBackground()", "-> applicationWillTerminate()", "Frames: "})
    {
        at = run.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " missing or out of order in\n" << run.output;
    }
    EXPECT_EQ(Occurrences(run.output, "Initialize engine version: "), 1u);
    EXPECT_EQ(Occurrences(run.output, "-> applicationDidBecomeActive()"), 1u);

    const Summary summary = ReadSummary(run.output);
    ASSERT_TRUE(summary.found) << run.output;
    EXPECT_EQ(summary.frames, 120);
    // The demo's target frame rate is the default, -1: 30 frames per second.
    EXPECT_EQ(summary.interval, 2);
    // The demo lists OpenGL ES 3 first.
    EXPECT_EQ(summary.api, 3);
    // The game view's first frame is the shell's own and is not presented; the next one is.
    EXPECT_EQ(summary.skipped, 1);
    EXPECT_EQ(summary.firstPresented, 2);
    // Every display-link frame is drawn and presented or, with frame holding on and nothing
    // changed since the last drawn one, held; the resign's last frame presents too.
    EXPECT_GE(summary.requests + summary.held, 122);
}

TEST_F(KolviPlayerTest, RenderingInterfaceFollowsTheBuildSettings)
{
    const std::pair<const char*, long> cases[] = {{"8", 2}, {"16 8", 2}, {"11 8", 3}, {"16 11 8", 3}, {"5", 2}};
    int index = 0;
    for (const auto& [codes, api] : cases)
    {
        const std::string bundle = BundleWithGraphicsAPIs("bundle" + std::to_string(index++), codes);
        const PlayerRun run = RunPlayer({"-bundle", bundle, "-frames", "2"});
        ASSERT_EQ(run.status, 0) << codes << "\n" << run.output;
        EXPECT_EQ(ReadSummary(run.output).api, api) << codes;
    }
}

TEST_F(KolviPlayerTest, TerminationSignalEndsTheRunThroughTheLifeCycle)
{
    PlayerProcess player({"-headless", "-bundle", KOLVI_DEMO_BUNDLE_PATH});
    ASSERT_TRUE(player.ReadUntil("-> applicationDidBecomeActive()")) << player.Output();
    player.Signal(SIGTERM);
    EXPECT_EQ(player.Finish(), 0) << player.Output();
    const std::string& output = player.Output();
    EXPECT_LT(output.find("-> applicationWillResignActive()"), output.find("-> applicationWillTerminate()"));
    EXPECT_TRUE(ReadSummary(output).found) << output;
}

TEST_F(KolviPlayerTest, HelpPrintsTheUsageAndAnUnknownOptionIsRefusedWithIt)
{
    const PlayerRun help = RunPlayer({"-help"});
    EXPECT_EQ(help.status, 0) << help.output;
    EXPECT_EQ(help.output.rfind(PlayerUsage(), 0), 0u) << help.output;
    EXPECT_FALSE(ReadSummary(help.output).found) << "nothing runs";

    const PlayerRun refused = RunPlayer({"-bogus", "-frames", "2", "-bundle", KOLVI_DEMO_BUNDLE_PATH});
    EXPECT_EQ(refused.status, kPlayerUsageStatus) << refused.output;
    EXPECT_EQ(refused.output, std::string("kolvi-player: unknown option -bogus\n") + PlayerUsage());

    // Operands go to the script and the run goes on.
    const PlayerRun operands = RunPlayer({"-frames", "2", "extra", "-batchmode", "-bundle", KOLVI_DEMO_BUNDLE_PATH});
    EXPECT_EQ(operands.status, 0) << operands.output;
    EXPECT_EQ(ReadSummary(operands.output).frames, 2);
}

TEST_F(KolviPlayerTest, ABadBundleFailsWithOneLineAndABadOptionValueWithTheUsage)
{
    const fs::path noPlist = m_Folder / "no-plist";
    fs::create_directories(noPlist);
    const fs::path malformed = m_Folder / "malformed";
    fs::create_directories(malformed);
    std::ofstream(malformed / "Info.plist") << "CFBundleName = Demo\nthis line has no equals sign\n";
    const fs::path notAFolder = m_Folder / "file";
    std::ofstream(notAFolder) << "x";

    // A bundle or a screen the run cannot use fails with one line and status 1; a value the
    // command line does not allow is a usage error: its line, the usage, status 2.
    const std::vector<std::pair<std::vector<std::string>, int>> cases = {
        {{"-bundle", (m_Folder / "missing").string()}, 1},
        {{"-bundle", noPlist.string()}, 1},
        {{"-bundle", malformed.string()}, 1},
        {{"-bundle", notAFolder.string()}, 1},
        {{"-frames", "many"}, kPlayerUsageStatus},
        {{"-screen", "wide"}, kPlayerUsageStatus},
        {{"-screen", "1136x640@3.5e38"}, kPlayerUsageStatus},
        {{"-screen", "30000x30000"}, 1},
        {{"-bundle", ""}, kPlayerUsageStatus},
        {{"-bundle"}, kPlayerUsageStatus},
    };
    for (const auto& [arguments, status] : cases)
    {
        const PlayerRun run = RunPlayer(arguments);
        EXPECT_EQ(run.status, status) << arguments.back() << "\n" << run.output;
        const size_t usageLines = status == 1 ? 0 : CountLines(PlayerUsage());
        EXPECT_EQ(CountLines(run.output), 1u + usageLines) << arguments.back() << "\n" << run.output;
        EXPECT_EQ(run.output.rfind("kolvi-player: ", 0), 0u) << run.output;
    }
}

} // namespace
