#pragma once
// Points, sizes, rectangles and affine transforms in points, and the interface orientations with
// their mask bits (mask bit = 1 << orientation).
#include <cstdint>

namespace uikit
{

struct Point
{
    double x = 0.0;
    double y = 0.0;
    bool operator==(const Point&) const = default;
};

struct Size
{
    double width = 0.0;
    double height = 0.0;
    bool operator==(const Size&) const = default;
};

struct Color
{
    double red = 0.0;
    double green = 0.0;
    double blue = 0.0;
    double alpha = 0.0;
    bool operator==(const Color&) const = default;
};

struct Rect
{
    Point origin;
    Size size;
    bool operator==(const Rect&) const = default;
    // Half-open: the right and bottom edges are outside.
    bool Contains(Point point) const
    {
        return point.x >= origin.x && point.y >= origin.y && point.x < origin.x + size.width &&
               point.y < origin.y + size.height;
    }
};

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform
{
    double a = 1.0, b = 0.0, c = 0.0, d = 1.0, tx = 0.0, ty = 0.0;
    bool operator==(const AffineTransform&) const = default;
    static AffineTransform Rotation(double radians);
    // This transform followed by `then`.
    AffineTransform Concat(const AffineTransform& then) const;
    // The identity when the transform cannot be inverted.
    AffineTransform Inverted() const;
};

enum class InterfaceOrientation : int64_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

using InterfaceOrientationMask = uint32_t;
constexpr InterfaceOrientationMask kOrientationMaskPortrait = 1u << 1;
constexpr InterfaceOrientationMask kOrientationMaskPortraitUpsideDown = 1u << 2;
constexpr InterfaceOrientationMask kOrientationMaskLandscapeRight = 1u << 3;
constexpr InterfaceOrientationMask kOrientationMaskLandscapeLeft = 1u << 4;
constexpr InterfaceOrientationMask kOrientationMaskLandscape = kOrientationMaskLandscapeLeft | kOrientationMaskLandscapeRight;
constexpr InterfaceOrientationMask kOrientationMaskAll = kOrientationMaskPortrait | kOrientationMaskPortraitUpsideDown | kOrientationMaskLandscape;
constexpr InterfaceOrientationMask kOrientationMaskAllButUpsideDown = kOrientationMaskAll & ~kOrientationMaskPortraitUpsideDown;

// False for Unknown and for values outside the four orientations.
constexpr bool MaskAllows(InterfaceOrientationMask mask, InterfaceOrientation orientation)
{
    const auto value = static_cast<int64_t>(orientation);
    return value >= 1 && value <= 4 && (mask & (1u << value)) != 0;
}

constexpr bool IsLandscape(InterfaceOrientation orientation)
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

} // namespace uikit
