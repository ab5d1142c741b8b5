// Multi-threaded stress of the memory manager and its allocators; these also run under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

namespace
{
// Thread and round counts shared by the tests below; the expected totals are worked out from them,
// for instance 2 * 3000 job temporaries from two producers.
constexpr int kThreads = 4;
constexpr int kMemoryRounds = 3000;

// Gives each test a manager of its own. On the main thread ThreadInitialize builds the allocators
// and activates the manager, and ThreadCleanup shuts it down again, so nothing is carried from one
// test to the next.
class MemoryConcurrency : public testing::Test
{
protected:
    void SetUp() override { m_Manager->ThreadInitialize(0); }
    void TearDown() override
    {
        // Must come before ThreadCleanup: on the main thread that call empties the list of
        // registered allocators, and maintenance would then visit nothing.
        m_Manager->FrameMaintenance(true);
        m_Manager->ThreadCleanup();
    }
    std::unique_ptr<MemoryManager> m_Manager = std::make_unique<MemoryManager>();
};

// Blocks handed from producers to consumers.
template <class Item>
struct Handoff
{
    void Put(Item item)
    {
        std::lock_guard<std::mutex> lock(mutex);
        blocks.push_back(item);
    }
    // The next item, or an empty one while producers are still at work; false once all is done.
    bool Take(Item& item)
    {
        std::lock_guard<std::mutex> lock(mutex);
        item = Item{};
        // The counter is read under the lock after the list was seen empty. A producer counts
        // itself out only after its last Put, so zero here means that no item can still arrive.
        // Otherwise the caller gets true with an empty item and has to try again.
        if (blocks.empty())
            return producersLeft.load() != 0;
        item = blocks.back();
        blocks.pop_back();
        return true;
    }

    std::mutex mutex;
    std::vector<Item> blocks;
    // Set it before the first consumer starts: with the initial zero, Take on an empty list would
    // report the end at once.
    std::atomic<int> producersLeft{0};
};
}

TEST_F(MemoryConcurrency, EveryLabelFromManyThreadsAtOnce)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            const bool initialise = (t % 2) == 0; // half the threads never get a stack
            if (initialise)
                m_Manager->ThreadInitialize(0);
            // Indexed with (i + t) % 8, so in any one round the four threads use four different
            // labels, and over eight rounds each thread goes through the whole table.
            const MemoryLabel labels[] = {kMemTempAlloc, kMemTempJobAlloc, kMemTempOverflow, kMemDefault,
                                          kMemNewDelete, kMemBaseObject, kMemTexture, kMemProfiler};
            std::vector<std::pair<char*, MemoryLabel>> live;
            for (int i = 0; i < kMemoryRounds; ++i)
            {
                const MemoryLabel label = labels[(i + t) % 8];
                // Sizes run from 1 to 3000; thread 1 in round 10 asks for 1 + (1310 + 17) % 3000 =
                // 1328 bytes.
                const uint64_t size = uint64_t(1 + (i * 131 + t * 17) % 3000);
                char* block = static_cast<char*>(m_Manager->Allocate(size, 16, label, 0, "", __LINE__));
                if (!block)
                {
                    ++failures;
                    continue;
                }
                // Filled with the thread's index, so that a block handed to two threads, or one
                // not copied in full when it grows, can show up in the check below.
                std::memset(block, t, size_t(size));
                live.emplace_back(block, label);
                if (i % 3 == 0)
                {
                    char* grown = static_cast<char*>(
                        m_Manager->Reallocate(live.back().first, size * 2, 16, label, 0, "", __LINE__));
                    // Byte size - 1 is the last one of the old contents, so it must survive the
                    // move to twice the size. On a null result the list keeps the old pointer.
                    if (!grown || grown[size - 1] != char(t))
                        ++failures;
                    else
                        live.back().first = grown;
                }
                // Free in the reverse order mostly, out of order now and then.
                if (live.size() > 8)
                {
                    // The ninth live block triggers one free, so at most eight stay: index 0 takes
                    // the oldest when i is a multiple of 5, otherwise index 8 takes the newest.
                    const size_t index = (i % 5 == 0) ? 0 : live.size() - 1;
                    m_Manager->Deallocate(live[index].first, live[index].second);
                    live.erase(live.begin() + long(index));
                }
            }
            while (!live.empty())
            {
                m_Manager->Deallocate(live.back().first, live.back().second);
                live.pop_back();
            }
            if (initialise)
                m_Manager->ThreadCleanup();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The counts are read after the joins, when the workers have freed their blocks and those that
    // took a stack have cleaned up.
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(1, m_Manager->GetAllocator(kMemDefault)->GetNumberOfAllocations()); // the main stack object
    EXPECT_EQ(0, m_Manager->GetAllocator(kMemBaseObject)->GetNumberOfAllocations());
    EXPECT_EQ(0, m_Manager->GetAllocator(kMemTempJobAlloc)->GetNumberOfAllocations());
}

TEST_F(MemoryConcurrency, JobTemporariesAllocatedOnOneThreadAndFreedOnAnother)
{
    Handoff<std::pair<void*, MemoryLabel>> handoff;
    handoff.producersLeft = 2;
    std::atomic<int> freed{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < 2; ++p)
    {
        threads.emplace_back([&, p] {
            for (int i = 0; i < kMemoryRounds; ++i)
            {
                // Mostly small, now and then beyond the block size (the overflow path).
                const uint64_t size = (i % 97 == 0) ? 300 * 1024 : uint64_t(16 + (i * 7 + p) % 4000);
                void* block = m_Manager->Allocate(size, 16, kMemTempJobAlloc, 0, "", __LINE__);
                // A failed allocation is not counted here; it shows at the end, where fewer than
                // 6000 blocks have been freed.
                if (!block)
                    continue;
                // Sixteen bytes is also the smallest size requested above, so the write stays
                // inside every block.
                std::memset(block, 1, 16);
                handoff.Put({block, kMemTempJobAlloc});
            }
            // Only after the last Put, since consumers take a zero count with an empty list as the
            // end.
            --handoff.producersLeft;
        });
    }
    for (int c = 0; c < 2; ++c)
    {
        threads.emplace_back([&] {
            std::pair<void*, MemoryLabel> item;
            while (handoff.Take(item))
            {
                // An empty item means that the list was empty while a producer was still at work,
                // so the consumer yields and asks again.
                if (item.first)
                {
                    m_Manager->Deallocate(item.first, item.second);
                    ++freed;
                }
                else
                    std::this_thread::yield();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(2 * kMemoryRounds, freed.load());
    EXPECT_EQ(0, m_Manager->GetAllocator(kMemTempJobAlloc)->GetNumberOfAllocations());
}

// Threads started one after another take the slot the previous one gave back, and with it its
// cache; none of them makes a second cache for the slot (the leak checker of the sanitizer run
// sees one that would be lost).
TEST_F(MemoryConcurrency, ThreadsTakingTheSlotOfAnEndedThreadReuseItsCache)
{
    BaseAllocator* heap = m_Manager->GetAllocator(kMemDefault);
    // The heap already holds the main thread's stack object, so the test compares with this count
    // and not with zero.
    const int32_t allocationsBefore = heap->GetNumberOfAllocations();
    for (int round = 0; round < 4; ++round)
    {
        // Joined before the next round starts, so two of these threads never run at once and the
        // slot is free again each time.
        std::thread([&] {
            void* block = m_Manager->Allocate(48, 16, kMemDefault, 0, "", __LINE__);
            ASSERT_NE(nullptr, block);
            m_Manager->Deallocate(block, kMemDefault);
        }).join();
    }
    EXPECT_EQ(allocationsBefore, heap->GetNumberOfAllocations());
}

TEST_F(MemoryConcurrency, DefaultBlocksFreedOnOtherThreadsGoThroughTheirCachesAndEndWithThem)
{
    BaseAllocator* heap = m_Manager->GetAllocator(kMemDefault);
    const int32_t allocationsBefore = heap->GetNumberOfAllocations();
    // Compared again at the end: the memory reserved for the blocks has to go back as well, not
    // just their count.
    const uint64_t reservedBefore = heap->GetReservedMemorySize();
    Handoff<std::pair<char*, uint64_t>> handoff;
    handoff.producersLeft = 2;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Few and small enough that no cache fills up: every freed block stays cached, so a second
    // free of it cannot meet another thread's new block at the same address.
    constexpr int kCachedRounds = 400;
    for (int p = 0; p < 2; ++p)
    {
        threads.emplace_back([&, p] {
            for (int i = 0; i < kCachedRounds; ++i)
            {
                const uint64_t size = uint64_t(1 + (i * 13 + p) % 256);
                char* block = static_cast<char*>(m_Manager->Allocate(size, 16, kMemDefault, 0, "", __LINE__));
                if (!block)
                {
                    ++failures;
                    continue;
                }
                // Producers write 1 or 2 and consumers 3 or 4, so one byte tells which side wrote
                // a block last.
                std::memset(block, p + 1, size_t(size));
                handoff.Put({block, size});
            }
            --handoff.producersLeft;
        });
    }
    for (int c = 0; c < 2; ++c)
    {
        threads.emplace_back([&, c] {
            // One consumer ends as an engine thread does, the other just ends.
            if (c == 0)
                m_Manager->ThreadInitialize(0);
            std::vector<char*> own;
            std::pair<char*, uint64_t> item;
            while (handoff.Take(item))
            {
                if (!item.first)
                {
                    std::this_thread::yield();
                    continue;
                }
                auto [block, size] = item;
                // The last byte must still be a producer's value; anything else means that someone
                // wrote into the block while it was being handed over.
                if (block[size - 1] != 1 && block[size - 1] != 2)
                    ++failures;
                m_Manager->Deallocate(block, kMemDefault);
                // Freed twice: the second is refused and the block stays cached once.
                m_Manager->Deallocate(block, kMemDefault);
                // The next request of its class on this thread takes it back from the cache.
                char* mine = static_cast<char*>(m_Manager->Allocate(size, 16, kMemDefault, 0, "", __LINE__));
                // Getting the same address back shows two things at once: the first free cached
                // the block on this thread, and the second did not disturb that entry.
                if (mine != block)
                {
                    ++failures;
                    continue;
                }
                std::memset(mine, 3 + c, size_t(size));
                own.push_back(mine);
                // Holding up to 16 blocks for a while gives another thread's stray write time to
                // show. The seventeenth makes the oldest be checked and freed; byte 0 exists even
                // in a block of size 1.
                if (own.size() > 16)
                {
                    // Nobody else wrote into a block this thread holds.
                    if (own.front()[0] != char(3 + c))
                        ++failures;
                    m_Manager->Deallocate(own.front(), kMemDefault);
                    own.erase(own.begin());
                }
            }
            for (char* block : own)
                m_Manager->Deallocate(block, kMemDefault);
            // The thread ends with blocks in its cache.
            if (c == 0)
                m_Manager->ThreadCleanup();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(allocationsBefore, heap->GetNumberOfAllocations());
    EXPECT_EQ(reservedBefore, heap->GetReservedMemorySize());
}

TEST(MemoryConcurrencyLinear, SmallBlocksSwitchAndOverflowUnderContention)
{
    // Declared before the linear allocator that is given its address, so it is destroyed after it.
    MemoryManager manager; // inactive: overflow goes to its fallback
    ThreadsafeLinearAllocator linear(8 * 1024, 3, "ALLOC_TEMP_JOB", &manager);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            std::vector<void*> live;
            for (int i = 0; i < kMemoryRounds; ++i)
            {
                // Sizes run from 8 to 707 bytes, and each thread keeps up to six blocks between
                // rounds, so the 8 KB blocks are shared by allocations of several threads.
                void* block = linear.Allocate(uint64_t(8 + (i + t) % 700), 16);
                // Contains has to recognise whatever Allocate returned, including blocks that
                // overflowed to the manager.
                if (!block || !linear.Contains(block))
                    ++failures;
                else
                    live.push_back(block);
                if (live.size() > 6)
                {
                    // Oldest first, so the freed block is not the one allocated last.
                    linear.Deallocate(live.front());
                    live.erase(live.begin());
                }
            }
            for (void* block : live)
                linear.Deallocate(block);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, linear.GetNumberOfAllocations());
    // Overflow blocks are checked from both sides: none live in the linear allocator's count, and
    // none left in the manager's fallback, where they were taken from.
    EXPECT_EQ(0, linear.GetLiveOverflowBlocks());
    EXPECT_LE(linear.GetBlockCount(), 3);
    EXPECT_EQ(0, manager.GetFallbackAllocator()->GetNumberOfAllocations());
}

TEST(MemoryConcurrencyFallback, TheLockedFallbackServesManyThreads)
{
    // ThreadInitialize is not called on this manager, so it stays inactive: requests go to the
    // fallback heap whatever their label, and frees find it by ownership.
    MemoryManager manager;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&] {
            std::vector<void*> live;
            for (int i = 0; i < kMemoryRounds; ++i)
            {
                live.push_back(manager.Allocate(uint64_t(1 + i % 5000), 16, kMemDefault, 0, "", __LINE__));
                if (live.size() > 16)
                {
                    manager.Deallocate(live.front(), kMemDefault);
                    live.erase(live.begin());
                }
            }
            for (void* block : live)
                manager.Deallocate(block, kMemDefault);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, manager.GetFallbackAllocator()->GetNumberOfAllocations());
    EXPECT_TRUE(manager.GetFallbackAllocator()->CheckIntegrity());
}
