/*
 * Runs the parallel sort on a real queue of four workers and checks the order afterwards. One test
 * calls the sorting core directly to bound its sub-jobs, the other goes through
 * StartRenderObjectSort and its fence. Both must wait before they read the list.
 */
#include "Runtime/Camera/RenderLoops/RenderObjectSort.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
dynamic_array<RenderObjectEntry> MakeObjects(size_t count)
{
    // Seeded with the count, so each size gets the same list on every run.
    std::mt19937 random{uint32_t(count)};
    dynamic_array<RenderObjectEntry> objects(kMemRenderer);
    for (size_t i = 0; i < count; ++i)
    {
        RenderObjectEntry entry;
        // Few distinct values make many ties, so the later keys decide often.
        entry.lightmapIndices = random() % 8;
        entry.staticBatchKey = int32_t(random() % 4);
        entry.sortDistance = float(random() % 1000);
        entry.nodeIndex = int32_t(i);
        objects.push_back(entry);
    }
    return objects;
}

bool Sorted(const dynamic_array<RenderObjectEntry>& objects, bool distanceBuckets)
{
    // Asks whether the later entry must precede the earlier one, so neighbours that tie pass in
    // either order.
    for (size_t i = 1; i < objects.size(); ++i)
        if (CompareDeferredRenderObjects(distanceBuckets, objects[i], objects[i - 1]))
            return false;
    return true;
}
} // namespace

TEST(RenderObjectSortOnWorkers, SixtyThreeRecordsStayOnTheCallerAndSixtyFourUseAtMostOneSubJob)
{
    JobQueue queue(4, "Sort Job Queue", "Sort Worker");
    struct Case
    {
        size_t count;
        int32_t mostSubJobs;
    };
    // The second number is an upper bound, since how many sub-jobs are really used may vary.
    for (const Case& c : {Case{63, 0}, Case{64, 1}, Case{4096, 4}})
    {
        dynamic_array<RenderObjectEntry> objects = MakeObjects(c.count);
        const DeferredRenderObjectOrder order{true};
        SortJobRecord<RenderObjectEntry, DeferredRenderObjectOrder> record(order, &queue, SortSubJobLimit(c.count));
        SortEntriesParallel(record, objects.data(), objects.data() + c.count, ptrdiff_t(c.count));
        // Sub-jobs may still be moving entries until this returns.
        record.WaitForSubJobs();
        EXPECT_LE(record.GetSubJobsUsed(), c.mostSubJobs) << c.count;
        EXPECT_TRUE(Sorted(objects, true)) << c.count;
    }
}

TEST(RenderObjectSortOnWorkers, EveryListSchedulesItsCleanUpAndIsSortedAfterIt)
{
    JobQueue queue(4, "Sort Job Queue", "Sort Worker");
    for (size_t count : {0, 1, 2000})
        for (bool buckets : {false, true})
        {
            dynamic_array<RenderObjectEntry> objects = MakeObjects(count);
            JobFence fence;
            StartRenderObjectSort(objects, DeferredRenderObjectOrder{buckets}, fence, &queue);
            // Even an empty list hands back the clean-up job that frees the record.
            EXPECT_NE(fence.group, nullptr) << count;
            // The list must not be read or destroyed before this wait ends.
            SyncFence(fence);
            EXPECT_TRUE(Sorted(objects, buckets)) << count;
            ASSERT_EQ(objects.size(), count);
            if (count == 1)
            {
                EXPECT_EQ(objects[0].nodeIndex, 0);
            }
        }
}
