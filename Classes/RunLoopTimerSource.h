#pragma once
// A run loop of our UIKit layer as the display link's timer source: each display-link timer is
// a repeating timer of the run loop, fired with the loop's clock time.
#include "Host/EAGL/DisplayLink.h"
#include "Host/UIKit/RunLoop.h"

class RunLoopTimerSource : public DisplayLinkTimerSource
{
public:
    explicit RunLoopTimerSource(uikit::RunLoop& runLoop) : m_RunLoop(runLoop) {}

    uint64_t AddRepeatingTimer(double intervalSeconds, std::function<void(double fireTime)> fire) override;
    void RemoveTimer(uint64_t timer) override;

    // The main run loop's source, for the process.
    static RunLoopTimerSource& Main();

private:
    uikit::RunLoop& m_RunLoop;
};
