#include "Runtime/GfxDevice/TextureFormat.h"

#include <algorithm>

bool IsCompressedTextureFormat(int32_t format)
{
    return (format >= 10 && format <= 12) || (format >= 28 && format <= 36) || (format >= 41 && format <= 59);
}

int32_t GetBytesPerPixel(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
        return 1;
    case kTexFormatARGB4444:
    case kTexFormatRGB565:
    case kTexFormatR16:
    case kTexFormatRGBA4444:
    case kTexFormatRHalf:
    case kTexFormatYUY2:
        return 2;
    case kTexFormatRGB24:
        return 3;
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    case kTexFormatRGHalf:
    case kTexFormatRFloat:
        return 4;
    case kTexFormatRGBAHalf:
    case kTexFormatRGFloat:
        return 8;
    case kTexFormatRGBAFloat:
        return 16;
    default:
        return 0;
    }
}

int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format)
{
    return width * GetBytesPerPixel(format);
}

int32_t GetMipLevelByteOffset(int32_t width, int32_t height, int32_t format, int32_t mipLevel)
{
    const int32_t bytesPerPixel = GetBytesPerPixel(format);
    int32_t offset = 0;
    for (int32_t level = 0; level < mipLevel; ++level)
        offset += std::max(1, width >> level) * std::max(1, height >> level) * bytesPerPixel;
    return offset;
}

bool HasAlphaTextureFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatARGB4444:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGBA4444:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
        return true;
    default:
        return false;
    }
}
