/*
 * Converts pixels between their stored texture formats and float or byte colours, and builds
 * whole-image reads, writes and bilinear samples on top. A lookup in the layout table sorts a
 * format into integer bit fields or float and half components, and the pixel functions branch on
 * the result. Compressed data takes another path: DecodeImageRegion unpacks the blocks that cover
 * a rectangle into a temporary buffer, and ReadBlock copies the wanted pixels out of it. The float
 * and byte block reads share ReadBlock and differ only in the reader struct passed to it. No state
 * is kept between calls, and the caller owns the image memory.
 */
#include "Runtime/Textures/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/PixelLayout.h"
#include "Runtime/Textures/TextureDecompression.h"

namespace {

// The integer formats' bit fields, from the layout table.
const PixelLayout* FindIntegerLayout(int32_t format)
{
    const PixelLayout* layout = FindPixelLayout(format);
    return layout && layout->IsInteger() ? layout : nullptr;
}

// ABGR32 is a working format that is written but never read.
bool IsReadableIntegerFormat(int32_t format)
{
    // The layout lookup still succeeds for ABGR32, which is what lets writes work. Reads must ask
    // here as well; they then fall through to the float lookup, which rejects integer layouts, and
    // end in the unsupported-format error.
    return format != kTexFormatABGR32;
}

// The float and half formats' components, from the layout table.
const PixelLayout* FindFloatLayout(int32_t format)
{
    const PixelLayout* layout = FindPixelLayout(format);
    return layout && !layout->IsInteger() ? layout : nullptr;
}

bool IsHalfLayout(const PixelLayout& layout)
{
    return layout.kind == kPixelLayoutHalf;
}

// Color32 writes: ARGBFloat has none.
bool WritesColor32(int32_t format)
{
    return format != kTexFormatARGBFloat;
}

// Copies bytewise, so the pixel needs no alignment. Bytes beyond the pixel's size stay zero in the
// word, and `bytes` must not exceed 4.
uint32_t LoadWord(const uint8_t* pixel, int32_t bytes)
{
    uint32_t word = 0;
    std::memcpy(&word, pixel, size_t(bytes));
    return word;
}

// With mask 0xF800 and shift 11, the word 0xF800 yields 31.
uint32_t FieldValue(uint32_t word, const PixelChannel& field)
{
    return (word & field.mask) >> field.shift;
}

// Byte fields divide by 255; the narrower ones multiply by the engine's reciprocals.
float ReadField(uint32_t word, const PixelChannel& field)
{
    const uint32_t value = FieldValue(word, field);
    // A field of zero bits is a channel the format lacks. It reads as 1, so a format without alpha
    // comes out opaque.
    switch (field.bits)
    {
    case 0: return 1.0f;
    case 4: return float(value) * 0.06666667f;
    case 5: return float(value) * 0.032258064f;
    case 6: return float(value) * 0.015873017f;
    default: return float(value) / 255.0f;
    }
}

// Widened by bit replication (four bits by 17); an absent field reads 255.
uint8_t ReadField32(uint32_t word, const PixelChannel& field)
{
    const uint32_t value = FieldValue(word, field);
    switch (field.bits)
    {
    case 0: return 255;
    case 4: return uint8_t(value * 17);
    // Copying the top bits into the low ones makes the full range reachable: 31 becomes 248 | 7 =
    // 255, and 16 becomes 128 | 4 = 132.
    case 5: return uint8_t((value << 3) | (value >> 2));
    case 6: return uint8_t((value << 2) | (value >> 4));
    default: return uint8_t(value);
    }
}

// 0 below 0, all levels above 1, else the truncation of c x levels + 0.5.
uint32_t QuantizeChannel(float c, int32_t bits)
{
    const uint32_t levels = (1u << bits) - 1u;
    // The negated comparison also catches NaN, for which `c < 0` would be false and the integer
    // conversion below undefined.
    if (!(c >= 0.0f))
        return 0;
    if (c > 1.0f)
        return levels;
    // Adding 0.5 turns truncation into rounding to the nearest level: with 5 bits, 0.5 gives 15.5
    // + 0.5 = 16.
    return uint32_t(c * float(levels) + 0.5f);
}

uint32_t PackField(float c, const PixelChannel& field)
{
    return field.bits == 0 ? 0u : QuantizeChannel(c, field.bits) << field.shift;
}

// Keeps the top bits and drops the rest, with no rounding, so the result can differ from
// PackField. For a 5-bit field the byte 7 packs to 0 here, while 7 / 255 as a float packs to 1. A
// value widened by ReadField32 returns to its original bits.
uint32_t PackField32(uint8_t c, const PixelChannel& field)
{
    return field.bits == 0 ? 0u : (uint32_t(c) >> (8 - field.bits)) << field.shift;
}

// `pack` chooses the conversion: PackField for float channels, PackField32 for bytes. The word is
// built whole and only the layout's byte count is copied, so a 2 or 3 byte pixel does not
// overwrite its neighbour. Bits that belong to no channel are written as zero.
template <class Channel>
void StorePacked(uint8_t* pixel, const PixelLayout& layout, Channel red, Channel green, Channel blue, Channel alpha,
                 uint32_t (*pack)(Channel, const PixelChannel&))
{
    const uint32_t word =
        pack(alpha, layout.alpha) | pack(red, layout.red) | pack(green, layout.green) | pack(blue, layout.blue);
    std::memcpy(pixel, &word, size_t(layout.bytes));
}

// The float layout a write goes through, or null after logging the write message.
const PixelLayout* FloatLayoutForWrite(int32_t format, bool byteColour)
{
    // Callers try the integer layouts first, so a null here means that the format has no usable
    // layout at all. With `byteColour` set, ARGBFloat is refused too.
    const PixelLayout* layout = FindFloatLayout(format);
    if (layout && (!byteColour || WritesColor32(format)))
        return layout;
    KV_LOG_ERROR(kUnsupportedWriteFormatMessage);
    return nullptr;
}

// Each present channel of (r, g, b, a) at its component.
void StoreFloats(uint8_t* pixel, const PixelLayout& layout, const float (&rgba)[4])
{
    const PixelChannel* channels[4] = {&layout.red, &layout.green, &layout.blue, &layout.alpha};
    for (int32_t i = 0; i < 4; ++i)
    {
        if (!channels[i]->IsPresent())
            continue;
        // In float and half layouts `shift` holds a component index, not a bit count. Index 3 lies
        // at byte 6 of a half pixel and at byte 12 of a float pixel.
        const uint32_t component = channels[i]->shift;
        if (IsHalfLayout(layout))
        {
            const uint16_t half = FloatToHalf(rgba[i]);
            std::memcpy(pixel + component * 2, &half, 2);
        }
        else
            std::memcpy(pixel + component * 4, &rgba[i], 4);
    }
}

// The component of a present channel; 1 for an absent one.
float LoadComponent(const uint8_t* pixel, const PixelLayout& layout, const PixelChannel& channel)
{
    if (!channel.IsPresent())
        return 1.0f;
    if (IsHalfLayout(layout))
    {
        uint16_t half = 0;
        std::memcpy(&half, pixel + channel.shift * 2, 2);
        return HalfToFloat(half);
    }
    float value = 0.0f;
    std::memcpy(&value, pixel + channel.shift * 4, 4);
    return value;
}

// For a side of 4, position -1 clamps to 0 and wraps to 3, while 5 clamps to 3 and wraps to 1. The
// size test comes first because a zero side would divide by zero, and std::clamp needs its lower
// bound not to exceed the upper.
int32_t WrapOrClamp(int32_t position, int32_t size, bool clamp)
{
    if (size <= 0)
        return 0;
    if (clamp)
        return std::clamp(position, 0, size - 1);
    const int32_t remainder = position % size;
    // The C++ remainder takes the sign of the dividend, so negative positions need one more side
    // added: -1 % 4 is -1, which becomes 3.
    return remainder < 0 ? remainder + size : remainder;
}

// Coordinates must already lie inside the image, since a negative one would turn into a huge
// offset. Each factor is widened before multiplying so that large images do not overflow 32 bits.
// Stepping by `rowBytes` allows for padded rows.
uint8_t* PixelAddress(const ImageReference& image, int32_t x, int32_t y)
{
    return image.data + size_t(y) * size_t(image.rowBytes) + size_t(x) * size_t(GetBytesFromTextureFormat(image.format));
}

// Sample positions stop a billion pixels out, where floats no longer tell pixels apart, so the
// floor of one and its right neighbour stay integers.
constexpr float kMaxSamplePosition = 1073741824.0f;

// A texture coordinate times the image's side; NaN samples at 0.
float SamplePosition(float coordinate, int32_t side)
{
    const float position = coordinate * float(side);
    // NaN arises from a NaN coordinate or from infinity times a zero side. std::clamp would let it
    // through to the integer conversion, so it is replaced first.
    return std::isnan(position) ? 0.0f : std::clamp(position, -kMaxSamplePosition, kMaxSamplePosition);
}

// Floor that keeps the engine's rule for negative values (minus 0.99999994, truncated).
int32_t FloorSample(float value)
{
    // For -0.25 the sum is about -1.25, which truncates to -1; the fraction left for blending is
    // then 0.75.
    return value >= 0.0f ? int32_t(value) : int32_t(value - 0.99999994f);
}

ColorRGBAf Mix(const ColorRGBAf& a, const ColorRGBAf& b, float t)
{
    const float s = 1.0f - t;
    return ColorRGBAf(a.r * s + b.r * t, a.g * s + b.g * t, a.b * s + b.b * t, a.a * s + b.a * t);
}

// (c00 (1 - fx) + c10 fx)(1 - fy) + (c01 (1 - fx) + c11 fx) fy.
ColorRGBAf Bilinear(const ColorRGBAf (&corners)[4], float fx, float fy)
{
    // Corners must be ordered (x0, y0), (x0 + 1, y0), (x0, y0 + 1), (x0 + 1, y0 + 1). With fx =
    // 0.25 and fy = 0.5 their weights are 0.375, 0.125, 0.375 and 0.125.
    return Mix(Mix(corners[0], corners[1], fx), Mix(corners[2], corners[3], fx), fy);
}

// Relies on the PVRTC enumerators being contiguous between these two values.
bool IsPVRTCFormat(int32_t format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// The compressed formats read through their blocks; PVRTC only as a whole image.
bool HasBlockReader(int32_t format)
{
    return IsASTCTextureFormat(format) || format == kTexFormatETC_RGB4 ||
           (format >= kTexFormatETC2_RGB && format <= kTexFormatETC2_RGBA8);
}

// The uncompressed formats with block reads and with block writes.
constexpr int32_t kBlockReadFormats[] = {kTexFormatAlpha8, kTexFormatRGB24,   kTexFormatRGBA32,   kTexFormatARGB32,
                                         kTexFormatRGB565, kTexFormatBGRA32,  kTexFormatRGBAHalf, kTexFormatRGBAFloat};
// The two lists differ on purpose of access: BGRA32 can be read in blocks but not written, while
// the one and two channel half and float formats can be written but not read. Single-pixel access
// goes by the layout table and ignores both lists.
constexpr int32_t kBlockWriteFormats[] = {kTexFormatAlpha8,   kTexFormatRGB24,   kTexFormatRGBA32, kTexFormatARGB32,
                                          kTexFormatRGB565,   kTexFormatRHalf,   kTexFormatRGHalf, kTexFormatRGBAHalf,
                                          kTexFormatRFloat,   kTexFormatRGFloat, kTexFormatRGBAFloat};

template <size_t Count>
bool IsListed(const int32_t (&formats)[Count], int32_t format)
{
    return std::find(std::begin(formats), std::end(formats), format) != std::end(formats);
}

// The const_cast only satisfies ImageReference, which holds a mutable pointer. Use the result for
// reading alone, as both callers do.
ImageReference PlainImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t format)
{
    return ImageReference(format, width, height, GetRowBytesFromWidthAndFormat(width, format),
                          const_cast<uint8_t*>(pixels));
}

// 5 rounded to a multiple of 4 is 8, and 8 stays 8. Expects a non-negative value and a positive
// multiple.
int32_t RoundUpTo(int32_t value, int32_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// The checks of a block read; logs and returns false at the first failure (the bounds message of
// the last rule that applies).
bool CheckReadBlock(int32_t width, int32_t height, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        KV_LOG_ERROR("Width and height must be positive");
        return false;
    }
    char message[256] = {};
    if (x < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d < 0)", y);
    // The sum is taken in 64 bits because x + blockWidth may exceed the int32 range. Once this
    // check has passed, the 32-bit sums in ReadBlock and DecodeImageRegion cannot overflow.
    if (int64_t(x) + blockWidth > width)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth,
                      width);
    if (int64_t(y) + blockHeight > height)
        std::snprintf(message, sizeof(message), "Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight,
                      height);
    if (message[0] != 0)
    {
        KV_LOG_ERROR(message);
        return false;
    }
    return true;
}

// Every pixel of a checked block through `read` (image x, image y, output index).
template <class Read>
bool ReadBlock(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
               int32_t blockWidth, int32_t blockHeight, Read read)
{
    if (!CheckReadBlock(width, height, x, y, blockWidth, blockHeight))
        return false;
    const bool wholeImage = x == 0 && y == 0 && blockWidth == width && blockHeight == height;
    // A partial PVRTC read skips this branch, is not found in kBlockReadFormats either, and so
    // ends in the unsupported-format error.
    if (HasBlockReader(format) || (IsPVRTCFormat(format) && wholeImage))
    {
        const DecodedImageRegion region = DecodeImageRegion(pixels, width, height, format, x, y, blockWidth,
                                                            blockHeight);
        // Nothing has been written to the output yet, so a failed decode leaves the caller's
        // colours as they were.
        if (region.IsEmpty())
            return false;
        // PixelAt is given image coordinates, not positions within the region; the region's stored
        // origin accounts for the difference. Output is row by row, without gaps.
        for (int32_t row = 0; row < blockHeight; ++row)
            for (int32_t column = 0; column < blockWidth; ++column)
                read.Decoded(region.PixelAt(x + column, y + row), size_t(row) * size_t(blockWidth) + size_t(column));
        return true;
    }
    if (!IsListed(kBlockReadFormats, format))
    {
        KV_LOG_ERROR(kUnsupportedReadFormatMessage);
        return false;
    }
    // Rows are taken as tightly packed, `width` pixels each, because no row pitch is passed in.
    const size_t pixelBytes = size_t(GetBytesFromTextureFormat(format));
    for (int32_t row = 0; row < blockHeight; ++row)
        for (int32_t column = 0; column < blockWidth; ++column)
            read.Plain(pixels + (size_t(y + row) * size_t(width) + size_t(x + column)) * pixelBytes, format,
                       size_t(row) * size_t(blockWidth) + size_t(column));
    return true;
}

// Passed to ReadBlock, which calls Decoded for RGBA bytes from a decoded region and Plain for a
// pixel still in its own format. `colors` is borrowed and needs room for blockWidth x blockHeight
// entries.
struct ColorReader
{
    ColorRGBAf* colors;
    void Decoded(const uint8_t* rgba, size_t index) const
    {
        colors[index] =
            ColorRGBAf(float(rgba[0]) / 255.0f, float(rgba[1]) / 255.0f, float(rgba[2]) / 255.0f, float(rgba[3]) / 255.0f);
    }
    void Plain(const uint8_t* pixel, int32_t format, size_t index) const { colors[index] = ReadPixelColor(pixel, format); }
};

// The byte counterpart of ColorReader. Decoded bytes are stored unchanged, with no trip through
// floats.
struct Color32Reader
{
    ColorRGBA32* colors;
    void Decoded(const uint8_t* rgba, size_t index) const
    {
        colors[index] = ColorRGBA32(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    void Plain(const uint8_t* pixel, int32_t format, size_t index) const
    {
        ReadPixelColor32(pixel, format, colors[index]);
    }
};

} // namespace

// True means that a layout is known, not that every access works: ABGR32 passes but can only be
// written, and ARGBFloat passes but takes no byte colours.
bool CanAccessPixelsOfFormat(int32_t format)
{
    return FindIntegerLayout(format) != nullptr || FindFloatLayout(format) != nullptr;
}

// An unreadable format logs an error and yields opaque white, so callers get a usable colour but
// no failure flag.
ColorRGBAf ReadPixelColor(const uint8_t* pixel, int32_t format)
{
    if (const PixelLayout* layout = FindIntegerLayout(format); layout && IsReadableIntegerFormat(format))
    {
        const uint32_t word = LoadWord(pixel, int32_t(layout->bytes));
        return ColorRGBAf(ReadField(word, layout->red), ReadField(word, layout->green), ReadField(word, layout->blue),
                          ReadField(word, layout->alpha));
    }
    const PixelLayout* layout = FindFloatLayout(format);
    if (!layout)
    {
        KV_LOG_ERROR(kUnsupportedReadFormatMessage);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    return ColorRGBAf(LoadComponent(pixel, *layout, layout->red), LoadComponent(pixel, *layout, layout->green),
                      LoadComponent(pixel, *layout, layout->blue), LoadComponent(pixel, *layout, layout->alpha));
}

// Integer formats limit each channel to 0..1 while packing; float and half formats receive the
// value unclamped. An unsupported format logs and leaves the pixel untouched.
void WritePixelColor(uint8_t* pixel, int32_t format, const ColorRGBAf& color)
{
    if (const PixelLayout* layout = FindIntegerLayout(format))
        StorePacked(pixel, *layout, color.r, color.g, color.b, color.a, &PackField);
    else if (const PixelLayout* floats = FloatLayoutForWrite(format, false))
        StoreFloats(pixel, *floats, {color.r, color.g, color.b, color.a});
}

void ReadPixelColor32(const uint8_t* pixel, int32_t format, ColorRGBA32& color)
{
    if (const PixelLayout* layout = FindIntegerLayout(format); layout && IsReadableIntegerFormat(format))
    {
        const uint32_t word = LoadWord(pixel, int32_t(layout->bytes));
        color = ColorRGBA32(ReadField32(word, layout->red), ReadField32(word, layout->green),
                            ReadField32(word, layout->blue), ReadField32(word, layout->alpha));
        return;
    }
    // Tested before calling ReadPixelColor, which would return white for an unsupported format.
    // Here `color` must keep the caller's value instead.
    if (!FindFloatLayout(format))
    {
        KV_LOG_ERROR(kUnsupportedReadFormatMessage);
        return;
    }
    const ColorRGBAf value = ReadPixelColor(pixel, format);
    color = ToColor32(value);
}

void WritePixelColor32(uint8_t* pixel, int32_t format, const ColorRGBA32& color)
{
    if (const PixelLayout* layout = FindIntegerLayout(format))
        StorePacked(pixel, *layout, color.r, color.g, color.b, color.a, &PackField32);
    else if (const PixelLayout* floats = FloatLayoutForWrite(format, true))
    {
        // Halves take the channel divided by 255, floats times 1/255.
        const auto channel = [floats](uint8_t value) {
            // The two expressions can differ in the last bit, so merging them could change stored
            // values.
            return IsHalfLayout(*floats) ? float(value) / 255.0f : float(value) * 0.003921569f;
        };
        StoreFloats(pixel, *floats, {channel(color.r), channel(color.g), channel(color.b), channel(color.a)});
    }
}

// Coordinates outside the image are wrapped or clamped, not rejected. The side checks must precede
// addressing: WrapOrClamp returns 0 for an empty side, and even pixel 0 does not exist there. An
// empty image is skipped without logging.
void SetImagePixel(const ImageReference& image, int32_t x, int32_t y, bool clamp, const ColorRGBAf& color)
{
    if (image.IsEmpty() || image.width <= 0 || image.height <= 0)
        return;
    WritePixelColor(PixelAddress(image, WrapOrClamp(x, image.width, clamp), WrapOrClamp(y, image.height, clamp)),
                    image.format, color);
}

ColorRGBAf GetImagePixel(const ImageReference& image, int32_t x, int32_t y, bool clamp)
{
    if (image.IsEmpty() || image.width <= 0 || image.height <= 0)
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    return ReadPixelColor(
        PixelAddress(image, WrapOrClamp(x, image.width, clamp), WrapOrClamp(y, image.height, clamp)), image.format);
}

// Pixel i sits at u = i / width, with no half-pixel offset. For a width of 4, u = 0.375 gives px =
// 1.5, an even blend of pixels 1 and 2. At u = 0.9, px is 3.6 and the right neighbour, 4, wraps to
// 0 or clamps to 3.
ColorRGBAf GetImagePixelBilinear(const ImageReference& image, float u, float v, bool clamp)
{
    const float px = SamplePosition(u, image.width);
    const float py = SamplePosition(v, image.height);
    const int32_t x0 = FloorSample(px);
    const int32_t y0 = FloorSample(py);
    const ColorRGBAf corners[4] = {GetImagePixel(image, x0, y0, clamp), GetImagePixel(image, x0 + 1, y0, clamp),
                                   GetImagePixel(image, x0, y0 + 1, clamp), GetImagePixel(image, x0 + 1, y0 + 1, clamp)};
    return Bilinear(corners, px - float(x0), py - float(y0));
}

bool SetImagePixels(const ImageReference& image, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                    int32_t colorCount, const ColorRGBAf* colors)
{
    // The first broken rule decides the message, unlike CheckReadBlock, where the last bounds rule
    // wins. All rules run before the first write, so a refused call changes no pixel. Products and
    // sums use 64 bits: a 65536 x 65536 block would overflow 32 bits and could slip past the array
    // size test.
    const char* failure = nullptr;
    if (IsCompressedTextureFormat(image.format))
        failure = kUnsupportedWriteFormatMessage;
    else if (blockWidth <= 0 || blockHeight <= 0)
        failure = "Width and height must be positive";
    else if (int64_t(colorCount) < int64_t(blockWidth) * int64_t(blockHeight))
        failure = "Array size must be at least width*height";
    else if (x < 0 || y < 0 || int64_t(x) + blockWidth > image.width || int64_t(y) + blockHeight > image.height)
        failure = "Texture rectangle is out of bounds";
    else if (!IsListed(kBlockWriteFormats, image.format) || image.IsEmpty())
        failure = kUnsupportedWriteFormatMessage;
    if (failure)
    {
        KV_LOG_ERROR(failure);
        return false;
    }
    for (int32_t row = 0; row < blockHeight; ++row)
        for (int32_t column = 0; column < blockWidth; ++column)
            WritePixelColor(PixelAddress(image, x + column, y + row), image.format,
                            colors[size_t(row) * size_t(blockWidth) + size_t(column)]);
    return true;
}

// Plain formats go to the ImageReference overload, while compressed ones decode the block around
// the pixel on each call, so GetImagePixels is the cheaper way to read many. PVRTC is refused
// here, whatever the image size.
ColorRGBAf GetImagePixel(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, bool clamp, int32_t x,
                         int32_t y)
{
    if (!IsCompressedTextureFormat(format))
        return GetImagePixel(PlainImage(pixels, width, height, format), x, y, clamp);
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!HasBlockReader(format))
    {
        KV_LOG_ERROR(kUnsupportedReadFormatMessage);
        return white;
    }
    if (width <= 0 || height <= 0)
        return white;
    x = WrapOrClamp(x, width, clamp);
    y = WrapOrClamp(y, height, clamp);
    ColorRGBAf color = white;
    // The result can be ignored because `color` starts as white and a failed read does not touch
    // it.
    GetImagePixels(pixels, width, height, format, x, y, 1, 1, &color);
    return color;
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, bool clamp,
                                 float u, float v)
{
    if (!IsCompressedTextureFormat(format))
        return GetImagePixelBilinear(PlainImage(pixels, width, height, format), u, v, clamp);
    if (!HasBlockReader(format))
    {
        KV_LOG_ERROR(kUnsupportedReadFormatMessage);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    const float px = SamplePosition(u, width);
    const float py = SamplePosition(v, height);
    const int32_t x0 = FloorSample(px);
    const int32_t y0 = FloorSample(py);
    // Both ways of filling this keep the order Bilinear expects: corner 2, for example, is x0 + 0,
    // y0 + 1. With a width of 8, x0 = 7 fails the inside test (9 > 8), so each corner is fetched
    // on its own and a corner that fails to decode becomes white by itself.
    ColorRGBAf corners[4];
    // One 2 x 2 read inside the image; neighbours outside are clamped or wrapped one by one.
    if (x0 >= 0 && y0 >= 0 && int64_t(x0) + 2 <= width && int64_t(y0) + 2 <= height)
    {
        // A single decode serves all four corners, even when they fall in four different blocks.
        if (!GetImagePixels(pixels, width, height, format, x0, y0, 2, 2, corners))
            return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    else
        for (int32_t corner = 0; corner < 4; ++corner)
            corners[corner] = GetImagePixel(pixels, width, height, format, clamp, x0 + corner % 2, y0 + corner / 2);
    return Bilinear(corners, px - float(x0), py - float(y0));
}

bool GetImagePixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                    int32_t blockWidth, int32_t blockHeight, ColorRGBAf* colors)
{
    return ReadBlock(pixels, width, height, format, x, y, blockWidth, blockHeight, ColorReader{colors});
}

bool GetImagePixels32(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                      int32_t blockWidth, int32_t blockHeight, ColorRGBA32* colors)
{
    return ReadBlock(pixels, width, height, format, x, y, blockWidth, blockHeight, Color32Reader{colors});
}

// The region owns its buffer and releases it under the same memory label that DecodeImageRegion
// allocates with.
DecodedImageRegion::~DecodedImageRegion()
{
    KV_FREE(kMemTempAlloc, m_Pixels);
}

// The source gives up its pointer; otherwise both destructors would free the same buffer.
DecodedImageRegion::DecodedImageRegion(DecodedImageRegion&& other) noexcept
    : m_Pixels(std::exchange(other.m_Pixels, nullptr)), m_RowPixels(other.m_RowPixels), m_Edge(other.m_Edge),
      m_OriginX(other.m_OriginX), m_OriginY(other.m_OriginY)
{
}

// The rectangle must already lie inside the image, as ReadBlock ensures; only its size is checked
// here. Unusable arguments return an empty region without logging, whereas data that fails to
// decode is logged first. `pixels` must hold the full size that CalculateImageSize gives for the
// image.
DecodedImageRegion DecodeImageRegion(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x,
                                     int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    DecodedImageRegion region;
    int32_t edge = 0, blockBytes = 0;
    if (!pixels || width <= 0 || height <= 0 || blockWidth <= 0 || blockHeight <= 0 ||
        !(HasBlockReader(format) || IsPVRTCFormat(format)) || !GetCompressedBlockLayout(format, edge, blockBytes))
        return region;
    const size_t imageBytes = CalculateImageSize(width, height, format);
    // The rectangle is ignored for PVRTC: the region always covers the entire image.
    if (IsPVRTCFormat(format))
    {
        // Decoded whole, at the image's size.
        region.m_Pixels = static_cast<uint8_t*>(
            KV_MALLOC_ALIGNED(kMemTempAlloc, size_t(width) * size_t(height) * 4, 16));
        region.m_RowPixels = width;
        region.m_Edge = 1;
        if (!DecompressNativeTextureFormat(format, width, height, pixels, imageBytes, width, height, region.m_Pixels))
        {
            KV_LOG_ERROR(kUndecodableCompressedDataMessage);
            // Clearing the pointer marks the region as empty and keeps its destructor from freeing
            // the buffer again.
            KV_FREE(kMemTempAlloc, std::exchange(region.m_Pixels, nullptr));
        }
        return region;
    }
    // Widened left and up to whole blocks, then to whole blocks on the right and at the bottom.
    const int32_t left = x - x % edge;
    const int32_t top = y - y % edge;
    // With edge 4, x = 5 and blockWidth = 6, left is 4 and 5 + 6 - 4 = 7 rounds up to 8, so the
    // region spans pixels 4 to 11. It may reach past the image's right or bottom side, where the
    // last blocks do too.
    const int32_t regionWidth = RoundUpTo(x + blockWidth - left, edge);
    const int32_t regionHeight = RoundUpTo(y + blockHeight - top, edge);
    region.m_Pixels = static_cast<uint8_t*>(
        KV_MALLOC_ALIGNED(kMemTempAlloc, size_t(regionWidth) * size_t(regionHeight) * 4, 16));
    region.m_RowPixels = regionWidth;
    region.m_Edge = edge;
    region.m_OriginX = left;
    region.m_OriginY = top;
    // A partly filled last block still takes its full size: width 10 with edge 4 makes 3 blocks,
    // or 48 bytes per row if a block has 16.
    const size_t blockRowBytes = size_t((width + edge - 1) / edge) * size_t(blockBytes);
    // Goes one block row at a time, because a region narrower than the image is not contiguous in
    // the source. Each strip is decoded as a small image of its own, `edge` pixels high.
    for (int32_t strip = 0; strip < regionHeight / edge; ++strip)
    {
        // With 48-byte block rows, 16-byte blocks, edge 4, top 8 and left 4, strip 1 starts at (2
        // + 1) x 48 + 16 = 160.
        const size_t offset =
            size_t(top / edge + strip) * blockRowBytes + size_t(left / edge) * size_t(blockBytes);
        // The offset test must come first: both values are unsigned, so imageBytes - offset would
        // wrap to a huge size if the offset were larger.
        if (offset >= imageBytes ||
            !DecompressNativeTextureFormat(format, regionWidth, edge, pixels + offset, imageBytes - offset,
                                           regionWidth, edge,
                                           region.m_Pixels + size_t(strip) * size_t(edge) * size_t(regionWidth) * 4))
        {
            KV_LOG_ERROR(kUndecodableCompressedDataMessage);
            // One bad strip discards the strips already decoded, so callers see either a complete
            // region or an empty one.
            KV_FREE(kMemTempAlloc, std::exchange(region.m_Pixels, nullptr));
            return region;
        }
    }
    return region;
}
