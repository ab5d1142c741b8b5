#pragma once
// Test support: a run-loop clock that moves only when the test advances it or when the loop
// waits: a wait jumps straight to its deadline, so RunFor steps through the timers without
// sleeping.
#include "Host/UIKit/RunLoop.h"
#include "Testing/FakeClock.h"

namespace uikit
{

class TestRunLoopClock : public RunLoopClock
{
public:
    double Now() const override { return m_Clock.Now(); }
    void WaitUntil(std::unique_lock<std::mutex>&, std::condition_variable&, double deadline) override
    {
        if (deadline > m_Clock.Now())
            m_Clock.Set(deadline);
    }
    void Advance(double seconds) { m_Clock.Advance(seconds); }

private:
    FakeClock m_Clock;
};

} // namespace uikit
