#pragma once
// The engine's texture format codes and the size rules of uncompressed pixel data. Block-
// compressed formats are recognised but not sized here: their readers work on whole blocks.
#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatRGB565 = 7,
    kTexFormatR16 = 9,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
};

// Codes 10 to 12, 28 to 36 and 41 to 59.
bool IsCompressedTextureFormat(int32_t format);

// Bytes of one pixel of an uncompressed format; 0 for a compressed or unknown one.
int32_t GetBytesPerPixel(int32_t format);

// Bytes of one row of `width` pixels (no padding).
int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format);

// Byte offset of mip level `mipLevel` within one image whose level 0 is width x height:
// the sizes of all larger levels, each at least 1 x 1.
int32_t GetMipLevelByteOffset(int32_t width, int32_t height, int32_t format, int32_t mipLevel);

// Formats with an alpha channel: Alpha8, ARGB4444, RGBA32, ARGB32, RGBA4444, BGRA32, RGBAHalf
// and RGBAFloat.
bool HasAlphaTextureFormat(int32_t format);
