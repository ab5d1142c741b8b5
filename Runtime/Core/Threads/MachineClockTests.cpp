#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Threads/ProcessorCount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unistd.h>

#include "Testing/FakeClock.h"

namespace
{
class ScriptedClock final : public MachineClock
{
public:
    uint64_t GetAbsoluteTicks() override { return ticks; }
    MachineTimebase GetTimebase() override
    {
        ++timebaseQueries;
        return timebase;
    }
    uint64_t ticks = 0;
    MachineTimebase timebase = {1, 1};
    int timebaseQueries = 0;
};

// The shared fake clock seen as a machine clock counting nanoseconds.
class FakeMachineClock final : public MachineClock
{
public:
    explicit FakeMachineClock(const FakeClock& clock) : m_Clock(clock) {}
    uint64_t GetAbsoluteTicks() override { return uint64_t(std::llround(m_Clock.Now() * 1e9)); }
    MachineTimebase GetTimebase() override { return {1, 1}; }

private:
    const FakeClock& m_Clock;
};

class MachineClockTest : public ::testing::Test
{
protected:
    void SetUp() override { SetMachineClock(&clock); }
    void TearDown() override { SetMachineClock(nullptr); }
    ScriptedClock clock;
};
} // namespace

TEST_F(MachineClockTest, TicksScaleByTheTimebaseAskedForOnce)
{
    clock.timebase = {125, 3};
    EXPECT_EQ(0u, TicksToNanoseconds(0));
    EXPECT_EQ(125000u, TicksToNanoseconds(3000));
    EXPECT_EQ(41u, TicksToNanoseconds(1));
    EXPECT_EQ(1, clock.timebaseQueries);
}

TEST_F(MachineClockTest, ZeroDenominatorAnswersZero)
{
    clock.timebase = {1, 0};
    EXPECT_EQ(0u, TicksToNanoseconds(12345));
}

TEST_F(MachineClockTest, LargeTickCountsDoNotWrap)
{
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    clock.timebase = {4, 2};
    EXPECT_EQ(kMax - 1, TicksToNanoseconds(kMax / 2));
    SetMachineClock(&clock);
    clock.timebase = {4, 1};
    EXPECT_EQ(kMax, TicksToNanoseconds(kMax / 2));
}

TEST_F(MachineClockTest, TimeSinceStartupCountsFromTheFirstCall)
{
    FakeClock time(7.0);
    FakeMachineClock machine(time);
    SetMachineClock(&machine);
    EXPECT_EQ(0.0, GetTimeSinceStartup());
    time.Advance(1.5);
    EXPECT_DOUBLE_EQ(1.5, GetTimeSinceStartup());
    // A clock that steps back is not time running backwards.
    time.Set(0.0);
    EXPECT_EQ(0.0, GetTimeSinceStartup());
}

TEST_F(MachineClockTest, InstallingAClockForgetsTheCachedTimebaseAndStart)
{
    clock.ticks = 100;
    TicksToNanoseconds(1);
    GetTimeSinceStartup();
    ScriptedClock other;
    other.timebase = {10, 1};
    other.ticks = 5;
    SetMachineClock(&other);
    EXPECT_EQ(10u, TicksToNanoseconds(1));
    EXPECT_EQ(0.0, GetTimeSinceStartup());
    other.ticks = 100000005;
    EXPECT_DOUBLE_EQ(1.0, GetTimeSinceStartup());
}

TEST(SystemClockTest, CountsNanosecondsWithoutGoingBack)
{
    SetMachineClock(nullptr);
    EXPECT_EQ(123456789u, TicksToNanoseconds(123456789));
    const uint64_t first = GetMachineClock().GetAbsoluteTicks();
    const uint64_t second = GetMachineClock().GetAbsoluteTicks();
    EXPECT_LE(first, second);
}

TEST(ProcessorCountTest, OverrideReplacesTheSystemCountUntilCleared)
{
    const long system = sysconf(_SC_NPROCESSORS_ONLN);
    EXPECT_EQ(system, GetProcessorCount());
    SetProcessorCountOverride(3);
    EXPECT_EQ(3, GetProcessorCount());
    SetProcessorCountOverride(-4);
    EXPECT_EQ(system, GetProcessorCount());
    SetProcessorCountOverride(1);
    SetProcessorCountOverride(0);
    EXPECT_EQ(system, GetProcessorCount());
}
