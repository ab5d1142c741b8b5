// Compressed texture levels through the software decoders and what stands on them: the first byte
// picks the format (the ETC family with EAC, PVRTC, every ASTC footprint, DXT), the next two the
// sides (1 to 64; PVRTC rounds them up to powers of two), the fourth the mip levels and a region,
// the fifth a sample position (clamped or wrapped, up to two sides outside the level); the rest is
// the chain's bytes. The bytes as they come are decoded first (short data is refused); then the
// chain, zero-padded to its size, has every level decoded, a region of each read through the
// pixel readers as bytes and as floats (which must agree), a pixel and a bilinear sample taken
// at the position (colours of the level), its top level's blocks copied into a larger image,
// and the decoded top level's mip chain built.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/PixelAccess.h"
#include "Runtime/Textures/TextureDecompression.h"
#include "Testing/Fuzz/FuzzEnvironment.h"

namespace
{
constexpr int32_t kFormats[] = {
    kTexFormatETC_RGB4,     kTexFormatETC2_RGB,      kTexFormatETC2_RGBA1,    kTexFormatETC2_RGBA8,
    kTexFormatEAC_R,        kTexFormatEAC_RG,        kTexFormatPVRTC_RGB2,    kTexFormatPVRTC_RGBA2,
    kTexFormatPVRTC_RGB4,   kTexFormatPVRTC_RGBA4,   kTexFormatDXT1,          kTexFormatDXT5,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59};
constexpr size_t kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);

bool IsPvrtc(int32_t format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// A decoded colour: every channel between 0 and 1 (a bilinear mix may round a step past 1).
bool IsLevelColour(const ColorRGBAf& colour)
{
    for (const float channel : {colour.r, colour.g, colour.b, colour.a})
        if (!(channel >= 0.0f && channel <= 1.0001f))
            return false;
    return true;
}

// The sample's column or row: one of stepCount even steps from two sides before the level to
// two sides after its start.
int32_t SamplePosition(uint32_t step, uint32_t stepCount, int32_t side)
{
    return int32_t(step) * 4 * side / int32_t(stepCount) - 2 * side;
}

// The float read of a decoded pixel is its bytes over 255.
bool SameColour(const ColorRGBAf& colour, const ColorRGBA32& bytes)
{
    const float channels[] = {colour.r, colour.g, colour.b, colour.a};
    const uint8_t byteChannels[] = {bytes.r, bytes.g, bytes.b, bytes.a};
    for (int channel = 0; channel < 4; ++channel)
        if (std::abs(channels[channel] * 255.0f - float(byteChannels[channel])) > 0.01f)
            return false;
    return true;
}

int32_t RoundUpToPowerOfTwo(int32_t value)
{
    int32_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzEnvironment();
    if (size < 5)
        return 0;
    const int32_t format = kFormats[data[0] % kFormatCount];
    int32_t width = 1 + data[1] % 64, height = 1 + data[2] % 64;
    if (IsPvrtc(format))
        width = RoundUpToPowerOfTwo(width), height = RoundUpToPowerOfTwo(height);
    const int32_t levels = 1 + (data[3] & 7) % CalculateMipMapCount(width, height, 1);
    const bool clampSample = (data[4] & 1) != 0;
    const uint32_t sampleColumn = (data[4] >> 1) & 15, sampleRow = data[4] >> 5;
    const uint8_t* bytes = data + 5;
    const size_t byteCount = size - 5;

    std::vector<uint8_t> decoded(size_t(width) * size_t(height) * 4);
    (void)DecompressNativeTextureFormat(format, width, height, bytes, byteCount, width, height, decoded.data());

    std::vector<uint8_t> chain(CalculateImageMipMapSize(width, height, format, levels), 0);
    std::memcpy(chain.data(), bytes, std::min(byteCount, chain.size()));
    for (int32_t level = 0; level < levels; ++level)
    {
        const int32_t levelWidth = std::max(width >> level, 1), levelHeight = std::max(height >> level, 1);
        const uint8_t* levelBytes = chain.data() + CalculateImageMipMapSize(width, height, format, level);
        const size_t levelSize = CalculateImageSize(levelWidth, levelHeight, format);
        std::vector<uint8_t> pixels(size_t(levelWidth) * size_t(levelHeight) * 4);
        const bool decodes = DecompressNativeTextureFormat(format, levelWidth, levelHeight, levelBytes, levelSize,
                                                           levelWidth, levelHeight, pixels.data());
        if (!decodes)
            continue;
        // A region inside the level (the whole of it for PVRTC, which is read only whole).
        int32_t x = 0, y = 0, regionWidth = levelWidth, regionHeight = levelHeight;
        if (!IsPvrtc(format))
        {
            x = (data[3] >> 3) % levelWidth, y = (data[3] >> 5) % levelHeight;
            regionWidth = 1 + (data[1] >> 6) % (levelWidth - x);
            regionHeight = 1 + (data[2] >> 6) % (levelHeight - y);
        }
        std::vector<ColorRGBA32> region(size_t(regionWidth) * size_t(regionHeight));
        std::vector<ColorRGBAf> regionFloats(region.size());
        if (!GetImagePixels32(levelBytes, levelWidth, levelHeight, format, x, y, regionWidth, regionHeight,
                              region.data()) ||
            !GetImagePixels(levelBytes, levelWidth, levelHeight, format, x, y, regionWidth, regionHeight,
                            regionFloats.data()))
            std::abort();
        for (size_t i = 0; i < region.size(); ++i)
            if (!SameColour(regionFloats[i], region[i]))
                std::abort();
        // PVRTC is read only whole: its pixels and samples would be refused.
        if (IsPvrtc(format))
            continue;
        const int32_t sampleX = SamplePosition(sampleColumn, 16, levelWidth);
        const int32_t sampleY = SamplePosition(sampleRow, 8, levelHeight);
        const float u = (float(sampleX) + 0.25f) / float(levelWidth), v = (float(sampleY) + 0.75f) / float(levelHeight);
        if (!IsLevelColour(GetImagePixel(levelBytes, levelWidth, levelHeight, format, clampSample, sampleX, sampleY)) ||
            !IsLevelColour(GetImagePixelBilinear(levelBytes, levelWidth, levelHeight, format, clampSample, u, v)))
            std::abort();
    }

    int32_t blockEdge = 0, blockBytes = 0;
    if (GetCompressedBlockLayout(format, blockEdge, blockBytes))
    {
        const int32_t largerWidth = width + blockEdge, largerHeight = height + 2 * blockEdge;
        std::vector<uint8_t> larger(CalculateImageSize(largerWidth, largerHeight, format));
        CopyBlockImage(format, chain.data(), CalculateImageSize(width, height, format), width, height, larger.data(),
                       larger.size(), largerWidth, largerHeight, (data[0] & 0x80) != 0);
    }

    if (DecompressNativeTextureFormat(format, width, height, chain.data(), chain.size(), width, height,
                                      decoded.data()))
    {
        std::vector<uint8_t> decodedChain(CalculateImageMipMapSize(width, height, kTexFormatRGBA32, levels));
        std::memcpy(decodedChain.data(), decoded.data(), decoded.size());
        CreateMipMap(decodedChain.data(), width, height, 1, kTexFormatRGBA32, levels);
    }
    return 0;
}
