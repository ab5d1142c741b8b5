/*
 * Checks the display link both through direct ticks and on a run loop whose clock moves only when
 * a test advances it. The fake loop keeps its timers in a map by handle and fires them
 * synchronously, so frame counts are exact and a target may change the link or its timer in the
 * middle of a firing.
 */
#include "Host/EAGL/DisplayLink.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace
{
// A run loop on a fake clock: Advance fires every timer that comes due, in time order.
class FakeRunLoop final : public DisplayLinkTimerSource
{
public:
    uint64_t AddRepeatingTimer(double intervalSeconds, std::function<void(double)> fire) override
    {
        // The first firing comes one full interval after the timer is added, not at once.
        m_Timers[m_NextTimer] = {intervalSeconds, m_Now + intervalSeconds, std::move(fire)};
        return m_NextTimer++;
    }
    void RemoveTimer(uint64_t timer) override { m_Timers.erase(timer); }

    void Advance(double seconds)
    {
        const double end = m_Now + seconds;
        for (;;)
        {
            auto due = m_Timers.end();
            // Picks the earliest due timer, the lowest handle on a tie. The small tolerance lets a
            // firing time built by repeated addition still count when rounding puts it just past
            // the end, such as the 30th step of 2/60 s in a 1 s advance.
            for (auto it = m_Timers.begin(); it != m_Timers.end(); ++it)
                if (it->second.next <= end + 1e-9 && (due == m_Timers.end() || it->second.next < due->second.next))
                    due = it;
            if (due == m_Timers.end())
                break;
            m_Now = due->second.next;
            // Moved on before the call, since the function may erase this entry and leave the
            // iterator dangling.
            due->second.next += due->second.interval;
            // The function may remove its own timer.
            const std::function<void(double)> fire = due->second.fire;
            fire(m_Now);
        }
        m_Now = end;
    }

    size_t TimerCount() const { return m_Timers.size(); }
    // Needs at least one timer; on an empty map begin() must not be dereferenced.
    double IntervalOfOnlyTimer() const { return m_Timers.begin()->second.interval; }

private:
    struct Timer
    {
        double interval;
        double next;
        std::function<void(double)> fire;
    };
    std::map<uint64_t, Timer> m_Timers;
    // Starts at 0 like the handles a real run loop might give, so handle 0 must work too.
    uint64_t m_NextTimer = 0;
    double m_Now = 0.0;
};

TEST(DisplayLinkTests, EveryTickCallsTheTargetWithItsTimestampUnlessPaused)
{
    std::vector<double> frames;
    DisplayLink link([&](DisplayLink& self) { frames.push_back(self.GetTimestamp()); });

    EXPECT_TRUE(link.Tick(1.0));
    EXPECT_TRUE(link.Tick(1.5));
    link.SetPaused(true);
    EXPECT_TRUE(link.IsPaused());
    EXPECT_FALSE(link.Tick(2.0));
    link.SetPaused(false);
    EXPECT_TRUE(link.Tick(2.5));

    EXPECT_EQ(frames, (std::vector<double>{1.0, 1.5, 2.5}));
    EXPECT_EQ(link.GetFrameCount(), 3u);
}

TEST(DisplayLinkTests, FrameIntervalSetsTheDurationAndBelowOneCountsAsOne)
{
    struct Case
    {
        int32_t asked;
        int32_t interval;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{0, 1}, Case{-4, 1}})
    {
        SCOPED_TRACE(c.asked);
        // An empty target is enough here because the link is never ticked.
        DisplayLink link(nullptr);
        link.SetFrameInterval(c.asked);
        EXPECT_EQ(link.GetFrameInterval(), c.interval);
        EXPECT_DOUBLE_EQ(link.GetDuration(), c.interval / 60.0);
    }
}

TEST(DisplayLinkTests, OnARunLoopFramesComeEveryFrameInterval)
{
    FakeRunLoop runLoop;
    int32_t frames = 0;
    DisplayLink link([&](DisplayLink&) { ++frames; });
    link.SetFrameInterval(2);
    link.AddToRunLoop(runLoop);
    EXPECT_DOUBLE_EQ(runLoop.IntervalOfOnlyTimer(), 2.0 / 60.0);

    runLoop.Advance(1.0);
    // One second at 2/60 s per frame gives 30 frames; the later half second at 1/60 s adds 30
    // more.
    EXPECT_EQ(frames, 30);
    EXPECT_NEAR(link.GetTimestamp(), 1.0, 1e-9);

    // A new interval reschedules the one timer at the new period.
    link.SetFrameInterval(1);
    EXPECT_EQ(runLoop.TimerCount(), 1u);
    EXPECT_DOUBLE_EQ(runLoop.IntervalOfOnlyTimer(), 1.0 / 60.0);
    runLoop.Advance(0.5);
    EXPECT_EQ(frames, 60);

    // Pausing leaves the timer in place: it goes on firing, and each tick is refused.
    link.SetPaused(true);
    runLoop.Advance(0.5);
    EXPECT_EQ(frames, 60);
}

TEST(DisplayLinkTests, InvalidateRemovesTheTimerAndEndsTheFrames)
{
    FakeRunLoop runLoop;
    int32_t frames = 0;
    // Invalidating from inside the target removes the timer while it is being fired, so the loop
    // finds nothing more due after the third frame.
    DisplayLink link([&](DisplayLink& self) {
        if (++frames == 3)
            self.Invalidate();
    });
    link.AddToRunLoop(runLoop);
    runLoop.Advance(1.0);

    EXPECT_EQ(frames, 3);
    EXPECT_FALSE(link.IsValid());
    EXPECT_EQ(runLoop.TimerCount(), 0u);
    EXPECT_FALSE(link.Tick(2.0));
    // An invalidated link ignores a new run loop, so no timer is added.
    link.AddToRunLoop(runLoop);
    EXPECT_EQ(runLoop.TimerCount(), 0u);
}

TEST(DisplayLinkTests, MovingToAnotherRunLoopAndDestructionLeaveNoTimerBehind)
{
    // Both loops are declared outside the link's scope because its destructor still calls into the
    // one it is on.
    FakeRunLoop first;
    FakeRunLoop second;
    {
        DisplayLink link([](DisplayLink&) {});
        link.AddToRunLoop(first);
        link.AddToRunLoop(second);
        EXPECT_EQ(first.TimerCount(), 0u);
        EXPECT_EQ(second.TimerCount(), 1u);
    }
    EXPECT_EQ(second.TimerCount(), 0u);
}

TEST(DisplayLinkTests, NoFrameIsDeliveredWhileTheTargetRuns)
{
    int32_t frames = 0;
    // Starts true so that the check below passes only if the nested tick really returned false.
    bool nestedTickRan = true;
    DisplayLink link([&](DisplayLink& self) {
        ++frames;
        nestedTickRan = self.Tick(9.0);
    });
    EXPECT_TRUE(link.Tick(1.0));
    EXPECT_FALSE(nestedTickRan);
    EXPECT_EQ(frames, 1);
    // The refused tick at 9.0 left the timestamp of the running frame alone.
    EXPECT_DOUBLE_EQ(link.GetTimestamp(), 1.0);
}
}  // namespace
