#include "Host/UIKit/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace uikit
{
namespace
{

TEST(RunLoopConcurrencyTest, TasksPostedFromOtherThreadsAllRunOnTheLoopThreadInPostingOrder)
{
    constexpr int kThreads = 4;
    constexpr int kTasksPerThread = 200;
    RunLoop loop; // the system clock: Run waits for the posts
    std::vector<std::vector<int>> seen(kThreads);
    std::atomic<int> remaining{kThreads * kTasksPerThread};
    const std::thread::id loopThread = std::this_thread::get_id();
    std::atomic<bool> allOnLoopThread{true};

    std::vector<std::thread> posters;
    for (int thread = 0; thread < kThreads; ++thread)
        posters.emplace_back([&, thread] {
            for (int index = 0; index < kTasksPerThread; ++index)
                loop.Post([&, thread, index] {
                    if (std::this_thread::get_id() != loopThread)
                        allOnLoopThread = false;
                    seen[thread].push_back(index);
                    if (--remaining == 0)
                        loop.Stop();
                });
        });
    loop.Run();
    for (auto& poster : posters)
        poster.join();

    EXPECT_TRUE(allOnLoopThread);
    for (const auto& indices : seen)
    {
        ASSERT_EQ(indices.size(), size_t(kTasksPerThread));
        for (int index = 0; index < kTasksPerThread; ++index)
            EXPECT_EQ(indices[index], index);
    }
}

TEST(RunLoopConcurrencyTest, StopFromAnotherThreadWakesAWaitingLoop)
{
    RunLoop loop;
    std::atomic<bool> started{false};
    loop.Post([&] { started = true; });
    std::thread stopper([&] {
        while (!started)
            std::this_thread::yield();
        loop.Stop();
    });
    loop.Run(); // returns only through the stop
    stopper.join();
    EXPECT_TRUE(started);
}

} // namespace
} // namespace uikit
