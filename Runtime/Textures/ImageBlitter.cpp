/*
 * Copies, converts, scales, clears and flips images in memory, one row at a time. Blit looks both
 * formats up in one table and picks a route: a plain copy for equal formats and sizes, a byte
 * conversion, a byte scaling, or the route for float and half formats. Byte formats without a
 * direct converter meet in ARGB32, the hub, which also joins them to the float and half formats.
 * Scaling walks the source in 16.16 fixed-point positions and, for byte formats, works in one of
 * the two formats, converting source rows before or output rows after. Empty images and unknown
 * formats are left alone without a message.
 */
#include "Runtime/Textures/ImageBlitter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <cstring>
#include <iterator>
#include <memory>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/PixelLayout.h"

namespace
{
using ImageBlitter::kFormatABGR32;
using ImageBlitter::kFormatLuminance8;
using ImageBlitter::RowConverter;
using ImageBlitter::RowScaler;

constexpr const char* kDifferentFloatFormatsMessage =
    "Bilinear floating-point blitter is not supported for different pixel formats";
constexpr const char* kNotRGBAFloatMessage = "Bilinear floating-point blitter is only supported for RGBA float formats";
constexpr const char* kClearFloatMessage = "Clearing float images not supported in player";

// These numbers need a row in the layout table: the float ones are looked up by HdrFormat at
// compile time and the last by ByteFormat, and both check the kind of the row they get.
constexpr int32_t kFormatRGBFloat = 23;
constexpr int32_t kFormatARGBFloat = 6;
constexpr int32_t kFormatBGR24 = 8;

// The classes of the bilinear scalers and the element kinds of the formats.
enum class PixelClass
{
    kByte8,
    kPacked565,
    kByte24,
    kPacked4444,
    kByte32,
    kFloat,
    kHalf,
};

// The blitter's luminance format beside the table's rows: one byte, read into red, green and blue.
constexpr PixelLayout kLuminance8Layout =
    pixellayout::Integer(1, pixellayout::kNone, pixellayout::Field(8, 0), pixellayout::kNone, pixellayout::kNone);

// The kind is tested before the size, because a single float also takes 4 bytes and a single half
// 2, and they would pass for byte formats. A two-byte integer layout is told apart by its alpha
// alone, so a new one with other field widths needs a class of its own, or it gets the scaler
// masks of 4-4-4-4 or 5-6-5.
constexpr PixelClass ClassOf(const PixelLayout& layout)
{
    if (layout.kind == kPixelLayoutFloat)
        return PixelClass::kFloat;
    if (layout.kind == kPixelLayoutHalf)
        return PixelClass::kHalf;
    switch (layout.bytes)
    {
    case 1:
        return PixelClass::kByte8;
    case 3:
        return PixelClass::kByte24;
    case 4:
        return PixelClass::kByte32;
    default:
        return layout.alpha.IsPresent() ? PixelClass::kPacked4444 : PixelClass::kPacked565;
    }
}

struct BlitFormat
{
    int32_t format = 0;
    const PixelLayout* layout = nullptr;
    int32_t bytes = 0;
    PixelClass pixelClass = PixelClass::kByte8;
};

// The address of the layout is kept, not a copy, so the layout must live as long as the table; the
// callers pass constants of static storage.
constexpr BlitFormat MakeBlitFormat(int32_t format, const PixelLayout& layout)
{
    return {format, &layout, int32_t(layout.bytes), ClassOf(layout)};
}

// Every row of the layout table, and luminance.
constexpr auto kBlitFormats = [] {
    std::array<BlitFormat, std::size(pixellayout::kRows) + 1> formats{};
    formats[0] = MakeBlitFormat(kFormatLuminance8, kLuminance8Layout);
    for (size_t i = 0; i < std::size(pixellayout::kRows); ++i)
        formats[i + 1] = MakeBlitFormat(pixellayout::kRows[i].format, pixellayout::kRows[i].layout);
    return formats;
}();

// A format is found at one address each time, so Blit can compare two results as pointers to learn
// whether the formats are equal.
const BlitFormat* FindBlitFormat(int32_t format)
{
    for (const BlitFormat& entry : kBlitFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

bool IsHdrClass(PixelClass pixelClass)
{
    return pixelClass == PixelClass::kFloat || pixelClass == PixelClass::kHalf;
}

// ---- Byte formats: every pixel through four bytes A, R, G, B ----

struct Argb
{
    // The Load functions fill this by position, alpha first, so the order of the members matters.
    uint8_t a, r, g, b;
};

// Per byte value v: int(v x 0.299), int(v x 0.587), int(v x 0.114); their sum over R, G and B
// is the luminance.
constexpr auto kLuminanceTable = [] {
    std::array<std::array<uint8_t, 3>, 256> table{};
    // The products are cut, not rounded: 255 gives 76, 149 and 29.
    for (int v = 0; v < 256; ++v)
        table[v] = {uint8_t(v * 0.299), uint8_t(v * 0.587), uint8_t(v * 0.114)};
    return table;
}();

// The sum is at most 76 + 149 + 29 = 254, so it fits a byte, and full white becomes 254 rather
// than 255.
uint8_t Luminance(const Argb& p)
{
    return uint8_t(kLuminanceTable[p.r][0] + kLuminanceTable[p.g][1] + kLuminanceTable[p.b][2]);
}

// The low byte comes first whatever the machine's byte order, and the pointer needs no alignment.
uint16_t Load16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

void Store16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Bit replication of a field of Bits bits (4 to 8) to eight: the field twice side by side, cut to
// the top eight bits.
template <uint32_t Bits>
uint8_t Widen(uint32_t v)
{
    // The mask drops the neighbouring fields that callers leave above the value. A 5-bit 22
    // (10110) gives 22 x 33 = 726, and 726 >> 2 = 181 (10110101); the largest value, 31, gives
    // 255. Below 4 bits the shift count would go under zero.
    return uint8_t(((v & ((1u << Bits) - 1u)) * ((1u << Bits) + 1u)) >> (2 * Bits - 8));
}

// An absent channel counts as whole, so a three-byte format without alpha still takes the byte
// path.
constexpr bool IsWholeByte(const PixelChannel& channel)
{
    return !channel.IsPresent() || (channel.bits == 8 && channel.shift % 8 == 0);
}

// An integer format of the layout table, its row folded in at compile time: whole-byte fields are
// read and written as bytes, narrower ones inside the 16-bit word. An absent alpha reads 255, an
// absent colour 0.
template <int32_t F>
struct ByteFormat
{
    static constexpr PixelLayout kLayout = GetPixelLayout(F);
    static_assert(kLayout.IsInteger());
    static constexpr int32_t kBytes = int32_t(kLayout.bytes);
    static constexpr bool kWholeBytes = IsWholeByte(kLayout.alpha) && IsWholeByte(kLayout.red) &&
                                        IsWholeByte(kLayout.green) && IsWholeByte(kLayout.blue);
    // Narrow fields are handled through Load16 and Store16, so they are allowed in two-byte pixels
    // and nowhere else.
    static_assert(kWholeBytes || kBytes == 2);

    // Whole-byte formats use the pointer and ignore the word, narrow ones the reverse. The field's
    // shift counts from the low end of the pixel, so shift / 8 is its byte position in memory.
    template <uint32_t Bits, uint32_t Shift>
    static uint8_t LoadField(const uint8_t* p, uint32_t word, uint8_t absent)
    {
        if constexpr (Bits == 0)
            return absent;
        else if constexpr (kWholeBytes)
            return p[Shift / 8];
        else
            return Widen<Bits>(word >> Shift);
    }
    // A whole byte is written at once and adds nothing to the word; a narrow field is returned in
    // place for the caller to join. Cutting to the top bits undoes Widen exactly: 181 in 5 bits is
    // 181 >> 3 = 22 again.
    template <uint32_t Bits, uint32_t Shift>
    static uint32_t StoreField(uint8_t* p, uint8_t value)
    {
        if constexpr (Bits == 0)
            return 0;
        else if constexpr (kWholeBytes)
        {
            p[Shift / 8] = value;
            return 0;
        }
        else
            return uint32_t(value >> (8 - Bits)) << Shift;
    }

    static Argb Load(const uint8_t* p)
    {
        const uint32_t word = kWholeBytes ? 0u : Load16(p);
        return {LoadField<kLayout.alpha.bits, kLayout.alpha.shift>(p, word, 255),
                LoadField<kLayout.red.bits, kLayout.red.shift>(p, word, 0),
                LoadField<kLayout.green.bits, kLayout.green.shift>(p, word, 0),
                LoadField<kLayout.blue.bits, kLayout.blue.shift>(p, word, 0)};
    }
    static void Store(uint8_t* p, const Argb& c)
    {
        // The four calls may run in any order, since each writes its own byte or returns its own
        // bits.
        const uint32_t word =
            StoreField<kLayout.alpha.bits, kLayout.alpha.shift>(p, c.a) |
            StoreField<kLayout.red.bits, kLayout.red.shift>(p, c.r) |
            StoreField<kLayout.green.bits, kLayout.green.shift>(p, c.g) |
            StoreField<kLayout.blue.bits, kLayout.blue.shift>(p, c.b);
        if constexpr (!kWholeBytes)
            Store16(p, word);
    }
};

// Luminance is no row of the layout table and its store is a weighted sum instead of a field copy,
// so it cannot come from the general template.
template <>
struct ByteFormat<kFormatLuminance8>
{
    static constexpr int32_t kBytes = 1;
    static Argb Load(const uint8_t* p) { return {255, p[0], p[0], p[0]}; }
    static void Store(uint8_t* p, const Argb& c) { p[0] = Luminance(c); }
};

// The count is in pixels; each side advances by its own pixel size. The rows must not overlap when
// the destination pixel is the wider one, or source pixels still to be read would be overwritten.
template <int32_t From, int32_t To>
void ConvertByteRow(uint8_t* destination, const uint8_t* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        ByteFormat<To>::Store(destination + i * ByteFormat<To>::kBytes,
                              ByteFormat<From>::Load(source + i * ByteFormat<From>::kBytes));
}

struct ConverterEntry
{
    int32_t from;
    int32_t to;
    RowConverter converter;
};

#define KV_BYTE_CONVERTER(from, to) ConverterEntry{from, to, &ConvertByteRow<from, to>}
// Each byte format in this list has an entry to ARGB32 and one from it, ARGB32 itself aside.
// GetConverterPair relies on that for pairs not listed: RGB565 to RGBA32, for example, goes
// through ARGB32. A new byte format needs at least those two entries.
constexpr ConverterEntry kByteConverters[] = {
    KV_BYTE_CONVERTER(kFormatLuminance8, kTexFormatRGB565),
    KV_BYTE_CONVERTER(kFormatLuminance8, kTexFormatRGB24),
    KV_BYTE_CONVERTER(kFormatLuminance8, kTexFormatARGB4444),
    KV_BYTE_CONVERTER(kFormatLuminance8, kTexFormatARGB32),
    KV_BYTE_CONVERTER(kTexFormatAlpha8, kTexFormatARGB32),
    KV_BYTE_CONVERTER(kTexFormatRGB565, kFormatLuminance8),
    KV_BYTE_CONVERTER(kTexFormatRGB565, kTexFormatRGB24),
    KV_BYTE_CONVERTER(kTexFormatRGB565, kTexFormatARGB4444),
    KV_BYTE_CONVERTER(kTexFormatRGB565, kTexFormatARGB32),
    KV_BYTE_CONVERTER(kTexFormatRGB565, kFormatBGR24),
    KV_BYTE_CONVERTER(kTexFormatRGB24, kFormatLuminance8),
    KV_BYTE_CONVERTER(kTexFormatRGB24, kTexFormatRGB565),
    KV_BYTE_CONVERTER(kTexFormatRGB24, kTexFormatARGB4444),
    KV_BYTE_CONVERTER(kTexFormatRGB24, kTexFormatARGB32),
    KV_BYTE_CONVERTER(kTexFormatARGB4444, kFormatLuminance8),
    KV_BYTE_CONVERTER(kTexFormatARGB4444, kTexFormatRGB565),
    KV_BYTE_CONVERTER(kTexFormatARGB4444, kTexFormatRGB24),
    KV_BYTE_CONVERTER(kTexFormatARGB4444, kTexFormatARGB32),
    KV_BYTE_CONVERTER(kTexFormatARGB4444, kFormatABGR32),
    KV_BYTE_CONVERTER(kTexFormatARGB32, kFormatLuminance8),
    KV_BYTE_CONVERTER(kTexFormatARGB32, kTexFormatAlpha8),
    KV_BYTE_CONVERTER(kTexFormatARGB32, kTexFormatRGB565),
    KV_BYTE_CONVERTER(kTexFormatARGB32, kTexFormatRGB24),
    KV_BYTE_CONVERTER(kTexFormatARGB32, kTexFormatARGB4444),
    KV_BYTE_CONVERTER(kTexFormatARGB32, kFormatBGR24),
    KV_BYTE_CONVERTER(kTexFormatARGB32, kFormatABGR32),
    KV_BYTE_CONVERTER(kTexFormatARGB32, kTexFormatRGBA4444),
    KV_BYTE_CONVERTER(kTexFormatARGB32, kTexFormatBGRA32),
    KV_BYTE_CONVERTER(kTexFormatARGB32, kTexFormatRGBA32),
    KV_BYTE_CONVERTER(kFormatBGR24, kTexFormatARGB32),
    KV_BYTE_CONVERTER(kFormatABGR32, kTexFormatARGB32),
    KV_BYTE_CONVERTER(kTexFormatRGBA4444, kTexFormatARGB32),
    KV_BYTE_CONVERTER(kTexFormatRGBA4444, kFormatABGR32),
    KV_BYTE_CONVERTER(kTexFormatBGRA32, kTexFormatARGB32),
    KV_BYTE_CONVERTER(kTexFormatBGRA32, kFormatABGR32),
    KV_BYTE_CONVERTER(kTexFormatRGBA32, kTexFormatARGB32),
    KV_BYTE_CONVERTER(kTexFormatRGBA32, kFormatABGR32),
};
#undef KV_BYTE_CONVERTER

// ---- Float and half formats: every pixel through four floats R, G, B, A ----

struct Rgbaf
{
    // LoadChannel leaves absent channels untouched, so these defaults are what gives them the
    // value 1. Byte formats differ here: their absent colours read 0.
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

// Half decoding by a table of every half, made once from the exact decoder.
const std::array<float, 65536>& HalfTable()
{
    // Made on the first call, and the language lets one thread build it while others wait. It
    // takes 65536 x 4 bytes on the heap and lives until the program ends.
    static const std::unique_ptr<std::array<float, 65536>> table = [] {
        auto values = std::make_unique<std::array<float, 65536>>();
        // The counter is wider than a half, since a 16-bit one would wrap to 0 and never end the
        // loop. The leading :: picks the global decoder; the function of the same name in
        // ImageBlitter reads this very table.
        for (uint32_t h = 0; h < 65536; ++h)
            (*values)[h] = ::HalfToFloat(uint16_t(h));
        return values;
    }();
    return *table;
}

// Copied byte by byte because a row pointer need not be aligned for a float. The value is in the
// machine's own byte order.
float LoadFloat(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
void StoreFloat(uint8_t* p, float v)
{
    std::memcpy(p, &v, 4);
}
float LoadHalf(const uint8_t* p)
{
    return HalfTable()[Load16(p)];
}
void StoreHalf(uint8_t* p, float v)
{
    Store16(p, ImageBlitter::FloatToHalf(v));
}

// A float or half format of the layout table, its row folded in at compile time; an absent
// channel reads 1.
template <int32_t F>
struct HdrFormat
{
    // In float and half layouts a channel's shift is used as the index of its element, not as a
    // bit position, and its bit count tells just whether it is present.
    static constexpr PixelLayout kLayout = GetPixelLayout(F);
    static constexpr bool kHalf = kLayout.kind == kPixelLayoutHalf;
    static_assert(kHalf || kLayout.kind == kPixelLayoutFloat);
    static constexpr int32_t kElement = kHalf ? 2 : 4;
    static constexpr int32_t kBytes = int32_t(kLayout.bytes);

    template <uint32_t Present, uint32_t Index>
    static void LoadChannel(const uint8_t* p, float& value)
    {
        if constexpr (Present != 0)
            value = kHalf ? LoadHalf(p + Index * kElement) : LoadFloat(p + Index * kElement);
    }
    // A channel the format lacks is dropped without a trace, so storing a colour in a red-only
    // format keeps red alone.
    template <uint32_t Present, uint32_t Index>
    static void StoreChannel(uint8_t* p, float value)
    {
        if constexpr (Present != 0 && kHalf)
            StoreHalf(p + Index * kElement, value);
        else if constexpr (Present != 0)
            StoreFloat(p + Index * kElement, value);
    }
    static Rgbaf Load(const uint8_t* p)
    {
        Rgbaf c;
        LoadChannel<kLayout.red.bits, kLayout.red.shift>(p, c.r);
        LoadChannel<kLayout.green.bits, kLayout.green.shift>(p, c.g);
        LoadChannel<kLayout.blue.bits, kLayout.blue.shift>(p, c.b);
        LoadChannel<kLayout.alpha.bits, kLayout.alpha.shift>(p, c.a);
        return c;
    }
    static void Store(uint8_t* p, const Rgbaf& c)
    {
        StoreChannel<kLayout.red.bits, kLayout.red.shift>(p, c.r);
        StoreChannel<kLayout.green.bits, kLayout.green.shift>(p, c.g);
        StoreChannel<kLayout.blue.bits, kLayout.blue.shift>(p, c.b);
        StoreChannel<kLayout.alpha.bits, kLayout.alpha.shift>(p, c.a);
    }
};

// The factor is about 1 / 255, so 0 stays 0 and 255 comes out at about 1.
float ByteToUnit(uint8_t v)
{
    return float(v) * 0.003921569f;
}

// The hub is ARGB32, hence the fixed 4 bytes for each source pixel.
template <int32_t To>
void ConvertHubToHdrRow(uint8_t* destination, const uint8_t* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const Argb c = ByteFormat<kTexFormatARGB32>::Load(source + i * 4);
        HdrFormat<To>::Store(destination + i * HdrFormat<To>::kBytes,
                             Rgbaf{ByteToUnit(c.r), ByteToUnit(c.g), ByteToUnit(c.b), ByteToUnit(c.a)});
    }
}

// Absent channels arrive here as 1, so a red-only image gives green, blue and alpha the byte that
// stands for 1. The Argb is filled alpha first, unlike Rgbaf.
template <int32_t From>
void ConvertHdrToHubRow(uint8_t* destination, const uint8_t* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const Rgbaf c = HdrFormat<From>::Load(source + i * HdrFormat<From>::kBytes);
        ByteFormat<kTexFormatARGB32>::Store(destination + i * 4,
                                            Argb{ColorChannelToByte(c.a), ColorChannelToByte(c.r), ColorChannelToByte(c.g),
                                                 ColorChannelToByte(c.b)});
    }
}

// The pixel passes through 32-bit floats, so a float target keeps a half source's value, while a
// half target rounds through FloatToHalf.
template <int32_t From, int32_t To>
void ConvertHdrRow(uint8_t* destination, const uint8_t* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        HdrFormat<To>::Store(destination + i * HdrFormat<To>::kBytes,
                             HdrFormat<From>::Load(source + i * HdrFormat<From>::kBytes));
}

// Holds one format's converters to and from the hub and to each float or half format.
struct HdrConverters
{
    int32_t format;
    RowConverter fromHub;
    RowConverter toHub;
    // Positions follow kHdrFormats. The size has to grow with that list; if the list shrank, null
    // entries would be left at the end.
    RowConverter toHdr[8];
};

template <int32_t From, int32_t... To>
constexpr HdrConverters MakeHdrConverters()
{
    return HdrConverters{From, &ConvertHubToHdrRow<From>, &ConvertHdrToHubRow<From>, {&ConvertHdrRow<From, To>...}};
}

// One list feeds both kHdrFormats and every toHdr row, so that a position means the same format in
// both. GetHdrConverter depends on this when it finds the index in one and reads the other.
#define KV_HDR_FORMATS                                                                                             \
    kTexFormatRFloat, kTexFormatRGFloat, kFormatRGBFloat, kTexFormatRGBAFloat, kFormatARGBFloat, kTexFormatRHalf,      \
        kTexFormatRGHalf, kTexFormatRGBAHalf
constexpr int32_t kHdrFormats[] = {KV_HDR_FORMATS};
constexpr HdrConverters kHdrConverters[] = {
    MakeHdrConverters<kTexFormatRFloat, KV_HDR_FORMATS>(),   MakeHdrConverters<kTexFormatRGFloat, KV_HDR_FORMATS>(),
    MakeHdrConverters<kFormatRGBFloat, KV_HDR_FORMATS>(),    MakeHdrConverters<kTexFormatRGBAFloat, KV_HDR_FORMATS>(),
    MakeHdrConverters<kFormatARGBFloat, KV_HDR_FORMATS>(),   MakeHdrConverters<kTexFormatRHalf, KV_HDR_FORMATS>(),
    MakeHdrConverters<kTexFormatRGHalf, KV_HDR_FORMATS>(),   MakeHdrConverters<kTexFormatRGBAHalf, KV_HDR_FORMATS>(),
};
#undef KV_HDR_FORMATS

const HdrConverters* FindHdrConverters(int32_t format)
{
    for (const HdrConverters& entry : kHdrConverters)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

// A source that is not a float or half format finds no entry, which ends the loop before its first
// step and answers null.
RowConverter GetHdrConverter(int32_t from, int32_t to)
{
    const HdrConverters* converters = FindHdrConverters(from);
    for (size_t i = 0; converters && i < std::size(kHdrFormats); ++i)
        if (kHdrFormats[i] == to)
            return converters->toHdr[i];
    return nullptr;
}

// ---- Scalers ----

template <int32_t Bytes>
void ScaleNearestRow(uint8_t* destination, const uint8_t* row, const uint8_t*, int32_t count, int32_t, uint32_t start,
                     uint32_t step, uint32_t)
{
    // The upper 16 bits of the position are the source pixel. Shrinking 4 pixels to 2 uses start
    // 1.0 and step 2.0 and takes pixels 1 and 3. No clamp is needed, because ComputeScaleSteps
    // keeps the last position half a step or more before the end of the row.
    uint32_t x = start;
    for (int32_t i = 0; i < count; ++i, x += step)
        std::memcpy(destination + i * Bytes, row + (x >> 16) * Bytes, Bytes);
}

// a + (b - a) x weight / scale, truncated: (a x (scale - weight) + b x weight) / scale.
template <uint32_t Scale>
uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight)
{
    // Written as two products because the values are unsigned and b - a could wrap. A weight runs
    // from 0 to Scale - 1, so b itself is reached by stepping to the next pixel, not by the
    // weight.
    return (a * (Scale - weight) + b * weight) / Scale;
}

// Each of the Bytes bytes blended by 8-bit fractions.
template <int32_t Bytes>
void ScaleBilinearBytesRow(uint8_t* destination, const uint8_t* row, const uint8_t* nextRow, int32_t count,
                           int32_t sourceWidth, uint32_t start, uint32_t step, uint32_t fraction)
{
    // The 16-bit fraction is cut to its top 8 bits to match the scale of 256.
    const uint32_t fy = fraction >> 8;
    const uint32_t last = uint32_t(sourceWidth - 1);
    uint32_t x = start;
    for (int32_t i = 0; i < count; ++i, x += step)
    {
        const uint32_t left = x >> 16;
        // At the last column there is no right neighbour, so the pixel is blended with itself.
        const uint32_t right = std::min(left + 1, last);
        const uint32_t fx = (x & 0xFFFF) >> 8;
        for (int32_t c = 0; c < Bytes; ++c)
        {
            // Blends along the row first, then between the rows. Values 10 and 20 at half way (fx
            // 128) give (10 x 128 + 20 x 128) / 256 = 15. Bytes are handled alike, so the order of
            // the channels does not matter.
            const uint32_t top = Blend<256>(row[left * Bytes + c], row[right * Bytes + c], fx);
            const uint32_t bottom = Blend<256>(nextRow[left * Bytes + c], nextRow[right * Bytes + c], fx);
            destination[i * Bytes + c] = uint8_t(Blend<256>(top, bottom, fy));
        }
    }
}

// The bit fields of a 16-bit pixel blended each with fractions of FractionBits bits.
template <uint32_t FractionBits, uint32_t... FieldMasks>
void ScaleBilinearPackedRow(uint8_t* destination, const uint8_t* row, const uint8_t* nextRow, int32_t count,
                            int32_t sourceWidth, uint32_t start, uint32_t step, uint32_t fraction)
{
    // Coarser than the byte scaler: with 5 fraction bits there are 32 positions between two
    // pixels, with 4 there are 16.
    constexpr uint32_t kScale = 1u << FractionBits;
    const uint32_t fy = fraction >> (16 - FractionBits);
    const uint32_t last = uint32_t(sourceWidth - 1);
    uint32_t x = start;
    for (int32_t i = 0; i < count; ++i, x += step)
    {
        const uint32_t left = x >> 16;
        const uint32_t right = std::min(left + 1, last);
        const uint32_t fx = (x & 0xFFFF) >> (16 - FractionBits);
        const uint32_t a = Load16(row + left * 2), b = Load16(row + right * 2);
        const uint32_t c = Load16(nextRow + left * 2), d = Load16(nextRow + right * 2);
        // Each field is blended where it stands in the word, without shifting it down. The
        // division leaves remainder bits below the field, and the final mask removes them before
        // they can reach the neighbouring field. Even the top field, 0xF800 times 32, stays well
        // inside 32 bits.
        uint32_t out = 0;
        ((out |= Blend<kScale>(Blend<kScale>(a & FieldMasks, b & FieldMasks, fx),
                               Blend<kScale>(c & FieldMasks, d & FieldMasks, fx), fy) &
                 FieldMasks),
         ...);
        Store16(destination + i * 2, out);
    }
}

// Fixed-point steps of one axis (16.16).
struct ScaleSteps
{
    uint32_t start;
    uint32_t step;
};

// Gives the first position and the step along one axis; both sizes must be above 0. Every case
// keeps the whole part of the last position inside the source, which the scalers rely on for their
// left pixel and upper row.
ScaleSteps ComputeScaleSteps(int32_t mode, int32_t sourceSize, int32_t destinationSize)
{
    const uint64_t s = uint64_t(sourceSize), d = uint64_t(destinationSize);
    if (mode == ImageBlitter::kBlitBilinear && d < s)
    {
        // Shrinking lines up pixel centres: 4 to 2 has step 2.0 and start 1.0 - 0.5 = 0.5, so the
        // positions 0.5 and 2.5 average pixels 0-1 and 2-3. The step is at least 1.0 here, so the
        // start cannot fall below zero.
        const uint32_t step = uint32_t((s << 16) / d);
        return {step / 2 - 0x8000, step};
    }
    // Enlarging lines up the first and last pixels: 2 to 3 has step 0.5 and the positions 0, 0.5
    // and 1. An axis of equal size gets step 1.0 and is copied; with a single pixel the divisor
    // becomes 1 and the step 0.
    if (mode == ImageBlitter::kBlitBilinear)
        return {0, uint32_t(((s << 16) - 65536) / (d > 1 ? d - 1 : 1))};
    // Nearest samples at the centre of each destination pixel: 2 to 4 has step 0.5 and start 0.25,
    // which picks pixels 0, 0, 1, 1.
    const uint32_t step = uint32_t((s << 16) / d);
    return {step / 2, step};
}

// Rows may have padding after their pixels, so the offset uses rowBytes. It is computed in size_t,
// since the product can pass 32 bits for large images.
uint8_t* RowOf(const ImageReference& image, int32_t y)
{
    return image.data + size_t(y) * size_t(image.rowBytes);
}

// The largest side the 16.16 positions can address.
constexpr int32_t kMaxScaledSize = 32767;

// Runs a row converter pair over one row, through the scratch row when it has two steps.
void ConvertRow(const ImageBlitter::ConverterPair& pair, uint8_t* destination, const uint8_t* source,
                int32_t count, uint8_t* scratch)
{
    if (!pair.second)
    {
        pair.first(destination, source, count);
        return;
    }
    // The middle format is ARGB32 in every two-step pair made here, so the scratch row needs 4
    // bytes for each pixel.
    pair.first(scratch, source, count);
    pair.second(destination, scratch, count);
}

// Covers the area both images share from their first row and column; anything beyond it, and the
// padding, keeps its content. memmove allows a row to overlap its own destination.
void CopyRows(const ImageReference& source, const ImageReference& destination, int32_t bytesPerPixel)
{
    const int32_t rows = std::min(source.height, destination.height);
    const size_t rowBytes = size_t(std::min(source.width, destination.width)) * size_t(bytesPerPixel);
    for (int32_t y = 0; y < rows; ++y)
        std::memmove(RowOf(destination, y), RowOf(source, y), rowBytes);
}

// Converts every common row through the pair, with a scratch row of 4 bytes a pixel.
void ConvertRows(const ImageBlitter::ConverterPair& pair, const ImageReference& source,
                 const ImageReference& destination)
{
    const int32_t rows = std::min(source.height, destination.height);
    const int32_t width = std::min(source.width, destination.width);
    dynamic_array<uint8_t> scratch(pair.second ? size_t(width) * 4 : 0, kMemTexture);
    for (int32_t y = 0; y < rows; ++y)
        ConvertRow(pair, RowOf(destination, y), RowOf(source, y), width, scratch.data());
}

// A working format W between the two byte formats for scaling.
int32_t ChooseWorkingFormat(int32_t mode, int32_t source, const ImageReference& sourceImage, int32_t destination,
                            const ImageReference& destinationImage)
{
    // Equal formats need no conversion on either side.
    if (source == destination)
        return source;
    // Nearest picks the side with the narrower rows: shrinking scales first and converts the short
    // result, enlarging converts the short source row and scales afterwards. The width alone
    // decides.
    if (mode == ImageBlitter::kBlitNearest)
        return destinationImage.width < sourceImage.width ? source : destination;
    // The bilinear scaler's preference: the widest class first.
    static constexpr int32_t kPreference[] = {
        kTexFormatARGB32,   kFormatABGR32,    kTexFormatBGRA32, kTexFormatRGBA32,   kTexFormatRGB24,   kFormatBGR24,
        kTexFormatRGB565,   kTexFormatARGB4444, kTexFormatRGBA4444, kTexFormatAlpha8, kFormatLuminance8};
    // Returns whichever of the two comes first in the list, so blending happens in the finer
    // format: between RGB565 and ARGB32, in either direction, it is ARGB32.
    for (int32_t format : kPreference)
        if (format == source || format == destination)
            return format;
    return kTexFormatARGB32;
}

// The two source rows of one destination row, converted to the working format at most once.
class SourceRowCache
{
public:
    // Members are initialised in the order of their declaration, and the sizes of the buffers
    // depend on m_Pair and m_Converts, so those two must stay declared first.
    SourceRowCache(const ImageReference& source, int32_t workingFormat, int32_t workingBytes)
        : m_Source(source), m_Pair(ImageBlitter::GetConverterPair(source.format, workingFormat)),
          m_Converts(source.format != workingFormat),
          m_Rows(m_Converts ? size_t(source.width) * size_t(workingBytes) * 2 : 0, kMemTexture),
          m_Scratch(m_Converts && m_Pair.second ? size_t(source.width) * 4 : 0, kMemTexture),
          m_RowBytes(size_t(source.width) * size_t(workingBytes))
    {
    }

    // Row y in the working format; the row `keep` stays cached if it is.
    const uint8_t* Get(int32_t y, int32_t keep)
    {
        // Without conversion the image's own row is handed out and nothing is cached.
        if (!m_Converts)
            return RowOf(m_Source, y);
        for (int slot = 0; slot < 2; ++slot)
            if (m_Cached[slot] == y)
                return m_Rows.data() + slot * m_RowBytes;
        // Overwrites the slot that does not hold the row to keep. Stepping from rows 0 and 1 to
        // rows 1 and 2 finds row 1 in slot 1, then puts row 2 over row 0 in slot 0. The pointer
        // got for the first row therefore stays good while the second is fetched.
        const int slot = m_Cached[0] == keep ? 1 : 0;
        uint8_t* row = m_Rows.data() + slot * m_RowBytes;
        ConvertRow(m_Pair, row, RowOf(m_Source, y), m_Source.width, m_Scratch.data());
        m_Cached[slot] = y;
        return row;
    }

private:
    // A reference, so the source image description must outlive the cache.
    const ImageReference& m_Source;
    ImageBlitter::ConverterPair m_Pair;
    bool m_Converts;
    dynamic_array<uint8_t> m_Rows;
    dynamic_array<uint8_t> m_Scratch;
    size_t m_RowBytes;
    // No row has the index -1, so both slots start out empty.
    int32_t m_Cached[2] = {-1, -1};
};

void ScaleByteImage(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    // Larger sides would overflow the fixed-point positions; such a request returns with the
    // destination untouched and no message.
    if (source.width > kMaxScaledSize || source.height > kMaxScaledSize || destination.width > kMaxScaledSize ||
        destination.height > kMaxScaledSize)
        return;
    // Every byte format has both scalers.
    const int32_t working = ChooseWorkingFormat(mode, source.format, source, destination.format, destination);
    const RowScaler scaler = ImageBlitter::GetRowScaler(working, mode);
    const int32_t workingBytes = FindBlitFormat(working)->bytes;
    const ScaleSteps horizontal = ComputeScaleSteps(mode, source.width, destination.width);
    const ScaleSteps vertical = ComputeScaleSteps(mode, source.height, destination.height);
    SourceRowCache rows(source, working, workingBytes);
    // When the working format is the destination's, rows are scaled straight into the image. The
    // pair below is then not used, and neither extra buffer is allocated.
    const bool writesDirectly = destination.format == working;
    const ImageBlitter::ConverterPair toDestination = ImageBlitter::GetConverterPair(working, destination.format);
    dynamic_array<uint8_t> outRow(writesDirectly ? 0 : size_t(destination.width) * size_t(workingBytes), kMemTexture);
    dynamic_array<uint8_t> scratch(!writesDirectly && toDestination.second ? size_t(destination.width) * 4 : 0,
                                   kMemTexture);
    uint32_t p = vertical.start;
    for (int32_t i = 0; i < destination.height; ++i, p += vertical.step)
    {
        const int32_t r = int32_t(p >> 16);
        // The last source row has no row below it and is blended with itself.
        const int32_t next = std::min(r + 1, source.height - 1);
        // Each call names the other row as the one to keep, so the two pointers are valid together
        // for the scaler.
        const uint8_t* row = rows.Get(r, next);
        // Nearest does not look at the second row, so passing the first again saves converting
        // one.
        const uint8_t* nextRow = mode == ImageBlitter::kBlitBilinear ? rows.Get(next, r) : row;
        uint8_t* out = writesDirectly ? RowOf(destination, i) : outRow.data();
        // The lower 16 bits of the vertical position are the share of the next row; the scaler
        // cuts them to its own precision.
        scaler(out, row, nextRow, destination.width, source.width, horizontal.start, horizontal.step, p & 0xFFFF);
        if (!writesDirectly)
            ConvertRow(toDestination, RowOf(destination, i), out, destination.width, scratch.data());
    }
}

struct Float4
{
    float v[4];
};

Float4 LoadFloat4(const uint8_t* p)
{
    Float4 f;
    std::memcpy(f.v, p, 16);
    return f;
}

// Same format, 16 bytes a pixel: the four-component blend of the four neighbours.
void ScaleBilinearFloat(const ImageReference& source, const ImageReference& destination)
{
    const ScaleSteps horizontal = ComputeScaleSteps(ImageBlitter::kBlitBilinear, source.width, destination.width);
    const ScaleSteps vertical = ComputeScaleSteps(ImageBlitter::kBlitBilinear, source.height, destination.height);
    // Used to clamp the right neighbour, as in the byte scalers.
    const uint32_t last = uint32_t(source.width - 1);
    uint32_t p = vertical.start;
    for (int32_t i = 0; i < destination.height; ++i, p += vertical.step)
    {
        const int32_t r = int32_t(p >> 16);
        const uint8_t* row = RowOf(source, r);
        const uint8_t* nextRow = RowOf(source, std::min(r + 1, source.height - 1));
        // All 16 bits of the fraction are used here, where the byte scalers keep 8 or fewer.
        const float fy = float(p & 0xFFFF) * (1.0f / 65536.0f);
        uint8_t* out = RowOf(destination, i);
        uint32_t x = horizontal.start;
        for (int32_t j = 0; j < destination.width; ++j, x += horizontal.step)
        {
            const uint32_t left = x >> 16;
            const uint32_t right = std::min(left + 1, last);
            const float fx = float(x & 0xFFFF) * (1.0f / 65536.0f);
            const Float4 a = LoadFloat4(row + left * 16), b = LoadFloat4(row + right * 16);
            const Float4 c = LoadFloat4(nextRow + left * 16), d = LoadFloat4(nextRow + right * 16);
            Float4 result;
            for (int k = 0; k < 4; ++k)
            {
                // The four floats are treated alike, so RGBA and ARGB order both work. Neighbours
                // 1 and 3 at half way give 1 + 2 x 0.5 = 2.
                const float top = a.v[k] + (b.v[k] - a.v[k]) * fx;
                const float bottom = c.v[k] + (d.v[k] - c.v[k]) * fx;
                result.v[k] = top + (bottom - top) * fy;
            }
            std::memcpy(out + j * 16, result.v, 16);
        }
    }
}

// True when the float scaler can scale images of these formats; logs why not otherwise.
bool CanScaleFloat(int32_t sourceFormat, int32_t destinationFormat)
{
    // Both formats must be known to the format table, since the lookup below is used unchecked.
    // Passing one format twice tests its pixel size alone, as BlitHdr does when the other side is
    // a byte format.
    if (sourceFormat != destinationFormat)
    {
        KV_LOG_ERROR(kDifferentFloatFormatsMessage);
        return false;
    }
    // Sixteen bytes are four floats; four halves take 8 bytes and are refused, as are formats with
    // fewer floats.
    if (FindBlitFormat(sourceFormat)->bytes != 16)
    {
        KV_LOG_ERROR(kNotRGBAFloatMessage);
        return false;
    }
    return true;
}

// An image of its own pixels for one call.
struct TemporaryImage
{
    // The image points into the pixel array of this object, so it must not be used after the
    // object is gone. Rows are packed without padding.
    TemporaryImage(int32_t width, int32_t height, int32_t format, int32_t bytesPerPixel)
        : pixels(size_t(width) * size_t(height) * size_t(bytesPerPixel), kMemTexture)
    {
        image.data = pixels.data();
        image.width = width;
        image.height = height;
        image.rowBytes = width * bytesPerPixel;
        image.format = format;
    }
    dynamic_array<uint8_t> pixels;
    ImageReference image;
};

// Converts the common rows where at least one format is a float or half one.
void ConvertHdrRows(const ImageReference& source, const BlitFormat& from, const ImageReference& destination,
                    const BlitFormat& to)
{
    const bool fromHdr = IsHdrClass(from.pixelClass), toHdr = IsHdrClass(to.pixelClass);
    if (fromHdr && toHdr)
    {
        // Float and half formats convert directly into each other, so values do not pass through 8
        // bits.
        ConvertRows({GetHdrConverter(from.format, to.format), nullptr}, source, destination);
        return;
    }
    if (toHdr)
    {
        // Any other byte format is first widened to ARGB32 in the scratch row and then turned into
        // floats.
        const RowConverter fromHub = FindHdrConverters(to.format)->fromHub;
        if (from.format == kTexFormatARGB32)
            ConvertRows({fromHub, nullptr}, source, destination);
        else
            ConvertRows({ImageBlitter::GetRowConverter(from.format, kTexFormatARGB32), fromHub}, source, destination);
        return;
    }
    // On the way to a byte format the channels are cut to 8 bits in ARGB32 first, and then to the
    // narrower fields if the target has them.
    const RowConverter toHub = FindHdrConverters(from.format)->toHub;
    if (to.format == kTexFormatARGB32)
        ConvertRows({toHub, nullptr}, source, destination);
    else
        ConvertRows({toHub, ImageBlitter::GetRowConverter(kTexFormatARGB32, to.format)}, source, destination);
}

// The scaling mode is not passed on: whenever a float or half format takes part, a change of size
// is done bilinearly, also for a nearest request.
void BlitHdr(const ImageReference& source, const BlitFormat& from, const ImageReference& destination,
             const BlitFormat& to, bool scaling)
{
    if (!scaling)
    {
        ConvertHdrRows(source, from, destination, to);
        return;
    }
    // Checked before the temporary images are made, which also bounds their row size.
    if (source.width > kMaxScaledSize || source.height > kMaxScaledSize || destination.width > kMaxScaledSize ||
        destination.height > kMaxScaledSize)
        return;
    if (!IsHdrClass(from.pixelClass))
    {
        // Converted at the source's size, then scaled in the destination's format.
        if (!CanScaleFloat(to.format, to.format))
            return;
        // The byte image becomes floats before blending, so that the blend works in full
        // precision. From here on both images have the destination's format, as the scaler
        // requires.
        TemporaryImage converted(source.width, source.height, to.format, to.bytes);
        ConvertHdrRows(source, from, converted.image, to);
        ScaleBilinearFloat(converted.image, destination);
        return;
    }
    if (!IsHdrClass(to.pixelClass))
    {
        // Scaled in the source's format, then converted at the destination's size.
        if (!CanScaleFloat(from.format, from.format))
            return;
        // Blending comes before the cut to bytes, for the same reason of precision.
        TemporaryImage scaled(destination.width, destination.height, from.format, from.bytes);
        ScaleBilinearFloat(source, scaled.image);
        ConvertHdrRows(scaled.image, from, destination, to);
        return;
    }
    // Two different float or half formats are not scaled; the check logs that and the destination
    // stays as it was.
    if (CanScaleFloat(from.format, to.format))
        ScaleBilinearFloat(source, destination);
}

// Negative sizes count as empty too, so later code can turn the sizes into size_t without
// wrapping.
bool IsEmptyImage(const ImageReference& image)
{
    return image.data == nullptr || image.width <= 0 || image.height <= 0;
}

// A view into the same pixels: rowBytes stays that of the whole image, so a step to the next row
// still works. The rectangle is not checked here; BlitAt clips it first.
ImageReference SubImage(const ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t bytesPerPixel)
{
    ImageReference sub = image;
    sub.data = image.data + size_t(y) * size_t(image.rowBytes) + size_t(x) * size_t(bytesPerPixel);
    sub.width = width;
    sub.height = height;
    return sub;
}

// Keeps the top bits of the value and puts them in place: 200 in a 5-bit field at bit 11 is (200
// >> 3) << 11 = 25 << 11. An absent channel adds nothing.
uint32_t ChannelValue(uint8_t value, const PixelChannel& channel)
{
    return channel.bits ? uint32_t(value >> (8 - channel.bits)) << channel.shift : 0u;
}
} // namespace

namespace ImageBlitter
{
// Answers null for equal formats and for float or half ones, which are not in the byte table.
RowConverter GetRowConverter(int32_t from, int32_t to)
{
    for (const ConverterEntry& entry : kByteConverters)
        if (entry.from == from && entry.to == to)
            return entry.converter;
    return nullptr;
}

// Null for unknown formats, float and half formats, and modes other than nearest and bilinear.
// Nearest moves whole pixels and needs just their size; bilinear has to know where the fields lie.
RowScaler GetRowScaler(int32_t format, int32_t mode)
{
    static constexpr PixelLayout kRGB565 = GetPixelLayout(kTexFormatRGB565);
    static constexpr PixelLayout kARGB4444 = GetPixelLayout(kTexFormatARGB4444);
    const BlitFormat* info = FindBlitFormat(format);
    if (!info || IsHdrClass(info->pixelClass))
        return nullptr;
    if (mode == kBlitNearest)
    {
        switch (info->bytes)
        {
        case 1:
            return &ScaleNearestRow<1>;
        case 2:
            return &ScaleNearestRow<2>;
        case 3:
            return &ScaleNearestRow<3>;
        default:
            return &ScaleNearestRow<4>;
        }
    }
    if (mode != kBlitBilinear)
        return nullptr;
    switch (info->pixelClass)
    {
    case PixelClass::kByte8:
        return &ScaleBilinearBytesRow<1>;
    // Five fraction bits suit the 5-bit fields; the 6-bit green is blended with the same 32
    // weights.
    case PixelClass::kPacked565:
        return &ScaleBilinearPackedRow<5, kRGB565.red.mask, kRGB565.green.mask, kRGB565.blue.mask>;
    case PixelClass::kByte24:
        return &ScaleBilinearBytesRow<3>;
    case PixelClass::kPacked4444:
        // Both 4-4-4-4 layouts hold the same four nibbles.
        return &ScaleBilinearPackedRow<4, kARGB4444.alpha.mask, kARGB4444.red.mask, kARGB4444.green.mask,
                                       kARGB4444.blue.mask>;
    default:
        return &ScaleBilinearBytesRow<4>;
    }
}

// Prefers one direct step and otherwise goes through the hub; the pair is empty when either half
// of that way is not listed. Equal formats have no direct entry, so callers deal with them first:
// ARGB32 to itself would give an empty pair, and others a needless trip through the hub.
ConverterPair GetConverterPair(int32_t from, int32_t to)
{
    if (RowConverter direct = GetRowConverter(from, to))
        return {direct, nullptr};
    RowConverter toHub = GetRowConverter(from, kTexFormatARGB32);
    RowConverter fromHub = GetRowConverter(kTexFormatARGB32, to);
    if (!toHub || !fromHub)
        return {};
    return {toHub, fromHub};
}

void Blit(const ImageReference& source, const ImageReference& destination, int32_t mode)
{
    if (IsEmptyImage(source) || IsEmptyImage(destination))
        return;
    const BlitFormat* from = FindBlitFormat(source.format);
    const BlitFormat* to = FindBlitFormat(destination.format);
    if (!from || !to)
        return;
    // Any other mode leaves the sizes as they are, and images of different size then share just
    // their common area.
    const bool scaling =
        (mode == kBlitNearest || mode == kBlitBilinear) &&
        (source.width != destination.width || source.height != destination.height);
    if (from == to && !scaling)
    {
        CopyRows(source, destination, from->bytes);
        return;
    }
    // Tested before the byte routes, because one float or half side is enough to rule out the byte
    // converters.
    if (IsHdrClass(from->pixelClass) || IsHdrClass(to->pixelClass))
    {
        BlitHdr(source, *from, destination, *to, scaling);
        return;
    }
    if (!scaling)
    {
        ConvertRows(GetConverterPair(source.format, destination.format), source, destination);
        return;
    }
    ScaleByteImage(source, destination, mode);
}

void BlitAt(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y)
{
    if (IsEmptyImage(source) || IsEmptyImage(destination))
        return;
    const BlitFormat* from = FindBlitFormat(source.format);
    const BlitFormat* to = FindBlitFormat(destination.format);
    if (!from || !to)
        return;
    // Clips the placed source against the destination, in 64 bits so that a large x plus the width
    // cannot overflow. A source 8 wide at x = -3 over a destination 4 wide covers columns 0 to 4,
    // exclusive.
    const int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
    const int64_t right = std::min<int64_t>(destination.width, int64_t(x) + source.width);
    const int64_t bottom = std::min<int64_t>(destination.height, int64_t(y) + source.height);
    if (right <= left || bottom <= top)
        return;
    const int32_t width = int32_t(right - left), height = int32_t(bottom - top);
    // Moves the source start by what was clipped off: in that example 0 - (-3) = 3 pixels are
    // skipped. Both parts have the same size, so this is a copy or a conversion without scaling.
    Blit(SubImage(source, int32_t(left - x), int32_t(top - y), width, height, from->bytes),
         SubImage(destination, int32_t(left), int32_t(top), width, height, to->bytes), kBlitCopy);
}

// The colour is given as red, green, blue and alpha bytes whatever the image's own order. Channels
// not selected by the flags keep their values.
void Clear(const ImageReference& image, const uint8_t color[4], uint32_t flags)
{
    if (IsEmptyImage(image))
        return;
    const BlitFormat* info = FindBlitFormat(image.format);
    if (!info)
        return;
    if (IsHdrClass(info->pixelClass))
    {
        KV_LOG_ERROR(kClearFloatMessage);
        return;
    }
    const PixelLayout& layout = *info->layout;
    // Collects the bits that may change. With neither flag it stays 0, and every pixel is written
    // back as it was.
    uint32_t writeMask = 0;
    if (flags & kClearColor)
        writeMask |= layout.red.mask | layout.green.mask | layout.blue.mask;
    if (flags & kClearAlpha)
        writeMask |= layout.alpha.mask;
    const uint32_t value = (ChannelValue(color[0], layout.red) | ChannelValue(color[1], layout.green) |
                            ChannelValue(color[2], layout.blue) | ChannelValue(color[3], layout.alpha)) &
                           writeMask;
    const size_t bytes = size_t(info->bytes);
    for (int32_t y = 0; y < image.height; ++y)
    {
        uint8_t* pixel = RowOf(image, y);
        for (int32_t x = 0; x < image.width; ++x, pixel += bytes)
        {
            // Starts at zero because just the pixel's 1 to 4 bytes are copied in. The masks count
            // from the low end, so the first byte in memory has to be the word's low byte, as on a
            // little-endian machine.
            uint32_t word = 0;
            std::memcpy(&word, pixel, bytes);
            // Clearing alpha alone in ARGB32, for instance, replaces one byte and keeps the three
            // colour bytes.
            word = value | (word & ~writeMask);
            std::memcpy(pixel, &word, bytes);
        }
    }
}

void FlipY(const ImageReference& image)
{
    if (IsEmptyImage(image))
        return;
    const BlitFormat* info = FindBlitFormat(image.format);
    if (!info)
        return;
    // Whole rows swapped byte for byte move every element, of whatever size, with its row.
    const size_t rowBytes = size_t(image.width) * size_t(info->bytes);
    // Half the height is enough, since each step settles two rows: with 5 rows, 0 swaps with 4 and
    // 1 with 3, and the middle row stays. Padding is not moved.
    for (int32_t y = 0; y < image.height / 2; ++y)
    {
        uint8_t* low = RowOf(image, y);
        std::swap_ranges(low, low + rowBytes, RowOf(image, image.height - 1 - y));
    }
}

uint16_t FloatToHalf(float value)
{
    // Sign and half exponent bits of the exponents that stay normal halves after rounding
    // (113-141); 0 elsewhere.
    static constexpr auto kExponentTable = [] {
        // Indexed by the sign and the 8 exponent bits together, hence 512 entries.
        std::array<uint16_t, 512> table{};
        for (uint32_t e = 113; e <= 141; ++e)
        {
            // The exponent bias goes from 127 to 15, a difference of 112: the value 1 has exponent
            // 127 and becomes 15 << 10 = 0x3C00.
            table[e] = uint16_t((e - 112) << 10);
            table[e | 0x100] = uint16_t(((e - 112) << 10) | 0x8000);
        }
        return table;
    }();
    const uint32_t f = std::bit_cast<uint32_t>(value);
    // Both zeros give plain 0, so a negative zero loses its sign.
    if ((f & 0x7FFFFFFF) == 0)
        return 0;
    const uint32_t mantissa = f & 0x007FFFFF;
    // Adding half of the last kept bit rounds to nearest, with ties away from zero. A carry out of
    // the mantissa runs into the exponent as it should: the float just below 2 gives 0x3C00 +
    // 0x400 = 0x4000, which is 2. At 141 the carry still ends in a normal half, which is why the
    // table stops there.
    if (const uint16_t e = kExponentTable[f >> 23])
        return uint16_t(e + ((mantissa + 0x1000) >> 13));
    const uint16_t sign = uint16_t((f >> 16) & 0x8000);
    const int32_t exponent = int32_t((f >> 23) & 0xFF);
    // Below 2 to the power -25 the value is under half of the smallest half and becomes 0, again
    // without a sign. Exponent 102 is let through because it rounds up to that smallest half.
    if (exponent < 102)
        return 0;
    if (exponent <= 112)
    {
        // Results below the normal range: the hidden leading bit is made explicit and shifted to
        // the fixed scale of these halves. 2 to the power -15 has exponent 112, shifts by 1 and
        // ends as 0x200.
        uint32_t m = (mantissa | 0x00800000) >> (113 - exponent);
        // Bit 0x1000 is the highest bit about to be dropped. Rounding up may carry into 0x400,
        // which is exactly the smallest normal half.
        if (m & 0x1000)
            m += 0x2000;
        return uint16_t(sign | (m >> 13));
    }
    // Infinity comes here with an empty mantissa and keeps a payload of 0; it raises no overflow.
    if (exponent == 255)
    {
        // A NaN whose payload lies below the kept bits stays a NaN.
        uint16_t payload = uint16_t(mantissa >> 13);
        if (mantissa && !payload)
            payload = 0x200;
        return uint16_t(sign | 0x7C00 | payload);
    }
    // What is left has an exponent of 142 or more, where rounding can pass the largest half.
    uint32_t m = mantissa;
    int32_t halfExponent = exponent - 112;
    if (m & 0x1000)
    {
        // A carry past the mantissa moves to the next exponent with an empty mantissa. For 65520
        // the half exponent goes from 30 to 31 and the result is infinity, while the next float
        // below it still gives 65504.
        m += 0x2000;
        if (m & 0x00800000)
        {
            m = 0;
            ++halfExponent;
        }
    }
    if (halfExponent >= 31)
    {
        // A finite value too large for a half sets the floating-point overflow flag besides
        // becoming infinity.
        std::feraiseexcept(FE_OVERFLOW);
        return uint16_t(sign | 0x7C00);
    }
    return uint16_t(sign | (halfExponent << 10) | (m >> 13));
}

// The first use of the table builds all its entries, so the first call costs far more than later
// ones.
float HalfToFloat(uint16_t half)
{
    return HalfTable()[half];
}
} // namespace ImageBlitter
