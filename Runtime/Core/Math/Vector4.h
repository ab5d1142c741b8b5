#pragma once
// Four-component float vector. A plain standard-layout value: scripts pass it by address.
#include <type_traits>

struct Vector4f
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4f() = default;
    constexpr Vector4f(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    constexpr bool operator==(const Vector4f& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
};

static_assert(sizeof(Vector4f) == 16 && std::is_standard_layout_v<Vector4f> && std::is_trivially_copyable_v<Vector4f>);
