#pragma once
// The two paths of SpookyHash version 2 behind ComputeHash128. The short path is meant for
// inputs below kSpookyShortLimit bytes and the long path for the rest; ComputeHash128 picks
// the path, these are exposed so the choice itself can be checked.
#include <cstddef>
#include <cstdint>

constexpr size_t kSpookyShortLimit = 192;

void SpookyHashShort(const unsigned char* bytes, size_t length, uint64_t& hash1, uint64_t& hash2);
void SpookyHashLong(const unsigned char* bytes, size_t length, uint64_t& hash1, uint64_t& hash2);
