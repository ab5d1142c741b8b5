#pragma once
// The pixel layout table: how every uncompressed format stores its channels. The blitter takes
// its formats' sizes, channel fields and element kinds from here, at compile time where its row
// converters are generated per format and at run time where it branches on a format.
//
// The pixel layout table (GetPixelLayout, FindPixelLayout), one constant record per uncompressed
// format (and ABGR32): the kind (integer 1, float 0x100, half 0x10000), the bytes, three reserved
// words and alpha, red, green, blue as (bits, shift, mask) in the little-endian word or (1,
// component, component bit); formats without a row get RGBA32's. It is the blitter's one format
// description: its runtime format records are the rows (plus its luminance format), and its row
// converters are generated per format from the rows at compile time (whole-byte fields as bytes,
// 4-, 5- and 6-bit fields widened by bit replication). The pixel access functions read and write
// through the same rows.
#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"

enum PixelLayoutKind : uint32_t
{
    // Bit fields inside the little-endian pixel word.
    kPixelLayoutInteger = 1,
    // 32-bit float components.
    kPixelLayoutFloat = 0x100,
    // 16-bit half-float components.
    kPixelLayoutHalf = 0x10000,
};

// Integer kinds: (bits, shift, mask) of the field in the pixel word. Float kinds: (1 when
// present, component index, 1 << index). An absent channel is all zero.
struct PixelChannel
{
    uint32_t bits = 0;
    uint32_t shift = 0;
    uint32_t mask = 0;

    constexpr bool IsPresent() const { return bits != 0; }
};

struct PixelLayout
{
    uint32_t kind = kPixelLayoutInteger;
    uint32_t bytes = 0;
    uint32_t reserved[3] = {};
    PixelChannel alpha, red, green, blue;

    constexpr bool IsInteger() const { return kind == kPixelLayoutInteger; }
};

namespace pixellayout
{
constexpr PixelChannel Field(uint32_t bits, uint32_t shift)
{
    return {bits, shift, ((1u << bits) - 1u) << shift};
}
constexpr PixelChannel Component(uint32_t index)
{
    return {1, index, 1u << index};
}
constexpr PixelLayout Integer(uint32_t bytes, PixelChannel alpha, PixelChannel red, PixelChannel green,
                              PixelChannel blue)
{
    return {kPixelLayoutInteger, bytes, {}, alpha, red, green, blue};
}
constexpr PixelLayout Components(uint32_t kind, uint32_t bytes, PixelChannel alpha, PixelChannel red,
                                 PixelChannel green, PixelChannel blue)
{
    return {kind, bytes, {}, alpha, red, green, blue};
}

struct Row
{
    int32_t format;
    PixelLayout layout;
};

inline constexpr PixelChannel kNone{};
inline constexpr Row kRows[] = {
    {kTexFormatAlpha8, Integer(1, Field(8, 0), kNone, kNone, kNone)},
    {kTexFormatARGB4444, Integer(2, Field(4, 12), Field(4, 8), Field(4, 4), Field(4, 0))},
    {kTexFormatRGB24, Integer(3, kNone, Field(8, 0), Field(8, 8), Field(8, 16))},
    {kTexFormatRGBA32, Integer(4, Field(8, 24), Field(8, 0), Field(8, 8), Field(8, 16))},
    {kTexFormatARGB32, Integer(4, Field(8, 0), Field(8, 8), Field(8, 16), Field(8, 24))},
    {kTexFormatRGB565, Integer(2, kNone, Field(5, 11), Field(6, 5), Field(5, 0))},
    {kTexFormatBGR24, Integer(3, kNone, Field(8, 16), Field(8, 8), Field(8, 0))},
    {kTexFormatRGBA4444, Integer(2, Field(4, 0), Field(4, 12), Field(4, 8), Field(4, 4))},
    {kTexFormatBGRA32, Integer(4, Field(8, 24), Field(8, 16), Field(8, 8), Field(8, 0))},
    {kTexFormatABGR32, Integer(4, Field(8, 0), Field(8, 24), Field(8, 16), Field(8, 8))},
    {kTexFormatRHalf, Components(kPixelLayoutHalf, 2, kNone, Component(0), kNone, kNone)},
    {kTexFormatRGHalf, Components(kPixelLayoutHalf, 4, kNone, Component(0), Component(1), kNone)},
    {kTexFormatRGBAHalf, Components(kPixelLayoutHalf, 8, Component(3), Component(0), Component(1), Component(2))},
    {kTexFormatRFloat, Components(kPixelLayoutFloat, 4, kNone, Component(0), kNone, kNone)},
    {kTexFormatRGFloat, Components(kPixelLayoutFloat, 8, kNone, Component(0), Component(1), kNone)},
    {kTexFormatRGBAFloat, Components(kPixelLayoutFloat, 16, Component(3), Component(0), Component(1), Component(2))},
    {kTexFormatRGBFloat, Components(kPixelLayoutFloat, 12, kNone, Component(0), Component(1), Component(2))},
    {kTexFormatARGBFloat, Components(kPixelLayoutFloat, 16, Component(0), Component(1), Component(2), Component(3))},
};
}  // namespace pixellayout

// The format's own row; null for a format without one (compressed and unknown formats).
constexpr const PixelLayout* FindPixelLayout(int32_t format)
{
    for (const pixellayout::Row& row : pixellayout::kRows)
        if (row.format == format)
            return &row.layout;
    return nullptr;
}

// The format's row, RGBA32's for every format without one.
constexpr const PixelLayout& GetPixelLayout(int32_t format)
{
    const PixelLayout* layout = FindPixelLayout(format);
    return layout ? *layout : *FindPixelLayout(kTexFormatRGBA32);
}
