/*
 * Checks the window's handling of its root view controller, the orientation arithmetic and some
 * plain view controller behaviour. The window tests hand a LoggingController to a Window, act on
 * the window, then compare the shared log with an exact list, so the order of callbacks and the
 * view size at each one both count. The log is cleared between steps to leave just the lines of
 * the step under test. The remaining tests use view controllers or the orientation functions
 * directly and need no log.
 */
#include "Host/UIKit/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace uikit
{
namespace
{

// A controller locked to a mask that logs the callbacks the window makes.
class LoggingController : public ViewController
{
public:
    // The log is held by reference, so it must outlive the controller. Several controllers may
    // share one log, and the name put before each line tells them apart.
    LoggingController(std::string name, std::vector<std::string>& log, InterfaceOrientationMask mask = kOrientationMaskAll)
        : m_Name(std::move(name)), m_Log(log), m_Mask(mask)
    {
    }
    InterfaceOrientationMask SupportedInterfaceOrientations() const override { return m_Mask; }
    bool ShouldAutorotate() const override { return autorotates; }
    void ViewWillAppear(bool) override { Log("willAppear"); }
    void ViewDidAppear(bool) override { Log("didAppear"); }
    void ViewWillDisappear(bool) override { Log("willDisappear"); }
    void ViewDidDisappear(bool) override { Log("didDisappear"); }
    void ViewDidLayoutSubviews() override { Log("didLayout " + SizeText()); }
    void WillRotateToInterfaceOrientation(InterfaceOrientation to, double) override
    {
        Log("willRotate to " + std::to_string(int(to)) + " " + SizeText());
    }
    void DidRotateFromInterfaceOrientation(InterfaceOrientation from) override
    {
        Log("didRotate from " + std::to_string(int(from)) + " " + SizeText());
    }
    void ViewWillTransitionToSize(Size size, TransitionCoordinator& coordinator) override
    {
        targetTransform = coordinator.TargetTransform();
        Log("willTransition to " + std::to_string(int(size.width)) + "x" + std::to_string(int(size.height)));
        // The completion runs later, after this method has returned, and it captures this, so the
        // controller must stay alive until the rotation ends. Logging the size there shows whether
        // layout came first.
        coordinator.OnCompletion([this] { Log("transition complete " + SizeText()); });
    }

    // The rotation test switches this off in mid-test to have a rotation refused that the mask
    // alone would allow.
    bool autorotates = true;
    // Copied out of the coordinator during the callback, so a test can look at it once the
    // rotation is over.
    AffineTransform targetTransform;

private:
    void Log(const std::string& what) { m_Log.push_back(m_Name + " " + what); }
    std::string SizeText()
    {
        // Read when the callback runs, not when the log is compared. That is how one rotation can
        // log 568x320 before the resize and 320x568 after it.
        const Size size = GetView()->Bounds().size;
        return std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
    }

    std::string m_Name;
    std::vector<std::string>& m_Log;
    InterfaceOrientationMask m_Mask;
};

class WindowTest : public ::testing::Test
{
protected:
    // Declared before the window, so it is destroyed after it. The window keeps its root
    // controller alive, and that controller refers to this log.
    std::vector<std::string> log;
    // Wider than tall, so the window starts out in landscape right.
    Window window{{{}, {568.0, 320.0}}};
};

TEST_F(WindowTest, AppearanceCallbacksFollowVisibilityAndRootChanges)
{
    auto first = std::make_shared<LoggingController>("first", log);
    window.SetRootViewController(first);
    EXPECT_EQ(log, (std::vector<std::string>{"first didLayout 568x320"})); // hidden: no appearance yet
    EXPECT_EQ(first->GetView()->Superview(), &window);
    EXPECT_EQ(first->GetView()->Frame(), window.Bounds());

    log.clear();
    window.MakeKeyAndVisible();
    EXPECT_TRUE(window.IsKeyWindow());
    EXPECT_EQ(log, (std::vector<std::string>{"first willAppear", "first didAppear"}));

    log.clear();
    auto second = std::make_shared<LoggingController>("second", log);
    window.SetRootViewController(second);
    // The two controllers interleave: the old root is told it will go before the new one is told
    // it will come, and both did callbacks wait until the new view has been laid out.
    EXPECT_EQ(log, (std::vector<std::string>{"first willDisappear", "second willAppear", "second didLayout 568x320",
                                             "first didDisappear", "second didAppear"}));
    EXPECT_EQ(first->GetView()->Superview(), nullptr);
    EXPECT_EQ(window.RootViewController(), second.get());
}

TEST_F(WindowTest, AViewHandedFromTheOldRootToTheNewStaysInTheWindow)
{
    auto first = std::make_shared<LoggingController>("first", log);
    window.SetRootViewController(first);
    const std::shared_ptr<View> shared = first->GetView();
    auto second = std::make_shared<LoggingController>("second", log);
    // The old controller gives the view up before the new one takes it, while the view itself is
    // still a subview of the window. Changing the root must then neither remove the view with the
    // old root nor add it twice, hence the count of one subview.
    first->SetView(nullptr);
    second->SetView(shared);
    window.SetRootViewController(second);
    EXPECT_EQ(shared->Superview(), &window);
    EXPECT_EQ(window.Subviews().size(), 1u);
    EXPECT_EQ(shared->GetViewController(), second.get());
}

TEST_F(WindowTest, RootControllerTakesTheWindowsOrientationOrTheFirstItAllows)
{
    const struct
    {
        InterfaceOrientationMask mask;
        InterfaceOrientation expected;
        Size viewSize;
    } cases[] = {
        {kOrientationMaskAll, InterfaceOrientation::LandscapeRight, {568.0, 320.0}},
        {kOrientationMaskLandscapeLeft, InterfaceOrientation::LandscapeLeft, {568.0, 320.0}},
        {kOrientationMaskPortrait, InterfaceOrientation::Portrait, {320.0, 568.0}},
        {kOrientationMaskPortraitUpsideDown, InterfaceOrientation::PortraitUpsideDown, {320.0, 568.0}},
    };
    for (const auto& entry : cases)
    {
        // A new window for each case, because setting a root changes the window's own orientation
        // and would carry over to the next case.
        Window fresh({{}, {568.0, 320.0}});
        auto controller = std::make_shared<LoggingController>("c", log, entry.mask);
        fresh.SetRootViewController(controller);
        EXPECT_EQ(controller->GetInterfaceOrientation(), entry.expected) << entry.mask;
        EXPECT_EQ(fresh.GetInterfaceOrientation(), entry.expected);
        // A portrait result swaps the sides, 568x320 to 320x568, while landscape left keeps them
        // because the window is already wide.
        EXPECT_EQ(controller->GetView()->Bounds().size, entry.viewSize);
    }
}

TEST_F(WindowTest, SizeTransitionRotatesWithTheTargetTransformAndCompletesAfterLayout)
{
    auto controller = std::make_shared<LoggingController>("c", log);
    window.SetRootViewController(controller);
    log.clear();

    EXPECT_TRUE(window.RotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    // The transition callback gets the new size before the layout happens, and the completion logs
    // the same size after it.
    EXPECT_EQ(log, (std::vector<std::string>{"c willTransition to 320x568", "c didLayout 320x568",
                                             "c transition complete 320x568"}));
    EXPECT_EQ(controller->GetInterfaceOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(window.Bounds().size, (Size{320.0, 568.0}));
    // Landscape right to portrait is a quarter turn back.
    EXPECT_EQ(controller->targetTransform, (AffineTransform{0.0, -1.0, 1.0, 0.0, 0.0, 0.0}));
}

TEST_F(WindowTest, WillDidRotatePathCallsAroundTheResize)
{
    auto controller = std::make_shared<LoggingController>("c", log);
    window.SetRootViewController(controller);
    window.SetRotationPath(Window::RotationPath::WillDidRotate);
    log.clear();

    EXPECT_TRUE(window.RotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    // The will callback still sees the old size and the did callback the new one. The numbers are
    // the enum values: 1 is portrait, 3 landscape right.
    EXPECT_EQ(log, (std::vector<std::string>{"c willRotate to 1 568x320", "c didLayout 320x568", "c didRotate from 3 320x568"}));
    log.clear();
    // Portrait to upside down keeps the size: nothing to lay out.
    EXPECT_TRUE(window.RotateToInterfaceOrientation(InterfaceOrientation::PortraitUpsideDown));
    EXPECT_EQ(log, (std::vector<std::string>{"c willRotate to 2 320x568", "c didRotate from 1 320x568"}));
}

TEST_F(WindowTest, RotationIsRefusedOutsideTheMaskWithoutAutorotationOrToTheSameOrientation)
{
    auto controller = std::make_shared<LoggingController>("c", log, kOrientationMaskLandscape);
    window.SetRootViewController(controller);
    log.clear();
    // Each refusal has its own cause: portrait is outside the mask, landscape right is already
    // current, and Unknown is no orientation to turn to. Landscape left is in the mask, so only
    // the autorotate answer can stop it.
    EXPECT_FALSE(window.RotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    EXPECT_FALSE(window.RotateToInterfaceOrientation(InterfaceOrientation::LandscapeRight));
    EXPECT_FALSE(window.RotateToInterfaceOrientation(InterfaceOrientation::Unknown));
    controller->autorotates = false;
    EXPECT_FALSE(window.RotateToInterfaceOrientation(InterfaceOrientation::LandscapeLeft));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(controller->GetInterfaceOrientation(), InterfaceOrientation::LandscapeRight);
    // A window without a root controller has nothing to ask and refuses as well.
    Window empty({{}, {10.0, 10.0}});
    EXPECT_FALSE(empty.RotateToInterfaceOrientation(InterfaceOrientation::Portrait));
}

TEST(OrientationTest, RotationBetweenOrientationsInQuarterTurns)
{
    using O = InterfaceOrientation;
    const struct
    {
        // The expected angle is the target's minus the start's. Landscape left to landscape right
        // is 90 - (-90) = 180, and upside down to landscape right is 90 - 180 = -90.
        O from, to;
        double degrees;
    } cases[] = {
        {O::Portrait, O::LandscapeRight, 90},       {O::Portrait, O::LandscapeLeft, -90},
        {O::Portrait, O::PortraitUpsideDown, 180},  {O::LandscapeLeft, O::LandscapeRight, 180},
        {O::LandscapeRight, O::PortraitUpsideDown, 90}, {O::PortraitUpsideDown, O::LandscapeRight, -90},
        {O::LandscapeLeft, O::LandscapeLeft, 0},
    };
    for (const auto& entry : cases)
    {
        const AffineTransform rotation = RotationBetweenOrientations(entry.from, entry.to);
        // The angle is read back from the first column of the matrix, and acos(-1) supplies pi for
        // the change to degrees.
        EXPECT_NEAR(std::atan2(rotation.b, rotation.a) * 180.0 / std::acos(-1.0), entry.degrees, 1e-9)
            << int(entry.from) << " -> " << int(entry.to);
    }
}

TEST(OrientationTest, MasksAllowTheirOrientationsOnly)
{
    // The mask bit is 1 shifted by the enum value. Values 1 to 4 give 2 + 4 + 8 + 16 = 30, the two
    // landscapes 8 + 16 = 24, and all but upside down 30 - 4 = 26.
    EXPECT_EQ(kOrientationMaskAll, 30u);
    EXPECT_EQ(kOrientationMaskLandscape, 24u);
    EXPECT_EQ(kOrientationMaskAllButUpsideDown, 26u);
    EXPECT_TRUE(MaskAllows(kOrientationMaskLandscape, InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(MaskAllows(kOrientationMaskLandscape, InterfaceOrientation::Portrait));
    EXPECT_FALSE(MaskAllows(kOrientationMaskAll, InterfaceOrientation::Unknown));
    // Bit 7 is set in this mask, yet 7 names no orientation, so testing the bit alone would not be
    // enough.
    EXPECT_FALSE(MaskAllows(~0u, static_cast<InterfaceOrientation>(7)));
    ViewController plain;
    EXPECT_EQ(plain.SupportedInterfaceOrientations(), kOrientationMaskAllButUpsideDown);
}

TEST(ViewControllerTest, PresentedControllersFormAChainToTheTopmost)
{
    ViewController root;
    auto modal = std::make_shared<ViewController>();
    auto alert = std::make_shared<ViewController>();
    root.PresentViewController(modal);
    modal->PresentViewController(alert);
    ViewController* top = &root;
    while (top->PresentedViewController())
        top = top->PresentedViewController();
    EXPECT_EQ(top, alert.get());
    EXPECT_EQ(alert->PresentingViewController(), modal.get());
    // Dismissing must clear the link at both ends: the root forgets the modal, and the modal
    // forgets who presented it.
    root.DismissPresentedViewController();
    EXPECT_EQ(root.PresentedViewController(), nullptr);
    EXPECT_EQ(modal->PresentingViewController(), nullptr);
}

TEST(ViewControllerTest, BeforeAWindowShowsItTheOrientationIsTheStatusBars)
{
    ViewController controller;
    // No window has shown this controller, so it answers portrait. The second controller answers
    // with the orientation of the window it was given to.
    EXPECT_EQ(controller.GetInterfaceOrientation(), InterfaceOrientation::Portrait);
    Window window{{{}, {568.0, 320.0}}};
    auto shown = std::make_shared<ViewController>();
    window.SetRootViewController(shown);
    EXPECT_EQ(shown->GetInterfaceOrientation(), InterfaceOrientation::LandscapeRight);
}

TEST(ViewControllerTest, ViewIsLoadedOnFirstUseWithTheMainScreensBounds)
{
    ViewController controller;
    EXPECT_FALSE(controller.IsViewLoaded());
    // Asking for the view is what loads it. The second call must return the same view, not load
    // another.
    const View* view = controller.GetView().get();
    EXPECT_TRUE(controller.IsViewLoaded());
    EXPECT_EQ(controller.GetView().get(), view);
    EXPECT_EQ(view->Bounds().size, (Size{568.0, 320.0}));
}

} // namespace
} // namespace uikit
