#pragma once
// The engine's texture format codes: one table of bytes per pixel, the size rules of every
// format (block-compressed ones included) and the format sets the rest of the engine asks about.
#include <cstdint>

enum TextureFormat : int32_t
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatR16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRHalf = 15,
    kTexFormatRGHalf = 16,
    kTexFormatRGBAHalf = 17,
    kTexFormatRFloat = 18,
    kTexFormatRGFloat = 19,
    kTexFormatRGBAFloat = 20,
    kTexFormatYUY2 = 21,
    kTexFormatRGBFloat = 23,
    kTexFormatCrunchA = 28,
    kTexFormatCrunchB = 29,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC_RGB4 = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC_RGB_4x4 = 48,
    kTexFormatASTC_RGB_12x12 = 53,
    kTexFormatASTC_RGBA_4x4 = 54,
    kTexFormatASTC_RGBA_6x6 = 56,
    kTexFormatASTC_RGBA_12x12 = 59,
    // An image-only working format: bytes alpha, blue, green, red.
    kTexFormatABGR32 = 1000,
};

// Bytes of one pixel from the table (0 for compressed and unsized formats, 4 for ABGR32).
int32_t GetBytesFromTextureFormat(int32_t format);
// Width times bytes per pixel (0 for compressed formats).
int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format);

// 1-22, 30-36 and 41-61: what a texture may be made of.
bool IsValidTextureFormat(int32_t format);
// 1-8, 13-21, 23 and 1000: the formats an image reference keeps its pixels for.
bool IsValidImageFormat(int32_t format);
// 10-12, 28-36 and 41-59 (ASTC included).
bool IsCompressedTextureFormat(int32_t format);
bool IsASTCTextureFormat(int32_t format);
bool HasAlphaTextureFormat(int32_t format);
bool IsHalfTextureFormat(int32_t format);
bool IsFloatTextureFormat(int32_t format);
// 4 for the 4 x 4 block formats (DXT, ETC, ATC, EAC), 1 for every other one.
int32_t GetTextureFormatBlockSize(int32_t format);
// The smallest side an upload buffer of the format is given.
int32_t GetTextureFormatMinimumSize(int32_t format);

// Bytes of one level of one image; 0 when a side is 0 or less.
uint32_t CalculateImageSize(int32_t width, int32_t height, int32_t format);
// Levels of a full chain: the highest set bit of the largest side, plus one.
int32_t CalculateMipMapCount(int32_t width, int32_t height, int32_t depth);
// A positive power of two.
constexpr bool IsPowerOfTwoSize(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}
// Bytes of the first `levels` levels (each side halved per level, at least 1); also the byte
// offset of level `levels` within an image.
uint32_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t levels);
// The same in 64 bits, for checks of sizes that may not fit 32.
uint64_t CalculateImageMipMapSize64(int32_t width, int32_t height, int32_t format, int32_t levels);
uint32_t CalculateImageSizeWithMipMaps(int32_t width, int32_t height, int32_t format);

// Render-texture format predicates: depth and shadow-map targets, and the half and float
// targets that fall back to point filtering where the device cannot filter them.
bool IsDepthRenderTextureFormat(int32_t format);
bool IsHalfFilteredRenderTextureFormat(int32_t format);
bool IsFloatFilteredRenderTextureFormat(int32_t format);
