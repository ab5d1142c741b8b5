#include "Runtime/Core/Services/DownloadTimeEstimate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Testing/FakeClock.h"

namespace
{
TEST(EstimateRemainingSeconds, RemainingBytesOverTheRateSoFar)
{
    FakeClock clock(10.0);
    const double start = clock.Now();
    clock.Advance(4.0);
    const DownloadTimeEstimate estimate = EstimateRemainingSeconds(1000, 3000, start, clock.Now());
    EXPECT_DOUBLE_EQ(estimate.remainingSeconds, 8.0);
    EXPECT_DOUBLE_EQ(estimate.remainingBytes, 2000.0);
    EXPECT_DOUBLE_EQ(estimate.unclampedRemainingBytes, 2000.0);
}

TEST(EstimateRemainingSeconds, RightAtTheStartTheRateIsTakenOverATenthOfASecond)
{
    FakeClock clock(5.0);
    const double start = clock.Now();
    clock.Advance(0.02);
    const DownloadTimeEstimate estimate = EstimateRemainingSeconds(100, 1100, start, clock.Now());
    EXPECT_DOUBLE_EQ(estimate.remainingSeconds, 1000.0 / (100.0 / 0.1));
    // A clock read before the start counts the same way.
    EXPECT_DOUBLE_EQ(EstimateRemainingSeconds(100, 1100, start, start - 3.0).remainingSeconds, 1.0);
}

TEST(EstimateRemainingSeconds, NothingReceivedGivesTheQuotientAsItFalls)
{
    const DownloadTimeEstimate pending = EstimateRemainingSeconds(0, 500, 0.0, 2.0);
    EXPECT_TRUE(std::isinf(pending.remainingSeconds));
    EXPECT_GT(pending.remainingSeconds, 0.0);
    EXPECT_TRUE(std::isnan(EstimateRemainingSeconds(0, 0, 0.0, 2.0).remainingSeconds));
}

TEST(EstimateRemainingSeconds, MoreReceivedThanAnnouncedLeavesNothing)
{
    const DownloadTimeEstimate estimate = EstimateRemainingSeconds(1200, 1000, 0.0, 2.0);
    EXPECT_EQ(estimate.remainingSeconds, 0.0);
    EXPECT_EQ(estimate.remainingBytes, 0.0);
    EXPECT_DOUBLE_EQ(estimate.unclampedRemainingBytes, -200.0);
}
} // namespace
