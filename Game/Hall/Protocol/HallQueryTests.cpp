// The hall's notices and queries and the room queries: their records' sizes and byte images (with
// those of main 136, the bank and the claims), what each reply changes or posts, and the requests on the wire against the
// scripted hall server.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Game/Hall/Protocol/AccountRecords.h"
#include "Game/Hall/Protocol/BankRecords.h"
#include "Game/Hall/Protocol/ClaimRecords.h"
#include "Game/Hall/Protocol/HallQueryRecords.h"
#include "Game/Hall/Protocol/ItemRecords.h"
#include "Game/Hall/Protocol/Main136Records.h"
#include "Game/Hall/Protocol/NoticeRecords.h"
#include "Game/Hall/Protocol/TimerService.h"

namespace GameHall::Testing
{
namespace
{
// Takes ints so that a row can mix hex values, decimal counts and characters without narrowing
// errors. Each int is cut to its low byte on the way into the vector.
std::vector<uint8_t> WireBytes(std::initializer_list<int> values)
{
    return std::vector<uint8_t>(values.begin(), values.end());
}

// One row of the table. `roundTrip` hides the record's type behind a std::function, so rows for
// quite different records fit in one array and run through one test body.
struct RecordCase
{
    // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
    // but letters, digits and underscores.
    const char* name;
    // The exact length of the payload. A record that gains or loses a byte fails here even when
    // the sentinel has not moved.
    size_t size;
    size_t offset;                 // where the sentinel sits
    std::vector<uint8_t> sentinel; // its bytes on the wire
    // Encodes a record holding the sentinel, returns the payload and whether decoding it gives
    // the same record back.
    std::function<std::pair<std::vector<uint8_t>, bool>()> roundTrip;
};

// Builds the closure for one row; nothing is encoded until the test body calls it. T must be
// trivially copyable, since the record is cleared, encoded and compared as raw bytes.
template<class T>
std::function<std::pair<std::vector<uint8_t>, bool>()> RoundTrip(std::function<void(T&)> fill)
{
    return [fill] {
        // On the heap because T may be large: the list of twenty named values alone takes 1440
        // bytes.
        const auto record = std::make_unique<T>();
        // Clears every byte before `fill` sets a few fields. Rows rely on this when their sentinel
        // includes zeros around the value, such as the terminator after "Ba".
        std::memset(record.get(), 0, sizeof(T));
        fill(*record);
        // The four header numbers are arbitrary here, as nothing but the payload is read back.
        const GamePlatform::NetMessage message(1, 1, 0, 0, *record);
        const std::vector<uint8_t> payload(message.Payload().begin(), message.Payload().end());
        const auto back = GamePlatform::MessageSerializer::BytesToStruct<T>(payload);
        // A failed decode makes `back` false and the row fails without dereferencing it. The
        // memcmp covers the whole record, so a field outside the sentinel that is lost also shows.
        return std::make_pair(payload, back && std::memcmp(&*back, record.get(), sizeof(T)) == 0);
    };
}

class HallQueryRecordTable : public ::testing::TestWithParam<RecordCase>
{
};

// Checks each row in two independent ways: against bytes written out by hand, which pins the wire
// layout, and by decoding, which pins that both directions agree. A round trip alone would still
// pass if a field sat at the wrong offset in both directions.
TEST_P(HallQueryRecordTable, SizeAndSentinelSurviveEncodeAndDecode)
{
    const RecordCase& c = GetParam();
    const auto [payload, same] = c.roundTrip();
    // These two are ASSERTs because the iterators built below would run past the end of a payload
    // that is too short.
    ASSERT_EQ(payload.size(), c.size);
    ASSERT_LE(c.offset + c.sentinel.size(), payload.size());
    EXPECT_EQ(std::vector<uint8_t>(payload.begin() + c.offset, payload.begin() + c.offset + c.sentinel.size()), c.sentinel);
    EXPECT_TRUE(same);
}

// Where the nested room record starts in the cut-room reply: one byte for `Found`, then the text
// that fills its field. The rows add the field's offset within the room record, for example 20 for
// the room id.
const size_t kCutRoom = 1 + HallWire::kCutRoomTextLength;

// Sentinels are little-endian and sit at the offset under test. In the first row -2 is FE FF FF
// FF. Values of 2^32 and negative 64-bit values appear where a field is eight bytes wide: 2^32
// puts its single 1 in the fifth byte, so a field cut to 32 bits would encode as zeros.
const RecordCase kRecordCases[] = {
    {"HallNumber", 4, 0, WireBytes({0xFE, 0xFF, 0xFF, 0xFF}), RoundTrip<MSG_GP_S_HALL_NUMBER>([](auto& r) { r.Number = -2; })},
    {"QueryOneValueAt5", 10, 5, WireBytes({0x04, 0x03, 0x02, 0x01, 0xAB}), RoundTrip<MSG_GP_S_QUERY_ONE_RES>([](auto& r) {
         // Four different bytes make the order visible: 04 03 02 01 from offset 5, after the
         // unread int and the flag. 0xAB follows at offset 9 with no padding between them.
         r.Value = 0x01020304;
         r.Second = 0xAB;
     })},
    {"QueryTwoSecondAt5", 9, 5, WireBytes({0xFB, 0xFF, 0xFF, 0xFF}), RoundTrip<MSG_GP_S_QUERY_TWO_RES>([](auto& r) { r.Second = -5; })},
    {"NameValueRequest", 8, 0, WireBytes({20, 0, 0, 0, 0, 0, 0, 0}),
     RoundTrip<MSG_GP_C_NAME_VALUE_LIST_REQ>([](auto& r) { r.Count = 20; })},
    {"NameValueAt64", 72, 64, WireBytes({0, 0, 0, 0, 1, 0, 0, 0}), RoundTrip<MSG_GP_NAME_VALUE>([](auto& r) { r.Value = int64_t(1) << 32; })},
    {"NameValueListLastValue", 1440, 1368 + 64, WireBytes({0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
     RoundTrip<MSG_GP_S_NAME_VALUE_LIST_RES>([](auto& r) { r.Entries[19].Value = -5; })},
    {"TimerThird", 12, 8, WireBytes({7, 0, 0, 0}), RoundTrip<MSG_GP_S_TIMER_RES>([](auto& r) { r.Third = 7; })},
    {"TimerExFourth", 16, 12, WireBytes({9, 0, 0, 0}), RoundTrip<MSG_GP_S_TIMER_EX_RES>([](auto& r) { r.Fourth = 9; })},
    {"RoomQueryValue28", 16, 12, WireBytes({0x28, 0, 0, 0}), RoundTrip<MSG_GP_C_ROOM_QUERY_REQ>([](auto& r) { r.Value28 = 0x28; })},
    {"RoomTimeSeconds", 16, 8, WireBytes({0, 0, 0, 0, 1, 0, 0, 0}),
     RoundTrip<MSG_GP_S_ROOM_TIME_RES>([](auto& r) { r.Seconds = int64_t(1) << 32; })},
    {"RoomDetailLastValue", 56, 52, WireBytes({0xFF, 0xFF, 0xFF, 0xFF}),
     RoundTrip<MSG_GP_S_ROOM_DETAIL_RES>([](auto& r) { r.SecondArray[2] = -1; })},
    {"CutRoomRequest", 8, 4, WireBytes({0x3D, 0, 0, 0}), RoundTrip<MSG_GP_C_CUT_ROOM_REQ>([](auto& r) { r.RoomId = 61; })},
    // The nested room record starts at an odd offset.
    {"CutRoomListKeyOfTheNestedRoom", kCutRoom + 240, kCutRoom + 20, WireBytes({0x62, 0x02, 0, 0}),
     RoundTrip<MSG_GP_S_GET_CUTNETROOMINFO_RES>([](auto& r) {
         // Lies before the sentinel, so the comparison after decoding is what covers it.
         r.Found = 1;
         // 610 is 0x262, hence the bytes 62 02 00 00.
         r.tCutNetRoomInfo.roomId = 610;
     })},
    {"KindRequestName", 23, 8, WireBytes({'B', 'a', 0}), RoundTrip<MSG_GP_C_KIND_REQ>([](auto& r) { CopyText(r.KindName, u"Ba"); })},
    {"KindReplyAmountAndThird", 48, 40, WireBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF}),
     RoundTrip<MSG_GP_S_KIND_RES>([](auto& r) {
         // All ones fill bytes 40 to 43 and -5 starts at 44, so the sentinel spans both fields and
         // shows where one ends and the other begins.
         r.Amount = 0xFFFFFFFFu;
         r.Third = -5;
     })},
    {"NoteRequestLength", 28, 4, WireBytes({20, 0, 0, 0}), RoundTrip<MSG_GP_C_NOTE_REQ>([](auto& r) { r.Length = 20; })},
    {"NoteReplyCode", 16, 4, WireBytes({2, 0, 0, 0}), RoundTrip<MSG_GP_S_NOTE_RES>([](auto& r) { r.Code = 2; })},
    {"NumberListsSecond", 44, 24, WireBytes({0x32, 0, 0, 0}),
     RoundTrip<MSG_GP_S_NUMBER_LISTS_RES>([](auto& r) { r.Second[0] = 50; })},
    {"PushSixLast", 16, 12, WireBytes({0xFF, 0xFF, 0xFF, 0x7F}), RoundTrip<MSG_GP_S_PUSH_SIX>([](auto& r) { r.Values[3] = 0x7FFFFFFF; })},
    {"PushSevenLast", 20, 16, WireBytes({1, 0, 0, 0x80}),
     RoundTrip<MSG_GP_S_PUSH_SEVEN>([](auto& r) { r.Values[4] = static_cast<int32_t>(0x80000001u); })},
    {"PasswordNewDigestAt108", 188, 108, WireBytes({'f', '0'}),
     RoundTrip<MSG_GP_C_PASSWORD_REQ>([](auto& r) { CopyText(r.NewDigest, u"f0"); })},
    {"LookupFormAt65", 67, 65, WireBytes({1, 0}), RoundTrip<MSG_GP_LOOKUP>([](auto& r) { r.Form = 1; })},
    {"SubmitTextAt8", 58, 8, WireBytes({'s', 0}), RoundTrip<MSG_GP_C_SUBMIT_REQ>([](auto& r) { r.Text[0] = 's'; })},
    {"SubmitReplySecondAt8", 16, 8, WireBytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
     RoundTrip<MSG_GP_S_SUBMIT_RES>([](auto& r) { r.Second = -2; })},
    {"TextQueryValueAt147", 151, 147, WireBytes({4, 0, 0, 0}), RoundTrip<MSG_GP_TEXT_QUERY>([](auto& r) { r.Value = 4; })},
    {"FormKindAt64AndSecondAt68", 168, 64, WireBytes({2, 0, 0, 0, 'b'}), RoundTrip<MSG_GP_C_FORM_REQ>([](auto& r) {
         // An int at 64 puts 02 00 00 00 before the 'b' that opens the next text at 68.
         r.Form = 2;
         r.Second[0] = 'b';
     })},
    {"ItemStateAt70", 82, 70, WireBytes({0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0}), RoundTrip<MSG_GP_ITEM>([](auto& r) {
         // -1 takes bytes 70 to 73 and the price starts at 74; neither offset is a multiple of
         // four, so the row fails if the record loses its packing.
         r.State = -1;
         r.Price = 9;
     })},
    {"ItemRequestCountAt12AndUseAt16", 17, 12, WireBytes({1, 0, 0, 0, 1}), RoundTrip<MSG_GP_C_ITEM_REQ>([](auto& r) {
         // The count ends at byte 15 and the flag is byte 16, the last of the 17.
         r.Count = 1;
         r.Use = 1;
     })},
    {"BroadcastLengthAt12", 302, 12, WireBytes({0x00, 0x01, 'm'}), RoundTrip<MSG_GP_BROADCAST>([](auto& r) {
         // 256 encodes as 00 01, which shows that the length is two bytes wide and that the
         // sender's name starts right after it, at 14.
         r.Length = 256;
         r.SenderName[0] = 'm';
     })},
    {"BroadcastTextAt46", 302, 45, WireBytes({0, 't'}), RoundTrip<MSG_GP_BROADCAST>([](auto& r) { r.Text[0] = 't'; })},
    {"OfferSecondAt16", 24, 16, WireBytes({0, 0, 0, 0, 1, 0, 0, 0}),
     RoundTrip<MSG_GP_S_OFFER_RES>([](auto& r) { r.Second = int64_t(1) << 32; })},
    {"ValueNoticeSecondAt12", 16, 12, WireBytes({0xFB, 0xFF, 0xFF, 0xFF}), RoundTrip<MSG_GP_S_VALUE_NOTICE>([](auto& r) { r.Second = -5; })},
    {"AmountMinusFiveAt4", 12, 4, WireBytes({0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
     RoundTrip<MSG_GP_C_AMOUNT_REQ>([](auto& r) { r.Amount = -5; })},
    {"AmountTwoToThe32At4", 12, 4, WireBytes({0, 0, 0, 0, 1, 0, 0, 0}),
     RoundTrip<MSG_GP_C_AMOUNT_REQ>([](auto& r) { r.Amount = int64_t(1) << 32; })},
    {"ListTimeAt240", 248, 240, WireBytes({0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
     RoundTrip<MSG_GP_S_LIST_RES>([](auto& r) { r.FileTime = -5; })},
    {"ListLastNameAt174", 248, 174, WireBytes({'z', 0}), RoundTrip<MSG_GP_S_LIST_RES>([](auto& r) { r.Names[3][0] = 'z'; })},
    {"BankInfoGoldAt12", 74, 12, WireBytes({0, 0, 0, 0, 1, 0, 0, 0}),
     RoundTrip<MSG_GP_S_BANK_INFO_RES>([](auto& r) { r.Gold = int64_t(1) << 32; })},
    {"BankInfoValueAt70", 74, 70, WireBytes({0xFB, 0xFF, 0xFF, 0xFF}), RoundTrip<MSG_GP_S_BANK_INFO_RES>([](auto& r) { r.Value = -5; })},
    {"BankMoveAmountAt62", 70, 62, WireBytes({0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
     RoundTrip<MSG_GP_BANK_MOVE>([](auto& r) { r.Amount = -5; })},
    {"BankTransferFigureAt16", 183, 16, WireBytes({0, 0, 0, 0, 1, 0, 0, 0}),
     RoundTrip<MSG_GP_BANK_TRANSFER>([](auto& r) { r.Figure = int64_t(1) << 32; })},
    // A name that fills its 50 bytes has no terminator: the by-id flag follows at once.
    {"BankTransferFullTargetNameThenFlag", 183, 128, [] { std::vector<uint8_t> b(50, 'n'); b.push_back(1); return b; }(),
     RoundTrip<MSG_GP_BANK_TRANSFER>([](auto& r) {
         // Fills bytes 128 to 177 completely, which puts the flag at 178.
         CopyText(r.TargetName, std::u16string(50, u'n'));
         r.ById = 1;
     })},
    {"BankPasswordNewDigestAt54", 104, 54, WireBytes({'a', 'b', 0}),
     RoundTrip<MSG_GP_C_BANK_PASSWORD_REQ>([](auto& r) { CopyText(r.NewDigest, u"ab"); })},
    {"BankRecordLastByte", size_t(HallWire::kBankRecordSize), size_t(HallWire::kBankRecordSize) - 1, WireBytes({0x7F}),
     RoundTrip<MSG_GP_S_BANK_RECORD>([](auto& r) { r.unread0[HallWire::kBankRecordSize - 1] = 0x7F; })},
    {"ClaimAmountAt8", 16, 8, WireBytes({0, 0, 0, 0, 1, 0, 0, 0}),
     RoundTrip<MSG_GP_C_CLAIM_REQ>([](auto& r) { r.Amount = int64_t(1) << 32; })},
    {"ClaimOfferAmountAt5", 17, 5, WireBytes({0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}),
     RoundTrip<MSG_GP_S_CLAIM_OFFER_RES>([](auto& r) {
         // The amount follows a five-byte head, takes bytes 5 to 12, and the kind closes the
         // record at 13 to 16.
         r.Amount = -5;
         r.Kind = 2;
     })},
    {"ClaimOfferExAmountAt20", 28, 20, WireBytes({0, 0, 0, 0, 1, 0, 0, 0}),
     RoundTrip<MSG_GP_S_CLAIM_OFFER_EX_RES>([](auto& r) { r.Amount = int64_t(1) << 32; })},
    {"ClaimFlagAt4", 5, 4, WireBytes({1}), RoundTrip<MSG_GP_CLAIM_FLAG>([](auto& r) { r.Flag = 1; })},
    // The requests that carry only the user id (136/4, 144/0, 140/1).
    {"UserRequestId", 4, 0, WireBytes({0x39, 0x30, 0, 0}), RoundTrip<MSG_GP_C_USER_REQ>([](auto& r) { r.UserId = 12345; })},
    {"ClaimQueryId", 4, 0, WireBytes({0xFE, 0xFF, 0xFF, 0x7F}),
     RoundTrip<MSG_GP_C_CLAIM_QUERY_REQ>([](auto& r) { r.UserId = 0x7FFFFFFE; })},
    {"ItemUserId", 4, 0, WireBytes({0xFB, 0xFF, 0xFF, 0xFF}), RoundTrip<MSG_GP_C_USER_ID_REQ>([](auto& r) { r.UserId = -5; })},
    {"CutRoomKindWordOfTheNestedRoom", kCutRoom + 240, kCutRoom + 142, WireBytes({0, 0, 0x90, 0}),
     RoundTrip<MSG_GP_S_GET_CUTNETROOMINFO_RES>([](auto& r) { r.tCutNetRoomInfo.ruleFlags = 0x900000; })},
};

// Names each case after its row instead of its index, so a failure tells which record and field
// broke.
INSTANTIATE_TEST_SUITE_P(Records, HallQueryRecordTable, ::testing::ValuesIn(kRecordCases),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// Makes a room whose kind word decides which room queries may go out. The other numbers all
// differ, so a request that picks the wrong field is caught on the wire.
sr::Ref<GameCore::RoomInfo> QueryRoom(uint32_t kindWord)
{
    MSG_GP_S_ROOM_INFO record{};
    // This is the number the room queries send as `RoomId`; 610 below is the key under which the
    // room list keeps a room.
    record.gameId = 61;
    record.roomId = 610;
    // The requests carry 160 before 28, the reverse of the order of these two fields.
    record.number7 = 28;
    record.number8 = 160;
    // The record's field is signed; the cast keeps the bits as they are.
    record.ruleFlags = static_cast<int32_t>(kindWord);
    CopyText(record.text2, u"Room A");
    return GameCore::RoomInfo::FromRecord(record);
}

// Gives each test a hall client and a current user with id 4242, the id the room requests must
// carry on the wire.
class HallQueryTest : public HallFixture
{
protected:
    HallQueryTest()
    {
        MSG_GP_S_ROOM_USER me{};
        me.userId = 4242;
        GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
    }
    // Initialised after the base fixture but before the constructor's body, so the client is
    // obtained before the current user's data is set.
    sr::Ref<HallClient> hall = HallClient::get_Instance();
};

// The text has no length field of its own: whatever follows the fixed chat record is the text, and
// nothing at all gives an empty text, not a failure.
TEST_F(HallQueryTest, TheHallTextIsEveryByteAfterTheChatRecord)
{
    std::vector<std::u16string> heard;
    // The lambda writes to `heard` by reference, so both must outlive the dispatches below.
    const sr::Ref<HallClient::TextCallback> listener =
        HallClient::TextCallback::FromLambda([&heard](sr::Ref<sr::String> text) { heard.emplace_back(text->View()); });
    hall->AddTextListener(listener.Get());
    // Exactly one chat record and no text. The 0xEE filler would show up in the result if any byte
    // of the record leaked into the text.
    std::vector<uint8_t> payload(sizeof(MSG_GP_CHAT), 0xEE);
    hall->Dispatch(WithPayload(103, 1, 0, payload));
    for (const uint8_t byte : {uint8_t('a'), uint8_t('b'), uint8_t(0), uint8_t('c'), uint8_t('d')})
        payload.push_back(byte);
    // Five more bytes with a zero in the middle, which must not end the text early.
    hall->Dispatch(WithPayload(103, 1, 0, payload));
    // One byte short of the chat record: the handler fails before any listener runs.
    hall->Dispatch(WithPayload(103, 1, 0, std::vector<uint8_t>(sizeof(MSG_GP_CHAT) - 1)));
    // The expected text passes its length 5 explicitly, since a plain literal would stop at the
    // embedded zero. Two entries also show that the short message reached no listener.
    EXPECT_EQ(heard, (std::vector<std::u16string>{u"", std::u16string(u"ab\0cd", 5)}));
    EXPECT_EQ(log.CountContaining("a message handler failed for"), 1u);
}

TEST_F(HallQueryTest, TheHallNumberIsOnlyLoggedAndAWrongSizeDropped)
{
    hall->Dispatch(Record(119, 1, 0, MSG_GP_S_HALL_NUMBER{77}));
    // Three bytes instead of four: no number may be logged from it.
    hall->Dispatch(WithPayload(119, 1, 0, {1, 2, 3}));
    events.Deliver();
    // Together the two counts say that one line was written and that it carries 77.
    EXPECT_EQ(log.CountContaining("hall number "), 1u);
    EXPECT_EQ(log.CountContaining("hall number 77"), 1u);
}

// Covers values, the meaning of the flag and exact sizes. Replies of other lengths are dropped
// whether they are a byte short or a byte long.
TEST_F(HallQueryTest, QueryRepliesPostTheirValuesAndOnlyFlagOneIsYes)
{
    hall->Dispatch(Record(134, 1, 0, MSG_GP_S_QUERY_ONE_RES{0, 1, -7, 200}));
    // Flag 2 is neither 0 nor 1 and must read as no, so a test for non-zero would fail here.
    hall->Dispatch(Record(134, 1, 0, MSG_GP_S_QUERY_ONE_RES{0, 2, 8, 9}));
    hall->Dispatch(Record(134, 2, 0, MSG_GP_S_QUERY_TWO_RES{0, 250, 5'000'000}));
    // Nine bytes where the record has ten, then ten where the other has nine.
    hall->Dispatch(WithPayload(134, 1, 0, std::vector<uint8_t>(9)));
    hall->Dispatch(WithPayload(134, 2, 0, std::vector<uint8_t>(10)));
    events.Deliver();
    const sr::Vector<sr::Ref<QueryOneEvent>> ones = events.All<QueryOneEvent>();
    ASSERT_EQ(ones.size(), 2u);
    EXPECT_TRUE(ones[0]->Flag);
    // The second value is an unsigned byte, so 200 must arrive as 200 and not as -56; the first
    // keeps its sign.
    EXPECT_EQ(ones[0]->Values, (std::vector<int64_t>{-7, 200}));
    EXPECT_FALSE(ones[1]->Flag);
    const sr::Vector<sr::Ref<QueryTwoEvent>> twos = events.All<QueryTwoEvent>();
    ASSERT_EQ(twos.size(), 1u);
    EXPECT_EQ(twos[0]->Values, (std::vector<int64_t>{250, 5'000'000}));

    // Taken off again, the replies reach no handler.
    hall->UnregisterQueries();
    hall->Dispatch(Record(134, 1, 0, MSG_GP_S_QUERY_ONE_RES{0, 1, -7, 200}));
    events.Deliver();
    // The count includes the two events from before, so an unchanged 2 means the last reply posted
    // nothing.
    EXPECT_EQ(events.Count<QueryOneEvent>(), 2u);
}

// The reply is all or nothing: a good code and the exact size give twenty items, anything else
// gives an event with `Ok` false and no items.
TEST_F(HallQueryTest, TheNameValueListGivesTwentyItemsInOrderOrFailsWhole)
{
    hall->RequestNameValueList();
    const auto list = std::make_unique<MSG_GP_S_NAME_VALUE_LIST_RES>();
    *list = MSG_GP_S_NAME_VALUE_LIST_RES{};
    for (int i = 0; i < MSG_GP_S_NAME_VALUE_LIST_RES::kCount; ++i)
    {
        // Entry 0 fills its name field; the others get a character outside ASCII plus a letter, so
        // entry 1 ends in 'b'.
        CopyText(list->Entries[i].Name, i == 0 ? std::u16string(64, u'n') : u"名" + std::u16string(1, char16_t(u'a' + i)));
        // Above 32 bits on purpose: cut to an int, entry 5 would read 5 instead of 4294967301.
        list->Entries[i].Value = (int64_t(1) << 32) + i;
    }
    // The same list goes out with code 1 and then with code 0, so the code alone makes the
    // difference. The third reply has the good code but lacks one byte.
    hall->Dispatch(Record(133, 0, 1, *list));
    hall->Dispatch(Record(133, 0, 0, *list));
    hall->Dispatch(WithPayload(133, 0, 1, std::vector<uint8_t>(sizeof *list - 1)));
    events.Deliver();
    const sr::Vector<sr::Ref<NameValueListEvent>> posted = events.All<NameValueListEvent>();
    // Refused replies post an event too, so whoever waits for the list hears of the failure.
    ASSERT_EQ(posted.size(), 3u);
    ASSERT_TRUE(posted[0]->Ok);
    EXPECT_TRUE(posted[0]->Items.empty()) << "delivered events drop their list";
    // Read from the event log's copy, because the event's own list is empty once it has been
    // delivered.
    const std::vector<NameValueListEvent::NameValueItem>& items = events.TextsOf(posted[0].Get()).items;
    ASSERT_EQ(items.size(), 20u);
    // A name that fills its field has no terminator and keeps all 64 characters.
    EXPECT_EQ(items[0].Name, std::u16string(64, u'n'));
    // Each item also carries its position in the reply, checked here as the third member.
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(items[i], (NameValueListEvent::NameValueItem{u"名" + std::u16string(1, char16_t(u'a' + i)),
                                                               (int64_t(1) << 32) + i, i}));
    for (const size_t refused : {1u, 2u})
    {
        EXPECT_FALSE(posted[refused]->Ok);
        EXPECT_TRUE(events.TextsOf(posted[refused].Get()).items.empty());
    }
}

// Feeds the same four replies twice, before and after the service is unregistered, so each good
// reply must count exactly once.
TEST_F(HallQueryTest, TheTimerServicePostsTheValuesItReadsUntilUnregistered)
{
    TimerService& timers = TimerService::get_Instance();
    // The service lives on; this test's hall client is new.
    timers.Register();
    // Two good replies and two of the wrong length, 11 bytes for 12 and 17 for 16. The first value
    // of the good ones is 1 and must not appear in any event.
    const auto feed = [&] {
        hall->Dispatch(Record(135, 1, 0, MSG_GP_S_TIMER_RES{1, 2, 3}));
        hall->Dispatch(Record(135, 2, 0, MSG_GP_S_TIMER_EX_RES{1, 2, 3, -4}));
        hall->Dispatch(WithPayload(135, 1, 0, std::vector<uint8_t>(11)));
        hall->Dispatch(WithPayload(135, 2, 0, std::vector<uint8_t>(17)));
        events.Deliver();
    };
    feed();
    timers.Unregister();
    feed();
    const sr::Vector<sr::Ref<TimerEvent>> timer = events.All<TimerEvent>();
    ASSERT_EQ(timer.size(), 1u);
    EXPECT_EQ(timer[0]->Values, (std::vector<int64_t>{2, 3}));
    const sr::Vector<sr::Ref<TimerExEvent>> timerEx = events.All<TimerExEvent>();
    ASSERT_EQ(timerEx.size(), 1u);
    EXPECT_EQ(timerEx[0]->Values, (std::vector<int64_t>{2, 3, -4}));
    // Both 135/1 replies of the second feed are counted, the one of the wrong length included:
    // without a handler the size does not matter. In the first feed a handler was found for both.
    EXPECT_EQ(log.CountContaining("no handler for (135, 1)"), 2u);
}

// The requests also install the handlers for their replies, so a request held back by the room's
// kind shows as a reply without a handler.
TEST_F(HallQueryTest, RoomQueriesGoOnlyForTheirKindsAndTheTimeIsLocal)
{
    // A zone eight hours east of UTC, without daylight saving.
    const char* previous = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer getenv returned. Afterwards
    // `previous` is only tested for null.
    const std::string kept = previous ? previous : "";
    ::setenv("TZ", "CST-8", 1);
    ::tzset();
    // Bit 20 without bit 23: no time query (no listener), but the detail query.
    hall->RequestRoomTime(*QueryRoom(0x100000u));
    // This query goes out for the same room, which is why the 51/0 reply further down finds its
    // handler.
    hall->RequestRoomDetail(*QueryRoom(0x100000u));
    // Arrives while no time query has been made and is the one "no handler" line counted below.
    hall->Dispatch(Record(52, 1, 0, MSG_GP_S_ROOM_TIME_RES{1, 2, 0}));
    // Bit 23 alone is enough for the time query.
    hall->RequestRoomTime(*QueryRoom(0x800000u));
    hall->Dispatch(Record(52, 1, 0, MSG_GP_S_ROOM_TIME_RES{1, 2, 0}));
    // 90061 seconds are one day, one hour, one minute and one second; eight hours east of UTC that
    // is 09:01:01 on 2 January.
    hall->Dispatch(Record(52, 1, 0, MSG_GP_S_ROOM_TIME_RES{3, 4, 86400 + 3661}));
    MSG_GP_S_ROOM_DETAIL_RES detail{};
    for (int i = 0; i < 8; ++i)
        detail.Values[i] = i + 1;
    for (int i = 0; i < 3; ++i)
    {
        detail.FirstArray[i] = 10 + i;
        // Negative, so a mix-up of the two arrays or a lost sign shows in the event's values.
        detail.SecondArray[i] = -(20 + i);
    }
    hall->Dispatch(Record(51, 0, 0, detail));
    // One byte short of the 56, so it must post nothing.
    hall->Dispatch(WithPayload(51, 0, 0, std::vector<uint8_t>(55)));
    events.Deliver();
    // Put back before the first ASSERT, since a failing one leaves the test at once and later
    // tests would run in the changed zone. A variable that was not set is removed again, not set
    // to an empty text.
    previous ? ::setenv("TZ", kept.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();

    EXPECT_EQ(log.CountContaining("no handler for (52, 1)"), 1u);
    const sr::Vector<sr::Ref<RoomTimeEvent>> times = events.All<RoomTimeEvent>();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_EQ(times[0]->First, 1);
    EXPECT_EQ(times[0]->Second, 2);
    EXPECT_EQ(times[0]->Time, (LocalDateTime{1970, 1, 1, 8, 0, 0}));
    EXPECT_EQ(times[1]->Time.Format(), "1970-01-02 09:01:01");
    const sr::Vector<sr::Ref<RoomDetailEvent>> details = events.All<RoomDetailEvent>();
    ASSERT_EQ(details.size(), 1u);
    // The fourteen numbers come in one list in record order: the eight values, the first array,
    // then the second.
    EXPECT_EQ(details[0]->Values, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, -20, -21, -22}));
}

TEST_F(HallQueryTest, TheCutRoomReplyListsTheRoomAndAMissingRoomPostsNothing)
{
    // A negative id stops the request before its handler is installed, so the reply that follows
    // finds none.
    hall->RequestCutRoom(-1);
    hall->Dispatch(WithPayload(139, 0, 0, std::vector<uint8_t>(sizeof(MSG_GP_S_GET_CUTNETROOMINFO_RES))));
    EXPECT_EQ(log.CountContaining("no handler for (139, 0)"), 1u) << "a negative id asks nothing";
    // Zero is a valid id here; from now on replies are handled.
    hall->RequestCutRoom(0);
    const auto reply = std::make_unique<MSG_GP_S_GET_CUTNETROOMINFO_RES>();
    *reply = MSG_GP_S_GET_CUTNETROOMINFO_RES{};
    reply->Found = 1;
    // A message that fills its field: no terminator, and the room after it is read whole.
    CopyText(reply->Message, std::u16string(HallWire::kCutRoomTextLength, u'm'));
    reply->tCutNetRoomInfo.gameId = 61;
    reply->tCutNetRoomInfo.roomId = 610;
    reply->tCutNetRoomInfo.chairCount = 4;
    hall->Dispatch(Record(139, 0, 0, *reply));
    // Anything other than 1 means not found. The new room id 611 shows whether the record was
    // listed all the same.
    reply->Found = 2;
    reply->tCutNetRoomInfo.roomId = 611;
    hall->Dispatch(Record(139, 0, 0, *reply));
    // Dropped for its size before `Found` is looked at, so the "not found" line is still logged
    // only once.
    hall->Dispatch(WithPayload(139, 0, 0, std::vector<uint8_t>(sizeof *reply - 1)));
    events.Deliver();
    const sr::Vector<sr::Ref<CutRoomFoundEvent>> found = events.All<CutRoomFoundEvent>();
    ASSERT_EQ(found.size(), 1u);
    // The event carries the record's `gameId`, while the room list below is searched by its
    // `roomId`.
    EXPECT_EQ(found[0]->RoomId, 61);
    ASSERT_NE(GameCore::RoomList::get_Instance()->GetRoom(610), nullptr);
    EXPECT_EQ(GameCore::RoomList::get_Instance()->GetRoom(610)->get_ChairCount(), 4);
    EXPECT_EQ(GameCore::RoomList::get_Instance()->GetRoom(611), nullptr);
    EXPECT_EQ(log.CountContaining("the cut connection's room was not found"), 1u);
}

// The scripted peer compares each request's numbers and payload, in the order in which the calls
// below are made; an empty text stands for a request without payload.
TEST_F(HallQueryTest, TheRequestsCarryTheirRecordsOnTheWire)
{
    // User 4242, then 61, 160 and 28 from the room made by `QueryRoom`. Both room queries send
    // this same record.
    const std::string query = HexI32(4242) + HexI32(61) + HexI32(160) + HexI32(28);
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                     Steps({Expect(134, 1, ""), Expect(134, 2, ""), Expect(133, 0, HexI32(20) + HexI32(0)),
                            Expect(52, 1, query), Expect(51, 0, query), Expect(139, 0, HexI32(4242) + HexI32(0)),
                            Expect(135, 1, ""), Expect(135, 2, "")}) +
                     "]}}}");
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    // The requests need the link up, so the events are pumped until the client reports it.
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    hall->RequestQueryOne();
    hall->RequestQueryTwo();
    hall->RequestNameValueList();
    // 0x900000 sets bits 20 and 23, so the time and the detail query both go out.
    hall->RequestRoomTime(*QueryRoom(0x900000u));
    hall->RequestRoomDetail(*QueryRoom(0x900000u));
    // Bit 21 alone allows no detail query; a second 51/0 on the wire would break the expected
    // sequence.
    hall->RequestRoomDetail(*QueryRoom(0x200000u));
    hall->RequestCutRoom(0);
    TimerService::RequestTimer();
    TimerService::RequestTimerEx();
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    // The message after << is evaluated only when the check fails, so `front()` is never called on
    // an empty list.
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(SentPairs(headers), (std::vector<std::string>{"134/1", "134/2", "133/0", "52/1", "51/0", "139/0", "135/1", "135/2"}));
}
} // namespace
} // namespace GameHall::Testing
