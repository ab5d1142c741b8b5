#pragma once
// System facts the hardware report and the graphics devices ask for, and a fixed short sleep.
#include <cstdint>
#include <string>

// "<system name> <system version>".
std::string GetOperatingSystemDescription();
// The processor architecture the process runs on ("UNKNOWN" when the system gives none).
std::string GetProcessorArchitectureName();
// The platform reports no processor frequency.
int32_t GetProcessorFrequencyMHz();
// Physical memory in MiB, asked of the system once per process: its memory size, else the sum
// of the free, active, inactive and wired pages times the page size; 0 when both fail.
int32_t GetPhysicalMemoryMB();
// The loading queue's poll interval of its synchronous wait.
void SleepTenMilliseconds();

// Where the memory figures come from; tests install their own and forget the cached answer.
struct VirtualMemoryPages
{
    uint64_t freePages = 0;
    uint64_t activePages = 0;
    uint64_t inactivePages = 0;
    uint64_t wiredPages = 0;
    uint64_t pageSize = 0;
};
struct PhysicalMemorySource
{
    bool (*memorySize)(uint64_t& bytes) = nullptr;
    bool (*pageStatistics)(VirtualMemoryPages& pages) = nullptr;
};
// A source with null members restores the system's.
void SetPhysicalMemorySourceForTests(const PhysicalMemorySource& source);
