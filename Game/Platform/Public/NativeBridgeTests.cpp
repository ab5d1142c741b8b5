#include <cstdlib>
#include <fstream>

#include "Game/Platform/Bridge/NativeGlue.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeGlueTestSupport.h"
#include "Game/Platform/Public/TZUtility.h"
#include "Host/UIKit/Bundle.h"

using NativeGlue::TZUtility;
using services::system::SystemKit;

namespace {

class NativeBridgeTest : public NativeGlueTest
{
};

TEST_F(NativeBridgeTest, LocalhostResolvesToItsFirstAddressWithTheFamilyAndTheCallerFreesIt)
{
    char* result = _resolveHostAddress("localhost", nullptr);
    ASSERT_NE(result, nullptr);
    const std::string text(result);
    std::free(result);
    EXPECT_TRUE(text == "127.0.0.1&&ipv4" || text == "::1&&ipv6") << text;
    EXPECT_EQ(_resolveHostAddress(nullptr, "x"), nullptr);
}

TEST_F(NativeBridgeTest, AnUnknownHostGivesNullAndOneResolverErrorLine)
{
    testing::internal::CaptureStdout();
    char* result = _resolveHostAddress("no-such-host.invalid", "");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(printed.rfind("getaddrinfo error: ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

TEST_F(NativeBridgeTest, TwoIdentifierRequestsInOneFrameAreBothDeliveredInALaterFrame)
{
    SystemKit::Shared().SetModel("iPhone Simulator");
    _requestUDID();
    _getUDID(); // the script side's name of the same entry point
    EXPECT_EQ(GetScriptMessageQueue().GetQueuedCount(), 2u) << "queued, not yet delivered";
    EXPECT_EQ(DeliverFrame(), (std::vector<std::string>{"GetUDIDRes(105001234567890)", "GetUDIDRes(105001234567890)"}));
    EXPECT_TRUE(DeliverFrame().empty());
}

TEST_F(NativeBridgeTest, TheDeviceIdentifierIsWorkedOutOfTheIdentifierText)
{
    const struct
    {
        const char* identifier;
        const char* digits;
    } cases[] = {
        {"0123456789abcdef0123456789abcdef01234567", "159371591593715"},
        {"ffffffffffffffffffffffffffffffffffffffff", "000000000000000"},
        {"", ""},
        {"F", "5"},           // a missing second character counts 0
        {"zz9", "09"},        // other characters count 0
        {"AbCd", "15"},       // either letter case
    };
    for (const auto& test : cases)
        EXPECT_EQ(TZUtility::DigitsOfIdentifier(test.identifier), test.digits) << test.identifier;
    SystemKit::Shared().SetVendorIdentifier("0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(TZUtility::sharedInstance().getUDID(), "159371591593715");
}

TEST_F(NativeBridgeTest, TheHashTakesTheBytesAsSignedValues)
{
    EXPECT_EQ(TZUtility::hashCode("abc"), 1677554);
    EXPECT_EQ(TZUtility::hashCode(""), 0);
    EXPECT_EQ(TZUtility::hashCode("金"), 2147072983);
    EXPECT_EQ(TZUtility::encodeBase64("金币"), "6YeR5biB");
}

TEST_F(NativeBridgeTest, TheGameConfigurationIsReadTrimmedAndAMissingEntryReadsEmpty)
{
    const std::string folder = testing::TempDir() + "/native_glue_bundle";
    std::system(("mkdir -p " + folder).c_str());
    std::ofstream(folder + "/Info.plist") << "CFBundleVersion = 7\ntz_config.game_id =  12 \ntz_config.app_id = a1\n";
    std::string error;
    uikit::Bundle::SetMain(uikit::Bundle::Open(folder, error));
    ASSERT_TRUE(uikit::Bundle::Main()) << error;
    EXPECT_EQ(TZUtility::getGameID(), "12");
    EXPECT_EQ(TZUtility::getAppID(), "a1");
    EXPECT_EQ(TZUtility::getChannelID(), "");
    EXPECT_EQ(TZUtility::getBuildVersion(), "7");
    uikit::Bundle::SetMain(std::nullopt);
    EXPECT_EQ(TZUtility::getGameID(), "");
}

TEST_F(NativeBridgeTest, ContactKindsDialTextAndMailTheSecondText)
{
    _openContact(0, "10086", "", nullptr);
    _openContact(1, "10010", nullptr, nullptr);
    _dealContact(2, "", "help@example.com", "unused");
    _openContact(3, "x", "y", "z");
    SystemKit& kit = SystemKit::Shared();
    EXPECT_EQ(kit.WebViewAddresses(), (std::vector<std::string>{"tel://10086"}));
    EXPECT_EQ(kit.OpenedURLs(), (std::vector<std::string>{"sms://10010"}));
    const auto mails = kit.PresentedMails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0].subject, "[游戏问题反馈]");
    EXPECT_EQ(mails[0].recipients, (std::vector<std::string>{"help@example.com"}));
    EXPECT_EQ(mails[0].body, "");
    EXPECT_TRUE(kit.FinishMail(2));
    EXPECT_EQ(kit.DismissedMailCount(), 1);

    kit.SetCanSendMail(false);
    StderrCapture capture;
    _openContact(2, "", "help@example.com", "");
    EXPECT_NE(capture.Text().find("没有添加邮件账户"), std::string::npos) << "the system log says why";
    EXPECT_EQ(kit.PresentedMails().size(), 1u) << "without a mail account no composer opens";
}

TEST_F(NativeBridgeTest, TheClipboardTakesTheText)
{
    _copyToClipboard("邀请码 42");
    EXPECT_EQ(SystemKit::Shared().PasteboardText(), "邀请码 42");
    _copyTextToClipboard(nullptr);
    EXPECT_EQ(SystemKit::Shared().PasteboardText(), "");
}

TEST_F(NativeBridgeTest, APaymentKindOutsideTheChannelsDoesNothing)
{
    for (int32_t kind : {-1, 4})
    {
        _pay(kind, "http://127.0.0.1/notify", "O1", "", "KolviCoins", "coins.6", "6");
        _payByType(kind, "http://127.0.0.1/notify", "O1", "", "KolviCoins", "coins.6", "6");
    }
    EXPECT_TRUE(services::storekit::Store::Shared().Requests().empty());
    EXPECT_TRUE(services::payments::WalletKit::Shared().Payments().empty());
    EXPECT_TRUE(services::payments::WeChatKit::Shared().Requests().empty());
    EXPECT_TRUE(services::payments::BankCardKit::Shared().Payments().empty());
    EXPECT_TRUE(SystemKit::Shared().PresentedAlerts().empty());
    EXPECT_EQ(GetScriptMessageQueue().GetQueuedCount(), 0u);
}

TEST_F(NativeBridgeTest, ReachabilityNeedsTheReachableFlagWithoutAConnectionRequired)
{
    SystemKit& kit = SystemKit::Shared();
    EXPECT_TRUE(TZUtility::connectedToNetwork());
    kit.SetReachabilityFlags(services::system::kReachable | services::system::kConnectionRequired);
    EXPECT_FALSE(TZUtility::connectedToNetwork());
    kit.SetReachabilityFlags(std::nullopt);
    EXPECT_FALSE(TZUtility::connectedToNetwork());
    EXPECT_EQ(TZUtility::getIPAdress(), TZUtility::getIPAdress());
}

} // namespace
