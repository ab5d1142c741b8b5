#pragma once
// The machine's absolute clock: ticks, and the timebase ratio that turns ticks into
// nanoseconds. Every engine time reading goes through the installed clock, the system's
// monotonic clock unless a test installs its own, so timing code is deterministic in tests.
#include <cstdint>

struct MachineTimebase
{
    uint32_t numerator;
    uint32_t denominator;
};

class MachineClock
{
public:
    virtual ~MachineClock() = default;
    virtual uint64_t GetAbsoluteTicks() = 0;
    virtual MachineTimebase GetTimebase() = 0;
};

// Installs a clock (null restores the system clock). The cached timebase and the start of
// GetTimeSinceStartup are forgotten, so they are read from the new clock on next use. Install
// only while no other thread reads the clock.
void SetMachineClock(MachineClock* clock);
MachineClock& GetMachineClock();

// ticks x numerator / denominator, or 0 when the denominator is 0; the timebase is asked for
// once and kept.
uint64_t TicksToNanoseconds(uint64_t ticks);

// Seconds since the first call.
double GetTimeSinceStartup();
