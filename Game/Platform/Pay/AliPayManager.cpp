#include "Game/Platform/Pay/AliPayManager.h"

#include "Game/Platform/Pay/PWQRSAHandler.h"
#include "Game/Platform/Pay/PaymentSettings.h"
#include "Game/Platform/Public/CryptoText.h"
#include "Game/Platform/Public/NativeText.h"
#include "Game/Platform/Public/SharedInstance.h"

namespace NativeGlue {
namespace {

constexpr const char* kWalletEscapedCharacters = "!*'();:@&=+$,/?%#[]";

void AppendOrderField(std::string& text, const char* key, const std::string& value)
{
    if (!text.empty())
        text.push_back('&');
    text += key;
    text += "=\"";
    text += value;
    text.push_back('"');
}

} // namespace

AliPayManager& AliPayManager::sharedInstance()
{
    return SharedInstance<AliPayManager>::Get();
}

std::string AliPayManager::OrderText(const std::string& partner, const std::string& orderNo, const std::string& price,
                                     const std::string& notifyAddress, const std::string& showUrl)
{
    std::string text;
    AppendOrderField(text, "partner", partner);
    AppendOrderField(text, "seller_id", partner);
    AppendOrderField(text, "out_trade_no", orderNo);
    AppendOrderField(text, "subject", "金币");
    AppendOrderField(text, "body", "test");
    AppendOrderField(text, "total_fee", price);
    AppendOrderField(text, "notify_url", notifyAddress);
    AppendOrderField(text, "service", "mobile.securitypay.pay");
    AppendOrderField(text, "payment_type", "1");
    AppendOrderField(text, "_input_charset", "utf-8");
    AppendOrderField(text, "it_b_pay", "30m");
    AppendOrderField(text, "show_url", showUrl);
    return text;
}

std::optional<std::string> AliPayManager::SignOrder(const std::string& orderText, const std::string& privateKey)
{
    PWQRSAHandler signer(privateKey);
    const std::optional<std::string> signature = signer.signForStringSha1(orderText);
    if (!signature)
        return std::nullopt;
    return PercentEscape(*signature, kWalletEscapedCharacters);
}

void AliPayManager::Pay(const PayOrder& order)
{
    uikit::SystemLog("支付宝发起支付");
    const PaymentSettings settings = PaymentSettings::Current();
    const std::string orderText = OrderText(settings.alipayPartner, order.orderNo, order.productPrice,
                                            order.notifyAddress, settings.alipayShowUrl);
    uikit::SystemLog("orderSpec = %s", orderText.c_str());
    const std::optional<std::string> signature = SignOrder(orderText, settings.alipayPrivateKey);
    if (!signature)
        return;
    const std::string payment = orderText + "&sign=\"" + *signature + "\"&sign_type=\"RSA\"";
    services::payments::WalletKit::Shared().PayOrder(
        payment, kScheme, [](const services::payments::ResultDictionary& result) {
            AliPayManager::sharedInstance().ProcessResult(result);
        });
}

void AliPayManager::ProcessResult(const services::payments::ResultDictionary& result) const
{
    const auto status = result.find("resultStatus");
    const std::string statusText = status == result.end() ? std::string() : status->second;
    uikit::SystemLog("reslut = %zu entries", result.size());
    uikit::SystemLog("%s,", statusText.c_str());
    if (statusText == "9000")
        sendMessage("DinPayResult", kScriptObjectName, "Success");
}

} // namespace NativeGlue
