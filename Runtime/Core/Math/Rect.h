/*
 * Keeps a corner and a size and derives the far edges on request, so changing x or y moves the
 * whole rectangle.
 */
#pragma once
// Axis-aligned rectangle of floats: lower corner (x, y) and size (width, height). A plain
// standard-layout value of 16 bytes.
#include <type_traits>

#include "Runtime/Core/Math/Vector2.h"

struct Rectf
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rectf() = default;
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX), y(inY), width(inWidth), height(inHeight)
    {
    }

    constexpr Vector2f GetPosition() const { return Vector2f(x, y); }
    constexpr Vector2f GetSize() const { return Vector2f(width, height); }
    // Nothing here normalises the size: x = 2 with width = -3 gives -1, which is below x.
    constexpr float GetXMax() const { return x + width; }
    constexpr float GetYMax() const { return y + height; }
    // Tests for the default value, not for zero area: a rectangle at (1, 0) of size zero returns
    // false.
    constexpr bool IsEmptyValue() const { return x == 0.0f && y == 0.0f && width == 0.0f && height == 0.0f; }
    constexpr bool operator==(const Rectf& r) const
    {
        return x == r.x && y == r.y && width == r.width && height == r.height;
    }
};

static_assert(sizeof(Rectf) == 16 && std::is_standard_layout_v<Rectf> && std::is_trivially_copyable_v<Rectf>);
