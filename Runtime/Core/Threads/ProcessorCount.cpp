#include "Runtime/Core/Threads/ProcessorCount.h"

#include <atomic>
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

void SetProcessorCountOverride(int count)
{
    g_ProcessorCountOverride.store(count > 0 ? count : 0, std::memory_order_relaxed);
}
