/*
 * Creates the web view and its Close button once, puts them on the key window at each load and
 * takes them off on close, so one controller can be shown repeatedly. Both views reach back into
 * this object, through a raw delegate pointer and a captured this.
 */
#include "Runtime/Player/iOS/WebViewController.h"

#include "Host/UIKit/Window.h"
#include "Runtime/Player/Initialization/PlayerPause.h"

namespace
{
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kClear = 0x00000000u;
} // namespace

WebViewController::WebViewController()
    : m_WebView(std::make_shared<services::web::WebView>(uikit::Rect{{0, 16}, {320, 432}})),
      m_CloseButton(std::make_shared<services::web::Button>(uikit::Rect{{0, 448}, {320, 32}}))
{
    m_WebView->backgroundColor = kWhite;
    m_WebView->scalesPageToFit = true;
    m_WebView->delegate = this;
    m_CloseButton->title = "Close";
    m_CloseButton->backgroundColor = kClear;
    m_CloseButton->touchUpInside = [this] { action(); };
}

WebViewController::~WebViewController()
{
    // The views are shared, so another owner may keep them alive longer than this object. The
    // links back are cut first, so neither can call into a destroyed controller.
    m_WebView->delegate = nullptr;
    m_CloseButton->touchUpInside = nullptr;
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
}

void WebViewController::load(const std::string& address)
{
    // Without a key window the views are not attached, but the status bar and the request still go
    // ahead.
    if (uikit::Window* window = uikit::Window::KeyWindow())
    {
        window->AddSubview(m_WebView);
        window->AddSubview(m_CloseButton);
    }
    services::web::SetStatusBarHidden(false);
    m_WebView->LoadRequest(address);
}

void WebViewController::action()
{
    m_WebView->RemoveFromSuperview();
    m_CloseButton->RemoveFromSuperview();
    services::web::SetStatusBarHidden(true);
    SetPlayerPause(kPlayerRunning, true);
}

void WebViewController::webViewDidFailLoad(services::web::WebView& webView, const std::string& localizedDescription)
{
    webView.LoadHTMLString("<html><center><font size=+5 color='red'>An error occurred:<br>" + localizedDescription +
                           "</font></center></html>");
}
