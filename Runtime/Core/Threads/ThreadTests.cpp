/*
 * Checks a refused thread creation, the priority mapping, the sleep interval and a Thread that was
 * never run. Only the first test starts a thread. The mapping and the interval are plain
 * functions, so tables of exact numbers cover them without real scheduling or sleeping.
 */
#include "Runtime/Core/Threads/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <limits>
#include <string>

#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

TEST(ThreadRunTest, AThreadTheSystemCannotCreateIsReportedOnceAndNeverRuns)
{
    LogCapture log;
    std::atomic<bool> ran{false};
    Thread thread;
    thread.SetName("Refused Thread");
    {
        // The refusal ends with this block, so the Run further down can succeed on the same
        // Thread.
        ThreadCreationRefused refused;
        EXPECT_FALSE(thread.Run([](void* flag) -> void* {
            static_cast<std::atomic<bool>*>(flag)->store(true);
            return nullptr;
        }, &ran));
    }
    EXPECT_FALSE(thread.IsRunning());
    // The refused Run left no handle, so there is nothing to join and no second message.
    thread.WaitForExit();
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(log.CountMessage("Error creating thread 'Refused Thread': " + std::to_string(EAGAIN)), 1u);
    EXPECT_EQ(log.GetMessages().size(), 1u) << "waiting for a thread never created is no error";

    EXPECT_TRUE(thread.Run([](void* flag) -> void* {
        static_cast<std::atomic<bool>*>(flag)->store(true);
        return nullptr;
    }, &ran)) << "once the system can, the same thread starts";
    thread.WaitForExit();
    EXPECT_TRUE(ran.load());
}

// Below normal gives 1 + 9 / 2 = 5, as integer division drops the half. 3 and -1 match no
// enumerator and end at the minimum.
TEST(ThreadPriorityTest, EachPriorityMapsIntoThePolicysRange)
{
    struct Case
    {
        int32_t priority;
        int expected;
    };
    // Policy range 1..99, thread created at 10.
    const Case cases[] = {
        {kHighestPriority, 99}, {kNormalPriority, 10}, {kBelowNormalPriority, 1 + (10 - 1) / 2},
        {kLowPriority, 1},      {3, 1},                {-1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, GetSchedulingPriority(c.priority, 10, 1, 99)) << "priority " << c.priority;
}

TEST(ThreadSleepTest, IntervalKeepsWholeSecondsAndMicroseconds)
{
    struct Case
    {
        double seconds;
        time_t wholeSeconds;
        long nanoseconds;
    };
    // Fractions are cut, not rounded: 3.0000015 leaves 1.5 microseconds, which become 1 and so
    // 1000 nanoseconds. 1e300 is far beyond what time_t holds and is capped at 1000000000 seconds.
    const Case cases[] = {
        {1.5, 1, 500000000},
        {0.0, 0, 0},
        {0.25, 0, 250000000},
        {3.0000015, 3, 1000},
        {0.0000009, 0, 0}, // below the one-microsecond resolution
        // No time to sleep: Sleep asks for a zero interval and returns at once.
        {-2.5, 0, 0},
        {-1.0, 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
        {1e300, 1000000000, 0},
    };
    for (const Case& c : cases)
    {
        const timespec interval = GetSleepInterval(c.seconds);
        EXPECT_EQ(c.wholeSeconds, interval.tv_sec) << c.seconds;
        EXPECT_EQ(c.nanoseconds, interval.tv_nsec) << c.seconds;
    }
}

TEST(ThreadTest, NewThreadHasNormalPriorityNoNameAndNoHandle)
{
    Thread thread;
    EXPECT_EQ(kNormalPriority, thread.GetPriority());
    EXPECT_EQ(nullptr, thread.GetName());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsQuitSignaled());
    EXPECT_EQ(ThreadID{}, thread.GetThreadID());
    // Never run: no handle to join, so waiting returns at once.
    thread.WaitForExit(kThreadWaitSignalQuit);
    EXPECT_FALSE(thread.IsRunning());
}
