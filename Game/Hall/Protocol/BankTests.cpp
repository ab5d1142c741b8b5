// The hall's bank: its requests on the wire and its replies against the scripted hall server, and
// what each reply changes and posts.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include <algorithm>
#include <cstring>

#include "Game/Hall/Protocol/BankService.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"

namespace GameHall::Testing
{
namespace
{
constexpr int32_t kBankUser = SignInScript::kUserId;
constexpr int32_t kFriend = SignInScript::kOtherUserId;
// The two start balances add up to 1050, and a deposit or withdrawal must leave that sum as it is.
constexpr int64_t kStartGold = 1000;
constexpr int64_t kStartBank = 50;
const std::u16string kPassword = u"bank-secret-7";

// Spells out the 70 bytes of a move field by field (4 + 4 + 4 + 50 + 8) without using the struct,
// so a changed layout shows up as a mismatch at the peer.
std::string MoveHex(int32_t kind, const std::string& secret, int64_t amount)
{
    return HexI32(kind) + HexI32(kBankUser) + HexI32(0) + HexText(secret, 50) + HexI64(amount);
}

// A bank of its own for each test (the process-wide one keeps its token), over a signed-in user
// with both balances.
class BankTest : public HallFixture
{
protected:
    BankTest()
    {
        MSG_GP_S_ROOM_USER me{};
        me.userId = kBankUser;
        // The nickname is what a transfer sends as the sender's name; the scripted peer expects
        // "Nick" there.
        CopyText(me.nickName, u"Nick");
        me.balance = kStartGold;
        me.secondBalance = kStartBank;
        GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
    }
    // The reply handlers point at this test's bank without keeping it alive, so they come off the
    // hall client before the bank is dropped.
    ~BankTest() override { bank->Unregister(); }
    // Reads the current user anew on each call, so the balances compared are those the service has
    // just written.
    static sr::Ref<GameCore::IUserInfo> Me() { return GameCore::CurrentUser::get_Instance()->get_UserData(); }
    std::u16string MessageOf(const sr::Ref<GameCore::ResultEventBase>& event) { return events.TextsOf(event.Get()).message; }

    sr::Ref<HallClient> hall = HallClient::get_Instance();
    sr::Ref<BankService> bank = sr::New<BankService>();
};

TEST_F(BankTest, TheBankOverTheScriptedHall)
{
    const std::string digest = GamePlatform::Md5HexGbk(kPassword);
    // The script is one ordered list of requests and answers. Calls that must send nothing have no
    // step in it, and a request sent by mistake would meet the wrong one.
    PeerProcess peer(
        "{\"listeners\":{\"hall\":{\"connections\":[" +
        Steps({// Before the bank was opened a deposit carries 50 zero bytes; the reply moves its own amount.
               Expect(121, 23, MoveHex(2, "", 30)),
               Send({Message(121, 23, 0, {I32(2), I32(kBankUser), I32(0), Zeros(50), I64(100)})}),
               Expect(121, 23, MoveHex(2, "", 40)), Send({Message(121, 23, 0, {Zeros(71)})}),
               // An opening reply longer than its record is read for its first 74 bytes.
               Expect(121, 21, ""),
               Send({Message(121, 21, 0, {I32(0), I64(777), I64(888), Text(50, "token-1"), I32(5), Zeros(6)})}),
               Expect(121, 23, MoveHex(2, "token-1", 5)), Expect(121, 23, MoveHex(1, digest, 6)),
               Expect(121, 24,
                      HexI32(kBankUser) + HexI32(kFriend) + HexI64(7) + HexI64(0) + HexI32(0) + HexText(digest, 50) +
                          HexText("Nick", 50) + HexText("Friend", 50) + "01" + HexI32(0)),
               Expect(121, 28, HexI32(kBankUser) + HexText(digest, 50) + HexText(GamePlatform::Md5HexGbk(u"new-secret"), 50)),
               Expect(121, 25, "")}) +
        "]}}}");
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));

    // Amounts of 0 or less send nothing.
    bank->Deposit(0);
    bank->Withdraw(-3, kPassword);
    // With amount 0 the transfer ends before a record is built, so the receiver and the password
    // do not matter.
    bank->Transfer(u"Friend", kFriend, true, kPassword, 0);
    EXPECT_EQ(log.CountContaining("no deposit of 0"), 1u);
    EXPECT_EQ(log.CountContaining("no withdrawal of -3"), 1u);

    bank->Deposit(30);
    // The handler runs while the queue is pumped, so the balances can be compared only once the
    // event has arrived.
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<BankMoveEvent>() == 1; }));
    EXPECT_TRUE(events.Last<BankMoveEvent>()->Success);
    // 30 was asked for but the reply says 100, and the reply counts: 1000 becomes 900 and the
    // bank's 50 becomes 150.
    EXPECT_EQ(Me()->get_Balance(), kStartGold - 100);
    EXPECT_EQ(Me()->get_SecondBalance(), kStartBank + 100);

    // The second deposit keeps the first registration; its 71-byte reply is dropped.
    bank->Deposit(40);
    // A dropped reply posts no event, so the wait is on its log line. The expectations after it
    // would otherwise run before the reply came in.
    ASSERT_TRUE(PumpUntil(events, [&] { return log.CountContaining("message length 71 differs from 70") == 1; }));
    EXPECT_EQ(events.Count<BankMoveEvent>(), 1u);
    EXPECT_EQ(Me()->get_Balance(), kStartGold - 100);
    EXPECT_EQ(log.CountContaining("registered (121, 23)"), 1u);
    EXPECT_EQ(log.CountContaining("(121, 23) has a handler already"), 1u);

    bank->Transfer(u"Me", kBankUser, true, kPassword, 10);
    EXPECT_EQ(log.CountContaining("no transfer by id to the user's own id"), 1u);

    bank->RequestInfo();
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<BankInfoEvent>() == 1; }));
    EXPECT_TRUE(events.Last<BankInfoEvent>()->Success);
    EXPECT_TRUE(bank->Opened);
    EXPECT_EQ(bank->InfoValue, 5);
    // The reply has the bank's gold ahead of the carried gold: 777 goes to the second balance and
    // 888 to the first. Both replace the old figures and are not added to them.
    EXPECT_EQ(Me()->get_SecondBalance(), 777);
    EXPECT_EQ(Me()->get_Balance(), 888);

    // After the opening the same call carries "token-1" where the first deposits had zeros; the
    // withdrawal next to it carries the password's digest in the same field.
    bank->Deposit(5);
    bank->Withdraw(6, kPassword);
    bank->Transfer(u"Friend", kFriend, true, kPassword, 7);
    bank->ChangePassword(kPassword, u"new-secret");
    bank->RequestRecords();
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    // Eight requests arrive out of twelve calls. The three with amounts of 0 or less and the
    // transfer to the user's own id are missing.
    EXPECT_EQ(SentPairs(headers), (std::vector<std::string>{"121/23", "121/23", "121/21", "121/23", "121/23", "121/24", "121/28", "121/25"}));
    // Neither the password nor its digest enters a log line.
    for (const GamePlatform::LogRecorder::Line& line : log.Lines())
    {
        EXPECT_EQ(line.text.find(sr::Utf16ToUtf8(kPassword)), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(digest), std::string::npos) << line.text;
    }
}

struct MoveCase
{
    const char* name;
    int32_t param;
    std::vector<uint8_t> payload;
    // The bank's expected balance is not listed, as it follows from this one through the constant
    // sum.
    int64_t goldAfter;
    int events;   // BankMoveEvent posted: 0 or 1
    bool success; // of the event
};

std::vector<uint8_t> MovePayload(int32_t kind, int64_t amount)
{
    MSG_GP_BANK_MOVE move{kind, kBankUser, 0, {}, amount};
    std::vector<uint8_t> bytes(sizeof move);
    // The struct is packed, so its bytes in memory are the wire's bytes and can be copied as they
    // stand.
    std::memcpy(bytes.data(), &move, sizeof move);
    return bytes;
}

// The handler is called directly, without a connection. With param 0 the payload decides; with any
// other param the payload is empty and the param decides.
TEST_F(BankTest, MoveRepliesCountTheReplysKindAndAmountAndFailuresPostByParam)
{
    const MoveCase cases[] = {
        {"withdrawal", 0, MovePayload(1, 20), kStartGold + 20, 1, true},
        {"deposit", 0, MovePayload(2, 20), kStartGold - 20, 1, true},
        {"other kind", 0, MovePayload(3, 20), kStartGold, 0, false},
        {"one byte long", 0, [] { auto p = MovePayload(2, 20); p.push_back(0); return p; }(), kStartGold, 0, false},
        {"no payload", 0, {}, kStartGold, 0, false},
        {"refused 1", 1, {}, kStartGold, 1, false},
        {"refused 2", 2, {}, kStartGold, 1, false},
        {"refused 4", 4, {}, kStartGold, 1, false},
        {"refused 5", 5, {}, kStartGold, 1, false},
        {"param 3", 3, {}, kStartGold, 0, false},
        {"param 6", 6, {}, kStartGold, 0, false},
    };
    std::vector<std::u16string> failureTexts;
    for (const MoveCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both balances are reset for each case, so a row's expected gold does not depend on the
        // rows before it.
        Me()->set_Balance(kStartGold);
        Me()->set_SecondBalance(kStartBank);
        events.Clear();
        bank->OnMoveResult(c.payload.empty() ? GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 121, 23, c.param, 0}, {})
                                             : WithPayload(121, 23, c.param, c.payload));
        events.Deliver();
        EXPECT_EQ(Me()->get_Balance(), c.goldAfter);
        // For the withdrawal of 20 this is 50 + 1000 - 1020 = 30, and for the deposit 50 + 1000 -
        // 980 = 70. Rows that change nothing give 50.
        EXPECT_EQ(Me()->get_SecondBalance(), kStartBank + kStartGold - c.goldAfter);
        // A fatal check, because the lines below read the last event and need it to exist.
        ASSERT_EQ(events.Count<BankMoveEvent>(), static_cast<size_t>(c.events));
        if (c.events == 1)
        {
            EXPECT_EQ(events.Last<BankMoveEvent>()->Success, c.success);
            EXPECT_FALSE(MessageOf(events.Last<BankMoveEvent>()).empty());
            if (!c.success)
                failureTexts.push_back(MessageOf(events.Last<BankMoveEvent>()));
        }
    }
    // Each refusal has a text of its own.
    std::sort(failureTexts.begin(), failureTexts.end());
    // In a sorted list equal texts stand side by side, so `unique` returns the end only if the
    // four refusals all differ.
    EXPECT_EQ(std::unique(failureTexts.begin(), failureTexts.end()), failureTexts.end());
    EXPECT_EQ(log.CountContaining("bank move reply 3 is not shown"), 1u);
    EXPECT_EQ(log.CountContaining("bank move reply 6 is not shown"), 1u);
}

TEST_F(BankTest, TransferRepliesLowerTheBankOnlyWhenDoneAndFormatTheirTexts)
{
    MSG_GP_BANK_TRANSFER reply{};
    reply.SenderId = kBankUser;
    reply.TargetId = kFriend;
    reply.Amount = 30;
    // Too large for 32 bits, so a figure cut down on its way into the text would not match.
    reply.Figure = 4'000'000'000;
    CopyText(reply.TargetName, u"朋友");
    // Clears, handles and delivers one reply, so the event returned belongs to this param; it is
    // null if nothing was posted.
    const auto post = [&](int32_t param) {
        events.Clear();
        bank->OnTransferResult(Record(121, 24, param, reply));
        events.Deliver();
        return events.Last<BankTransferEvent>();
    };
    const sr::Ref<BankTransferEvent> done = post(2);
    ASSERT_NE(done, nullptr);
    EXPECT_TRUE(done->Success);
    EXPECT_EQ(MessageOf(done), u"已向 朋友（ID 5151）转出 30，4000000000");
    // The figure of four thousand million is only shown; the amount of 30 is what leaves the bank,
    // 50 - 30 = 20.
    EXPECT_EQ(Me()->get_SecondBalance(), kStartBank - 30);
    // A done transfer of another sender still lowers the bank, with an empty text.
    reply.SenderId = kFriend;
    const sr::Ref<BankTransferEvent> other = post(2);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->Success);
    EXPECT_TRUE(MessageOf(other).empty());
    // The second amount is taken off as well and the balance falls to 50 - 60 = -10; the service
    // sets no lower bound.
    EXPECT_EQ(Me()->get_SecondBalance(), kStartBank - 60);

    std::vector<std::u16string> texts;
    // The order fixes the indexes used below: 4, 5 and 6 are params 6, 7 and 8, whose texts carry
    // the figure, while 7 and 8 are params 0 and 11, which fall to the default.
    for (const int32_t param : {3, 4, 5, 9, 6, 7, 8, 0, 11})
    {
        const sr::Ref<BankTransferEvent> refused = post(param);
        ASSERT_NE(refused, nullptr) << param;
        EXPECT_FALSE(refused->Success);
        texts.push_back(MessageOf(refused));
    }
    EXPECT_EQ(Me()->get_SecondBalance(), kStartBank - 60);
    for (const size_t formatted : {4u, 5u, 6u})
        EXPECT_NE(texts[formatted].find(u"4000000000"), std::u16string::npos) << formatted;
    // Param 8 also shows the amount. The digits "30" do not occur in 4000000000, so they can only
    // come from there.
    EXPECT_NE(texts[6].find(u"30"), std::u16string::npos);
    EXPECT_EQ(texts[7], texts[8]) << "every other value has the one fixed text";
    // The last text equals the one before it by design, so it stays out of the sort; the remaining
    // eight must all differ.
    std::sort(texts.begin(), texts.end() - 1);
    EXPECT_EQ(std::unique(texts.begin(), texts.end() - 1), texts.end() - 1);

    // A reply of the wrong size posts nothing, whatever its param.
    events.Clear();
    // One byte short of the 183. Param 2 would mean done, so the unchanged balance shows that the
    // size is checked first.
    bank->OnTransferResult(WithPayload(121, 24, 2, std::vector<uint8_t>(sizeof reply - 1)));
    events.Deliver();
    EXPECT_EQ(events.Count<BankTransferEvent>(), 0u);
    EXPECT_EQ(Me()->get_SecondBalance(), kStartBank - 60);
}

TEST_F(BankTest, OpeningRefusalsCarryWhetherTheBankWasOpenedAndShortRepliesChangeNothing)
{
    const GamePlatform::NetMessage refused(GamePlatform::MessageHeader{0, 121, 21, 2, 0}, {});
    bank->OnInfo(refused);
    // 73 bytes instead of 74: the reply is not decoded and posts nothing, which leaves three
    // events for the four replies.
    bank->OnInfo(WithPayload(121, 21, 0, std::vector<uint8_t>(sizeof(MSG_GP_S_BANK_INFO_RES) - 1, 0x11)));
    EXPECT_FALSE(bank->Opened);
    EXPECT_EQ(Me()->get_Balance(), kStartGold);
    MSG_GP_S_BANK_INFO_RES info{};
    info.BankGold = 1;
    info.Gold = 2;
    // Fills the token to its last byte without a terminator; all 50 bytes have to be kept, not a
    // text that ends at a zero.
    std::memset(info.Token, 'k', sizeof info.Token);
    info.Value = -9;
    bank->OnInfo(Record(121, 21, 0, info));
    bank->OnInfo(refused);
    events.Deliver();
    const sr::Vector<sr::Ref<BankInfoEvent>> posted = events.All<BankInfoEvent>();
    ASSERT_EQ(posted.size(), 3u);
    EXPECT_FALSE(posted[0]->Success);
    EXPECT_TRUE(posted[1]->Success);
    EXPECT_TRUE(posted[2]->Success) << "a refusal after an opening carries true";
    EXPECT_EQ(MessageOf(posted[0]), MessageOf(posted[2]));
    EXPECT_EQ(bank->InfoValue, -9);
    EXPECT_EQ(std::string(bank->Token.begin(), bank->Token.end()), std::string(50, 'k'));
    EXPECT_EQ(Me()->get_SecondBalance(), 1);
    EXPECT_EQ(Me()->get_Balance(), 2);
}

TEST_F(BankTest, PasswordRecordAndUnregisterPaths)
{
    // Params 1 and 2 post success with a text each, 0 and 3 post nothing, so two events are
    // expected from four replies.
    for (const int32_t param : {1, 2, 0, 3})
        bank->OnPasswordResult(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 121, 28, param, 0}, {}));
    events.Deliver();
    const sr::Vector<sr::Ref<BankPasswordEvent>> changed = events.All<BankPasswordEvent>();
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_TRUE(changed[0]->Success && changed[1]->Success);
    EXPECT_NE(MessageOf(changed[0]), MessageOf(changed[1]));

    // Records are only checked to be whole: two pass, one and a half give an error line, and any
    // other param is not read.
    const size_t size = sizeof(MSG_GP_S_BANK_RECORD);
    bank->OnRecords(WithPayload(121, 25, 1, std::vector<uint8_t>(2 * size)));
    bank->OnRecords(WithPayload(121, 25, 1, std::vector<uint8_t>(size + size / 2)));
    bank->OnRecords(WithPayload(121, 25, 0, std::vector<uint8_t>(size / 2)));
    EXPECT_EQ(log.CountContaining("2 bank records"), 1u);
    // The one error comes from the record and a half. The half record sent with param 0 would give
    // a second one if it were decoded.
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);

    // Each request registers its reply's handler; unregistering takes the five off in order.
    bank->RequestInfo();
    // By name this time: the flag stays 0 and the check against the user's own id is not made.
    bank->Transfer(u"Friend", kFriend, false, kPassword, 1);
    bank->RequestRecords();
    bank->Deposit(1);
    bank->ChangePassword(kPassword, u"new-secret");
    // Drops the lines logged by the registrations, so what is collected next comes from
    // `Unregister`.
    log.Clear();
    bank->Unregister();
    std::vector<std::string> removed;
    for (const GamePlatform::LogRecorder::Line& line : log.Lines())
        if (line.text.rfind("unregistered ", 0) == 0)
            removed.push_back(line.text);
    // The order is that of the list in `Unregister`, not of the requests above, where the deposit
    // (23) came fourth and here also follows 25.
    EXPECT_EQ(removed, (std::vector<std::string>{"unregistered (121, 21)", "unregistered (121, 24)", "unregistered (121, 25)",
                                                 "unregistered (121, 23)", "unregistered (121, 28)"}));
}
} // namespace
} // namespace GameHall::Testing
