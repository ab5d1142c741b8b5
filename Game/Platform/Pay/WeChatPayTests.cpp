#include <rapidjson/document.h>

#include "Game/Platform/Pay/WeiXinPayManager.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeGlueTestSupport.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/Http/URLConnection.h"

using NativeGlue::PaymentSettings;
using NativeGlue::WeChatParameters;
using NativeGlue::WeiXinPayManager;

namespace {

constexpr const char* kApiKey = "0123456789abcdef0123456789abcdef";

// WeChat Pay signs with the upper-case MD5 digits of the text.
std::string Md5Upper(std::string_view text)
{
    return sr::Md5Hex(text, sr::HexCase::Upper);
}

WeChatParameters SampleOrder()
{
    return {{"appid", "wx0123456789abcdef"},     {"body", "金币"},
            {"mch_id", "1234567890"},            {"nonce_str", "42"},
            {"notify_url", "http://127.0.0.1:8080/notify"}, {"out_trade_no", "O1"},
            {"spbill_create_ip", "192.168.1.1"}, {"total_fee", "600"},
            {"trade_type", "APP"}};
}

TEST(WeChatPaySign, TheUnifiedOrderSignSkipsEmptyValuesButTheXmlKeepsTheirElements)
{
    WeChatParameters order = SampleOrder();
    EXPECT_EQ(WeiXinPayManager::createMd5Sign(order, kApiKey), "F4501E8D37362788024576154D778A73");
    order["notify_url"] = "";
    EXPECT_EQ(WeiXinPayManager::createMd5Sign(order, kApiKey), "5120A4D23C854409B84F57257F0C6223");
    const std::string xml = WeiXinPayManager::genPackage(order, kApiKey);
    EXPECT_NE(xml.find("<notify_url></notify_url>"), std::string::npos) << xml;
    EXPECT_TRUE(xml.starts_with("<xml><appid>wx0123456789abcdef</appid><body>金币</body>"));
    EXPECT_TRUE(xml.ends_with("<sign>5120A4D23C854409B84F57257F0C6223</sign></xml>"));
    order["out_trade_no"] = "a<b&c";
    EXPECT_NE(WeiXinPayManager::genPackage(order, kApiKey).find("<out_trade_no>a&lt;b&amp;c</out_trade_no>"),
              std::string::npos);
}

TEST(WeChatPaySign, FeesAreRoundedToTheNearestFenAndNamesSortDigitRunsByValue)
{
    const struct
    {
        const char* price;
        int64_t fen;
    } cases[] = {{"0.01", 1}, {"6", 600}, {"9.9", 990}, {"19.99", 1999}, {"0.015", 2}};
    for (const auto& test : cases)
        EXPECT_EQ(WeiXinPayManager::FeeInFen(test.price), test.fen) << test.price;
    const NativeGlue::NumericNameOrder order;
    EXPECT_TRUE(order("a2", "a10"));
    EXPECT_FALSE(order("a10", "a2"));
    EXPECT_TRUE(order("appid", "body"));
    EXPECT_FALSE(order("a01", "a1"));
    EXPECT_FALSE(order("a1", "a01"));
}

// The fake endpoint's record of what it was posted.
struct PostedOrder
{
    std::string path;
    std::string contentType;
    bool signOk = false;
    std::map<std::string, std::string> parameters;
};

std::vector<PostedOrder> PostedOrders(const HttpTestPeer& peer)
{
    std::optional<http::URLResponse> response;
    std::optional<http::URLError> error;
    const auto body = http::URLConnection::SendSynchronousRequest(http::URLRequest(peer.Url("/log")), response, error);
    std::vector<PostedOrder> orders;
    if (!body)
        return orders;
    rapidjson::Document document;
    document.Parse(reinterpret_cast<const char*>(body->data()), body->size());
    if (!document.IsArray())
        return orders;
    for (const auto& record : document.GetArray())
    {
        PostedOrder order{record["path"].GetString(), record["content_type"].GetString(), record["sign_ok"].GetBool(), {}};
        for (const auto& member : record["parameters"].GetObject())
            order.parameters[member.name.GetString()] = member.value.GetString();
        orders.push_back(order);
    }
    return orders;
}

class WeChatPayTest : public NativeGlueTest
{
protected:
    void StartPeer(const char* mode)
    {
        m_Peer = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_WECHAT_PEER, std::vector<std::string>{kApiKey, mode});
        ASSERT_NE(m_Peer->Port(), 0);
        PaymentSettings::Set({.wechatAppId = "wx0123456789abcdef", .wechatMerchantId = "1234567890",
                              .wechatApiKey = kApiKey, .wechatUnifiedOrderUrl = m_Peer->Url("/pay/unifiedorder")});
        WeiXinPayManager::sharedInstance().SetClock([] { return int64_t(1478656800); });
    }
    ~WeChatPayTest() override { WeiXinPayManager::sharedInstance().SetClock(nullptr); }

    std::unique_ptr<HttpTestPeer> m_Peer;
};

class WeChatPayAnswerTest : public WeChatPayTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(WeChatPayAnswerTest, TheSignedOrderGivesAPrepayIdAndTheWeChatAppASignedRequest)
{
    StartPeer(GetParam());
    _pay(0, "http://127.0.0.1:8080/notify", "O1", "", "KolviCoins", "coins.6", "6");
    const std::vector<PostedOrder> posted = PostedOrders(*m_Peer);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].path, "/pay/unifiedorder");
    EXPECT_EQ(posted[0].contentType, "text/xml");
    EXPECT_TRUE(posted[0].signOk);
    EXPECT_EQ(posted[0].parameters.at("total_fee"), "600");
    EXPECT_EQ(posted[0].parameters.at("out_trade_no"), "O1");
    const std::string nonce = posted[0].parameters.at("nonce_str");

    const auto requests = services::payments::WeChatKit::Shared().Requests();
    ASSERT_EQ(requests.size(), 1u);
    const services::payments::WeChatPayRequest& request = requests[0];
    EXPECT_EQ(request.prepayId, "wx20161109100000abcdef");
    EXPECT_EQ(request.package, "Sign=WXPay");
    EXPECT_EQ(request.partnerId, "1234567890");
    EXPECT_EQ(request.nonceStr, nonce);
    EXPECT_EQ(request.timeStamp, 1478656800u);
    const std::string expected = Md5Upper(
        "appid=wx0123456789abcdef&noncestr=" + nonce +
        "&package=Sign=WXPay&partnerid=1234567890&prepayid=wx20161109100000abcdef&timestamp=1478656800&key=" +
        kApiKey);
    EXPECT_EQ(request.sign, expected);
    EXPECT_TRUE(services::system::SystemKit::Shared().PresentedAlerts().empty());
    EXPECT_TRUE(DeliverFrame().empty()) << "only the app's response is answered";
}

INSTANTIATE_TEST_SUITE_P(TextAndCdata, WeChatPayAnswerTest, testing::Values("text", "cdata"));

TEST_F(WeChatPayTest, TheApiKeyAndTheTextsSignedWithItAreNeverLogged)
{
    StartPeer("text");
    StderrCapture capture;
    _pay(0, "http://127.0.0.1:8080/notify", "O1", "", "KolviCoins", "coins.6", "6");
    const std::string log = capture.Text();
    const std::vector<PostedOrder> posted = PostedOrders(*m_Peer);
    ASSERT_EQ(posted.size(), 1u);
    const auto requests = services::payments::WeChatKit::Shared().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(log.find("获得预支付订单号"), std::string::npos) << "the capture holds the payment's lines";

    // The two texts whose digests are the signs: the sorted parameters with the key appended.
    std::string orderText;
    for (const auto& [name, value] : posted[0].parameters)
        if (name != "sign" && !value.empty())
            orderText += name + "=" + value + "&";
    orderText += std::string("key=") + kApiKey;
    ASSERT_TRUE(posted[0].signOk);
    EXPECT_NE(log.find(Md5Upper(orderText)), std::string::npos) << "the text is the one signed";
    const services::payments::WeChatPayRequest& request = requests[0];
    const std::string requestText = "appid=wx0123456789abcdef&noncestr=" + request.nonceStr +
                                    "&package=Sign=WXPay&partnerid=1234567890&prepayid=" + request.prepayId +
                                    "&timestamp=" + std::to_string(request.timeStamp) + "&key=" + kApiKey;
    ASSERT_EQ(Md5Upper(requestText), request.sign);
    ExpectNotLogged(log, kApiKey, "the API key");
    ExpectNotLogged(log, orderText, "the unified order's signed text");
    ExpectNotLogged(log, requestText, "the payment request's signed text");
}

class WeChatPayFailureTest : public WeChatPayTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(WeChatPayFailureTest, NoPrepayIdGivesNoRequestNoAlertAndNoMessage)
{
    StartPeer(GetParam());
    _pay(0, "http://127.0.0.1:8080/notify", "O1", "", "KolviCoins", "coins.6", "6");
    EXPECT_EQ(PostedOrders(*m_Peer).size(), 1u);
    EXPECT_TRUE(services::payments::WeChatKit::Shared().Requests().empty());
    EXPECT_TRUE(services::system::SystemKit::Shared().PresentedAlerts().empty());
    EXPECT_TRUE(DeliverFrame().empty());
}

INSTANTIATE_TEST_SUITE_P(Refusals, WeChatPayFailureTest, testing::Values("noprepay", "error500", "close"));

TEST_F(WeChatPayTest, TheAppsResponseIsShownAndOnlyASuccessAnswered)
{
    const struct
    {
        int32_t code;
        const char* message;
    } cases[] = {{0, "支付结果：成功！"},
                 {-1, "支付结果：失败！"},
                 {-2, "用户已经退出支付！"},
                 {-5, "支付结果：失败！retcode = -5, retstr = 签名错误"}};
    std::vector<std::string> delivered;
    for (const auto& test : cases)
    {
        services::system::SystemKit::Shared().Reset();
        services::payments::WeChatKit::Shared().SetPendingResponse(test.code, "签名错误");
        EXPECT_TRUE(services::payments::WeChatKit::Shared().HandleOpenURL("wx0123456789abcdef://pay",
                                                                           &WeiXinPayManager::sharedInstance()));
        const auto alerts = services::system::SystemKit::Shared().PresentedAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "支付结果");
        EXPECT_EQ(alerts[0].message, test.message);
        EXPECT_EQ(alerts[0].actions.size(), 1u);
        for (const std::string& message : DeliverFrame())
            delivered.push_back(message);
    }
    EXPECT_EQ(delivered, (std::vector<std::string>{"DinPayResult(Success)"}));
}

} // namespace
