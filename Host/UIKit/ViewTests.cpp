/*
 * Checks views, their geometry, layout, ownership and hit testing on small trees built by hand,
 * along with the screen and transforms they rely on. No window is needed, because a view without a
 * superview acts as the root of its coordinates. Subclasses count calls of the protected hooks,
 * which shows how often they run. Tests that change process-wide settings put them back at the
 * end, as these settings outlive a test.
 */
#include "Host/UIKit/View.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "Host/UIKit/Screen.h"
#include "Host/UIKit/ViewController.h"

namespace uikit
{
namespace
{

// Makes the protected layout hook observable: the counter rises once for each LayoutSubviews call.
class CountingView : public View
{
public:
    using View::View;
    int layouts = 0;

protected:
    void LayoutSubviews() override { ++layouts; }
};

TEST(ScreenTest, MainScreenIsSettable)
{
    // Relies on the main screen still having its initial size and scale, which is why the last
    // line restores them.
    EXPECT_EQ(Screen::Main().Bounds(), (Rect{{}, {568.0, 320.0}}));
    EXPECT_EQ(Screen::Main().Scale(), 2.0);
    Screen::SetMain({1024.0, 768.0}, 1.0);
    EXPECT_EQ(Screen::Main().Bounds().size, (Size{1024.0, 768.0}));
    EXPECT_EQ(Screen::Main().Scale(), 1.0);
    Screen::SetMain({568.0, 320.0}, 2.0);
}

TEST(GeometryTest, TransformsConcatenateAndInvert)
{
    const AffineTransform quarter = AffineTransform::Rotation(std::numbers::pi / 2);
    const AffineTransform half = quarter.Concat(quarter);
    // A tolerance is needed because pi / 2 is not exact in floating point; two quarter turns
    // should give a half turn, with -1 on the diagonal.
    EXPECT_NEAR(half.a, -1.0, 1e-12);
    EXPECT_NEAR(half.d, -1.0, 1e-12);
    // Halves and quarters are exact in binary: the inverse scales are 0.5 and 0.25 and its offsets
    // -5 and 1.5, so the identity can be compared exactly.
    const AffineTransform moved{2.0, 0.0, 0.0, 4.0, 10.0, -6.0};
    EXPECT_EQ(moved.Concat(moved.Inverted()), AffineTransform{});
    EXPECT_EQ((AffineTransform{0.0, 0.0, 0.0, 0.0, 1.0, 1.0}).Inverted(), AffineTransform{}); // singular
}

TEST(ViewTest, FrameBoundsAndCentreFollowEachOther)
{
    View view({{10.0, 20.0}, {100.0, 50.0}});
    EXPECT_EQ(view.Bounds(), (Rect{{}, {100.0, 50.0}}));
    // 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45.
    EXPECT_EQ(view.Center(), (Point{60.0, 45.0}));
    view.SetBounds({{5.0, 5.0}, {200.0, 50.0}}); // grows around the centre
    // The centre stays at (60, 45), so the left edge is 60 - 200 / 2 = -40. The bounds' origin of
    // (5, 5) has no effect on the frame.
    EXPECT_EQ(view.Frame(), (Rect{{-40.0, 20.0}, {200.0, 50.0}}));
    view.SetCenter({0.0, 0.0});
    EXPECT_EQ(view.Frame().origin, (Point{-100.0, -25.0}));
}

TEST(ViewTest, LayoutRunsOncePerRequestAndOnlyWhenTheSizeChanges)
{
    CountingView view({{}, {100.0, 100.0}});
    view.LayoutIfNeeded();
    view.LayoutIfNeeded();
    // A new view starts with layout pending, which the first call uses up; the second finds
    // nothing to do.
    EXPECT_EQ(view.layouts, 1);
    view.SetFrame({{50.0, 0.0}, {100.0, 100.0}}); // moved, same size
    view.LayoutIfNeeded();
    EXPECT_EQ(view.layouts, 1);
    view.SetBounds({{}, {120.0, 100.0}});
    view.LayoutIfNeeded();
    EXPECT_EQ(view.layouts, 2);
    view.SetNeedsLayout();
    view.LayoutIfNeeded();
    EXPECT_EQ(view.layouts, 3);
}

TEST(ViewTest, LayoutReachesSubviewsAndTheOwningController)
{
    struct Controller : ViewController
    {
        int laidOut = 0;
        void ViewDidLayoutSubviews() override { ++laidOut; }
    } controller;
    auto root = std::make_shared<CountingView>(Rect{{}, {100.0, 100.0}});
    auto child = std::make_shared<CountingView>(Rect{{}, {10.0, 10.0}});
    root->AddSubview(child);
    // Setting the view directly means LoadView is not used, and the controller and view point at
    // each other.
    controller.SetView(root);
    EXPECT_EQ(root->GetViewController(), &controller);
    root->LayoutIfNeeded();
    EXPECT_EQ(child->layouts, 1);
    // Both views were laid out, but the controller belongs to the root alone and so hears of one
    // layout.
    EXPECT_EQ(controller.laidOut, 1);
    controller.SetView(nullptr);
    EXPECT_EQ(root->GetViewController(), nullptr);
}

TEST(ViewTest, FlexibleSubviewsFollowTheirSuperviewsSize)
{
    View root({{}, {320.0, 568.0}});
    auto flexible = std::make_shared<View>(Rect{{0.0, 0.0}, {320.0, 568.0}});
    flexible->SetAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
    auto onlyWidth = std::make_shared<View>(Rect{{10.0, 10.0}, {100.0, 40.0}});
    onlyWidth->SetAutoresizingMask(kAutoresizingFlexibleWidth);
    auto fixed = std::make_shared<View>(Rect{{10.0, 10.0}, {100.0, 40.0}});
    root.AddSubview(flexible);
    root.AddSubview(onlyWidth);
    root.AddSubview(fixed);

    // The width grows by 248 and the height shrinks by 248, so the subview flexible in width alone
    // goes from 100 to 348 and keeps its height and origin.
    root.SetBounds({{}, {568.0, 320.0}});
    EXPECT_EQ(flexible->Bounds().size, (Size{568.0, 320.0}));
    EXPECT_EQ(onlyWidth->Frame(), (Rect{{10.0, 10.0}, {348.0, 40.0}}));
    EXPECT_EQ(fixed->Frame(), (Rect{{10.0, 10.0}, {100.0, 40.0}}));
}

TEST(ViewTest, SubviewsMoveBetweenSuperviewsAndStayAliveWhileOwned)
{
    View first({{}, {100.0, 100.0}});
    View second({{}, {100.0, 100.0}});
    auto child = std::make_shared<View>();
    // A weak pointer doesn't keep the view alive, so it reveals when the last owner lets go.
    std::weak_ptr<View> watch = child;
    first.AddSubview(child);
    second.AddSubview(child);
    EXPECT_TRUE(first.Subviews().empty());
    EXPECT_EQ(child->Superview(), &second);
    // From here the second view's list is the sole owner.
    child.reset();
    ASSERT_FALSE(watch.expired());
    // The temporary from lock() holds the view until the statement ends, so the view is destroyed
    // just before the next check.
    watch.lock()->RemoveFromSuperview();
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(second.Subviews().empty());
}

TEST(ViewTest, BringSubviewToFrontReordersSiblings)
{
    View root;
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>();
    root.AddSubview(a);
    root.AddSubview(b);
    root.AddSubview(c);
    root.BringSubviewToFront(a.get());
    EXPECT_EQ(root.Subviews(), (std::vector<std::shared_ptr<View>>{b, c, a}));
}

TEST(ViewTest, HitTestFindsTheTopmostVisibleInteractiveView)
{
    View root({{}, {200.0, 200.0}});
    auto panel = std::make_shared<View>(Rect{{100.0, 100.0}, {100.0, 100.0}});
    auto button = std::make_shared<View>(Rect{{10.0, 10.0}, {20.0, 20.0}});
    auto overlay = std::make_shared<View>(Rect{{100.0, 100.0}, {50.0, 50.0}});
    panel->AddSubview(button);
    root.AddSubview(panel);
    root.AddSubview(overlay);

    // The point lies in all three: (15, 15) in the panel falls within the button, which spans 10
    // to 30, but the overlay was added last and wins.
    EXPECT_EQ(root.HitTest({115.0, 115.0}), overlay.get());
    overlay->SetHidden(true);
    EXPECT_EQ(root.HitTest({115.0, 115.0}), button.get());
    button->SetUserInteractionEnabled(false);
    // A disabled button is skipped, and the panel beneath it answers instead.
    EXPECT_EQ(root.HitTest({115.0, 115.0}), panel.get());
    EXPECT_EQ(root.HitTest({50.0, 50.0}), &root);
    EXPECT_EQ(root.HitTest({200.0, 50.0}), nullptr); // the right edge is outside
    // Both origins are subtracted: 115 - 100 - 10 = 5 and 117 - 100 - 10 = 7. Conversion ignores
    // that the button is disabled.
    EXPECT_EQ(button->ConvertFromWindow({115.0, 117.0}), (Point{5.0, 7.0}));
}

// Counts the geometry changes it hears of.
class GeometryView : public View
{
public:
    using View::View;
    int changes = 0;

protected:
    void GeometryDidChange() override { ++changes; }
};

TEST(ViewTest, GeometryChangesOfBoundsAndScaleAreReportedOnce)
{
    GeometryView view(Rect{{}, {100.0, 50.0}});
    EXPECT_EQ(view.changes, 0); // construction reports nothing
    // Setting equal values must not count as a change.
    view.SetBounds({{}, {100.0, 50.0}});
    view.SetContentScaleFactor(1.0);
    EXPECT_EQ(view.changes, 0);
    view.SetFrame({{10.0, 10.0}, {200.0, 50.0}});
    view.SetBounds({{5.0, 0.0}, {200.0, 50.0}});
    view.SetContentScaleFactor(2.0);
    // One each for the new size, the new bounds origin and the new scale; SetFrame reports once
    // although it changes the centre as well.
    EXPECT_EQ(view.changes, 3);
}

TEST(ViewTest, ASnapshotIsANewViewOfTheBoundsAfterPendingLayout)
{
    auto view = std::make_shared<CountingView>(Rect{{20.0, 30.0}, {100.0, 50.0}});
    const auto snapshot = view->SnapshotView(true);
    // The pending first layout ran because the snapshot was asked to wait for updates.
    EXPECT_EQ(view->layouts, 1);
    ASSERT_TRUE(snapshot);
    EXPECT_NE(snapshot.get(), view.get());
    // The size is taken over but not the position (20, 30).
    EXPECT_EQ(snapshot->Frame(), (Rect{{}, {100.0, 50.0}}));
    EXPECT_EQ(snapshot->Superview(), nullptr);
}

TEST(ViewTest, AnimationsSwitchIsProcessWide)
{
    EXPECT_TRUE(View::AreAnimationsEnabled());
    View::SetAnimationsEnabled(false);
    EXPECT_FALSE(View::AreAnimationsEnabled());
    // Put back, as the first expectation depends on the switch being on.
    View::SetAnimationsEnabled(true);
    EXPECT_TRUE(View::AreAnimationsEnabled());
}

} // namespace
} // namespace uikit
