#pragma once
// The engine's clocks as the code below the player loop reads them (the delayed calls). The
// time manager (manager slot 7) installs an implementation while it lives (its GetCurTime and
// GetFrameCount answer the same questions); with none installed every clock reads 0 and the
// frame count 0.
#include <cstdint>

class ITimeClocks
{
public:
    virtual ~ITimeClocks() = default;
    // The fixed-step clock, seconds.
    virtual double GetFixedStepTime() const = 0;
    // The frame clock, seconds.
    virtual double GetFrameClockTime() const = 0;
    // The fixed-step clock while a fixed step runs, else the frame clock.
    virtual double GetCurTime() const = 0;
    // Incremented once per frame by the time manager's update.
    virtual int32_t GetFrameCount() const = 0;
};

// Null uninstalls. Main thread only.
void SetTimeClocks(const ITimeClocks* clocks);
// The installed clocks, or ones that always read 0.
const ITimeClocks& GetTimeClocks();
