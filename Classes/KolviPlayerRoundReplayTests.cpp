// The real player's -replay-round on recordings it cannot play: each is refused with one line and
// status 1, before or after the run starts, and nothing is left running.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/PlayerProcessTestSupport.h"
#include "Classes/PlayerRunRound.h"
#include "Game/Games/Testing/RoundRecording.h"

namespace
{
namespace fs = std::filesystem;

class KolviPlayerRoundReplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = fs::temp_directory_path() / ("kolvi-round-replay-" + std::to_string(getpid()));
        fs::remove_all(m_Folder);
        fs::create_directories(m_Folder);
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    std::string Write(const std::string& name, const std::string& text)
    {
        const fs::path path = m_Folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    fs::path m_Folder;
};

// A recording of the wheel's chair 0 on a small screen: the first status and a check.
GameTables::RoundRecording SmallRecording()
{
    GameTables::RoundRecording recording;
    recording.gameId = 105;
    recording.seed = 7;
    recording.screenWidth = 320;
    recording.screenHeight = 180;
    recording.screenScale = 1;
    recording.messages.push_back({3, 100, 21, {1, 2, 3}});
    recording.checks.push_back({15, 0x12345678});
    return recording;
}

std::vector<std::string> OutputLines(const std::string& output)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < output.size();)
    {
        const size_t end = std::min(output.find('\n', at), output.size());
        lines.push_back(output.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST_F(KolviPlayerRoundReplayTest, ARecordingThatCannotBeReadIsOneLineNamingItAndStatusOne)
{
    const std::string header = "round game 105 chair 0 seed 7 screen 320 180 1\n";
    GameTables::RoundRecording unchecked = SmallRecording();
    unchecked.checks.clear();
    struct Case
    {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {Write("bad-line.round", header + "at 3 message 100 21 0102\nat 4 message 100 x 00\n"), "line 3"},
        {Write("frames-back.round", header + "at 9 check 00000001\nat 4 check 00000002\n"), "line 3"},
        {Write("huge.round", header + std::string(GameTables::kMaxRoundRecordingBytes, '#')), "over 16777216 bytes"},
        {(m_Folder / "missing.round").string(), "cannot read"},
        {Write("unchecked.round", unchecked.ToText()), "checks no frame"},
    };
    for (const Case& bad : cases)
    {
        SCOPED_TRACE(bad.path);
        PlayerProcess player({"-headless", "-replay-round", bad.path});
        EXPECT_EQ(player.Finish(), kRoundReplayFailedStatus);
        const std::vector<std::string> lines = OutputLines(player.Output());
        ASSERT_EQ(lines.size(), 1u) << player.Output();
        EXPECT_EQ(lines[0].rfind("kolvi-player: -replay-round: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(bad.path), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(bad.reason), std::string::npos) << lines[0];
    }
}

TEST_F(KolviPlayerRoundReplayTest, AGameWhoseBundlesTheSandboxLacksEndsTheRunWithStatusOne)
{
    const std::string recording = Write("small.round", SmallRecording().ToText());
    PlayerProcess player({"-headless", "-sandbox", (m_Folder / "sandbox").string(), "-replay-round", recording});
    EXPECT_EQ(player.Finish(), kRoundReplayFailedStatus) << player.Output();
    EXPECT_NE(player.Output().find("kolvi-player: round replay: the game's bundle "), std::string::npos) << player.Output();
    EXPECT_NE(player.Output().find("is not in the sandbox"), std::string::npos);
    // The run did start and end through the life cycle: its summary was printed.
    EXPECT_NE(player.Output().find("Frames: "), std::string::npos);
}
} // namespace
