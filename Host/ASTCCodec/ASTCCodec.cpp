/*
 * Decodes ASTC images through astcenc, with one lazily made context per square footprint.
 * ASTCDecompressImage checks its arguments, finds the footprint's slot, has ContextFor make or
 * fetch the context, and lets DecodeInto run the codec under that slot's lock. Different
 * footprints can therefore decode at the same time, while images of the same footprint take turns.
 */
#include "Host/ASTCCodec/ASTCCodec.h"

#include <astcenc.h>

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
constexpr std::array<int32_t, 6> kBlockSides = {4, 5, 6, 8, 10, 12};

// A context decodes one image at a time, so each has its own lock next to it.
struct FootprintContext
{
    // True once creation was tried, even when it failed; a null context beside it marks the
    // failure.
    std::atomic<bool> made{false};
    astcenc_context* context = nullptr;
    std::mutex decodeMutex;
};

// One lock serves the creation of all footprints; it is separate from the decode locks, so making
// one context does not hold up decodes on another.
std::mutex& ContextCreationMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Square footprints only: the engine's ASTC formats are N x N.
int32_t FootprintIndex(int32_t blockX, int32_t blockY)
{
    if (blockX != blockY)
        return -1;
    for (size_t i = 0; i < kBlockSides.size(); ++i)
        if (kBlockSides[i] == blockX)
            return int32_t(i);
    return -1;
}

void PrintInternalError(const char* file, int32_t line)
{
    ConsolePrint("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

// Made once per footprint: the flag is tested without the lock, then again under it.
astcenc_context* ContextFor(int32_t index, FootprintContext& slot)
{
    // The acquire pairs with the release store below: a thread that sees true also sees the
    // context pointer written before it.
    if (slot.made.load(std::memory_order_acquire))
        return slot.context;
    std::lock_guard<std::mutex> lock(ContextCreationMutex());
    // Another thread may have made the context while this one waited. The mutex already orders the
    // accesses, so a relaxed load is enough.
    if (slot.made.load(std::memory_order_relaxed))
        return slot.context;
    const unsigned side = unsigned(kBlockSides[size_t(index)]);
    astcenc_config config{};
    astcenc_error status =
        astcenc_config_init(ASTCENC_PRF_LDR, side, side, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    if (status == ASTCENC_SUCCESS)
        status = astcenc_context_alloc(&config, 1, &slot.context);
    if (status != ASTCENC_SUCCESS)
    {
        PrintInternalError(__FILE__, __LINE__);
        slot.context = nullptr;
    }
    // Set after a failure too, so later calls for this footprint return null at once without
    // trying or logging again.
    slot.made.store(true, std::memory_order_release);
    return slot.context;
}

std::array<FootprintContext, kBlockSides.size()>& Contexts()
{
    static std::array<FootprintContext, kBlockSides.size()> contexts;
    return contexts;
}

bool DecodeInto(astcenc_context* context, std::mutex& decodeMutex, const uint8_t* data, size_t dataSize,
                int32_t width, int32_t height, uint8_t* pixels)
{
    void* slices[1] = {pixels};
    astcenc_image image{unsigned(width), unsigned(height), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle identity{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    // Covers both the decode and the reset, so the next image finds the context ready. The thread
    // index 0 fits the single thread the context was allocated for.
    std::lock_guard<std::mutex> lock(decodeMutex);
    astcenc_error status = astcenc_decompress_image(context, data, dataSize, &image, &identity, 0);
    if (status == ASTCENC_SUCCESS)
        status = astcenc_decompress_reset(context);
    if (status != ASTCENC_SUCCESS)
    {
        PrintInternalError(__FILE__, __LINE__);
        return false;
    }
    return true;
}
} // namespace

size_t ASTCImageByteCount(int32_t blockX, int32_t blockY, int32_t width, int32_t height)
{
    if (blockX <= 0 || blockY <= 0 || width <= 0 || height <= 0)
        return 0;
    // Rounds up, since a partly covered block is stored whole: 24 pixels in blocks of 10 need (24
    // + 9) / 10 = 3 blocks.
    const size_t across = (size_t(width) + size_t(blockX) - 1) / size_t(blockX);
    const size_t down = (size_t(height) + size_t(blockY) - 1) / size_t(blockY);
    return across * down * 16;
}

bool ASTCDecompressImage(int32_t blockX, int32_t blockY, const uint8_t* data, size_t dataSize, int32_t width,
                         int32_t height, uint8_t* destination, size_t rowBytes)
{
    const int32_t index = FootprintIndex(blockX, blockY);
    if (index < 0 || !data || !destination || width <= 0 || height <= 0 || rowBytes < size_t(width) * 4)
        return false;
    // Only this many bytes go to the codec, so extra data after the blocks is ignored.
    const size_t needed = ASTCImageByteCount(blockX, blockY, width, height);
    if (dataSize < needed)
        return false;
    FootprintContext& slot = Contexts()[size_t(index)];
    astcenc_context* context = ContextFor(index, slot);
    if (!context)
        return false;
    const size_t packedRow = size_t(width) * 4;
    if (rowBytes == packedRow)
        return DecodeInto(context, slot.decodeMutex, data, needed, width, height, destination);
    // The codec writes packed rows; other strides go through a packed copy.
    std::vector<uint8_t> packed(packedRow * size_t(height));
    // On failure here the destination is untouched, as the codec wrote only to the packed copy.
    if (!DecodeInto(context, slot.decodeMutex, data, needed, width, height, packed.data()))
        return false;
    // Copies only the pixels: with a width of 5 and rowBytes of 32, each row gets 20 bytes and its
    // last 12 keep their contents.
    for (int32_t row = 0; row < height; ++row)
        std::memcpy(destination + size_t(row) * rowBytes, packed.data() + size_t(row) * packedRow, packedRow);
    return true;
}
