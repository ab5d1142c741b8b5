/*
 * Answers size and classification questions about texture formats passed as plain integer codes.
 * Every image size comes from CalculateImageSize64, which applies block rules to the compressed
 * formats it knows and the bytes-per-pixel table to the rest; the mip chain functions add up its
 * results level by level. The 32-bit size functions narrow the 64-bit results. Many predicates
 * test ranges of codes, so renumbering or inserting a format affects them as well as the table.
 * Nothing here keeps mutable state, so calls may come in any order.
 */
#include "Runtime/GfxDevice/TextureFormat.h"

#include <algorithm>

namespace {

// Bytes per pixel of formats 0 to 61.
constexpr int32_t kTextureFormatBytes[62] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,  // 0-9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,   // 10-19
    16, 2, 0, 12, 0, 0, 0, 0, 0, 0, // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // 50-59
    0, 0,                           // 60-61
};

// Both ends are inclusive.
bool InRange(int32_t format, int32_t first, int32_t last)
{
    return format >= first && format <= last;
}

// ASTC block side of formats 48-59.
int32_t ASTCBlockSide(int32_t format)
{
    constexpr int32_t kSides[6] = {4, 5, 6, 8, 10, 12};
    // The RGB and RGBA codes list the same six sides in the same order, so the remainder serves
    // both: format 56 gives 8 % 6 = 2, a side of 6. The format must already be known to be ASTC,
    // or the index could be negative.
    return kSides[(format - kTexFormatASTC_RGB_4x4) % 6];
}

uint64_t CalculateImageSize64(int32_t width, int32_t height, int32_t format)
{
    // Must come before the casts, which would turn a negative side into a huge unsigned one.
    if (width <= 0 || height <= 0)
        return 0;
    const uint64_t w = uint64_t(width);
    const uint64_t h = uint64_t(height);
    // Partial 4 x 4 blocks count as whole ones: 5 x 5 pixels take 2 x 2 = 4 blocks, so 32 bytes in
    // DXT1 and 64 in DXT5.
    const uint64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
        return blocks * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
        return blocks * 16;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
        // Counts bits, then rounds up to bytes. At 2 bits per pixel the image is sized as at least
        // 16 x 8, so a 4 x 4 level takes 8 * 32 / 8 = 32 bytes.
        return (std::max<uint64_t>(h, 8) * (w < 16 ? 32 : 2 * w) + 7) / 8;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        // The same at 4 bits per pixel with a minimum of 8 x 8, again 32 bytes.
        return (std::max<uint64_t>(h, 8) * (w < 8 ? 32 : 4 * w) + 7) / 8;
    case kTexFormatETC_RGB4:
    case kTexFormatEAC_R:
    case kTexFormatEAC_R_SIGNED:
    case kTexFormatETC2_RGB:
    case kTexFormatETC2_RGBA1:
        // At 4 bits per pixel a side below 4 counts as 4, so a 1 x 1 level still takes one 8-byte
        // block.
        return (std::max<uint64_t>(h, 4) * (w < 4 ? 16 : 4 * w) + 7) / 8;
    case kTexFormatEAC_RG:
    case kTexFormatEAC_RG_SIGNED:
    case kTexFormatETC2_RGBA8:
        return (std::max<uint64_t>(h, 4) * (w < 4 ? 32 : 8 * w) + 7) / 8;
    case kTexFormatYUY2:
        return w * h * 2;
    default:
        break;
    }
    if (IsASTCTextureFormat(format))
    {
        const uint64_t side = uint64_t(ASTCBlockSide(format));
        // An ASTC block is 16 bytes whatever its side: 10 x 10 pixels with side 6 take 2 x 2
        // blocks, 64 bytes.
        return ((w + side - 1) / side) * ((h + side - 1) / side) * 16;
    }
    // Formats with no rule above and no table entry, such as the two Crunch codes, come out as 0.
    return h * w * uint64_t(GetBytesFromTextureFormat(format));
}

// Position of the highest set bit (0 for 0 and 1), found a half, a quarter, an eighth at a time.
int32_t HighestBit(uint32_t value)
{
    constexpr int32_t kNibbleBits[16] = {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
    int32_t bit = 0;
    // For 1024 (0x400) only the second test holds: shifting by 8 leaves 4 and adds 8, and the
    // nibble table adds 2, giving bit 10.
    if (value > 0xFFFFu)
    {
        value >>= 16;
        bit += 16;
    }
    if (value > 0xFFu)
    {
        value >>= 8;
        bit += 8;
    }
    if (value > 0xFu)
    {
        value >>= 4;
        bit += 4;
    }
    return bit + kNibbleBits[value];
}

} // namespace

int32_t GetBytesFromTextureFormat(int32_t format)
{
    // Code 1000 lies far outside the table, so it is answered before the range check.
    if (format == kTexFormatABGR32)
        return 4;
    return InRange(format, 0, 61) ? kTextureFormatBytes[format] : 0;
}

int32_t GetRowBytesFromWidthAndFormat(int32_t width, int32_t format)
{
    return width * GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(int32_t format)
{
    return InRange(format, 1, 22) || InRange(format, 30, 36) || InRange(format, 41, 61);
}

bool IsValidImageFormat(int32_t format)
{
    // RGBFloat and ABGR32 pass here but not in IsValidTextureFormat, while R16 and the
    // block-compressed formats do the reverse.
    return InRange(format, 1, 8) || InRange(format, 13, 21) || format == kTexFormatRGBFloat ||
           format == kTexFormatABGR32;
}

bool IsCompressedTextureFormat(int32_t format)
{
    // Includes the Crunch codes 28 and 29, which IsValidTextureFormat refuses.
    return InRange(format, 10, 12) || InRange(format, 28, 36) || InRange(format, 41, 59);
}

bool IsASTCTextureFormat(int32_t format)
{
    return InRange(format, kTexFormatASTC_RGB_4x4, kTexFormatASTC_RGBA_12x12);
}

bool HasAlphaTextureFormat(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatARGB4444:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatARGBFloat:
    case kTexFormatR16:
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatRGBA4444:
    case kTexFormatBGRA32:
    case kTexFormatRGBAHalf:
    case kTexFormatRGBAFloat:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGBA4:
    case kTexFormatATC_RGBA8:
    case kTexFormatETC2_RGBA1:
    case kTexFormatETC2_RGBA8:
        return true;
    default:
        // Only the RGBA half of the ASTC codes, 54 to 59, has alpha; 48 to 53 and unknown codes
        // give false.
        return InRange(format, kTexFormatASTC_RGBA_4x4, kTexFormatASTC_RGBA_12x12);
    }
}

bool IsHalfTextureFormat(int32_t format)
{
    return InRange(format, kTexFormatRHalf, kTexFormatRGBAHalf);
}

bool IsFloatTextureFormat(int32_t format)
{
    return format == kTexFormatARGBFloat || InRange(format, kTexFormatRFloat, kTexFormatRGBAFloat) ||
           format == kTexFormatRGBFloat;
}

int32_t GetTextureFormatBlockSize(int32_t format)
{
    // PVRTC and ASTC give 1 here although they are compressed, so this is no test for compression.
    return InRange(format, 10, 12) || InRange(format, 34, 36) || InRange(format, 41, 47) ? 4 : 1;
}

int32_t GetTextureFormatMinimumSize(int32_t format)
{
    // 16 and 8 are the widths below which CalculateImageSize64 stops shrinking these formats.
    if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
        return 16;
    if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
        return 8;
    return GetTextureFormatBlockSize(format);
}

uint32_t CalculateImageSize(int32_t width, int32_t height, int32_t format)
{
    // Keeps only the low 32 bits: 32768 x 32768 in RGBA32 is exactly 2^32 bytes and comes out as
    // 0. CalculateImageMipMapSize64 with one level gives the full value.
    return uint32_t(CalculateImageSize64(width, height, format));
}

int32_t CalculateMipMapCount(int32_t width, int32_t height, int32_t depth)
{
    // The 0 in the list keeps negative sides from becoming huge when cast, so empty input yields
    // one level. 1024 x 512 gives 10 + 1 = 11.
    const int32_t largest = std::max({width, height, depth, 0});
    return HighestBit(uint32_t(largest)) + 1;
}

uint64_t CalculateImageMipMapSize64(int32_t width, int32_t height, int32_t format, int32_t levels)
{
    if (width <= 0 || height <= 0 || levels <= 0)
        return 0;
    uint64_t size = 0;
    for (int32_t level = 0; level < levels; ++level)
    {
        // Shifting a 32-bit value by 32 or more is undefined; at 31 any positive side is already 0
        // and is raised to 1.
        const int32_t shift = std::min(level, 31);
        // Each level is rounded to whole blocks separately: a 4 x 4 DXT1 chain of three levels is
        // 8 + 8 + 8 = 24 bytes. Levels requested beyond 1 x 1 keep adding the smallest size.
        size += CalculateImageSize64(std::max(1, width >> shift), std::max(1, height >> shift), format);
    }
    return size;
}

uint32_t CalculateImageMipMapSize(int32_t width, int32_t height, int32_t format, int32_t levels)
{
    return uint32_t(CalculateImageMipMapSize64(width, height, format, levels));
}

uint32_t CalculateImageSizeWithMipMaps(int32_t width, int32_t height, int32_t format)
{
    return CalculateImageMipMapSize(width, height, format, CalculateMipMapCount(width, height, 1));
}

bool IsDepthRenderTextureFormat(int32_t format)
{
    // These numbers are render-texture codes, not TextureFormat values, so 1 does not mean Alpha8
    // here or in the two functions below.
    return format == 1 || format == 3;
}

bool IsHalfFilteredRenderTextureFormat(int32_t format)
{
    // Contains both depth codes, 1 and 3, and shares no code with the float set below.
    return format == 1 || format == 2 || format == 3 || format == 13 || format == 15;
}

bool IsFloatFilteredRenderTextureFormat(int32_t format)
{
    return format == 11 || format == 12 || format == 14;
}
