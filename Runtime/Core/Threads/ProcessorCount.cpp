#include "Runtime/Core/Threads/ProcessorCount.h"

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <unistd.h>

namespace
{
std::atomic<int> g_ProcessorCountOverride{0};
}

int GetProcessorCount()
{
    const int override = g_ProcessorCountOverride.load(std::memory_order_relaxed);
    if (override > 0)
        return override;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

int GetUsableProcessorCount()
{
    const int processors = GetProcessorCount();
    if (g_ProcessorCountOverride.load(std::memory_order_relaxed) > 0)
        return processors;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return processors;
    return std::clamp(CPU_COUNT(&allowed), 1, processors);
}

void SetProcessorCountOverride(int count)
{
    g_ProcessorCountOverride.store(count > 0 ? count : 0, std::memory_order_relaxed);
}
