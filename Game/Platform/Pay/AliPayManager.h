#pragma once
// Payment kind 2: the Alipay wallet. The order text of twelve fields is signed with the
// merchant's RSA key over SHA-1 and handed to the wallet SDK, which switches to the wallet app;
// a "9000" result is answered to the scripts as "DinPayResult" "Success".
#include <optional>
#include <string>

#include "Game/Platform/Pay/PayManager.h"
#include "Host/Services/PaymentKits.h"

namespace NativeGlue {

class AliPayManager : public PayManager
{
public:
    static constexpr const char* kScheme = "alisdkdemo";

    static AliPayManager& sharedInstance();
    // Uses the notify address, the order number and the price.
    void Pay(const PayOrder& order) override;

    // The fields in their fixed order, each key="value", joined by "&"; values as they are.
    static std::string OrderText(const std::string& partner, const std::string& orderNo, const std::string& price,
                                 const std::string& notifyAddress, const std::string& showUrl);
    // The Base64 signature with every reserved URL character percent-escaped; none when the key
    // does not parse or fails the RSA check.
    static std::optional<std::string> SignOrder(const std::string& orderText, const std::string& privateKey);
    // The wallet's verdict, from the SDK's completion or from the wallet app's return address.
    void ProcessResult(const services::payments::ResultDictionary& result) const;
};

} // namespace NativeGlue
