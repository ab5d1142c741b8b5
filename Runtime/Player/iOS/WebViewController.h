#pragma once
// A minimal in-game browser: a web view (0, 16, 320, 432) with a "Close" button beneath it
// (0, 448, 320, 32), laid over the key window to show one address. Closing hides both and the
// status bar and lets the player run. A failed load shows the error in a red page instead. Main
// thread only.
#include <memory>
#include <string>

#include "Host/Services/WebView.h"

class WebViewController final : public services::web::WebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // Adds the web view, then the button, to the key window, shows the status bar and loads.
    void load(const std::string& address);
    // The Close button's action.
    void action();
    void webViewDidFailLoad(services::web::WebView& webView, const std::string& localizedDescription) override;

    services::web::WebView& webView() { return *m_WebView; }
    services::web::Button& closeButton() { return *m_CloseButton; }

private:
    std::shared_ptr<services::web::WebView> m_WebView;
    std::shared_ptr<services::web::Button> m_CloseButton;
};
