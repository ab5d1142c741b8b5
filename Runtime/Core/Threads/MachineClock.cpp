#include "Runtime/Core/Threads/MachineClock.h"

#include <atomic>
#include <ctime>
#include <limits>

namespace
{
// CLOCK_MONOTONIC counts nanoseconds, so its ticks need no scaling.
class SystemClock final : public MachineClock
{
public:
    uint64_t GetAbsoluteTicks() override
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
    }
    MachineTimebase GetTimebase() override { return {1, 1}; }
};

SystemClock g_SystemClock;
std::atomic<MachineClock*> g_Clock{&g_SystemClock};

// numerator << 32 | denominator; 0 until the timebase was asked for (a timebase of 0/0 is
// simply asked for again, and answers 0 either way).
std::atomic<uint64_t> g_PackedTimebase{0};

constexpr uint64_t kStartUnknown = std::numeric_limits<uint64_t>::max();
std::atomic<uint64_t> g_StartTicks{kStartUnknown};

MachineTimebase GetCachedTimebase()
{
    uint64_t packed = g_PackedTimebase.load(std::memory_order_relaxed);
    if (packed == 0)
    {
        const MachineTimebase timebase = GetMachineClock().GetTimebase();
        packed = uint64_t(timebase.numerator) << 32 | timebase.denominator;
        g_PackedTimebase.store(packed, std::memory_order_relaxed);
    }
    return {uint32_t(packed >> 32), uint32_t(packed)};
}
} // namespace

void SetMachineClock(MachineClock* clock)
{
    g_Clock.store(clock ? clock : &g_SystemClock);
    g_PackedTimebase.store(0);
    g_StartTicks.store(kStartUnknown);
}

MachineClock& GetMachineClock()
{
    return *g_Clock.load(std::memory_order_acquire);
}

uint64_t TicksToNanoseconds(uint64_t ticks)
{
    const MachineTimebase timebase = GetCachedTimebase();
    if (timebase.denominator == 0)
        return 0;
    // 128-bit product: a large tick count times the numerator must not wrap.
    const unsigned __int128 nanoseconds = (unsigned __int128)ticks * timebase.numerator / timebase.denominator;
    return nanoseconds > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                               : uint64_t(nanoseconds);
}

double GetTimeSinceStartup()
{
    const uint64_t now = GetMachineClock().GetAbsoluteTicks();
    uint64_t start = kStartUnknown;
    // The first caller's reading becomes the start; a racing caller takes the winner's.
    if (g_StartTicks.compare_exchange_strong(start, now))
        start = now;
    if (now < start)
        return 0.0;
    return double(TicksToNanoseconds(now - start)) / 1e9;
}
