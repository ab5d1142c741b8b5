// The node pool from several threads at once: what each thread acquires is its own until it gives
// it back, and the counts add up afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Animator/Director/PlayableNodePool.h"

namespace
{
// Four threads share one pool; a node handed to two threads at once would show up as another
// thread's entry in its inputs.
TEST(PlayableNodePoolConcurrency, ThreadsAcquireGrowAndReleaseNodesOfTheirOwn)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    PlayableNodePool pool;
    std::atomic<int> ready{0};
    std::atomic<int> foreignEntries{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            // Spins until all four threads have started, so that their rounds overlap.
            while (ready.load() < kThreads)
            {
            }
            // A tag such as 0x1000 or 0x2000, only compared and never dereferenced.
            Playable* mine = reinterpret_cast<Playable*>(uintptr_t(0x1000 * (t + 1)));
            for (int round = 0; round < kRounds; ++round)
            {
                PlayableNode* node = pool.Acquire(0);
                for (int i = 0; i < 3; ++i)
                    node->inputs.push_back(PlayableConnection{1.0f, mine});
                // Three entries move from class 0 to class 1, where the fourth still fits in the
                // room for 8.
                node = pool.Grow(node);
                node->inputs.push_back(PlayableConnection{1.0f, mine});
                for (const PlayableConnection& input : node->inputs)
                    if (input.target != mine)
                        foreignEntries.fetch_add(1);
                pool.Release(node);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(foreignEntries.load(), 0);
    EXPECT_EQ(pool.GetInUseCount(0), 0);
    EXPECT_EQ(pool.GetInUseCount(1), 0);
    EXPECT_LE(pool.GetCreatedCount(0), kThreads * 2);
    // A thread holds at most one class 1 node at a time, so four are enough.
    EXPECT_LE(pool.GetCreatedCount(1), kThreads);
}
} // namespace
