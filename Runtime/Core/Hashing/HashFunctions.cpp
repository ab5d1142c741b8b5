/*
 * Computes three independent hashes, one over a zero-terminated text and two over a byte range
 * with a seed. The two Murmur functions consume whole words first, then the leftover bytes, and
 * end with shifts and multiplications that spread the bits.
 */
#include "Runtime/Core/Hashing/HashFunctions.h"

#include <cstring>

namespace
{
uint32_t ReadUInt32(const unsigned char* bytes)
{
    uint32_t value;
    // Copying instead of casting the pointer allows any alignment; the value takes the byte order
    // of the host.
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

uint64_t ReadUInt64(const unsigned char* bytes)
{
    uint64_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

constexpr uint32_t kMurmur2Multiplier = 0x5bd1e995u;
constexpr int kMurmur2Shift = 24;

void MurmurMix(uint32_t& h, uint32_t k)
{
    k *= kMurmur2Multiplier;
    k ^= k >> kMurmur2Shift;
    k *= kMurmur2Multiplier;
    h *= kMurmur2Multiplier;
    h ^= k;
}
} // namespace

uint32_t HashStringFNV(const char* text)
{
    uint32_t h = 0x811C9DC5u;
    for (const char* p = text; *p != '\0'; ++p)
        h = (h ^ uint32_t(int32_t(static_cast<signed char>(*p)))) * 16777619u;
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}

uint32_t MurmurHash2A(const void* data, uint32_t length, uint32_t seed)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint32_t h = seed;
    uint32_t remaining = length;
    for (; remaining >= 4; remaining -= 4, bytes += 4)
        MurmurMix(h, ReadUInt32(bytes));

    uint32_t tail = 0;
    switch (remaining)
    {
    case 3:
        tail ^= uint32_t(bytes[2]) << 16;
        [[fallthrough]];
    case 2:
        tail ^= uint32_t(bytes[1]) << 8;
        [[fallthrough]];
    case 1:
        tail ^= bytes[0];
        break;
    default:
        break;
    }
    // Runs even when no bytes are left over and the tail is zero, so a 4-byte input is mixed three
    // times: word, tail, length.
    MurmurMix(h, tail);
    MurmurMix(h, length);

    h ^= h >> 13;
    h *= kMurmur2Multiplier;
    h ^= h >> 15;
    return h;
}

uint64_t MurmurHash64A(const void* data, int32_t length, uint64_t seed)
{
    constexpr uint64_t m = 0xc6a4a7935bd1e995ull;
    constexpr int r = 47;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // A negative length reads no bytes, yet its sign-extended value still goes into the starting
    // state below.
    const uint64_t byteCount = length > 0 ? uint64_t(length) : 0;

    uint64_t h = seed ^ (uint64_t(int64_t(length)) * m);
    const unsigned char* end = bytes + (byteCount / 8) * 8;
    for (; bytes != end; bytes += 8)
    {
        uint64_t k = ReadUInt64(bytes);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }

    const uint64_t tailLength = byteCount & 7;
    // Unlike in MurmurHash2A, the tail step is skipped entirely when the length is a multiple of
    // eight.
    if (tailLength != 0)
    {
        for (uint64_t i = 0; i < tailLength; ++i)
            h ^= uint64_t(bytes[i]) << (8 * i);
        h *= m;
    }

    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}
