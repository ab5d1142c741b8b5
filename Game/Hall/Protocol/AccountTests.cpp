// The hall's account services: what their replies post or hand to the panel's listeners, the
// two-form request's outcomes, and the requests on the wire against the scripted hall server.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include <cstring>

#include "Game/Hall/Protocol/AccountRecords.h"
#include "Game/Hall/Protocol/AccountService.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"

namespace GameHall::Testing
{
namespace
{
// The tests below expect this id as the first field of the password change and the submission, so
// it must be the id the fixture signs in.
constexpr int32_t kAccountUser = SignInScript::kUserId;

// A service of its own for each test, registered on the test's hall client.
class AccountTest : public HallFixture
{
protected:
    // Members are initialised before this body runs, in declaration order: the hall client first,
    // then the service that registers its handlers on it. The user signed in here is the one whose
    // id the requests carry.
    AccountTest()
    {
        MSG_GP_S_ROOM_USER me{};
        me.userId = kAccountUser;
        GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
    }
    // The destructor body runs while both members still exist, so the service can take its
    // handlers off the hall client before its own reference is dropped.
    ~AccountTest() override { account->Release(); }

    sr::Ref<HallClient> hall = HallClient::get_Instance();
    sr::Ref<AccountService> account = sr::New<AccountService>();
};

// Replies go straight into the hall client's dispatch with no connection. What they post waits in
// the queue until `Deliver`, so the counts are taken after it.
TEST_F(AccountTest, PasswordRepliesPostTheirSubWhateverTheirPayloadAndLookupsTheirForm)
{
    // Payloads of 0, 3 and 200 bytes show that the password reply is judged by its sub alone: 6
    // gives false, 5 gives true.
    hall->Dispatch(WithPayload(115, 6, 0, {}));
    hall->Dispatch(WithPayload(115, 6, 0, std::vector<uint8_t>(3, 1)));
    hall->Dispatch(WithPayload(115, 5, 0, std::vector<uint8_t>(200, 0)));
    MSG_GP_LOOKUP found{};
    found.Number = 777;
    CopyText(found.Name, u"玩家");
    // Form 1 makes the number the answer: the event carries 777 with `Success` false, and the name
    // that also stands in the record is left out of it.
    found.Form = 1;
    hall->Dispatch(Record(115, 10, 0, found));
    // The record still holds 777, yet with form 0 the event's `Number` is 0 and its message is the
    // name. The form, not the presence of a value, picks the field.
    found.Form = 0;
    hall->Dispatch(Record(115, 10, 0, found));
    // The record takes 4 + 61 + 2 = 67 bytes. One byte less is dropped with a log line, which is
    // why only two look-up events follow from three replies.
    hall->Dispatch(WithPayload(115, 10, 0, std::vector<uint8_t>(66, 0)));
    events.Deliver();
    const auto passwords = events.All<PasswordResultEvent>();
    ASSERT_EQ(passwords.size(), 3u);
    EXPECT_FALSE(passwords[0]->Success);
    EXPECT_FALSE(passwords[1]->Success);
    EXPECT_TRUE(passwords[2]->Success);
    const auto lookups = events.All<LookupResultEvent>();
    ASSERT_EQ(lookups.size(), 2u);
    EXPECT_FALSE(lookups[0]->Success) << "form 1: the number is the answer";
    EXPECT_EQ(lookups[0]->Number, 777);
    EXPECT_TRUE(events.TextsOf(lookups[0].Get()).message.empty());
    EXPECT_TRUE(lookups[1]->Success);
    EXPECT_EQ(lookups[1]->Number, 0);
    EXPECT_EQ(events.TextsOf(lookups[1].Get()).message, u"玩家");
    EXPECT_EQ(log.CountContaining("message length 66 differs from 67"), 1u);
}

TEST_F(AccountTest, TheTwoTextRepliesReachTheirListenersOrOnlyTheLog)
{
    std::vector<bool> done;
    std::vector<std::u16string> texts;
    MSG_GP_TEXT_QUERY reply{};
    CopyText(reply.First, u"first");
    CopyText(reply.Second, u"second");
    CopyText(reply.Answer, u"答案");
    // No listener is set yet, so this reply must not appear in `done` later on.
    hall->Dispatch(Record(112, 1, 0, MSG_GP_S_SUBMIT_RES{1, 2}));
    hall->Dispatch(Record(117, 1, 0, reply));
    EXPECT_EQ(log.CountContaining("no listener for the text reply 答案"), 1u);
    account->SetOnDone([&](bool ok) { done.push_back(ok); });
    account->SetOnText([&](const std::u16string& text) { texts.push_back(text); });
    hall->Dispatch(Record(112, 1, 0, MSG_GP_S_SUBMIT_RES{1, 2}));
    hall->Dispatch(Record(112, 1, 0, MSG_GP_S_SUBMIT_RES{0, 2}));
    // The submit reply is two 64-bit values, 16 bytes in all. These 15 zero bytes are dropped
    // before their first value could count as a refusal, so `done` keeps two entries.
    hall->Dispatch(WithPayload(112, 1, 0, std::vector<uint8_t>(15, 0)));
    hall->Dispatch(Record(117, 1, 0, reply));
    // Handed on other ids, the handlers only log them.
    account->OnSubmitReply(Record(112, 2, 0, MSG_GP_S_SUBMIT_RES{}));
    account->OnTextReply(Record(117, 9, 0, reply));
    EXPECT_EQ(done, (std::vector<bool>{true, false})) << "a first value of 0 is the hall's refusal";
    // One refusal is logged, from the dispatched reply {0, 2}. The all-zero record handed over on
    // 112/2 adds none, because the handler checks the ids before it reads the values.
    EXPECT_EQ(log.CountContaining("submit reply: refused"), 1u);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"答案"}));
    // Both 117/1 replies are logged, the one before a listener was set and the one after. The
    // 117/9 message does not reach this line.
    EXPECT_EQ(log.CountContaining("text reply first second"), 2u);
    EXPECT_EQ(log.CountContaining("submit reply on 112/2 is not read"), 1u);
    EXPECT_EQ(log.CountContaining("text reply on 117/9 is not read"), 1u);

    // Released, the service hears no reply and calls no listener.
    account->Release();
    EXPECT_FALSE(account->OnDone);
    // These two replies would add a third entry to `done` and one password event if a handler were
    // still registered.
    hall->Dispatch(Record(112, 1, 0, MSG_GP_S_SUBMIT_RES{1, 2}));
    hall->Dispatch(WithPayload(115, 5, 0, {}));
    events.Deliver();
    EXPECT_EQ(done.size(), 2u);
    EXPECT_EQ(events.Count<PasswordResultEvent>(), 0u);
}

// The outcome of a form reply stands in the header's param and the payload is empty. Param 0 is
// success, and each other value tried is a failure.
TEST_F(AccountTest, FormRepliesPostTheirOutcomeByParam)
{
    hall->SendFormOne(u"form"); // registers the reply's handler; unconnected, nothing leaves
    const std::pair<int32_t, bool> cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {7, false}};
    std::vector<std::u16string> messages;
    for (const auto& [param, ok] : cases)
    {
        // Clearing first makes `Last` speak for this param only; a reply that posted nothing would
        // otherwise be hidden by the previous event.
        events.Clear();
        hall->Dispatch(WithPayload(138, 1, param, {}));
        events.Deliver();
        const auto result = events.Last<GameCore::HallResultEvent>();
        ASSERT_NE(result, nullptr) << param;
        EXPECT_EQ(result->Success, ok) << param;
        messages.push_back(events.TextsOf(result.Get()).message);
    }
    // The first four cases have their param as index, so this is param 2, which shares its wording
    // with sign-in result 30. Index 4 is param 7.
    EXPECT_EQ(messages[2], HallClient::LogonResultText(30));
    EXPECT_TRUE(messages[4].empty()) << "an unknown param has no message";
    for (size_t i : {0, 1, 3})
        EXPECT_FALSE(messages[i].empty()) << i;
    EXPECT_NE(messages[1], messages[3]);
}

// The peer compares requests in order, so one that should have been held back would show up as a
// mismatch at the next expected step.
TEST_F(AccountTest, TheRequestsCarryTheirRecordsAndTextsThatDoNotFitSendNothing)
{
    // 61 characters fill the name field to its last byte, with no room for a terminator, and are
    // still sent. The 62 tried first are one too many.
    const std::string name61(61, 'n');
    const std::string oldDigest = GamePlatform::Md5HexGbk(u"old-secret");
    const std::string newDigest = GamePlatform::Md5HexGbk(u"new-secret");
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                     Steps({Expect(115, 10, HexI32(0) + HexText(name61, 61) + "0100"),
                            Expect(115, 10, HexI32(-9) + HexText("", 61) + "0000"),
                            Expect(115, 3, HexI32(kAccountUser) + HexText("KolviHall", 24) +
                                               HexText(oldDigest, 80) + HexText(newDigest, 80)),
                            Expect(112, 1, HexI32(kAccountUser) + HexI32(5) + HexText("submitted", 50)),
                            Expect(117, 1, HexText("first", 61) + HexText("second", 50) + HexText("", 36) + HexI32(4)),
                            Expect(113, 1, ""),
                            Expect(138, 1, HexText("", 64) + HexI32(1) + HexText("one", 100)),
                            Expect(138, 1, HexText("a", 64) + HexI32(2) + HexText("b", 100))}) +
                     "]}}}");
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    account->LookupByName(std::u16string(62, u'n'));
    account->LookupByName(std::u16string(name61.begin(), name61.end()));
    account->LookupByNumber(-9);
    account->ChangePassword(u"old-secret", u"new-secret");
    // The text field holds 50 bytes, so 51 characters send nothing, and the next call's
    // "submitted" is the first 112/1 the peer sees.
    account->Submit(5, std::u16string(51, u's'));
    account->Submit(5, u"submitted");
    // The arguments come second text first, while the record on the wire starts with "first".
    account->SendTextQuery(u"second", u"first");
    account->SendNotice(31337);
    hall->SendFormOne(u"one");
    // The second text's field holds 100 bytes; 101 characters keep the whole request back,
    // although the first text fits.
    hall->SendFormTwo(u"a", std::u16string(101, u'b'));
    hall->SendFormTwo(u"a", u"b");
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    // The streamed part is evaluated only when the expectation fails, so `front` is not called on
    // an empty list.
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(SentPairs(headers),
              (std::vector<std::string>{"115/10", "115/10", "115/3", "112/1", "117/1", "113/1", "138/1", "138/1"}));
    EXPECT_EQ(log.CountContaining("notice 31337"), 1u);
    for (const std::string& secret : {std::string("old-secret"), std::string("new-secret"), oldDigest, newDigest})
        EXPECT_EQ(log.CountContaining(secret), 0u) << "no password or digest is logged";
}

TEST_F(AccountTest, TheHallsSubmitVerdictReachesThePanelFromTheWire)
{
    // A refused unbind, then a done bind, as the scripted hall answers them.
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                     Steps({Expect(112, 1, HexI32(kAccountUser) + HexI32(0) + HexText("13800138000", 50)),
                            Send({Message(112, 1, 0, {I64(0), I64(0)})}),
                            Expect(112, 1, HexI32(kAccountUser) + HexI32(1) + HexText("13800138000", 50)),
                            Send({Message(112, 1, 0, {I64(1), I64(0)})})}) +
                     "]}}}");
    std::vector<bool> done;
    account->SetOnDone([&](bool ok) { done.push_back(ok); });
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    // Each submission waits for its verdict before the next goes out, which ties the order in
    // `done` to the order of the requests: first value 0 gives false, then 1 gives true.
    account->Submit(0, u"13800138000");
    ASSERT_TRUE(PumpUntil(events, [&] { return done.size() == 1; }));
    account->Submit(1, u"13800138000");
    ASSERT_TRUE(PumpUntil(events, [&] { return done.size() == 2; }));
    hall->Close();
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(done, (std::vector<bool>{false, true}));
}
} // namespace
} // namespace GameHall::Testing
