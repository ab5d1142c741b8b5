/*
 * Forwards display-link timers to the run loop, whose ids are handed back unchanged for
 * cancelling.
 */
#include "Classes/RunLoopTimerSource.h"

#include <utility>

uint64_t RunLoopTimerSource::AddRepeatingTimer(double intervalSeconds, std::function<void(double fireTime)> fire)
{
    // The callback holds `this`, so the source must outlive its timers.
    return m_RunLoop.ScheduleTimer(intervalSeconds, [this, fire = std::move(fire)] { fire(m_RunLoop.Now()); });
}

void RunLoopTimerSource::RemoveTimer(uint64_t timer)
{
    m_RunLoop.Cancel(timer);
}

RunLoopTimerSource& RunLoopTimerSource::Main()
{
    static RunLoopTimerSource source(uikit::RunLoop::Main());
    return source;
}
