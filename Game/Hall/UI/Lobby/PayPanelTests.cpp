// The payment dialog in the running engine: the channel and product pages, a WeChat purchase from
// the buy button to the refreshed gold against the scripted web and hall servers, the channels'
// native types and notify paths, the App Store's receipt check, the web payment of the desktop
// platforms and every failure of the order and its confirmation.
#include "Game/Hall/UI/Lobby/PayPanelTestFixture.h"

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameHall::UI
{
namespace
{
using Testing::Expect;
using Testing::I32;
using Testing::I64;
using Testing::Message;
using Testing::Send;
using Testing::Steps;
using Testing::Zeros;

// Order number O-1001 in this reply must come back twice in the purchase test: as a text of the
// native payment call and as the order of the status query.
constexpr const char* kOrderReply = R"({"status":"success","message":"ok","order":"O-1001"})";
// Columns follow ListReply: id, price, amount, code, extra, kind. Row 0 costs 6 and goes through
// an order on the server; row 1 costs 0.99 and serves the App Store and web payment tests.
const std::vector<std::array<const char*, 6>> kProducts = {{"11", "6", "60", "coins.6", "", "1"},
                                                           {"12", "0.99", "10", "coins.1", "", "2"}};

// The order request's exact parameters for a product bought on a channel.
std::string OrderParams(const char* price, const char* id, const char* channelText, const char* kind)
{
    // The "支付" suffix is added here, so callers pass the bare channel name: "微信" is matched as
    // "微信支付". A route matches on its exact parameters, so one wrong field leaves the order without
    // its scripted reply.
    return std::string("{\"op\":\"create\",\"account\":\"player01\",\"price\":\"") + price + "\",\"product\":\"" + id +
           "\",\"channel\":\"" + channelText + "支付\",\"kind\":\"" + kind + "\"}";
}
// Status queries go to the same path as orders; the differing parameters alone pick the right
// route.
std::string StatusParams(const char* order) { return std::string("{\"op\":\"status\",\"order\":\"") + order + "\"}"; }

class PayFlowTest : public PayPanelTest
{
protected:
    // Needs Serve called first with a list route, and a channel that Open offers by default. A
    // failed assertion here ends this helper, not the test that called it.
    void OpenOnProducts(int32_t channel)
    {
        Open();
        Click(channelButtons[channel].Get());
        // The list is read on another thread and its rows are built on the main thread, so they
        // exist only after some rounds of pumping.
        ASSERT_TRUE(RunUntil([&] { return shop->Items().size() == kProducts.size(); }));
    }
};

// Follows one purchase through every hand-over: list, order, native payment, wallet message,
// status query, bank query, gold. Each step is started by the answer to the one before, which is
// why the test waits between them and can check the exact request order.
TEST_F(PayFlowTest, AWeChatPurchaseFromTheBuyButtonToTheRefreshedGold)
{
    Serve({{ListPath(), "{}", ListReply(kProducts)},
           {PayPath(), OrderParams("6", "11", "微信", "1"), kOrderReply},
           {PayPath(), StatusParams("O-1001"), R"({"status":1})"}});
    // The hall script waits for one empty 121/21 message and answers it. Of the two 64-bit amounts
    // in the answer, 4321 is the one the gold must show at the end; 50 must not appear.
    Testing::PeerProcess hallPeer("{\"listeners\":{\"hall\":{\"connections\":[" +
                                  Steps({Expect(121, 21, ""), Send({Message(121, 21, 0, {I32(0), I64(50), I64(4321),
                                                                                         Testing::Text(50, "t"), I32(1),
                                                                                         Zeros(6)})})}) +
                                  "]}}}");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->SetServer("127.0.0.1", hallPeer.Port("hall"));
    hall->Connect();
    // The connection completes inside RunUntil, which pumps the hall client. The bank query at the
    // end needs this connection.
    ASSERT_TRUE(RunUntil([&] { return hall->IsConnected(); }));

    // The lobby's badge shows the gold beside the dialog.
    const sr::Ref<KolviEngine::UI::Text> badgeGold = AddUserBadge();
    Open();
    RunFrames(1);
    // The flag is shared by the whole hall, so it is checked here on opening and again below after
    // closing and reopening.
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    EXPECT_EQ(gold->get_text()->ToUtf8(), "100");
    EXPECT_EQ(badgeGold->get_text()->ToUtf8(), "100");
    EXPECT_TRUE(Shown(Names::kPayChannelPage));
    EXPECT_FALSE(Shown(Names::kPayShop));
    EXPECT_FALSE(Shown(Names::kPayNotice));
    // Open offers channels 1, 0 and 2 by default, so buttons 0 to 2 show whatever their order in
    // that list, and 3 and 4 stay hidden.
    for (int32_t channel : {0, 1, 2})
        EXPECT_TRUE(channelButtons[channel]->get_gameObject()->get_activeSelf()) << channel;
    for (int32_t channel : {3, 4})
        EXPECT_FALSE(channelButtons[channel]->get_gameObject()->get_activeSelf()) << "not offered: " << channel;
    // The body starts at scale zero, as Open builds it, and must have grown to full size after
    // half a second.
    RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(BodyScale(), 1.0f);

    Click(channelButtons[1].Get());
    EXPECT_EQ(panel->Channel(), 1);
    EXPECT_FALSE(Shown(Names::kPayChannelPage));
    EXPECT_TRUE(Shown(Names::kPayShop));
    ASSERT_TRUE(RunUntil([&] { return shop->Items().size() == 2; }));

    BuyRow(0);
    // Checked before the queue is pumped for the reply: the waiting tip comes from the click
    // itself, not from the order's answer.
    EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PayPanel::kOrderWaitingTip));
    EXPECT_TRUE(GameHall::TipPanel::Current().flag1) << "the busy icon";
    // The recorded native call proves that the order reply was accepted; the paying tip must have
    // replaced the waiting tip by then.
    ASSERT_TRUE(RunUntil([&] { return PayCalls().size() == 1; }));
    EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PayPanel::kPayingTip));
    EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 2.0f);
    const auto pay = PayCalls()[0];
    // Channel 1 maps to native type 0. The zero is a real type here, not a sign of a missing one.
    EXPECT_EQ(pay.numbers, (std::vector<int64_t>{0}));
    // Text order is part of the native contract: notify address, order number, an empty text,
    // goods name, product code, price. Later tests read single entries by these indexes.
    EXPECT_EQ(pay.texts, (std::vector<std::string>{webPeer->Url("/pay/notify/wechat"), "O-1001", "", "KolviCoins",
                                                    "coins.6", "6"}));

    // The double's success: the wallet's result message.
    GamePlatform::NativeBridge::get_Instance()->DinPayResult(sr::String::FromUtf8("Success").Get());
    // The wallet's "Success" does not change the gold by itself. It starts the status query, whose
    // status 1 leads to the bank query, whose answer carries 4321.
    ASSERT_TRUE(RunUntil([&] { return gold->get_text()->ToUtf8() == "4321"; }));
    EXPECT_EQ(badgeGold->get_text()->ToUtf8(), "4321");
    EXPECT_EQ(TipText(), sr::Utf16ToUtf8(PayPanel::kPaySucceededTip));
    EXPECT_EQ(GameCore::CurrentUser::get_Instance()->get_UserData()->get_Balance(), 4321);

    const std::vector<WebRequest> requests = Requests();
    // Exactly three requests: one list, one order, one status. A repeated status query or a second
    // order would show up here.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, ListPath());
    EXPECT_EQ(requests[1].Param("channel"), "微信支付");
    EXPECT_EQ(requests[2].Param("op"), "status");
    EXPECT_EQ(requests[2].Param("order"), "O-1001");
    for (const WebRequest& request : requests)
        EXPECT_EQ(request.method, "POST") << "the list, the order and the status are posts: " << request.path;
    // The hall saw a single bank query, so the gold came from one answer and not from repeated
    // asking.
    EXPECT_EQ(Testing::SentPairs(hallPeer.Finish()), (std::vector<std::string>{"121/21"}));

    // Back returns to the channel page, whose back closes the dialog in 0.5 s.
    Click(back.Get());
    EXPECT_TRUE(Shown(Names::kPayChannelPage));
    EXPECT_FALSE(Shown(Names::kPayShop));
    Click(back.Get());
    // Halfway through the closing animation the dialog is still active; 0.25 s and 0.3 s together
    // pass the 0.5 s it takes.
    RunSeconds(0.25f);
    EXPECT_TRUE(panelObject->get_activeSelf());
    RunSeconds(0.3f);
    EXPECT_FALSE(panelObject->get_activeSelf());
    EXPECT_FALSE(GameHall::HallView::PopupOpen);

    // Shown again, the product page asks for the list again.
    panelObject->SetActive(true);
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    EXPECT_TRUE(Shown(Names::kPayChannelPage));
    Click(channelButtons[1].Get());
    // The log runs on from the first visit, so the second list request makes the count 2. Rows
    // kept from before would leave it at 1.
    ASSERT_TRUE(RunUntil([&] { return RequestCount(ListPath()) == 2; }));
}

// Runs two more channels through the order to the native call. Both routes share one path and
// differ in the channel text, so an order naming the wrong channel would get no scripted success.
TEST_F(PayFlowTest, EachChannelTakesItsNativeTypeAndNotifyPath)
{
    Serve({{ListPath(), "{}", ListReply(kProducts)},
           {PayPath(), OrderParams("6", "11", "支付宝", "1"), kOrderReply},
           {PayPath(), OrderParams("6", "11", "智付", "1"), kOrderReply}});
    Open();
    const struct
    {
        int32_t channel;
        int64_t type;
        const char* notifyPath;
    } cases[] = {{0, 2, "/pay/notify/alipay"}, {3, 1, "/pay/notify/dinpay"}};
    for (const auto& c : cases)
    {
        // Channel 3 is not among the offered ones and its button is hidden, so the channel is
        // selected directly instead of by a click.
        panel->SelectChannel(c.channel);
        ASSERT_TRUE(RunUntil([&] { return shop->Items().size() == 2; })) << c.channel;
        // Drops the calls of the round before; without it the wait for one call would pass at once
        // on the old one.
        GamePlatform::NativeGlueDouble::Clear();
        BuyRow(0);
        ASSERT_TRUE(RunUntil([&] { return PayCalls().size() == 1; })) << c.channel;
        EXPECT_EQ(PayCalls()[0].numbers, (std::vector<int64_t>{c.type})) << c.channel;
        EXPECT_EQ(PayCalls()[0].texts[0], webPeer->Url(c.notifyPath)) << c.channel;
        // Puts the dialog back on the channel page, so the next round starts from the same state
        // as the first.
        panel->ShowChannelPage();
    }
}

TEST_F(PayFlowTest, ThePointCardShowsItsPageAndChannelsWithoutANativeTypeOnlyThePayingTip)
{
    Serve({{ListPath(), "{}", ListReply(kProducts)}, {PayPath(), OrderParams("6", "11", "点卡", "1"), kOrderReply}});
    Open();
    Click(channelButtons[2].Get());
    EXPECT_TRUE(Shown(Names::kPayCardPage));
    EXPECT_FALSE(Shown(Names::kPayShop));
    EXPECT_FALSE(Shown(Names::kPayChannelPage));
    // The card page sells nothing from the list, so no list request may have gone out yet.
    EXPECT_EQ(RequestCount(ListPath()), 0u);

    // An order of the point card reaches the native step, which only shows the paying tip.
    panel->ShowProductPage();
    // The product page is opened directly because the card channel does not lead there; the
    // channel stays 2, so the order carries "点卡支付".
    ASSERT_TRUE(RunUntil([&] { return shop->Items().size() == 2; }));
    BuyRow(0);
    ASSERT_TRUE(RunUntil([&] { return TipText() == sr::Utf16ToUtf8(PayPanel::kPayingTip); }));
    // Gives a late native call time to arrive before its absence is checked.
    RunSeconds(0.2f);
    EXPECT_TRUE(PayCalls().empty());
    EXPECT_EQ(ServiceUrls::PayNotifyPath, HallWeb::kPayNotifyPath) << "the notify path is kept";
}

// With the App Store as the single channel there is no page to choose from and no order. The
// purchase goes straight to the store, and the server first hears of it through the receipt check.
TEST_F(PayFlowTest, AppStoreOnlyOpensOnProductsPaysAtOnceAndChecksTheReceipt)
{
    // Created before any work and at the lowest level, so that the receipt check at the end covers
    // every line logged during the test.
    GamePlatform::LogRecorder log{GamePlatform::LogLevel::Trace};
    // The "+", "/" and "=" are deliberate: a query would change them if they were not escaped, and
    // the comparison below would fail.
    const std::string receipt = "MIIT+abc/def==";
    Serve({{ListPath(), "{}", ListReply(kProducts)},
           {PayPath(),
            R"({"action":"verify_receipt","account":"player01","receipt":")" + receipt +
                R"(","order":"T-77","price":"0.99","coupon":"","product":"coins.1","expect":"success"})",
            R"({"status":2})"}});
    Open({4});
    EXPECT_EQ(panel->Channel(), 4);
    EXPECT_TRUE(Shown(Names::kPayShop));
    EXPECT_FALSE(Shown(Names::kPayChannelPage));
    ASSERT_TRUE(RunUntil([&] { return shop->Items().size() == 2; }));

    BuyRow(1);
    // No waiting here: the native call must already have happened when the click returns.
    ASSERT_EQ(PayCalls().size(), 1u) << "no order is asked for";
    EXPECT_EQ(PayCalls()[0].numbers, (std::vector<int64_t>{3}));
    EXPECT_EQ(PayCalls()[0].texts[1], "");
    EXPECT_EQ(PayCalls()[0].texts[4], "coins.1");
    EXPECT_EQ(PayCalls()[0].texts[5], "0.99");
    EXPECT_EQ(PayCalls()[0].texts[0], webPeer->Url("/pay/notify")) << "the App Store keeps the notify path";
    EXPECT_EQ(RequestCount(PayPath()), 0u);

    // A second store message while the check runs is not sent: the check's key is its action.
    const sr::Ref<sr::String> purchase = sr::String::FromUtf8(
        R"({"result":"Success","orderID":"T-77","productId":"coins.1","receipt-data":")" + receipt + "\"}");
    GamePlatform::NativeBridge::get_Instance()->ApplePayResponse(purchase.Get());
    GamePlatform::NativeBridge::get_Instance()->ApplePayResponse(purchase.Get());
    // Status 2 is a readable answer other than 1, so the failed tip appears and not the network
    // error tip.
    ASSERT_TRUE(RunUntil([&] { return TipText() == sr::Utf16ToUtf8(PayPanel::kPayFailedTip); }));
    RunSeconds(0.2f);
    const std::vector<WebRequest> requests = Requests();
    // The list and one check. The second store message would have made it three.
    ASSERT_EQ(requests.size(), 2u);
    std::vector<std::string> names;
    for (const auto& [name, value] : requests[1].params)
        names.push_back(name);
    // The order of the parameters is checked as well as their presence, from the first name to the
    // last.
    EXPECT_EQ(names, (std::vector<std::string>{"action", "account", "receipt", "order", "price", "coupon", "product", "expect"}));
    EXPECT_EQ(requests[1].Param("receipt"), receipt) << "the receipt arrives whole";
    EXPECT_EQ(requests[1].method, "GET") << "the receipt check's parameters travel in its query";
    EXPECT_EQ(log.CountContaining("MIIT"), 0u) << "no receipt is logged";

    // Back closes the App-Store-only dialog.
    Click(back.Get());
    RunSeconds(0.55f);
    EXPECT_FALSE(panelObject->get_activeSelf());
}

// Tries every pairing of three platform numbers with two channels. Each must open one web address
// and involve neither the order path nor the native bridge.
TEST_F(PayFlowTest, TheDesktopPlatformsOpenTheWebPaymentPage)
{
    Serve({{ListPath(), "{}", ListReply(kProducts)}});
    for (const int32_t platform : {7, 0, 2})
        for (const int32_t channel : {0, 1})
        {
            // Set before the dialog is built, so that the whole round runs on that platform.
            KolviEngine::UI::Testing::FakeDevice().platform = platform;
            Open();
            Click(channelButtons[channel].Get());
            ASSERT_TRUE(RunUntil([&] { return shop->Items().size() == 2; }));
            OpenedUrls::urls.clear();
            BuyRow(1);
            ASSERT_EQ(OpenedUrls::urls.size(), 1u) << platform;
            // Channel 0 gives type "alipay" and channel 1 gives "bank". The price is the list's
            // text unchanged, 0.99.
            EXPECT_EQ(OpenedUrls::urls[0], webPeer->Url("/") + "pay/web.html?type=" + (channel == 0 ? "alipay" : "bank") +
                                               "&account=player01&price=0.99")
                << platform << " " << channel;
            // Rows can appear while their request is still finishing. The next round asks for the
            // same list, and would not start while that address is running.
            ASSERT_TRUE(ListRequestEnded());
            KolviEngine::Object::DestroyImmediate(panelObject);
            // The fixture's destructor destroys whatever this still points to, and Open sets it
            // anew, so it must not keep the destroyed object.
            panelObject = nullptr;
        }
    EXPECT_EQ(RequestCount(PayPath()), 0u);
    EXPECT_TRUE(PayCalls().empty());
}

// Each case breaks the order reply in one way: server error, refused status, unreadable text,
// missing message, order number of the wrong type, empty order number. All must end in the same
// tip, with no native call.
TEST_F(PayFlowTest, AFailedOrderShowsTheOrderFailedTipAndStartsNoPayment)
{
    const struct
    {
        const char* name;
        std::string body;
        int status;
    } cases[] = {
        {"transport", "{}", 500},
        {"status", R"({"status":"fail","message":"x","order":"O-1"})", 200},
        {"not JSON", "<html>", 200},
        {"missing key", R"({"status":"success","order":"O-1"})", 200},
        {"no order number", R"({"status":"success","message":"ok","order":12})", 200},
        {"empty order number", R"({"status":"success","message":"ok","order":""})", 200},
    };
    for (const auto& c : cases)
    {
        // A new server per round, because the reply to the same order request differs from case to
        // case.
        Serve({{ListPath(), "{}", ListReply(kProducts)}, {PayPath(), OrderParams("6", "11", "微信", "1"), c.body, c.status}});
        OpenOnProducts(1);
        // The count runs over the whole program, so the test compares against the value taken just
        // before buying.
        const int32_t hiddenBefore = GameHall::TipPanel::HiddenCount();
        BuyRow(0);
        ASSERT_TRUE(RunUntil([&] { return TipText() == sr::Utf16ToUtf8(PayPanel::kOrderFailedTip); })) << c.name;
        EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 5.0f) << c.name;
        // Exactly one hide: the waiting tip is taken down once before the failure tip is shown.
        EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hiddenBefore + 1) << c.name;
        EXPECT_TRUE(PayCalls().empty()) << c.name;
        EXPECT_TRUE(Shown(Names::kPayShop)) << "the product page stays: " << c.name;
        KolviEngine::Object::DestroyImmediate(panelObject);
        panelObject = nullptr;
    }
}

// Separates answers that cannot be read, which give the network error tip, from answers that
// clearly say the payment is not done, which give the failed tip. Status "1" as text counts as
// unreadable, although the number 1 would mean success.
TEST_F(PayFlowTest, ConfirmationFailuresShowTheirTipsAndLeaveTheGold)
{
    const struct
    {
        const char* name;
        std::string body;
        int status;
        const char16_t* tip;
    } cases[] = {
        {"transport", "{}", 500, PayPanel::kNetworkErrorTip},
        {"unreadable", "[1,2]", 200, PayPanel::kNetworkErrorTip},
        {"status text", R"({"status":"1"})", 200, PayPanel::kNetworkErrorTip},
        {"status 0", R"({"status":0})", 200, PayPanel::kPayFailedTip},
        {"status 2", R"({"status":2})", 200, PayPanel::kPayFailedTip},
    };
    for (const auto& c : cases)
    {
        Serve({{ListPath(), "{}", ListReply(kProducts)}, {PayPath(), StatusParams("O-9"), c.body, c.status}});
        Open();
        panel->SelectChannel(1);
        // Enters the flow at the confirmation, so no order route is needed; the order number O-9
        // is what the status route expects.
        panel->ConfirmPayment(u"O-9", u"", u"");
        ASSERT_TRUE(RunUntil([&] { return TipText() == sr::Utf16ToUtf8(c.tip); })) << c.name;
        EXPECT_FLOAT_EQ(GameHall::TipPanel::Current().seconds, 3.0f) << c.name;
        EXPECT_EQ(gold->get_text()->ToUtf8(), "100") << c.name;
        KolviEngine::Object::DestroyImmediate(panelObject);
        panelObject = nullptr;
    }
    // PeekInstance looks without creating a client, so a null result proves that none of the cases
    // reached the bank query.
    EXPECT_FALSE(HallClient::PeekInstance()) << "no bank query was made";
}

// Two clicks on the same row, with the first order's reply not yet waited for. The second must be
// dropped and not queued.
TEST_F(PayFlowTest, ASecondOrderWhileTheFirstRunsSendsNothing)
{
    Serve({{ListPath(), "{}", ListReply(kProducts)}, {PayPath(), OrderParams("6", "11", "微信", "1"), kOrderReply}});
    OpenOnProducts(1);
    BuyRow(0);
    BuyRow(0);
    ASSERT_TRUE(RunUntil([&] { return PayCalls().size() == 1; }));
    // Time for a second order or payment to surface, since the wait above already ends with the
    // first.
    RunSeconds(0.3f);
    EXPECT_EQ(PayCalls().size(), 1u);
    EXPECT_EQ(RequestCount(PayPath()), 1u);
}

// An empty channel list is a valid setting: the notice explains it and all five buttons are
// hidden.
TEST_F(PayFlowTest, NoOfferedChannelShowsTheNotice)
{
    Open({});
    EXPECT_TRUE(Shown(Names::kPayNotice));
    EXPECT_EQ(notice->get_text()->ToUtf8(), sr::Utf16ToUtf8(PayPanel::kNoChannelText));
    RunFrames(1);
    for (const auto& button : channelButtons)
        EXPECT_FALSE(button->get_gameObject()->get_activeSelf());
}

TEST_F(PayFlowTest, TheGoldFollowsTheMoneyEventOnlyWhileTheDialogIsOpen)
{
    Open();
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    // Changing the record alone does not redraw the label; the money event, delivered by hand
    // below, does.
    user->set_Balance(777);
    GameCore::EventDispatcher::PostEvent(sr::New<BankInfoEvent>());
    events.Deliver();
    EXPECT_EQ(gold->get_text()->ToUtf8(), "777");

    panelObject->SetActive(false);
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
    user->set_Balance(888);
    GameCore::EventDispatcher::PostEvent(sr::New<BankInfoEvent>());
    events.Deliver();
    EXPECT_EQ(gold->get_text()->ToUtf8(), "777") << "the listener went with the dialog";

    // The balance of 888 was set while the dialog was closed and no further event is posted, so
    // the label can only get it from the opening itself.
    panelObject->SetActive(true);
    EXPECT_EQ(gold->get_text()->ToUtf8(), "888") << "each opening shows the gold";
}
} // namespace
} // namespace GameHall::UI
