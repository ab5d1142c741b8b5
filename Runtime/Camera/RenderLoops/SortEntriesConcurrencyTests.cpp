#include "Runtime/Camera/RenderLoops/SortEntries.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/SortEntriesTestSupport.h"

namespace
{
constexpr uint32_t kWorkers = 4;
} // namespace

TEST(SortEntriesOnWorkers, MatchesStdSortAndBoundsItsSubJobs)
{
    JobQueue queue(kWorkers, "Sort Job Queue", "Sort Worker");
    for (size_t count : {0, 1, 31, 32, 63, 64, 512, 10000})
        for (SortTestOrder order :
             {SortTestOrder::kSorted, SortTestOrder::kReversed, SortTestOrder::kEqual, SortTestOrder::kRandom})
        {
            std::vector<SortTestEntry> entries = MakeSortTestEntries(count, order, uint32_t(count));
            const std::vector<int32_t> expected = ExpectedSortedKeys(entries);
            JobFence fence;
            StartSort(entries.data(), entries.size(), SortTestByKey{}, fence, &queue);
            SyncFence(fence);
            EXPECT_EQ(KeysOf(entries), expected) << count << " entries, order " << int(order);
            EXPECT_TRUE(PayloadsArePermutation(entries));
        }
}

TEST(SortEntriesOnWorkers, SubJobsUsed)
{
    JobQueue queue(kWorkers, "Sort Job Queue", "Sort Worker");
    struct Case
    {
        size_t count;
        int32_t mostSubJobs;
    };
    for (const Case& c : {Case{63, 0}, Case{64, 1}, Case{10000, 4}})
    {
        std::vector<SortTestEntry> entries = MakeSortTestEntries(c.count, SortTestOrder::kRandom);
        const std::vector<int32_t> expected = ExpectedSortedKeys(entries);
        SortJobRecord<SortTestEntry, SortTestByKey> record(SortTestByKey{}, &queue, SortSubJobLimit(c.count));
        SortEntriesParallel(record, entries.data(), entries.data() + c.count, ptrdiff_t(c.count));
        record.WaitForSubJobs();
        EXPECT_LE(record.GetSubJobsUsed(), c.mostSubJobs) << c.count;
        EXPECT_EQ(KeysOf(entries), expected) << c.count;
    }

    // A large random range always finds parts worth a sub-job.
    std::vector<SortTestEntry> entries = MakeSortTestEntries(10000, SortTestOrder::kRandom);
    SortJobRecord<SortTestEntry, SortTestByKey> record(SortTestByKey{}, &queue, SortSubJobLimit(entries.size()));
    SortEntriesParallel(record, entries.data(), entries.data() + entries.size(), ptrdiff_t(entries.size()));
    record.WaitForSubJobs();
    EXPECT_EQ(record.GetSubJobsUsed(), kMaxSortSubJobs);
}
