// Systems re-seeded on several update jobs at once never share an automatic seed.
#include "Runtime/Particles/Modules/AutoRandomSeed.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(AutoRandomSeedCounter, SeedsTakenOnManyThreadsAreAllDifferent)
{
    AutoRandomSeedCounter counter;
    constexpr int kThreads = 4;
    constexpr int kSeedsPerThread = 500;
    // Sized before the threads start, so the references they hold stay valid; each thread fills
    // only its own vector.
    std::vector<std::vector<uint32_t>> taken(kThreads);
    std::vector<std::thread> jobs;
    for (int j = 0; j < kThreads; ++j)
        jobs.emplace_back([&counter, &seeds = taken[size_t(j)]] {
            for (int i = 0; i < kSeedsPerThread; ++i)
                seeds.push_back(counter.Next());
        });
    for (std::thread& job : jobs)
        job.join();
    // A seed handed out twice would leave fewer than 2000 entries in the set.
    std::set<uint32_t> all;
    for (const std::vector<uint32_t>& seeds : taken)
        all.insert(seeds.begin(), seeds.end());
    EXPECT_EQ(all.size(), size_t(kThreads * kSeedsPerThread));
    EXPECT_EQ(*all.begin(), 4920u);
    // 4919 + 2000 = 6919: with 2000 different seeds from 4920 to 6919, none was skipped.
    EXPECT_EQ(*all.rbegin(), 4919u + kThreads * kSeedsPerThread);
}
