// The hall's main road end to end against the scripted entry, hall and room servers on loopback:
// sign-in, the lists, the room and a seat.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include "Game/Platform/Runtime/SettingsStore.h"

namespace GameHall::Testing
{
namespace
{
constexpr int32_t kEntryTag = 77;
constexpr int32_t kHallTag = 88;
constexpr int32_t kUserId = 4242;
constexpr int32_t kOtherUserId = 5151;
constexpr int64_t kGold = 5'000'000'123; // above 2^32
constexpr int32_t kTypeId = 3;
constexpr int32_t kKindId = 2001;
constexpr int32_t kServerRoomId = 61;
constexpr int32_t kListKey = 610;
constexpr int32_t kChairs = 4;
const std::string kAccount = "player01";

std::string Digest() { return GamePlatform::Md5HexGbk(u"secret"); }

std::vector<std::string> RoomRecord(int32_t serverRoomId, int32_t listKey, const std::string& name)
{
    return {Zeros(8), I32(0), I32(0), I32(serverRoomId), I32(listKey), I32(5), I32(0), I32(kChairs), I32(10),
            PortOf("room"), Text(25, "127.0.0.1"), Text(61, name), I32(6), Zeros(8), I32(0), U8(0), U8(1), Zeros(92)};
}

std::string EntrySteps()
{
    return Steps({Send({Handshake(kEntryTag)}), Expect(102, 0, ""),
                  Send({Message(102, 0, 0,
                                {I32(0), Zeros(20), Text(20, "127.0.0.1"), PortOf("hall"), Text(128, "http://web.test/"),
                                 Text(128, "text-one"), Zeros(256), Text(128, "http://download.test/"), Zeros(128),
                                 Text(200, "text-three"), Zeros(24)})})});
}

// The account record the client sends for an account sign-in.
std::string AccountHex()
{
    return "0101" + HexText("device-0001", 64) + HexText(kAccount, 64) + HexText("", 50) + HexText(Digest(), 64) + HexI32(0) +
           HexText("", 50) + "00" + HexText("", 256) + HexText("", 64) + HexI32(-1) + HexText("", 50);
}

std::string LogonHex()
{
    return HexI32(4) + HexText(kAccount, 64) + HexText(HallWire::kClientText, 128) + HexText(Digest(), 52) +
           HexText(HallWire::kLogonTexts[0], 64) + HexText(HallWire::kLogonTexts[1], 24) + HexText(HallWire::kLogonTexts[2], 24) +
           HexText(HallWire::kLogonTexts[3], 64) + HexText(HallWire::kLogonTexts[3], 8) + HexI32(5471) + HexI32(-1);
}

std::vector<std::string> LogonReply()
{
    return {I32(kUserId), Zeros(28), I32(0), U8(0), Text(61, kAccount), Zeros(128), Text(50, Digest()), Text(32, "Nick"),
            I64(kGold), I64(7), Zeros(1435 - 324)};
}

std::string HallSignInSteps()
{
    return Send({Handshake(kHallTag)}) + "," + Expect(99, 0, AccountHex()) + "," +
           Send({Message(99, 0, 1,
                         {U8(1), U8(1), Zeros(64), Text(64, kAccount), Zeros(50), Text(64, Digest()), Zeros(4), Zeros(50), U8(0),
                          Zeros(256), Zeros(64), I32(-1), Zeros(50)})}) +
           "," + Expect(100, 1, LogonHex()) + "," + Send({Message(100, 5, 1, LogonReply())});
}

std::string HallListSteps()
{
    return Expect(101, 1, "") + "," +
           Send({Message(101, 1, 0,
                         {Zeros(8), I32(kTypeId), Text(61, "Cards"), I32(0), Zeros(8), I32(kTypeId + 1), Text(61, "Wheels"), I32(0)}),
                 Message(101, 2, 10,
                         {Zeros(8), I32(kTypeId), I32(kKindId), Text(61, "Baccarat"), Zeros(61), I32(9), I32(0x00010002)})}) +
           "," + Expect(101, 3, HexI32(kTypeId) + HexI32(kKindId)) + "," +
           Send({Message(101, 3, 10,
                         Join(Join({I32(kTypeId), I32(kKindId)}, RoomRecord(kServerRoomId, kListKey, "Room A")),
                              RoomRecord(kServerRoomId + 1, kListKey + 1, "Room B")))});
}

std::string RoomSteps()
{
    std::vector<std::string> snapshot{I32(1), I32(kOtherUserId), I32(7), I32(8)};
    for (int chair = 1; chair < kChairs; ++chair)
        snapshot = Join(snapshot, {I32(0), I32(0), I32(0)});
    return Steps({Expect(100, 5, HexI32(kServerRoomId) + HexI32(kUserId) + HexI32(0) + HexI32(0) + HexText(Digest(), 50)),
                  Send({Message(100, 2, 0), Message(101, 1, 0, Join(UserRecordFields(kUserId, kAccount), UserRecordFields(kOtherUserId, "other"))),
                        Message(101, 3, 3, {U8(0), U8(4), U8(0)}), Message(102, 13, 0, snapshot), Message(100, 4, 0)}),
                  Expect(102, 2, "0102" + HexText("", 61)),
                  Send({Message(102, 2, 50, {I32(kUserId), U8(0), U8(1), U8(2), U8(2), I32(0)})})});
}

class HallRoadTest : public HallFixture
{
protected:
    // Runs the hall's flow from the entry exchange to a signed-in user.
    // A client without the hall's address asks the entry server first; one that has it connects.
    void SignIn(const sr::Ref<HallClient>& hall)
    {
        if (!hall->get_HasServer())
        {
            hall->ConnectEntry();
            ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::ServerAddressEvent>() > 0; }));
            ASSERT_TRUE(events.Last<GameCore::ServerAddressEvent>()->Success);
            EXPECT_EQ(hall->Entry(), nullptr);
            EXPECT_EQ(ServiceUrls::get_Instance().Text2, u"http://web.test/");
            EXPECT_EQ(ServiceUrls::get_Instance().DownloadBase, u"http://download.test/");
        }
        hall->Connect();
        ASSERT_TRUE(PumpUntil(events, [&] {
            for (const sr::Ref<GameCore::ConnectionResultEvent>& ready : events.All<GameCore::ConnectionResultEvent>())
                if (ready->Kind == ClientKind::Hall)
                    return true;
            return false;
        }));
        EXPECT_EQ(hall->ClientTag(), kHallTag);
        const std::u16string digest(sr::String::FromUtf8(Digest())->View());
        LoginFields fields;
        fields.account = u"player01";
        fields.passwordDigest = digest;
        HallClient::LoginRequest(LoginKind::Account, fields);
        ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<AccountResultEvent>() > 0; }));
        const sr::Ref<AccountResultEvent> account = events.Last<AccountResultEvent>();
        ASSERT_TRUE(account->Success);
        const EventLog::Texts& texts = events.TextsOf(account.Get());
        EXPECT_EQ(texts.account, u"player01");
        hall->SendLogon(texts.account, texts.digest);
        ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<LogonResultEvent>() > 0; }));
        ASSERT_TRUE(events.Last<LogonResultEvent>()->Success);
    }
};

TEST_F(HallRoadTest, SignsInListsRoomsEntersARoomAndSits)
{
    PeerProcess peer("{\"time_limit\":30,\"listeners\":{\"entry\":{\"connections\":[" + EntrySteps() +
                     "]},\"hall\":{\"connections\":[[" + HallSignInSteps() + "," + HallListSteps() +
                     "]]},\"room\":{\"connections\":[" + RoomSteps() + "]}}}");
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
    room->SetRoomAndConnect(GameCore::RoomList::get_Instance()->GetRoom(kListKey));
    ASSERT_TRUE(PumpUntil(events, [&] {
        const sr::Ref<RoomLoginResultEvent> login = events.Last<RoomLoginResultEvent>();
        return login && login->Finished && events.Count<TableSnapshotEvent>() > 0;
    }));
    EXPECT_TRUE(room->get_IsLoggedIn());
    EXPECT_EQ(GameCore::UserList::get_Instance()->get_Count(), 2);
    EXPECT_EQ(GameCore::TableStates::get_Instance()->Get(1), GameCore::TableState::Playing);
    EXPECT_EQ(GameCore::UserList::get_Instance()->GetUser(kOtherUserId)->get_TableId(), 1);
    EXPECT_FALSE(events.Last<TableSnapshotEvent>()->Flag);

    room->SitDown(1, 2);
    ASSERT_TRUE(PumpUntil(events, [&] {
        for (const sr::Ref<GameCore::UserSatEvent>& seated : events.All<GameCore::UserSatEvent>())
            if (seated->UserId == kUserId)
                return true;
        return false;
    }));
    EXPECT_EQ(current->get_UserData()->get_TableId(), 1);
    EXPECT_EQ(current->get_UserData()->get_ChairId(), 2);

    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    for (const PeerProcess::Header& header : headers)
    {
        if (header.listener != "room")
        {
            EXPECT_EQ(header.fields[4], header.listener == "entry" ? kEntryTag : kHallTag);
        }
    }
    for (const GamePlatform::LogRecorder::Line& line : log.Lines())
        EXPECT_EQ(line.text.find(Digest()), std::string::npos) << line.text;
}
TEST_F(HallRoadTest, ALinkCutMidListIsReportedAndTheSameClientSignsInAgainWithoutDuplicates)
{
    // The first hall link ends after the game types and a part of the kinds; the second serves the
    // whole lists.
    const std::string cut = Expect(101, 1, "") + "," +
                            Send({Message(101, 1, 0, {Zeros(8), I32(kTypeId), Text(61, "Cards"), I32(0)}),
                                  Message(101, 2, 0, {Zeros(8), I32(kTypeId), I32(kKindId), Text(61, "Baccarat"), Zeros(61), I32(9), I32(1)})}) +
                            ",{\"close\":true}";
    PeerProcess peer("{\"time_limit\":30,\"listeners\":{\"entry\":{\"connections\":[" + EntrySteps() +
                     "]},\"hall\":{\"connections\":[[" + HallSignInSteps() + "," + cut + "],[" + HallSignInSteps() + "," +
                     HallListSteps() + "]]},\"room\":{\"connections\":[]}}}");
    ServerConfig::get_Instance().Port = peer.Port("entry");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    SignIn(hall);
    const int32_t gamesBefore = GameCore::GameCatalog::get_Instance()->GetGameCount();
    hall->RequestGameList();
    ASSERT_TRUE(PumpUntil(events, [&] {
        for (const sr::Ref<GameCore::ConnectionClosedEvent>& change : events.All<GameCore::ConnectionClosedEvent>())
            if (!change->Success && change->Kind == ClientKind::Hall)
                return true;
        return false;
    }));
    EXPECT_EQ(events.Count<GameCore::GameListReadyEvent>(), 0u);

    // The hall's flow reconnects the same client, signs in again and asks for the lists again.
    events.Clear();
    SignIn(hall);
    hall->RequestGameList();
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::GameListReadyEvent>() > 0; }));
    hall->RequestRoomListOfKind(kKindId);
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::RoomListReadyEvent>() > 0; }));
    EXPECT_EQ(GameCore::RoomList::get_Instance()->get_Count(), 2);
    EXPECT_LE(GameCore::GameCatalog::get_Instance()->GetGameCount(), gamesBefore + 1);
    EXPECT_EQ(GameCore::GameCatalog::get_Instance()->IndexOfGame(kKindId), GameCore::GameCatalog::get_Instance()->GetGameCount() - 1);
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty());
}
} // namespace
} // namespace GameHall::Testing
