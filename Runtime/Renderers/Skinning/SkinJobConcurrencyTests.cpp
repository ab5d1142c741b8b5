#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Renderers/Skinning/SkinningTestSupport.h"

// Skin jobs on real workers write only their own destinations: a hundred records of every bone
// count and layout, each freeing itself after its run, give what the same records give inline.
TEST(SkinJobConcurrency, AHundredJobsOnFourWorkersEqualTheSameRunInline)
{
    constexpr int32_t kJobs = 100;
    JobQueue queue(4, "SkinJobTest", "Skin Test Worker");
    std::vector<std::unique_ptr<SkinFixture>> fixtures;
    std::vector<std::vector<uint8_t>> inline_, onWorkers;
    const int32_t boneCounts[] = {1, 2, 4};
    for (int32_t i = 0; i < kJobs; ++i)
    {
        fixtures.push_back(std::make_unique<SkinFixture>(boneCounts[i % 3], kSkinLayouts[(i / 3) % 3], 50 + i));
        inline_.push_back(fixtures.back()->Run());
        onWorkers.emplace_back(inline_.back().size(), uint8_t(0));
    }
    std::vector<JobFence> fences(kJobs);
    for (int32_t i = 0; i < kJobs; ++i)
    {
        SkinJob* job = fixtures[size_t(i)]->MakeJob(onWorkers[size_t(i)].data());
        job->freeAfterRun = true;
        queue.ScheduleJob(fences[size_t(i)], &RunSkinJob, job);
    }
    for (JobFence& fence : fences)
        SyncFence(fence);
    for (int32_t i = 0; i < kJobs; ++i)
        EXPECT_EQ(onWorkers[size_t(i)], inline_[size_t(i)]) << i;
}
