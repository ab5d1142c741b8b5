/*
 * Tests what callers can observe of the allocators (alignment, ownership, statistics, behaviour on
 * failure), along with the ownership table and the size classes of the thread cache. Allocators
 * and tables are local to a test or built afresh by the fixture. Shared between tests are the
 * failure limit and the list of recorded sleeps, which the tests that use them set up themselves.
 * Several expectations state exact byte counts, such as 23 bytes of overhead per block, and have
 * to follow a change to the header or class layout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/AllocationOwnershipTable.h"
#include "Runtime/Core/Memory/DynamicHeapAllocatorImpl.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/KolviDefaultAllocator.h"

namespace
{
using DefaultAllocator = KolviDefaultAllocator<LowLevelAllocator>;
using HeapAllocator = DynamicHeapAllocator<LowLevelAllocator>;

// alignment must not be 0, since it is the divisor.
bool IsAligned(const void* block, uintptr_t alignment)
{
    return reinterpret_cast<uintptr_t>(block) % alignment == 0;
}

// A low-level allocator that fails on demand, for the large-block probes.
struct FailingLowLevelAllocator
{
    // Shared by all heaps of this type; a negative value switches the limit off. A test sets it
    // around the call that should fail and then restores -1, so that later allocations succeed.
    // Malloc alone looks at it, not Realloc.
    static inline int failLargerThan = -1;
    static void* Malloc(uint64_t size)
    {
        if (failLargerThan >= 0 && size > uint64_t(failLargerThan))
            return nullptr;
        return std::malloc(size_t(size));
    }
    static void* Realloc(void* block, uint64_t size) { return std::realloc(block, size_t(size)); }
    static void Free(void* block) { std::free(block); }
};

// Filled by RecordSleep, which the allocator gets as its sleep function: the test sees the
// requested durations without waiting for them.
std::vector<double> g_Sleeps;
void RecordSleep(double seconds)
{
    g_Sleeps.push_back(seconds);
}
}

// Explicit instantiation compiles the template's ordinary members for this low-level allocator,
// including those that no test calls.
template class DynamicHeapAllocator<FailingLowLevelAllocator>;

TEST(BaseAllocator, IdentifiersComeFromOneRisingCounter)
{
    // The two are constructed back to back, so no other identifier comes between them.
    DefaultAllocator first("first");
    DefaultAllocator second("second");
    EXPECT_GT(first.GetAllocatorIdentifier(), 16u);
    EXPECT_EQ(first.GetAllocatorIdentifier() + 1, second.GetAllocatorIdentifier());
    EXPECT_STREQ("first", first.GetName());
}

TEST(AllocationHeader, StoresSizeAndPaddingBeforeTheBlock)
{
    alignas(64) unsigned char raw[256];
    // raw is aligned to 64, so the first 64-aligned address with room for 8 bytes before it is raw
    // + 64: 56 bytes of padding and the 8-byte header word.
    void* block = AllocationHeader::Place(raw, 100, 64);
    EXPECT_TRUE(IsAligned(block, 64));
    EXPECT_GE(static_cast<unsigned char*>(block) - raw, 8);
    EXPECT_EQ(100u, AllocationHeader::Size(block));
    EXPECT_EQ(raw, AllocationHeader::Raw(block));
    const uint32_t padding = AllocationHeader::PaddingOf(block);
    EXPECT_EQ(56u, padding);
    // The last 4 padding bytes are left out of this check; bytes 0 to 51 carry the fill value.
    for (uint32_t i = 0; i + 4 < padding; ++i)
        EXPECT_EQ(0xAA, raw[i]);
    // The size sits above the lowest bit of the word before the block, and that bit is set here:
    // 100 gives 201.
    EXPECT_EQ(uint64_t(100) << 1 | 1, reinterpret_cast<uint64_t*>(block)[-1]);
}

TEST(KolviDefaultAllocator, AllocatesAlignedBlocksAndKeepsStatistics)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    void* a = allocator.Allocate(100, 16);
    void* b = allocator.Allocate(1000, 64);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(IsAligned(a, 16));
    EXPECT_TRUE(IsAligned(b, 64));
    EXPECT_EQ(2, allocator.GetNumberOfAllocations());
    EXPECT_EQ(1100u, allocator.GetAllocatedMemorySize());
    // 23 bytes of overhead count for each block, also for the one aligned to 64: 1100 + 46 = 1146.
    EXPECT_EQ(1100u + 46u, allocator.GetReservedMemorySize());
    EXPECT_GT(allocator.GetBookKeepingMemorySize(), 46u); // plus the ownership table's nodes
    EXPECT_EQ(100u, allocator.GetPtrSize(a));
    EXPECT_EQ(1000u, allocator.GetPtrSize(b));
    allocator.Deallocate(a);
    EXPECT_EQ(1000u, allocator.GetAllocatedMemorySize());
    // The peak keeps the 1100 bytes that were live before the first free.
    EXPECT_EQ(1100u, allocator.GetPeakAllocatedMemorySize());
    allocator.Deallocate(b);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    // Null is accepted and has nothing to free.
    allocator.Deallocate(nullptr);
}

TEST(KolviDefaultAllocator, OwnershipIsPerBlockStartGranule)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    char* block = static_cast<char*>(allocator.Allocate(256, 16));
    EXPECT_TRUE(allocator.Contains(block));
    // Just the granule of the block's first byte is registered, so an address inside the block is
    // not reported as contained: block + 100 lies in its seventh granule.
    EXPECT_FALSE(allocator.Contains(block + 16));
    EXPECT_FALSE(allocator.Contains(block + 100));
    EXPECT_FALSE(allocator.Contains(nullptr));
    // A foreign block with a word before it, like any block of another heap.
    alignas(16) char foreignBlock[80] = {};
    // The pointer starts 16 bytes in, so a header word read from before it still lies within the
    // array.
    void* foreign = foreignBlock + 16;
    EXPECT_FALSE(allocator.Contains(foreign));
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    EXPECT_TRUE(allocator.TryDeallocate(block));
    EXPECT_FALSE(allocator.Contains(block));
    // A second free is not this allocator's any more: nothing happens.
    EXPECT_FALSE(allocator.TryDeallocate(block));
    // Freeing the block once more must not lower the counters again, or the count below would not
    // be 0.
    allocator.Deallocate(block);
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST(KolviDefaultAllocator, ReallocateKeepsDataAndRegistration)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    char* block = static_cast<char*>(allocator.Allocate(64, 16));
    for (int i = 0; i < 64; ++i)
        block[i] = char(i);
    // Size and alignment both change, so the block may move; its 64 written bytes have to come
    // along.
    char* grown = static_cast<char*>(allocator.Reallocate(block, 100000, 32));
    ASSERT_NE(nullptr, grown);
    EXPECT_TRUE(IsAligned(grown, 32));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(char(i), grown[i]);
    EXPECT_TRUE(allocator.Contains(grown));
    // A reallocation in place returns the same address, which then has to stay registered, so the
    // old address is checked only after a move.
    if (grown != block)
    {
        EXPECT_FALSE(allocator.Contains(block));
    }
    EXPECT_EQ(100000u, allocator.GetPtrSize(grown));
    // The old 64 bytes are no longer counted: the statistics hold the new size alone.
    EXPECT_EQ(100000u, allocator.GetAllocatedMemorySize());
    char* shrunk = static_cast<char*>(allocator.Reallocate(grown, 10, 16));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(char(i), shrunk[i]);
    EXPECT_EQ(1, allocator.GetNumberOfAllocations());
    // A failed reallocation keeps the old block.
    EXPECT_EQ(nullptr, allocator.Reallocate(shrunk, uint64_t(1) << 62, 16));
    EXPECT_TRUE(allocator.Contains(shrunk));
    EXPECT_EQ(10u, allocator.GetPtrSize(shrunk));
    allocator.Deallocate(shrunk);
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

TEST(KolviDefaultAllocator, HugeRequestsFailWithNull)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    EXPECT_EQ(nullptr, allocator.Allocate(uint64_t(1) << 62, 16));
    // 2^64 - 9 plus 23 bytes of overhead would wrap around to 14, so the size has to be refused
    // before it turns into a tiny request.
    EXPECT_EQ(nullptr, allocator.Allocate(~uint64_t(0) - 8, 16));
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST(AllocationOwnershipTable, NodesAreFreedWhenEmptyAndSlotsUsedByRegion)
{
    AllocationOwnershipTable table;
    std::vector<void*> blocks;
    // The blocks stay allocated until the end of the test, so all 1000 addresses differ. Their
    // sizes run from 16 to 400 bytes.
    for (int i = 0; i < 1000; ++i)
        blocks.push_back(std::malloc(size_t(16 + (i % 7) * 64)));
    for (void* block : blocks)
        EXPECT_EQ(AllocationOwnershipTable::kRegistered, table.Register(block));
    for (void* block : blocks)
        EXPECT_TRUE(table.Contains(block));
    EXPECT_GT(table.GetNodeBytes(), 0);
    EXPECT_GE(table.GetUsedRegionSlots(), 1);
    for (void* block : blocks)
        EXPECT_TRUE(table.Unregister(block));
    // Every bit is clear by now, so the second round has to report false and leave the node counts
    // alone.
    for (void* block : blocks)
        EXPECT_FALSE(table.Unregister(block));
    EXPECT_EQ(0, table.GetUsedRegionSlots());
    // Only the spare nodes (one per level) stay allocated.
    EXPECT_LE(table.GetNodeBytes(), int64_t(4 * 1040));
    for (void* block : blocks)
        std::free(block);
}

TEST(AllocationOwnershipTable, AddressesBelow4GiBUseTheFirstSlotAndManyRegionsAreServed)
{
    AllocationOwnershipTable table;
    // Addresses are only recorded, never touched.
    EXPECT_EQ(AllocationOwnershipTable::kRegistered, table.Register(reinterpret_cast<void*>(0x1000)));
    // Regions 1 to 63 take the slots behind the first one, which fills all 64; region 1000 then
    // finds none.
    for (uint64_t region = 1; region < AllocationOwnershipTable::kRegionSlotCount; ++region)
        EXPECT_EQ(AllocationOwnershipTable::kRegistered, table.Register(reinterpret_cast<void*>(region << 32 | 0x40)));
    EXPECT_EQ(AllocationOwnershipTable::kOutOfRegionSlots,
              table.Register(reinterpret_cast<void*>(uint64_t(1000) << 32)));
    EXPECT_TRUE(table.Contains(reinterpret_cast<void*>(0x1000)));
    // 0x1010 is the granule next to 0x1000 and has a bit of its own, which was never set.
    EXPECT_FALSE(table.Contains(reinterpret_cast<void*>(0x1010)));
    EXPECT_TRUE(table.Contains(reinterpret_cast<void*>(uint64_t(7) << 32 | 0x40)));
    EXPECT_FALSE(table.Contains(reinterpret_cast<void*>(uint64_t(1000) << 32)));
}

TEST(AllocationOwnershipTable, NodesStayForLockFreeReadsWhenAsked)
{
    AllocationOwnershipTable table;
    table.KeepNodesForLockFreeReads();
    // Addresses are only recorded, never touched.
    void* block = reinterpret_cast<void*>(uint64_t(0x7f12) << 32 | 0x5640);
    ASSERT_EQ(AllocationOwnershipTable::kRegistered, table.Register(block));
    // The first registration created four nodes: the root, two inner levels and the leaf. Finding
    // the same figure at the end shows that the second registration needed no further node.
    const int64_t nodeBytes = table.GetNodeBytes();
    EXPECT_TRUE(table.Unregister(block));
    EXPECT_FALSE(table.Contains(block));
    EXPECT_FALSE(table.Unregister(block));
    // The emptied path stays in place (a reader without the lock may be on it) and is reused.
    EXPECT_EQ(nodeBytes, table.GetNodeBytes());
    EXPECT_EQ(1, table.GetUsedRegionSlots());
    EXPECT_EQ(AllocationOwnershipTable::kRegistered, table.Register(block));
    EXPECT_TRUE(table.Contains(block));
    EXPECT_EQ(nodeBytes, table.GetNodeBytes());
}

// An allocator with thread caching; destroying it empties every thread's cache.
class CachedDefaultAllocator : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so no cached block carries over from one test
    // to the next.
    DefaultAllocator m_Allocator{"ALLOC_DEFAULT", DefaultAllocator::kThreadCache};
};

TEST_F(CachedDefaultAllocator, AFreedSmallBlockServesTheNextRequestOfItsClass)
{
    ASSERT_TRUE(m_Allocator.HasThreadCache());
    char* block = static_cast<char*>(m_Allocator.Allocate(100, 16));
    ASSERT_NE(nullptr, block);
    m_Allocator.Deallocate(block);
    // 97 to 112 bytes are one class: the whole class fits in the cached block.
    char* again = static_cast<char*>(m_Allocator.Allocate(112, 16));
    EXPECT_EQ(block, again);
    // Writes all 112 bytes although the block was first requested with 100, which is valid because
    // a block is made as large as its class.
    std::memset(again, 5, 112);
    EXPECT_TRUE(m_Allocator.Contains(again));
    EXPECT_EQ(112u, m_Allocator.GetPtrSize(again));
    EXPECT_EQ(112u, m_Allocator.GetAllocatedMemorySize());
    // Reserved memory follows the current request, 112 + 23 = 135, not the 100 bytes asked for
    // first.
    EXPECT_EQ(112u + 23u, m_Allocator.GetReservedMemorySize());
    // Another class is not served from it.
    void* other = m_Allocator.Allocate(113, 16);
    EXPECT_NE(static_cast<void*>(again), other);
    m_Allocator.Deallocate(other);
    m_Allocator.Deallocate(again);
}

TEST_F(CachedDefaultAllocator, ACachedBlockIsNotOwnedSoASecondFreeIsRefused)
{
    void* block = m_Allocator.Allocate(64, 16);
    alignas(16) char foreignBlock[80] = {};
    EXPECT_FALSE(m_Allocator.TryDeallocate(foreignBlock + 16));
    EXPECT_TRUE(m_Allocator.TryDeallocate(block));
    EXPECT_FALSE(m_Allocator.Contains(block));
    // While it sits in the cache, the block is treated like a foreign one: its size reads as 0,
    // and reallocating it returns null.
    EXPECT_EQ(0u, m_Allocator.GetPtrSize(block));
    EXPECT_FALSE(m_Allocator.TryDeallocate(block));
    EXPECT_EQ(nullptr, m_Allocator.Reallocate(block, 128, 16));
    // Had the second free been taken, the cache would hand the block out twice.
    void* first = m_Allocator.Allocate(64, 16);
    void* second = m_Allocator.Allocate(64, 16);
    // The cache held one block of this class, so the first request gets it and the second has to
    // get another.
    EXPECT_EQ(block, first);
    EXPECT_NE(first, second);
    EXPECT_EQ(2, m_Allocator.GetNumberOfAllocations());
    m_Allocator.Deallocate(first);
    m_Allocator.Deallocate(second);
    EXPECT_EQ(0, m_Allocator.GetNumberOfAllocations());
}

TEST_F(CachedDefaultAllocator, CachedBlocksAreReservedButNotAllocatedUntilTheThreadCleansUp)
{
    void* small = m_Allocator.Allocate(40, 16);
    void* huge = m_Allocator.Allocate(100000, 16);
    m_Allocator.Deallocate(small);
    m_Allocator.Deallocate(huge); // beyond the cached sizes: back to the C library at once
    EXPECT_EQ(0, m_Allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, m_Allocator.GetAllocatedMemorySize());
    // The cached small block keeps its 40 + 23 = 63 reserved bytes although it no longer counts as
    // allocated.
    EXPECT_EQ(40u + 23u, m_Allocator.GetReservedMemorySize());
    // Both blocks were live together: 40 + 100000.
    EXPECT_EQ(100040u, m_Allocator.GetPeakAllocatedMemorySize());
    m_Allocator.ThreadCleanup();
    EXPECT_EQ(0u, m_Allocator.GetReservedMemorySize());
    EXPECT_EQ(0, m_Allocator.GetNumberOfAllocations());
    // Still served after the clean-up, from the C library again.
    void* block = m_Allocator.Allocate(40, 16);
    EXPECT_TRUE(m_Allocator.Contains(block));
    m_Allocator.Deallocate(block);
}

// Large blocks, up to 64 KiB, are cached like small ones: a class spans a quarter of a doubling.
TEST_F(CachedDefaultAllocator, AFreedLargeBlockServesTheNextRequestOfItsClassAndIsNotOwnedMeanwhile)
{
    struct Case
    {
        uint64_t size, classEnd;
    };
    // Between 1024 and 2048 the classes end at 1280, 1536, 1792 and 2048, so 1025 falls into the
    // first of them. 49153 is one above a class end and goes up to 57344, while 8192 and 65536 are
    // class ends themselves.
    for (const Case& c : {Case{1025, 1280}, Case{5000, 5120}, Case{8192, 8192}, Case{49153, 57344}, Case{65536, 65536}})
    {
        SCOPED_TRACE(c.size);
        char* block = static_cast<char*>(m_Allocator.Allocate(c.size, 16));
        ASSERT_NE(nullptr, block);
        EXPECT_TRUE(m_Allocator.TryDeallocate(block));
        EXPECT_FALSE(m_Allocator.Contains(block));
        EXPECT_EQ(0u, m_Allocator.GetPtrSize(block));
        EXPECT_FALSE(m_Allocator.TryDeallocate(block));
        EXPECT_EQ(0, m_Allocator.GetNumberOfAllocations());
        EXPECT_EQ(0u, m_Allocator.GetAllocatedMemorySize());
        // A cached block is accounted with the size last requested, not with the end of its class:
        // 1025 + 23 = 1048.
        EXPECT_EQ(c.size + 23u, m_Allocator.GetReservedMemorySize());
        // The next class is not served from it; the whole class is.
        void* next = m_Allocator.Allocate(c.classEnd + 1, 16);
        // In the last case the request is for 65537 bytes, which is beyond the cached sizes
        // altogether.
        EXPECT_NE(static_cast<void*>(block), next);
        char* again = static_cast<char*>(m_Allocator.Allocate(c.classEnd, 16));
        EXPECT_EQ(block, again);
        std::memset(again, 5, c.classEnd);
        EXPECT_TRUE(m_Allocator.Contains(again));
        EXPECT_EQ(c.classEnd, m_Allocator.GetPtrSize(again));
        EXPECT_EQ(2, m_Allocator.GetNumberOfAllocations());
        EXPECT_EQ(c.classEnd + m_Allocator.GetPtrSize(next), m_Allocator.GetAllocatedMemorySize());
        m_Allocator.Deallocate(next);
        m_Allocator.Deallocate(again);
        // Emptying the cache lets the next case start with nothing reserved; the exact figure
        // checked above would otherwise include blocks of the previous case.
        m_Allocator.ThreadCleanup();
        EXPECT_EQ(0u, m_Allocator.GetReservedMemorySize());
    }
}

// Every size up to the largest cached one has a class whose blocks hold it, at most a quarter
// (or 15 bytes) larger, and the classes follow one another without gaps.
TEST(ThreadBlockCacheTest, EverySizeHasTheSmallestClassThatHoldsIt)
{
    int lastClass = 0;
    for (uint64_t size = 1; size <= ThreadBlockCache::kMaxBlockSize; ++size)
    {
        const int sizeClass = ThreadBlockCache::ClassOf(size);
        // As the size grows by 1, the class stays or moves up by one, so no class is skipped.
        ASSERT_TRUE(sizeClass == lastClass || sizeClass == lastClass + 1) << size;
        ASSERT_GE(ThreadBlockCache::ClassSize(sizeClass), size);
        // For small sizes the 15 bytes matter, as in 97 going to 112; for large ones the quarter
        // does, as in 1025 going to 1280 with a limit of 1296.
        ASSERT_LE(ThreadBlockCache::ClassSize(sizeClass), size + 15 + size / 4) << size;
        if (sizeClass > 0)
        {
            // The class below is too small for the size, which makes this one the smallest that
            // fits.
            ASSERT_LT(ThreadBlockCache::ClassSize(sizeClass - 1), size) << size;
        }
        lastClass = sizeClass;
    }
    // Reaching the last class exactly at the largest size means that every class is used by some
    // size.
    EXPECT_EQ(ThreadBlockCache::kClassCount - 1, lastClass);
    EXPECT_FALSE(ThreadBlockCache::IsCacheableSize(ThreadBlockCache::kMaxBlockSize + 1));
    EXPECT_FALSE(ThreadBlockCache::IsCacheableSize(0));
}

TEST_F(CachedDefaultAllocator, ACacheKeepsAtMostFour64KiBBlocks)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 10; ++i)
        blocks.push_back(m_Allocator.Allocate(65536, 16));
    // Four blocks stay in the cache and the other six go back, which leaves 4 * 65559 = 262236
    // bytes reserved.
    for (void* block : blocks)
        m_Allocator.Deallocate(block);
    EXPECT_EQ(0, m_Allocator.GetNumberOfAllocations());
    EXPECT_EQ(4u * (65536u + 23u), m_Allocator.GetReservedMemorySize());
}

TEST_F(CachedDefaultAllocator, ACacheKeepsAtMost64BlocksOfAClass)
{
    std::vector<void*> blocks;
    for (int i = 0; i < 100; ++i)
        blocks.push_back(m_Allocator.Allocate(16, 16));
    // 64 blocks stay and 36 go back, which leaves 64 * 39 = 2496 bytes reserved.
    for (void* block : blocks)
        m_Allocator.Deallocate(block);
    EXPECT_EQ(0, m_Allocator.GetNumberOfAllocations());
    EXPECT_EQ(64u * (16u + 23u), m_Allocator.GetReservedMemorySize());
}

TEST_F(CachedDefaultAllocator, AllBlocksAre16AlignedAndReallocationKeepsTheClassCapacity)
{
    // An alignment of 0 is accepted and still gives a block aligned to 16.
    char* unaligned = static_cast<char*>(m_Allocator.Allocate(24, 0));
    EXPECT_TRUE(IsAligned(unaligned, 16));
    char* wide = static_cast<char*>(m_Allocator.Allocate(48, 64));
    EXPECT_TRUE(IsAligned(wide, 64));
    // 200 belongs to the class of 193 to 208 bytes. The reallocated block has to be as large as
    // that class, because the cache hands it out for 208 bytes further down.
    char* grown = static_cast<char*>(m_Allocator.Reallocate(unaligned, 200, 16));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(200u, m_Allocator.GetPtrSize(grown));
    m_Allocator.Deallocate(grown);
    m_Allocator.Deallocate(wide);
    // Both came back to the cache and fill any request of their classes.
    char* full = static_cast<char*>(m_Allocator.Allocate(208, 16));
    EXPECT_EQ(grown, full);
    std::memset(full, 1, 208);
    // 33 to 48 bytes are one class, so the block that was requested with alignment 64 serves this
    // 16-aligned request.
    char* fromWide = static_cast<char*>(m_Allocator.Allocate(33, 16));
    EXPECT_EQ(wide, fromWide);
    std::memset(fromWide, 1, 48);
    m_Allocator.Deallocate(full);
    m_Allocator.Deallocate(fromWide);
}

TEST(DynamicHeapAllocator, ServesSmallBlocksFromPoolsAndReturnsEmptyPools)
{
    HeapAllocator allocator(1024 * 1024, 0, true, "ALLOC_FALLBACK");
    void* a = allocator.Allocate(100, 16);
    void* b = allocator.Allocate(3000, 32);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(IsAligned(a, 16));
    EXPECT_TRUE(IsAligned(b, 32));
    EXPECT_EQ(1, allocator.GetPoolCount());
    // The whole pool counts as reserved, however little of it is in use.
    EXPECT_EQ(1024u * 1024u, allocator.GetReservedMemorySize());
    EXPECT_TRUE(allocator.Contains(a));
    // A pool block may be larger than the request, so this is a lower bound and not an exact size.
    EXPECT_GE(allocator.GetPtrSize(a), 100u);
    EXPECT_TRUE(allocator.CheckIntegrity());
    allocator.Deallocate(a);
    // b still lives in the pool, which is given back only with its last block.
    EXPECT_EQ(1, allocator.GetPoolCount());
    allocator.Deallocate(b);
    EXPECT_EQ(0, allocator.GetPoolCount());
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
}

TEST(DynamicHeapAllocator, LargeBlocksGetTheCommonHeader)
{
    HeapAllocator allocator(64 * 1024, 0, true, "heap");
    void* large = allocator.Allocate(40000, 64);
    ASSERT_NE(nullptr, large);
    EXPECT_TRUE(IsAligned(large, 64));
    // 40000 bytes bypass the pools, although a pool of this heap is 64 KiB.
    EXPECT_EQ(0, allocator.GetPoolCount());
    EXPECT_EQ(40000u, AllocationHeader::Size(large));
    EXPECT_EQ(40000u, allocator.GetPtrSize(large));
    EXPECT_EQ(40000u, allocator.GetAllocatedMemorySize());
    // Here the reserved size leaves out the overhead, unlike in KolviDefaultAllocator. The
    // overhead appears as bookkeeping instead: up to 63 bytes for the alignment plus the 8-byte
    // header, 71 in all.
    EXPECT_EQ(40000u, allocator.GetReservedMemorySize());
    EXPECT_EQ(uint64_t(63 + 8), allocator.GetBookKeepingMemorySize());
    EXPECT_TRUE(allocator.Contains(large));
    EXPECT_FALSE(allocator.Contains(static_cast<char*>(large) + 16));
    EXPECT_TRUE(allocator.TryDeallocate(large));
    EXPECT_FALSE(allocator.TryDeallocate(large));
    EXPECT_EQ(0u, allocator.GetReservedMemorySize());
    EXPECT_EQ(0u, allocator.GetBookKeepingMemorySize());
}

TEST(DynamicHeapAllocator, ForeignAndDoubleFreedBlocksAreRefused)
{
    HeapAllocator allocator(64 * 1024, 0, true, "heap");
    // This block holds the pool open. Without it the first free would empty the pool, and the
    // second could no longer find the block there.
    void* keep = allocator.Allocate(64, 16);
    void* block = allocator.Allocate(64, 16);
    void* foreign = std::malloc(32);
    EXPECT_FALSE(allocator.TryDeallocate(foreign));
    std::free(foreign);
    EXPECT_TRUE(allocator.TryDeallocate(block));
    EXPECT_TRUE(allocator.TryDeallocate(block)); // found in the pool, already free: ignored
    // The repeated free was accepted but not counted: of two allocations one is left.
    EXPECT_EQ(1, allocator.GetNumberOfAllocations());
    EXPECT_TRUE(allocator.CheckIntegrity());
    allocator.Deallocate(keep);
    EXPECT_EQ(0, allocator.GetPoolCount());
}

TEST(DynamicHeapAllocator, ReallocateInPoolAndAcrossToALargeBlock)
{
    HeapAllocator allocator(64 * 1024, 0, true, "heap");
    char* block = static_cast<char*>(allocator.Allocate(100, 16));
    std::memset(block, 7, 100);
    char* grown = static_cast<char*>(allocator.Reallocate(block, 200, 16));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(7, grown[99]);
    // The move to a large block empties the pool, so the pool count drops to 0. The first 100
    // bytes have to survive both reallocations.
    char* large = static_cast<char*>(allocator.Reallocate(grown, 60000, 16));
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(7, large[0]);
    EXPECT_EQ(7, large[99]);
    EXPECT_EQ(0, allocator.GetPoolCount());
    EXPECT_EQ(1, allocator.GetNumberOfAllocations());
    // A size of 0 frees the block and returns null, so null is no failure here, as the count of 0
    // confirms.
    EXPECT_EQ(nullptr, allocator.Reallocate(large, 0, 16));
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
}

TEST(DynamicHeapAllocator, FifthFailedLargeAttemptGivesNullAfterHalfASecondOfPauses)
{
    DynamicHeapAllocator<FailingLowLevelAllocator> allocator(64 * 1024, 0, true, "heap");
    allocator.SetSleepFunction(&RecordSleep);
    g_Sleeps.clear();
    FailingLowLevelAllocator::failLargerThan = 1000;
    // The messages go to standard output, hence the capture. The limit is lifted right after the
    // call, before a failed assertion could end the test and leave it set for others.
    testing::internal::CaptureStdout();
    EXPECT_EQ(nullptr, allocator.Allocate(50000, 16));
    const std::string printed = testing::internal::GetCapturedStdout();
    FailingLowLevelAllocator::failLargerThan = -1;
    EXPECT_EQ("DynamicHeapAllocator allocation probe 1 failed - Could not get memory for large allocation 50000.\n"
              "DynamicHeapAllocator allocation probe 2 failed - Could not get memory for large allocation 50000.\n"
              "DynamicHeapAllocator allocation probe 3 failed - Could not get memory for large allocation 50000.\n"
              "DynamicHeapAllocator allocation probe 4 failed - Could not get memory for large allocation 50000.\n"
              "DynamicHeapAllocator out of memory - Could not get memory for large allocation 50000!\n",
              printed);
    // The pauses lie between attempts, so five attempts give four of them.
    ASSERT_EQ(4u, g_Sleeps.size());
    double total = 0;
    for (double pause : g_Sleeps)
        total += pause;
    EXPECT_NEAR(0.5, total, 1e-9);
}

TEST(DynamicHeapAllocator, PoolMemoryIsHalvedWhenThePoolSizeIsNotAvailable)
{
    DynamicHeapAllocator<FailingLowLevelAllocator> allocator(256 * 1024, 0, true, "heap");
    // 262144 and 131072 exceed the limit of 102400 and 65536 does not, so two halvings lead to a
    // pool of 64 KiB.
    FailingLowLevelAllocator::failLargerThan = 100 * 1024;
    void* block = allocator.Allocate(1000, 16);
    FailingLowLevelAllocator::failLargerThan = -1;
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(1, allocator.GetPoolCount());
    EXPECT_EQ(64u * 1024u, allocator.GetReservedMemorySize());
    allocator.Deallocate(block);
}

TEST(IphoneNewLabelAllocator, SystemBlocksWithOwnershipAndNoStatistics)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    void* block = allocator.Allocate(100, 16);
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(IsAligned(block, 16));
    EXPECT_TRUE(allocator.Contains(block));
    // The reported size may exceed the request, so this is a lower bound, as it is in the test
    // below.
    EXPECT_GE(allocator.GetPtrSize(block), 100u);
    EXPECT_EQ(0u, allocator.GetAllocatedMemorySize());
    EXPECT_EQ(0, allocator.GetNumberOfAllocations());
    void* foreign = std::malloc(100);
    EXPECT_FALSE(allocator.Contains(foreign));
    // A block that this allocator did not hand out has size 0, even though it comes from the same
    // C library heap.
    EXPECT_EQ(0u, allocator.GetPtrSize(foreign));
    std::free(foreign);
    char* moved = static_cast<char*>(allocator.Reallocate(block, 5000, 32));
    ASSERT_NE(nullptr, moved);
    EXPECT_TRUE(IsAligned(moved, 32));
    EXPECT_TRUE(allocator.Contains(moved));
    // The alignment drops from 32 to 8 here, after having risen from 16 to 32; ownership has to
    // follow the block through both moves.
    char* plain = static_cast<char*>(allocator.Reallocate(moved, 9000, 8));
    ASSERT_NE(nullptr, plain);
    EXPECT_TRUE(allocator.Contains(plain));
    EXPECT_TRUE(allocator.TryDeallocate(plain));
    EXPECT_FALSE(allocator.TryDeallocate(plain));
}

// Up to malloc's own alignment the plain C library calls serve; wider ones take the aligned path.
// Either way a block and its reallocations keep the alignment asked for and their contents.
TEST(IphoneNewLabelAllocator, BlocksKeepTheirAlignmentThroughReallocation)
{
    IphoneNewLabelAllocator allocator("IOS new_delete");
    for (const int32_t alignment : {1, 8, 16, 32, 64, 4096})
    {
        SCOPED_TRACE(alignment);
        char* block = static_cast<char*>(allocator.Allocate(24, alignment));
        ASSERT_NE(nullptr, block);
        EXPECT_TRUE(IsAligned(block, uintptr_t(alignment)));
        for (int i = 0; i < 24; ++i)
            block[i] = char(i);
        // The block grows, grows far and then shrinks, yet no size falls below the 24 bytes
        // written, so the whole pattern has to survive each step.
        for (const uint64_t size : {uint64_t(200), uint64_t(70000), uint64_t(40)})
        {
            block = static_cast<char*>(allocator.Reallocate(block, size, alignment));
            ASSERT_NE(nullptr, block);
            EXPECT_TRUE(IsAligned(block, uintptr_t(alignment)));
            EXPECT_TRUE(allocator.Contains(block));
            EXPECT_GE(allocator.GetPtrSize(block), size);
            for (int i = 0; i < 24; ++i)
                ASSERT_EQ(char(i), block[i]);
        }
        EXPECT_TRUE(allocator.TryDeallocate(block));
    }
}
