/*
 * Picks the SpookyHash path by input length and turns 128-bit hashes into hexadecimal text.
 */
#include "Runtime/Core/Hashing/Hash128.h"

#include "Runtime/Core/Hashing/SpookyHash.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

void ComputeHash128(const void* data, size_t length, uint64_t& hash1, uint64_t& hash2)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (length < kSpookyShortLimit)
        SpookyHashShort(bytes, length, hash1, hash2);
    else
        SpookyHashLong(bytes, length, hash1, hash2);
}

void ComputeHash128(const void* data, size_t length, Hash128& hash)
{
    // The halves already in the hash act as the seeds and are then overwritten.
    ComputeHash128(data, length, hash.u64[0], hash.u64[1]);
}

std::string Hash128ToString(const Hash128& hash)
{
    return BytesToHexString(hash.u64, sizeof(hash.u64));
}

std::string Hash128WordsToString(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3)
{
    Hash128 hash;
    // The first word goes into the low half, which comes first in little-endian memory and so
    // prints first.
    hash.u64[0] = uint64_t(word0) | (uint64_t(word1) << 32);
    hash.u64[1] = uint64_t(word2) | (uint64_t(word3) << 32);
    return Hash128ToString(hash);
}
