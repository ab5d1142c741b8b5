#pragma once
// Scripted doubles of the three payment SDKs the game's payment managers drive: the wallet SDK
// (a signed order text and a completion with a result dictionary), the WeChat SDK (a payment
// request, answered through the response delegate when the app returns) and the bank-card SDK
// (an order record, answered through its result delegate). Each records what it was given; the
// test plays the outcome on the thread it likes. Nothing leaves the process.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services::payments
{

using ResultDictionary = std::map<std::string, std::string>;

class WalletKit
{
public:
    using Completion = std::function<void(const ResultDictionary& result)>;
    struct Payment
    {
        std::string orderText;
        std::string scheme;
        Completion completion;
    };

    static WalletKit& Shared();
    void PayOrder(std::string orderText, std::string scheme, Completion completion);
    std::vector<Payment> Payments();
    // Runs the completion of that payment with the result; false when there is none.
    bool Complete(size_t index, const ResultDictionary& result);
    // The wallet app returned with this URL: the SDK reads the payment's result from it and runs
    // the completion with it (the test sets the result the URL carries beforehand; without one
    // nothing runs).
    void SetPendingResult(ResultDictionary result);
    void ProcessOrderWithPaymentResult(const std::string& url, const Completion& completion);
    std::vector<std::string> ProcessedURLs();
    void Reset();

private:
    WalletKit() = default;
    std::mutex m_Lock;
    std::vector<Payment> m_Payments;
    std::vector<std::string> m_ProcessedURLs;
    std::optional<ResultDictionary> m_PendingResult;
};

struct WeChatPayRequest
{
    std::string partnerId;
    std::string prepayId;
    std::string nonceStr;
    uint32_t timeStamp = 0;
    std::string package;
    std::string sign;
};

class WeChatResponseDelegate
{
public:
    virtual ~WeChatResponseDelegate() = default;
    // Payment responses only.
    virtual void onPayResponse(int32_t errorCode, const std::string& errorText) = 0;
};

class WeChatKit
{
public:
    static WeChatKit& Shared();
    bool SendRequest(const WeChatPayRequest& request);
    std::vector<WeChatPayRequest> Requests();
    // The app returned with this URL: the SDK hands its payment response to the delegate.
    void SetPendingResponse(int32_t errorCode, std::string errorText);
    bool HandleOpenURL(const std::string& url, WeChatResponseDelegate* delegate);
    struct HandledURL
    {
        std::string url;
        WeChatResponseDelegate* delegate = nullptr;
    };
    std::vector<HandledURL> HandledURLs();
    void Reset();

private:
    WeChatKit() = default;
    std::mutex m_Lock;
    std::vector<WeChatPayRequest> m_Requests;
    std::vector<HandledURL> m_HandledURLs;
    bool m_HasResponse = false;
    int32_t m_ErrorCode = 0;
    std::string m_ErrorText;
};

class BankCardResultDelegate
{
public:
    virtual ~BankCardResultDelegate() = default;
    virtual void onPayResult(const std::string& result) = 0;
};

class BankCardKit
{
public:
    struct Payment
    {
        std::map<std::string, std::string> order;
        std::string mode;
        const void* presentingController = nullptr;
        BankCardResultDelegate* delegate = nullptr;
    };

    static BankCardKit& Shared();
    void StartPay(std::map<std::string, std::string> order, std::string mode, const void* controller,
                  BankCardResultDelegate* delegate);
    std::vector<Payment> Payments();
    // Reports the result of the latest payment to its delegate; false when there is none.
    bool Finish(const std::string& result);
    void Reset();

private:
    BankCardKit() = default;
    std::mutex m_Lock;
    std::vector<Payment> m_Payments;
};

} // namespace services::payments
