/*
 * Turns interface orientations into rotation transforms, finds the orientation a rotation leads
 * to, and applies a rotation to a view. The transforms are relative to portrait, and the tables
 * are indexed by the starting orientation. OrientView builds a target from those transforms, then
 * turns the view's bounds by the difference between its present transform and that target. No
 * state is kept here, but the system version flags decide what the target is relative to.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include <cstdio>

#include "Classes/ShellAssert.h"
#include "Classes/ShellState.h"
#include "Host/UIKit/View.h"
#include "Host/UIKit/ViewController.h"

using uikit::AffineTransform;
using uikit::InterfaceOrientation;

namespace
{
constexpr double kDegreesPerRadian = 57.29577951308232;

// Exact quarter turns, so that rotated sizes stay whole numbers of points.
constexpr AffineTransform kQuarterTurn{0.0, 1.0, -1.0, 0.0, 0.0, 0.0};
constexpr AffineTransform kMinusQuarterTurn{0.0, -1.0, 1.0, 0.0, 0.0, 0.0};
constexpr AffineTransform kHalfTurn{-1.0, 0.0, 0.0, -1.0, 0.0, 0.0};

// The orientation after a turn, by starting orientation 1 to 4.
constexpr InterfaceOrientation kAfterHalfTurn[] = {InterfaceOrientation::PortraitUpsideDown,
                                                   InterfaceOrientation::Portrait,
                                                   InterfaceOrientation::LandscapeLeft,
                                                   InterfaceOrientation::LandscapeRight};
// Four quarter turns come back to the start: 1 to 3, 3 to 2, 2 to 4, 4 to 1.
constexpr InterfaceOrientation kAfterQuarterTurn[] = {InterfaceOrientation::LandscapeRight,
                                                      InterfaceOrientation::LandscapeLeft,
                                                      InterfaceOrientation::PortraitUpsideDown,
                                                      InterfaceOrientation::Portrait};
// The same cycle walked backwards, so a turn followed by its opposite restores the orientation.
constexpr InterfaceOrientation kAfterMinusQuarterTurn[] = {InterfaceOrientation::LandscapeLeft,
                                                           InterfaceOrientation::LandscapeRight,
                                                           InterfaceOrientation::Portrait,
                                                           InterfaceOrientation::PortraitUpsideDown};
} // namespace

InterfaceOrientation OrientationAfterTransform(InterfaceOrientation orientation, const AffineTransform& transform)
{
    // std::round rounds halves away from zero.
    const int rotDeg = static_cast<int>(std::round(std::atan2(transform.b, transform.a) * kDegreesPerRadian));
    // A half turn can come out as 180 or -180, because atan2 takes its sign from b, which may be a
    // tiny negative number instead of zero.
    const bool quarterTurns = rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180;
    SHELL_ASSERT(quarterTurns, "OrientationAfterTransform",
                 "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
    // Where assertions do not stop the process, any other rotation leaves the orientation as it is.
    if (rotDeg == 0 || !quarterTurns)
        return orientation;

    const auto value = static_cast<int64_t>(orientation);
    // Keeps the table index within 0 to 3. Zero rotations have already returned, so an unknown
    // orientation that is not turned prints nothing.
    if (value < 1 || value > 4)
    {
        std::printf("rotation unhandled: %d\n", rotDeg);
        return orientation;
    }
    const InterfaceOrientation* table = rotDeg == 90    ? kAfterQuarterTurn
                                        : rotDeg == -90 ? kAfterMinusQuarterTurn
                                                        : kAfterHalfTurn;
    return table[value - 1];
}

AffineTransform TransformForOrientation(InterfaceOrientation orientation)
{
    switch (orientation)
    {
    case InterfaceOrientation::PortraitUpsideDown: return kHalfTurn;
    case InterfaceOrientation::LandscapeRight: return kQuarterTurn;
    case InterfaceOrientation::LandscapeLeft: return kMinusQuarterTurn;
    default: return {};
    }
}

AffineTransform TransformBetweenOrientations(InterfaceOrientation from, InterfaceOrientation to)
{
    // From landscape right to landscape left: the inverse of 90 degrees is -90, and a further -90
    // makes the half turn {-1, 0, 0, -1}.
    return TransformForOrientation(from).Inverted().Concat(TransformForOrientation(to));
}

InterfaceOrientation ClampOrientation(InterfaceOrientation orientation)
{
    // There is no lower bound, so 0 (unknown) stays 0, while 5 becomes 1.
    return static_cast<int64_t>(orientation) <= 4 ? orientation : InterfaceOrientation::Portrait;
}

InterfaceOrientation ControllerOrientation(const uikit::ViewController& controller)
{
    return ClampOrientation(controller.GetInterfaceOrientation());
}

void OrientView(const uikit::ViewController& controller, uikit::View* view, InterfaceOrientation orientation)
{
    if (!view)
        return;
    // Relative to a controller already in the wanted orientation the target is the identity, so
    // the view is not turned a second time.
    const AffineTransform target = GetOSVersionFlags().atLeast80
                                       ? TransformBetweenOrientations(ControllerOrientation(controller), orientation)
                                       : TransformForOrientation(orientation);
    const uikit::Size size = view->Bounds().size;
    // The change from the view's current transform to the target one turns its bounds.
    const AffineTransform change = view->Transform().Inverted().Concat(target);
    // Set after `change` is computed: read afterwards, the view's transform would equal the target
    // and the bounds would not turn.
    view->SetTransform(target);
    // A 320 x 568 view under the change {0, 1, -1, 0} gets |568 * -1| = 568 by |320 * 1| = 320.
    // The absolute values drop the sign that a rotation gives a length. Repeating the call changes
    // no size, as the change is then the identity.
    view->SetBounds({{0.0, 0.0},
                     {std::fabs(size.width * change.a + size.height * change.c),
                      std::fabs(size.width * change.b + size.height * change.d)}});
}
