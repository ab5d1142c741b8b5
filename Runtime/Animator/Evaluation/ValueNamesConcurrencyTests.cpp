#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Animator/Evaluation/ValueNames.h"
#include "Runtime/Core/Hashing/CRC32.h"

namespace pelvaro
{
namespace
{
// Threads that ask for the table at once all wait for its one build and read the same entries.
TEST(ValueNamesConcurrency, FirstCallersShareOneBuild)
{
    constexpr int kThreads = 4;
    std::atomic<int> ready{0};
    std::vector<const ValueNameTable*> tables(kThreads);
    std::vector<uint32_t> gravity(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads)
            {
            }
            tables[t] = &GetValueNameTable();
            gravity[t] = GetValueNameID(kGravityWeightValueName);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(tables[t], tables[0]);
        EXPECT_EQ(gravity[t], ComputeCRC32("GravityWeight", 13));
    }
}
} // namespace
} // namespace pelvaro
