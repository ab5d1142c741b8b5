/*
 * Turns machine-clock readings into the frame, fixed-step and unscaled times the engine runs on.
 * Update works out a new frame time, and StepFixedTime then moves the fixed clock towards it, one
 * step per call, until it answers false. Both copy their block into m_ActiveTime, which the time
 * getters read, so the same getter answers for a fixed step or for the frame. ResetTime and
 * RestartAfterSceneLoad raise flags that later advances consume.
 */
#include "Runtime/Player/Time/TimeManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Player/Time/FrameStep.h"

namespace
{
constexpr float kMinimumFixedTimestep = 0.0001f;
constexpr float kMaximumFixedTimestep = 10.0f;
// A frame gap below this counts as this much, so time always moves while the scale is not 0.
constexpr double kMinimumFrameStep = 0.00001;
constexpr float kMinimumInvertibleDelta = 0.00001f;
// Within this distance of 1 the frame time takes the elapsed time directly, without rounding the
// gap through float.
constexpr double kUnitScaleTolerance = 0.000001;
constexpr float kSmoothingRate = 0.2f;
// The longest fixed frame step taken: a larger one would skip what a frame should see.
constexpr double kMaximumFixedFrameStep = 1.0;

// Held outside the manager and untouched by ResetTime, so it stays in force until it is set again.
double s_FixedFrameStep = 0;
} // namespace

void SetFixedFrameStep(double seconds)
{
    // A value outside the range above 0 up to 1, NaN included, turns the fixed step off: 1.5 gives
    // 0.
    s_FixedFrameStep = seconds > 0 && seconds <= kMaximumFixedFrameStep ? seconds : 0;
}

double GetFixedFrameStep() { return s_FixedFrameStep; }

void AlignFixedStepClockToFrameClock()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->AlignFixedTimeToFrameTime();
}

TimeManager::TimeManager(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    UpdateFixedDerivedValues();
    // The player always runs in play mode.
    ResetTime(true);
}

// Has to run after a change of the fixed delta. It divides by the delta, so loaded or caller-given
// values must have passed CheckConsistency first.
void TimeManager::UpdateFixedDerivedValues()
{
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.inverseDeltaTime = 1.0f / m_FixedTime.deltaTime;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateFixedDerivedValues();
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_FixedTime.deltaTime = std::clamp(m_FixedTime.deltaTime, kMinimumFixedTimestep, kMaximumFixedTimestep);
    // Uses the delta clamped just above, so the order matters: a fixed step of 50 with a maximum
    // of 0.5 ends as 10 and 10.
    m_MaximumTimestep = std::max(m_MaximumTimestep, m_FixedTime.deltaTime);
}

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.deltaTime = kDefaultFixedTimestep;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    m_TimeScale = 1.0f;
    UpdateFixedDerivedValues();
}

void TimeManager::SetFixedDeltaTime(float seconds)
{
    m_FixedTime.deltaTime = seconds;
    CheckConsistency();
    UpdateFixedDerivedValues();
}

void TimeManager::SetMaximumDeltaTime(float seconds)
{
    m_MaximumTimestep = seconds;
    CheckConsistency();
}

void TimeManager::ResetTime(bool play)
{
    // The fixed delta is a setting, not clock state, so it is carried over the wipe of its block.
    const float fixedDelta = m_FixedTime.deltaTime;
    const float fixedDeltaCopy = m_FixedTime.smoothDeltaTime;
    m_FixedTime = TimeBlock{};
    m_FixedTime.deltaTime = fixedDelta;
    m_FixedTime.smoothDeltaTime = fixedDeltaCopy;
    m_FixedTime.inverseDeltaTime = 1.0f / fixedDelta;

    m_FrameTime = TimeBlock{};
    if (play)
    {
        m_FrameTime.deltaTime = kInterruptedTimestep;
        m_FrameTime.inverseDeltaTime = 1.0f / kInterruptedTimestep;
    }
    m_ActiveTime = m_FrameTime;

    m_FrameCount = 0;
    m_RenderFrameCount = 0;
    m_LevelLoadOffset = 0;
    m_UnscaledTime = 0;
    m_UnscaledDeltaTime = 0;
    m_FirstFrame = true;
    m_Interrupted = true;
    m_FirstFixedStep = true;
    m_InsideFixedStep = false;
    m_ZeroTime = GetTimeSinceStartup();
    m_StartupTime = m_ZeroTime;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double now = GetTimeSinceStartup();
    const double unscaledTime = now - m_StartupTime;
    m_UnscaledDeltaTime = unscaledTime - m_UnscaledTime;
    m_UnscaledTime = unscaledTime;

    // The counters and the unscaled clock have already moved; the frame clock waits one call.
    // m_Interrupted stays set, so without a fixed frame step the next advance is nominal.
    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    const double previous = m_FrameTime.time;
    double next;
    if (s_FixedFrameStep > 0)
        next = previous + double(m_TimeScale) * s_FixedFrameStep;
    else if (m_Interrupted)
        next = previous + double(m_TimeScale * kInterruptedTimestep);
    else
    {
        // m_ZeroTime is the machine time at which the frame clock would read 0, so gap is the real
        // time since the last advance: origin 100, frame time 5 and now 105.016 give elapsed 5.016
        // and gap 0.016.
        const double elapsed = now - m_ZeroTime;
        const double gap = elapsed - previous;
        if (gap > double(m_MaximumTimestep))
            next = previous + double(m_TimeScale * m_MaximumTimestep);
        else if (gap < kMinimumFrameStep)
            next = previous + double(m_TimeScale) * kMinimumFrameStep;
        else if (std::fabs(double(m_TimeScale) - 1.0) <= kUnitScaleTolerance)
            next = elapsed;
        else
            next = previous + double(m_TimeScale * float(gap));
    }

    m_FrameTime.previousTime = previous;
    m_FrameTime.time = next;
    m_FrameTime.deltaTime = float(next - previous);
    // A frame clock that stands still, as at time scale 0, gets an inverse of 1 instead of a
    // division by zero.
    m_FrameTime.inverseDeltaTime =
        m_FrameTime.deltaTime > kMinimumInvertibleDelta ? 1.0f / m_FrameTime.deltaTime : 1.0f;

    // From 0 the weight grows to 0.2, then 0.36, and on towards 1, so the newest delta's share
    // starts at 1, drops to about 0.56 and settles near 0.2.
    m_FrameTime.smoothingWeight = m_FrameTime.smoothingWeight * (1.0f - kSmoothingRate) + kSmoothingRate;
    const float newShare = kSmoothingRate / m_FrameTime.smoothingWeight;
    m_FrameTime.smoothDeltaTime = (1.0f - newShare) * m_FrameTime.smoothDeltaTime + newShare * m_FrameTime.deltaTime;

    m_ActiveTime = m_FrameTime;
    // Clamping, scaling and interruptions move the origin instead of piling up as a lag.
    m_ZeroTime = now - next;

    // With the weight back at 0 the next frame's share is 1, so the nominal step leaves no trace
    // in the smoothed delta.
    if (m_Interrupted)
    {
        m_Interrupted = false;
        m_FrameTime.smoothingWeight = 0;
    }
}

// The first step after a reset runs at the present fixed time without advancing it, even if no
// full delta has passed. Later steps need fixed time plus delta to be within the frame time: at
// frame time 0.07 and delta 0.02 they run at 0.02, 0.04 and 0.06, and 0.08 ends the loop.
bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.time + double(m_FixedTime.deltaTime);
    if (next > m_FrameTime.time)
    {
        if (!m_FirstFixedStep)
        {
            m_ActiveTime = m_FrameTime;
            m_InsideFixedStep = false;
            return false;
        }
        m_FixedTime.previousTime = m_FixedTime.time;
    }
    else
    {
        m_FixedTime.previousTime = m_FixedTime.time;
        if (!m_FirstFixedStep)
            m_FixedTime.time = next;
    }
    m_ActiveTime = m_FixedTime;
    m_InsideFixedStep = true;
    m_FirstFixedStep = false;
    return true;
}

void TimeManager::AlignFixedTimeToFrameTime()
{
    m_FixedTime.previousTime = m_FrameTime.time;
    m_FixedTime.time = m_FrameTime.time;
    // Left set, the flag would let a step run at once at the aligned time.
    m_FirstFixedStep = false;
}

void TimeManager::RestartAfterSceneLoad()
{
    // GetTimeSinceLevelLoad adds this offset while the frame time itself runs on: a load at 12
    // stores -12, so time 15 reads as 3.
    m_LevelLoadOffset = -m_FrameTime.time;
    m_FirstFrame = true;
    m_Interrupted = true;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return GetTimeSinceStartup() - m_StartupTime;
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerAt(kTimeManagerSlot));
}

TimeManager& GetTimeManager()
{
    return *GetTimeManagerPtr();
}
