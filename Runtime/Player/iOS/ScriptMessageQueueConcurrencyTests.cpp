#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Player/iOS/ScriptMessageQueue.h"

TEST(ScriptMessageQueueConcurrencyTest, ThreadsQueueingAtOnceLoseNoMessage)
{
    constexpr int kThreads = 4;
    constexpr int kMessagesEach = 200;
    ScriptMessageQueue queue;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&queue, t] {
            const std::string name = "Object" + std::to_string(t);
            for (int i = 0; i < kMessagesEach; ++i)
                queue.Queue(name.c_str(), "OnResult", "text");
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(queue.GetQueuedCount(), size_t(kThreads * kMessagesEach));
}
