/*
 * Runs the settings parser, the launch sequence and the URL routing against doubles of the kits,
 * with the settings file in a sandbox home made for the test. A test typically writes the file,
 * calls the glue, then asks the shared doubles and the message queue what reached them. The
 * doubles outlive a single test, so the fixture resets them, and the two table-driven tests reset
 * them again for each row. Script messages become visible only through DeliverFrame, which empties
 * the queue.
 */
#include "Game/Platform/Public/NativeServices.h"

#include <cstdlib>
#include <fstream>

#include "Game/Platform/Pay/WeiXinPayManager.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeGlueTestSupport.h"
#include "Host/Services/ShareKit.h"

using NativeGlue::PaymentSettings;
using services::payments::WalletKit;
using services::payments::WeChatKit;
using services::share::ShareKit;
using services::storekit::Store;

namespace {

class NativeServicesTest : public NativeGlueTest
{
protected:
    // The base class's ResetKits does not cover the share kit, so its registrations and URLs are
    // cleared here and again in the destructor.
    NativeServicesTest() { ShareKit::Shared().Reset(); }
    ~NativeServicesTest() override { ShareKit::Shared().Reset(); }
    // The stream replaces the old content and is closed at the end of the statement, so the next
    // read sees the complete new file.
    void WriteSettings(const std::string& text) const { std::ofstream(NativeGlue::ServiceSettingsPath()) << text; }

    // Must be declared before m_Library, whose initialiser reads it. While it lives, the
    // application's Library folder is the sandbox's, which is where WriteSettings puts the file.
    ScopedSandboxHome m_Sandbox{"native_services_home"};
    const std::string m_Library = m_Sandbox.Library();
};

TEST_F(NativeServicesTest, TheSettingsFileLiesInTheLibraryAndGivesEveryValueByItsName)
{
    EXPECT_EQ(NativeGlue::ServiceSettingsPath(), m_Library + "/ServiceSettings.conf");
    // Besides the plain form, the text has a comment, an empty line, a line with outer blanks, no
    // blanks around '=' and a "\r\n" end, and a value that holds '=' itself.
    WriteSettings("# merchant values\n"
                  "alipayPartner = 2088123456789012\n"
                  "  alipayPrivateKey=MIICdw==  \r\n"
                  "alipayShowUrl = m.wallet.example\n"
                  "\n"
                  "wechatAppId = wx0123456789abcdef\n"
                  "wechatMerchantId = 1234567890\n"
                  "wechatApiKey = k=with=equals\n"
                  "wechatUnifiedOrderUrl = http://127.0.0.1:1/pay/unifiedorder\n"
                  "dinpayMerchantCode = 1111110166\n"
                  "dinpayPrivateKey = MIIC\n"
                  "share.appKey = 1a2b\n"
                  "share.wechatAppSecret = s3cr3t\n"
                  "share.qqAppId = 1105\n"
                  "share.redirectUrl = http://www.example.com\n");
    const NativeGlue::ServiceSettings settings = NativeGlue::ReadServiceSettings(NativeGlue::ServiceSettingsPath());
    EXPECT_TRUE(settings.problems.empty());
    EXPECT_EQ(settings.payment.alipayPartner, "2088123456789012");
    // The blanks and the carriage return go, but the "==" that belongs to the value stays.
    EXPECT_EQ(settings.payment.alipayPrivateKey, "MIICdw==");
    EXPECT_EQ(settings.payment.alipayShowUrl, "m.wallet.example");
    EXPECT_EQ(settings.payment.wechatAppId, "wx0123456789abcdef");
    EXPECT_EQ(settings.payment.wechatMerchantId, "1234567890");
    EXPECT_EQ(settings.payment.wechatApiKey, "k=with=equals") << "the value runs from the first '='";
    EXPECT_EQ(settings.payment.wechatUnifiedOrderUrl, "http://127.0.0.1:1/pay/unifiedorder");
    EXPECT_EQ(settings.payment.dinpayMerchantCode, "1111110166");
    EXPECT_EQ(settings.payment.dinpayPrivateKey, "MIIC");
    EXPECT_EQ(settings.share.appKey, "1a2b");
    EXPECT_EQ(settings.share.wechatAppSecret, "s3cr3t");
    EXPECT_EQ(settings.share.qqAppId, "1105");
    EXPECT_EQ(settings.share.redirectUrl, "http://www.example.com");
}

TEST_F(NativeServicesTest, AMissingFileGivesEmptySettingsAndBadLinesAreReportedWithoutTheirValues)
{
    const NativeGlue::ServiceSettings missing = NativeGlue::ReadServiceSettings(m_Library + "/none.conf");
    EXPECT_TRUE(missing.problems.empty());
    EXPECT_TRUE(missing.payment.wechatApiKey.empty());
    EXPECT_TRUE(missing.share.appKey.empty());

    WriteSettings("wechatApiKey hidden-value-1\nwechatApiKee = hidden-value-2\nwechatMerchantId = 7\n");
    const NativeGlue::ServiceSettings settings = NativeGlue::ReadServiceSettings(NativeGlue::ServiceSettingsPath());
    // Comparing the whole texts also proves that neither hidden value slipped into a message.
    EXPECT_EQ(settings.problems,
              (std::vector<std::string>{"line 1: no '='", "line 2: unknown setting \"wechatApiKee\""}));
    EXPECT_TRUE(settings.payment.wechatApiKey.empty());
    EXPECT_EQ(settings.payment.wechatMerchantId, "7");
}

TEST_F(NativeServicesTest, TheHallsAddressSettingsAreGivenOutByNameAndNoOtherValue)
{
    WriteSettings("hall.entry = 127.0.0.1:4100\nhall.content = http://127.0.0.1:4101/\nwechatApiKey = s3cr3t\n");
    const NativeGlue::ServiceSettings settings = NativeGlue::ReadServiceSettings(NativeGlue::ServiceSettingsPath());
    EXPECT_TRUE(settings.problems.empty());
    EXPECT_EQ(settings.hall.entry, "127.0.0.1:4100");
    EXPECT_EQ(settings.hall.content, "http://127.0.0.1:4101/");
    // Copies the returned text before freeing it, and shows null as "(null)" so that it differs
    // from an empty text. free accepts the null case.
    const auto setting = [](const char* name) {
        char* text = _loadHallSetting(name);
        const std::string value = text ? text : "(null)";
        std::free(text);
        return value;
    };
    EXPECT_EQ(setting("hall.entry"), "127.0.0.1:4100");
    EXPECT_EQ(setting("hall.content"), "http://127.0.0.1:4101/");
    // The key is set in the file, yet this entry point does not give it out.
    EXPECT_EQ(setting("wechatApiKey"), "(null)");
    EXPECT_EQ(_loadHallSetting(nullptr), nullptr);
    // Replaces the whole file, so hall.content is gone; the next call notices because the file is
    // parsed again each time.
    WriteSettings("hall.entry = 127.0.0.1:4100\n");
    EXPECT_EQ(setting("hall.content"), "(null)") << "an unset address is null, not empty";
}

TEST_F(NativeServicesTest, LaunchSetsThePaymentSettingsRegistersTheShareKitAndStartsTheStoreObserver)
{
    WriteSettings("wechatAppId = wx0123456789abcdef\nwechatApiKey = 0123456789abcdef0123456789abcdef\n"
                  "share.appKey = 1a2b\nshare.wechatAppSecret = s3cr3t-of-the-app\nshare.qqAppId = 1105\n"
                  "share.redirectUrl = http://www.example.com\nshare.unknown = s3cr3t-of-a-typo\n");
    // The purchase is waiting before launch, so it can be finished below only if launching starts
    // an observer that picks it up.
    Store::Shared().UpdateTransactions({{"T8", "com.kolvi.coins6", services::storekit::TransactionState::Purchased, 0}});
    // Only the address matters: it stands for the root view controller and is compared as a
    // pointer below.
    const int root = 0;
    StderrCapture capture;
    NativeGlue::StartNativeServices(&root);
    // Ends the capture before the first expectation, so that failure messages go to the real error
    // stream and not into the captured log.
    const std::string log = capture.Text();

    EXPECT_EQ(PaymentSettings::Current().wechatAppId, "wx0123456789abcdef");
    EXPECT_EQ(PaymentSettings::Current().wechatApiKey, "0123456789abcdef0123456789abcdef");
    const auto registrations = ShareKit::Shared().Registrations();
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0].appKey, "1a2b");
    // The share kit's WeChat identity comes from the payment settings, not from a "share." line.
    EXPECT_EQ(registrations[0].wechatAppId, "wx0123456789abcdef");
    EXPECT_EQ(registrations[0].wechatAppSecret, "s3cr3t-of-the-app");
    EXPECT_EQ(registrations[0].qqAppId, "1105");
    EXPECT_EQ(registrations[0].redirectUrl, "http://www.example.com");
    EXPECT_EQ(NativeGlue::IosPlatformUtil::sharedInstance().RootViewController(), &root);
    EXPECT_EQ(Store::Shared().FinishedTransactionIdentifiers(), (std::vector<std::string>{"T8"}))
        << "the store's observer runs from launch";
    const auto delivered = DeliverFrame();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_NE(delivered[0].find("\"orderID\":\"T8\""), std::string::npos);

    // The misspelt setting is the seventh line written; its name is logged and its value is not.
    EXPECT_NE(log.find("line 7: unknown setting \"share.unknown\""), std::string::npos) << log;
    // At 32 characters the key is searched for only as a whole; ExpectNotLogged looks for pieces
    // above 64.
    ExpectNotLogged(log, "0123456789abcdef0123456789abcdef", "the API key");
    // Both the application secret and the value of the unknown setting begin with this text, so
    // one search covers the two.
    ExpectNotLogged(log, "s3cr3t", "a secret");
}

TEST_F(NativeServicesTest, WithoutASettingsFileTheServicesStartWithEmptySettings)
{
    // The old key must vanish, which shows that launching replaces the payment settings as a whole
    // and does not merge into them.
    PaymentSettings::Set({.wechatApiKey = "left over"});
    NativeGlue::StartNativeServices(nullptr);
    EXPECT_TRUE(PaymentSettings::Current().wechatApiKey.empty());
    // Registration happens even with nothing to register, with empty values.
    ASSERT_EQ(ShareKit::Shared().Registrations().size(), 1u);
    EXPECT_TRUE(ShareKit::Shared().Registrations()[0].appKey.empty());
}

TEST_F(NativeServicesTest, OpenedURLsReachTheWalletOnlyForSafepayAndEveryOtherKitAlways)
{
    // "safepayx" shows that the host is compared whole, not by its beginning. The last row has no
    // "://", so its host is empty, yet the WeChat and share kits still get it.
    const struct
    {
        const char* url;
        const char* host;
        bool toWallet;
    } cases[] = {{"alisdkdemo://safepay/?%7B%22memo%22%7D", "safepay", true},
                 {"alisdkdemo://safepay?x", "safepay", true},
                 {"alisdkdemo://safepayx/", "safepayx", false},
                 {"wx0123456789abcdef://pay/?returnKey=&ret=0", "pay", false},
                 {"tencent1105://response_from_qq?x", "response_from_qq", false},
                 {"safepay", "", false}};
    for (const auto& test : cases)
    {
        // Clears the recorded URLs, so the counts below belong to this row alone.
        ResetKits();
        ShareKit::Shared().Reset();
        EXPECT_EQ(NativeGlue::UrlHost(test.url), test.host) << test.url;
        EXPECT_TRUE(NativeGlue::OpenNativeServicesURL(test.url)) << test.url;
        EXPECT_EQ(WalletKit::Shared().ProcessedURLs().size(), test.toWallet ? 1u : 0u) << test.url;
        const auto weChat = WeChatKit::Shared().HandledURLs();
        ASSERT_EQ(weChat.size(), 1u) << test.url;
        EXPECT_EQ(weChat[0].url, test.url);
        // The delegate is what brings WeChat's answer back to the pay manager.
        EXPECT_EQ(weChat[0].delegate, &NativeGlue::WeiXinPayManager::sharedInstance());
        EXPECT_EQ(ShareKit::Shared().HandledURLs(), (std::vector<std::string>{test.url}));
    }
}

TEST_F(NativeServicesTest, TheWalletsAndWeChatsReturnsAnswerOnlyTheirSuccesses)
{
    // In the third row the wallet holds a "9000" result too, but the host is "pay", so the single
    // message can come only from WeChat's code 0. Status "6001" and code -2 must deliver nothing.
    const struct
    {
        const char* url;
        const char* walletStatus;
        int32_t weChatCode; // 1: no WeChat response pending
        std::vector<std::string> delivered;
    } cases[] = {{"alisdkdemo://safepay/?r", "9000", 1, {"DinPayResult(Success)"}},
                 {"alisdkdemo://safepay/?r", "6001", 1, {}},
                 {"wx0123456789abcdef://pay/", "9000", 0, {"DinPayResult(Success)"}},
                 {"wx0123456789abcdef://pay/", "", -2, {}}};
    for (const auto& test : cases)
    {
        ResetKits();
        WalletKit::Shared().SetPendingResult({{"resultStatus", test.walletStatus}});
        // Code 1 is only the table's mark for leaving WeChat without a response, so a message in
        // such a row comes from the wallet.
        if (test.weChatCode != 1)
            WeChatKit::Shared().SetPendingResponse(test.weChatCode, "");
        NativeGlue::OpenNativeServicesURL(test.url);
        EXPECT_EQ(DeliverFrame(), test.delivered) << test.url << " " << test.walletStatus << " " << test.weChatCode;
    }
}

} // namespace
