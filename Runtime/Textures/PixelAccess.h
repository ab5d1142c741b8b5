#pragma once
// Reading and writing single pixels and rectangles of images as float colours (`ColorRGBAf`) and
// byte colours (`ColorRGBA32`): the packing of every uncompressed format, positions clamped or
// wrapped, bilinear samples, and reads of the compressed formats with a decoder (the ETC family
// and ASTC by the blocks that hold the pixels, PVRTC as a whole image). Row 0 is the first row in
// memory; pixel (x, y) of a plain pixel block starts at y x width x bytes per pixel + x x bytes.
//
// Every uncompressed format's packing (the layout table's rows) as float colours and as byte
// colours (integer bit fields widened by bit replication, floats, halves; ABGR32 is written, never
// read; ARGBFloat has no byte write), single pixels clamped or wrapped, bilinear samples, block
// writes and block reads with their checks (the bounds message names the numbers of the last rule
// that applies). Compressed levels are read over their raw bytes: the ETC formats and ASTC through
// DecodeImageRegion (the region widened to whole blocks, decoded strip by strip from the block
// rows' offsets), PVRTC only as the whole image; other compressed formats read white with the read
// message. Data shorter than the blocks a read walks is refused ("Compressed texture data is
// shorter than its blocks").
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/GfxDevice/ImageReference.h"

inline constexpr const char* kUnsupportedWriteFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float formats";
inline constexpr const char* kUnsupportedReadFormatMessage =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8, RGBAFloat, RGBAHalf or one of "
    "supported compressed formats.";
inline constexpr const char* kUndecodableCompressedDataMessage = "Compressed texture data is shorter than its blocks";

// False for formats without a packing here (compressed ones and the unknown).
bool CanAccessPixelsOfFormat(int32_t format);

// One pixel, no position checks; an unsupported format logs its message and reads white (the
// Color32 read leaves `color` as it was) / writes nothing.
ColorRGBAf ReadPixelColor(const uint8_t* pixel, int32_t format);
void WritePixelColor(uint8_t* pixel, int32_t format, const ColorRGBAf& color);
void ReadPixelColor32(const uint8_t* pixel, int32_t format, ColorRGBA32& color);
void WritePixelColor32(uint8_t* pixel, int32_t format, const ColorRGBA32& color);

// The position clamped into the image when clamp is set, else wrapped (0 for an empty side).
void SetImagePixel(const ImageReference& image, int32_t x, int32_t y, bool clamp, const ColorRGBAf& color);
ColorRGBAf GetImagePixel(const ImageReference& image, int32_t x, int32_t y, bool clamp);
// The four neighbours of (u x width, v x height) weighted by the position's fractions.
ColorRGBAf GetImagePixelBilinear(const ImageReference& image, float u, float v, bool clamp);

// The same over a level of any format (its bytes as the format's size rule gives them): the
// decodable compressed formats through their blocks; other compressed formats log the read
// message and give white.
ColorRGBAf GetImagePixel(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, bool clamp, int32_t x,
                         int32_t y);
ColorRGBAf GetImagePixelBilinear(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, bool clamp,
                                 float u, float v);

// Writes the block row by row from `colors` (blockWidth colours a row). Logs and returns false
// for a compressed format, a block not positive, fewer colours than the block, a block outside
// the image or a format without a block writer.
bool SetImagePixels(const ImageReference& image, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                    int32_t colorCount, const ColorRGBAf* colors);

// Reads the block into blockWidth x blockHeight colours, row by row. Logs and returns false for a
// block not positive, a block outside the image (the message names the numbers) or a format
// without a reader; PVRTC is read only as the whole image.
bool GetImagePixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                    int32_t blockWidth, int32_t blockHeight, ColorRGBAf* colors);
bool GetImagePixels32(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                      int32_t blockWidth, int32_t blockHeight, ColorRGBA32* colors);

// Decoded RGBA32 pixels of a compressed level covering a region: the region widened to whole
// blocks (the whole image for PVRTC). Pixel (x, y) of the image is at column x - originX and row
// y - originY; the buffer is freed under the temporary label with the object.
class DecodedImageRegion
{
public:
    DecodedImageRegion() = default;
    ~DecodedImageRegion();
    DecodedImageRegion(DecodedImageRegion&& other) noexcept;
    DecodedImageRegion& operator=(DecodedImageRegion&&) = delete;
    DecodedImageRegion(const DecodedImageRegion&) = delete;

    bool IsEmpty() const { return m_Pixels == nullptr; }
    const uint8_t* PixelAt(int32_t x, int32_t y) const
    {
        return m_Pixels + (size_t(y - m_OriginY) * size_t(m_RowPixels) + size_t(x - m_OriginX)) * 4;
    }
    int32_t GetRowPixels() const { return m_RowPixels; }
    int32_t GetEdge() const { return m_Edge; }

private:
    friend DecodedImageRegion DecodeImageRegion(const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                int32_t);
    uint8_t* m_Pixels = nullptr;
    int32_t m_RowPixels = 0;
    int32_t m_Edge = 0;
    int32_t m_OriginX = 0;
    int32_t m_OriginY = 0;
};

// Empty for a format without a decoder and for data shorter than the blocks walked (logged).
DecodedImageRegion DecodeImageRegion(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x,
                                     int32_t y, int32_t blockWidth, int32_t blockHeight);
