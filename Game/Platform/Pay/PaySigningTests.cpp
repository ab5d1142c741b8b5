#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "Game/Platform/Pay/AliPayManager.h"
#include "Game/Platform/Pay/DinPaySDK.h"
#include "Game/Platform/Pay/PWQRSAHandler.h"
#include "Game/Platform/Public/NativeEntryPoints.h"
#include "Game/Platform/Public/NativeGlueTestSupport.h"

using NativeGlue::AliPayManager;
using NativeGlue::DinPaySDK;
using NativeGlue::PaymentSettings;
using NativeGlue::PWQRSAHandler;

namespace {

struct KeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using KeyPointer = std::unique_ptr<EVP_PKEY, KeyFree>;

// A 1024-bit RSA key made for the test, and its PKCS#8 DER in Base64 on one line.
struct TestKey
{
    KeyPointer key;
    std::string base64;
};

TestKey MakeKey()
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
    EVP_PKEY* key = nullptr;
    EXPECT_EQ(EVP_PKEY_keygen_init(context), 1);
    EXPECT_EQ(EVP_PKEY_CTX_set_rsa_keygen_bits(context, 1024), 1);
    EXPECT_EQ(EVP_PKEY_keygen(context, &key), 1);
    EVP_PKEY_CTX_free(context);
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
    unsigned char* der = nullptr;
    const int length = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
    PKCS8_PRIV_KEY_INFO_free(info);
    std::string base64(size_t(4 * ((length + 2) / 3)), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()), der, length);
    OPENSSL_free(der);
    return {KeyPointer(key), base64};
}

// Keys whose Base64 text has the given length (1024-bit keys give 844 to 848 characters).
TestKey MakeKeyOfLength(size_t length)
{
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        TestKey key = MakeKey();
        if (key.base64.size() == length)
            return key;
    }
    ADD_FAILURE() << "no key of " << length << " characters";
    return MakeKey();
}

std::string PercentDecode(const std::string& text)
{
    std::string decoded;
    for (size_t index = 0; index < text.size(); ++index)
        if (text[index] == '%' && index + 2 < text.size())
        {
            decoded.push_back(char(std::strtol(text.substr(index + 1, 2).c_str(), nullptr, 16)));
            index += 2;
        }
        else
            decoded.push_back(text[index]);
    return decoded;
}

bool Verifies(EVP_PKEY* key, const EVP_MD* digest, const std::string& text, const std::string& base64)
{
    std::vector<unsigned char> signature(base64.size());
    const int decoded = EVP_DecodeBlock(signature.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                        int(base64.size()));
    if (decoded < 0)
        return false;
    // The decoder counts the padding's bytes too.
    const size_t padding = base64.size() - base64.find_last_not_of('=') - 1;
    const size_t length = size_t(decoded) - padding;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    const bool ok = EVP_DigestVerifyInit(context, nullptr, digest, nullptr, key) == 1 &&
                    EVP_DigestVerify(context, signature.data(), length,
                                     reinterpret_cast<const unsigned char*>(text.data()), text.size()) == 1;
    EVP_MD_CTX_free(context);
    return ok;
}

// Parses the value of `key="..."` out of the wallet's payment text.
std::string QuotedField(const std::string& text, const std::string& key)
{
    const size_t start = text.find(key + "=\"");
    if (start == std::string::npos)
        return {};
    const size_t begin = start + key.size() + 2;
    return text.substr(begin, text.find('"', begin) - begin);
}

class PaySigningTest : public NativeGlueTest
{
};

TEST_F(PaySigningTest, TheWalletOrderHasItsTwelveFieldsAndASha1SignatureEscapedForTheAddress)
{
    const std::string order =
        AliPayManager::OrderText("2088123456789012", "O\"1", "6", "http://127.0.0.1/notify", "m.wallet.example");
    EXPECT_EQ(order, "partner=\"2088123456789012\"&seller_id=\"2088123456789012\"&out_trade_no=\"O\"1\"&"
                     "subject=\"金币\"&body=\"test\"&total_fee=\"6\"&notify_url=\"http://127.0.0.1/notify\"&"
                     "service=\"mobile.securitypay.pay\"&payment_type=\"1\"&_input_charset=\"utf-8\"&"
                     "it_b_pay=\"30m\"&show_url=\"m.wallet.example\"");

    TestKey key = MakeKey();
    PaymentSettings::Set({.alipayPartner = "2088123456789012", .alipayPrivateKey = key.base64,
                          .alipayShowUrl = "m.wallet.example"});
    _pay(2, "http://127.0.0.1/notify", "O1", "", "KolviCoins", "coins.6", "6");
    const auto payments = services::payments::WalletKit::Shared().Payments();
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].scheme, "alisdkdemo");
    const std::string& payment = payments[0].orderText;
    const std::string orderText =
        AliPayManager::OrderText("2088123456789012", "O1", "6", "http://127.0.0.1/notify", "m.wallet.example");
    ASSERT_EQ(payment.rfind(orderText + "&sign=\"", 0), 0u);
    EXPECT_TRUE(payment.ends_with("\"&sign_type=\"RSA\""));
    const std::string escaped = QuotedField(payment.substr(orderText.size()), "sign");
    EXPECT_EQ(escaped.find_first_of("+/="), std::string::npos) << escaped;
    EXPECT_TRUE(Verifies(key.key.get(), EVP_sha1(), orderText, PercentDecode(escaped)));
}

TEST_F(PaySigningTest, OnlyTheWalletsSuccessStatusIsAnswered)
{
    AliPayManager& manager = AliPayManager::sharedInstance();
    manager.ProcessResult({{"resultStatus", "6001"}});
    manager.ProcessResult({});
    EXPECT_TRUE(DeliverFrame().empty());
    manager.ProcessResult({{"resultStatus", "9000"}, {"memo", ""}});
    EXPECT_EQ(DeliverFrame(), (std::vector<std::string>{"DinPayResult(Success)"}));
}

TEST_F(PaySigningTest, ABrokenMerchantKeyReachesNoWalletOrBankCardSdk)
{
    TestKey key = MakeKey();
    std::string broken = key.base64;
    broken[100] = broken[100] == 'A' ? 'B' : 'A';
    for (const std::string& bad : {broken, std::string("not a key"), key.base64.substr(0, 400)})
    {
        PaymentSettings::Set({.alipayPartner = "2088123456789012", .alipayPrivateKey = bad,
                              .dinpayMerchantCode = "1111110166", .dinpayPrivateKey = bad});
        _pay(2, "N", "O1", "", "", "", "6");
        _pay(1, "N", "O1", "", "", "", "6");
    }
    EXPECT_TRUE(services::payments::WalletKit::Shared().Payments().empty());
    EXPECT_TRUE(services::payments::BankCardKit::Shared().Payments().empty());
    EXPECT_TRUE(services::system::SystemKit::Shared().PresentedAlerts().empty());
    EXPECT_TRUE(DeliverFrame().empty());
}

TEST_F(PaySigningTest, TheBankCardOrderIsSignedOverMd5WithOnlyPlusEscaped)
{
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    std::tm local{};
    local.tm_year = 2016 - 1900;
    local.tm_mon = 10;
    local.tm_mday = 9;
    local.tm_hour = 10;
    local.tm_isdst = -1;
    const std::time_t orderTime = std::mktime(&local);
    DinPaySDK& manager = DinPaySDK::sharedInstance();
    manager.SetClock([orderTime] { return orderTime; });

    TestKey key = MakeKeyOfLength(848);
    PaymentSettings::Set({.dinpayMerchantCode = "M", .dinpayPrivateKey = key.base64});
    _pay(1, "N", "O", "", "KolviCoins", "", "6");
    manager.SetClock(nullptr);
    unsetenv("TZ");
    tzset();

    const auto payments = services::payments::BankCardKit::Shared().Payments();
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].mode, "00");
    EXPECT_EQ(payments[0].delegate, &manager);
    auto order = payments[0].order;
    EXPECT_EQ(order["sign_type"], "RSA-S");
    const std::string text = "interface_version=V3.0&merchant_code=M&notify_url=N&order_amount=6&order_no=O&"
                             "order_time=2016-11-09 10:00:00&product_name=productname&redo_flag=1";
    EXPECT_EQ(DinPaySDK::ParameterText(order), text);
    const std::string sign = order["sign"];
    EXPECT_EQ(sign.find('+'), std::string::npos);
    std::string base64;
    for (size_t index = 0; index < sign.size(); ++index)
        if (sign.compare(index, 3, "%2B") == 0)
        {
            base64.push_back('+');
            index += 2;
        }
        else
            base64.push_back(sign[index]);
    EXPECT_EQ(base64.find('%'), std::string::npos) << "only '+' is escaped";
    EXPECT_TRUE(Verifies(key.key.get(), EVP_md5(), text, base64));
    EXPECT_TRUE(DeliverFrame().empty()) << "the bank-card channel answers the scripts nothing";
}

TEST_F(PaySigningTest, TheMerchantKeysAreNeverLoggedByTheWalletOrTheBankCardPayment)
{
    TestKey walletKey = MakeKey();
    TestKey bankCardKey = MakeKey();
    PaymentSettings::Set({.alipayPartner = "2088123456789012", .alipayPrivateKey = walletKey.base64,
                          .alipayShowUrl = "m.wallet.example", .dinpayMerchantCode = "1111110166",
                          .dinpayPrivateKey = bankCardKey.base64});
    StderrCapture capture;
    _pay(2, "http://127.0.0.1/notify", "O1", "", "KolviCoins", "coins.6", "6");
    _pay(1, "http://127.0.0.1/notify", "O2", "", "KolviCoins", "coins.6", "6");
    const std::string log = capture.Text();
    ASSERT_EQ(services::payments::WalletKit::Shared().Payments().size(), 1u);
    ASSERT_EQ(services::payments::BankCardKit::Shared().Payments().size(), 1u);
    EXPECT_NE(log.find("支付宝发起支付"), std::string::npos) << "the capture holds the payments' lines";
    EXPECT_NE(log.find("智付支付"), std::string::npos);
    ExpectNotLogged(log, walletKey.base64, "the wallet's private key");
    ExpectNotLogged(log, PWQRSAHandler::formatRSAKeyWithKeyString(walletKey.base64), "the wallet's PEM key");
    ExpectNotLogged(log, bankCardKey.base64, "the bank card's private key");
    ExpectNotLogged(log, PWQRSAHandler::formatRSAKeyWithKeyString(bankCardKey.base64), "the bank card's PEM key");
}

TEST_F(PaySigningTest, TheKeyOf848CharactersWrapsIntoTenFullLinesAndOneOf58)
{
    TestKey key = MakeKeyOfLength(848);
    const std::string pem = PWQRSAHandler::formatRSAKeyWithKeyString(key.base64);
    std::vector<std::string> lines;
    for (size_t start = 0; start <= pem.size();)
    {
        const size_t end = std::min(pem.find('\n', start), pem.size());
        lines.push_back(pem.substr(start, end - start));
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines.front(), "-----BEGIN PRIVATE KEY-----");
    for (size_t line = 1; line <= 10; ++line)
        EXPECT_EQ(lines[line].size(), 79u) << line;
    EXPECT_EQ(lines[11].size(), 58u);
    EXPECT_EQ(lines.back(), "-----END PRIVATE KEY-----");
    BIO* memory = BIO_new_mem_buf(pem.data(), int(pem.size()));
    EVP_PKEY* parsed = PEM_read_bio_PrivateKey(memory, nullptr, nullptr, nullptr);
    BIO_free(memory);
    EXPECT_NE(parsed, nullptr);
    EXPECT_EQ(EVP_PKEY_eq(parsed, key.key.get()), 1);
    EVP_PKEY_free(parsed);

    std::string broken = key.base64;
    broken.insert(300, "\r\n");
    broken.insert(100, "\n");
    EXPECT_EQ(PWQRSAHandler::formatRSAKeyWithKeyString(broken), pem);
}

TEST_F(PaySigningTest, AnEmptyMerchantNumberOrKeyShowsTheAlertAndStartsNoPayment)
{
    TestKey key = MakeKey();
    for (const PaymentSettings& settings :
         {PaymentSettings{.dinpayMerchantCode = "", .dinpayPrivateKey = key.base64},
          PaymentSettings{.dinpayMerchantCode = "1111110166", .dinpayPrivateKey = ""}})
    {
        services::system::SystemKit::Shared().Reset();
        PaymentSettings::Set(settings);
        _pay(1, "N", "O", "", "", "", "6");
        const auto alerts = services::system::SystemKit::Shared().PresentedAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "提示");
        EXPECT_EQ(alerts[0].message, "请填写商家号或者秘钥");
        ASSERT_EQ(alerts[0].actions.size(), 1u);
        EXPECT_EQ(alerts[0].actions[0].title, "返回");
    }
    EXPECT_TRUE(services::payments::BankCardKit::Shared().Payments().empty());
}

TEST_F(PaySigningTest, TheBankCardResultIsShownAndNeverAnswered)
{
    const struct
    {
        const char* result;
        std::optional<std::string> message;
    } cases[] = {{"success", "支付成功"}, {"cancel", "用户取消支付"}, {"fail", "支付失败"}, {"pending", std::nullopt}};
    for (const auto& test : cases)
    {
        services::system::SystemKit::Shared().Reset();
        DinPaySDK::sharedInstance().onPayResult(test.result);
        const auto alerts = services::system::SystemKit::Shared().PresentedAlerts();
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].title, "提示");
        EXPECT_EQ(alerts[0].message, test.message) << test.result;
        EXPECT_EQ(alerts[0].actions[0].title, "确定");
    }
    EXPECT_TRUE(DeliverFrame().empty());
}

} // namespace
