// The hall's main road end to end against the scripted entry, hall and room servers on loopback:
// sign-in, the lists, the room and a seat.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include <algorithm>

#include "Game/Platform/Runtime/Singleton.h"

namespace GameHall::Testing::SignInScript
{
namespace
{
// Holds the sign-in that both tests share. Each step waits for the event of the step before,
// because the account reply supplies what the logon sends.
class HallRoadTest : public HallFixture
{
protected:
    // The catalogue outlives the tests of the process; these count and place the games they list.
    HallRoadTest() { GamePlatform::Singleton<GameCore::GameCatalog>::ReleaseInstance(); }
    // Runs the hall's flow to a signed-in user. A client without the hall's address asks the entry server first; one that has it connects.
    void SignIn(const sr::Ref<HallClient>& hall)
    {
        // On a second sign-in the client already knows the hall's address and goes straight to the
        // connection.
        if (!hall->get_HasServer())
        {
            hall->ConnectEntry();
            // `PumpUntil` keeps the events flowing until the condition holds. The conditions here
            // count events, so an event left over from an earlier sign-in would satisfy them at
            // once; clear the log before signing in again.
            ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::ServerAddressEvent>() > 0; }));
            ASSERT_TRUE(events.Last<GameCore::ServerAddressEvent>()->Success);
            // The entry client is gone once its reply has been handled, and the addresses checked
            // next have been stored.
            EXPECT_EQ(hall->Entry(), nullptr);
            EXPECT_EQ(ServiceUrls::get_Instance().Text2, u"http://web.test/");
            EXPECT_EQ(ServiceUrls::get_Instance().DownloadBase, u"http://download.test/");
        }
        hall->Connect();
        ASSERT_TRUE(PumpUntil(events, [&] { return HasConnectionEvent<GameCore::ConnectionResultEvent>(events, true, ClientKind::Hall); }));
        EXPECT_EQ(hall->ClientTag(), kHallTag);
        const std::u16string digest(sr::String::FromUtf8(Digest())->View());
        LoginFields fields;
        fields.account = u"player01";
        fields.passwordDigest = digest;
        HallClient::LoginRequest(LoginKind::Account, fields);
        ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<AccountResultEvent>() > 0; }));
        const sr::Ref<AccountResultEvent> account = events.Last<AccountResultEvent>();
        ASSERT_TRUE(account->Success);
        // The account and digest are taken from the log's copy of the event's texts.
        const EventLog::Texts& texts = events.TextsOf(account.Get());
        EXPECT_EQ(texts.account, u"player01");
        // The second half of the sign-in: the account reply alone does not log the user on.
        hall->SendLogon(texts.account, texts.digest);
        ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<LogonResultEvent>() > 0; }));
        ASSERT_TRUE(events.Last<LogonResultEvent>()->Success);
    }
};

// Walks the whole road in the order a player does. Each request depends on what the step before
// left in the shared lists, so the steps cannot be swapped.
TEST_F(HallRoadTest, SignsInListsRoomsEntersARoomAndSits)
{
    // The hall's sign-in and list steps form one connection, so the client must keep the same link
    // for both; the room has its own listener.
    PeerProcess peer("{\"time_limit\":30,\"listeners\":{\"entry\":{\"connections\":[" + EntrySteps() +
                     "]},\"hall\":{\"connections\":[[" + HallSignInSteps() + "," + HallListSteps() +
                     "]]},\"room\":{\"connections\":[" + RoomSteps() + "]}}}");
    // Must be set before `SignIn`, which connects to the entry server first.
    ServerConfig::get_Instance().Port = peer.Port("entry");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    SignIn(hall);

    GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance();
    ASSERT_TRUE(current->get_LoggedIn());
    EXPECT_EQ(current->get_UserData()->get_UserId(), kUserId);
    EXPECT_EQ(current->get_UserData()->get_Balance(), kGold);

    hall->RequestGameList();
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::GameListReadyEvent>() > 0; }));
    ASSERT_NE(GameCore::GameCatalog::get_Instance()->FindGame(kKindId), nullptr);
    hall->RequestRoomListOfKind(kKindId);
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::RoomListReadyEvent>() > 0; }));
    ASSERT_EQ(GameCore::RoomList::get_Instance()->get_Count(), 2);

    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    // Takes the room from the list just filled, so the count checked above also guards this
    // lookup.
    room->SetRoomAndConnect(GameCore::RoomList::get_Instance()->GetRoom(kListKey));
    // Waits for two things, the finished login and the first table snapshot, since the table
    // states checked below need the snapshot. `login` is null until the first login event arrives.
    ASSERT_TRUE(PumpUntil(events, [&] {
        const sr::Ref<RoomLoginResultEvent> login = events.Last<RoomLoginResultEvent>();
        return login && login->Finished && events.Count<TableSnapshotEvent>() > 0;
    }));
    EXPECT_TRUE(room->get_IsLoggedIn());
    EXPECT_EQ(GameCore::UserList::get_Instance()->get_Count(), 2);
    EXPECT_EQ(GameCore::TableStates::get_Instance()->Get(1), GameCore::TableState::Playing);
    EXPECT_EQ(GameCore::UserList::get_Instance()->GetUser(kOtherUserId)->get_TableId(), 1);
    EXPECT_FALSE(events.Last<TableSnapshotEvent>()->Flag);

    // Table 1, chair 2; the same pair must turn up in the current user's data afterwards.
    room->SitDown(1, 2);
    ASSERT_TRUE(PumpUntil(events, [&] {
        // Other users may be seated as well, so the wait looks for the player's own id and not
        // merely for a seat event.
        for (const sr::Ref<GameCore::UserSatEvent>& seated : events.All<GameCore::UserSatEvent>())
            if (seated->UserId == kUserId)
                return true;
        return false;
    }));
    EXPECT_EQ(current->get_UserData()->get_TableId(), 1);
    EXPECT_EQ(current->get_UserData()->get_ChairId(), 2);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    // Requests to the entry and the hall carry their client's tag in the fifth header field. The
    // room's are left out of this check.
    for (const PeerProcess::Header& header : headers)
    {
        if (header.listener != "room")
        {
            EXPECT_EQ(header.fields[4], header.listener == "entry" ? kEntryTag : kHallTag);
        }
    }
    // The password digest must not reach the log, whichever step wrote the line.
    for (const GamePlatform::LogRecorder::Line& line : log.Lines())
        EXPECT_EQ(line.text.find(Digest()), std::string::npos) << line.text;
    // The entry link carried only its request and was ended by the client after the reply.
    EXPECT_EQ(std::ranges::count(headers, std::string("entry"), &PeerProcess::Header::listener), 1);
    EXPECT_EQ(std::ranges::count(peer.Closes(), PeerProcess::Closed{0, "entry"}), 1);
}
// A list that breaks off must not be announced as ready, and what it left behind must not be
// doubled when the whole list arrives later.
TEST_F(HallRoadTest, ALinkCutMidListIsReportedAndTheSameClientSignsInAgainWithoutDuplicates)
{
    // The first hall link ends after the game types and a part of the kinds; the second serves the
    // whole lists.
    const std::string cut = Expect(101, 1, "") + "," +
                            Send({Message(101, 1, 0, {Zeros(8), I32(kTypeId), Text(61, "Cards"), I32(0)}),
                                  Message(101, 2, 0, {Zeros(8), I32(kTypeId), I32(kKindId), Text(61, "Baccarat"), Zeros(61), I32(9), I32(1)})}) +
                            ",{\"close\":true}";
    // Two scripts for the hall: the first connection ends inside the list, the second serves it in
    // full. The room listener expects no connection.
    PeerProcess peer("{\"time_limit\":30,\"listeners\":{\"entry\":{\"connections\":[" + EntrySteps() +
                     "]},\"hall\":{\"connections\":[[" + HallSignInSteps() + "," + cut + "],[" + HallSignInSteps() + "," +
                     HallListSteps() + "]]},\"room\":{\"connections\":[]}}}");
    ServerConfig::get_Instance().Port = peer.Port("entry");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    SignIn(hall);
    // Taken after the sign-in and before any list, as the base for the count at the end.
    const int32_t gamesBefore = GameCore::GameCatalog::get_Instance()->GetGameCount();
    hall->RequestGameList();
    ASSERT_TRUE(PumpUntil(events, [&] { return HasConnectionEvent<GameCore::ConnectionClosedEvent>(events, false, ClientKind::Hall); }));
    // The game types and kinds received so far do not amount to a finished list.
    EXPECT_EQ(events.Count<GameCore::GameListReadyEvent>(), 0u);

    // The hall's flow reconnects the same client, signs in again and asks for the lists again.
    events.Clear();
    // The same client object signs in again over the second connection, without asking the entry
    // server.
    SignIn(hall);
    hall->RequestGameList();
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::GameListReadyEvent>() > 0; }));
    hall->RequestRoomListOfKind(kKindId);
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::RoomListReadyEvent>() > 0; }));
    EXPECT_EQ(GameCore::RoomList::get_Instance()->get_Count(), 2);
    // The kind arrives twice, once before the cut and once after, yet may add one game at most.
    EXPECT_LE(GameCore::GameCatalog::get_Instance()->GetGameCount(), gamesBefore + 1);
    // The game sits at the last index, so nothing was appended behind it by the repeated list.
    EXPECT_EQ(GameCore::GameCatalog::get_Instance()->IndexOfGame(kKindId), GameCore::GameCatalog::get_Instance()->GetGameCount() - 1);
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty());
}
} // namespace
} // namespace GameHall::Testing::SignInScript
