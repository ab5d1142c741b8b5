#pragma once
// The serialized colour ramp: up to eight colour keys and eight alpha keys, each with a time in
// [0, 1] stored as a 16-bit fraction (0 = 0.0, 65535 = 1.0). The keys in use must ascend in time;
// the gradient does not sort them. For per-particle lookups it is baked into a table of colours
// at its distinct key times with precomputed reciprocal segment lengths. Colour text (rich-text
// colour tags) is parsed by ParseHtmlColor.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"

// Four bytes r, g, b, a in this order; packed into 32 bits with r in the low byte.
struct ColorRGBA32
{
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    constexpr uint32_t GetPacked() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }
    constexpr bool operator==(const ColorRGBA32&) const = default;
};

// Each channel below 0 gives 0, above 1 gives 255, else value * 255 + 0.5 truncated.
constexpr uint8_t ColorChannelToByte(float value)
{
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

constexpr ColorRGBA32 ToColor32(const ColorRGBAf& color)
{
    return ColorRGBA32(ColorChannelToByte(color.r), ColorChannelToByte(color.g), ColorChannelToByte(color.b),
                       ColorChannelToByte(color.a));
}

constexpr int kGradientMaxKeys = 8;

struct BakedGradient
{
    uint32_t colors[2 * kGradientMaxKeys];
    uint32_t times[2 * kGradientMaxKeys];
    // Entry j: 2^24 / (times[j + 1] - times[j]) + 1.
    uint32_t reciprocals[2 * kGradientMaxKeys - 1];
    uint32_t count;
};

class Gradient
{
public:
    // White, opaque, from time 0 to time 1.
    Gradient();

    // The serialized form: the eight keys, their colour and alpha times and the two counts;
    // every read ends with both repairs. Defined with the serialization traits of the value types.
    static const char* GetTypeString() { return "GradientNEW"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Repair a gradient with fewer than two keys: the one key's colour (alpha) at times 0 and 1.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    // The colour at a 16-bit time, in 8-bit fixed point.
    ColorRGBA32 EvaluateFixed(uint16_t time) const;
    void Bake(BakedGradient& out) const;

    ColorRGBA32 m_Keys[kGradientMaxKeys];
    uint16_t m_ColorTime[kGradientMaxKeys];
    uint16_t m_AlphaTime[kGradientMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a named colour (ignoring ASCII case). out is first
// set to opaque white; false when the text is none of these.
bool ParseHtmlColor(const char* text, ColorRGBA32& out);
