// Round replays: the replaying connection hands the game each recorded message on its frame and
// keeps them while no game is attached; the recording connection notes what the game was handed
// so that it replays to the same calls; the checks keep only the recorded frames and name the
// first one drawn differently.
#include "Game/Games/Testing/RoundReplay.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Game/Hall/Protocol/HallTestSupport.h"

namespace GameTables
{
namespace
{
using GameHall::Testing::RecordingGame;

std::vector<RoundRecording::Message> RoundMessages()
{
    return {{0, 180, 1, {21}}, {0, 180, 100, {1, 2, 3}}, {5, 180, 58, std::vector<uint8_t>(12, 7)},
            {5, 100, 1, {}},   {9, 180, 55, {}}};
}

TEST(ReplayingConnectionTest, EachMessageComesOnItsFrameAsTheRoomClientHandsIt)
{
    const sr::Ref<RecordingGame> game = sr::New<RecordingGame>();
    const sr::Ref<ReplayingConnection> connection = sr::New<ReplayingConnection>(nullptr, RoundMessages());
    connection->AttachGame(game.Get());
    connection->HandOver(0);
    EXPECT_EQ(game->calls, (std::vector<std::string>{"status 180/1", "message 180/100"}));
    connection->HandOver(4);
    EXPECT_EQ(game->calls.size(), 2u);
    // Main id 100 is no game message: the room client never hands it to a game.
    connection->HandOver(5);
    EXPECT_EQ(game->calls.back(), "message 180/58");
    EXPECT_EQ(game->lastPayload, std::vector<uint8_t>(12, 7));
    EXPECT_EQ(connection->Pending(), 1u);
    connection->HandOver(9);
    EXPECT_EQ(game->calls, (std::vector<std::string>{"status 180/1", "message 180/100", "message 180/58", "message 180/55"}));
    EXPECT_EQ(connection->Pending(), 0u);
}

std::vector<std::string>& CoverageFailures()
{
    static std::vector<std::string> failures;
    return failures;
}

// The connections and the relay hold the room, the real connection and the game: each reference
// is traced, so the collector sees them and the runtime's coverage check passes when one is made.
TEST(ReplayingConnectionTest, TheConnectionsAndTheRelayTraceWhatTheyHold)
{
    // Checked again here, whatever made one before.
    for (const sr::ClassInfo* cls : {&ReplayingConnection::Class(), &RecordingConnection::Class()})
        cls->coverageChecked.store(false);
    CoverageFailures().clear();
    sr::SetCheckFailureHandler([](const char* check, const std::string& message) {
        if (std::string_view(check) == "trace coverage")
            CoverageFailures().push_back(message);
    });
    const sr::Ref<RecordingGame> game = sr::New<RecordingGame>();
    const sr::Ref<ReplayingConnection> replaying = sr::New<ReplayingConnection>(nullptr, RoundMessages());
    const sr::Ref<RecordingConnection> recording = sr::New<RecordingConnection>(replaying);
    recording->AttachGame(game.Get());
    // The relay stands for the game at the real connection; a second one is checked again.
    ASSERT_NE(replaying->GetGame(), nullptr);
    replaying->GetGame()->GetClass()->coverageChecked.store(false);
    recording->AttachGame(game.Get());
    sr::SetCheckFailureHandler(nullptr);
    EXPECT_EQ(CoverageFailures(), std::vector<std::string>{});
    replaying->HandOver(9);
    EXPECT_EQ(recording->Messages().size(), 4u) << "the game messages came through the relay";
}

TEST(ReplayingConnectionTest, MessagesWaitForAGameAndWhatTheGameSendsIsOnlyCounted)
{
    const sr::Ref<RecordingGame> game = sr::New<RecordingGame>();
    const sr::Ref<ReplayingConnection> connection = sr::New<ReplayingConnection>(nullptr, RoundMessages());
    connection->HandOver(6);
    EXPECT_EQ(connection->Pending(), 5u);
    connection->AttachGame(game.Get());
    connection->HandOver(6);
    EXPECT_EQ(game->calls.size(), 3u);
    const uint8_t bet[64] = {};
    connection->Send(56, bet);
    connection->SendEmpty(1);
    EXPECT_EQ(connection->SentCount(), 2u);
    connection->DetachGame();
    connection->HandOver(9);
    EXPECT_EQ(game->calls.size(), 3u);
    EXPECT_EQ(connection->Pending(), 1u);
}

TEST(RecordingConnectionTest, TheMessagesTheGameWasHandedReplayToTheSameCalls)
{
    // The connection recorded over stands for the room client: the replaying one hands the round over.
    const sr::Ref<ReplayingConnection> live = sr::New<ReplayingConnection>(nullptr, RoundMessages());
    const sr::Ref<RecordingConnection> recorder = sr::New<RecordingConnection>(live);
    const sr::Ref<RecordingGame> played = sr::New<RecordingGame>();
    recorder->AttachGame(played.Get());
    EXPECT_EQ(recorder->GetGame(), played.Get());
    for (int64_t frame = 0; frame <= 9; ++frame)
    {
        recorder->SetFrame(frame);
        live->HandOver(frame);
        if (frame % 3 == 0)
            recorder->Drawn(std::vector<uint8_t>(4, uint8_t(frame)));
    }
    const uint8_t bet[64] = {};
    recorder->Send(56, bet);
    EXPECT_EQ(live->SentCount(), 1u);
    EXPECT_EQ(recorder->Messages(), (std::vector<RoundRecording::Message>{
                                        {0, 180, 1, {21}}, {0, 180, 100, {1, 2, 3}}, {5, 180, 58, std::vector<uint8_t>(12, 7)}, {9, 180, 55, {}}}));
    EXPECT_EQ(recorder->Checks().size(), 4u);
    EXPECT_EQ(recorder->Checks()[1], (RoundRecording::Check{3, DrawnFrameCrc(std::vector<uint8_t>(4, 3))}));

    const sr::Ref<ReplayingConnection> replay = sr::New<ReplayingConnection>(nullptr, recorder->Messages());
    const sr::Ref<RecordingGame> replayed = sr::New<RecordingGame>();
    replay->AttachGame(replayed.Get());
    replay->HandOver(9);
    EXPECT_EQ(replayed->calls, played->calls);

    // Once detached the game is handed nothing more and nothing more is noted.
    recorder->DetachGame();
    EXPECT_EQ(recorder->GetGame(), nullptr);
    EXPECT_EQ(live->GetGame(), nullptr);
}

TEST(RoundReplayChecksTest, OnlyTheRecordedFramesAreKeptAndTheFirstDifferentOneIsNamed)
{
    const std::vector<uint8_t> red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    const std::vector<RoundRecording::Check> recorded = {{2, DrawnFrameCrc(red)}, {4, DrawnFrameCrc(red)}, {6, DrawnFrameCrc(blue)}};
    struct Case
    {
        const char* name;
        std::vector<std::pair<int64_t, std::vector<uint8_t>>> drawn;
        std::string verdict;
        bool done;
    };
    const Case cases[] = {
        {"every frame as recorded", {{1, blue}, {2, red}, {3, blue}, {4, red}, {5, red}, {6, blue}}, "round replay: 3 checks match", true},
        {"frame 4 drawn otherwise", {{2, red}, {4, blue}, {6, blue}}, "round replay: frame 4 differs from the recording", true},
        {"frame 4 never drawn", {{2, red}, {3, red}, {5, red}, {6, blue}}, "round replay: frame 4 differs from the recording", false},
        {"the run ends early", {{2, red}, {4, red}}, "round replay: frame 6 differs from the recording", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RoundReplayChecks checks(recorded);
        EXPECT_EQ(checks.LastFrame(), 6);
        for (const auto& [frame, pixels] : c.drawn)
            checks.Drawn(frame, pixels);
        EXPECT_EQ(checks.Verdict(), c.verdict);
        EXPECT_EQ(checks.Done(), c.done);
    }
}

TEST(RoundReplayChecksTest, TheFrameCrcIsTheStandardCrc32OfThePixels)
{
    const std::string text = "123456789";
    EXPECT_EQ(DrawnFrameCrc({reinterpret_cast<const uint8_t*>(text.data()), text.size()}), 0xcbf43926u);
}
} // namespace
} // namespace GameTables

KV_REFLECT(GameHall::Testing::RecordingGame, "Kolvi.Game.Tests", "RecordingGame", "KolviGameTests.dll") {}
