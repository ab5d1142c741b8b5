/*
 * Calls a target once per due frame, driven by a run loop's repeating timer or by direct ticks. A
 * change of interval or run loop removes the old timer before adding the new one, so a link holds
 * at most one.
 */
#include "Host/EAGL/DisplayLink.h"

#include <utility>

DisplayLink::DisplayLink(Target target) : m_Target(std::move(target))
{
}

DisplayLink::~DisplayLink()
{
    Unschedule();
}

void DisplayLink::SetFrameInterval(int32_t interval)
{
    const int32_t clamped = interval < 1 ? 1 : interval;
    if (clamped == m_FrameInterval)
        return;
    m_FrameInterval = clamped;
    if (m_RunLoop)
    {
        Unschedule();
        Schedule();
    }
}

void DisplayLink::AddToRunLoop(DisplayLinkTimerSource& runLoop)
{
    if (!m_Valid)
        return;
    Unschedule();
    m_RunLoop = &runLoop;
    Schedule();
}

void DisplayLink::Invalidate()
{
    Unschedule();
    m_RunLoop = nullptr;
    m_Valid = false;
}

bool DisplayLink::Tick(double timestamp)
{
    if (!m_Valid || m_Paused || m_InsideTarget || !m_Target)
        return false;
    m_Timestamp = timestamp;
    ++m_FrameCount;
    m_InsideTarget = true;
    m_Target(*this);
    m_InsideTarget = false;
    return true;
}

void DisplayLink::Schedule()
{
    // The timer's function captures this, so the timer must be gone before the link is; the
    // destructor sees to that.
    m_Timer = m_RunLoop->AddRepeatingTimer(GetDuration(), [this](double fireTime) { Tick(fireTime); });
}

void DisplayLink::Unschedule()
{
    if (m_RunLoop && m_Timer)
        m_RunLoop->RemoveTimer(*m_Timer);
    m_Timer.reset();
}
