#include "Host/UIKit/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/UIKit/TestRunLoopClock.h"

namespace uikit
{
namespace
{

class RunLoopTest : public ::testing::Test
{
protected:
    RunLoop::Task Record(std::string name)
    {
        return [this, name] { ran.push_back(name); };
    }

    TestRunLoopClock clock;
    RunLoop loop{&clock};
    std::vector<std::string> ran;
};

TEST_F(RunLoopTest, PostedTasksRunInOrderOnlyWhenTheLoopRuns)
{
    loop.Post(Record("a"));
    loop.Post(Record("b"));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(loop.RunUntilIdle(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(loop.RunUntilIdle(), 0u);
}

TEST_F(RunLoopTest, AcceptingInputHandlesOnlyThePendingInputEvents)
{
    loop.Post(Record("task"));
    loop.PostInputEvent(Record("touch 1"));
    loop.PostInputEvent(Record("touch 2"));
    // A date in the past: the pending events and nothing else, without waiting.
    const double start = clock.Now();
    EXPECT_EQ(loop.AcceptInputBefore(start - 1.0), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"touch 1", "touch 2"}));
    EXPECT_EQ(loop.AcceptInputBefore(start - 1.0), 0u);
    EXPECT_EQ(clock.Now(), start);
    // An ordinary pass runs input events after the tasks.
    loop.PostInputEvent(Record("touch 3"));
    EXPECT_EQ(loop.RunUntilIdle(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"touch 1", "touch 2", "task", "touch 3"}));
}

TEST_F(RunLoopTest, AcceptingInputBeforeALaterDateWaitsUntilItWhenNoneIsPending)
{
    const double start = clock.Now();
    EXPECT_EQ(loop.AcceptInputBefore(start + 0.5), 0u);
    EXPECT_DOUBLE_EQ(clock.Now(), start + 0.5);
}

TEST_F(RunLoopTest, ZeroDelayPerformRunsAfterTheHandlerThatScheduledIt)
{
    // A perform with no delay queued from inside a task runs after that task has returned.
    loop.Post([this] {
        loop.PerformAfter(0.0, Record("perform"));
        ran.push_back("handler end");
    });
    loop.RunUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"handler end", "perform"}));
}

TEST_F(RunLoopTest, DelayedPerformWaitsForTheClock)
{
    loop.PerformAfter(0.5, Record("late"));
    loop.PerformAfter(0.2, Record("early"));
    loop.RunUntilIdle();
    EXPECT_TRUE(ran.empty());
    clock.Advance(0.2);
    loop.RunUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"early"}));
    clock.Advance(0.3);
    loop.RunUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"early", "late"}));
}

TEST_F(RunLoopTest, PerformsDueAtTheSameTimeRunInSchedulingOrder)
{
    loop.PerformAfter(1.0, Record("first"));
    loop.PerformAfter(1.0, Record("second"));
    clock.Advance(1.0);
    loop.RunUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RunLoopTest, CancelledPerformNeverRuns)
{
    const RunLoop::TimerId timer = loop.PerformAfter(0.1, Record("cancelled"));
    EXPECT_TRUE(loop.Cancel(timer));
    EXPECT_FALSE(loop.Cancel(timer));
    clock.Advance(1.0);
    loop.RunUntilIdle();
    EXPECT_TRUE(ran.empty());
}

TEST_F(RunLoopTest, ATaskCanCancelAPerformDueInTheSamePass)
{
    RunLoop::TimerId second = 0;
    loop.PerformAfter(0.1, [&] { loop.Cancel(second); });
    second = loop.PerformAfter(0.1, Record("second"));
    clock.Advance(0.1);
    loop.RunUntilIdle();
    EXPECT_TRUE(ran.empty());
}

TEST_F(RunLoopTest, RepeatingTimerFiresEveryIntervalAndSkipsMissedFirings)
{
    const RunLoop::TimerId timer = loop.ScheduleTimer(1.0, Record("tick"));
    loop.RunFor(3.0);
    EXPECT_EQ(ran.size(), 3u); // at 1, 2 and 3 seconds
    // The loop did not run for 5 intervals: one firing, then on schedule again.
    clock.Advance(5.5);
    loop.RunUntilIdle();
    EXPECT_EQ(ran.size(), 4u);
    clock.Advance(0.5);
    loop.RunUntilIdle();
    EXPECT_EQ(ran.size(), 5u);
    EXPECT_TRUE(loop.Cancel(timer));
    loop.RunFor(10.0);
    EXPECT_EQ(ran.size(), 5u);
}

TEST_F(RunLoopTest, NonPositiveTimerIntervalFiresOnce)
{
    loop.ScheduleTimer(0.0, Record("once"));
    loop.RunFor(5.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"once"}));
}

TEST_F(RunLoopTest, RunForStepsTheClockThroughTheTimersAndStopsAtItsEnd)
{
    const double start = loop.Now();
    loop.PerformAfter(1.0, Record("1s"));
    loop.PerformAfter(3.0, Record("3s"));
    loop.RunFor(2.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"1s"}));
    EXPECT_DOUBLE_EQ(loop.Now() - start, 2.0);
    loop.RunFor(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"1s", "3s"}));
}

TEST_F(RunLoopTest, StopEndsRunAfterTheCurrentTask)
{
    loop.PerformAfter(1.0, [&] {
        ran.push_back("stopper");
        loop.Stop();
    });
    loop.PerformAfter(2.0, Record("after stop"));
    loop.Run();
    EXPECT_EQ(ran, (std::vector<std::string>{"stopper"}));
    // The stop request was used up: the next run goes on.
    loop.RunFor(5.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"stopper", "after stop"}));
}

TEST_F(RunLoopTest, StopBeforeRunMakesTheNextRunReturnAtOnce)
{
    loop.Stop();
    loop.Post(Record("queued"));
    loop.Run();
    EXPECT_TRUE(ran.empty());
    loop.RunUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"queued"}));
}

} // namespace
} // namespace uikit
