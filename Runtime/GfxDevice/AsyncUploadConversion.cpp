/*
 * Fills a command's two conversion targets from the bytes read for it. ConvertTextureData cuts the
 * source and each target into mip chains with LevelsOf and lets FittingLevel pick the source level
 * for each target level. It then either copies compressed blocks directly or takes pixels from
 * BlitSource and passes them to the blit service. One scratch vector serves every decompression of
 * a call, so a decompressed level is valid only until the next one is made. The services pointer
 * kept at the end is independent of this path, which uses the services passed as its parameter.
 */
#include "Runtime/GfxDevice/AsyncUploadConversion.h"

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/AsyncUploadManager.h"

namespace
{
const AsyncUploadImageServices* g_ImageServices = nullptr;

struct ImageLevel
{
    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t size = 0;
};

// The levels of one image of a chain that starts at data and may hold capacity bytes; a level
// that would reach past them ends the chain.
std::vector<ImageLevel> LevelsOf(uint8_t* data, uint64_t capacity, int32_t width, int32_t height, int32_t format,
                                 int32_t levelCount, const AsyncUploadImageServices& services)
{
    // The offset is 64-bit, so the bounds check cannot wrap. With one-byte pixels, a 4x4 chain of
    // two levels needs 16 + 4 bytes; a capacity of 16 yields the first level only, and a capacity
    // below 16 yields an empty vector.
    std::vector<ImageLevel> levels;
    uint64_t offset = 0;
    for (int32_t level = 0; level < levelCount; ++level)
    {
        ImageLevel image;
        // A side that is shifted to 0 stays 1: 8x2 at level 2 is 2x1.
        image.width = std::max(1, width >> level);
        image.height = std::max(1, height >> level);
        image.size = services.levelSize(image.width, image.height, format);
        if (offset + image.size > capacity)
            break;
        image.data = data + offset;
        offset += image.size;
        levels.push_back(image);
    }
    return levels;
}

// The unbounded length of a chain, used as the distance between consecutive images in a target. It
// has to compute level sizes as LevelsOf does, or later images would start at the wrong byte.
uint64_t ChainSize(int32_t width, int32_t height, int32_t format, int32_t levelCount,
                   const AsyncUploadImageServices& services)
{
    uint64_t size = 0;
    for (int32_t level = 0; level < levelCount; ++level)
        size += services.levelSize(std::max(1, width >> level), std::max(1, height >> level), format);
    return size;
}

// The first source level no larger than the target level in either side, else the last.
const ImageLevel& FittingLevel(const std::vector<ImageLevel>& source, const ImageLevel& target)
{
    // The source must not be empty, because the fallback takes its last element. From levels 8x8,
    // 4x4 and 2x2, a 5x5 target gets 4x4, while a 1x1 target gets 2x2, which is larger than the
    // target.
    for (const ImageLevel& level : source)
        if (level.width <= target.width && level.height <= target.height)
            return level;
    return source.back();
}

int32_t RoundUpTo4(int32_t value)
{
    return (value + 3) & ~3;
}

// A source level as uncompressed pixels: in place, or decompressed into scratch.
ImageReference BlitSource(const ImageLevel& level, int32_t format, const AsyncUploadImageServices& services,
                                std::vector<uint8_t>& scratch)
{
    int32_t blockWidth = 0, blockHeight = 0, blockBytes = 0;
    if (!services.compressedBlock(format, blockWidth, blockHeight, blockBytes))
        return {format, level.width, level.height, int32_t(level.width * services.pixelBytes(format)), level.data};
    // Rows are laid out in whole blocks: a 6x5 level takes 8x8 pixels with 32 bytes a row, while
    // the returned reference still says 6x5. Without a decompress service the pixels stay zero.
    const int32_t rowPixels = RoundUpTo4(level.width);
    scratch.assign(size_t(rowPixels) * size_t(RoundUpTo4(level.height)) * 4, 0);
    if (services.decompress)
        services.decompress(format, level.width, level.height, level.data, scratch.data());
    return {kAsyncUploadDecompressedFormat, level.width, level.height, rowPixels * 4, scratch.data()};
}

}  // namespace

void ConvertTextureData(AsyncUploadCommand& command, const AsyncUploadImageServices& services)
{
    if (command.width <= 0 || command.height <= 0 || !command.readBuffer || !services.levelSize ||
        !services.pixelBytes || !services.compressedBlock || !services.blit || !services.copyBlockImage ||
        !services.extendImageEdges)
        return;
    const int32_t levelCount = std::max(1, command.MipCount());
    const bool writeSecond = command.UsageMode() != kAsyncUploadUsageModeFirstTargetOnly;
    std::vector<uint8_t> scratch;
    for (uint32_t image = 0; image < command.imageCount; ++image)
    {
        const std::vector<ImageLevel> source =
            LevelsOf(command.readBuffer + size_t(image) * command.imageSize, command.imageSize, command.width,
                     command.height, command.format, levelCount, services);
        // Images share one size and format, so if level 0 does not fit into imageSize here, it
        // fits for no later image either.
        if (source.empty())
            return;
        for (int32_t targetIndex = writeSecond ? 1 : 0; targetIndex >= 0; --targetIndex)
        {
            const AsyncUploadImage& target = command.conversionTargets[targetIndex];
            if (!target.data || target.width <= 0 || target.height <= 0)
                continue;
            const uint64_t chainSize = ChainSize(target.width, target.height, target.format, levelCount, services);
            // Image 2 of a chain of 20 bytes starts at 40. A start at or past the target's end is
            // skipped, which also keeps the subtraction below from wrapping.
            const uint64_t imageStart = uint64_t(image) * chainSize;
            if (imageStart >= target.size)
                continue;
            const std::vector<ImageLevel> levels = LevelsOf(target.data + imageStart, target.size - imageStart,
                                                            target.width, target.height, target.format, levelCount,
                                                            services);
            int32_t blockWidth = 0, blockHeight = 0, blockBytes = 0;
            const bool compressedTarget =
                services.compressedBlock(target.format, blockWidth, blockHeight, blockBytes);
            for (const ImageLevel& level : levels)
            {
                const ImageLevel& fitting = FittingLevel(source, level);
                if (targetIndex == 0 && compressedTarget)
                {
                    // Blocks go over as they are, without decompression, so no scratch pixels are
                    // needed.
                    services.copyBlockImage(target.format, fitting.data, fitting.size, fitting.width, fitting.height,
                                            level.data, level.size, level.width, level.height, true);
                    continue;
                }
                const ImageReference from = BlitSource(fitting, command.format, services, scratch);
                const ImageReference to{target.format, level.width, level.height,
                                        int32_t(level.width * services.pixelBytes(target.format)), level.data};
                services.blit(to, from, targetIndex == 1 ? 2 : 0);
                // The content is limited to the level's own size because the fallback source level
                // can be larger. A 3x2 source in a 4x4 level has 3x2 of content, and the rest is
                // filled from its edges.
                if (targetIndex == 0 && !to.IsEmpty())
                    services.extendImageEdges(to, level.size, std::min(fitting.width, level.width),
                                              std::min(fitting.height, level.height));
            }
        }
    }
}

// Keeps the pointer and makes no copy, so the struct has to outlive its installation.
void SetAsyncUploadImageServices(const AsyncUploadImageServices* services)
{
    g_ImageServices = services;
}

const AsyncUploadImageServices* GetAsyncUploadImageServices()
{
    return g_ImageServices;
}
