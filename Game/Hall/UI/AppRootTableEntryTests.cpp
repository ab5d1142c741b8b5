// The application root's way to a table against the scripted hall and room servers: the entry to
// a given table (the room login, the chair scan, the seat and the game scene), and the room link's
// recovery at a table and in a game.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Data/HallRecords.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Login/HallLinkTestSupport.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace GameHall::UI::LinkTesting
{
namespace
{
// The id is also the name of the game's scene: GameSceneLoaded compares the loader's target with
// its decimal text, "2001".
constexpr int32_t kGameId = 2001;
// The id a room is listed under and the key EnterTable takes. An invitation's RoomId field carries
// kGameId instead, so the two must not be swapped.
constexpr int32_t kListKey = 610;
constexpr int32_t kOtherUser = 5151;
constexpr int32_t kThirdUser = 6161;

// A room user record seated at the table and chair (255: standing).
std::vector<std::string> UserAt(int32_t userId, int table, int chair)
{
    // The last field follows from the table alone. UserAt(kOtherUser, 2, 0) gives the name
    // "user5151" and a 2, while a table of 255 gives a 1, whatever the chair.
    return UserRecordFields(userId, "user" + std::to_string(userId), table, chair, table == 255 ? 1 : 2);
}

// The room login checked and answered: logged in, the users, the table states (the room's ready
// event), the end of the login.
std::string RoomLoginSteps(const std::vector<std::vector<std::string>>& users)
{
    // The users' fields are joined in the order given, so a single 101/1 message carries every
    // user of the room.
    std::vector<std::string> records;
    for (const std::vector<std::string>& user : users)
        records = Join(records, user);
    // The expectation stands before the send, so the four answers go out only after the client's
    // 100/5. The result is a comma-separated piece of one connection's steps: joining two of them
    // scripts a second login on the same link.
    return Expect(100, 5, HexAny(66)) + "," +
           Send({Message(100, 2, 0), Message(101, 1, 0, records), Message(101, 3, 3, {U8(0), U8(0), U8(0)}), Message(100, 4, 0)});
}

// One seat request and its answer, to be placed after a login's steps on the same connection.
std::string SitSteps(int table, int chair)
{
    // Two bytes as four hex digits, the table first, plus the terminating zero. SitSteps(3, 1)
    // expects a body that starts with "0301"; a table or chair above 255 would not fit.
    char seat[5];
    std::snprintf(seat, sizeof seat, "%02x%02x", table, chair);
    // The answer reports kUserId at the very table and chair that were asked for, so the client's
    // own record moves from standing to that seat.
    return Expect(102, 2, seat + HexText("", 61)) + "," +
           Send({Message(102, 2, 50, {I32(kUserId), U8(0), U8(table), U8(chair), U8(2), I32(0)})});
}

// Puts a lobby view and a logged-in user on top of the link fixture, so a test starts past the
// sign-in. A test scripts the peer first, since the room's port comes from it, then brings the
// hall up, lists the room and drives the root while the steps run.
class TableEntryTest : public HallLinkTest
{
protected:
    TableEntryTest()
    {
        // The entry stores the chosen room in the hall view, which the tests read back through
        // HallView::get_Instance, so the view has to exist before any test body runs.
        lobbyObject = NewRectObject("Lobby", canvas);
        lobbyObject->AddComponent<HallView>();
        const sr::Ref<GameCore::UserData> user = sr::New<GameCore::UserData>();
        // The scripted user records carry the same id; that is how the room's user list comes to
        // contain this player.
        user->set_UserId(kUserId);
        user->set_AccountName(sr::String::FromUtf8("player01"));
        // The test with the hall down passes this name and value to LogonSteps, so both places
        // have to change together.
        user->set_Credential(sr::String::FromUtf8("433296623d9f67741a0cac5e9ef2c5df"));
        GameCore::CurrentUser::get_Instance()->set_UserData(user);
        GameCore::CurrentUser::get_Instance()->set_LoggedIn(true);
    }
    ~TableEntryTest() override
    {
        // A load of the game's bundle ends on the main thread while this test's loader lives.
        const std::string bundle = GameCore::BundlePaths::GetBundlePathC(kGameId);
        // The pump sits inside the condition because the load can only end when the main thread's
        // queue is run. The limit of 400 keeps a load that does not end from hanging the teardown.
        StepUntil([&] {
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            return !GameCore::BundleLoader::get_Instance().HasTask(bundle);
        }, 400);
        // Runs what the last step may still have queued before the lobby object is destroyed.
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        KolviEngine::Object::DestroyImmediate(lobbyObject);
        // The lobby view asked for the player's portrait.
        GameCore::UserList::get_Instance()->get_Portraits().Clear();
    }

    // The game's room of the given chairs on the port, put into the room list.
    static sr::Ref<GameCore::IRoomInfo> ListRoom(int32_t port, int32_t chairs = 4)
    {
        GameCore::RoomRecord record{};
        record.gameId = kGameId;
        record.roomId = kListKey;
        record.chairCount = chairs;
        record.tableCount = 10;
        record.number11 = port;
        // Nine characters go in without a terminator; the record was zeroed above, so the text
        // still ends after them.
        std::memcpy(record.text1, "127.0.0.1", 9);
        const sr::Ref<GameCore::IRoomInfo> room = GameCore::RoomInfo::FromRecord(record);
        // EnterTable finds the room through this shared list. The returned reference lets a test
        // check that the selected room is this same object and not a copy.
        GameCore::RoomList::get_Instance()->Update(room);
        return room;
    }
    // Each string in roomConnections is the script of one room connection, in the order the client
    // makes them, so a second string serves a reconnect. An empty hall text means a hall that only
    // answers with the handshake.
    static std::string Script(const std::vector<std::string>& roomConnections, const std::string& hall = "")
    {
        std::string room;
        // Two scripts A and B become "[A],[B]". An empty list leaves the room listener without a
        // connection to serve.
        for (const std::string& connection : roomConnections)
            room += (room.empty() ? "" : ",") + std::string("[") + connection + "]";
        return "{\"time_limit\":60,\"listeners\":{\"entry\":{\"connections\":[" + EntryConnection() + "]},\"hall\":{\"connections\":[[" +
               (hall.empty() ? Send({Handshake(SignInScript::kHallTag)}) : hall) + "]]},\"room\":{\"connections\":[" + room + "]}}}";
    }
    // The hall signed in and connected, as in the lobby.
    void HallUp(PeerProcess& peer)
    {
        const sr::Ref<HallClient> hall = HallWithAddress(peer);
        hall->Connect();
        // The link comes up over several steps, so the helper waits for it; a room drop with the
        // hall down and the user logged out would take the longer way through the hall login.
        ASSERT_TRUE(StepUntil([&] { return hall->IsConnected(); }));
    }
    static std::vector<std::string> RoomMessages(PeerProcess& peer)
    {
        // This calls Finish itself. A test that needs the messages of two listeners calls Finish
        // once and passes the headers to MessagesOf.
        std::vector<std::string> sent;
        // Messages with main id 1 are the keep-alive. Their number depends on how long a test
        // runs, so counting them would make the compared lists unstable.
        for (const PeerProcess::Header& header : peer.Finish())
            if (header.listener == "room" && header.fields[1] != 1)
                sent.push_back(std::to_string(header.fields[1]) + "/" + std::to_string(header.fields[2]));
        return sent;
    }
    // The loader's target outlives a test: a load of this test's is asked for too.
    static bool GameSceneLoaded()
    {
        // A recorded scene shows that this test asked for a load, the target names the game, and
        // EnterGame tells a game load from one back to the lobby.
        return !EngineRequests::scenes.empty() && SceneLoader::TargetScene() == std::to_string(kGameId) && SceneLoader::EnterGame();
    }
    // The room client connected and logged in to the room, the lobby's table mode.
    void InRoom(const sr::Ref<GameCore::IRoomInfo>& room)
    {
        RoomClient::get_Instance()->SetRoomAndConnect(room);
        // The table states are awaited as well as the login flag, because the script sends them
        // after the logged-in answer and the room is ready only with them.
        ASSERT_TRUE(StepUntil([&] { return RoomClient::get_Instance()->get_IsLoggedIn() && LinesWith("table states") > 0; }));
        // The extra steps let the rest of the login, such as the closing 100/4, be handled before
        // the test changes the state.
        for (int i = 0; i < 10; ++i)
            Step();
        // Only the attempts from here on.
        ClearConnectTimes();
    }
    static bool BackToLobby() { return !EngineRequests::scenes.empty() && SceneLoader::TargetScene() == SceneLoader::kLobbyScene; }
    void PostRoomDrop()
    {
        // Only the event is posted; no link has to drop. The step after it delivers the event, so
        // the root's reaction is visible when this returns.
        const sr::Ref<GameCore::ConnectionClosedEvent> lost = sr::New<GameCore::ConnectionClosedEvent>();
        lost->Kind = ClientKind::Room;
        bus->Post(lost);
        Step();
    }

    // The test's own loader with the game in its versions and every bundle the entry checks
    // stored and recorded downloaded.
    sr::Ref<GameCore::BundleLoader> StoreGameBundles()
    {
        const sr::Ref<GameCore::BundleLoader> loader = NewObject("BundleLoader")->AddComponent<GameCore::BundleLoader>();
        GameCore::ManifestText text;
        text.games = {{.id = kGameId, .enabled = true, .version = 2, .extras = 0}};
        // Both sides read the same manifest text, so the game has version 2 locally and remotely
        // and no update is found.
        for (auto* side : {&loader->LocalVersions, &loader->RemoteVersions})
        {
            *side = std::make_shared<GameCore::VersionManager>();
            (*side)->LoadXml(text.Text());
            (*side)->BuildIndex();
        }
        // Install gets a plain pointer: the caller keeps the returned reference while the loader
        // is in use and ends with Install(nullptr).
        GameCore::BundleLoader::Install(loader.Get());
        for (const std::string& name : {GameCore::BundlePaths::GetBundlePathC(kGameId), GameCore::BundlePaths::GetBundlePath(kGameId),
                                        GameCore::BundlePaths::GetBundlePathB(kGameId)})
        {
            // The content is no real bundle. What counts is that the file exists and that the next
            // line records it as downloaded; the caller sets up a ContentTestEnvironment before
            // this.
            GameCore::ContentTestEnvironment::WriteFile(GameCore::BundlePaths::GetLocalPath(name), "stored");
            loader->LocalVersions->SetDownloaded(name, true);
        }
        return loader;
    }
    // The messages a listener of the peer took but the keep-alive, in order, as "main/sub".
    static std::vector<std::string> MessagesOf(const std::vector<PeerProcess::Header>& headers, const char* listener)
    {
        std::vector<std::string> sent;
        for (const PeerProcess::Header& header : headers)
            if (header.listener == listener && header.fields[1] != 1)
                sent.push_back(std::to_string(header.fields[1]) + "/" + std::to_string(header.fields[2]));
        return sent;
    }

    KolviEngine::GameObject* lobbyObject = nullptr;
};

TEST_F(TableEntryTest, EnteringATableOfTheCurrentRoomOnlyLogsInAgainThenSitsOnTheFirstFreeChairAndEntersTheGame)
{
    // The player stands and chair 0 of table 2 is taken, so the scan has to arrive at chair 1, the
    // seat SitSteps(2, 1) expects.
    const std::vector<std::vector<std::string>> users{UserAt(kUserId, 255, 255), UserAt(kOtherUser, 2, 0)};
    // The login is scripted twice on one connection: InRoom uses the first, and the entry logs in
    // again over the same link.
    PeerProcess peer(Script({RoomLoginSteps(users) + "," + RoomLoginSteps(users) + "," + SitSteps(2, 1)}));
    HallUp(peer);
    const sr::Ref<GameCore::IRoomInfo> room = ListRoom(peer.Port("room"));
    InRoom(room);
    AppRoot::SetState(AppState::LobbyTable);
    root->EnterTable(kListKey, 2, sr::String::FromUtf8("123456"));
    EXPECT_EQ(GameHall::TipPanel::Current().text, "正在进入牌桌…");
    EXPECT_TRUE(GameHall::TipPanel::Current().flag1) << "the busy icon";
    ASSERT_TRUE(StepUntil([&] { return GameHall::TipPanel::Current().text == "正在进入游戏…"; }));
    EXPECT_EQ(HallView::get_Instance()->get_SelectedRoom().Get(), room.Get());
    EXPECT_EQ(root->pendingTable, 2);
    EXPECT_EQ(root->pendingChair, 1) << "chair 0 is taken";
    // Taken when the tip changes, which is where the wait of kEnterGameSeconds begins. The 1e-3
    // below absorbs rounding from adding up frame times.
    const float seated = gameTime;
    ASSERT_TRUE(StepUntil([&] { return GameSceneLoaded(); }));
    // The clock grows before the frame that ends the wait: one frame of slack each side.
    EXPECT_GE(gameTime - seated + 1e-3f, AppRoot::kEnterGameSeconds - kFrameSeconds);
    EXPECT_LE(gameTime - seated, AppRoot::kEnterGameSeconds + 2 * kFrameSeconds);
    EXPECT_EQ(GameSession::get_Instance()->get_Connection().Get(), RoomClient::PeekInstance().Get());
    // InRoom's own connect is not counted, because it cleared the recorded attempts after logging
    // in.
    EXPECT_EQ(LinesWith("connecting to room"), 0u) << "no second connect";
    EXPECT_EQ(RoomMessages(peer), (std::vector<std::string>{"100/5", "100/5", "102/2"}));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list. The same holds for the other checks of this form.
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
}

TEST_F(TableEntryTest, ATableWhoseChairsAreAllTakenShowsATipAndSendsNoSeatRequest)
{
    PeerProcess peer(Script({RoomLoginSteps({UserAt(kUserId, 255, 255), UserAt(kOtherUser, 0, 0), UserAt(kThirdUser, 0, 1)})}));
    HallUp(peer);
    // Two chairs, both occupied at table 0. With the default of four, the scan would find chair 2
    // free and send a request.
    ListRoom(peer.Port("room"), 2);
    AppRoot::SetState(AppState::LobbyTable);
    root->EnterTable(kListKey, 0, nullptr);
    ASSERT_TRUE(StepUntil([&] { return GameHall::TipPanel::Current().text == "牌桌已满"; }));
    // Gives a seat request sent by mistake the time to go out before the messages are compared.
    RunFrames(3);
    EXPECT_EQ(LinesWith("connecting to room"), 1u);
    EXPECT_EQ(RoomMessages(peer), (std::vector<std::string>{"100/5"}));
    EXPECT_TRUE(EngineRequests::scenes.empty());
}

TEST_F(TableEntryTest, APlayerAlreadySeatedEntersTheGameAndALaterFreeChairIsStillAskedFor)
{
    // The player sits on chair 0 of a table with two chairs, so the scan still reaches chair 1 and
    // asks for "0001". The script sends no answer to it: the seat already held is enough to enter
    // the game.
    PeerProcess peer(Script({RoomLoginSteps({UserAt(kUserId, 0, 0)}) + "," + Expect(102, 2, "0001" + HexText("", 61))}));
    HallUp(peer);
    ListRoom(peer.Port("room"), 2);
    AppRoot::SetState(AppState::LobbyTable);
    root->EnterTable(kListKey, 0, nullptr);
    ASSERT_TRUE(StepUntil([&] { return GameSceneLoaded(); }));
    EXPECT_EQ(root->pendingChair, 1);
    EXPECT_EQ(RoomMessages(peer), (std::vector<std::string>{"100/5", "102/2"}));
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
}

TEST_F(TableEntryTest, AnUnknownRoomOrARefusedRoomLoginEndsTheEntryWithAWord)
{
    // No peer is needed yet: no room is listed under 999, so the entry ends at the lookup and the
    // tip is there without a step.
    root->EnterTable(999, 0, nullptr);
    EXPECT_EQ(GameHall::TipPanel::Current().text, "房间不存在");

    // The login is answered with 100/3 and no 100/2, so the entry has to stop before the chair
    // scan.
    PeerProcess peer(Script({Expect(100, 5, HexAny(66)) + "," + Send({Message(100, 3, 4)})}));
    HallUp(peer);
    ListRoom(peer.Port("room"));
    root->EnterTable(kListKey, 0, nullptr);
    ASSERT_TRUE(StepUntil([&] { return BoxShown(); }));
    EXPECT_EQ(BoxText(), "金币不足，无法进入房间");
    RunFrames(3);
    EXPECT_EQ(RoomMessages(peer), (std::vector<std::string>{"100/5"}));
    EXPECT_EQ(root->pendingChair, 0) << "no chair was looked for";
}

TEST_F(TableEntryTest, AnInvitationForGameZeroIsIgnoredAndNoLaunchTextStartsNothing)
{
    const sr::Ref<CutRoomFoundEvent> invitation = sr::New<CutRoomFoundEvent>();
    // The code is kept although the invitation is ignored, as the check on pendingCode shows; game
    // id 0 is what stops the join.
    invitation->Message = sr::String::FromUtf8("654321");
    invitation->RoomId = 0;
    bus->Post(invitation);
    RunFrames(2);
    Step();
    EXPECT_EQ(root->pendingGameId, 0);
    EXPECT_EQ(root->pendingCode->ToUtf8(), "654321");
    EXPECT_EQ(LinesWith("entering table"), 0u);
    // The count is compared and not the text, since a tip shown again with the same text would go
    // unnoticed.
    const int32_t tips = GameHall::TipPanel::ShownCount();
    AppRoot::CheckLaunchInvite();
    // The launch check leaves -1 when there is no invitation, which differs from the 0 left by the
    // ignored one above.
    EXPECT_EQ(root->pendingGameId, -1);
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), tips) << "no join started";
    EXPECT_EQ(LinesWith("[launch] [invite] none"), 1u);
}

TEST_F(TableEntryTest, AnInvitationWithoutACodeJoinsTheInvitedRoomAndOpensTheLobbysTableMode)
{
    // Declared before the loader, so it is destroyed after the reference to the loader that uses
    // its files.
    GameCore::ContentTestEnvironment content;
    const sr::Ref<GameCore::BundleLoader> loader = StoreGameBundles();
    PeerProcess peer(Script({RoomLoginSteps({UserAt(kUserId, 255, 255)})}));
    HallUp(peer);
    GameCore::RoomRecord record{};
    record.gameId = kGameId;
    record.roomId = kListKey;
    record.chairCount = 4;
    record.tableCount = 10;
    record.number11 = peer.Port("room");
    std::memcpy(record.text1, "127.0.0.1", 9);
    const sr::Ref<CutRoomFoundEvent> invitation = sr::New<CutRoomFoundEvent>();
    invitation->RoomId = kGameId;
    // The room travels only inside the invitation and is not put into the room list here, so
    // finding it there later proves that the join listed it.
    invitation->Room = GameCore::RoomInfo::FromRecord(record);
    bus->Post(invitation);
    Step();
    EXPECT_EQ(GameHall::TipPanel::Current().text, "正在进入房间…");
    ASSERT_TRUE(StepUntil([&] { return RoomClient::get_Instance()->get_IsLoggedIn(); }));
    const sr::Ref<GameCore::IRoomInfo> listed = GameCore::RoomList::get_Instance()->GetRoom(kListKey);
    ASSERT_TRUE(listed) << "the invited room is listed";
    EXPECT_EQ(listed->get_Number11(), peer.Port("room")) << "with the invitation's port";
    const sr::Ref<GameCore::IRoomInfo> selected = HallView::get_Instance()->get_SelectedRoom();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->get_RoomId(), kListKey);
    const std::string tables = GameCore::BundlePaths::GetBundlePathB(kGameId);
    // The second bundle's load ends (its manifest is not loaded here) and the table mode opens.
    ASSERT_TRUE(StepUntil([&] {
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        return AppRoot::GetState() == AppState::LobbyTable;
    }));
    EXPECT_EQ(LinesWith("[bundles] [failed]"), 0u) << "the stored bundles are not downloaded again";
    EXPECT_EQ(RoomMessages(peer), (std::vector<std::string>{"100/5"})) << "no sit-down without a table";
    // The table mode can open while the loader still has a task. It has to end before the loader
    // is taken out below.
    EXPECT_TRUE(StepUntil([&] {
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        return !loader->HasTask(tables);
    }, 400));
    GameCore::BundleLoader::Install(nullptr);
}

TEST_F(TableEntryTest, ARoomDropInAGameWithTheHallDownLogsInToTheHallFirstThenReseats)
{
    const std::vector<std::vector<std::string>> users{UserAt(kUserId, 3, 1)};
    // The first link is closed 100 ms after its login and the second serves the recovery. The hall
    // script holds a complete sign-in, because the user is logged out when the room drops.
    PeerProcess peer(Script({RoomLoginSteps(users) + ",{\"delay_ms\":100},{\"close\":true}",
                             RoomLoginSteps(users) + "," + SitSteps(3, 1) + "," + Expect(180, 1, "")},
                            Send({Handshake(SignInScript::kHallTag)}) + "," +
                                LogonSteps("player01", "433296623d9f67741a0cac5e9ef2c5df") + "," + GameListSteps()));
    // The hall is known but down: its drop in the game cleared the login and started nothing.
    const sr::Ref<HallClient> hall = HallWithAddress(peer);
    // HallUp is left out on purpose of the case: the hall client has an address but is not
    // connected.
    InRoom(ListRoom(peer.Port("room")));
    GameCore::CurrentUser::get_Instance()->set_LoggedIn(false);
    // The selected room, the session's connection and the seat are set by hand to what a finished
    // entry leaves behind. The recovery asks for this remembered seat, table 3 and chair 1, and
    // does not scan.
    HallView::get_Instance()->set_SelectedRoom(GameCore::RoomList::get_Instance()->GetRoom(kListKey));
    GameSession::get_Instance()->set_Connection(RoomClient::PeekInstance());
    root->pendingTable = 3;
    root->pendingChair = 1;
    AppRoot::SetState(AppState::InGame);
    ASSERT_TRUE(StepUntil([&] { return root->IsRoomReconnecting(); }));
    ASSERT_TRUE(StepUntil([&] { return GameHall::TipPanel::Current().text == "已回到游戏"; }));
    EXPECT_EQ(LinesWith("relogin starts"), 1u);
    EXPECT_EQ(LinesWith("relogin done"), 1u);
    EXPECT_EQ(LinesWith("[room] [link] reconnecting"), 1u);
    const std::vector<std::string> all = Lines();
    // A part that is not found gives end(), which would pass the comparison below as the later
    // line. The counts checked before make sure that both lines exist.
    const auto lineOf = [&](const char* part) {
        return std::ranges::find_if(all, [part](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_LT(lineOf("relogin done"), lineOf("[room] [link] reconnecting")) << "the room waits for the hall login";
    EXPECT_TRUE(hall->IsConnected());
    EXPECT_EQ(EngineRequests::scenes.size(), 0u) << "the game goes on";
    const std::vector<PeerProcess::Header> headers = peer.Finish();
    EXPECT_EQ(MessagesOf(headers, "hall"), (std::vector<std::string>{"100/1", "101/1"}));
    EXPECT_EQ(MessagesOf(headers, "room"), (std::vector<std::string>{"100/5", "100/5", "102/2", "180/1"}));
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
}

// The room link's recovery.

TEST_F(TableEntryTest, ARoomDropInAGameReconnectsEverySecondLogsInSitsOnTheRememberedChairAndAsksTheGameStatus)
{
    // The first room link is dropped after its login; the second serves the login again.
    const std::vector<std::vector<std::string>> users{UserAt(kUserId, 3, 1)};
    PeerProcess peer(Script({RoomLoginSteps(users) + ",{\"delay_ms\":100},{\"close\":true}",
                             RoomLoginSteps(users) + "," + SitSteps(3, 1) + "," + Expect(180, 1, "")}));
    // The hall stays connected here, so the recovery goes straight to the room.
    HallUp(peer);
    InRoom(ListRoom(peer.Port("room")));
    HallView::get_Instance()->set_SelectedRoom(GameCore::RoomList::get_Instance()->GetRoom(kListKey));
    GameSession::get_Instance()->set_Connection(RoomClient::PeekInstance());
    root->pendingTable = 3;
    root->pendingChair = 1;
    AppRoot::SetState(AppState::InGame);
    ASSERT_TRUE(StepUntil([&] { return root->IsRoomReconnecting(); }));
    // The first attempt is made one retry interval after the drop, not at once, which the two
    // bounds below check with a few frames of slack.
    const float dropped = gameTime;
    ASSERT_TRUE(StepUntil([&] { return GameHall::TipPanel::Current().text == "已回到游戏"; }));
    const std::vector<float> connects = ConnectTimes();
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_GE(connects[0] - dropped + 1e-3f, AppRoot::kRoomRetrySeconds - kFrameSeconds);
    EXPECT_LE(connects[0] - dropped, AppRoot::kRoomRetrySeconds + 2 * kFrameSeconds);
    EXPECT_FALSE(root->IsRoomReconnecting());
    EXPECT_EQ(EngineRequests::scenes.size(), 0u) << "the game goes on";
    EXPECT_EQ(RoomMessages(peer), (std::vector<std::string>{"100/5", "100/5", "102/2", "180/1"}));
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
}

TEST_F(TableEntryTest, ARoomLoginAgainAtATableIsOnlyAnnouncedForFiveSeconds)
{
    // The player is standing, so after the second login there is no seat to take back, and the
    // script has no seat steps.
    const std::vector<std::vector<std::string>> users{UserAt(kUserId, 255, 255)};
    PeerProcess peer(Script({RoomLoginSteps(users) + ",{\"delay_ms\":100},{\"close\":true}", RoomLoginSteps(users)}));
    HallUp(peer);
    InRoom(ListRoom(peer.Port("room")));
    AppRoot::SetState(AppState::LobbyTable);
    ASSERT_TRUE(StepUntil([&] { return root->IsRoomReconnecting(); }));
    ASSERT_TRUE(StepUntil([&] { return GameHall::TipPanel::Current().text == "已重新连接游戏服务器"; }));
    EXPECT_EQ(GameHall::TipPanel::Current().seconds, AppRoot::kRoomLoginNoticeSeconds);
    RunFrames(3);
    EXPECT_EQ(RoomMessages(peer), (std::vector<std::string>{"100/5", "100/5"})) << "no sit-down";
}

TEST_F(TableEntryTest, ARoomDropInTheLobbysHomeOrRoomModeIsLeftToTheirViews)
{
    for (const AppState state : {AppState::LobbyHome, AppState::LobbyRoom})
    {
        AppRoot::SetState(state);
        PostRoomDrop();
        EXPECT_FALSE(root->IsRoomReconnecting());
    }
    // Checked once after the loop, so it covers both modes.
    EXPECT_EQ(LinesWith("recovery starts"), 0u);
}

// A port nothing listens on: bound, then closed again.
int32_t ClosedRoomPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, which lets the system choose a free one; getsockname then writes the
    // chosen port into this same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port is stored in network byte order and has to be converted before it goes into a room
    // record.
    return ntohs(address.sin_port);
}

TEST_F(TableEntryTest, NoRoomLinkWithinThirtySecondsTellsThePlayerAndGoesBackToTheLobby)
{
    PeerProcess peer(Script({}));
    HallUp(peer);
    // The room is only set, not connected to, so the attempts counted below are those of the
    // recovery.
    RoomClient::get_Instance()->SetRoom(ListRoom(ClosedRoomPort()));
    AppRoot::SetState(AppState::InGame);
    ClearConnectTimes();
    PostRoomDrop();
    ASSERT_TRUE(root->IsRoomReconnecting());
    // Frames of half a second get through thirty seconds of game time in about sixty steps.
    constexpr float kLongFrame = 0.5f;
    ASSERT_TRUE(StepUntil([&] { return BackToLobby(); }, 20000, kLongFrame));
    EXPECT_EQ(GameHall::TipPanel::Current().text, "无法连接游戏服务器，正在返回大厅");
    const std::vector<float> connects = ConnectTimes();
    ASSERT_GE(connects.size(), 10u);
    // Only a lower bound is checked: an attempt may take time to fail, which moves the next one
    // later but must not bring it closer.
    for (size_t i = 1; i < connects.size(); ++i)
        EXPECT_GE(connects[i] - connects[i - 1] + 1e-3f, AppRoot::kRoomRetrySeconds) << "attempt " << i;
    EXPECT_FALSE(root->IsRoomReconnecting());
}

TEST_F(TableEntryTest, ARefusedRoomLoginAfterTheReconnectGoesBackToTheLobby)
{
    PeerProcess peer(Script({RoomLoginSteps({UserAt(kUserId, 255, 255)}) + ",{\"delay_ms\":100},{\"close\":true}",
                             Expect(100, 5, HexAny(66)) + "," + Send({Message(100, 3, 4)})}));
    HallUp(peer);
    InRoom(ListRoom(peer.Port("room")));
    AppRoot::SetState(AppState::InGame);
    // The failure tip may be replaced before the lobby load is seen, so the tip of each poll is
    // kept and searched afterwards.
    std::vector<std::string> tips;
    ASSERT_TRUE(StepUntil([&] {
        tips.push_back(GameHall::TipPanel::Current().text);
        return BackToLobby();
    }));
    EXPECT_NE(std::ranges::find(tips, "进入房间失败，正在返回大厅"), tips.end());
    EXPECT_FALSE(root->IsRoomReconnecting());
}
} // namespace
} // namespace GameHall::UI::LinkTesting
