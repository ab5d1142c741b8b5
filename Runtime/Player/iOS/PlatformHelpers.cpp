/*
 * Answers questions about the machine: the system's name and version, the architecture and the
 * physical memory. The memory figure goes through two replaceable functions, a direct size query
 * first and a page count as the fallback. The answer is then kept with a known flag until another
 * source is installed. One mutex guards the source, the flag and the figure.
 */
#include "Runtime/Player/iOS/PlatformHelpers.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "Host/UIKit/Screen.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
bool SystemMemorySize(uint64_t& bytes)
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 when it has no answer, which the unsigned casts below would turn into a
    // huge size.
    if (pages <= 0 || pageSize <= 0)
        return false;
    bytes = uint64_t(pages) * uint64_t(pageSize);
    return true;
}

// The kernel's totals in pages of its memory unit: free, and the rest counted as in use.
bool SystemPageStatistics(VirtualMemoryPages& pages)
{
    struct sysinfo info = {};
    if (sysinfo(&info) != 0 || info.mem_unit == 0)
        return false;
    pages.freePages = info.freeram;
    // Buffers are taken out here because they are reported as inactive, so the sum stays at
    // totalram: 1000 total, 300 free and 100 buffered give 600 active.
    pages.activePages = info.totalram - info.freeram - info.bufferram;
    pages.inactivePages = info.bufferram;
    pages.wiredPages = 0;
    pages.pageSize = info.mem_unit;
    return true;
}

std::mutex g_MemoryMutex;
PhysicalMemorySource g_MemorySource{&SystemMemorySize, &SystemPageStatistics};
bool g_MemoryKnown = false;
int32_t g_MemoryMB = 0;
} // namespace

std::string GetOperatingSystemDescription()
{
    const uikit::Device& device = uikit::Device::Current();
    return device.systemName + " " + device.systemVersion;
}

std::string GetProcessorArchitectureName()
{
    struct utsname names = {};
    if (uname(&names) != 0 || names.machine[0] == '\0')
        return "UNKNOWN";
    return names.machine;
}

int32_t GetProcessorFrequencyMHz()
{
    return 0;
}

int32_t GetPhysicalMemoryMB()
{
    // Held during the query as well, so threads that arrive together wait for the first one's
    // answer instead of asking again.
    std::lock_guard<std::mutex> lock(g_MemoryMutex);
    if (g_MemoryKnown)
        return g_MemoryMB;
    constexpr uint64_t kMiB = 1048576;
    uint64_t bytes = 0;
    VirtualMemoryPages pages;
    if (g_MemorySource.memorySize(bytes))
        g_MemoryMB = int32_t(bytes / kMiB);
    else if (g_MemorySource.pageStatistics(pages))
        g_MemoryMB = int32_t((pages.freePages + pages.activePages + pages.inactivePages + pages.wiredPages) *
                             pages.pageSize / kMiB);
    else
        g_MemoryMB = 0;
    // Set after a failure too: a 0 is kept and the system is not asked again.
    g_MemoryKnown = true;
    return g_MemoryMB;
}

void SleepTenMilliseconds()
{
    Thread::Sleep(0.01);
}

void SetPhysicalMemorySourceForTests(const PhysicalMemorySource& source)
{
    std::lock_guard<std::mutex> lock(g_MemoryMutex);
    g_MemorySource.memorySize = source.memorySize ? source.memorySize : &SystemMemorySize;
    g_MemorySource.pageStatistics = source.pageStatistics ? source.pageStatistics : &SystemPageStatistics;
    g_MemoryKnown = false;
}
