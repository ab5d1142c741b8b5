#include "Host/Services/SystemKit.h"

namespace services::system
{

SystemKit& SystemKit::Shared()
{
    static SystemKit* const kit = new SystemKit;
    return *kit;
}

void SystemKit::SetModel(std::string model)
{
    std::lock_guard lock(m_Lock);
    m_Model = std::move(model);
}

std::string SystemKit::Model()
{
    std::lock_guard lock(m_Lock);
    return m_Model;
}

void SystemKit::SetSystemVersion(std::string version)
{
    std::lock_guard lock(m_Lock);
    m_SystemVersion = std::move(version);
}

std::string SystemKit::SystemVersion()
{
    std::lock_guard lock(m_Lock);
    return m_SystemVersion;
}

void SystemKit::SetVendorIdentifier(std::string identifier)
{
    std::lock_guard lock(m_Lock);
    m_VendorIdentifier = std::move(identifier);
}

std::string SystemKit::VendorIdentifier()
{
    std::lock_guard lock(m_Lock);
    return m_VendorIdentifier;
}

void SystemKit::SetReachabilityFlags(std::optional<uint32_t> flags)
{
    std::lock_guard lock(m_Lock);
    m_Reachability = flags;
}

std::optional<uint32_t> SystemKit::ReachabilityFlags()
{
    std::lock_guard lock(m_Lock);
    return m_Reachability;
}

void SystemKit::SetCanSendMail(bool canSend)
{
    std::lock_guard lock(m_Lock);
    m_CanSendMail = canSend;
}

void SystemKit::SetPasteboardText(std::string text)
{
    std::lock_guard lock(m_Lock);
    m_Pasteboard = std::move(text);
}

std::string SystemKit::PasteboardText()
{
    std::lock_guard lock(m_Lock);
    return m_Pasteboard;
}

void SystemKit::LoadWebView(const std::string& address)
{
    std::lock_guard lock(m_Lock);
    m_WebViews.push_back(address);
}

std::vector<std::string> SystemKit::WebViewAddresses()
{
    std::lock_guard lock(m_Lock);
    return m_WebViews;
}

void SystemKit::OpenURL(const std::string& address)
{
    std::lock_guard lock(m_Lock);
    m_OpenedURLs.push_back(address);
}

std::vector<std::string> SystemKit::OpenedURLs()
{
    std::lock_guard lock(m_Lock);
    return m_OpenedURLs;
}

bool SystemKit::PresentMail(MailDraft draft)
{
    std::lock_guard lock(m_Lock);
    if (!m_CanSendMail)
        return false;
    m_Mails.push_back(std::move(draft));
    return true;
}

std::vector<MailDraft> SystemKit::PresentedMails()
{
    std::lock_guard lock(m_Lock);
    return m_Mails;
}

bool SystemKit::FinishMail(int32_t result)
{
    std::function<void(int32_t)> completion;
    {
        std::lock_guard lock(m_Lock);
        if (m_Mails.empty())
            return false;
        completion = m_Mails.back().completion;
    }
    if (completion)
        completion(result);
    return true;
}

void SystemKit::DismissMail()
{
    std::lock_guard lock(m_Lock);
    ++m_DismissedMails;
}

int32_t SystemKit::DismissedMailCount()
{
    std::lock_guard lock(m_Lock);
    return m_DismissedMails;
}

void SystemKit::PresentAlert(Alert alert)
{
    std::lock_guard lock(m_Lock);
    m_Alerts.push_back(std::move(alert));
}

std::vector<Alert> SystemKit::PresentedAlerts()
{
    std::lock_guard lock(m_Lock);
    return m_Alerts;
}

bool SystemKit::TapAlertButton(const std::string& title)
{
    std::function<void()> handler;
    {
        std::lock_guard lock(m_Lock);
        if (m_Alerts.empty())
            return false;
        bool found = false;
        for (const AlertAction& action : m_Alerts.back().actions)
            if (action.title == title)
            {
                handler = action.handler;
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    if (handler)
        handler();
    return true;
}

void SystemKit::Reset()
{
    std::lock_guard lock(m_Lock);
    m_Model = "iPhone";
    m_SystemVersion = "9.3";
    m_VendorIdentifier.clear();
    m_Reachability = kReachable;
    m_CanSendMail = true;
    m_Pasteboard.clear();
    m_WebViews.clear();
    m_OpenedURLs.clear();
    m_Mails.clear();
    m_DismissedMails = 0;
    m_Alerts.clear();
}

} // namespace services::system
