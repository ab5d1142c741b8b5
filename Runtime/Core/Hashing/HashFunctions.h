#pragma once
// Small stateless hashes of names and keys. None allocates; all read unaligned input.
#include <cstdint>

// 32-bit FNV-1 variant with a final avalanche; bytes are widened as signed values, so texts
// with bytes above 0x7F hash as the stored names expect.
uint32_t HashStringFNV(const char* text);

// The published MurmurHash2A (32-bit, multiplier 0x5bd1e995, shift 24).
uint32_t MurmurHash2A(const void* data, uint32_t length, uint32_t seed);

// The published MurmurHash64A (multiplier 0xc6a4a7935bd1e995, shift 47).
uint64_t MurmurHash64A(const void* data, int32_t length, uint64_t seed);
