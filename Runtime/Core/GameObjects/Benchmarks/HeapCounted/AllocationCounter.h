#pragma once
// Counts the heap allocations of this benchmark executable: malloc, calloc, realloc and the
// aligned forms are wrapped around the C library's own, and every call adds one. Read it
// before and after the measured loop.
#include <cstdint>

uint64_t GetHeapAllocationCount();
// The allocations of 1 KiB or more among them.
uint64_t GetLargeHeapAllocationCount();
