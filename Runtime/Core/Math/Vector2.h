/*
 * A value type for pairs of floats whose arithmetic works per component and can run in constant
 * expressions; the operators return new values and leave both operands unchanged.
 */
#pragma once
// Two-component float vector. A plain standard-layout value: scripts pass it by address.
#include <type_traits>

struct Vector2f
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vector2f() = default;
    constexpr Vector2f(float inX, float inY) : x(inX), y(inY) {}

    constexpr Vector2f operator+(const Vector2f& v) const { return Vector2f(x + v.x, y + v.y); }
    constexpr Vector2f operator-(const Vector2f& v) const { return Vector2f(x - v.x, y - v.y); }
    constexpr Vector2f operator*(float s) const { return Vector2f(x * s, y * s); }
    constexpr Vector2f operator-() const { return Vector2f(-x, -y); }
    // Exact comparison without tolerance: 0 equals -0, and a NaN component makes a vector unequal
    // even to itself.
    constexpr bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
};

static_assert(sizeof(Vector2f) == 8 && std::is_standard_layout_v<Vector2f> && std::is_trivially_copyable_v<Vector2f>);
