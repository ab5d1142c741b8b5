#pragma once
// The header of a procedural material's cache file, little-endian: signature 0xF0000D01, the
// image's width and height (16 bits), kit pixel format, channel order and level count (0: the
// full chain), a reserved byte, then the compressed size C and the pixel size U (32 bits);
// C bytes of one LZ4 block follow.
//
// The cache (ProceduralMaterialCache.cpp: ProceduralMaterialData::GetCacheFolder, ReadCacheFile,
// WriteCacheFile, LoadCachedOutputs, SaveCachedOutputs): in loading modes 4 and 5 the generated
// images live in a download-cache folder named by the hash's 16 bytes as decimals, one "<package
// UID>.cache" per output with a texture: signature 0xF0000D01, width, height, kit format, channel
// order, level count, 0, C, U, then one LZ4 block. A file is used only when its length is C + 20,
// its sides are not 0, its kit format is known, its level count fits the chain, U is the output
// format's chain size and C is within the LZ4 bound of U (U at most 255 C + 16, so nothing large is
// allocated for a small file), and the block decodes to exactly U bytes; otherwise it is deleted
// and dropped from the folder's "__info" list, which keeps only paths of files directly in the
// folder. Nothing is read or written after flag 0x20000, nothing written after 0x10000 (set by the
// first save); a file already there for a texture with content (state 3 or 4) is left; no room
// under the cache's limit writes nothing, silently; an empty list deletes the folder. Checked by an
// independent reader (Testing/procedural_cache_file.py, python3-lz4) and fuzzed
// (procedural_cache_file).
#include <cstdint>
#include <cstring>

constexpr uint32_t kProceduralCacheSignature = 0xF0000D01u;
constexpr uint32_t kProceduralCacheHeaderSize = 20;

struct ProceduralCacheHeader
{
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixelFormat = 0;
    uint8_t channelOrder = 0;
    uint8_t levelCount = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
};

// The kit's pixel formats (8- and 16-bit channels) and the output formats it converts into.
inline bool IsKnownKitPixelFormat(uint32_t format)
{
    switch (format)
    {
    case 0: case 8: case 12: case 16: case 24: case 28:
    case 1: case 7: case 11: case 17:
        return true;
    default:
        return false;
    }
}

// False for another signature or a size of 0.
inline bool ParseProceduralCacheHeader(const uint8_t* bytes, ProceduralCacheHeader& header)
{
    uint32_t signature;
    std::memcpy(&signature, bytes, 4);
    std::memcpy(&header.width, bytes + 4, 2);
    std::memcpy(&header.height, bytes + 6, 2);
    header.pixelFormat = bytes[8];
    header.channelOrder = bytes[9];
    header.levelCount = bytes[10];
    std::memcpy(&header.compressedSize, bytes + 12, 4);
    std::memcpy(&header.uncompressedSize, bytes + 16, 4);
    return signature == kProceduralCacheSignature && header.compressedSize != 0 && header.uncompressedSize != 0;
}

inline void WriteProceduralCacheHeader(const ProceduralCacheHeader& header, uint8_t* bytes)
{
    std::memcpy(bytes, &kProceduralCacheSignature, 4);
    std::memcpy(bytes + 4, &header.width, 2);
    std::memcpy(bytes + 6, &header.height, 2);
    bytes[8] = header.pixelFormat;
    bytes[9] = header.channelOrder;
    bytes[10] = header.levelCount;
    bytes[11] = 0;
    std::memcpy(bytes + 12, &header.compressedSize, 4);
    std::memcpy(bytes + 16, &header.uncompressedSize, 4);
}

// The pixel bytes the header's image must hold as an output of this engine texture format: 0 for
// a side of 0, an unknown kit format, more levels than the full chain or an invalid texture format.
uint64_t GetProceduralCachePixelSize(const ProceduralCacheHeader& header, int32_t textureFormat);
