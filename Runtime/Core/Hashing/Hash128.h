#pragma once
// The engine's 128-bit hash: two 64-bit halves, each little-endian in memory, so the value is
// the same 16 bytes on every host and in data files. ComputeHash128 is SpookyHash version 2
// (128-bit form); several fields are hashed into one value by calling it once per field with
// the same two halves, starting from zero.
#include <cstddef>
#include <cstdint>
#include <string>

struct Hash128
{
    uint64_t u64[2] = {0, 0};

    bool operator==(const Hash128&) const = default;
    bool IsValid() const { return u64[0] != 0 || u64[1] != 0; }
};
static_assert(sizeof(Hash128) == 16);

// The key order of hash sets and maps: the two halves compared as unsigned numbers, the first
// half first.
inline bool Hash128Less(const Hash128& a, const Hash128& b)
{
    return a.u64[0] < b.u64[0] || (a.u64[0] == b.u64[0] && a.u64[1] < b.u64[1]);
}

// hash1 and hash2 are the two seeds on entry and the two result halves on exit.
void ComputeHash128(const void* data, size_t length, uint64_t& hash1, uint64_t& hash2);
void ComputeHash128(const void* data, size_t length, Hash128& hash);

// 32 lower-case hex digits, two per byte in memory order.
std::string Hash128ToString(const Hash128& hash);
// The script layer's view of a hash: four 32-bit words, each little-endian, in order.
std::string Hash128WordsToString(uint32_t word0, uint32_t word1, uint32_t word2, uint32_t word3);
