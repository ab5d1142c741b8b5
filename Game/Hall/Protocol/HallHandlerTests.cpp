// The hall and room handlers fed one message each: what a wrong size, a refusal code or an ignored
// seat reply does, what the table events, room notices, chat, room texts and the direct room
// client's own messages change and tell, and what the clients register.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "Game/Hall/Protocol/ProtocolRecords.h"

namespace GameHall::Testing
{
namespace
{
// The two users that each table case starts with. An id such as 9999 stands for a user who is not
// in the list.
constexpr int32_t kMe = 4242;
constexpr int32_t kOther = 5151;
using Log = GamePlatform::LogRecorder;

// Builds a message with a payload of zero bytes, for cases in which the length matters and not the
// content.
GamePlatform::NetMessage Bytes(int32_t main, int32_t sub, int32_t param, size_t length)
{
    const std::vector<uint8_t> payload(length);
    return GamePlatform::NetMessage(GamePlatform::MessageHeader{0, main, sub, param, 0}, payload);
}
// A message without a payload, for commands that carry their value in the header's param, such as
// the table number of 103/4.
GamePlatform::NetMessage Empty(int32_t main, int32_t sub, int32_t param)
{
    return GamePlatform::NetMessage(GamePlatform::MessageHeader{0, main, sub, param, 0}, {});
}

MSG_GP_S_ROOM_USER UserRecord(int32_t id, uint8_t table, uint8_t chair, uint8_t status)
{
    // Value initialisation zeroes the fields not set here, so balances, amounts and counters start
    // at 0, and the score cases count on that.
    MSG_GP_S_ROOM_USER record{};
    record.userId = id;
    record.tableId = table;
    record.chairId = chair;
    record.status = status;
    return record;
}

// The defaults describe a user without a seat: table 255, chair 255, status 1. The stand-up cases
// expect the same three values after a user has left the table.
sr::Ref<GameCore::UserData> User(int32_t id, uint8_t table = 255, uint8_t chair = 255, uint8_t status = 1)
{
    return GameCore::UserData::FromUserRecord(UserRecord(id, table, chair, status));
}

// The status is passed in freely, so a case can send one that no record holds yet and see where it
// ends up.
MSG_GP_S_SEAT_CHANGE Seat(int32_t id, uint8_t table, uint8_t chair, uint8_t status)
{
    MSG_GP_S_SEAT_CHANGE seat{};
    seat.UserId = id;
    seat.Table = table;
    seat.Chair = chair;
    seat.Status = status;
    return seat;
}

// Gives null for an id that is not listed, so a case that reads a field through it must use a
// listed user.
sr::Ref<GameCore::IUserInfo> Listed(int32_t id) { return GameCore::UserList::get_Instance()->GetUser(id); }
sr::Ref<GameCore::IUserInfo> Own() { return GameCore::CurrentUser::get_Instance()->get_UserData(); }

// Attaches a new recording game and returns it (the client holds it).
RecordingGame& Attach(RoomClient& client)
{
    // The local reference ends with this function. The returned one is good only while the client
    // keeps the game attached.
    const sr::Ref<RecordingGame> game = sr::New<RecordingGame>();
    client.AttachGame(game.Get());
    return *game;
}
std::vector<std::string> CallsOf(RoomClient* client)
{
    // Without a game the list holds "no game" and is not empty. A case that expects no calls
    // therefore fails if the game was never attached.
    RecordingGame* game = GameOf(client);
    return game ? game->calls : std::vector<std::string>{"no game"};
}

// Three free tables, so the table events have states to set.
void ThreeFreeTables()
{
    // The states get the indexes 0 to 2: table 1 is one that the cases can change, and table 9
    // lies beyond the end.
    for (int table = 0; table < 3; ++table)
        GameCore::TableStates::get_Instance()->Add(GameCore::TableState::Free);
}

sr::Ref<GameCore::RoomInfo> RoomOfKind(uint32_t kindWord)
{
    MSG_GP_S_ROOM_INFO record{};
    record.chairCount = 4;
    // The kind word travels in a signed field, so the cast keeps its bit pattern. 0x100000 sets
    // bit 20 and 0x800000 sets bit 23.
    record.ruleFlags = static_cast<int32_t>(kindWord);
    return GameCore::RoomInfo::FromRecord(record);
}

MSG_GP_S_TABLE_NOTICE TableNotice(int32_t id, int32_t n, int64_t x, int32_t a, int32_t b, std::u16string_view text)
{
    // The letters match the record's fields. The notice cases use different numbers for them, so
    // that a swapped field shows up.
    MSG_GP_S_TABLE_NOTICE notice{};
    notice.UserId = id;
    notice.N = n;
    notice.X = x;
    notice.A = a;
    notice.B = b;
    CopyText(notice.Text, text);
    return notice;
}

MSG_GP_CHAT Chat(int32_t sender, int32_t first, int32_t second, std::u16string_view text)
{
    MSG_GP_CHAT chat{};
    chat.SenderId = sender;
    chat.First = first;
    chat.Second = second;
    CopyText(chat.Text, text);
    return chat;
}

struct FailureCase
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Sends the messages, and may check a state that a later message of the same case changes
    // again.
    std::function<void(HallClient& hall, RoomClient& room)> feed;
    // Runs after the events were delivered and sees the final state. It gets no room client and
    // fetches that itself where it needs one.
    std::function<void(HallClient& hall, EventLog& events, Log& log)> check;
};

// Each case is a test of its own with a new fixture object, so the rows do not depend on their
// order.
class HallFailureTable : public HallFixture, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(HallFailureTable, HandlesTheMessage)
{
    // The signed-in user sits at table 1 and is listed with another user.
    GameCore::CurrentUser::get_Instance()->set_UserData(User(kMe, 1, 0, 2));
    // The list gets its own object, apart from the signed-in user's. The cases can therefore tell
    // a change to the listed record from one to the own record.
    GameCore::UserList::get_Instance()->AddOrUpdate(User(kMe, 1, 0, 2));
    GameCore::UserList::get_Instance()->AddOrUpdate(User(kOther, 1, 1, 2));
    // Both clients are made before the message is fed, so their handlers are in place. The
    // references hold them until the checks are done.
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    GetParam().feed(*hall, *room);
    // Delivery has to come between feed and check, because the checks count the events that the
    // messages posted.
    events.Deliver();
    GetParam().check(*hall, events, log);
}

// Each row gives a name, the messages and the expected outcome. The lambdas capture nothing, so
// what `check` needs from `feed` has to pass through the clients, the lists, the events or the
// log.
const FailureCase kFailureCases[] = {
    {"ShortHandshakeNeverGetsReady", [](HallClient& hall, RoomClient&) { hall.Dispatch(Bytes(1, 3, 0, 20)); },
     [](HallClient& hall, EventLog& events, Log&) {
         // Twenty bytes are too few for the handshake. The client must stay as it was: not ready,
         // tag 0 and no connection result in either direction.
         EXPECT_FALSE(hall.IsReady());
         EXPECT_EQ(hall.ClientTag(), 0);
         EXPECT_EQ(events.Count<GameCore::ConnectionResultEvent>(), 0u);
     }},
    {"LogonReplyOneByteShortPostsNothing",
     [](HallClient& hall, RoomClient&) { hall.Dispatch(Bytes(100, 5, 1, sizeof(MSG_GP_S_LOGON_RES) - 1)); },
     [](HallClient&, EventLog& events, Log&) {
         // The param is 1 and only the last byte of the record is missing. There must be neither a
         // success nor a refusal, and the signed-in user stays the one set up before.
         EXPECT_EQ(events.Count<LogonResultEvent>(), 0u);
         EXPECT_EQ(GameCore::CurrentUser::get_Instance()->get_UserData()->get_UserId(), kMe);
     }},
    {"LogonParamNineGivesTheGenericTextNamingIt", [](HallClient& hall, RoomClient&) { hall.Dispatch(Empty(100, 6, 9)); },
     [](HallClient&, EventLog& events, Log&) {
         const sr::Ref<LogonResultEvent> result = events.Last<LogonResultEvent>();
         ASSERT_NE(result, nullptr);
         EXPECT_FALSE(result->Success);
         // The message must contain the code it was given, so that a refusal without a text of its
         // own can still be told apart.
         EXPECT_NE(events.TextsOf(result.Get()).message.find(u"9"), std::u16string::npos);
     }},
    {"EmptyGameListWithParamTenCompletes", [](HallClient& hall, RoomClient&) { hall.Dispatch(Empty(101, 2, 10)); },
     [](HallClient&, EventLog& events, Log&) { EXPECT_EQ(events.Count<GameCore::GameListReadyEvent>(), 1u); }},
    {"GameKindsWithoutVersionDataAreDropped",
     [](HallClient& hall, RoomClient&) {
         // Two records of the same type lie one after the other, as a list message carries them.
         // The handler has to split the payload by the record size.
         struct TwoKinds
         {
             MSG_GP_S_GAME_KIND listed, unknown;
         } kinds{};
         kinds.listed.gameId = SignInScript::kKindId;
         // The second id is the one after the known kind and must not reach the catalog.
         kinds.unknown.gameId = SignInScript::kKindId + 1;
         hall.Dispatch(Record(101, 2, 10, kinds));
     },
     [](HallClient&, EventLog& events, Log&) {
         GameCore::GameCatalog* catalog = GameCore::GameCatalog::get_Instance();
         EXPECT_NE(catalog->FindGame(SignInScript::kKindId), nullptr);
         EXPECT_EQ(catalog->FindGame(SignInScript::kKindId + 1), nullptr);
         // The param 10 ends the list. The ready event comes once, even though one of the two
         // kinds was dropped.
         EXPECT_EQ(events.Count<GameCore::GameListReadyEvent>(), 1u);
     }},
    {"ShortRoomRecordWithParamTenAddsNothingAndCompletes",
     [](HallClient& hall, RoomClient&) { hall.Dispatch(Bytes(101, 3, 10, 8 + sizeof(MSG_GP_S_ROOM_INFO) - 1)); },
     [](HallClient&, EventLog& events, Log&) {
         // The payload holds eight bytes and a room record that lacks its last byte. The broken
         // record adds no room, but the param 10 still completes the list, so whoever waits for it
         // is not left waiting.
         EXPECT_EQ(GameCore::RoomList::get_Instance()->get_Count(), 0);
         EXPECT_EQ(events.Count<GameCore::RoomListReadyEvent>(), 1u);
     }},
    {"SeatReplyWithAnotherParamIsIgnored",
     [](HallClient&, RoomClient& room) {
         // Neither message may count as a seat change. The first would move the other user to
         // table 3, and the second differs by one from the param 50 with which the next case
         // stands a user up.
         room.Dispatch(Record(102, 2, 51, Seat(kOther, 3, 3, 2)));
         room.Dispatch(Record(102, 1, 49, Seat(kOther, 1, 1, 1)));
     },
     [](HallClient&, EventLog& events, Log&) {
         EXPECT_EQ(events.Count<GameCore::UserSatEvent>(), 0u);
         EXPECT_EQ(events.Count<GameCore::UserStoodEvent>(), 0u);
         // The user still sits at table 1, so the ignored messages did not touch the list either.
         EXPECT_EQ(GameCore::UserList::get_Instance()->GetUser(kOther)->get_TableId(), 1);
     }},
    {"OwnStandUpSetsTheOwnRecordFromTheMessage", [](HallClient&, RoomClient& room) { room.Dispatch(Record(102, 1, 50, Seat(kMe, 1, 0, 9))); },
     [](HallClient&, EventLog& events, Log&) {
         // The two records are treated differently. The own one takes the message's values, and
         // the status 9 proves it, since the user had 2 before. The listed one is reset to no
         // seat, 255/255, with status 1.
         const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData();
         EXPECT_EQ(me->get_TableId(), 1);
         EXPECT_EQ(me->get_Status(), 9);
         const sr::Ref<GameCore::IUserInfo> listed = GameCore::UserList::get_Instance()->GetUser(kMe);
         EXPECT_EQ(listed->get_TableId(), 255);
         EXPECT_EQ(listed->get_ChairId(), 255);
         EXPECT_EQ(listed->get_Status(), 1);
         ASSERT_EQ(events.Count<GameCore::UserStoodEvent>(), 1u);
     }},
    // Table events of main 103.
    {"ReadyForAnEmptySeatChangesNothing",
     [](HallClient&, RoomClient& room) {
         Attach(room);
         // The record names table, chair and ready flag. At table 1 only the chairs 0 and 1 are
         // taken, so chair 3 matches nobody.
         room.Dispatch(Record(103, 3, 0, MSG_GP_S_READY_STATE{1, 3, 1}));
     },
     [](HallClient&, EventLog&, Log&) {
         EXPECT_EQ(Listed(kMe)->get_Status(), 2);
         EXPECT_EQ(Listed(kOther)->get_Status(), 2);
         // A game is attached, so the empty list means that it was not told about the seat.
         EXPECT_TRUE(CallsOf(RoomClient::PeekInstance().Get()).empty());
     }},
    {"ReadyAndNotReadyTellTheGameTheSeat",
     [](HallClient&, RoomClient& room) {
         Attach(room);
         room.Dispatch(Record(103, 3, 0, MSG_GP_S_READY_STATE{1, 1, 1}));
         // Checked between the two messages, because the second one takes the status from 3 back
         // to 2.
         EXPECT_EQ(Listed(kOther)->get_Status(), 3);
         room.Dispatch(Record(103, 3, 0, MSG_GP_S_READY_STATE{1, 1, 0}));
     },
     [](HallClient&, EventLog&, Log&) {
         EXPECT_EQ(Listed(kOther)->get_Status(), 2);
         // The game is told in both directions and gets table, chair and the new state.
         EXPECT_EQ(CallsOf(RoomClient::PeekInstance().Get()), (std::vector<std::string>{"ready 1 1 true", "ready 1 1 false"}));
     }},
    {"TableStartedMarksTheTablePlayingAndItsUsers",
     [](HallClient&, RoomClient& room) {
         ThreeFreeTables();
         // A user at table 2 shows that the start changes only the users of the table it names.
         GameCore::UserList::get_Instance()->AddOrUpdate(User(6161, 2, 0, 2));
         Attach(room);
         // The table number is the param, and there is no payload.
         room.Dispatch(Empty(103, 4, 1));
     },
     [](HallClient&, EventLog&, Log&) {
         EXPECT_EQ(GameCore::TableStates::get_Instance()->Get(1), GameCore::TableState::Playing);
         EXPECT_EQ(GameCore::TableStates::get_Instance()->Get(2), GameCore::TableState::Free);
         // The seated users of table 1 go from status 2 to 21, while the one at table 2 keeps 2.
         EXPECT_EQ(Listed(kMe)->get_Status(), 21);
         EXPECT_EQ(Listed(kOther)->get_Status(), 21);
         EXPECT_EQ(Listed(6161)->get_Status(), 2);
         EXPECT_EQ(CallsOf(RoomClient::PeekInstance().Get()), (std::vector<std::string>{"started 1"}));
     }},
    {"TableStartedBeyondTheStatesStoresNothing",
     [](HallClient&, RoomClient& room) {
         ThreeFreeTables();
         room.Dispatch(Empty(103, 4, 9));
     },
     [](HallClient&, EventLog&, Log& log) {
         // Table 9 has no state, and the message must not make one: the count stays at 3.
         EXPECT_EQ(GameCore::TableStates::get_Instance()->get_Count(), 3);
         EXPECT_EQ(Listed(kOther)->get_Status(), 2);
         // No game was attached in this case, so telling it about the start leaves one log line.
         EXPECT_EQ(log.CountContaining("no game is attached"), 1u);
     }},
    {"TableEndedInAPlainRoomKeepsTheSeats",
     [](HallClient&, RoomClient& room) {
         ThreeFreeTables();
         // The table is started first, so that `Free` at the end is a real change. The game is
         // attached only afterwards, and its calls therefore hold the end alone.
         room.Dispatch(Empty(103, 4, 1));
         Attach(room);
         room.Dispatch(Empty(103, 5, 1));
     },
     [](HallClient&, EventLog&, Log&) {
         EXPECT_EQ(GameCore::TableStates::get_Instance()->Get(1), GameCore::TableState::Free);
         // Without a room kind that says otherwise, the users keep table and chair for the next
         // round.
         EXPECT_EQ(Listed(kOther)->get_TableId(), 1);
         EXPECT_EQ(Listed(kOther)->get_ChairId(), 1);
         EXPECT_EQ(CallsOf(RoomClient::PeekInstance().Get()), (std::vector<std::string>{"ended 1"}));
     }},
    {"TableEndedWithKindBit20StandsTheTableUp",
     [](HallClient&, RoomClient& room) {
         // 0x100000 is bit 20 of the kind word. With it the end of a game also takes the users off
         // their chairs, which the plain room above does not do.
         room.SetRoom(RoomOfKind(0x100000u));
         GameCore::UserList::get_Instance()->AddOrUpdate(User(6161, 2, 0, 2));
         room.Dispatch(Empty(103, 5, 1));
     },
     [](HallClient&, EventLog&, Log&) {
         for (const int32_t id : {kMe, kOther})
         {
             EXPECT_EQ(Listed(id)->get_TableId(), 255);
             EXPECT_EQ(Listed(id)->get_ChairId(), 255);
             EXPECT_EQ(Listed(id)->get_Status(), 1);
         }
         // Only the table that ended is emptied; the user at table 2 stays seated.
         EXPECT_EQ(Listed(6161)->get_TableId(), 2);
     }},
    {"GameScoreForMeAddsUnsignedCountersAndCopiesIntoTheOwnRecord",
     [](HallClient&, RoomClient& room) {
         // Starting values other than 0 show that the score is added and does not replace what was
         // there.
         Listed(kMe)->set_Amount3(100);
         Listed(kMe)->set_Balance(10);
         Listed(kMe)->set_Counter1(1);
         MSG_GP_S_GAME_SCORE score{};
         score.UserId = kMe;
         score.AmountA = -5;
         // This amount does not fit in 32 bits, so the sum is right only if it is kept in 64 bits
         // all the way.
         score.AmountB = 5'000'000'000;
         // The largest value of an unsigned byte. The counter goes from 1 to 256; read as signed
         // it would be -1 and give 0.
         score.Counter1 = 255;
         score.Counter2 = 1;
         score.Counter3 = 2;
         score.Counter4 = 3;
         room.Dispatch(Record(103, 6, 0, score));
     },
     [](HallClient&, EventLog&, Log&) {
         const sr::Ref<GameCore::IUserInfo> listed = Listed(kMe);
         EXPECT_EQ(listed->get_Amount3(), 95);
         EXPECT_EQ(listed->get_Balance(), 5'000'000'010);
         EXPECT_EQ(listed->get_Counter1(), 256);
         EXPECT_EQ(listed->get_Counter2(), 1);
         EXPECT_EQ(listed->get_Counter3(), 2);
         EXPECT_EQ(listed->get_Counter4(), 3);
         const sr::Ref<GameCore::IUserInfo> own = Own();
         // The own record started at 0 and still ends at 95. So it receives the listed sum; adding
         // the score to it would have given -5.
         EXPECT_EQ(own->get_Amount3(), 95);
         EXPECT_EQ(own->get_Balance(), 5'000'000'010);
         EXPECT_EQ(own->get_Counter1(), 256);
         EXPECT_EQ(own->get_Counter4(), 3);
     }},
    {"GameScoreOfAnotherLeavesTheOwnRecord",
     [](HallClient&, RoomClient& room) {
         MSG_GP_S_GAME_SCORE score{};
         score.UserId = kOther;
         score.AmountA = 7;
         room.Dispatch(Record(103, 6, 0, score));
     },
     [](HallClient&, EventLog&, Log&) {
         EXPECT_EQ(Listed(kOther)->get_Amount3(), 7);
         // The other user's score raises only that user's listed amount. The own record is updated
         // for the signed-in id alone.
         EXPECT_EQ(Own()->get_Amount3(), 0);
     }},
    {"GameScoreParamTenSetsValueBAndElevenCopiesValueA",
     [](HallClient&, RoomClient& room) {
         // Only the listed record gets 33. The own record is at 0 and can reach 33 only through
         // the messages that follow.
         Listed(kMe)->set_Amount3(33);
         room.Dispatch(Record(103, 6, 10, MSG_GP_S_USER_VALUE64{kMe, 6'000'000'000}));
         // With param 11 the 99 in the record is not stored: the balance stays at 6000000000 and
         // the amount at 33. What happens is that the listed amount is copied into the own record.
         room.Dispatch(Record(103, 6, 11, MSG_GP_S_USER_VALUE64{kMe, 99}));
         room.Dispatch(Record(103, 6, 10, MSG_GP_S_USER_VALUE64{kOther, 12}));
     },
     [](HallClient&, EventLog&, Log&) {
         EXPECT_EQ(Listed(kMe)->get_Balance(), 6'000'000'000);
         EXPECT_EQ(Own()->get_Balance(), 6'000'000'000);
         EXPECT_EQ(Listed(kMe)->get_Amount3(), 33);
         EXPECT_EQ(Own()->get_Amount3(), 33);
         // Param 10 works for any listed user, not only for the signed-in one.
         EXPECT_EQ(Listed(kOther)->get_Balance(), 12);
     }},
    {"GameScoreWithParamSevenOrAShortRecordChangesNothing",
     [](HallClient&, RoomClient& room) {
         // The params 0, 10 and 11 have a meaning in the cases above, but 7 has none. The 99 must
         // not turn up in a balance or an amount.
         room.Dispatch(Record(103, 6, 7, MSG_GP_S_USER_VALUE64{kMe, 99}));
         room.Dispatch(Bytes(103, 6, 0, sizeof(MSG_GP_S_GAME_SCORE) - 1));
         room.Dispatch(Bytes(103, 6, 10, sizeof(MSG_GP_S_USER_VALUE64) + 1));
     },
     [](HallClient&, EventLog&, Log&) {
         EXPECT_EQ(Listed(kMe)->get_Balance(), 0);
         EXPECT_EQ(Listed(kMe)->get_Amount3(), 0);
         EXPECT_EQ(Own()->get_Balance(), 0);
     }},
    {"UserScoreAddsSignExtendedAmountsAndCopiesThemForMe",
     [](HallClient&, RoomClient& room) {
         Listed(kMe)->set_Balance(5'000'000'000);
         // The record holds user, first amount and second amount. The second is added to the
         // balance with its sign, so 5000000000 and -3 give 4999999997.
         room.Dispatch(Record(103, 10, 0, MSG_GP_S_USER_SCORE{kMe, 4, -3}));
         room.Dispatch(Record(103, 10, 0, MSG_GP_S_USER_SCORE{9999, 4, -3}));
     },
     [](HallClient&, EventLog&, Log&) {
         EXPECT_EQ(Listed(kMe)->get_Balance(), 4'999'999'997);
         EXPECT_EQ(Listed(kMe)->get_Amount3(), 4);
         EXPECT_EQ(Own()->get_Balance(), 4'999'999'997);
         EXPECT_EQ(Own()->get_Amount3(), 4);
         // A score for an unknown id is dropped and does not create a list entry.
         EXPECT_EQ(GameCore::UserList::get_Instance()->GetUser(9999), nullptr);
     }},
    {"ValueCRaisesBothRecordsOfMeAndValueDSetsOnlyTheListedLowByte",
     [](HallClient&, RoomClient& room) {
         Listed(kMe)->set_Number5(3);
         // The two records start at different values, 3 and 10. Each is raised by 5 on its own, to
         // 8 and 15; a copy from one to the other would have made them equal.
         Own()->set_Number5(10);
         room.Dispatch(Record(103, 11, 0, MSG_GP_S_USER_VALUE{kMe, 5}));
         // 0x1FF is 511, and its low byte is 255. Only that byte is kept, and only in the listed
         // record, so the own one still has 0.
         room.Dispatch(Record(103, 18, 0, MSG_GP_S_USER_VALUE{kMe, 0x1FF}));
     },
     [](HallClient&, EventLog&, Log&) {
         EXPECT_EQ(Listed(kMe)->get_Number5(), 8);
         EXPECT_EQ(Own()->get_Number5(), 15);
         EXPECT_EQ(Listed(kMe)->get_FaceId(), 255);
         EXPECT_EQ(Own()->get_FaceId(), 0);
     }},
    {"TableChatOfAWrongSizePostsNothing",
     [](HallClient&, RoomClient& room) { room.Dispatch(Bytes(103, 1, 0, sizeof(MSG_GP_CHAT) - 1)); },
     [](HallClient&, EventLog& events, Log&) { EXPECT_EQ(events.Count<RoomChatEvent>(), 0u); }},
    {"RoomChatIsRoomWideAndKeepsTheSender",
     [](HallClient&, RoomClient& room) {
         room.Dispatch(Record(150, 4, 0, Chat(kOther, 3, 4, u"大家好")));
         // Ten bytes are not a chat record, so the one event counted below comes from the first
         // message.
         room.Dispatch(Bytes(150, 4, 0, 10));
     },
     [](HallClient&, EventLog& events, Log&) {
         ASSERT_EQ(events.Count<RoomChatEvent>(), 1u);
         const sr::Ref<RoomChatEvent> chat = events.Last<RoomChatEvent>();
         EXPECT_EQ(chat->Values, (std::vector<int64_t>{kOther, 3, 4}));
         // The flag is what tells room chat from table chat for whoever receives the event.
         EXPECT_TRUE(chat->Flag);
         EXPECT_EQ(events.TextsOf(chat.Get()).text, u"大家好");
     }},
    // The second group of table events.
    {"TableNoticeBSetsBothRecordsOfMeAndPostsTheText",
     [](HallClient&, RoomClient& room) {
         // This user is not listed, so the notice must post no event. The count of 1 below belongs
         // to the second message.
         room.Dispatch(Record(103, 19, 0, TableNotice(9999, 1, 2, 3, 4, u"unlisted")));
         room.Dispatch(Record(103, 19, 0, TableNotice(kMe, 4, 9'000'000'000, 7, 8, u"ab")));
     },
     [](HallClient&, EventLog& events, Log&) {
         EXPECT_EQ(events.Count<TableNoticeBEvent>(), 1u);
         // The notice is written into the listed and the own record alike, so both are checked
         // against the same numbers.
         for (const sr::Ref<GameCore::IUserInfo>& user : {Listed(kMe), Own()})
         {
             EXPECT_EQ(user->get_Number12(), 7);
             EXPECT_EQ(user->get_Number9(), 8);
             EXPECT_EQ(user->get_Amount4(), 9'000'000'000);
             // N arrives as 4 and is stored as 5, one higher. The event carries the raised number
             // as its first value too.
             EXPECT_EQ(user->get_Number15(), 5);
         }
         const sr::Ref<TableNoticeBEvent> notice = events.Last<TableNoticeBEvent>();
         ASSERT_NE(notice, nullptr);
         EXPECT_EQ(notice->Values, (std::vector<int64_t>{5, kMe, 7, 8}));
         EXPECT_EQ(events.TextsOf(notice.Get()).text, u"ab");
     }},
    {"TableNoticeHSetsTheSeatValuesAndPostsNothing",
     [](HallClient&, RoomClient& room) { room.Dispatch(Record(103, 25, 0, TableNotice(kOther, 0, 9, 7, 8, u""))); },
     [](HallClient&, EventLog& events, Log&) {
         // The record is the same as in the case above but comes with sub 25. It sets the two seat
         // values and N + 1, here 1.
         EXPECT_EQ(Listed(kOther)->get_Number12(), 7);
         EXPECT_EQ(Listed(kOther)->get_Number9(), 8);
         EXPECT_EQ(Listed(kOther)->get_Number15(), 1);
         // X was 9 in the message, but with this sub it is not stored.
         EXPECT_EQ(Listed(kOther)->get_Amount4(), 0);
         EXPECT_EQ(Own()->get_Number15(), 0);
         EXPECT_EQ(events.Count<TableNoticeBEvent>(), 0u);
     }},
    {"TableNoticeDPostsTheValueAndWhetherTheResultIsOne",
     [](HallClient&, RoomClient& room) {
         room.Dispatch(Record(103, 21, 0, MSG_GP_S_RESULT_VALUE{1, 42}));
         // Any result other than 1 still posts the event, only with the flag off. The message of
         // seven bytes after it has the wrong size and posts nothing.
         room.Dispatch(Record(103, 21, 0, MSG_GP_S_RESULT_VALUE{2, 43}));
         room.Dispatch(Bytes(103, 21, 0, 7));
     },
     [](HallClient&, EventLog& events, Log&) {
         const sr::Vector<sr::Ref<TableNoticeDEvent>> notices = events.All<TableNoticeDEvent>();
         ASSERT_EQ(notices.size(), 2u);
         EXPECT_EQ(notices[0]->Values, (std::vector<int64_t>{42}));
         EXPECT_TRUE(notices[0]->Flag);
         EXPECT_EQ(notices[1]->Values, (std::vector<int64_t>{43}));
         EXPECT_FALSE(notices[1]->Flag);
     }},
    {"TableNoticeESetsValuesEAndFAndPostsAlsoForAnUnlistedUser",
     [](HallClient&, RoomClient& room) {
         room.Dispatch(Record(103, 22, 0, MSG_GP_S_USER_VALUES_EF{kMe, 5, 6}));
         // Unlike notice B, this one posts its event for an unlisted user as well, because the
         // event alone carries everything a receiver needs.
         room.Dispatch(Record(103, 22, 0, MSG_GP_S_USER_VALUES_EF{9999, 7, 8}));
     },
     [](HallClient&, EventLog& events, Log&) {
         for (const sr::Ref<GameCore::IUserInfo>& user : {Listed(kMe), Own()})
         {
             EXPECT_EQ(user->get_Number13(), 5);
             EXPECT_EQ(user->get_Number14(), 6);
         }
         const sr::Vector<sr::Ref<TableNoticeEEvent>> notices = events.All<TableNoticeEEvent>();
         ASSERT_EQ(notices.size(), 2u);
         EXPECT_EQ(notices[0]->Values, (std::vector<int64_t>{kMe, 5, 6}));
         EXPECT_EQ(notices[1]->Values, (std::vector<int64_t>{9999, 7, 8}));
     }},
    {"TableNoticesWithoutARecordPostTheirEvents",
     [](HallClient&, RoomClient& room) {
         room.Dispatch(Empty(103, 20, 0));
         room.Dispatch(Empty(103, 23, 0));
         // This one belongs to main 102, while the others of the case come with 103.
         room.Dispatch(Empty(102, 24, 0));
         room.Dispatch(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 103, 17, 0, 0}, std::vector<uint8_t>{1, 2, 255}));
     },
     [](HallClient&, EventLog& events, Log&) {
         EXPECT_EQ(events.Count<GameCore::RoomNoticeCEvent>(), 1u);
         EXPECT_EQ(events.Count<GameCore::RoomNoticeAEvent>(), 1u);
         EXPECT_EQ(events.Count<GameCore::RoomNoticeBEvent>(), 1u);
         const sr::Ref<TableNoticeAEvent> nested = events.Last<TableNoticeAEvent>();
         ASSERT_NE(nested, nullptr);
         // Each payload byte becomes one value of the event. The last one stays 255 and does not
         // turn into -1.
         EXPECT_EQ(nested->Values, (std::vector<int64_t>{1, 2, 255}));
     }},
    // Room notices of main 181.
    {"NoticeTextWithoutAGamePostsItsEventAndLogsOnce",
     [](HallClient&, RoomClient& room) {
         MSG_GP_S_NOTICE_TEXT notice{};
         notice.First = 11;
         notice.Second = 22;
         CopyText(notice.Text, u"通知");
         room.Dispatch(Record(181, 0, 0, notice));
     },
     [](HallClient&, EventLog& events, Log& log) {
         const sr::Ref<RoomNoticeTextEvent> notice = events.Last<RoomNoticeTextEvent>();
         ASSERT_NE(notice, nullptr);
         EXPECT_EQ(notice->Values, (std::vector<int64_t>{11, 22}));
         EXPECT_EQ(events.TextsOf(notice.Get()).text, u"通知");
         // The event goes out without a game, too. The part meant for the game leaves one line and
         // is dropped.
         EXPECT_EQ(log.CountContaining("no game is attached"), 1u);
         // The short text ends before its field does, so the line about a missing terminator must
         // not appear.
         EXPECT_EQ(log.CountContaining("without a terminator"), 0u);
     }},
    {"NoticeTextFillingItsFieldIsReadWithinItsBytesWithOneLine",
     [](HallClient&, RoomClient& room) {
         MSG_GP_S_NOTICE_TEXT notice{};
         notice.First = 1;
         notice.Second = 2;
         // Every byte of the field is filled, so no zero byte ends the text.
         std::ranges::fill(notice.Text, int8_t{'7'});
         room.Dispatch(Record(181, 0, 0, notice));
     },
     [](HallClient&, EventLog& events, Log& log) {
         EXPECT_EQ(events.Count<RoomNoticeTextEvent>(), 1u);
         const sr::Ref<RoomNoticeTextEvent> notice = events.Last<RoomNoticeTextEvent>();
         ASSERT_NE(notice, nullptr);
         EXPECT_EQ(notice->Values, (std::vector<int64_t>{1, 2}));
         EXPECT_EQ(events.TextsOf(notice.Get()).text, std::u16string(20, u'7')) << "the second value is not read as text";
         // The full field is reported once, but the text is still used, so a long notice is not
         // lost.
         EXPECT_EQ(log.CountContaining("a room notice text fills its 20 bytes without a terminator"), 1u);
     }},
    {"NoticeTextWithAGameCallsItsNoticeHandler",
     [](HallClient&, RoomClient& room) {
         Attach(room);
         MSG_GP_S_NOTICE_TEXT notice{};
         notice.First = -1;
         notice.Second = 5;
         CopyText(notice.Text, u"hi");
         room.Dispatch(Record(181, 0, 0, notice));
     },
     [](HallClient&, EventLog& events, Log&) {
         EXPECT_EQ(events.Count<RoomNoticeTextEvent>(), 1u);
         // The game gets the first value, then the text, then the second value. The event is
         // posted as well, so the game does not take its place.
         EXPECT_EQ(CallsOf(RoomClient::PeekInstance().Get()), (std::vector<std::string>{"notice -1 hi 5"}));
     }},
    {"NoticeValueAndStatePostTheirValues",
     [](HallClient&, RoomClient& room) {
         room.Dispatch(Record(181, 1, 0, MSG_GP_S_NOTICE_VALUE{-7}));
         // The second field sets the flag only if it is exactly 1: the 2 in the next message posts
         // its value with the flag off.
         room.Dispatch(Record(181, 2, 0, MSG_GP_S_NOTICE_STATE{8, 1}));
         room.Dispatch(Record(181, 2, 0, MSG_GP_S_NOTICE_STATE{9, 2}));
         // The last two messages have the wrong size for their records, so one value event and two
         // state events remain.
         room.Dispatch(Bytes(181, 1, 0, 5));
         room.Dispatch(Bytes(181, 2, 0, 4));
     },
     [](HallClient&, EventLog& events, Log&) {
         const sr::Vector<sr::Ref<RoomNoticeValueEvent>> values = events.All<RoomNoticeValueEvent>();
         ASSERT_EQ(values.size(), 1u);
         EXPECT_EQ(values[0]->Values, (std::vector<int64_t>{-7}));
         const sr::Vector<sr::Ref<RoomNoticeStateEvent>> states = events.All<RoomNoticeStateEvent>();
         ASSERT_EQ(states.size(), 2u);
         EXPECT_EQ(states[0]->Values, (std::vector<int64_t>{8}));
         EXPECT_TRUE(states[0]->Flag);
         EXPECT_FALSE(states[1]->Flag);
     }},
    {"NoticePairSetsThePendingFlagOnlyForFlagOne",
     [](HallClient&, RoomClient& room) {
         room.Dispatch(Record(181, 3, 0, MSG_GP_NOTICE_PAIR{1, 3, 400}));
         // Read here because the next message changes it: a pair with the flag 1 sets the pending
         // notice and one with the flag 2 clears it.
         EXPECT_TRUE(room.get_PendingNotice());
         room.Dispatch(Record(181, 3, 0, MSG_GP_NOTICE_PAIR{2, 4, 500}));
     },
     [](HallClient&, EventLog& events, Log&) {
         EXPECT_FALSE(RoomClient::PeekInstance()->get_PendingNotice());
         const sr::Vector<sr::Ref<RoomNoticePairEvent>> pairs = events.All<RoomNoticePairEvent>();
         ASSERT_EQ(pairs.size(), 2u);
         EXPECT_TRUE(pairs[0]->Flag);
         EXPECT_EQ(pairs[0]->Values, (std::vector<int64_t>{3, 400}));
         EXPECT_FALSE(pairs[1]->Flag);
         // The second pair posts its event as well; its flag only decides the event's `Flag` and
         // the pending state.
         EXPECT_EQ(pairs[1]->Values, (std::vector<int64_t>{4, 500}));
     }},
    {"NoticeRequestWithoutARoomFailsAfterClearingThePendingFlag",
     [](HallClient&, RoomClient& room) {
         // Sets the pending flag, so that the request has something to clear.
         room.Dispatch(Record(181, 3, 0, MSG_GP_NOTICE_PAIR{1, 3, 400}));
         // No room was entered, so the request throws. The pending flag is taken back before that,
         // and a failed request therefore leaves no notice open.
         EXPECT_THROW(room.RequestTable(2), std::logic_error);
     },
     [](HallClient&, EventLog&, Log&) { EXPECT_FALSE(RoomClient::PeekInstance()->get_PendingNotice()); }},
    // Room texts and data of main 150.
    {"RoomTextOfOnlyItsHeadGivesAnEmptyTextAndAShortOneNothing",
     [](HallClient&, RoomClient& room) {
         Attach(room);
         // Four bytes are the whole head with no text after it. The game is still called, and the
         // recorded line ends in a space and an empty text. Three bytes are less than the head and
         // lead to no call.
         room.Dispatch(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 150, 1, 0, 0}, std::vector<uint8_t>{1, 2, 3, 0}));
         room.Dispatch(Bytes(150, 1, 0, 3));
     },
     [](HallClient&, EventLog&, Log&) { EXPECT_EQ(CallsOf(RoomClient::PeekInstance().Get()), (std::vector<std::string>{"text 1 3 2 "})); }},
    {"RoomDataReachesTheGameUnchangedAndIsDroppedWithoutOne",
     [](HallClient&, RoomClient& room) {
         // Sent before a game is attached: the data is dropped with one log line and is not kept
         // for a game that comes later.
         room.Dispatch(Bytes(150, 2, 0, 3));
         RecordingGame& game = Attach(room);
         // The bytes begin with 0 and end with 255, so they arrive unchanged only if they are not
         // handled as text.
         room.Dispatch(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 150, 2, 0, 0}, std::vector<uint8_t>{0, 7, 255}));
         EXPECT_EQ(game.lastPayload, (std::vector<uint8_t>{0, 7, 255}));
     },
     [](HallClient&, EventLog&, Log& log) {
         EXPECT_EQ(CallsOf(RoomClient::PeekInstance().Get()), (std::vector<std::string>{"data"}));
         EXPECT_EQ(log.CountContaining("no game is attached"), 1u);
     }},
    // The direct room client's own messages.
    {"DirectEntryStoresTheRoomAndTheUserAndAZeroKindWord",
     [](HallClient&, RoomClient&) {
         // The direct client is an instance of its own, apart from the `room` that the case is
         // given and leaves unused.
         const sr::Ref<DirectRoomClient> direct = DirectRoomClient::get_Instance();
         // A kind word from before, which the entry's room replaces.
         direct->SetRoom(RoomOfKind(0x800000u));
         auto entry = std::make_unique<MSG_GP_S_DIRECT_ENTRY>();
         *entry = MSG_GP_S_DIRECT_ENTRY{};
         entry->User = UserRecord(777, 3, 1, 2);
         // Larger than 32 bits can hold, to prove that the balance keeps its full width on its way
         // into the own record.
         entry->User.balance = 5'000'000'001;
         entry->ChairCount = 6;
         // The list key and the room id get different numbers, 610 and 61, so that neither can be
         // taken for the other.
         entry->ListKey = 610;
         entry->Value8 = 8;
         entry->RoomId = 61;
         CopyText(entry->RoomName, u"直达");
         entry->Value152 = 152;
         entry->Value148 = 148;
         direct->Dispatch(Record(8, 0, 0, *entry));
     },
     [](HallClient&, EventLog&, Log&) {
         const sr::Ref<GameCore::IRoomInfo> room = GameCore::CurrentUser::get_Instance()->get_CurrentRoom();
         ASSERT_NE(room, nullptr);
         EXPECT_EQ(room->get_ChairCount(), 6);
         EXPECT_EQ(RoomWire::ListKey(*room), 610);
         EXPECT_EQ(RoomWire::RoomId(*room), 61);
         EXPECT_EQ(room->get_Number1(), 8);
         EXPECT_EQ(room->get_Text2()->View(), u"直达");
         EXPECT_EQ(room->get_Number14(), 152);
         EXPECT_EQ(room->get_Number13(), 148);
         // The entry was filled without a port, so the room reports 0.
         EXPECT_EQ(RoomWire::Port(*room), 0);
         EXPECT_EQ(Own()->get_UserId(), 777);
         EXPECT_EQ(Own()->get_Balance(), 5'000'000'001);
         const sr::Ref<DirectRoomClient> direct = DirectRoomClient::get_Instance();
         // The kind word 0x800000 set before the entry is gone, and with it both kind checks turn
         // false.
         EXPECT_EQ(direct->get_RoomKindWord(), 0u);
         EXPECT_FALSE(direct->IsKindBit23Or20());
         EXPECT_FALSE(direct->IsKindBit2());
     }},
    {"DirectEntryOneByteShortChangesNothing",
     [](HallClient&, RoomClient&) { DirectRoomClient::get_Instance()->Dispatch(Bytes(8, 0, 0, sizeof(MSG_GP_S_DIRECT_ENTRY) - 1)); },
     [](HallClient&, EventLog&, Log&) {
         EXPECT_EQ(GameCore::CurrentUser::get_Instance()->get_CurrentRoom(), nullptr);
         // The short entry leaves no current room, and the signed-in user keeps the id from
         // before.
         EXPECT_EQ(Own()->get_UserId(), kMe);
     }},
    {"DirectUserUpdateTellsTheGameBySeatStatus",
     [](HallClient&, RoomClient&) {
         const sr::Ref<DirectRoomClient> direct = DirectRoomClient::get_Instance();
         Attach(*direct);
         // The four records differ in their status: 3 is seated and ready, 2 is seated, 1 has no
         // seat and 21 is playing.
         direct->Dispatch(Record(10, 0, 0, UserRecord(kOther, 2, 3, 3)));
         direct->Dispatch(Record(10, 0, 0, UserRecord(6161, 2, 1, 2)));
         direct->Dispatch(Record(10, 0, 0, UserRecord(7171, 255, 255, 1)));
         direct->Dispatch(Record(10, 0, 0, UserRecord(8181, 4, 0, 21)));
     },
     [](HallClient&, EventLog&, Log&) {
         // Status 2 gives "sat" alone, while 3 and 21 give "sat" and then "ready". The user
         // without a seat is not reported to the game.
         EXPECT_EQ(CallsOf(DirectRoomClient::get_Instance().Get()),
                   (std::vector<std::string>{"sat 5151 2 3", "ready 2 3 true", "sat 6161 2 1", "sat 8181 4 0", "ready 4 0 true"}));
         EXPECT_EQ(Listed(kOther)->get_Status(), 3);
         // The game was not told about this user, but the list has the entry all the same.
         EXPECT_NE(Listed(7171), nullptr);
     }},
    {"DirectUserUpdateOfMeCopiesTheSeatAndGoldWithoutAGameStaysDone",
     [](HallClient&, RoomClient&) {
         // The seat differs from the table 1 and chair 0 of the setup, so the new values must come
         // from this record.
         MSG_GP_S_ROOM_USER record = UserRecord(kMe, 5, 2, 2);
         record.balance = 70;
         record.secondBalance = 80;
         DirectRoomClient::get_Instance()->Dispatch(Record(10, 0, 0, record));
     },
     [](HallClient&, EventLog&, Log& log) {
         EXPECT_EQ(Own()->get_TableId(), 5);
         EXPECT_EQ(Own()->get_ChairId(), 2);
         EXPECT_EQ(Own()->get_Balance(), 70);
         EXPECT_EQ(Own()->get_SecondBalance(), 80);
         EXPECT_EQ(Listed(kMe)->get_TableId(), 5);
         // Without a game the handler fails, and the dispatcher logs that. By then the own and the
         // listed record are already updated, as the checks above show.
         EXPECT_EQ(log.CountContaining("a message handler failed for"), 1u);
     }},
    {"DirectSignalReachesTheGameAndFailsWithoutOne",
     [](HallClient&, RoomClient&) {
         const sr::Ref<DirectRoomClient> direct = DirectRoomClient::get_Instance();
         // With no game attached the handler fails. `Dispatch` logs that and returns, so the case
         // can go on and send the signal again.
         direct->Dispatch(Empty(4, 2, 0));
         Attach(*direct);
         direct->Dispatch(Empty(4, 2, 0));
     },
     [](HallClient&, EventLog&, Log& log) {
         // The first signal is not made up for later: the game hears only the one sent after it
         // was attached.
         EXPECT_EQ(CallsOf(DirectRoomClient::get_Instance().Get()), (std::vector<std::string>{"signal"}));
         EXPECT_EQ(log.CountContaining("a message handler failed for"), 1u);
     }},
};

INSTANTIATE_TEST_SUITE_P(Messages, HallFailureTable, ::testing::ValuesIn(kFailureCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A loopback port that refuses connections.
int DeadPort()
{
    // The port is left at 0 in the address, so `bind` picks a free one and `getsockname` reads
    // which one it was. The socket never listens and is closed again, so a connection to that port
    // is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The port comes back in network byte order and has to be turned into the host's order.
    return ntohs(address.sin_port);
}

// For the tests that follow a client over several steps and so do not fit the one-message table.
class HallClientLifeTest : public HallFixture
{
};

TEST_F(HallClientLifeTest, EntryServerDownGivesFourAttemptsThenOneFailureAndALaterRoundItsOwnRetries)
{
    const int dead = DeadPort();
    // Set before the hall client is made, so the first round goes to the dead port.
    ServerConfig::get_Instance().Port = dead;
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->ConnectEntry();
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::ServerAddressEvent>() > 0; }));
    EXPECT_FALSE(events.Last<GameCore::ServerAddressEvent>()->Success);
    // Four lines mean the first attempt and three retries. The failure is posted when they are
    // used up, not once for each attempt.
    EXPECT_EQ(log.CountContaining("client 1: connect to 127.0.0.1:" + std::to_string(dead)), 4u);
    EXPECT_FALSE(hall->get_HasServer());

    // The next round starts its own count: it meets a server that drops the first link and goes on
    // to the second one instead of failing at once.
    PeerProcess peer("{\"listeners\":{\"entry\":{\"connections\":[[{\"close\":true}]," +
                     Steps({Send({Handshake(5)}), Expect(102, 0, ""),
                            Send({Message(102, 0, 0, {Zeros(24), Text(20, "127.0.0.1"), I32(9), Zeros(1040 - 48)})})}) +
                     "]}}}");
    // The same entry client is pointed at the peer, which checks that the used-up retries of the
    // first round do not carry over.
    hall->Entry()->SetServer("127.0.0.1", peer.Port("entry"));
    hall->ConnectEntry();
    // Waits for more than one event, because the failure of the first round is still counted.
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::ServerAddressEvent>() > 1; }));
    EXPECT_TRUE(events.Last<GameCore::ServerAddressEvent>()->Success);
    EXPECT_TRUE(hall->get_HasServer());
}

TEST_F(HallClientLifeTest, AnEntryServerThatAcceptsAndDropsEveryLinkGetsFourLinksAndOneFailure)
{
    // Four links accepted and closed at once; a fifth would be accepted and left waiting.
    PeerProcess peer(R"({"listeners":{"entry":{"connections":[[{"close":true}],[{"close":true}],)"
                     R"([{"close":true}],[{"close":true}]]}}})");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    const std::string connects = "client 1: connect to 127.0.0.1:" + std::to_string(peer.Port("entry"));
    hall->Entry()->SetServer("127.0.0.1", peer.Port("entry"));
    hall->ConnectEntry();
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<GameCore::ServerAddressEvent>() > 0; }));
    EXPECT_FALSE(events.Last<GameCore::ServerAddressEvent>()->Success);
    // A link that comes up and is dropped before the handshake uses up an attempt just as a
    // refused one does.
    EXPECT_EQ(log.CountContaining(connects), 4u);
    EXPECT_EQ(log.CountContaining("connected; waiting for the handshake"), 4u) << "each link came up";
    // The four lost links end in a single result, so a receiver does not have to filter repeats.
    EXPECT_EQ(events.Count<GameCore::ServerAddressEvent>(), 1u);
    EXPECT_FALSE(hall->get_HasServer());
}

TEST_F(HallClientLifeTest, RoomClientRegistersOneHandlerPerTablePairAndLogsTheRefusals)
{
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    // The second run of the table group: nine pairs refused, one line each.
    EXPECT_EQ(log.CountContaining("has a handler already; the first one stays"), 9u);
    GameCore::UserList::get_Instance()->AddOrUpdate(User(kOther, 2, 3, 2));
    // Table 2, chair 3 and ready: the seat of the user added one line above, whose status must go
    // from 2 to 3.
    const MSG_GP_S_READY_STATE ready{2, 3, 1};
    room->Dispatch(Record(103, 3, 0, ready));
    EXPECT_EQ(GameCore::UserList::get_Instance()->GetUser(kOther)->get_Status(), 3);
    // Handled once: the handler that ran logged one missing game.
    EXPECT_EQ(log.CountContaining("no game is attached"), 1u);
}

TEST_F(HallClientLifeTest, TextListenersAreAddedRemovedAndCleared)
{
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    std::vector<std::string> heard;
    // The lambda holds `heard` by reference, so the vector has to outlive the listeners, and
    // `name` by value, because the parameter ends with the call.
    const auto listener = [&heard](std::string name) {
        return HallClient::TextCallback::FromLambda(
            [&heard, name](sr::Ref<sr::String> text) { heard.push_back(name + " " + text->ToUtf8()); });
    };
    hall->RaiseTextReceived(u"unheard");
    EXPECT_EQ(log.CountContaining("hall text without a listener"), 1u);
    // The references are kept because a listener can only be removed by handing in one that equals
    // it.
    const sr::Ref<HallClient::TextCallback> first = listener("first");
    const sr::Ref<HallClient::TextCallback> second = listener("second");
    hall->AddTextListener(first.Get());
    hall->add_TextReceived(second.Get());
    EXPECT_EQ(log.CountContaining("text listener "), 1u) << "only AddTextListener names the listener";
    hall->RaiseTextReceived(u"大厅");
    hall->RemoveTextListener(first.Get());
    hall->RaiseTextReceived(u"b");
    hall->ClearTextListeners();
    hall->RaiseTextReceived(u"c");
    // Both hear the first text in the order in which they were added. After the removal only the
    // second hears "b", and after the clearing nobody hears "c".
    EXPECT_EQ(heard, (std::vector<std::string>{"first 大厅", "second 大厅", "second b"}));
    // The two lines come from "unheard" at the start and "c" at the end.
    EXPECT_EQ(log.CountContaining("hall text without a listener"), 2u);
}

TEST_F(HallClientLifeTest, RoomCountListenersHearKnownRoomsUntilRemoved)
{
    MSG_GP_S_ROOM_INFO record{};
    record.roomId = 610;
    // Puts the room into the list first, as counts are passed on only for rooms that the list
    // knows.
    GameCore::RoomList::get_Instance()->Update(GameCore::RoomInfo::FromRecord(record));
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    std::vector<std::pair<int32_t, int32_t>> heard;
    const sr::Ref<HallClient::RoomCountCallback> listener = HallClient::RoomCountCallback::FromLambda(
        [&heard](int32_t listKey, int32_t count) { heard.emplace_back(listKey, count); });
    const auto counts = [&](int32_t listKey) {
        struct Two
        {
            // Each record holds a list key and two counts. The unknown room 999 comes first, which
            // shows that it is skipped and does not end the reading.
            MSG_GP_S_ROOM_COUNT unknown, known;
        } two{{999, 1, 2}, {listKey, 7, 8}};
        hall->Dispatch(Record(101, 4, 0, two));
    };
    // Added twice, removed once: the other stays.
    hall->add_RoomCountChanged(listener.Get());
    hall->AddRoomCountListener(listener.Get());
    counts(610);
    hall->RemoveRoomCountListener(listener.Get());
    counts(610);
    hall->remove_RoomCountChanged(listener.Get());
    counts(610);
    hall->AddRoomCountListener(listener.Get());
    hall->ClearRoomCountListeners();
    counts(610);
    // Two calls while the listener is in twice and one after the first removal. After the second
    // removal and after the clearing there are none, which makes three.
    EXPECT_EQ(heard, (std::vector<std::pair<int32_t, int32_t>>{{610, 7}, {610, 7}, {610, 7}}));
    // The listeners get the first count, 7, and the room keeps the second one, 8.
    EXPECT_EQ(GameCore::RoomList::get_Instance()->GetRoom(610)->get_Number6(), 8);
}

TEST_F(HallClientLifeTest, UnregisteredLogonAndAccountRepliesReachNoHandler)
{
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    const auto feed = [&] {
        hall->Dispatch(Empty(100, 5, 9));
        hall->Dispatch(Empty(100, 6, 9));
        hall->Dispatch(Empty(100, 8, 0));
        hall->Dispatch(Empty(99, 3, 0));
        events.Deliver();
    };
    feed();
    // Each of the three logon replies posts a result although its payload is empty, which proves
    // that the handlers were there before they are taken off.
    EXPECT_EQ(events.Count<LogonResultEvent>(), 3u);
    EXPECT_EQ(events.Count<AccountResultEvent>(), 1u);
    hall->UnregisterLogon();
    hall->UnregisterAccount();
    feed();
    // The counts run on over both rounds, so the same numbers as before mean that the second round
    // posted nothing.
    EXPECT_EQ(events.Count<LogonResultEvent>(), 3u);
    EXPECT_EQ(events.Count<AccountResultEvent>(), 1u);
    // One line for each pair: the second round finds no handler, and the first round left no such
    // line.
    for (const char* pair : {"(100, 5)", "(100, 6)", "(100, 8)", "(99, 3)"})
        EXPECT_EQ(log.CountContaining(std::string("no handler for ") + pair), 1u) << pair;
}

TEST_F(HallClientLifeTest, HallClientAfterDestroyInstanceIsFresh)
{
    // This reference keeps the old client alive past `DestroyInstance`. The new one cannot get the
    // same address then, and comparing the pointers below means something.
    const sr::Ref<HallClient> first = HallClient::get_Instance();
    // Changes the first client in a way that can be seen: a second client with an entry cannot be
    // the old one handed out again.
    first->DisposeEntry();
    ASSERT_EQ(first->Entry(), nullptr);
    EXPECT_EQ(HallConnection::get_Instance().Get(), first.Get());
    HallClient::DestroyInstance();
    // Destroying the client also takes it out as the core's hall connection, so no one reaches the
    // old one through it.
    EXPECT_EQ(HallConnection::get_Instance(), nullptr);
    const sr::Ref<HallClient> second = HallClient::get_Instance();
    EXPECT_NE(second.Get(), first.Get());
    EXPECT_NE(second->Entry(), nullptr);
    EXPECT_FALSE(second->get_HasServer());
}
} // namespace
} // namespace GameHall::Testing
