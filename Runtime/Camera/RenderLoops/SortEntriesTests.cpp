#include "Runtime/Camera/RenderLoops/SortEntries.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "Runtime/Camera/RenderLoops/SortEntriesTestSupport.h"

TEST(SortEntries, SubJobLimitGrowsWithTheLogOfTheCount)
{
    const std::pair<size_t, int32_t> cases[] = {{0, 0}, {1, 0}, {63, 0}, {64, 1}, {127, 1}, {128, 2},
                                                {256, 3}, {511, 3}, {512, 4}, {100000, 4}};
    for (const auto& [count, limit] : cases)
        EXPECT_EQ(SortSubJobLimit(count), limit) << count;
}

TEST(SortEntries, WithoutAQueueSortsOnTheCallingThread)
{
    // The unit tests make no process-wide queue, so the default queue is none.
    ASSERT_EQ(GetJobQueue(), nullptr);
    for (size_t count : {0, 1, 31, 32, 63, 64, 512, 10000})
        for (SortTestOrder order :
             {SortTestOrder::kSorted, SortTestOrder::kReversed, SortTestOrder::kEqual, SortTestOrder::kRandom})
        {
            std::vector<SortTestEntry> entries = MakeSortTestEntries(count, order);
            const std::vector<int32_t> expected = ExpectedSortedKeys(entries);
            JobFence fence;
            StartSort(entries.data(), entries.size(), SortTestByKey{}, fence);
            EXPECT_EQ(fence.group, nullptr);
            EXPECT_EQ(KeysOf(entries), expected) << count << " entries, order " << int(order);
            EXPECT_TRUE(PayloadsArePermutation(entries));
        }
}

namespace
{
// Records the widest key gap of any comparison that does not involve key 0.
struct GapRecordingByKey
{
    int32_t* widestGap;
    bool operator()(const SortTestEntry& a, const SortTestEntry& b) const
    {
        if (a.key != 0 && b.key != 0)
            *widestGap = std::max(*widestGap, std::abs(a.key - b.key));
        return a.key < b.key;
    }
};
} // namespace

TEST(SortEntries, ThirtyOneEntriesAreInsertionSortedAndThirtyTwoPartitioned)
{
    // On sorted keys 0..n-1 insertion sort compares each entry only with its left neighbour and
    // the first entry; a partition compares entries with a pivot from the middle.
    for (const auto& [count, insertionSorted] : {std::pair<size_t, bool>{31, true}, {32, false}})
    {
        std::vector<SortTestEntry> entries = MakeSortTestEntries(count, SortTestOrder::kSorted);
        int32_t widestGap = 0;
        SortJobRecord<SortTestEntry, GapRecordingByKey> record(GapRecordingByKey{&widestGap}, nullptr, 0);
        SortEntriesParallel(record, entries.data(), entries.data() + count, ptrdiff_t(count));
        EXPECT_EQ(widestGap == 1, insertionSorted) << count << ": widest gap " << widestGap;
        EXPECT_EQ(KeysOf(entries), ExpectedSortedKeys(entries));
    }
}

TEST(SortEntries, AnExhaustedBudgetHeapSorts)
{
    std::vector<SortTestEntry> entries = MakeSortTestEntries(500, SortTestOrder::kRandom);
    const std::vector<int32_t> expected = ExpectedSortedKeys(entries);
    SortJobRecord<SortTestEntry, SortTestByKey> record(SortTestByKey{}, nullptr, 0);
    SortEntriesParallel(record, entries.data(), entries.data() + entries.size(), 0);
    EXPECT_EQ(KeysOf(entries), expected);
    EXPECT_TRUE(PayloadsArePermutation(entries));
}
