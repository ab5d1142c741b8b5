// The in-game browser: its views over the key window, the red error page of a failed load, and
// Close taking both views and the status bar away with the player running.
#include "Runtime/Player/iOS/WebViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Host/UIKit/Window.h"
#include "Runtime/Player/Initialization/PlayerPause.h"

namespace
{
// Compares addresses, so only this very view counts and not another with an equal frame. It looks
// at direct children only.
bool HasSubview(const uikit::View& parent, const uikit::View& child)
{
    const auto& subviews = parent.Subviews();
    return std::any_of(subviews.begin(), subviews.end(), [&](const auto& view) { return view.get() == &child; });
}

TEST(WebViewController, ShowsTheAddressOverTheKeyWindowAndClosesIt)
{
    // Declared before the controller and so destroyed after it, when the controller's destructor
    // has already removed its views.
    auto window = std::make_shared<uikit::Window>(uikit::Rect{{0, 0}, {320, 480}});
    // load attaches its views to the key window only, so without this call the subview checks
    // below would fail.
    window->MakeKeyAndVisible();
    // Hidden first, so that the bar found visible after load is load's doing.
    services::web::SetStatusBarHidden(true);
    WebViewController controller;
    EXPECT_EQ(controller.webView().Frame(), (uikit::Rect{{0, 16}, {320, 432}}));
    EXPECT_EQ(controller.closeButton().Frame(), (uikit::Rect{{0, 448}, {320, 32}}));
    EXPECT_EQ(controller.closeButton().title, "Close");
    EXPECT_TRUE(controller.webView().scalesPageToFit);

    controller.load("https://hall.example/rules");
    EXPECT_TRUE(HasSubview(*window, controller.webView()));
    EXPECT_TRUE(HasSubview(*window, controller.closeButton()));
    EXPECT_FALSE(services::web::IsStatusBarHidden());
    EXPECT_EQ(controller.webView().Requests(), std::vector<std::string>{"https://hall.example/rules"});

    // The error reaches the controller through the delegate set in its constructor.
    controller.webView().FailLoad("The network connection was lost.");
    ASSERT_EQ(controller.webView().Pages().size(), 1u);
    EXPECT_EQ(controller.webView().Pages()[0], "<html><center><font size=+5 color='red'>An error occurred:<br>The "
                                               "network connection was lost.</font></center></html>");

    // Tapping instead of calling action() also covers the handler the constructor gave the button.
    controller.closeButton().Tap();
    EXPECT_FALSE(HasSubview(*window, controller.webView()));
    EXPECT_FALSE(HasSubview(*window, controller.closeButton()));
    EXPECT_TRUE(services::web::IsStatusBarHidden());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);

    controller.load("https://hall.example/help"); // the same controller shows again
    EXPECT_TRUE(HasSubview(*window, controller.webView()));
    // The status bar's state is not tied to the controller, so it is set explicitly before the
    // test ends.
    services::web::SetStatusBarHidden(false);
}
} // namespace
