/*
 * Decodes the LZMA and LZ4 blocks of archives, compresses LZ4 ones, and bounds how far a block of
 * each type can expand or shrink. Callers pick a codec through the factory functions by
 * compression type and give it back to the matching destroy function. Sizes travel by pointer:
 * they go in as what is available and come out as what was used or produced. One-shot and streamed
 * LZMA decoding both start their liblzma decoder through StartLzmaDecoder, which takes its memory
 * under kMemFile. A stream must be begun before it is fed, and its state ended to free that
 * memory.
 */
#include "Runtime/Files/Archive/Compressors.h"

#include <algorithm>

#include <lz4.h>
#include <lzma.h>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
constexpr uint64_t kLz4MaxInput = 0x7E000000;
constexpr uint64_t kLz4MaxRatio = 255;
constexpr uint64_t kLz4MaxSlack = 16;
constexpr uint64_t kLzmaMaxRatio = 8192;
// The range coder's first bytes and a finishing decoder's last steps carry no length of their own.
constexpr uint64_t kLzmaMaxSlack = 0x10000;
// No LZMA encoder writes a dictionary above 1.5 GiB, the format's encoder limit; properties that
// ask for more come from damaged data, and honouring them would reserve up to 4 GiB.
constexpr uint64_t kLzmaMaxDictionarySize = uint64_t(1536) << 20;

// Widens count before multiplying, so the product is formed in 64 bits even where size_t is
// narrower.
void* LzmaAllocate(void*, size_t count, size_t size)
{
    return KV_MALLOC(kMemFile, uint64_t(count) * size);
}

void LzmaFree(void*, void* block)
{
    KV_FREE(kMemFile, block);
}

// Handed to liblzma for decoders and for the options that lzma_properties_decode allocates, so
// whatever it allocates here has to be released through LzmaFree.
const lzma_allocator kLzmaAllocator = {&LzmaAllocate, &LzmaFree, nullptr};

// Starts a raw LZMA1 decoder from the 5 property bytes. With a known size the decoder stops
// there, accepting an end mark but not needing one. The dictionary the properties ask for is
// cut to the most bytes the stream will produce (history beyond the output is never referred
// to) and to the largest any encoder writes.
bool StartLzmaDecoder(lzma_stream& stream, const uint8_t* properties, uint64_t knownSize, uint64_t decodedSizeLimit)
{
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
    if (lzma_properties_decode(&filters[0], &kLzmaAllocator, properties, kLzmaPropertiesSize) != LZMA_OK)
        return false;
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);
    const uint64_t dictionaryLimit = std::min(decodedSizeLimit, kLzmaMaxDictionarySize);
    // The lower bound is applied last, so a tiny output still gets a dictionary size liblzma
    // accepts. A request of 4 GiB with a limit of 20000 becomes 20000, and with a limit of 100 it
    // becomes LZMA_DICT_SIZE_MIN. The cast cannot truncate, since dictionaryLimit is at most 1.5
    // GiB.
    options->dict_size = uint32_t(std::max<uint64_t>(std::min<uint64_t>(options->dict_size, dictionaryLimit), LZMA_DICT_SIZE_MIN));
    if (knownSize != LZMA_VLI_UNKNOWN)
    {
        // Plain LZMA1 has no field for an uncompressed size; the extended filter takes it from the
        // options, split into two 32-bit halves.
        filters[0].id = LZMA_FILTER_LZMA1EXT;
        options->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
        options->ext_size_low = uint32_t(knownSize);
        options->ext_size_high = uint32_t(knownSize >> 32);
    }
    stream.allocator = &kLzmaAllocator;
    const lzma_ret started = lzma_raw_decoder(&stream, filters);
    // The options are needed only while the decoder is set up, so they are freed whether or not it
    // started.
    LzmaFree(nullptr, options);
    return started == LZMA_OK;
}

// State of one streamed block. The size limit is kept here because BeginStream has no input yet:
// the decoder can start only when DecompressStream sees the property bytes. decoderStarted records
// that the stream holds liblzma memory to release.
struct LzmaStreamState
{
    lzma_stream stream = LZMA_STREAM_INIT;
    bool decoderStarted = false;
    uint64_t decodedSizeLimit = UINT64_MAX;
};

// Leaves decodedSizeLimit alone, so BeginStream sets it afterwards. A second call does no harm, as
// the flag is cleared and the stream is blank again.
void StopDecoder(LzmaStreamState& state)
{
    if (state.decoderStarted)
        lzma_end(&state.stream);
    state.stream = LZMA_STREAM_INIT;
    state.decoderStarted = false;
}
} // namespace

// Worst case for incompressible input: 1000 bytes need 1000 + 3 + 16 = 1019. A result of 0 means
// the input is too large for one LZ4 block.
uint32_t Lz4Compressor::GetMaxCompressedSize(uint32_t size)
{
    return size <= kLz4MaxInput ? size + size / 255 + 16 : 0;
}

bool Lz4Compressor::Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize,
                             uint32_t)
{
    // LZ4 takes its sizes as int, so larger values are refused before the casts and
    // *destinationSize stays as it was. The level is ignored.
    if (sourceSize >= 0x7FFFFFFF || *destinationSize >= 0x7FFFFFFF)
        return false;
    const int produced = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                              int(sourceSize), int(*destinationSize));
    *destinationSize = produced > 0 ? uint64_t(produced) : 0;
    return produced > 0;
}

bool Lz4Decompressor::Decompress(const void* source, uint64_t* sourceSize, void* destination,
                                 uint64_t* destinationSize)
{
    if (*sourceSize > 0x7FFFFFFE || *destinationSize > 0x7FFFFFFE)
        return false;
    // A negative result means malformed input or too little room, and 0 means an empty block; both
    // are reported as failure with a size of 0. *sourceSize is left unchanged, because LZ4
    // succeeds only when it has used the whole input.
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             int(*sourceSize), int(*destinationSize));
    *destinationSize = produced > 0 ? uint64_t(produced) : 0;
    return produced > 0;
}

bool LzmaDecompressor::Decompress(const void* source, uint64_t* sourceSize, void* destination,
                                  uint64_t* destinationSize)
{
    if (*sourceSize < kLzmaPropertiesSize)
        return false;
    lzma_stream stream = LZMA_STREAM_INIT;
    // The room doubles as the exact decoded size, so callers pass the block's uncompressed size
    // and not merely a large enough buffer.
    if (!StartLzmaDecoder(stream, static_cast<const uint8_t*>(source), *destinationSize, *destinationSize))
        return false;
    stream.next_in = static_cast<const uint8_t*>(source) + kLzmaPropertiesSize;
    stream.avail_in = size_t(*sourceSize - kLzmaPropertiesSize);
    stream.next_out = static_cast<uint8_t*>(destination);
    stream.avail_out = size_t(*destinationSize);
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    // LZMA_OK means no error was met, not that the end was reached. Callers compare
    // *destinationSize with the size they expect.
    const bool ok = result == LZMA_OK || result == LZMA_STREAM_END;
    *sourceSize = stream.total_in + kLzmaPropertiesSize;
    *destinationSize = stream.total_out;
    lzma_end(&stream);
    return ok;
}

bool LzmaDecompressor::BeginStream(void** state, uint64_t decodedSizeLimit)
{
    if (!*state)
        *state = KV_NEW(LzmaStreamState, kMemFile);
    LzmaStreamState& lzma = *static_cast<LzmaStreamState*>(*state);
    StopDecoder(lzma);
    lzma.decodedSizeLimit = decodedSizeLimit;
    return true;
}

void LzmaDecompressor::EndStream(void* state)
{
    if (!state)
        return;
    LzmaStreamState* lzma = static_cast<LzmaStreamState*>(state);
    // Deleting the state does not release the decoder's own memory, so the decoder is stopped
    // first.
    StopDecoder(*lzma);
    KV_DELETE(lzma, kMemFile);
}

// Decodes one piece, and may be called with different buffers each time. Input beyond *consumed
// was not taken and must be offered again with the next piece. When the result is false, neither
// size is updated.
bool LzmaDecompressor::DecompressStream(void* state, const void* source, uint64_t* consumed, void* destination,
                                        uint64_t* produced, bool final)
{
    LzmaStreamState& lzma = *static_cast<LzmaStreamState*>(state);
    const uint8_t* input = static_cast<const uint8_t*>(source);
    uint64_t available = *consumed;
    uint64_t used = 0;
    if (!lzma.decoderStarted)
    {
        // The first piece has to hold all 5 property bytes, as shorter ones are not collected
        // across calls. They count as consumed: of a first piece of 65536 bytes the decoder itself
        // gets 65531.
        if (available < kLzmaPropertiesSize || !StartLzmaDecoder(lzma.stream, input, LZMA_VLI_UNKNOWN, lzma.decodedSizeLimit))
            return false;
        lzma.decoderStarted = true;
        used = kLzmaPropertiesSize;
    }
    lzma.stream.next_in = input + used;
    lzma.stream.avail_in = size_t(available - used);
    lzma.stream.next_out = static_cast<uint8_t*>(destination);
    lzma.stream.avail_out = size_t(*produced);
    while (lzma.stream.avail_out > 0)
    {
        const size_t inBefore = lzma.stream.avail_in;
        const size_t outBefore = lzma.stream.avail_out;
        // Once LZMA_FINISH has been passed, liblzma expects it on later calls too, with exactly
        // the input left over. So final must stay true and no new bytes may be added.
        const lzma_ret result = lzma_code(&lzma.stream, final ? LZMA_FINISH : LZMA_RUN);
        if (result == LZMA_STREAM_END)
            break;
        // Without an end mark a finishing decoder has nothing more to give: the data ends here.
        if (result == LZMA_BUF_ERROR)
            break;
        if (result != LZMA_OK)
            return false;
        // Returns to the caller when the piece is used up, or when a call moved neither input nor
        // output and would loop forever.
        if (lzma.stream.avail_in == 0 || (inBefore == lzma.stream.avail_in && outBefore == lzma.stream.avail_out))
            break;
    }
    *consumed = available - lzma.stream.avail_in;
    *produced = *produced - lzma.stream.avail_out;
    return true;
}

uint64_t GetMaxDecodedSize(uint32_t compressionType, uint64_t storedSize)
{
    switch (compressionType)
    {
    case kCompressionLz4:
    case kCompressionLz4HC:
        return storedSize * kLz4MaxRatio + kLz4MaxSlack;
    case kCompressionLzma:
        return storedSize < kLzmaPropertiesSize ? 0 : (storedSize - kLzmaPropertiesSize) * kLzmaMaxRatio + kLzmaMaxSlack;
    default:
        return storedSize;
    }
}

uint64_t GetMinStoredSize(uint32_t compressionType, uint64_t decodedSize)
{
    // Divides rounding up, after taking off the slack that needs no input. For LZ4, 70000 gives
    // (69984 + 254) / 255 = 275; 275 bytes can reach 70141, but 274 only 69886.
    const auto beyond = [decodedSize](uint64_t slack, uint64_t ratio) {
        return decodedSize <= slack ? 0 : (decodedSize - slack + ratio - 1) / ratio;
    };
    switch (compressionType)
    {
    case kCompressionLz4:
    case kCompressionLz4HC:
        return beyond(kLz4MaxSlack, kLz4MaxRatio);
    case kCompressionLzma:
        return decodedSize == 0 ? 0 : kLzmaPropertiesSize + beyond(kLzmaMaxSlack, kLzmaMaxRatio);
    default:
        return decodedSize;
    }
}

ICompressor* CreateCompressor(uint32_t compressionType, MemoryLabel label)
{
    return compressionType == kCompressionLz4 ? KV_NEW(Lz4Compressor, label) : nullptr;
}

// Both LZ4 types share one block format and so one decoder, which reports kCompressionLz4 for
// either. Other types, uncompressed data included, give null.
IDecompressor* CreateDecompressor(uint32_t compressionType, MemoryLabel label)
{
    if (compressionType == kCompressionLzma)
        return KV_NEW(LzmaDecompressor, label);
    if (compressionType == kCompressionLz4 || compressionType == kCompressionLz4HC)
        return KV_NEW(Lz4Decompressor, label);
    return nullptr;
}

void DestroyCompressor(ICompressor* compressor, MemoryLabel label)
{
    KV_DELETE(compressor, label);
}

void DestroyDecompressor(IDecompressor* decompressor, MemoryLabel label)
{
    KV_DELETE(decompressor, label);
}
