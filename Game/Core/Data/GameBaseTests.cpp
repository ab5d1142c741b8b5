// The game controller base against a fake room connection: entry, sending, chairs, the end of a
// game and the private table's rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "Game/Core/Data/GameBase.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "Game/Platform/Log/LogTestSupport.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameCore
{
namespace
{
// The room connection as the room client will be: it records what the game asks of it.
class FakeGameConnection final : public GameHall::IGameConnection
{
    KV_CLASS(FakeGameConnection, GameHall::IGameConnection)
public:
    // One recorded send. The defaulted comparison lets a test compare the whole list at once, so
    // order, main id, sub id and bytes all have to match.
    struct Sent
    {
        int32_t mainId;
        int32_t subId;
        std::vector<uint8_t> bytes;
        bool operator==(const Sent&) const = default;
    };
    sr::Ref<IRoomInfo> room;
    // Borrowed, not owned: the test's own reference keeps the game alive while it is attached.
    IGameHandler* attached = nullptr;
    std::vector<Sent> sent;
    std::vector<int32_t> tableRequests;
    std::vector<bool> seatFlags;
    // Points at the fixture's list, the same one the recording game writes to, so calls on both
    // sides form one sequence. It is used without a null check, so it has to be set before a game
    // attaches.
    std::vector<std::string>* calls = nullptr;

    bool IsConnected() override { return true; }
    const sr::Ref<IRoomInfo>& GetRoomInfo() override { return room; }
    bool CanCloseAtOnce() override { return false; }
    void AttachGame(IGameHandler* game) override
    {
        attached = game;
        calls->push_back("AttachGame");
    }
    void DetachGame() override { attached = nullptr; }
    IGameHandler* GetGame() override { return attached; }
    void Close() override {}
    // Recorded under the game's main id with no bytes, so an empty send lands in the same list as
    // the sends with a record.
    void SendEmpty(int32_t subId) override { sent.push_back({kGameMainId, subId, {}}); }
    void Send(int32_t subId, std::span<const uint8_t> record) override
    {
        // The bytes are copied because a span owns nothing and the caller's buffer may be gone
        // when the test compares them.
        sent.push_back({kGameMainId, subId, {record.begin(), record.end()}});
    }
    void SendMain(int32_t mainId, int32_t subId, std::span<const uint8_t> record) override
    {
        sent.push_back({mainId, subId, {record.begin(), record.end()}});
    }
    void Request0() override {}
    void Request1() override {}
    void Request2() override {}
    void Request3() override {}
    void RequestTable(int32_t table) override
    {
        tableRequests.push_back(table);
        calls->push_back("RequestTable");
    }
    void RequestWithMyId(int32_t, int32_t) override {}
    void Request4(int32_t) override {}
    void SendChat(sr::String*, int32_t, int32_t, bool) override {}
    void Request5(int32_t, int32_t) override {}
    void Request6() override {}
    void SetSeatFlag(bool flag) override { seatFlags.push_back(flag); }
    bool HasRoomFlagA() override { return false; }
    bool HasRoomFlagB() override { return false; }
};
KV_REFLECT(FakeGameConnection, "Kolvi.Game.Tests", "FakeGameConnection", "KolviGameTests.dll") {}

class RecordingGame final : public GameBase
{
    KV_CLASS(RecordingGame, GameBase)
public:
    std::vector<std::string>* calls = nullptr;
    // Kept apart from `calls`, so a test can check which sub ids got through `OnNetMessage`
    // without the other hooks mixed in.
    std::vector<int32_t> hook3SubIds;
    std::vector<uint8_t> scenePayload;

protected:
    // Runs from `GameBase::Create` after the constructor has finished, so `calls` is already set
    // here.
    void OnCreate() override { calls->push_back("OnCreate"); }
    // Notes the call, then runs the base version, which makes the seat arrays; without it no chair
    // would belong to the table.
    void InitTable() override
    {
        calls->push_back("InitTable");
        GameBase::InitTable();
    }
    void RefreshSeats() override
    {
        calls->push_back("RefreshSeats");
        GameBase::RefreshSeats();
    }
    void OnMyInfo(IUserInfo*) override { calls->push_back("OnMyInfo"); }
    void OnMessageHook3(const GamePlatform::NetMessage& message) override { hook3SubIds.push_back(message.SubId()); }
    void OnMessageHook1(const GamePlatform::NetMessage& message) override
    {
        calls->push_back("Hook1 " + std::to_string(message.SubId()));
    }
    void OnTableStatus(uint8_t status) override { calls->push_back("OnTableStatus " + std::to_string(status)); }
    void OnSceneMessage(std::span<const uint8_t> payload) override
    {
        calls->push_back("OnSceneMessage " + std::to_string(payload.size()));
        // A copy, since the payload span is only a view of bytes held elsewhere.
        scenePayload.assign(payload.begin(), payload.end());
    }
    void OnBankNetMessage(const GamePlatform::NetMessage& message) override
    {
        calls->push_back("OnBankNetMessage " + std::to_string(message.MainId()) + "/" + std::to_string(message.SubId()));
    }

public:
    // The list is borrowed and must outlive the game; the tests pass the fixture's member.
    RecordingGame(std::vector<std::string>* log) : calls(log) {}
    // The base call is what detaches from the connection and drops the seat picture, so an
    // override that only noted the call would leave the game attached.
    void Exit() override
    {
        calls->push_back("Exit");
        GameBase::Exit();
    }
};
KV_REFLECT(RecordingGame, "Kolvi.Game.Tests", "RecordingGame", "KolviGameTests.dll") {}

// The hall web service with the share address set and no web requests.
class ShareAddressService final : public GameHall::HallWebService
{
    KV_CLASS(ShareAddressService, GameHall::HallWebService)

protected:
    // Both requests are overridden with empty bodies, so creating or using the service in a test
    // starts no web traffic.
    void StartRequestA(sr::Object*) override {}
    void StartRequestB(sr::Object*) override {}
};
KV_REFLECT(ShareAddressService, "Kolvi.Game.Tests", "ShareAddressService", "KolviGameTests.dll") {}

#pragma pack(push, 1)
// Packed to one byte, so the record is 1 + 4 = 5 bytes. With default alignment three padding bytes
// would follow the flag and the expected bytes of the send test would not match.
struct FiveByteRecord
{
    uint8_t flag;
    int32_t value;
};
#pragma pack(pop)

// Builds a message as the connection would hand it on; only the main and sub ids of the header
// matter to these tests, and the other header fields stay 0.
GamePlatform::NetMessage FramedGameMessage(int32_t main, int32_t sub, std::vector<uint8_t> payload)
{
    return GamePlatform::NetMessage(GamePlatform::MessageHeader{0, main, sub, 0, 0}, payload);
}

class GameBaseTest : public ::testing::Test
{
protected:
    // Prepares the shared singletons before any game exists: the event bus is replaced, the user
    // list emptied, and the player placed at table 3, chair 0 with status 2 in a room of 8 chairs.
    // The player is made the current user but is not put in the user list; tests that need him
    // among the table's players add him themselves.
    GameBaseTest()
    {
        GamePlatform::BehaviourSingleton<EventDispatcher>::Install(bus);
        UserList::get_Instance()->Clear();
        connection->calls = &calls;
        RoomRecord record{};
        record.chairCount = 8;
        record.tableCount = 10;
        record.ruleFlags = 0x800000;
        connection->room = RoomInfo::FromRecord(record);
        me = User(1, 3, 0, 2);
        CurrentUser::get_Instance()->set_UserData(me);
    }
    // The session, user list, current user and bus are reached through singletons and outlive the
    // fixture, so each is reset here. Otherwise the next test would start with this test's
    // connection, whose `calls` pointer would dangle.
    ~GameBaseTest() override
    {
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
        UserList::get_Instance()->Clear();
        CurrentUser::get_Instance()->set_UserData(nullptr);
        GamePlatform::BehaviourSingleton<EventDispatcher>::Install(nullptr);
    }
    static sr::Ref<UserData> User(int32_t id, uint8_t table, uint8_t chair, int32_t status)
    {
        sr::Ref<UserData> user = sr::New<UserData>();
        user->set_UserId(id);
        user->set_TableId(table);
        user->set_ChairId(chair);
        user->set_Status(status);
        user->set_NickName(sr::String::FromUtf8("user" + std::to_string(id)));
        return user;
    }
    // The session must hold the connection before `Enter`, which is when the game attaches. Each
    // call makes a new game on the same connection, so a test that changes the room or the
    // player's seat has to do so first.
    sr::Ref<RecordingGame> EnteredGame()
    {
        GameHall::GameSession::get_Instance()->set_Connection(connection);
        sr::Ref<RecordingGame> game = GameBase::Create<RecordingGame>(&calls);
        game->Enter();
        return game;
    }
    // Runs the bus until its queue is empty, then collects the text after "Posted: " (8
    // characters) from the log. The log is not cleared, so a second call returns the earlier
    // events again, and an empty result means nothing was posted since the test began.
    std::vector<std::string> PostedEvents()
    {
        std::vector<std::string> texts;
        while (bus->QueuedCount() > 0)
            bus->Update();
        for (const auto& line : log.Lines())
            if (line.text.rfind("Posted: ", 0) == 0)
                texts.push_back(line.text.substr(8));
        return texts;
    }

    GamePlatform::LogRecorder log;
    sr::Ref<EventDispatcher> bus = sr::New<EventDispatcher>();
    sr::Ref<FakeGameConnection> connection = sr::New<FakeGameConnection>();
    sr::Ref<UserData> me;
    std::vector<std::string> calls;
};

TEST_F(GameBaseTest, EnterAttachesSetsUpTheTableReadsThePlayerAndAsksForTheTableOnce)
{
    const sr::Ref<RecordingGame> game = EnteredGame();
    // `OnCreate` comes from `Create`, the rest from `Enter`. The game attaches first because the
    // table's chair count comes from the connection's room, and it asks for the table last, when
    // its seat arrays are ready for the answers.
    const std::vector<std::string> expected = {"OnCreate", "AttachGame", "InitTable", "RefreshSeats", "OnMyInfo", "RequestTable"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(connection->attached, game.Get());
    // One request, for the table in the player's own record.
    EXPECT_EQ(connection->tableRequests, std::vector<int32_t>{3});
    EXPECT_EQ(game->get_ChairCount(), 8);
    EXPECT_EQ(game->get_MyChair(), 0);
    EXPECT_TRUE(game->IsChairOccupied(0));
}

TEST_F(GameBaseTest, SendsGoOutOnTheGameChannel)
{
    const sr::Ref<RecordingGame> game = EnteredGame();
    game->Send(5, FiveByteRecord{1, 300});
    game->SendEmpty(6);
    game->SendMain(100, 7, FiveByteRecord{2, -1});
    using Sent = FakeGameConnection::Sent;
    // Integers go out with the low byte first: 300 is 0x012C, so after the flag 01 come 2C 01 00
    // 00, and -1 is four FF bytes. `Send` and `SendEmpty` use main id 180, while `SendMain` keeps
    // the 100 it was given.
    const std::vector<Sent> expected = {{180, 5, {0x01, 0x2C, 0x01, 0x00, 0x00}},
                                        {180, 6, {}},
                                        {100, 7, {0x02, 0xFF, 0xFF, 0xFF, 0xFF}}};
    EXPECT_EQ(connection->sent, expected);
}

TEST_F(GameBaseTest, TheSeatFlagGoesToTheConnectionAndTheTableReadyCallCountsAndLogsTheSeat)
{
    const sr::Ref<RecordingGame> game = EnteredGame();
    game->SetSeatFlag(true);
    game->SetSeatFlag(false);
    EXPECT_EQ(connection->seatFlags, (std::vector<bool>{true, false}));
    EXPECT_EQ(game->get_TableReadyCount(), 0);
    game->OnTableReady();
    EXPECT_EQ(game->get_TableReadyCount(), 1);
    EXPECT_EQ(log.CountContaining("table ready 3 chair 0"), 1u);

    // The session still holds a connection, but this game has not entered and so has none of its
    // own: the flag is logged as not sent and the connection's list stays at two.
    const sr::Ref<RecordingGame> detached = GameBase::Create<RecordingGame>(&calls);
    detached->SetSeatFlag(true);
    EXPECT_EQ(log.CountContaining("nothing sent"), 1u);
    EXPECT_EQ(connection->seatFlags.size(), 2u);
}

TEST_F(GameBaseTest, WithoutAConnectionEachSendLogsOneStackLineAndSendsNothing)
{
    const sr::Ref<RecordingGame> game = GameBase::Create<RecordingGame>(&calls);
    // The session has no connection here, so entering logs one error and the game stays detached;
    // the three sends below then add one error each, which makes the four counted.
    game->Enter();
    EXPECT_EQ(log.CountContaining("No room connection"), 1u);
    game->Send(5, FiveByteRecord{1, 300});
    game->SendEmpty(6);
    game->SendMain(100, 7, FiveByteRecord{});
    EXPECT_EQ(log.CountContaining("nothing sent"), 3u);
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 4u) << "error lines carry the stack text";
    EXPECT_TRUE(connection->sent.empty());

    // Through the platform's log writer, the installed sink, the line ends with the stack text.
    GamePlatform::LogTest::FakeEngine engine;
    {
        GamePlatform::LogWriter writer(engine.Environment());
        writer.InstallAsPlatformLogSink();
        game->SendEmpty(6);
        // Flushed while the writer still exists, so the line is in the fake engine's file before
        // it is read.
        writer.Flush();
    }
    const std::vector<std::u16string> lines = engine.FileLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         u"[9:5:3.7][GameBase] The game has no room connection: nothing sent" +
                             GamePlatform::LogWriter::GetStackText()),
              1);
    EXPECT_TRUE(connection->sent.empty());
}

TEST_F(GameBaseTest, ShareInviteOffersChatPlatformsTheInvitationAndTheAddressOfTheRoomsGameAndCode)
{
    GameEntryRecord entry{};
    entry.gameId = 12;
    // Copies the five letters without their terminator; what remains of the name field is zero
    // from the braces above.
    std::memcpy(entry.gameName, "Cards", 5);
    GameCatalog::get_Instance()->AddGame(GameInfo::FromRecord(entry));
    RoomRecord record{};
    record.chairCount = 8;
    record.gameId = 12;
    // The room's game id 12 matches the catalog entry, which is how the invitation gets the name
    // "Cards". The room is replaced before the game enters.
    connection->room = RoomInfo::FromRecord(record);
    const sr::Ref<ShareAddressService> web = sr::New<ShareAddressService>();
    web->ShareAddress = sr::String::FromUtf8("https://hall.test/invite");
    GameHall::HallWebService::SetInstance(web);
    const sr::Ref<RecordingGame> game = EnteredGame();
    game->SetPrivateTable(1, sr::String::FromUtf8("520131"), 8);
    // Cleared after entry, so the single call counted below can only come from `ShareInvite`.
    GamePlatform::NativeGlueDouble::Clear();

    game->ShareInvite();
    // Reset before the checks, because a failing ASSERT returns from the test at once and would
    // leave the service installed for later tests.
    GameHall::HallWebService::SetInstance(nullptr);
    const auto calls = GamePlatform::NativeGlueDouble::Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "_showShareMenu");
    EXPECT_EQ(calls[0].numbers, (std::vector<int64_t>{2, 1, 3})) << "WeChat chat and QQ";
    // The address is built from the service's share address, then "?gameid=" with the room's game
    // id 12, then "&roomcode=" with the code given to `SetPrivateTable`.
    const std::vector<std::string> texts = {"我在【Cards】开了房间，房号：520131，快来一起玩吧！", "", "Cards",
                                            "https://hall.test/invite?gameid=12&roomcode=520131"};
    EXPECT_EQ(calls[0].texts, texts);
    // Plays the platform's answer to the share, which the game only logs.
    GamePlatform::NativeGlueDouble::LastShareCallback()(3, 200, "success");
    EXPECT_EQ(log.CountContaining("Invitation shared to 3: 200 success"), 1u);
}

TEST_F(GameBaseTest, ShareInviteWithoutARoomOrAWebServiceLogsAndSharesNothing)
{
    GamePlatform::NativeGlueDouble::Clear();
    // Not entered, so there is no connection and no room. A web service is installed, which leaves
    // the room as the only thing missing; the second half turns this round, with a room but no
    // service.
    const sr::Ref<RecordingGame> game = GameBase::Create<RecordingGame>(&calls);
    GameHall::HallWebService::SetInstance(sr::New<ShareAddressService>());
    game->ShareInvite();
    GameHall::HallWebService::SetInstance(nullptr);
    EXPECT_EQ(log.CountContaining("No room to invite to"), 1u);
    EXPECT_TRUE(GamePlatform::NativeGlueDouble::Calls().empty());

    const sr::Ref<RecordingGame> entered = EnteredGame();
    entered->ShareInvite();
    EXPECT_EQ(log.CountContaining("No hall web service to invite through"), 1u);
    EXPECT_TRUE(GamePlatform::NativeGlueDouble::Calls().empty());
}

TEST_F(GameBaseTest, ChairsRotateByHalfTheTableAndViewChairsMapBack)
{
    struct Case
    {
        int32_t chairs;
        int32_t chair;
        int32_t rotated;
    };
    // The shift is half the chair count, rounded down, and wraps at the count: with 8 chairs, 7 +
    // 4 = 11 gives 3; with 7 chairs the half is 3, so 5 + 3 = 8 gives 1. With no chairs the number
    // comes back unchanged, as there is no count to wrap at.
    for (const Case& c : {Case{8, 0, 4}, Case{8, 7, 3}, Case{8, 2, 6}, Case{8, 5, 1}, Case{7, 0, 3}, Case{7, 5, 1}, Case{0, 5, 5}})
    {
        RoomRecord record{};
        record.chairCount = c.chairs;
        connection->room = RoomInfo::FromRecord(record);
        // Puts the player on the last chair, so the view is really turned for every table with
        // more than one chair. It must happen before entry, when the seat is read.
        me->set_ChairId(uint8_t(c.chairs ? c.chairs - 1 : 0));
        const sr::Ref<RecordingGame> game = EnteredGame();
        EXPECT_EQ(game->RotateChair(c.chair), c.rotated) << c.chairs << " chairs, chair " << c.chair;
        for (int32_t chair = 0; chair < c.chairs; ++chair)
        {
            // The two mappings undo each other for each chair of the table, and below the player's
            // own chair is view chair 0.
            EXPECT_EQ(game->ViewToServerChair(game->ServerToViewChair(chair)), chair);
        }
        if (c.chairs)
        {
            EXPECT_EQ(game->ServerToViewChair(game->get_MyChair()), 0);
        }
        game->Exit();
    }
}

TEST_F(GameBaseTest, TheHallsCloseRunsTheGamesOwnExitWhichDetachesIt)
{
    const sr::Ref<RecordingGame> game = EnteredGame();
    calls.clear();
    // Called through the handler interface as the hall would: `CloseGame` calls the virtual
    // `Exit`, so the derived game's clean-up runs before the base detaches.
    connection->GetGame()->CloseGame();
    EXPECT_EQ(calls, std::vector<std::string>{"Exit"});
    EXPECT_EQ(connection->attached, nullptr);
    EXPECT_EQ(log.CountContaining("Left the game"), 1u);
}

TEST_F(GameBaseTest, AfterExitNobodySitsTheWalksFindNoChairAndTheChairCountIsZero)
{
    UserList* users = UserList::get_Instance();
    users->Add(me);
    users->Add(User(2, 3, 1, 3));
    const sr::Ref<RecordingGame> game = EnteredGame();
    // These two checks show that user 2 is found while the game is attached, so the empty answers
    // after `Exit` are a real change. They are ASSERTs because the rest means nothing without
    // them.
    ASSERT_EQ(game->NextReadyChair(0), 1);
    ASSERT_EQ(game->FindChairByName(sr::String::FromUtf8("user2").Get()), 1);
    game->Exit();
    EXPECT_EQ(game->get_ChairCount(), 0);
    // With no chairs left the walk answers -1, which differs from a table where nobody else is
    // ready: there it comes back to the starting chair.
    EXPECT_EQ(game->NextReadyChair(0), -1);
    EXPECT_EQ(game->PreviousReadyChair(0), -1);
    EXPECT_EQ(game->FindChairByName(sr::String::FromUtf8("user2").Get()), -1);
    EXPECT_EQ(game->GetPlayer(1), nullptr);
    EXPECT_FALSE(game->IsChairOccupied(1));
    EXPECT_EQ(game->FindChairByUserId(2), kNoChair);
    // Late notices may still arrive after the game has left. Nothing is compared here; the two
    // calls just have to return without seat arrays or players.
    game->OnUserOffline(2);
    game->ResetTable(true);
}

TEST_F(GameBaseTest, AtGameEndSeatedReadyAndPlayingUsersStaySeatedAndTheOthersAreFreed)
{
    UserList* users = UserList::get_Instance();
    users->Add(me);
    // The arguments are user id, table, chair and status. Four users share the player's table 3
    // with the statuses 3, 21, 20 and 4; the last sits at table 4 with status 20, to show that
    // other tables are left alone.
    const sr::Ref<UserData> ready = User(2, 3, 1, 3), playing = User(3, 3, 2, 21), offline = User(4, 3, 3, 20),
                            notPlaced = User(5, 3, 4, 4), elsewhere = User(6, 4, 0, 20);
    for (const auto& user : {ready, playing, offline, notPlaced, elsewhere})
        users->Add(user);
    const sr::Ref<RecordingGame> game = EnteredGame();
    EXPECT_TRUE(game->IsChairReady(1));
    // Status 21 fills the ready flag just as status 3 does.
    EXPECT_TRUE(game->IsChairReady(2));
    // The game is at table 3, so this notice must be dropped before any user is touched.
    game->OnGameEnded(4);
    EXPECT_EQ(offline->get_Status(), 20) << "another table's end changes nothing";
    game->OnGameEnded(3);
    // Statuses 2, 3 and 21 all end as 2 with the table kept. The users checked next, with 20 and
    // 4, end as status 1 with table and chair 255, which means no seat.
    for (const auto& user : {me, ready, playing})
        EXPECT_EQ(std::make_tuple(user->get_Status(), user->get_TableId(), user->get_ChairId()),
                  std::make_tuple(2, uint8_t(3), user->get_ChairId()));
    for (const auto& user : {offline, notPlaced})
        EXPECT_EQ(std::make_tuple(user->get_Status(), user->get_TableId(), user->get_ChairId()),
                  std::make_tuple(1, uint8_t(255), uint8_t(255)));
    EXPECT_EQ(elsewhere->get_Status(), 20);
    EXPECT_FALSE(game->IsChairReady(1));
    // The player's own record still says table 3; it is the game's list of table players that has
    // been emptied.
    EXPECT_EQ(game->GetPlayer(0), nullptr) << "the room's rules clear the table at game end";
    const std::vector<std::string> posted = PostedEvents();
    // One event for two notices: the end of table 4 posts nothing.
    EXPECT_EQ(posted, std::vector<std::string>{"GameEnded"});
}

TEST_F(GameBaseTest, SeatNoticesUpdateTheSeatsAndPostTheirEvents)
{
    UserList::get_Instance()->Add(me);
    const sr::Ref<RecordingGame> game = EnteredGame();
    // Added to the room's list before the seat notice, because the name is looked up among the
    // table's players, which follow that list; the notice itself carries only ids.
    UserList::get_Instance()->Add(User(9, 3, 5, 2));
    game->OnUserSat(9, 3, 5, 0);
    // A notice for table 4: it must neither mark chair 1 here nor post an event.
    game->OnUserSat(10, 4, 1, 0);
    EXPECT_TRUE(game->IsChairOccupied(5));
    EXPECT_FALSE(game->IsChairOccupied(1));
    EXPECT_EQ(game->GetNameByUserId(9)->ToUtf8(), "user9");
    // An unknown user gives an empty string, not null, so callers can use the result directly.
    EXPECT_EQ(game->GetNameByUserId(10)->Length(), 0);
    // An empty chair answers -1 as its face id and true as its portrait flag.
    EXPECT_EQ(game->GetChairFaceId(6), -1);
    EXPECT_TRUE(game->GetChairPortraitFlag(6));
    game->OnReadyChanged(3, 0, true);
    // The walk starts after chair 0, passes 1 to 7 and wraps round to 0, where it finds the player
    // himself.
    EXPECT_EQ(game->NextReadyChair(0), 0) << "nobody else is ready: the player's own chair, after a full turn";
    game->OnUserStood(9, 3, 5, 0);
    EXPECT_FALSE(game->IsChairOccupied(5));
    game->OnNetMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 5, 0, 0}, {}));
    // Same main id as the message before; only the sub id 200 keeps it from the hook.
    game->OnNetMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 200, 0, 0}, {}));
    EXPECT_EQ(game->hook3SubIds, std::vector<int32_t>{5}) << "voice never reaches the game";
    const std::vector<std::string> expected = {"UserSat 9 3 5 0", "UserStood 9 3 5 0"};
    EXPECT_EQ(PostedEvents(), expected);
}

TEST_F(GameBaseTest, SeatNoticesForAChairOutsideTheTableAreIgnoredAndLoggedOnce)
{
    UserList::get_Instance()->Add(me);
    const sr::Ref<RecordingGame> game = EnteredGame();
    // Makes chair 0 ready, so the snapshot below holds one set flag and a notice that wrongly
    // cleared the flags would show too.
    game->OnReadyChanged(3, 0, true);
    const std::vector<bool> occupied = game->GetOccupiedFlags(), ready = game->GetReadyFlags();
    PostedEvents();

    // The table has 8 chairs: 8 is one past it, 255 is "no chair".
    const std::pair<const char*, std::function<void()>> notices[] = {
        {"sit at 8", [&] { game->OnUserSat(9, 3, 8, 0); }},
        {"sit at 200", [&] { game->OnUserSat(9, 3, 200, 0); }},
        {"sit at 255", [&] { game->OnUserSat(9, 3, kNoChair, 0); }},
        {"the player sits at 200", [&] { game->OnUserSat(1, 3, 200, 0); }},
        {"stand up from 200", [&] { game->OnUserStood(9, 3, 200, 0); }},
        {"stand up from 255", [&] { game->OnUserStood(9, 3, kNoChair, 0); }},
        {"ready at 200", [&] { game->OnReadyChanged(3, 200, true); }},
        {"not ready at 255", [&] { game->OnReadyChanged(3, kNoChair, false); }},
    };
    // After each notice everything it could have changed is compared with the snapshot: both flag
    // lists, the chair of user 9, the player's own chair and the posted events. The name tells
    // which notice failed.
    for (const auto& [name, notice] : notices)
    {
        notice();
        EXPECT_EQ(game->GetOccupiedFlags(), occupied) << name;
        EXPECT_EQ(game->GetReadyFlags(), ready) << name;
        EXPECT_EQ(game->FindChairByUserId(9), kNoChair) << name;
        EXPECT_EQ(game->get_MyChair(), 0) << name;
        EXPECT_EQ(PostedEvents(), std::vector<std::string>{}) << name;
    }
    // Eight notices were refused but only the first is logged.
    EXPECT_EQ(log.CountContaining("outside the table's 8 chairs ignored"), 1u);
    EXPECT_FALSE(game->IsChairOccupied(200));
    EXPECT_FALSE(game->IsChairReady(kNoChair));
    EXPECT_EQ(game->GetSeatObject(-1), nullptr);
    // A start far outside the table still ends on chair 0, the only ready one, instead of indexing
    // the flags with -100.
    EXPECT_EQ(game->NextReadyChair(-100), 0);

    // Refusing earlier notices must not block later ones: only the logging is limited to the first
    // time, not the check.
    game->OnUserSat(9, 3, 5, 0);
    EXPECT_TRUE(game->IsChairOccupied(5)) << "a chair of the table still counts";
    EXPECT_EQ(game->FindChairByUserId(9), 5);
}

TEST_F(GameBaseTest, RemainingRoundsOfAPrivateTable)
{
    const sr::Ref<RecordingGame> game = EnteredGame();
    game->SetPrivateTable(1, sr::String::FromUtf8("123456"), 8);
    // The owner id passed above is 1, the player's own user id.
    EXPECT_TRUE(game->IsOwner());
    // Pairs of played and remaining rounds for a total of 8. From 1 on the result is total -
    // played + 1, so the round being played still counts as remaining: 2 gives 7 and 8 gives 1.
    // Before the first round, 0 also gives 8, not 9.
    const std::pair<int32_t, int32_t> rounds[] = {{0, 8}, {1, 8}, {2, 7}, {7, 2}, {8, 1}};
    for (const auto& [played, remaining] : rounds)
    {
        game->SetPlayedRounds(played);
        EXPECT_EQ(game->GetRemainingRounds(), remaining) << played << " played";
    }
    // Each `SetPlayedRounds` posts its value, so the last event carries the final 8.
    EXPECT_EQ(PostedEvents().back(), "PlayedRounds 8");
}

// The status and scene messages of every game: applied, and still handed to hook 1.
TEST_F(GameBaseTest, StatusAndSceneReachTheGameAndTheBanksMessagesItsBankEntry)
{
    const sr::Ref<RecordingGame> game = EnteredGame();
    calls.clear();
    const std::vector<uint8_t> scene{1, 2, 3, 4, 5};
    game->OnFrameMessage(FramedGameMessage(180, 1, {20}));
    game->OnFrameMessage(FramedGameMessage(180, 2, scene));
    // The game's own entry runs before hook 1 for both messages, so the hook already sees the
    // applied status and scene.
    const std::vector<std::string> expected{"OnTableStatus 20", "Hook1 1", "OnSceneMessage 5", "Hook1 2"};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(game->get_TableStatus(), 20);
    // The scene message carries no status of its own; it takes the 20 of the status message before
    // it, which is why the status has to come first.
    EXPECT_EQ(game->get_SceneStatus(), 20);
    EXPECT_EQ(game->get_ScenePayload(), scene);
    EXPECT_EQ(game->scenePayload, scene);

    calls.clear();
    game->OnNetMessage(FramedGameMessage(107, 111, {}));
    // Same sub id 111 as the bank's message, so only the main id decides where each goes.
    game->OnNetMessage(FramedGameMessage(180, 111, {}));
    EXPECT_EQ(calls, std::vector<std::string>{"OnBankNetMessage 107/111"});
    EXPECT_EQ(game->hook3SubIds, std::vector<int32_t>{111});

    // A new table forgets the status.
    game->Enter();
    EXPECT_EQ(game->get_TableStatus(), 0);
    EXPECT_FALSE(game->HasScene());
}

TEST_F(GameBaseTest, ASceneBeforeAnyStatusAndAStatusOfTwoBytesAreDroppedWithOneLineEach)
{
    const sr::Ref<RecordingGame> game = EnteredGame();
    calls.clear();
    // A baseline, so errors logged during entry would not disturb the counts below.
    const size_t errorsBefore = log.CountAt(GamePlatform::LogLevel::Error);
    game->OnFrameMessage(FramedGameMessage(180, 2, {1, 2}));
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), errorsBefore + 1);
    // A status record is exactly one byte. This one is refused whole, so the 20 in its first byte
    // is not taken and the status stays 0.
    game->OnFrameMessage(FramedGameMessage(180, 1, {20, 0}));
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), errorsBefore + 2);
    // Hook 1 still gets both messages: dropping one only skips `OnSceneMessage` or
    // `OnTableStatus`.
    EXPECT_EQ(calls, (std::vector<std::string>{"Hook1 2", "Hook1 1"})) << "neither reached the game's entries";
    EXPECT_FALSE(game->HasScene());
    EXPECT_EQ(game->get_TableStatus(), 0);
}
} // namespace
} // namespace GameCore
