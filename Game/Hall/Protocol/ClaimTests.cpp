// The hall's claims: the offers they keep and post, the claims and flag requests on the wire
// against the scripted hall server, and the pairs they take off the hall client.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include <cstring>

#include "Game/Hall/Protocol/ClaimHandler.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"

namespace GameHall::Testing
{
namespace
{
constexpr int32_t kClaimUser = SignInScript::kUserId;

std::vector<uint8_t> OfferBytes(int32_t number, uint8_t available, int64_t amount, int32_t kind)
{
    const MSG_GP_S_CLAIM_OFFER_RES offer{number, available, amount, kind};
    std::vector<uint8_t> bytes(sizeof offer);
    std::memcpy(bytes.data(), &offer, sizeof offer);
    return bytes;
}

// A handler of its own for each test, registered on the test's hall client.
class ClaimTest : public HallFixture
{
protected:
    ClaimTest()
    {
        MSG_GP_S_ROOM_USER me{};
        me.userId = kClaimUser;
        GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
    }
    ~ClaimTest() override { claims->Unregister(); }

    sr::Ref<HallClient> hall = HallClient::get_Instance();
    sr::Ref<ClaimHandler> claims = sr::New<ClaimHandler>();
};

TEST_F(ClaimTest, BothOfferSubsKeepAndPostTheOfferOfTheirKindAndOnlySeventeenBytesAreRead)
{
    struct Seen
    {
        std::vector<std::string> one, two;
        int64_t amountOne = 0, amountTwo = 0;
        bool operator==(const Seen&) const = default;
    };
    const auto feed = [&](int32_t sub) {
        events.Clear();
        std::vector<uint8_t> longer = OfferBytes(1, 1, 50, 1);
        longer.push_back(0);
        hall->Dispatch(WithPayload(144, sub, 0, std::vector<uint8_t>(16, 1)));
        hall->Dispatch(WithPayload(144, sub, 0, longer));
        hall->Dispatch(WithPayload(144, sub, 0, OfferBytes(7, 1, int64_t(1) << 33, 1)));
        // Not available: kept and posted all the same.
        hall->Dispatch(WithPayload(144, sub, 0, OfferBytes(8, 0, -3, 2)));
        hall->Dispatch(WithPayload(144, sub, 0, OfferBytes(9, 1, 99, 3)));
        events.Deliver();
        Seen seen{{}, {}, claims->AmountOne, claims->AmountTwo};
        for (const auto& event : events.All<ClaimOfferOneEvent>())
            seen.one.push_back(std::to_string(event->Number) + " " + std::to_string(event->Flag) + " " + std::to_string(event->Value));
        for (const auto& event : events.All<ClaimOfferTwoEvent>())
            seen.two.push_back(std::to_string(event->Number) + " " + std::to_string(event->Flag) + " " + std::to_string(event->Value));
        return seen;
    };
    const Seen second = feed(2);
    EXPECT_EQ(second.one, (std::vector<std::string>{"7 1 8589934592"}));
    EXPECT_EQ(second.two, (std::vector<std::string>{"8 0 -3"}));
    EXPECT_EQ(second.amountOne, int64_t(1) << 33);
    EXPECT_EQ(second.amountTwo, -3);
    EXPECT_EQ(log.CountContaining("message length 16 differs from 17"), 1u);
    EXPECT_EQ(log.CountContaining("message length 18 differs from 17"), 1u);
    claims->AmountOne = claims->AmountTwo = 0;
    EXPECT_EQ(feed(3), second);
}

TEST_F(ClaimTest, TheThirdOfferIsCopiedWholeAndTheFlagRepliesPostTheirFlags)
{
    const MSG_GP_S_CLAIM_OFFER_EX_RES offer{1, 2, 1, 3, 4, -(int64_t(1) << 40)};
    hall->Dispatch(Record(143, 1, 0, offer));
    hall->Dispatch(WithPayload(143, 1, 0, std::vector<uint8_t>(27)));
    hall->Dispatch(Record(144, 4, 0, MSG_GP_CLAIM_FLAG{kClaimUser, 1}));
    hall->Dispatch(Record(144, 4, 0, MSG_GP_CLAIM_FLAG{kClaimUser, 0}));
    hall->Dispatch(Record(143, 2, 0, MSG_GP_CLAIM_FLAG_EX{kClaimUser, 1}));
    hall->Dispatch(WithPayload(143, 2, 0, std::vector<uint8_t>(4)));
    events.Deliver();
    ASSERT_EQ(events.Count<ClaimOfferExEvent>(), 1u);
    EXPECT_EQ(std::memcmp(events.Last<ClaimOfferExEvent>()->Record.data(), &offer, sizeof offer), 0);
    EXPECT_EQ(claims->AmountEx, -(int64_t(1) << 40));
    const sr::Vector<sr::Ref<ClaimFlagEvent>> flags = events.All<ClaimFlagEvent>();
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_TRUE(flags[0]->Flag);
    EXPECT_FALSE(flags[1]->Flag);
    ASSERT_EQ(events.Count<ClaimFlagExEvent>(), 1u);
    EXPECT_TRUE(events.Last<ClaimFlagExEvent>()->Flag);
    EXPECT_EQ(events.Last<ClaimFlagExEvent>()->Values, (std::vector<int64_t>{kClaimUser}));
}

TEST_F(ClaimTest, ClaimsCarryTheLastOfferOfTheirKindAndFlagsGoByType)
{
    const auto claim = [](int32_t type, int64_t amount) {
        return Expect(144, 1, HexI32(kClaimUser) + HexI32(type) + HexI64(amount));
    };
    const std::string flag = HexI32(kClaimUser) + "01";
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                     Steps({Expect(144, 0, HexI32(kClaimUser)), claim(3, 0), claim(2, 70), claim(3, 10), claim(3, 10),
                            claim(3, 20), claim(9, 0), Expect(144, 4, flag), Expect(144, 4, flag), Expect(143, 2, flag)}) +
                     "]}}}");
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    claims->SendQuery();
    claims->SendClaim(3, 1); // before any offer
    hall->Dispatch(WithPayload(144, 2, 0, OfferBytes(0, 1, 10, 1)));
    hall->Dispatch(WithPayload(144, 3, 0, OfferBytes(0, 1, 20, 2)));
    hall->Dispatch(Record(143, 1, 0, MSG_GP_S_CLAIM_OFFER_EX_RES{0, 0, 1, 0, 0, 70}));
    claims->SendClaim(2, 0);
    claims->SendClaim(3, 1);
    claims->SendClaim(3, 7);
    claims->SendClaim(3, 2);
    claims->SendClaim(9, 2);
    for (const int32_t type : {0, 1, 2, 3, -1})
        claims->SendFlag(type);
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(SentPairs(headers), (std::vector<std::string>{"144/0", "144/1", "144/1", "144/1", "144/1", "144/1", "144/1",
                                                           "144/4", "144/4", "143/2"}));
}

TEST_F(ClaimTest, UnregisteringTakesTheEightPairsOffInOrder)
{
    log.Clear();
    claims->Unregister();
    std::vector<std::string> pairs;
    for (const GamePlatform::LogRecorder::Line& line : log.Lines())
        if (line.tag == "HandlerRegistry")
            pairs.push_back(line.text);
    EXPECT_EQ(pairs, (std::vector<std::string>{"(144, 0) had no handler to unregister", "(144, 1) had no handler to unregister",
                                              "unregistered (144, 2)", "unregistered (144, 3)", "unregistered (144, 4)",
                                              "(143, 0) had no handler to unregister", "unregistered (143, 1)",
                                              "unregistered (143, 2)"}));
    hall->Dispatch(WithPayload(144, 2, 0, OfferBytes(0, 1, 10, 1)));
    events.Deliver();
    EXPECT_EQ(events.Count<ClaimOfferOneEvent>(), 0u);
    EXPECT_EQ(claims->AmountOne, 0);
}
} // namespace
} // namespace GameHall::Testing
