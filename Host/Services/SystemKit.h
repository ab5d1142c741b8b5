#pragma once
// A scripted double of the small system services the native glue asks for: the device's model,
// system version and vendor identifier, network reachability, the pasteboard, opening addresses
// (phone through a web view, SMS through the application), the mail composer, alerts and action
// sheets. Every request is recorded; nothing dials, sends or reaches a network. A test sets the
// facts, reads what was asked and plays the user's choice (an action sheet's button, the mail
// composer's result). Any thread; one lock over the whole state.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services::system
{

struct AlertAction
{
    std::string title;
    std::function<void()> handler; // none: the button only closes the alert
};

struct Alert
{
    std::string title;
    std::optional<std::string> message; // none: the alert shows its title only
    bool actionSheet = false;
    std::vector<AlertAction> actions;
};

struct MailDraft
{
    std::string subject;
    std::vector<std::string> recipients;
    std::string body;
    std::function<void(int32_t result)> completion; // 0 cancelled, 1 saved, 2 sent, 3 failed
};

// The reachability flags of the platform that the glue reads.
inline constexpr uint32_t kReachable = 1u << 1;
inline constexpr uint32_t kConnectionRequired = 1u << 2;

class SystemKit
{
public:
    static SystemKit& Shared();

    // The facts a test sets (defaults: an "iPhone" on system "9.3" with no vendor identifier,
    // reachable, with a mail account).
    void SetModel(std::string model);
    std::string Model();
    void SetSystemVersion(std::string version);
    std::string SystemVersion();
    void SetVendorIdentifier(std::string identifier);
    std::string VendorIdentifier();
    // None: the flags cannot be read.
    void SetReachabilityFlags(std::optional<uint32_t> flags);
    std::optional<uint32_t> ReachabilityFlags();
    void SetCanSendMail(bool canSend);

    void SetPasteboardText(std::string text);
    std::string PasteboardText();

    // Addresses loaded into web views added to the root view, and addresses opened by the application.
    void LoadWebView(const std::string& address);
    std::vector<std::string> WebViewAddresses();
    void OpenURL(const std::string& address);
    std::vector<std::string> OpenedURLs();

    // False without a mail account; otherwise the draft is kept as presented.
    bool PresentMail(MailDraft draft);
    std::vector<MailDraft> PresentedMails();
    // Plays the composer's end of the latest draft; false without one.
    bool FinishMail(int32_t result);
    void DismissMail();
    int32_t DismissedMailCount();

    void PresentAlert(Alert alert);
    std::vector<Alert> PresentedAlerts();
    // Runs the handler of that button of the latest alert; false when there is no such button.
    bool TapAlertButton(const std::string& title);

    // Back to the defaults, with every record cleared.
    void Reset();

private:
    SystemKit() = default;

    std::recursive_mutex m_Lock;
    std::string m_Model = "iPhone";
    std::string m_SystemVersion = "9.3";
    std::string m_VendorIdentifier;
    std::optional<uint32_t> m_Reachability = kReachable;
    bool m_CanSendMail = true;
    std::string m_Pasteboard;
    std::vector<std::string> m_WebViews;
    std::vector<std::string> m_OpenedURLs;
    std::vector<MailDraft> m_Mails;
    int32_t m_DismissedMails = 0;
    std::vector<Alert> m_Alerts;
};

} // namespace services::system
