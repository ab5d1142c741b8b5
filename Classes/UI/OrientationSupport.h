#pragma once
// Rotation transforms per interface orientation and the orientation reached after a rotation,
// shared by the splash screen's controller and the shell's view controllers. Orientation values
// are the platform's: 1 portrait, 2 upside down, 3 landscape right, 4 landscape left, 0 unknown;
// values outside 1 to 4 are passed through where a function does not say otherwise.
#include "Host/UIKit/Geometry.h"

namespace uikit
{
class View;
class ViewController;
} // namespace uikit

// The orientation reached from `orientation` after rotating by `transform`. The rotation must be
// a whole number of quarter turns (a programming error otherwise); an orientation outside 1 to 4
// with a non-zero rotation is printed as unhandled and returned unchanged.
uikit::InterfaceOrientation OrientationAfterTransform(uikit::InterfaceOrientation orientation,
                                                      const uikit::AffineTransform& transform);

// Portrait identity, upside down a half turn, landscape right a quarter turn, landscape left
// minus a quarter turn; any other value the identity.
uikit::AffineTransform TransformForOrientation(uikit::InterfaceOrientation orientation);

// Undoes the rotation of `from`, then applies the one of `to`.
uikit::AffineTransform TransformBetweenOrientations(uikit::InterfaceOrientation from, uikit::InterfaceOrientation to);

// The value itself when it is at most 4 (landscape left), else portrait: the engine's requests
// for automatic rotation (5 and above) count as portrait.
uikit::InterfaceOrientation ClampOrientation(uikit::InterfaceOrientation orientation);

// The controller's interface orientation, clamped.
uikit::InterfaceOrientation ControllerOrientation(const uikit::ViewController& controller);

// Gives `view` the transform that shows it in `orientation` (relative to the controller's own
// orientation from system version 8 on, to portrait before) and bounds turned to match, so a
// quarter turn swaps width and height. Nothing happens without a view.
void OrientView(const uikit::ViewController& controller, uikit::View* view, uikit::InterfaceOrientation orientation);
