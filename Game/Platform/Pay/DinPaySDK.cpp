#include "Game/Platform/Pay/DinPaySDK.h"

#include "Game/Platform/Pay/PWQRSAHandler.h"
#include "Game/Platform/Pay/PaymentSettings.h"
#include "Game/Platform/Public/CryptoText.h"
#include "Game/Platform/Public/NativeText.h"
#include "Game/Platform/Public/SharedInstance.h"
#include "Host/Services/SystemKit.h"

namespace NativeGlue {
namespace {

constexpr const char* kDinPayRequired[] = {"order_no",     "order_time",        "order_amount", "merchant_code",
                                           "notify_url",   "interface_version", "product_name"};

void ShowDinPayAlert(std::optional<std::string> message, const char* button)
{
    services::system::SystemKit::Shared().PresentAlert({"提示", std::move(message), false, {{button, nullptr}}});
}

} // namespace

DinPaySDK& DinPaySDK::sharedInstance()
{
    return SharedInstance<DinPaySDK>::Get();
}

void DinPaySDK::SetClock(std::function<std::time_t()> clock)
{
    m_Clock = std::move(clock);
}

std::string DinPaySDK::OrderTime(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::optional<std::string> DinPaySDK::ParameterText(const DinPayOrder& order)
{
    DinPayOrder signed_;
    for (const char* name : kDinPayRequired)
    {
        const auto found = order.find(name);
        if (found == order.end())
            return std::nullopt;
        signed_.insert(*found);
    }
    if (const auto redo = order.find("redo_flag"); redo != order.end() && !redo->second.empty())
        signed_.insert(*redo);
    std::string text;
    for (const auto& [name, value] : signed_)
    {
        if (!text.empty())
            text.push_back('&');
        text += name + "=" + value;
    }
    return text;
}

void DinPaySDK::Pay(const PayOrder& order)
{
    uikit::SystemLog("智付支付");
    const PaymentSettings settings = PaymentSettings::Current();
    DinPayOrder record{{"merchant_code", settings.dinpayMerchantCode},
                       {"notify_url", order.notifyAddress},
                       {"order_no", order.orderNo},
                       {"order_time", OrderTime(m_Clock ? m_Clock() : std::time(nullptr))},
                       {"order_amount", order.productPrice},
                       {"interface_version", "V3.0"},
                       {"product_name", "productname"},
                       {"sign_type", "RSA-S"},
                       {"redo_flag", "1"}};
    const std::optional<std::string> text = ParameterText(record);
    if (settings.dinpayMerchantCode.empty() || settings.dinpayPrivateKey.empty())
    {
        ShowDinPayAlert("请填写商家号或者秘钥", "返回");
        return;
    }
    if (!text)
        return;
    PWQRSAHandler signer(settings.dinpayPrivateKey);
    const std::optional<std::string> signature = signer.signForString(*text);
    if (!signature)
        return;
    record["sign"] = PercentEscape(*signature, "+");
    services::payments::BankCardKit::Shared().StartPay(record, "00", IosPlatformUtil::sharedInstance().RootViewController(),
                                                       this);
}

void DinPaySDK::onPayResult(const std::string& result)
{
    std::optional<std::string> message;
    if (result == "success")
        message = "支付成功";
    else if (result == "cancel")
        message = "用户取消支付";
    else if (result == "fail")
        message = "支付失败";
    ShowDinPayAlert(std::move(message), "确定");
}

} // namespace NativeGlue
