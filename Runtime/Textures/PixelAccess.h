#pragma once
// Reading and writing single pixels and rectangles of uncompressed images as float colours:
// the packing of every uncompressed format, positions clamped or wrapped, bilinear samples. Row 0
// is the first row in memory.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/GfxDevice/ImageReference.h"

inline constexpr const char* kUnsupportedWriteFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
inline constexpr const char* kUnsupportedReadFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";

// False for formats without a packing here (compressed ones and the unknown).
bool CanAccessPixelsOfFormat(int32_t format);

// One pixel, no position checks; an unsupported format logs its message and reads white /
// writes nothing.
ColorRGBAf ReadPixelColor(const uint8_t* pixel, int32_t format);
void WritePixelColor(uint8_t* pixel, int32_t format, const ColorRGBAf& color);

// The position clamped into the image when clamp is set, else wrapped (0 for an empty side).
void SetImagePixel(const ImageReference& image, int32_t x, int32_t y, bool clamp, const ColorRGBAf& color);
ColorRGBAf GetImagePixel(const ImageReference& image, int32_t x, int32_t y, bool clamp);
// The four neighbours of (u x width, v x height) weighted by the position's fractions.
ColorRGBAf GetImagePixelBilinear(const ImageReference& image, float u, float v, bool clamp);

// Writes the block row by row from `colors` (blockWidth colours a row). Logs and returns false
// for an unsupported format, a block not positive, fewer colours than the block or a block
// outside the image.
bool SetImagePixels(const ImageReference& image, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                    int32_t colorCount, const ColorRGBAf* colors);
