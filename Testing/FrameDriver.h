#pragma once
// Runs frames the way the player loop orders its delayed-call runs and behaviour managers, for
// the tests of modules below the player, which holds the loop itself: the time step, the frame-start calls (mask 4), each due
// fixed step (fixed updates, then the fixed-step calls, mask 1), Update then its calls (mask 2),
// LateUpdate then the calls again (mask 2), the late update list, and the end-of-frame calls
// (mask 32). It makes the delayed-call manager (slot 8) and owns the clocks while it lives; the
// behaviour managers come from the object model's class initialisers.
#include <cstdint>

#include "Testing/TimeManagerStandIn.h"

class FrameDriver
{
public:
    explicit FrameDriver(double fixedDeltaSeconds = 0.02);
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // Advances the frame count and the frame clock, then runs one frame.
    void RunFrame(double deltaSeconds = 0.02);

    TimeManagerStandIn& GetTime() { return m_Time; }

private:
    TimeManagerStandIn m_Time;
    double m_FixedDelta;
};
