// The hall and room handlers fed one message each: what a wrong size, a refusal code or an ignored
// seat reply does, and what the clients register.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include "Game/Hall/Protocol/ProtocolRecords.h"

namespace GameHall::Testing
{
namespace
{
constexpr int32_t kMe = 4242;
constexpr int32_t kOther = 5151;

template<class T>
GamePlatform::NetMessage Record(int32_t main, int32_t sub, int32_t param, const T& record)
{
    return GamePlatform::NetMessage(main, sub, param, 0, record);
}
GamePlatform::NetMessage Bytes(int32_t main, int32_t sub, int32_t param, size_t length)
{
    const std::vector<uint8_t> payload(length);
    return GamePlatform::NetMessage(GamePlatform::MessageHeader{0, main, sub, param, 0}, payload);
}
GamePlatform::NetMessage Empty(int32_t main, int32_t sub, int32_t param)
{
    return GamePlatform::NetMessage(GamePlatform::MessageHeader{0, main, sub, param, 0}, {});
}

sr::Ref<GameCore::UserData> User(int32_t id, uint8_t table = 255, uint8_t chair = 255, uint8_t status = 1)
{
    MSG_GP_S_ROOM_USER record{};
    record.userId = id;
    record.tableId = table;
    record.chairId = chair;
    record.status = status;
    return GameCore::UserData::FromUserRecord(record);
}

MSG_GP_S_SEAT_CHANGE Seat(int32_t id, uint8_t table, uint8_t chair, uint8_t status)
{
    MSG_GP_S_SEAT_CHANGE seat{};
    seat.UserId = id;
    seat.Table = table;
    seat.Chair = chair;
    seat.Status = status;
    return seat;
}

struct FailureCase
{
    const char* name;
    std::function<void(HallClient& hall, RoomClient& room)> feed;
    std::function<void(HallClient& hall, EventLog& events)> check;
};

class HallFailureTable : public HallFixture, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(HallFailureTable, HandlesTheMessage)
{
    // The signed-in user sits at table 1 and is listed with another user.
    GameCore::CurrentUser::get_Instance()->set_UserData(User(kMe, 1, 0, 2));
    GameCore::UserList::get_Instance()->AddOrUpdate(User(kMe, 1, 0, 2));
    GameCore::UserList::get_Instance()->AddOrUpdate(User(kOther, 1, 1, 2));
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    GetParam().feed(*hall, *room);
    events.Deliver();
    GetParam().check(*hall, events);
}

const FailureCase kFailureCases[] = {
    {"ShortHandshakeNeverGetsReady", [](HallClient& hall, RoomClient&) { hall.Dispatch(Bytes(1, 3, 0, 20)); },
     [](HallClient& hall, EventLog& events) {
         EXPECT_FALSE(hall.IsReady());
         EXPECT_EQ(hall.ClientTag(), 0);
         EXPECT_EQ(events.Count<GameCore::ConnectionResultEvent>(), 0u);
     }},
    {"LogonReplyOneByteShortPostsNothing",
     [](HallClient& hall, RoomClient&) { hall.Dispatch(Bytes(100, 5, 1, sizeof(MSG_GP_S_LOGON_RES) - 1)); },
     [](HallClient&, EventLog& events) {
         EXPECT_EQ(events.Count<LogonResultEvent>(), 0u);
         EXPECT_EQ(GameCore::CurrentUser::get_Instance()->get_UserData()->get_UserId(), kMe);
     }},
    {"LogonParamNineGivesTheGenericTextNamingIt", [](HallClient& hall, RoomClient&) { hall.Dispatch(Empty(100, 6, 9)); },
     [](HallClient&, EventLog& events) {
         const sr::Ref<LogonResultEvent> result = events.Last<LogonResultEvent>();
         ASSERT_NE(result, nullptr);
         EXPECT_FALSE(result->Success);
         EXPECT_NE(events.TextsOf(result.Get()).message.find(u"9"), std::u16string::npos);
     }},
    {"EmptyGameListWithParamTenCompletes", [](HallClient& hall, RoomClient&) { hall.Dispatch(Empty(101, 2, 10)); },
     [](HallClient&, EventLog& events) { EXPECT_EQ(events.Count<GameCore::GameListReadyEvent>(), 1u); }},
    {"ShortRoomRecordWithParamTenAddsNothingAndCompletes",
     [](HallClient& hall, RoomClient&) { hall.Dispatch(Bytes(101, 3, 10, 8 + sizeof(MSG_GP_S_ROOM_INFO) - 1)); },
     [](HallClient&, EventLog& events) {
         EXPECT_EQ(GameCore::RoomList::get_Instance()->get_Count(), 0);
         EXPECT_EQ(events.Count<GameCore::RoomListReadyEvent>(), 1u);
     }},
    {"SeatReplyWithAnotherParamIsIgnored",
     [](HallClient&, RoomClient& room) {
         room.Dispatch(Record(102, 2, 51, Seat(kOther, 3, 3, 2)));
         room.Dispatch(Record(102, 1, 49, Seat(kOther, 1, 1, 1)));
     },
     [](HallClient&, EventLog& events) {
         EXPECT_EQ(events.Count<GameCore::UserSatEvent>(), 0u);
         EXPECT_EQ(events.Count<GameCore::UserStoodEvent>(), 0u);
         EXPECT_EQ(GameCore::UserList::get_Instance()->GetUser(kOther)->get_TableId(), 1);
     }},
    {"OwnStandUpSetsTheOwnRecordFromTheMessage", [](HallClient&, RoomClient& room) { room.Dispatch(Record(102, 1, 50, Seat(kMe, 1, 0, 9))); },
     [](HallClient&, EventLog& events) {
         const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
         EXPECT_EQ(me->get_TableId(), 1);
         EXPECT_EQ(me->get_Status(), 9);
         const sr::Ref<GameCore::IUserInfo> listed = GameCore::UserList::get_Instance()->GetUser(kMe);
         EXPECT_EQ(listed->get_TableId(), 255);
         EXPECT_EQ(listed->get_ChairId(), 255);
         EXPECT_EQ(listed->get_Status(), 1);
         ASSERT_EQ(events.Count<GameCore::UserStoodEvent>(), 1u);
     }},
};

INSTANTIATE_TEST_SUITE_P(Messages, HallFailureTable, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A loopback port that refuses connections.
int DeadPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

class HallClientLifeTest : public HallFixture
{
};

TEST_F(HallClientLifeTest, EntryServerDownGivesFourAttemptsThenOneFailureAndALaterRoundItsOwnRetries)
{
    const int dead = DeadPort();
    ServerConfig::get_Instance().Port = dead;
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->ConnectEntry();
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::ServerAddressEvent>() > 0; }));
    EXPECT_FALSE(events.Last<GameCore::ServerAddressEvent>()->Success);
    EXPECT_EQ(log.CountContaining("client 1: connect to 127.0.0.1:" + std::to_string(dead)), 4u);
    EXPECT_FALSE(hall->get_HasServer());

    // The next round meets a server that drops the first link: a link that was up starts the count
    // again, so the round goes on to the second link instead of failing at once.
    PeerProcess peer("{\"listeners\":{\"entry\":{\"connections\":[[{\"close\":true}]," +
                     Steps({Send({Handshake(5)}), Expect(102, 0, ""),
                            Send({Message(102, 0, 0, {Zeros(24), Text(20, "127.0.0.1"), I32(9), Zeros(1040 - 48)})})}) +
                     "]}}}");
    hall->Entry()->SetServer("127.0.0.1", peer.Port("entry"));
    hall->ConnectEntry();
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::ServerAddressEvent>() > 1; }));
    EXPECT_TRUE(events.Last<GameCore::ServerAddressEvent>()->Success);
    EXPECT_TRUE(hall->get_HasServer());
}

TEST_F(HallClientLifeTest, RoomClientRegistersOneHandlerPerTablePairAndLogsTheRefusals)
{
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    // The second run of the table group: nine pairs refused, one line each.
    EXPECT_EQ(log.CountContaining("has a handler already; the first one stays"), 9u);
    GameCore::UserList::get_Instance()->AddOrUpdate(User(kOther, 2, 3, 2));
    const MSG_GP_S_READY_STATE ready{2, 3, 1};
    room->Dispatch(Record(103, 3, 0, ready));
    EXPECT_EQ(GameCore::UserList::get_Instance()->GetUser(kOther)->get_Status(), 3);
    // Handled once: the handler that ran logged one missing game.
    EXPECT_EQ(log.CountContaining("no game is attached"), 1u);
}

TEST_F(HallClientLifeTest, HallClientAfterDestroyInstanceIsFresh)
{
    const sr::Ref<HallClient> first = HallClient::get_Instance();
    first->DisposeEntry();
    ASSERT_EQ(first->Entry(), nullptr);
    EXPECT_EQ(HallConnection::get_Instance().Get(), first.Get());
    HallClient::DestroyInstance();
    EXPECT_EQ(HallConnection::get_Instance(), nullptr);
    const sr::Ref<HallClient> second = HallClient::get_Instance();
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_NE(second->Entry(), nullptr);
    EXPECT_FALSE(second->get_HasServer());
}
} // namespace
} // namespace GameHall::Testing
