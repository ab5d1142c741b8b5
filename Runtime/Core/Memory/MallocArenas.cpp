/*
 * Derives the malloc arena limit from the usable processor count, clamped so that 0 gives 1 and
 * 256 gives 8.
 */
#include "Runtime/Core/Memory/MallocArenas.h"

#include <malloc.h>

#include <algorithm>

#include "Runtime/Core/Threads/ProcessorCount.h"

int32_t GetMallocArenaCap(int32_t processorCount)
{
    return std::clamp(processorCount, int32_t(1), kMaxMallocArenas);
}

bool CapMallocArenas()
{
    return mallopt(M_ARENA_MAX, GetMallocArenaCap(GetUsableProcessorCount())) == 1;
}
