/*
 * Steps the clocks, then runs the managers in a fixed order, with delayed calls between the
 * stages; the constructor installs the delayed-call manager that RunFrame uses, and the destructor
 * destroys it.
 */
#include "Testing/FrameDriver.h"

#include "Runtime/Core/Behaviours/BehaviourManager.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"

FrameDriver::FrameDriver(double fixedDeltaSeconds) : m_FixedDelta(fixedDeltaSeconds)
{
    SetManagerAt(kDelayedCallManagerSlot, CreateObject<DelayedCallManager>(kMemManager));
}

FrameDriver::~FrameDriver()
{
    Object::DestroySingle(GetManagerAt(kDelayedCallManagerSlot));
}

void FrameDriver::RunFrame(double deltaSeconds)
{
    DelayedCallManager& delayedCalls = GetDelayedCallManager();
    ++m_Time.frameCount;
    m_Time.frameTime += deltaSeconds;
    delayedCalls.Update(kCallAtFrameStart);

    // Time short of a full step carries over: from zero, a 0.05 frame with 0.02 steps runs two and
    // leaves 0.01. The step must be positive, or the loop would not end.
    while (m_Time.fixedTime + m_FixedDelta <= m_Time.frameTime)
    {
        m_Time.fixedTime += m_FixedDelta;
        m_Time.insideFixedStep = true;
        GetFixedBehaviourManager().Update();
        delayedCalls.Update(kCallInFixedStep);
        m_Time.insideFixedStep = false;
    }

    GetBehaviourManager().Update();
    delayedCalls.Update(kCallInFrame);
    GetLateBehaviourManager().Update();
    delayedCalls.Update(kCallInFrame);
    GetUpdateManager().Update();
    delayedCalls.Update(kCallAtEndOfFrame);
}
