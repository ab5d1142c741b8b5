#pragma once
// CPU pixel work on uncompressed images: copying with format conversion, scaling while copying
// (nearest or bilinear, 16.16 fixed point), clearing, flipping, and the rounding float-to-half
// conversion. Byte formats convert through ARGB32 (format 5) when no direct row converter
// exists; float and half formats convert through it to and from the byte formats. Besides the
// texture format codes, 1000 is bytes A, B, G, R and 1001 one luminance byte.
//
// CPU copies with conversion (Blit mode 0), nearest and bilinear scaling (modes 1 and 2, 16.16
// fixed point; the right neighbour is clamped to the row's last pixel), BlitAt, Clear by channel
// and FlipY. Byte formats (the texture codes plus 1000 ABGR and 1001 luminance) convert by direct
// row converters or two steps through ARGB32; float and half formats through floats; scaling
// involving them needs one 16-byte RGBA float format on both sides, else it logs and changes
// nothing. Its FloatToHalf rounds (ties up) and raises FE_OVERFLOW on overflow; the core's
// truncating one stays for everything else. Half decoding is a table made once from the core's
// exact decoder; the luminance weights are a constant table. Unknown formats and empty images are
// left alone.
#include <cstdint>

#include "Runtime/GfxDevice/ImageReference.h"

namespace ImageBlitter
{
enum BlitMode : int32_t
{
    kBlitCopy = 0,
    kBlitNearest = 1,
    kBlitBilinear = 2,
};

enum ClearFlags : uint32_t
{
    kClearColor = 1,
    kClearAlpha = 2,
};

inline constexpr int32_t kFormatABGR32 = 1000;
inline constexpr int32_t kFormatLuminance8 = 1001;

// Converts `count` pixels of one row.
using RowConverter = void (*)(uint8_t* destination, const uint8_t* source, int32_t count);
// Fills `count` destination pixels from one or two source rows: pixel i samples position
// start + i x step (16.16) of rows of `sourceWidth` pixels; `fraction` (0-0xFFFF) weights the
// second row (the bilinear scalers only).
using RowScaler = void (*)(uint8_t* destination, const uint8_t* row, const uint8_t* nextRow, int32_t count,
                           int32_t sourceWidth, uint32_t start, uint32_t step, uint32_t fraction);

// Both images empty or of a format this has no table for: nothing. Mode 0 copies the common
// top-left rectangle; modes 1 and 2 scale the whole source onto the whole destination.
void Blit(const ImageReference& source, const ImageReference& destination, int32_t mode);
// The source with its top-left corner at (x, y) of the destination, clipped to it.
void BlitAt(const ImageReference& source, const ImageReference& destination, int32_t x, int32_t y);
// The colour is bytes R, G, B, A; flags pick the colour channels, the alpha channel or both.
void Clear(const ImageReference& image, const uint8_t color[4], uint32_t flags);
void FlipY(const ImageReference& image);

// Rounds to nearest with ties up; overflow gives signed infinity and raises FE_OVERFLOW.
uint16_t FloatToHalf(float value);
float HalfToFloat(uint16_t half);

// The direct converter between two byte formats, or null.
RowConverter GetRowConverter(int32_t from, int32_t to);
// The nearest (mode 1) or bilinear (mode 2) scaler of a byte format, or null.
RowScaler GetRowScaler(int32_t format, int32_t mode);

// Two steps through ARGB32 where no direct converter exists (second is then non-null and
// needs a scratch row of 4 bytes a pixel); first is null when either format is not a byte one.
struct ConverterPair
{
    RowConverter first = nullptr;
    RowConverter second = nullptr;
};
ConverterPair GetConverterPair(int32_t from, int32_t to);
} // namespace ImageBlitter
