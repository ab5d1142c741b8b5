#include "Runtime/Textures/PixelAccess.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace {

// Bit fields of the packed integer formats inside their little-endian pixel word.
struct ChannelField
{
    int32_t bits;
    int32_t shift;
};
struct IntegerLayout
{
    int32_t format;
    int32_t bytes;
    ChannelField alpha, red, green, blue;
};

constexpr IntegerLayout kIntegerLayouts[] = {
    {kTexFormatAlpha8, 1, {8, 0}, {0, 0}, {0, 0}, {0, 0}},
    {kTexFormatARGB4444, 2, {4, 12}, {4, 8}, {4, 4}, {4, 0}},
    {kTexFormatRGB24, 3, {0, 0}, {8, 0}, {8, 8}, {8, 16}},
    {kTexFormatRGBA32, 4, {8, 24}, {8, 0}, {8, 8}, {8, 16}},
    {kTexFormatARGB32, 4, {8, 0}, {8, 8}, {8, 16}, {8, 24}},
    {kTexFormatRGB565, 2, {0, 0}, {5, 11}, {6, 5}, {5, 0}},
    {kTexFormatRGBA4444, 2, {4, 0}, {4, 12}, {4, 8}, {4, 4}},
    {kTexFormatBGRA32, 4, {8, 24}, {8, 16}, {8, 8}, {8, 0}},
};

const IntegerLayout* FindIntegerLayout(int32_t format)
{
    for (const IntegerLayout& layout : kIntegerLayouts)
        if (layout.format == format)
            return &layout;
    return nullptr;
}

// Channel count of the float and half formats (red first); 0 for the others.
int32_t FloatChannelCount(int32_t format)
{
    switch (format)
    {
    case kTexFormatRHalf:
    case kTexFormatRFloat:
        return 1;
    case kTexFormatRGHalf:
    case kTexFormatRGFloat:
        return 2;
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        return 4;
    default:
        return 0;
    }
}

bool IsHalfFormat(int32_t format)
{
    return format >= kTexFormatRHalf && format <= kTexFormatRGBAHalf;
}

uint32_t LoadWord(const uint8_t* pixel, int32_t bytes)
{
    uint32_t word = 0;
    std::memcpy(&word, pixel, size_t(bytes));
    return word;
}

float ReadField(uint32_t word, const ChannelField& field, float absent)
{
    if (field.bits == 0)
        return absent;
    const uint32_t levels = (1u << field.bits) - 1u;
    return float((word >> field.shift) & levels) / float(levels);
}

// 0 below 0, all levels above 1, else the truncation of c x levels + 0.5.
uint32_t QuantizeChannel(float c, int32_t bits)
{
    const uint32_t levels = (1u << bits) - 1u;
    if (!(c >= 0.0f))
        return 0;
    if (c > 1.0f)
        return levels;
    return uint32_t(c * float(levels) + 0.5f);
}

uint32_t PackField(float c, const ChannelField& field)
{
    return field.bits == 0 ? 0u : QuantizeChannel(c, field.bits) << field.shift;
}

int32_t WrapOrClamp(int32_t position, int32_t size, bool clamp)
{
    if (size <= 0)
        return 0;
    if (clamp)
        return std::clamp(position, 0, size - 1);
    const int32_t remainder = position % size;
    return remainder < 0 ? remainder + size : remainder;
}

uint8_t* PixelAddress(const ImageReference& image, int32_t x, int32_t y)
{
    return image.data + size_t(y) * size_t(image.rowBytes) + size_t(x) * size_t(GetBytesFromTextureFormat(image.format));
}

// Floor that keeps the engine's rule for negative values (minus 0.99999994, truncated).
int32_t FloorSample(float value)
{
    return value >= 0.0f ? int32_t(value) : int32_t(value - 0.99999994f);
}

ColorRGBAf Mix(const ColorRGBAf& a, const ColorRGBAf& b, float t)
{
    return ColorRGBAf(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

} // namespace

bool CanAccessPixelsOfFormat(int32_t format)
{
    return FindIntegerLayout(format) != nullptr || FloatChannelCount(format) > 0;
}

ColorRGBAf ReadPixelColor(const uint8_t* pixel, int32_t format)
{
    if (const IntegerLayout* layout = FindIntegerLayout(format))
    {
        const uint32_t word = LoadWord(pixel, layout->bytes);
        return ColorRGBAf(ReadField(word, layout->red, 1.0f), ReadField(word, layout->green, 1.0f),
                          ReadField(word, layout->blue, 1.0f), ReadField(word, layout->alpha, 1.0f));
    }
    const int32_t channels = FloatChannelCount(format);
    if (channels == 0)
    {
        KV_LOG_ERROR(kUnsupportedReadFormatMessage);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    float values[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < channels; ++i)
    {
        if (IsHalfFormat(format))
        {
            uint16_t half = 0;
            std::memcpy(&half, pixel + i * 2, 2);
            values[i] = HalfToFloat(half);
        }
        else
            std::memcpy(&values[i], pixel + i * 4, 4);
    }
    return ColorRGBAf(values[0], values[1], values[2], values[3]);
}

void WritePixelColor(uint8_t* pixel, int32_t format, const ColorRGBAf& color)
{
    if (const IntegerLayout* layout = FindIntegerLayout(format))
    {
        const uint32_t word = PackField(color.a, layout->alpha) | PackField(color.r, layout->red) |
                              PackField(color.g, layout->green) | PackField(color.b, layout->blue);
        std::memcpy(pixel, &word, size_t(layout->bytes));
        return;
    }
    const int32_t channels = FloatChannelCount(format);
    if (channels == 0)
    {
        KV_LOG_ERROR(kUnsupportedWriteFormatMessage);
        return;
    }
    const float values[4] = {color.r, color.g, color.b, color.a};
    for (int32_t i = 0; i < channels; ++i)
    {
        if (IsHalfFormat(format))
        {
            const uint16_t half = FloatToHalf(values[i]);
            std::memcpy(pixel + i * 2, &half, 2);
        }
        else
            std::memcpy(pixel + i * 4, &values[i], 4);
    }
}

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

ColorRGBAf GetImagePixelBilinear(const ImageReference& image, float u, float v, bool clamp)
{
    const float px = u * float(image.width);
    const float py = v * float(image.height);
    const int32_t x0 = FloorSample(px);
    const int32_t y0 = FloorSample(py);
    const float fx = px - float(x0);
    const float fy = py - float(y0);
    const ColorRGBAf bottom = Mix(GetImagePixel(image, x0, y0, clamp), GetImagePixel(image, x0 + 1, y0, clamp), fx);
    const ColorRGBAf top =
        Mix(GetImagePixel(image, x0, y0 + 1, clamp), GetImagePixel(image, x0 + 1, y0 + 1, clamp), fx);
    return Mix(bottom, top, fy);
}

bool SetImagePixels(const ImageReference& image, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                    int32_t colorCount, const ColorRGBAf* colors)
{
    const char* failure = nullptr;
    if (!CanAccessPixelsOfFormat(image.format))
        failure = kUnsupportedWriteFormatMessage;
    else if (blockWidth <= 0 || blockHeight <= 0)
        failure = "Width and height must be positive";
    else if (int64_t(colorCount) < int64_t(blockWidth) * int64_t(blockHeight))
        failure = "Array size must be at least width*height";
    else if (x < 0 || y < 0 || int64_t(x) + blockWidth > image.width || int64_t(y) + blockHeight > image.height)
        failure = "Texture rectangle is out of bounds";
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
