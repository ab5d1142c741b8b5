#pragma once
// Float colour (red, green, blue, alpha). A plain standard-layout value: scripts pass it by address.
#include <type_traits>

struct ColorRGBAf
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

    constexpr bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
};

static_assert(sizeof(ColorRGBAf) == 16 && std::is_standard_layout_v<ColorRGBAf> &&
              std::is_trivially_copyable_v<ColorRGBAf>);
