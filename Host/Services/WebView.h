#pragma once
// The platform's web view and system button as doubles, and the status bar's visibility: the web
// view records the addresses it was asked to load and the pages it was given as text, and a test
// plays a load failure to its delegate; the button runs its touch-up-inside action when a test
// taps it. Nothing reaches a network.
#include <functional>
#include <string>
#include <vector>

#include "Host/UIKit/View.h"

namespace services::web
{

class WebView;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoad(WebView& webView, const std::string& localizedDescription) = 0;
};

class WebView final : public uikit::View
{
public:
    using uikit::View::View;

    bool scalesPageToFit = false;
    uint32_t backgroundColor = 0; // 0xRRGGBBAA
    WebViewDelegate* delegate = nullptr;

    void LoadRequest(const std::string& address) { m_Requests.push_back(address); }
    // A page given as text, with no base address.
    void LoadHTMLString(const std::string& html) { m_Pages.push_back(html); }
    const std::vector<std::string>& Requests() const { return m_Requests; }
    const std::vector<std::string>& Pages() const { return m_Pages; }
    void FailLoad(const std::string& localizedDescription)
    {
        if (delegate)
            delegate->webViewDidFailLoad(*this, localizedDescription);
    }

private:
    std::vector<std::string> m_Requests;
    std::vector<std::string> m_Pages;
};

// The system button (type 1) with its normal-state title and its touch-up-inside action.
class Button final : public uikit::View
{
public:
    using uikit::View::View;

    std::string title;
    uint32_t backgroundColor = 0; // 0xRRGGBBAA; 0 is clear
    std::function<void()> touchUpInside;
    void Tap()
    {
        if (touchUpInside)
            touchUpInside();
    }
};

// The application's status bar (shown unless hidden).
void SetStatusBarHidden(bool hidden);
bool IsStatusBarHidden();

} // namespace services::web
