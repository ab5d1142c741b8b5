#pragma once
// A stand-in for the time manager's clocks for tests below the player, which holds the real one:
// four settable values that the engine reads through ITimeClocks. Installed as the engine's clocks while it lives.
#include <cstdint>

#include "Runtime/Core/Behaviours/TimeClocks.h"

class TimeManagerStandIn : public ITimeClocks
{
public:
    TimeManagerStandIn() { SetTimeClocks(this); }
    ~TimeManagerStandIn() override { SetTimeClocks(nullptr); }
    TimeManagerStandIn(const TimeManagerStandIn&) = delete;
    TimeManagerStandIn& operator=(const TimeManagerStandIn&) = delete;

    double GetFixedStepTime() const override { return fixedTime; }
    double GetFrameClockTime() const override { return frameTime; }
    double GetCurTime() const override { return insideFixedStep ? fixedTime : frameTime; }
    int32_t GetFrameCount() const override { return frameCount; }

    double fixedTime = 0.0;
    double frameTime = 0.0;
    // The current time reads the fixed-step clock while set.
    bool insideFixedStep = false;
    int32_t frameCount = 0;
};
