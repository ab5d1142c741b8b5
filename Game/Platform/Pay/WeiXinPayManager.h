#pragma once
// Payment kind 0: WeChat Pay. A unified order (XML signed with the merchant's API key over MD5)
// is posted synchronously to the WeChat Pay service; the prepay identity of its reply is signed
// into a payment request for the WeChat SDK, which switches to the WeChat app. When the app
// returns, the SDK's response is shown and a success answered as "DinPayResult" "Success".
// Main thread; the state of the current payment is shared by all payments of the process.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Platform/Pay/PayManager.h"
#include "Host/Services/PaymentKits.h"

namespace NativeGlue {

// Names compared with digit runs by numeric value ("a2" before "a10").
struct NumericNameOrder
{
    bool operator()(const std::string& left, const std::string& right) const;
};
using WeChatParameters = std::map<std::string, std::string, NumericNameOrder>;

class WeiXinPayManager : public PayManager, public services::payments::WeChatResponseDelegate
{
public:
    static constexpr int32_t kTimeoutSeconds = 10;

    static WeiXinPayManager& sharedInstance();
    void Init();
    // Uses the notify address, the order number and the price.
    void Pay(const PayOrder& order) override;

    // The fee in fen: the price in yuan times 100, rounded to the nearest fen.
    static int64_t FeeInFen(std::string_view price);
    // The upper-case MD5 of "name=value&..." (empty values, "sign" and "key" left out) + "key=" API key.
    static std::string createMd5Sign(const WeChatParameters& parameters, const std::string& apiKey);
    // "<xml>", one element per parameter (values escaped), the sign element and "</xml>".
    static std::string genPackage(const WeChatParameters& parameters, const std::string& apiKey);
    void sendPrePay(const WeChatParameters& parameters);
    void kissXMLParseData(std::string_view reply);
    void SendToWeChat();

    void onPayResponse(int32_t errorCode, const std::string& errorText) override;

    // The clock of the nonce and the payment request's time stamp (seconds since 1970); a seam.
    void SetClock(std::function<int64_t()> clock);

    // The XML parser's callbacks.
    void ElementStarted(const std::string& name);
    void CharactersFound(const std::string& text);

private:
    std::function<int64_t()> m_Clock;
    std::string m_Nonce;
    int64_t m_Fee = 0;
    std::string m_CurrentElement;
    std::string m_PrepayId;
};

} // namespace NativeGlue
