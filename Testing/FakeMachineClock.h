#pragma once
// The machine clock driven by a FakeClock: while it lives every engine reading of machine ticks
// (elapsed milliseconds, time since start-up) follows the fake clock, one tick a nanosecond.
#include <cmath>

#include "Runtime/Core/Threads/MachineClock.h"
#include "Testing/FakeClock.h"

class FakeMachineClock : public MachineClock
{
public:
    explicit FakeMachineClock(const FakeClock& clock) : m_Clock(clock) { SetMachineClock(this); }
    ~FakeMachineClock() override { SetMachineClock(nullptr); }
    FakeMachineClock(const FakeMachineClock&) = delete;
    FakeMachineClock& operator=(const FakeMachineClock&) = delete;

    uint64_t GetAbsoluteTicks() override { return uint64_t(std::llround(m_Clock.Now() * 1e9)); }
    MachineTimebase GetTimebase() override { return {1, 1}; }

private:
    const FakeClock& m_Clock;
};
