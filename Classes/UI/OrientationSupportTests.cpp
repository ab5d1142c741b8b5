/*
 * Checks the orientation functions against tables of cases, then OrientView on real views. The
 * pure functions need no setup, except that rotations which are no quarter turn are run under an
 * assertion recorder. The OrientView tests choose the system version first, because it decides
 * whether the controller's orientation counts, and the fixture resets that shared state
 * afterwards. A controller gets a landscape orientation here by being made the root of a window
 * wider than it is high.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "Classes/ShellAssert.h"
#include "Classes/ShellState.h"
#include "Host/UIKit/View.h"
#include "Host/UIKit/ViewController.h"
#include "Host/UIKit/Window.h"

namespace
{
using uikit::AffineTransform;
using uikit::InterfaceOrientation;

constexpr auto kUnknown = InterfaceOrientation::Unknown;
constexpr auto kPortrait = InterfaceOrientation::Portrait;
constexpr auto kUpsideDown = InterfaceOrientation::PortraitUpsideDown;
constexpr auto kRight = InterfaceOrientation::LandscapeRight;
constexpr auto kLeft = InterfaceOrientation::LandscapeLeft;

// Makes values that have no named constant, such as 5 or 7, to reach the out-of-range branches.
InterfaceOrientation Orientation(int64_t value)
{
    return static_cast<InterfaceOrientation>(value);
}

// Rotation takes radians. The result goes through floating point, so unlike the exact constants it
// also exercises the rounding to whole degrees.
AffineTransform RotationByDegrees(double degrees)
{
    return AffineTransform::Rotation(degrees * std::numbers::pi / 180.0);
}

struct AfterTransformCase
{
    InterfaceOrientation from;
    // Fractional, so that cases can lie slightly off a quarter turn.
    double degrees;
    InterfaceOrientation expected;
};

TEST(OrientationAfterTransformTest, TurnsEveryOrientationByQuarterAndHalfTurns)
{
    // The half turn appears with both signs, since both must lead to the same table. An unknown
    // orientation is accepted here only with a rotation of 0, which returns before the range
    // check.
    const AfterTransformCase cases[] = {
        {kPortrait, 90, kRight},      {kUpsideDown, 90, kLeft},     {kRight, 90, kUpsideDown},
        {kLeft, 90, kPortrait},       {kPortrait, -90, kLeft},      {kUpsideDown, -90, kRight},
        {kRight, -90, kPortrait},     {kLeft, -90, kUpsideDown},    {kPortrait, 180, kUpsideDown},
        {kUpsideDown, 180, kPortrait}, {kRight, 180, kLeft},        {kLeft, 180, kRight},
        {kPortrait, -180, kUpsideDown}, {kLeft, -180, kRight},
        {kRight, 0, kRight},          {kUnknown, 0, kUnknown},
        // Small errors of the transform round to the nearest whole degree.
        {kPortrait, 90.4, kRight},    {kPortrait, -0.4, kPortrait},
    };
    for (const AfterTransformCase& c : cases)
        EXPECT_EQ(OrientationAfterTransform(c.from, RotationByDegrees(c.degrees)), c.expected)
            << static_cast<int>(c.from) << " by " << c.degrees;
}

TEST(OrientationAfterTransformTest, UnknownOrientationWithARotationIsPrintedAndKept)
{
    // Both sides of the range 1 to 4 are covered, 0 below it and 7 above it.
    const struct
    {
        InterfaceOrientation from;
        double degrees;
        const char* printed;
    } cases[] = {
        {kUnknown, 180, "rotation unhandled: 180\n"},
        {kUnknown, -90, "rotation unhandled: -90\n"},
        {Orientation(7), 90, "rotation unhandled: 90\n"},
    };
    for (const auto& c : cases)
    {
        // Capturing has to start before the call that prints, and reading the text below ends it,
        // so the next round can start its own.
        testing::internal::CaptureStdout();
        const InterfaceOrientation result = OrientationAfterTransform(c.from, RotationByDegrees(c.degrees));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_EQ(result, c.from);
    }
}

TEST(OrientationAfterTransformTest, RotationOfNoQuarterTurnIsAProgrammingError)
{
    const std::string message = "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180";
    // Half a degree rounds away from zero, to 91 and -91.
    for (const double degrees : {45.0, 90.5, -90.5, 1.0})
    {
        // A new recorder per angle, so that the count of one failure below belongs to this angle
        // alone. The call returns after the failed assertion, which lets the fallback result be
        // checked too.
        const ShellAssertionRecorder recorder;
        EXPECT_EQ(OrientationAfterTransform(kLeft, RotationByDegrees(degrees)), kLeft) << degrees;
        // Stops the test on a wrong count, because the next lines read element 0.
        ASSERT_EQ(recorder.Failures().size(), 1u) << degrees;
        EXPECT_EQ(recorder.Failures()[0].method, "OrientationAfterTransform");
        EXPECT_EQ(recorder.Failures()[0].message, message);
    }
    const ShellAssertionRecorder recorder;
    // The counterpart of 90.5 above: 89.6 rounds up to 90 and passes the assertion. The returned
    // orientation is not looked at.
    OrientationAfterTransform(kLeft, RotationByDegrees(89.6));
    EXPECT_TRUE(recorder.Failures().empty()) << "89.6 degrees round to a quarter turn";
}

TEST(TransformForOrientationTest, RotatesByExactQuarterTurns)
{
    const struct
    {
        InterfaceOrientation orientation;
        AffineTransform expected;
    } cases[] = {
        {kPortrait, {}},
        {kUpsideDown, {-1, 0, 0, -1, 0, 0}},
        {kRight, {0, 1, -1, 0, 0, 0}},
        {kLeft, {0, -1, 1, 0, 0, 0}},
        {kUnknown, {}},
        {Orientation(6), {}},
    };
    for (const auto& c : cases)
    {
        // Compared exactly, since whole-number entries are what keeps rotated sizes whole.
        EXPECT_EQ(TransformForOrientation(c.orientation), c.expected) << static_cast<int>(c.orientation);
        // The same turn as the platform's rotation of that angle.
        const AffineTransform rotation =
            AffineTransform::Rotation(std::atan2(c.expected.b, c.expected.a));
        // Needs a tolerance: the sine and cosine of a rounded angle can miss 0 by a tiny amount.
        EXPECT_NEAR(rotation.b, c.expected.b, 1e-12);
        EXPECT_NEAR(rotation.a, c.expected.a, 1e-12);
    }
}

// For landscape left to upside down, undoing -90 gives 90, and adding 180 gives 270, which is the
// same as -90 and so {0, -1, 1, 0}. An unknown start counts as no rotation.
TEST(TransformBetweenOrientationsTest, UndoesTheFirstAndAppliesTheSecond)
{
    const struct
    {
        InterfaceOrientation from, to;
        AffineTransform expected;
    } cases[] = {
        {kRight, kRight, {}},
        {kPortrait, kRight, {0, 1, -1, 0, 0, 0}},
        {kRight, kPortrait, {0, -1, 1, 0, 0, 0}},
        {kRight, kLeft, {-1, 0, 0, -1, 0, 0}},
        {kLeft, kUpsideDown, {0, -1, 1, 0, 0, 0}},
        {kUnknown, kLeft, {0, -1, 1, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TransformBetweenOrientations(c.from, c.to), c.expected)
            << static_cast<int>(c.from) << " to " << static_cast<int>(c.to);
}

TEST(ClampOrientationTest, ValuesAboveLandscapeLeftBecomePortrait)
{
    const struct
    {
        // 4 and 5 are the two sides of the limit; 0 shows that unknown is not turned into
        // portrait.
        int64_t value, expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 1}, {9, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampOrientation(Orientation(c.value)), Orientation(c.expected)) << c.value;
}

class OrientViewTest : public testing::Test
{
protected:
    // The version flags are process-wide, so they are reset here to keep one test's version out of
    // the next.
    void TearDown() override { ResetShellState(); }

    // A controller shown by a window of `size`: it takes the window's orientation.
    std::shared_ptr<uikit::ViewController> ShownController(uikit::Size size)
    {
        // Held by the fixture, so the window is still there when the test asks the returned
        // controller for its orientation.
        m_Window = std::make_shared<uikit::Window>(uikit::Rect{{}, size});
        auto controller = std::make_shared<uikit::ViewController>();
        controller->SetView(std::make_shared<uikit::View>(uikit::Rect{{}, size}));
        m_Window->SetRootViewController(controller);
        return controller;
    }

    std::shared_ptr<uikit::Window> m_Window;
};

// Before version 8 the target is relative to portrait, so a controller without a window is enough.
TEST_F(OrientViewTest, QuarterTurnBeforeVersion8SwapsWidthAndHeight)
{
    SetOSVersionFlags("7.1");
    const uikit::ViewController controller;
    uikit::View view({{}, {320, 568}});
    OrientView(controller, &view, kRight);
    EXPECT_EQ(view.Transform(), (AffineTransform{0, 1, -1, 0, 0, 0}));
    EXPECT_EQ(view.Bounds(), (uikit::Rect{{0, 0}, {568, 320}}));

    // Back to portrait from the turned view: the change is undone.
    OrientView(controller, &view, kPortrait);
    // The change is now {0, -1, 1, 0}, which takes 568 x 320 back to 320 x 568.
    EXPECT_EQ(view.Transform(), AffineTransform{});
    EXPECT_EQ(view.Bounds(), (uikit::Rect{{0, 0}, {320, 568}}));
}

TEST_F(OrientViewTest, FromVersion8TheTransformIsRelativeToTheController)
{
    SetOSVersionFlags("8.0");
    const auto controller = ShownController({568, 320});
    // The expected transforms below all start from landscape right, so the test stops if the
    // controller is not in it.
    ASSERT_EQ(ControllerOrientation(*controller), kRight);

    uikit::View view({{}, {568, 320}});
    // From landscape right to landscape right is the identity, and the size stays 568 x 320.
    OrientView(*controller, &view, kRight);
    EXPECT_EQ(view.Transform(), AffineTransform{});
    EXPECT_EQ(view.Bounds().size, (uikit::Size{568, 320}));

    OrientView(*controller, &view, kPortrait);
    EXPECT_EQ(view.Transform(), (AffineTransform{0, -1, 1, 0, 0, 0}));
    EXPECT_EQ(view.Bounds().size, (uikit::Size{320, 568}));

    // The view goes from -90 to 180 degrees. That difference is a quarter turn, so width and
    // height swap again although the target itself is a half turn.
    OrientView(*controller, &view, kLeft);
    EXPECT_EQ(view.Transform(), (AffineTransform{-1, 0, 0, -1, 0, 0}));
    EXPECT_EQ(view.Bounds().size, (uikit::Size{568, 320}));
}

TEST_F(OrientViewTest, ControllerOrientationFollowsItsWindowAndWithoutAViewNothingHappens)
{
    SetOSVersionFlags("8.0");
    // Not shown yet and no application: portrait.
    const uikit::ViewController controller;
    EXPECT_EQ(ControllerOrientation(controller), kPortrait);
    // Passes if the call simply returns: the null check comes before any use of the view.
    OrientView(controller, nullptr, kRight);
    EXPECT_EQ(ControllerOrientation(*ShownController({568, 320})), kRight);
}
} // namespace
