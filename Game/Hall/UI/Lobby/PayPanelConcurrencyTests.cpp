// The payment flow's two threads: replies are read on their request's thread while the main
// thread goes on running frames, and only the main thread touches rows, tips, the panel and the
// hall client (run under ThreadSanitizer in the sanitizer tree).
#include "Game/Hall/UI/Lobby/PayPanelTestFixture.h"

namespace GameHall::UI
{
namespace
{
class PayConcurrencyTest : public PayPanelTest
{
};

// Lists and orders answered while the main thread keeps leaving and opening the product page and
// buying: every reply is read on its own thread and handed over, none changes a row or a tip there.
TEST_F(PayConcurrencyTest, RepliesReadOnTheirThreadsWhileTheMainThreadGoesOn)
{
    const std::string order =
        R"({"op":"create","account":"player01","price":"6","product":"11","channel":"微信支付","kind":"1"})";
    Serve({{ListPath(), "{}", ListReply({{"11", "6", "60", "coins.6", "", "1"}}), 200, 20},
           {PayPath(), order, R"({"status":"success","message":"ok","order":"O-1"})", 200, 10}});
    Open();
    for (int round = 0; round < 8; ++round)
    {
        Click(channelButtons[1].Get());
        if (round % 2)
        {
            Click(back.Get());
            ASSERT_TRUE(ListRequestEnded());
            continue;
        }
        ASSERT_TRUE(RunUntil([&] { return shop->Items().size() == 1; })) << round;
        const size_t paid = PayCalls().size();
        BuyRow(0);
        ASSERT_TRUE(RunUntil([&] { return PayCalls().size() == paid + 1; })) << round;
        Click(back.Get());
    }
    EXPECT_EQ(PayCalls().size(), 4u);
    EXPECT_EQ(RequestCount(ListPath()), 8u);
}
} // namespace
} // namespace GameHall::UI
