/*
 * Stores the payments handed to three independent kits and plays back their results on request.
 * Each kit is a process-wide object with its own lock, and its records last until its Reset.
 * Callbacks and delegates run on the calling thread after the lock is released, so they may start
 * another payment on the same kit.
 */
#include "Host/Services/PaymentKits.h"

namespace services::payments
{

WalletKit& WalletKit::Shared()
{
    // Allocated once and not destroyed, so references stay valid even while other static objects
    // are torn down at exit.
    static WalletKit* const kit = new WalletKit;
    return *kit;
}

void WalletKit::PayOrder(std::string orderText, std::string scheme, Completion completion)
{
    std::lock_guard lock(m_Lock);
    m_Payments.push_back({std::move(orderText), std::move(scheme), std::move(completion)});
}

std::vector<WalletKit::Payment> WalletKit::Payments()
{
    std::lock_guard lock(m_Lock);
    return m_Payments;
}

// The index counts payments since the last Reset. The payment stays in the list, so completing the
// same index again runs its completion again. True means the payment exists, even if its
// completion is empty.
bool WalletKit::Complete(size_t index, const ResultDictionary& result)
{
    Completion completion;
    {
        std::lock_guard lock(m_Lock);
        if (index >= m_Payments.size())
            return false;
        completion = m_Payments[index].completion;
    }
    if (completion)
        completion(result);
    return true;
}

void WalletKit::SetPendingResult(ResultDictionary result)
{
    std::lock_guard lock(m_Lock);
    m_PendingResult = std::move(result);
}

void WalletKit::ProcessOrderWithPaymentResult(const std::string& url, const Completion& completion)
{
    std::optional<ResultDictionary> result;
    {
        std::lock_guard lock(m_Lock);
        m_ProcessedURLs.push_back(url);
        // The swap takes the pending result and leaves none behind, so one scripted result answers
        // one URL. It is used up even when the completion is empty.
        result.swap(m_PendingResult);
    }
    if (result && completion)
        completion(*result);
}

std::vector<std::string> WalletKit::ProcessedURLs()
{
    std::lock_guard lock(m_Lock);
    return m_ProcessedURLs;
}

// Drops waiting completions without running them.
void WalletKit::Reset()
{
    std::lock_guard lock(m_Lock);
    m_Payments.clear();
    m_ProcessedURLs.clear();
    m_PendingResult.reset();
}

WeChatKit& WeChatKit::Shared()
{
    static WeChatKit* const kit = new WeChatKit;
    return *kit;
}

bool WeChatKit::SendRequest(const WeChatPayRequest& request)
{
    std::lock_guard lock(m_Lock);
    m_Requests.push_back(request);
    return true;
}

std::vector<WeChatPayRequest> WeChatKit::Requests()
{
    std::lock_guard lock(m_Lock);
    return m_Requests;
}

void WeChatKit::SetPendingResponse(int32_t errorCode, std::string errorText)
{
    std::lock_guard lock(m_Lock);
    // A separate flag is needed because zero can itself be a scripted error code.
    m_HasResponse = true;
    m_ErrorCode = errorCode;
    m_ErrorText = std::move(errorText);
}

bool WeChatKit::HandleOpenURL(const std::string& url, WeChatResponseDelegate* delegate)
{
    int32_t code = 0;
    std::string text;
    {
        std::lock_guard lock(m_Lock);
        // Logged before the check for a response, so unanswered URLs show up in HandledURLs too.
        m_HandledURLs.push_back({url, delegate});
        if (!m_HasResponse)
            return false;
        // Each scripted response is delivered once; a second URL returns false until another is
        // set.
        m_HasResponse = false;
        code = m_ErrorCode;
        text = m_ErrorText;
    }
    if (delegate)
        delegate->onPayResponse(code, text);
    return true;
}

std::vector<WeChatKit::HandledURL> WeChatKit::HandledURLs()
{
    std::lock_guard lock(m_Lock);
    return m_HandledURLs;
}

void WeChatKit::Reset()
{
    std::lock_guard lock(m_Lock);
    m_Requests.clear();
    m_HandledURLs.clear();
    m_HasResponse = false;
    m_ErrorCode = 0;
    m_ErrorText.clear();
}

BankCardKit& BankCardKit::Shared()
{
    static BankCardKit* const kit = new BankCardKit;
    return *kit;
}

void BankCardKit::StartPay(std::map<std::string, std::string> order, std::string mode, const void* controller,
                           BankCardResultDelegate* delegate)
{
    std::lock_guard lock(m_Lock);
    // The controller and delegate are kept as plain pointers, so the delegate must live until
    // Finish has run or Reset has dropped the payment.
    m_Payments.push_back({std::move(order), std::move(mode), controller, delegate});
}

std::vector<BankCardKit::Payment> BankCardKit::Payments()
{
    std::lock_guard lock(m_Lock);
    return m_Payments;
}

bool BankCardKit::Finish(const std::string& result)
{
    BankCardResultDelegate* delegate = nullptr;
    {
        std::lock_guard lock(m_Lock);
        if (m_Payments.empty())
            return false;
        // The newest payment answers, and it stays recorded, so another Finish reports to the same
        // delegate again.
        delegate = m_Payments.back().delegate;
    }
    if (delegate)
        delegate->onPayResult(result);
    return true;
}

void BankCardKit::Reset()
{
    std::lock_guard lock(m_Lock);
    m_Payments.clear();
}

} // namespace services::payments
