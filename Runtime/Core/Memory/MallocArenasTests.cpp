#include "Runtime/Core/Memory/MallocArenas.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/ProcessorCount.h"

namespace
{
TEST(MallocArenaCap, OneAProcessorAtMostEight)
{
    const struct
    {
        int32_t processors;
        int32_t arenas;
    } cases[] = {{0, 1}, {1, 1}, {3, 3}, {8, 8}, {9, 8}, {256, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(GetMallocArenaCap(c.processors), c.arenas) << c.processors;
}

// The arenas the C library holds while `threads` threads each keep a block they allocated.
int CountArenasWhileThreadsHoldBlocks(int threads)
{
    std::latch allocated(threads);
    std::latch release(1);
    // Kept where the test can see them, so that no allocation is left out as unused.
    std::vector<void*> blocks(size_t(threads), nullptr);
    std::vector<std::thread> holders;
    for (int i = 0; i < threads; ++i)
        holders.emplace_back([&, i] {
            blocks[size_t(i)] = std::malloc(1024);
            allocated.count_down();
            release.wait();
            std::free(blocks[size_t(i)]);
        });
    allocated.wait();
    // The C library's statistics name every arena ("Arena 0:", ...) on the standard error, which
    // is sent to a file meanwhile.
    FILE* report = std::tmpfile();
    std::fflush(stderr);
    const int savedError = dup(STDERR_FILENO);
    dup2(fileno(report), STDERR_FILENO);
    malloc_stats();
    std::fflush(stderr);
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    std::rewind(report);
    int arenas = 0;
    char line[256];
    while (std::fgets(line, sizeof line, report))
        arenas += std::strncmp(line, "Arena ", 6) == 0;
    std::fclose(report);
    release.count_down();
    for (std::thread& holder : holders)
        holder.join();
    return arenas;
}

// Each case runs in a fresh process, whose only arena is the main thread's.
class MallocArenasDeathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        GTEST_SKIP() << "the sanitizer's allocator has no arenas";
#endif
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    const int m_Cap = GetMallocArenaCap(GetUsableProcessorCount());
};

TEST_F(MallocArenasDeathTest, ThreadsBeyondTheCapShareItsArenas)
{
    const int cap = m_Cap;
    EXPECT_EXIT(
        {
            if (!CapMallocArenas())
                std::exit(255);
            std::exit(CountArenasWhileThreadsHoldBlocks(3 * cap));
        },
        [cap](int status) { return WIFEXITED(status) && WEXITSTATUS(status) >= 1 && WEXITSTATUS(status) <= cap; }, "");
}

TEST_F(MallocArenasDeathTest, WithoutTheCapEveryThreadTakesAnArenaOfItsOwn)
{
    const int cap = m_Cap;
    EXPECT_EXIT(std::exit(CountArenasWhileThreadsHoldBlocks(3 * cap)),
                [cap](int status) { return WIFEXITED(status) && WEXITSTATUS(status) > cap; }, "");
}
} // namespace
