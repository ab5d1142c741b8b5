#pragma once
// Block codecs of archives, by compression type: 1 LZMA (decode only), 2 and 3 LZ4 (one raw
// LZ4 block; only type 2 compresses). Every failure is a false result; callers turn it into
// their own.
#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"

enum CompressionType : uint32_t
{
    kCompressionNone = 0,
    kCompressionLzma = 1,
    kCompressionLz4 = 2,
    kCompressionLz4HC = 3,
    kCompressionTypeCount = 5,
};

constexpr uint32_t kCompressionTypeMask = 0x3F;

class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual uint32_t GetCompressionType() = 0;
    virtual uint32_t GetMaxCompressedSize(uint32_t size) = 0;
    // destinationSize goes in as the room and comes back as the bytes produced.
    virtual bool Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize,
                          uint32_t level) = 0;
    virtual bool BeginStream(void** state, uint32_t level) = 0;
    virtual void EndStream(void* state) = 0;
    virtual bool CompressStream(void* state, const void* source, uint64_t* consumed, void* destination,
                                uint64_t* produced, bool final) = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual uint32_t GetCompressionType() = 0;
    // Sizes go in as the input available and the room, and come back as what was used.
    virtual bool Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) = 0;
    // Creates a state in *state when it is null, else resets it. The stream will produce at
    // most decodedSizeLimit bytes, so the decoder needs no more history than that.
    virtual bool BeginStream(void** state, uint64_t decodedSizeLimit) = 0;
    virtual void EndStream(void* state) = 0;
    virtual bool DecompressStream(void* state, const void* source, uint64_t* consumed, void* destination,
                                  uint64_t* produced, bool final) = 0;
};

class Lz4Compressor : public ICompressor
{
public:
    uint32_t GetCompressionType() override { return kCompressionLz4; }
    uint32_t GetMaxCompressedSize(uint32_t size) override;
    bool Compress(const void* source, uint64_t sourceSize, void* destination, uint64_t* destinationSize,
                  uint32_t level) override;
    bool BeginStream(void**, uint32_t) override { return false; }
    void EndStream(void*) override {}
    bool CompressStream(void*, const void*, uint64_t*, void*, uint64_t*, bool) override { return false; }
};

class Lz4Decompressor : public IDecompressor
{
public:
    uint32_t GetCompressionType() override { return kCompressionLz4; }
    bool Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) override;
    bool BeginStream(void**, uint64_t) override { return false; }
    void EndStream(void*) override {}
    bool DecompressStream(void*, const void*, uint64_t*, void*, uint64_t*, bool) override { return false; }
};

// LZMA blocks: 5 property bytes, then the raw stream; the end mark is optional.
class LzmaDecompressor : public IDecompressor
{
public:
    uint32_t GetCompressionType() override { return kCompressionLzma; }
    bool Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize) override;
    bool BeginStream(void** state, uint64_t decodedSizeLimit) override;
    void EndStream(void* state) override;
    bool DecompressStream(void* state, const void* source, uint64_t* consumed, void* destination, uint64_t* produced,
                          bool final) override;
};

constexpr uint32_t kLzmaPropertiesSize = 5;

// The most bytes a block of a compression type can decode to from its stored size; a larger
// claimed size is a corrupt size field. LZ4 expands at most 255 times; an LZMA bit costs at
// least 0.022 bits and a 273-byte match at least 14 of them, so LZMA stays below 8192 times.
uint64_t GetMaxDecodedSize(uint32_t compressionType, uint64_t storedSize);
// The fewest stored bytes that can decode to decodedSize: the inverse of GetMaxDecodedSize.
uint64_t GetMinStoredSize(uint32_t compressionType, uint64_t decodedSize);

ICompressor* CreateCompressor(uint32_t compressionType, MemoryLabel label);
IDecompressor* CreateDecompressor(uint32_t compressionType, MemoryLabel label);
void DestroyCompressor(ICompressor* compressor, MemoryLabel label);
void DestroyDecompressor(IDecompressor* decompressor, MemoryLabel label);
