// The hall's main 136 about the player's own account state: what its replies change and post, and
// its requests on the wire against the scripted hall server.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include "Game/Hall/Protocol/ListService.h"
#include "Game/Hall/Protocol/Main136Records.h"

namespace GameHall::Testing
{
namespace
{
constexpr int32_t kOwnUser = 4242;
constexpr int64_t kGold = 5000;

class Main136Test : public HallFixture
{
protected:
    Main136Test()
    {
        MSG_GP_S_ROOM_USER me{};
        me.userId = kOwnUser;
        me.balance = kGold;
        me.number16 = 1000;
        GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
    }
    static sr::Ref<GameCore::UserData> Me()
    {
        return sr::As<GameCore::UserData>(GameCore::CurrentUser::get_Instance()->get_UserData().Get());
    }
    static int64_t Points() { return Me()->get_Number16(); }
    static MSG_GP_S_KIND_RES KindReply(int32_t kind, uint32_t amount)
    {
        MSG_GP_S_KIND_RES reply{};
        reply.ResultKind = kind;
        reply.First = 11;
        reply.Second = 12;
        reply.Third = 13;
        reply.Amount = amount;
        CopyText(reply.Text, u"奖励");
        return reply;
    }
    sr::Ref<HallClient> hall = HallClient::get_Instance();
};

TEST_F(Main136Test, KindRepliesOfKindOneChargeThePointsAndOfKindSixNever)
{
    hall->Dispatch(Record(136, 1, 0, KindReply(1, 100)));
    EXPECT_EQ(Points(), 900);
    EXPECT_EQ(Me()->get_Balance(), kGold) << "the gold in hand is not charged";
    EXPECT_EQ(Me()->get_SecondBalance(), 0) << "nor is the bank";
    hall->Dispatch(Record(136, 1, 0, KindReply(1, 0)));
    hall->Dispatch(Record(136, 1, 0, KindReply(6, 300)));
    EXPECT_EQ(Points(), 900);
    hall->Dispatch(Record(136, 1, 0, KindReply(3, 300)));
    hall->Dispatch(Record(136, 1, 0, std::array<uint8_t, 47>{}));
    events.Deliver();
    EXPECT_EQ(Points(), 900);
    EXPECT_EQ(Me()->get_Balance(), kGold);
    const sr::Vector<sr::Ref<KindResultEvent>> results = events.All<KindResultEvent>();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0]->Values, (std::vector<int64_t>{1, 13, 11, 12, 100}));
    EXPECT_EQ(events.TextsOf(results[0].Get()).text, u"奖励");
    EXPECT_EQ(results[1]->Values, (std::vector<int64_t>{1, 13, 11, 12, 0}));
    EXPECT_EQ(results[2]->Values, (std::vector<int64_t>{6, 13, 11, 12, 300}));
    EXPECT_EQ(results[3]->Values, (std::vector<int64_t>{3})) << "other kinds carry no data";

    // The amount is unsigned 32-bit: the largest one holds the 32-bit points at their lowest.
    hall->Dispatch(Record(136, 1, 0, KindReply(1, UINT32_MAX)));
    EXPECT_EQ(Points(), INT32_MIN);
}

TEST_F(Main136Test, NoteRepliesGiveTheirOutcomeByCode)
{
    for (const int32_t code : {1, 2, 0, 5})
        hall->Dispatch(Record(136, 3, 0, MSG_GP_S_NOTE_RES{0, code, 7, 8}));
    events.Deliver();
    const sr::Vector<sr::Ref<NoteResultEvent>> notes = events.All<NoteResultEvent>();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_TRUE(notes[0]->Flag);
    EXPECT_EQ(notes[0]->Values, (std::vector<int64_t>{7, 8}));
    EXPECT_FALSE(notes[1]->Flag);
    EXPECT_EQ(events.TextsOf(notes[1].Get()).text, HallClient::LogonResultText(30));
    EXPECT_FALSE(notes[2]->Flag);
    EXPECT_FALSE(events.TextsOf(notes[2].Get()).text.empty());
    EXPECT_FALSE(notes[3]->Flag);
    EXPECT_TRUE(events.TextsOf(notes[3].Get()).text.empty()) << "an unknown code has no message";
}

TEST_F(Main136Test, NumberListsOfTheOwnUserReplaceTheNumberTableAndOthersChangeNothing)
{
    MSG_GP_S_NUMBER_LISTS_RES lists{kOwnUser, {1, 2, 0, 4, 5}, {10, 20, 30, 40, 50}};
    hall->Dispatch(Record(136, 5, 0, lists));
    lists.UserId = kOwnUser + 1;
    lists.Second[0] = 99;
    hall->Dispatch(Record(136, 5, 0, lists));
    GameCore::GameCatalog* catalog = GameCore::GameCatalog::get_Instance();
    EXPECT_EQ(catalog->GetNumber(1), 10);
    EXPECT_EQ(catalog->GetNumber(5), 50);
    EXPECT_EQ(catalog->GetNumber(0), 0) << "a zero key is left out";
}

TEST_F(Main136Test, TheTwoServerMessagesPostTheirValues)
{
    hall->Dispatch(Record(136, 6, 0, MSG_GP_S_PUSH_SIX{{1, -2, 3, 4}}));
    hall->Dispatch(Record(136, 7, 0, MSG_GP_S_PUSH_SEVEN{{5, 6, 7, 8, -9}}));
    hall->Dispatch(Record(136, 6, 0, MSG_GP_S_PUSH_SEVEN{}));
    hall->Dispatch(Record(136, 7, 0, MSG_GP_S_PUSH_SIX{}));
    events.Deliver();
    ASSERT_EQ(events.Count<PushSixEvent>(), 1u);
    EXPECT_EQ(events.Last<PushSixEvent>()->Values, (std::vector<int64_t>{1, -2, 3, 4}));
    ASSERT_EQ(events.Count<PushSevenEvent>(), 1u);
    EXPECT_EQ(events.Last<PushSevenEvent>()->Values, (std::vector<int64_t>{5, 6, 7, 8, -9}));
}

TEST_F(Main136Test, ExchangeResultsGiveTheUserTheReportedBalances)
{
    // 136/7: a word not read, the points at 4 and the gold at 12, both 64-bit, low word first.
    const int64_t gold = 5'000'000'000;
    hall->Dispatch(Record(136, 7, 0, MSG_GP_S_PUSH_SEVEN{{9, 70, 0, int32_t(gold & 0xffffffff), int32_t(gold >> 32)}}));
    EXPECT_EQ(Me()->get_Balance(), gold);
    EXPECT_EQ(Points(), 70);
    // 136/6: the status, the 64-bit gold and the 32-bit points; only status 1 carries balances.
    hall->Dispatch(Record(136, 6, 0, MSG_GP_S_PUSH_SIX{{3, 11, 0, 12}}));
    hall->Dispatch(Record(136, 6, 0, MSG_GP_S_PUSH_SIX{{2, 11, 0, 12}}));
    EXPECT_EQ(Me()->get_Balance(), gold) << "a refused exchange changes nothing";
    EXPECT_EQ(Points(), 70);
    hall->Dispatch(Record(136, 6, 0, MSG_GP_S_PUSH_SIX{{1, 1234, 0, 55}}));
    EXPECT_EQ(Me()->get_Balance(), 1234);
    EXPECT_EQ(Points(), 55);
    // Points beyond 32 bits are held at the nearest end; a short record changes nothing.
    hall->Dispatch(Record(136, 7, 0, MSG_GP_S_PUSH_SEVEN{{0, 0, 1, 8, 0}}));
    EXPECT_EQ(Me()->get_Balance(), 8);
    EXPECT_EQ(Points(), INT32_MAX);
    hall->Dispatch(Record(136, 7, 0, MSG_GP_S_PUSH_SIX{{1, 99, 0, 99}}));
    EXPECT_EQ(Me()->get_Balance(), 8);
    events.Deliver();
    EXPECT_EQ(events.Count<PushSevenEvent>(), 2u);
    EXPECT_EQ(events.Count<PushSixEvent>(), 3u);
}

TEST_F(Main136Test, TheRequestsCarryTheirRecordsAndTooLongTextsSendNothing)
{
    MSG_GP_S_GAME_KIND kind{};
    kind.gameId = SignInScript::kKindId;
    CopyText(kind.gameName, u"Baccarat");
    GameCore::GameCatalog::get_Instance()->AddGame(GameCore::GameInfo::FromRecord(kind));
    // Ten characters of two code page 936 bytes each fill the note's 20 bytes, without a terminator.
    const std::u16string full(10, u'牌');
    std::string fullHex;
    for (int i = 0; i < 10; ++i)
        fullHex += "c5c6";
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                     Steps({Expect(136, 0, HexI32(kOwnUser) + HexI32(7) + HexText("Baccarat", 15)),
                            Expect(136, 2, HexI32(kOwnUser) + HexI32(20) + fullHex), Expect(136, 4, HexI32(kOwnUser)),
                            Expect(136, 6, HexI32(kOwnUser) + "fbffffffffffffff"),
                            Expect(136, 7, HexI32(kOwnUser) + "0000000001000000")}) +
                     "]}}}");
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    hall->SendKindRequest(7, SignInScript::kKindId + 1);
    hall->SendKindRequest(7, SignInScript::kKindId);
    hall->SendNote(full + u"a");
    hall->SendNote(full);
    hall->RequestNumberLists();
    hall->SendAmountRequest(6, -5);
    hall->SendAmountRequest(7, int64_t(1) << 32);
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(SentPairs(headers), (std::vector<std::string>{"136/0", "136/2", "136/4", "136/6", "136/7"}));
}
TEST_F(Main136Test, TheListRequestListensForItsReplyWhichIsPostedWholeAndOnlyAtItsSize)
{
    // The list reply as the scripted server sends it: value, text, four names, numbers, time.
    const int64_t fileTime = 133'000'000'000'000'000; // a date in 2022
    std::vector<std::string> reply = {I32(-7), Text(20, "list"), Text(50, "alpha"), Text(50, "beta"), Text(50, "gamma"),
                                      Text(50, "delta"), I32(1), I32(-2), I32(3), I32(1 << 30), I64(fileTime)};
    const std::vector<std::string> shorter(reply.begin(), reply.end() - 1);
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                     Steps({Expect(136, 8, HexI32(kOwnUser)),
                            Send({Message(136, 8, 0, Join(shorter, {Zeros(7)})), Message(136, 8, 0, reply)})}) +
                     "]}}}");
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    ListService::get_Instance().Request();
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<ListEvent>() == 1; }));
    hall->Close();
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(log.CountContaining("message length 247 differs from 248"), 1u);
    const MSG_GP_S_LIST_RES& list = events.Last<ListEvent>()->List;
    EXPECT_EQ(list.First, uint32_t(-7));
    EXPECT_STREQ(reinterpret_cast<const char*>(list.Text), "list");
    EXPECT_STREQ(reinterpret_cast<const char*>(list.Names[3]), "delta");
    EXPECT_EQ(list.Numbers[3], 1 << 30);
    EXPECT_EQ(list.FileTime, fileTime);
}
} // namespace
} // namespace GameHall::Testing
