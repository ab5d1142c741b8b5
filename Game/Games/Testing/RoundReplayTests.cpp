// Round replays: the replaying connection hands the game each recorded message on its frame and
// keeps them while no game is attached; the recording connection notes what the game was handed
// so that it replays to the same calls; the checks keep only the recorded frames and name the
// first one drawn differently; the room's own notices and chat are noted as the room client
// pumped them and replay through its handlers to the same events.
#include "Game/Games/Testing/RoundReplay.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Games/Testing/GameTableFixture.h"

namespace GameTables
{
namespace
{
using GameHall::Testing::RecordingGame;

sr::Ref<GameCore::UserData> RoomUser(int32_t id, int32_t table, int32_t chair, int64_t gold, const std::string& name)
{
    const sr::Ref<GameCore::UserData> user = sr::New<GameCore::UserData>();
    user->set_UserId(id);
    user->set_TableId(uint8_t(table));
    user->set_ChairId(uint8_t(chair));
    user->set_Balance(gold);
    if (!name.empty())
        user->set_NickName(sr::String::FromUtf8(name));
    return user;
}

// The room list's users as "id table chair gold name" lines, in list order.
std::vector<std::string> ListedUsers()
{
    std::vector<std::string> lines;
    GameCore::UserList* list = GameCore::UserList::get_Instance();
    for (int32_t at = 0; at < list->get_Count(); ++at)
    {
        const sr::Ref<GameCore::IUserInfo> user = list->GetAt(at);
        const sr::Ref<sr::String> name = user->get_NickName();
        lines.push_back(std::to_string(user->get_UserId()) + " " + std::to_string(user->get_TableId()) + " " +
                        std::to_string(user->get_ChairId()) + " " + std::to_string(user->get_Balance()) + " " +
                        (name ? name->ToUtf8() : std::string()));
    }
    return lines;
}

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

// The room's users of the seat's table are noted as they were at the start and as the list
// changed them on their frames (another table's user only once he is known), and a replay puts the
// same users in the list on the same frames, before that frame's messages and with no game yet.
TEST(RecordingConnectionTest, TheTablesUsersAndTheirChangesReplayIntoTheRoomsUserList)
{
    GameCore::UserList* list = GameCore::UserList::get_Instance();
    list->Clear();
    list->Add(RoomUser(10001, 2, 0, 50000, "Guest"));
    list->Add(RoomUser(7, 2, 1, 900, ""));
    list->Add(RoomUser(8, 3, 0, 100, "Elsewhere"));
    const sr::Ref<ReplayingConnection> live = sr::New<ReplayingConnection>(nullptr, RoundMessages());
    const sr::Ref<RecordingConnection> recorder = sr::New<RecordingConnection>(live);
    recorder->StartUsers(2);
    recorder->SetFrame(4);
    list->AddOrUpdate(RoomUser(7, 2, 1, 1200, "Seven"));
    list->AddOrUpdate(RoomUser(8, 3, 1, 100, "Elsewhere"));
    recorder->SetFrame(6);
    list->AddOrUpdate(RoomUser(9, 2, 4, 30, std::string(80, 'n')));
    list->RemoveById(7);
    list->RemoveById(8);
    recorder->StopUsers();
    list->AddOrUpdate(RoomUser(10, 2, 5, 1, "After"));
    const std::string longName(kMaxRoundUserNameBytes, 'n');
    const std::vector<RoundRecording::User> expected = {{0, false, 10001, 2, 0, 50000, "Guest"},
                                                        {0, false, 7, 2, 1, 900, ""},
                                                        {4, false, 7, 2, 1, 1200, "Seven"},
                                                        {6, false, 9, 2, 4, 30, longName},
                                                        RoundRecording::User::Gone(6, 7)};
    EXPECT_EQ(recorder->Users(), expected);
    EXPECT_EQ(ListedUsers().size(), 3u) << "live: the guest, user 9 and the later user 10";

    list->Clear();
    const sr::Ref<ReplayingConnection> replay = sr::New<ReplayingConnection>(nullptr, RoundMessages(), recorder->Users());
    replay->HandOver(0);
    EXPECT_EQ(ListedUsers(), (std::vector<std::string>{"10001 2 0 50000 Guest", "7 2 1 900 "})) << "no game attached";
    replay->HandOver(5);
    EXPECT_EQ(ListedUsers(), (std::vector<std::string>{"10001 2 0 50000 Guest", "7 2 1 1200 Seven"}));
    replay->HandOver(6);
    EXPECT_EQ(ListedUsers(), (std::vector<std::string>{"10001 2 0 50000 Guest", "9 2 4 30 " + longName}));
    list->Clear();
}

// With a game attached, the users the table held at the start stay the list's; a later user who
// takes a chair is told to the game as a sit-down (a change at the same chair is not, unless the
// room's sit notice came with it), a seated user's leaving as a stand-up, as the room told the
// live game.
TEST(ReplayingConnectionTest, ALaterUserTakingAChairSitsDownAtTheGameAndALeavingOneStandsUp)
{
    GameCore::UserList* list = GameCore::UserList::get_Instance();
    list->Clear();
    const std::vector<RoundRecording::User> users = {{0, false, 10001, 2, 0, 50000, "Guest"},
                                                     {0, false, 7, 2, 1, 900, ""},
                                                     {3, false, 8, 2, 2, 400, "Third"},
                                                     {4, false, 8, 2, 2, 450, "Third"},
                                                     {5, false, 7, 2, 1, 1000, ""},
                                                     {6, false, 9, 2, GameCore::kNoChair, 10, "Watcher"},
                                                     {6, false, 7, 2, 1, 1000, "Seven", true},
                                                     RoundRecording::User::Gone(7, 8),
                                                     RoundRecording::User::Gone(7, 9)};
    const sr::Ref<RecordingGame> game = sr::New<RecordingGame>();
    const sr::Ref<ReplayingConnection> replay = sr::New<ReplayingConnection>(nullptr, std::vector<RoundRecording::Message>{}, users);
    replay->AttachGame(game.Get());
    replay->HandOver(0);
    EXPECT_TRUE(game->calls.empty()) << "the start's users";
    replay->HandOver(7);
    EXPECT_EQ(game->calls, (std::vector<std::string>{"sat 8 2 2", "sat 7 2 1", "stood 8"}));
    EXPECT_EQ(ListedUsers(), (std::vector<std::string>{"10001 2 0 50000 Guest", "7 2 1 1000 Seven"}));
    list->Clear();
}

// The room's sit notice for a user who keeps his chair (his name came with it) reaches the game,
// which takes the name for the seat: the recorder marks that user's line of the frame, and only
// that one, so that a replay tells the game again.
TEST(RecordingConnectionTest, ASitNoticeAtTheUsersOwnChairIsMarkedOnHisLineAndReplaysToTheSameCalls)
{
    GameCore::UserList* list = GameCore::UserList::get_Instance();
    list->Clear();
    const std::vector<RoundRecording::User> round = {{0, false, 10001, 2, 0, 50000, "Guest"},
                                                     {0, false, 7, 2, 1, 900, ""},
                                                     {3, false, 7, 2, 1, 900, "Seven"},
                                                     {3, false, 7, 2, 1, 900, "Seven", true},
                                                     {4, false, 7, 2, 1, 950, "Seven"}};
    const sr::Ref<ReplayingConnection> live = sr::New<ReplayingConnection>(nullptr, std::vector<RoundRecording::Message>{}, round);
    live->HandOver(0);
    const sr::Ref<RecordingConnection> recorder = sr::New<RecordingConnection>(live);
    const sr::Ref<RecordingGame> played = sr::New<RecordingGame>();
    recorder->AttachGame(played.Get());
    recorder->StartUsers(2);
    for (int64_t frame = 1; frame <= 4; ++frame)
    {
        recorder->SetFrame(frame);
        live->HandOver(frame);
    }
    recorder->StopUsers();
    EXPECT_EQ(played->calls, std::vector<std::string>{"sat 7 2 1"});
    EXPECT_EQ(std::vector<RoundRecording::User>(recorder->Users().begin() + 2, recorder->Users().end()),
              (std::vector<RoundRecording::User>(round.begin() + 2, round.end())));

    list->Clear();
    const sr::Ref<ReplayingConnection> replay = sr::New<ReplayingConnection>(nullptr, std::vector<RoundRecording::Message>{}, recorder->Users());
    const sr::Ref<RecordingGame> replayed = sr::New<RecordingGame>();
    replay->AttachGame(replayed.Get());
    replay->HandOver(4);
    EXPECT_EQ(replayed->calls, played->calls);
    list->Clear();
}
// The room events a test saw, as "kind values text" lines in order.
std::vector<std::string> RoomEventLines(GameHall::Testing::EventLog& events)
{
    std::vector<std::string> lines;
    const auto add = [&](const char* kind, const std::vector<int64_t>& values, GameCore::GameEvent* event) {
        std::string line = kind;
        for (const int64_t value : values)
            line += " " + std::to_string(value);
        const std::u16string& text = events.TextsOf(event).text;
        lines.push_back(line + " " + sr::String::New(text)->ToUtf8());
    };
    for (const auto& notice : events.All<GameHall::RoomNoticeTextEvent>())
        add("notice", notice->Values, notice.Get());
    for (const auto& chat : events.All<GameHall::RoomChatEvent>())
        add(chat->Flag ? "room chat" : "table chat", chat->Values, chat.Get());
    for (const auto& value : events.All<GameHall::RoomNoticeValueEvent>())
        add("value", value->Values, value.Get());
    return lines;
}

// Over the real room client, the room's notices and its chat are noted on the frame last set as
// they are pumped, and nothing else it pumps is (the sign-in, the seat, a room text); a replay
// hands them to the room client's own handlers, with no game attached, and the bus gets the same
// events on the same frame.
TEST(RecordingConnectionTest, TheRoomsNoticesAndChatAreNotedAsPumpedAndReplayToTheSameEvents)
{
    using namespace GameTables::Testing;
    GameHall::Testing::EventLog events;
    TableSession session;
    constexpr int32_t kChair = 1;
    const std::string script =
        "{\"time_limit\":60,\"connections\":[[{\"expect_message\":{\"main\":100,\"sub\":5}}," +
        Send({Message(100, 2, 0), Message(101, 1, 0, UserRecordFields(TableSession::kUserId, "player01")), Message(100, 4, 0)}) +
        ",{\"expect_message\":{\"main\":102,\"sub\":2}}," +
        Send({Message(102, 2, 50, {I32(TableSession::kUserId), U8(0), U8(TableSession::kTable), U8(kChair), U8(2), I32(0)})}) +
        ",{\"expect_message\":{\"main\":180,\"sub\":1}}," +
        Send({Message(181, 0, 0, {U8(0), I32(11), Text(20, "dissolve?"), I32(22)}),
              Message(150, 4, 0, {I32(0), "[\"i16\",6]", I32(TableSession::kOtherUserId), I32(3), I32(4), Text(501, "hi all")}),
              Message(150, 1, 0, {I32(1), I32(2)}), Message(181, 1, 0, {I32(-7)})}) +
        "]]}";
    PeerProcess peer(script);
    const sr::Ref<RecordingConnection> recorder = sr::New<RecordingConnection>(GameHall::RoomClient::get_Instance());
    recorder->StartRoomMessages();
    ASSERT_TRUE(session.SeatInRoom(peer.Port(), 0, TableSession::kUserId, 3, kChair));
    recorder->SetFrame(7);
    recorder->SendEmpty(1);
    ASSERT_TRUE(session.RunFramesUntil([&] {
        events.Deliver();
        return events.Count<GameHall::RoomNoticeValueEvent>() == 1;
    }));
    recorder->StopRoomMessages();
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
    const std::vector<std::string> live = RoomEventLines(events);
    EXPECT_EQ(live, (std::vector<std::string>{"notice 11 22 dissolve?",
                                              "room chat " + std::to_string(TableSession::kOtherUserId) + " 3 4 hi all",
                                              "value -7 "}));
    const std::vector<RoundRecording::Message>& noted = recorder->RoomMessages();
    ASSERT_EQ(noted.size(), 3u);
    EXPECT_EQ(std::vector<int32_t>({noted[0].main, noted[0].sub, noted[1].main, noted[1].sub, noted[2].main, noted[2].sub}),
              std::vector<int32_t>({181, 0, 150, 4, 181, 1}));
    for (const RoundRecording::Message& message : noted)
        EXPECT_EQ(message.frame, 7);
    EXPECT_EQ(noted[0].payload.size(), 29u);
    TableSession::LeaveRoom();

    // Replayed: a message of another kind in the room's list is skipped; the rest come on frame 7.
    events.Clear();
    std::vector<RoundRecording::Message> recorded = noted;
    recorded.insert(recorded.begin(), {2, 180, 1, {}});
    const sr::Ref<ReplayingConnection> replay = sr::New<ReplayingConnection>(nullptr, std::vector<RoundRecording::Message>{},
                                                                             std::vector<RoundRecording::User>{}, recorded);
    replay->HandOver(6);
    events.Deliver();
    EXPECT_TRUE(RoomEventLines(events).empty());
    EXPECT_EQ(replay->PendingRoomMessages(), 3u);
    replay->HandOver(7);
    events.Deliver();
    EXPECT_EQ(RoomEventLines(events), live);
    EXPECT_EQ(replay->PendingRoomMessages(), 0u);
    TableSession::LeaveRoom();
}

// A recording connection over a connection that is no client notes no room messages.
TEST(RecordingConnectionTest, OverAConnectionThatIsNoClientNoRoomMessagesAreNoted)
{
    const sr::Ref<ReplayingConnection> live = sr::New<ReplayingConnection>(nullptr, RoundMessages());
    const sr::Ref<RecordingConnection> recorder = sr::New<RecordingConnection>(live);
    recorder->StartRoomMessages();
    live->HandOver(9);
    recorder->StopRoomMessages();
    EXPECT_TRUE(recorder->RoomMessages().empty());
}
} // namespace
} // namespace GameTables

KV_REFLECT(GameHall::Testing::RecordingGame, "Kolvi.Game.Tests", "RecordingGame", "KolviGameTests.dll") {}
