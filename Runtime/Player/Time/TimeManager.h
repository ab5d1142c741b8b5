#pragma once
// The engine's clocks: the frame clock scripts read as time and delta time, the fixed-step
// clock of physics and fixed updates, real time since start-up, the frame counter and the time
// scale. The player loop advances it once a frame (Update) and runs fixed steps while
// StepFixedTime answers true. The process clock underneath is GetTimeSinceStartup, read through
// the machine-clock seam, so tests drive it with a fake clock.
#include <cstdint>

#include "Runtime/Core/GameManagers/GameManager.h"

class TimeManager : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(TimeManager, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr float kDefaultFixedTimestep = 0.02f;
    static constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
    // The nominal step of a frame that follows an interruption (pause, focus, scene load).
    static constexpr float kInterruptedTimestep = 0.02f;

    // One clock: its time, the time before the last advance and four derived floats.
    struct TimeBlock
    {
        double time = 0;
        double previousTime = 0;
        float deltaTime = 0;
        float smoothDeltaTime = 0;
        float smoothingWeight = 0;
        float inverseDeltaTime = 0;
    };

    TimeManager(MemoryLabel label, ObjectCreationMode mode);

    // After loading: the fixed block's copy of the fixed delta and its inverse.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // "Fixed Timestep" within 0.0001..10, the maximum step at least the fixed step.
    void CheckConsistency() override;
    void Reset() override;

    // Every clock and count to 0; with play the frame delta is 0.02 (inverse 50). The next
    // Update leaves the clocks where they are and the first fixed step runs at fixed time 0.
    void ResetTime(bool play);
    // One frame advance.
    void Update();
    // One fixed step when one is due; false (and the frame clock active again) when none is.
    bool StepFixedTime();
    // The next advance uses the nominal step instead of the real gap.
    void MarkTimeInterrupted() { m_Interrupted = true; }
    void RestartAfterSceneLoad();
    // The fixed-step clock restarts at the frame clock's time: the next fixed step comes one fixed
    // delta after this frame's time, whatever phase the two clocks had.
    void AlignFixedTimeToFrameTime();

    // What the script layer reads: the active block (the fixed block during a fixed step).
    double GetCurTime() const { return m_ActiveTime.time; }
    double GetTimeSinceLevelLoad() const { return m_ActiveTime.time + m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.inverseDeltaTime; }
    double GetUnscaledTime() const { return m_UnscaledTime; }
    double GetUnscaledDeltaTime() const { return m_UnscaledDeltaTime; }
    int32_t GetFrameCount() const { return m_FrameCount; }
    int32_t GetRenderFrameCount() const { return m_RenderFrameCount; }
    double GetRealtimeSinceStartup() const;

    const TimeBlock& GetFrameTime() const { return m_FrameTime; }
    const TimeBlock& GetFixedTime() const { return m_FixedTime; }
    bool IsInsideFixedStep() const { return m_InsideFixedStep; }

    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    // Takes effect at once; out-of-range values are corrected as after loading.
    void SetFixedDeltaTime(float seconds);
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    void SetMaximumDeltaTime(float seconds);
    float GetTimeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale; }

    // Written by the player loop's frame-rate step; -1 until then.
    int32_t GetVSyncFrameRate() const { return m_VSyncFrameRate; }
    void SetVSyncFrameRate(int32_t rate) { m_VSyncFrameRate = rate; }

protected:
    ~TimeManager() override = default;

private:
    void UpdateFixedDerivedValues();

    TimeBlock m_FixedTime;
    TimeBlock m_FrameTime;
    TimeBlock m_ActiveTime;
    float m_MaximumTimestep = kDefaultMaximumTimestep;
    float m_TimeScale = 1.0f;

    bool m_FirstFrame = true;
    bool m_Interrupted = true;
    bool m_FirstFixedStep = true;
    bool m_InsideFixedStep = false;

    int32_t m_FrameCount = 0;
    int32_t m_RenderFrameCount = 0;
    double m_ZeroTime = 0;
    double m_StartupTime = 0;
    double m_LevelLoadOffset = 0;
    double m_UnscaledTime = 0;
    double m_UnscaledDeltaTime = 0;
    int32_t m_VSyncFrameRate = -1;
};

// The manager of slot 7. GetTimeManager is for callers that run after the global managers are
// loaded; GetTimeManagerPtr answers null before.
TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();
