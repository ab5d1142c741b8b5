/*
 * Drives a display link through the adapter on a run loop with a test clock, and judges it by the
 * timestamps its callback collects.
 */
#include "Classes/RunLoopTimerSource.h"

#include <gtest/gtest.h>

#include <vector>

#include "Host/UIKit/TestRunLoopClock.h"

namespace
{

class RunLoopTimerSourceTest : public ::testing::Test
{
protected:
    // Order matters: members are destroyed in reverse, so the link goes before the source, loop
    // and clock it depends on.
    uikit::TestRunLoopClock clock;
    uikit::RunLoop runLoop{&clock};
    RunLoopTimerSource source{runLoop};
    std::vector<double> frameTimes;
    DisplayLink link{[this](DisplayLink& l) { frameTimes.push_back(l.GetTimestamp()); }};
};

TEST_F(RunLoopTimerSourceTest, DisplayLinkFiresEveryFrameIntervalOnTheRunLoopsClock)
{
    link.SetFrameInterval(2);
    link.AddToRunLoop(source);
    runLoop.RunFor(7.0 / 60.0);
    // At two refreshes per frame, seven refreshes hold frames at 2, 4 and 6.
    ASSERT_EQ(frameTimes.size(), 3u);
    for (size_t i = 0; i < frameTimes.size(); ++i)
        EXPECT_DOUBLE_EQ(frameTimes[i], double(i + 1) * 2.0 / 60.0);
}

TEST_F(RunLoopTimerSourceTest, NewIntervalReschedulesAndInvalidatingRemovesTheTimer)
{
    link.AddToRunLoop(source);
    // Stopping half a refresh past the second frame keeps the count off a timer's edge.
    runLoop.RunFor(2.5 / 60.0);
    EXPECT_EQ(frameTimes.size(), 2u);
    // From now on every third refresh.
    link.SetFrameInterval(3);
    runLoop.RunFor(6.0 / 60.0);
    EXPECT_EQ(frameTimes.size(), 4u);

    link.Invalidate();
    clock.Advance(1.0);
    // A whole second has passed, so zero handled shows the timer is gone, not merely silent.
    EXPECT_EQ(runLoop.RunUntilIdle(), 0u);
    EXPECT_EQ(frameTimes.size(), 4u);
}

TEST_F(RunLoopTimerSourceTest, PausedLinkDeliversNothingWhileTheTimerRuns)
{
    link.AddToRunLoop(source);
    link.SetPaused(true);
    runLoop.RunFor(3.0 / 60.0);
    EXPECT_TRUE(frameTimes.empty());
    link.SetPaused(false);
    runLoop.RunFor(1.0 / 60.0);
    EXPECT_EQ(frameTimes.size(), 1u);
}

} // namespace
