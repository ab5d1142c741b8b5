#pragma once
// A timer in step with the screen: it calls its target once every frame interval, counted in
// screen refreshes of 1/60 s. On a run loop it fires from a repeating timer of the run loop;
// without one (tests, a host that paces itself) every `Tick` is one due frame. While paused,
// and while its own target runs, it delivers nothing.
#include <cstdint>
#include <functional>
#include <optional>

class DisplayLink;

// What a run loop offers a display link: repeating timers identified by a handle. The run
// loop calls the timer's function on its own thread with the time it fired at (seconds).
class DisplayLinkTimerSource
{
public:
    virtual ~DisplayLinkTimerSource() = default;
    virtual uint64_t AddRepeatingTimer(double intervalSeconds, std::function<void(double fireTime)> fire) = 0;
    virtual void RemoveTimer(uint64_t timer) = 0;
};

class DisplayLink
{
public:
    static constexpr double kRefreshPeriod = 1.0 / 60.0;

    using Target = std::function<void(DisplayLink&)>;
    explicit DisplayLink(Target target);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // Screen refreshes between two frames; values below 1 count as 1. On a run loop the timer
    // is rescheduled at the new period.
    void SetFrameInterval(int32_t interval);
    int32_t GetFrameInterval() const { return m_FrameInterval; }
    // Seconds between two frames: the refresh period times the frame interval.
    double GetDuration() const { return kRefreshPeriod * m_FrameInterval; }

    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }

    // Schedules the link on the run loop (leaving the one it was on); one run loop at a time.
    void AddToRunLoop(DisplayLinkTimerSource& runLoop);
    // Removes the link from its run loop for good: no frame is delivered after this.
    void Invalidate();
    bool IsValid() const { return m_Valid; }

    // One due frame at the given time (seconds): calls the target unless paused, invalid or
    // already inside the target. Returns whether the target ran.
    bool Tick(double timestamp);
    // The time of the frame being delivered (or last delivered), and how many were delivered.
    double GetTimestamp() const { return m_Timestamp; }
    uint64_t GetFrameCount() const { return m_FrameCount; }

private:
    void Schedule();
    void Unschedule();

    Target m_Target;
    int32_t m_FrameInterval = 1;
    bool m_Paused = false;
    bool m_Valid = true;
    bool m_InsideTarget = false;
    double m_Timestamp = 0.0;
    uint64_t m_FrameCount = 0;
    DisplayLinkTimerSource* m_RunLoop = nullptr;
    std::optional<uint64_t> m_Timer;
};
