/*
 * Posts one name from several threads while some of them also add and remove observers, and checks
 * that the steady observer misses no post and runs on the poster's thread.
 */
#include "Host/UIKit/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace uikit
{
namespace
{

TEST(NotificationCenterConcurrencyTest, PostsFromManyThreadsReachTheSteadyObserverOnThePostingThread)
{
    constexpr int kThreads = 4;
    constexpr int kPostsPerThread = 300;
    NotificationCenter center;
    const int steady = 0;
    std::atomic<int> delivered{0};
    std::atomic<bool> onPostingThread{true};
    // Each thread has its own copy, so the handler reads the flag of whichever thread runs it.
    thread_local bool postingHere = false;
    center.AddObserver(&steady, "tick", nullptr, [&](const Notification&) {
        if (!postingHere)
            onPostingThread = false;
        ++delivered;
    });

    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread)
        threads.emplace_back([&, thread] {
            const int churner = 0; // an observer that comes and goes while others post
            for (int index = 0; index < kPostsPerThread; ++index)
            {
                // Threads 1 and 3 change the list; 0 and 2 only post.
                if (thread % 2)
                {
                    const auto id = center.AddObserver(&churner, "tick", nullptr, [](const Notification&) {});
                    center.RemoveObserver(id);
                }
                postingHere = true;
                center.Post("tick", nullptr);
                postingHere = false;
            }
        });
    for (auto& thread : threads)
        thread.join();

    // The steady observer stays registered throughout, so all 4 * 300 = 1200 posts must reach it.
    EXPECT_EQ(delivered.load(), kThreads * kPostsPerThread);
    EXPECT_TRUE(onPostingThread);
}

} // namespace
} // namespace uikit
