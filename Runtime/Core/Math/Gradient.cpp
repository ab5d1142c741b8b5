/*
 * Evaluates and bakes colour gradients and parses HTML colour text. Colour and alpha keys share
 * one array, colour in r, g, b and alpha in a, but have separate counts and 16-bit times, so key i
 * may hold a colour and an alpha of different times. EvaluateFixed looks up the two tracks
 * independently, and Bake samples it at the union of their key times. The validators bring a track
 * up to the two keys that interpolation needs.
 */
#include "Runtime/Core/Math/Gradient.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Core/Utilities/StringUtilities.h"

namespace
{
constexpr ColorRGBA32 kWhite(255, 255, 255, 255);

// The byte at a 16-bit time between two keys: the left byte plus its difference scaled by the
// position f in [0, 256] within the segment.
uint8_t Interpolate(uint8_t left, uint8_t right, int32_t f)
{
    // Halfway from 10 to 20, f = 128 gives 10 + 10 * 128 / 256 = 15. The division truncates toward
    // the left value, and f = 256 gives the right one exactly.
    return uint8_t(int32_t(left) + (int32_t(right) - int32_t(left)) * f / 256);
}

// The segment (k, k + 1) holding the time and the position within it; keyCount >= 2.
std::pair<int32_t, int32_t> FindKeySegment(const uint16_t* times, int32_t keyCount, uint16_t time)
{
    // Times outside the keys take the nearest end key, so the position never leaves the segment.
    // The times must ascend.
    const int32_t h = std::clamp<int32_t>(time, times[0], times[keyCount - 1]);
    int32_t k = 0;
    // Stops at the last segment at the latest. The strict comparison leaves a time equal to an
    // inner key in the segment before it, at position 256.
    while (k < keyCount - 2 && times[k + 1] < h)
        ++k;
    // Two keys at the same time would otherwise divide by zero.
    const int64_t span = std::max<int32_t>(times[k + 1] - times[k], 1);
    // The product needs 64 bits, as 65535 * 65536 exceeds a 32-bit integer. With keys at 0 and
    // 65535, time 32768 gives 32768 and then position 128.
    return {k, int32_t((int64_t(h - times[k]) * 65536 / span) / 256)};
}

int32_t HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct NamedColor
{
    const char* name;
    ColorRGBA32 color;
};

const NamedColor kNamedColors[] = {
    {"red", {255, 0, 0, 255}},        {"cyan", {0, 255, 255, 255}},       {"blue", {0, 0, 255, 255}},
    {"darkblue", {0, 0, 160, 255}},   {"lightblue", {173, 216, 230, 255}}, {"purple", {128, 0, 128, 255}},
    {"yellow", {255, 255, 0, 255}},   {"lime", {0, 255, 0, 255}},          {"fuchsia", {255, 0, 255, 255}},
    {"white", {255, 255, 255, 255}},  {"silver", {192, 192, 192, 255}},    {"grey", {128, 128, 128, 255}},
    {"black", {0, 0, 0, 255}},        {"orange", {255, 165, 0, 255}},      {"brown", {165, 42, 42, 255}},
    {"maroon", {128, 0, 0, 255}},     {"green", {0, 128, 0, 255}},         {"olive", {128, 128, 0, 255}},
    {"navy", {0, 0, 128, 255}},       {"teal", {0, 128, 128, 255}},        {"aqua", {0, 255, 255, 255}},
    {"magenta", {255, 0, 255, 255}},
};
} // namespace

Gradient::Gradient()
{
    // The default is opaque white from the first to the last possible time, on both tracks.
    m_Keys[0] = kWhite;
    m_Keys[1] = kWhite;
    std::fill(std::begin(m_ColorTime), std::end(m_ColorTime), uint16_t(0));
    std::fill(std::begin(m_AlphaTime), std::end(m_AlphaTime), uint16_t(0));
    m_ColorTime[1] = 65535;
    m_AlphaTime[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

// A track with fewer than two keys becomes constant: key 0 is repeated over the full time range.
// Only r, g and b are copied, because the alpha in the same element belongs to the other track.
void Gradient::ValidateColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTime[0] = 0;
    m_ColorTime[1] = 65535;
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTime[0] = 0;
    m_AlphaTime[1] = 65535;
}

ColorRGBA32 Gradient::EvaluateFixed(uint16_t time) const
{
    // Counts above eight are never stored; they are read as eight rather than past the arrays.
    const int32_t colorKeys = std::min<int32_t>(m_NumColorKeys, kGradientMaxKeys);
    const int32_t alphaKeys = std::min<int32_t>(m_NumAlphaKeys, kGradientMaxKeys);
    // Stays white for a track with fewer than two keys, which has no segment to interpolate.
    ColorRGBA32 color = kWhite;
    if (colorKeys >= 2)
    {
        const auto [k, f] = FindKeySegment(m_ColorTime, colorKeys, time);
        const ColorRGBA32& left = m_Keys[k];
        const ColorRGBA32& right = m_Keys[k + 1];
        // This alpha follows the colour times and survives only if there are fewer than two alpha
        // keys.
        color = ColorRGBA32(Interpolate(left.r, right.r, f), Interpolate(left.g, right.g, f),
                            Interpolate(left.b, right.b, f), Interpolate(left.a, right.a, f));
    }
    if (alphaKeys >= 2)
    {
        const auto [k, f] = FindKeySegment(m_AlphaTime, alphaKeys, time);
        color.a = Interpolate(m_Keys[k].a, m_Keys[k + 1].a, f);
    }
    return color;
}

void Gradient::Bake(BakedGradient& out) const
{
    const int32_t colorKeys = std::min<int32_t>(m_NumColorKeys, kGradientMaxKeys);
    const int32_t alphaKeys = std::min<int32_t>(m_NumAlphaKeys, kGradientMaxKeys);
    uint32_t times[2 * kGradientMaxKeys];
    int32_t count = 0;
    for (int32_t i = 0; i < colorKeys; ++i)
        times[count++] = m_ColorTime[i];
    for (int32_t i = 0; i < alphaKeys; ++i)
        times[count++] = m_AlphaTime[i];

    // Each later duplicate is replaced by the current last time and the count shrinks.
    for (int32_t i = 0; i < count; ++i)
    {
        // After a replacement j stays put, because the time moved in has not been compared yet.
        // The times 0, 65535, 0, 65535 shrink to 0, 65535.
        for (int32_t j = i + 1; j < count;)
        {
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }
    // The two lists were appended one after the other and the removal moves entries, so the order
    // must be restored before spans are taken.
    std::sort(times, times + count);

    for (int32_t i = 0; i < count; ++i)
    {
        out.times[i] = times[i];
        out.colors[i] = EvaluateFixed(uint16_t(times[i])).GetPacked();
    }
    out.count = uint32_t(count);
    // A 24-bit fixed-point 1 / span, rounded up by the added 1: a span of 65535 gives 256 + 1 =
    // 257. The last time starts no span and gets no entry.
    for (int32_t j = 0; j + 1 < count; ++j)
        out.reciprocals[j] = (1u << 24) / std::max<uint32_t>(times[j + 1] - times[j], 1) + 1;
}

// Takes a colour name in any letter case, or # with 3, 4, 6 or 8 hex digits. On failure out is
// opaque white, so callers get a defined colour even if they ignore the result.
bool ParseHtmlColor(const char* text, ColorRGBA32& out)
{
    out = kWhite;
    if (!text)
        return false;
    if (text[0] != '#')
    {
        for (const NamedColor& named : kNamedColors)
        {
            if (StrICmp(text, named.name) == 0)
            {
                out = named.color;
                return true;
            }
        }
        return false;
    }

    const size_t length = std::strlen(text);
    // The length includes the #, so this check keeps the digits within the array of eight.
    if (length > 9)
        return false;
    int32_t digits[8];
    for (size_t i = 1; i < length; ++i)
    {
        digits[i - 1] = HexDigit(text[i]);
        if (digits[i - 1] < 0)
            return false;
    }
    // Alpha stays 255 when the text gives none.
    uint8_t bytes[4] = {255, 255, 255, 255};
    if (length == 4 || length == 5)
    {
        // Multiplying by 17 doubles the digit: f becomes 255 and 8 becomes 136, the same as 88 in
        // the long form.
        for (size_t i = 0; i + 1 < length; ++i)
            bytes[i] = uint8_t(digits[i] * 17);
    }
    else if (length == 7 || length == 9)
    {
        for (size_t i = 0; 2 * i + 1 < length; ++i)
            bytes[i] = uint8_t(digits[2 * i] * 16 + digits[2 * i + 1]);
    }
    else
    {
        return false;
    }
    out = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}
