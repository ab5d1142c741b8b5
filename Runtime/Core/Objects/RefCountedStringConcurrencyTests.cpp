/*
 * Four threads copy and drop references to one heap text, which must end with its first reference
 * alone.
 */
#include "Runtime/Core/Objects/RefCountedString.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(RefCountedStringConcurrency, CopiesAreSharedAndReleasedOnSeveralThreads)
{
    RefCountedString original;
    original.Assign("Shared by every worker", kMemString);
    constexpr int kThreads = 4;
    constexpr int kRounds = 100000;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&original] {
            for (int round = 0; round < kRounds; ++round)
            {
                RefCountedString copy(original);
                RefCountedString second;
                second.AssignShared(copy);
                // Comparing addresses shows the block is shared. At most nine references exist at
                // once, far below the limit that forces a private copy.
                EXPECT_EQ(second.c_str(), original.c_str());
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(original.GetReferenceCount(), 1u);
    EXPECT_STREQ(original.c_str(), "Shared by every worker");
}
