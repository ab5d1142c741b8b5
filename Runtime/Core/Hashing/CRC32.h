#pragma once
// The standard CRC-32 (reflected polynomial 0xEDB88320) as a running register: start with
// InitCRC32, feed bytes with UpdateCRC32 in any number of pieces, and take the final value
// with FinishCRC32. The register is kept pre-inverted, so the pieces can be fed from anywhere.
#include <cstddef>
#include <cstdint>

inline uint32_t InitCRC32()
{
    return 0xFFFFFFFFu;
}

uint32_t UpdateCRC32(uint32_t crcRegister, const void* bytes, size_t length);

inline uint32_t FinishCRC32(uint32_t crcRegister)
{
    return ~crcRegister;
}

// The CRC-32 of one byte range.
inline uint32_t ComputeCRC32(const void* bytes, size_t length)
{
    return FinishCRC32(UpdateCRC32(InitCRC32(), bytes, length));
}
