/*
 * Exercises the thread stack, the per-thread router and the shared linear allocator, each backed
 * by a private memory manager. Requests that don't fit spill over to the manager's fallback
 * allocator, so the tests compare its allocation count and block sizes with what the allocators
 * report about themselves. The allocators are locals of the test bodies and the manager belongs to
 * the fixture, so they are destroyed before the manager they use. Error texts are read through
 * MemoryOutputCapture objects that surround the calls in question.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryTestSupport.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Memory/BaseAllocator.h"

namespace
{
constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * 1024;

// An inactive private manager: its labels all go to its fallback allocator, which serves the
// overflow of the allocators under test.
class TemporaryAllocatorTest : public testing::Test
{
protected:
    std::unique_ptr<MemoryManager> m_Manager = std::make_unique<MemoryManager>();
    // Its allocation count shows whether a request left the allocator under test; the main memory
    // of a stack or linear allocator does not appear in it.
    BaseAllocator& Fallback() { return *m_Manager->GetFallbackAllocator(); }
};

// Works by remainder, so alignment must not be zero.
bool IsTemporaryAligned(const void* block, uintptr_t alignment)
{
    return reinterpret_cast<uintptr_t>(block) % alignment == 0;
}
}

TEST_F(TemporaryAllocatorTest, StackAllocatesByBumpingAndShrinksPastFreedBlocks)
{
    StackAllocator stack(64 * kKiB, kMemTempOverflow, "ALLOC_TEMP_THREAD", m_Manager.get());
    EXPECT_EQ(64 * kKiB, stack.GetReservedMemorySize());
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    char* b = static_cast<char*>(stack.Allocate(200, 16));
    char* c = static_cast<char*>(stack.Allocate(300, 64));
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(IsTemporaryAligned(c, 64));
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    // The 16 bytes are the header in front of each block; three headers make the 48 bookkeeping
    // bytes below.
    EXPECT_GE(b - a, 100 + 16);
    EXPECT_EQ(3, stack.GetNumberOfAllocations());
    // Counts requested sizes only, 100 + 200 + 300, without headers or padding.
    EXPECT_EQ(600u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(48u, stack.GetBookKeepingMemorySize());
    EXPECT_EQ(200u, stack.GetPtrSize(b));
    EXPECT_TRUE(stack.Contains(b));

    // Out of order: b is only marked; its space comes back when c goes.
    EXPECT_TRUE(stack.TryDeallocate(b));
    // The statistics drop at once, 600 - 200, even though the space of b cannot be used again yet.
    EXPECT_EQ(400u, stack.GetAllocatedMemorySize());
    char* d = static_cast<char*>(stack.Allocate(10, 16));
    // The gap left by b is not searched; new blocks go on top, above c.
    EXPECT_GT(d, c);
    stack.Deallocate(d);
    stack.Deallocate(c);
    char* e = static_cast<char*>(stack.Allocate(10, 16));
    EXPECT_EQ(b, e); // the top moved down past c and the freed b
    stack.Deallocate(e);
    stack.Deallocate(a);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(0u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    // Freeing does not lower the peak. After b went, the total was 400 and d added just 10, so 600
    // stays the highest value.
    EXPECT_EQ(600u, stack.GetPeakAllocatedMemorySize());
}

TEST_F(TemporaryAllocatorTest, StackDoubleFreeIsIgnored)
{
    StackAllocator stack(4 * kKiB, kMemTempOverflow, "stack", m_Manager.get());
    void* a = stack.Allocate(16, 16);
    void* b = stack.Allocate(16, 16);
    // a lies under b, so its space stays in the stack as a freed block and the second call finds
    // it already marked. The repeated free of b further down meets the other case, a stack that is
    // already empty.
    stack.Deallocate(a);
    stack.Deallocate(a);
    EXPECT_EQ(1, stack.GetNumberOfAllocations());
    stack.Deallocate(b);
    stack.Deallocate(b);
    EXPECT_EQ(0, stack.GetNumberOfAllocations());
    EXPECT_TRUE(stack.IsEmpty());
}

TEST_F(TemporaryAllocatorTest, StackOverflowGoesToTheOverflowLabel)
{
    StackAllocator stack(4 * kKiB, kMemTempOverflow, "stack", m_Manager.get());
    void* big = stack.Allocate(10 * kKiB, 16);
    ASSERT_NE(nullptr, big);
    EXPECT_FALSE(stack.IsEmpty() && stack.GetOverflowBytes() == 0);
    EXPECT_EQ(1, Fallback().GetNumberOfAllocations());
    // Overflow is counted by the size the fallback allocator reports for the block, not by the
    // size requested.
    EXPECT_EQ(Fallback().GetPtrSize(big), stack.GetOverflowBytes());
    // Overflow blocks still count as the stack's own, so callers can query and free them without
    // knowing where they came from.
    EXPECT_TRUE(stack.Contains(big));
    EXPECT_EQ(Fallback().GetPtrSize(big), stack.GetPtrSize(big));
    void* grown = stack.Reallocate(big, 20 * kKiB, 16);
    ASSERT_NE(nullptr, grown);
    // Resizing an overflow block has to replace its old size in the counter, not add to it;
    // freeing it then brings the counter back to exactly zero.
    EXPECT_EQ(Fallback().GetPtrSize(grown), stack.GetOverflowBytes());
    EXPECT_TRUE(stack.TryDeallocate(grown));
    EXPECT_EQ(0u, stack.GetOverflowBytes());
    EXPECT_EQ(0, Fallback().GetNumberOfAllocations());
    // The peak outlives the free, because FrameMaintenance uses it later to choose a new capacity.
    // The grown block alone needs 20 KiB, so that is the lower bound.
    EXPECT_GE(stack.GetOverflowPeak(), 20 * kKiB);
}

TEST_F(TemporaryAllocatorTest, StackReallocatesInPlaceWhenItCan)
{
    StackAllocator stack(8 * kKiB, kMemTempOverflow, "stack", m_Manager.get());
    char* a = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(a, 5, 100);
    char* top = static_cast<char*>(stack.Allocate(100, 16));
    std::memset(top, 6, 100);
    EXPECT_EQ(top, stack.Reallocate(top, 4000, 16)); // the top grows into the free space
    // The top block now counts 4000 bytes beside the 100 of a.
    EXPECT_EQ(4100u, stack.GetAllocatedMemorySize());
    EXPECT_EQ(a, stack.Reallocate(a, 50, 16)); // a lower block may shrink
    char* moved = static_cast<char*>(stack.Reallocate(a, 200, 16)); // but not grow
    ASSERT_NE(nullptr, moved);
    EXPECT_NE(a, moved);
    // After the shrink to 50 bytes, index 49 is the last one whose content must survive the move.
    EXPECT_EQ(5, moved[49]);
    // The neighbour above a must be untouched by all of this.
    EXPECT_EQ(6, top[99]);
    stack.Deallocate(moved);
    stack.Deallocate(top);
    // Reallocation already freed the old a, so with moved and top gone the top falls all the way
    // to the bottom.
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(StackAllocatorGrowth, CapacitySequenceDoublesToOneMiBThenAddsOneMiB)
{
    // The arguments are the present capacity and the overflow peak. Here 64 + 10 = 74 KiB are
    // needed and one doubling covers them.
    EXPECT_EQ(128 * kKiB, StackAllocator::GrownCapacity(64 * kKiB, 10 * kKiB));
    EXPECT_EQ(2 * kMiB, StackAllocator::GrownCapacity(1 * kMiB, 300 * kKiB));
    // From 1 MiB on, a single byte of overflow adds a whole MiB.
    EXPECT_EQ(3 * kMiB, StackAllocator::GrownCapacity(2 * kMiB, 1));
    // 900 KiB are needed, but the result is 1 MiB and not the 1200 KiB that doubling 600 would
    // give.
    EXPECT_EQ(1 * kMiB, StackAllocator::GrownCapacity(600 * kKiB, 300 * kKiB));
}

TEST_F(TemporaryAllocatorTest, IdleFrameGrowsA64KiBStackWith10KiBOverflowTo128KiB)
{
    StackAllocator stack(64 * kKiB, kMemTempOverflow, "stack", m_Manager.get());
    void* inStack = stack.Allocate(60 * kKiB, 16);
    // Less than 4 KiB are left above the first block, so this one goes entirely to the fallback
    // allocator.
    void* overflow = stack.Allocate(10 * kKiB, 16);
    ASSERT_TRUE(inStack && overflow);
    EXPECT_EQ(10 * kKiB, stack.GetOverflowPeak());
    // Growth waits until no block is live, since Resize refuses to work under live blocks. The
    // call after the two frees passes the same argument and does grow the stack.
    stack.FrameMaintenance(false); // not idle: nothing changes
    EXPECT_EQ(64 * kKiB, stack.GetCapacity());
    stack.Deallocate(overflow);
    stack.Deallocate(inStack);
    stack.FrameMaintenance(false);
    EXPECT_EQ(128 * kKiB, stack.GetCapacity());
    EXPECT_EQ(128 * kKiB, stack.GetReservedMemorySize());
    // Growing clears the peak, so the same overflow does not enlarge the stack again in the next
    // frame.
    EXPECT_EQ(0u, stack.GetOverflowPeak());
    // 70 KiB is the former 60 + 10, which now fits without spilling.
    void* fits = stack.Allocate(70 * kKiB, 16);
    EXPECT_TRUE(stack.Contains(fits));
    EXPECT_EQ(0u, stack.GetOverflowBytes());
    stack.Deallocate(fits);
}

TEST_F(TemporaryAllocatorTest, IdleFrameGrowsA1MiBStackWith300KiBOverflowTo2MiB)
{
    StackAllocator stack(1 * kMiB, kMemTempOverflow, "stack", m_Manager.get());
    // One byte more than the whole capacity, so it can only be served as overflow.
    void* overflow = stack.Allocate(1 * kMiB + 1, 16);
    ASSERT_NE(nullptr, overflow);
    stack.Deallocate(overflow);
    // A peak of exactly 300 KiB: a fresh stack, one overflow block of that size.
    StackAllocator second(1 * kMiB, kMemTempOverflow, "stack", m_Manager.get());
    // Leaves 64 bytes free, too few for the next block, so the peak is exactly the size of the
    // spill.
    void* filler = second.Allocate(1 * kMiB - 64, 16);
    void* spill = second.Allocate(300 * kKiB, 16);
    ASSERT_TRUE(filler && spill);
    EXPECT_EQ(300 * kKiB, second.GetOverflowPeak());
    second.Deallocate(spill);
    second.Deallocate(filler);
    second.FrameMaintenance(false);
    EXPECT_EQ(2 * kMiB, second.GetCapacity());
}

TEST_F(TemporaryAllocatorTest, ResizeKeepsNothingButTheNewCapacity)
{
    StackAllocator stack(64 * kKiB, kMemTempOverflow, "stack", m_Manager.get());
    void* block = stack.Allocate(16, 16);
    // A live block would lose its memory, so Resize returns false until the stack is empty.
    EXPECT_FALSE(stack.Resize(256 * kKiB));
    stack.Deallocate(block);
    EXPECT_TRUE(stack.Resize(256 * kKiB));
    EXPECT_EQ(256 * kKiB, stack.GetCapacity());
    EXPECT_EQ(256 * kKiB, stack.GetReservedMemorySize());
}

TEST_F(TemporaryAllocatorTest, TLSAllocatorRoutesToTheCallingThreadsStack)
{
    TLSAllocator<StackAllocator> tls("ALLOC_TEMP_THREAD", m_Manager.get());
    EXPECT_FALSE(tls.IsAssigned());
    // With no stack assigned to this thread, Allocate returns null and the pointer queries answer
    // false. The address of tls merely stands for a pointer that no stack owns.
    EXPECT_EQ(nullptr, tls.Allocate(16, 16));
    EXPECT_FALSE(tls.TryDeallocate(&tls));
    EXPECT_FALSE(tls.Contains(&tls));

    // The stack object itself must come from the manager, because ThreadCleanup destroys it and
    // gives this memory back. The fallback count of zero at the end confirms that.
    void* memory = m_Manager->Allocate(sizeof(StackAllocator), 16, kMemManager, 0, __FILE__, __LINE__);
    tls.ThreadInitialize(new (memory) StackAllocator(16 * kKiB, kMemTempOverflow, "ALLOC_TEMP_THREAD", m_Manager.get()));
    EXPECT_TRUE(tls.IsAssigned());
    void* block = tls.Allocate(100, 16);
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(tls.Contains(block));
    EXPECT_EQ(100u, tls.GetPtrSize(block));
    EXPECT_EQ(100u, tls.GetAllocatedMemorySize());
    EXPECT_EQ(16 * kKiB, tls.GetReservedMemorySize());

    // Both variables start with the opposite of the expected result, so a thread that failed to
    // write them would be noticed. The join makes them safe to read afterwards.
    bool otherThreadAssigned = true;
    void* otherThreadBlock = &tls;
    std::thread([&] {
        otherThreadAssigned = tls.IsAssigned();
        otherThreadBlock = tls.Allocate(16, 16);
    }).join();
    EXPECT_FALSE(otherThreadAssigned);
    EXPECT_EQ(nullptr, otherThreadBlock);

    // Comes before ThreadCleanup, after which this thread has no stack to route the pointer to.
    EXPECT_TRUE(tls.TryDeallocate(block));
    EXPECT_EQ(0u, tls.GetAllocatedMemorySize());
    tls.ThreadCleanup();
    EXPECT_FALSE(tls.IsAssigned());
    EXPECT_EQ(0u, tls.GetReservedMemorySize());
    EXPECT_EQ(0, m_Manager->GetFallbackAllocator()->GetNumberOfAllocations());
}

TEST_F(TemporaryAllocatorTest, ASecondTLSAllocatorLogsTheOneInstanceError)
{
    TLSAllocator<StackAllocator> first("first", m_Manager.get());
    // Declared after first, so the text taken below belongs to the construction of second.
    MemoryOutputCapture capture;
    {
        TLSAllocator<StackAllocator> second("second", m_Manager.get());
        const std::string text = capture.Take();
        EXPECT_NE(std::string::npos,
                  text.find("Only one instance of the TLS allocator is allowed because of TLS implementation"));
        // Both work side by side.
        void* memory = m_Manager->Allocate(sizeof(StackAllocator), 16, kMemManager, 0, __FILE__, __LINE__);
        second.ThreadInitialize(new (memory) StackAllocator(4 * kKiB, kMemTempOverflow, "s", m_Manager.get()));
        EXPECT_TRUE(second.IsAssigned());
        // Each instance keeps its own assignment, even on the same thread.
        EXPECT_FALSE(first.IsAssigned());
        second.ThreadCleanup();
    }
    MemoryOutputCapture quiet;
    TLSAllocator<StackAllocator>* third = nullptr;
    {
        // With the second gone, a new one is the second again.
        third = new TLSAllocator<StackAllocator>("third", m_Manager.get());
    }
    // The message depends on how many instances are alive, not on how many were ever built: first
    // still exists, so third triggers it.
    EXPECT_NE(std::string::npos, quiet.Take().find("Only one instance"));
    delete third;
}

TEST_F(TemporaryAllocatorTest, LinearAllocatorCutsBlocksFromItsFirstBlock)
{
    // The arguments are the size of a memory block and the largest number of blocks; only one
    // block exists at the start.
    ThreadsafeLinearAllocator linear(256 * kKiB, 64, "ALLOC_TEMP_JOB", m_Manager.get());
    EXPECT_EQ(1, linear.GetBlockCount());
    EXPECT_EQ(0, linear.GetCurrentBlockIndex());
    EXPECT_EQ(256 * kKiB, linear.GetReservedMemorySize());
    void* a = linear.Allocate(100, 16);
    void* b = linear.Allocate(100, 64);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(IsTemporaryAligned(a, 16));
    EXPECT_TRUE(IsTemporaryAligned(b, 64));
    EXPECT_TRUE(linear.Contains(a));
    EXPECT_EQ(100u, linear.GetPtrSize(a));
    EXPECT_EQ(2, linear.GetNumberOfAllocations());
    // The 8 bytes before each block hold its tag: bits 32 to 59 tell live from freed, and the low
    // nine bits are zero for a 16-aligned block cut from a memory block.
    const uint64_t tag = reinterpret_cast<uint64_t*>(a)[-1];
    EXPECT_EQ(ThreadsafeLinearAllocator::kLiveTag, (tag >> 32) & 0x0FFFFFFF);
    EXPECT_EQ(0u, tag & 0x1FF);
    // A block is charged its size, its alignment and 15 more bytes: 131 for a and 179 for b, 310
    // together.
    EXPECT_EQ(100u + 16 + 15 + 100 + 64 + 15, linear.GetAllocatedMemorySize());
    EXPECT_EQ(a, linear.Reallocate(a, 50, 16));
    // Shrinking kept the address, but growing takes a new block and frees the old one, so two
    // frees are enough to reach zero below.
    void* moved = linear.Reallocate(a, 500, 16);
    EXPECT_NE(a, moved);
    linear.Deallocate(moved);
    linear.Deallocate(b);
    EXPECT_EQ(0, linear.GetNumberOfAllocations());
    EXPECT_EQ(0u, linear.GetAllocatedMemorySize());
}

TEST_F(TemporaryAllocatorTest, LinearAllocatorRequestOfTheBlockSizeTakesTheOverflowPath)
{
    ThreadsafeLinearAllocator linear(64 * kKiB, 4, "ALLOC_TEMP_JOB", m_Manager.get());
    void* big = linear.Allocate(64 * kKiB, 16);
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(1, linear.GetLiveOverflowBlocks());
    // The allocator's own 64 KiB block is not counted here, so the single allocation is the
    // overflow block.
    EXPECT_EQ(1, Fallback().GetNumberOfAllocations());
    EXPECT_TRUE(linear.Contains(big));
    EXPECT_EQ(64 * kKiB, linear.GetPtrSize(big));
    const uint64_t tag = reinterpret_cast<uint64_t*>(big)[-1];
    // This bit marks an overflow block, so Deallocate can tell it from one cut from a memory
    // block.
    EXPECT_NE(0u, tag & 0x100);
    linear.Deallocate(big);
    EXPECT_EQ(0, linear.GetLiveOverflowBlocks());
    EXPECT_EQ(0, Fallback().GetNumberOfAllocations());
    // Just below the block size (with header and alignment) also overflows.
    void* almost = linear.Allocate(64 * kKiB - 31, 16);
    // The charge of size + 16 + 15 must stay below the block size: 65505 + 31 = 65536 overflows,
    // while 65504 + 31 = 65535 still fits.
    EXPECT_EQ(1, linear.GetLiveOverflowBlocks());
    linear.Deallocate(almost);
    void* fits = linear.Allocate(64 * kKiB - 32, 16);
    EXPECT_EQ(0, linear.GetLiveOverflowBlocks());
    linear.Deallocate(fits);
}

TEST_F(TemporaryAllocatorTest, LinearAllocatorFreesOverflowBlocksOfEveryAlignment)
{
    ThreadsafeLinearAllocator linear(64 * kKiB, 4, "ALLOC_TEMP_JOB", m_Manager.get());
    // The alignments run up to 4 MiB, 64 times the block size. For each one the allocator must
    // find its way from the returned pointer back to the fallback memory and free it without a
    // message.
    for (const int32_t alignment : {16, 4096, 8192, 65536, 1 << 22})
    {
        void* big = linear.Allocate(64 * kKiB, alignment);
        ASSERT_NE(nullptr, big) << alignment;
        EXPECT_TRUE(IsTemporaryAligned(big, uintptr_t(alignment))) << alignment;
        EXPECT_TRUE(linear.Contains(big)) << alignment;
        EXPECT_EQ(64 * kKiB, linear.GetPtrSize(big)) << alignment;
        MemoryOutputCapture capture;
        linear.Deallocate(big);
        EXPECT_EQ("", capture.Take()) << alignment;
        EXPECT_EQ(0, linear.GetLiveOverflowBlocks()) << alignment;
        EXPECT_EQ(0, Fallback().GetNumberOfAllocations()) << alignment;
    }
}

TEST_F(TemporaryAllocatorTest, LinearAllocatorDoubleFreeReportsTheInvalidPointer)
{
    ThreadsafeLinearAllocator linear(64 * kKiB, 4, "ALLOC_TEMP_JOB", m_Manager.get());
    // Keeps the memory block in use, so it is not emptied and started afresh between the two frees
    // of the other block.
    void* keep = linear.Allocate(32, 16);
    void* block = linear.Allocate(32, 16);
    linear.Deallocate(block);
    MemoryOutputCapture capture;
    linear.Deallocate(block);
    const std::string text = capture.Take();
    EXPECT_EQ(1u, CountOccurrences(text, "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"));
    // The refused free must not lower the count, which still includes keep.
    EXPECT_EQ(1, linear.GetNumberOfAllocations());
    // The first free replaced the live tag with this one, and that is how the second is
    // recognised.
    EXPECT_EQ((ThreadsafeLinearAllocator::kFreedTag), (reinterpret_cast<uint64_t*>(block)[-1] >> 32) & 0x0FFFFFFF);
    linear.Deallocate(keep);
    EXPECT_EQ(0, linear.GetNumberOfAllocations());
}

TEST_F(TemporaryAllocatorTest, LinearAllocatorRefusesForeignPointersAndFreedOverflowBlocks)
{
    ThreadsafeLinearAllocator linear(64 * kKiB, 4, "ALLOC_TEMP_JOB", m_Manager.get());
    // The pointer passed in is the fifth word, so the words before it, where a tag would be, are
    // readable and zero.
    std::vector<uint64_t> foreign(8, 0);
    void* big = linear.Allocate(100 * kKiB, 16);
    MemoryOutputCapture capture;
    linear.Deallocate(&foreign[4]);
    linear.Deallocate(big);
    linear.Deallocate(big); // its memory went back to label 3: found nowhere now
    const std::string text = capture.Take();
    // One report is for the foreign pointer and one for the repeated free; the first free of big
    // is valid and silent.
    EXPECT_EQ(2u, CountOccurrences(text, "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"));
    EXPECT_FALSE(linear.Contains(&foreign[4]));
    EXPECT_EQ(0, Fallback().GetNumberOfAllocations());
}

TEST_F(TemporaryAllocatorTest, LinearAllocatorSwitchesBlocksAndReusesEmptiedOnes)
{
    ThreadsafeLinearAllocator linear(16 * kKiB, 2, "ALLOC_TEMP_JOB", m_Manager.get());
    std::vector<void*> first;
    // Each request is charged 4096 + 31 = 4127 bytes. Three take 12381 of 16384, and a fourth
    // would need 16508.
    for (int i = 0; i < 3; ++i)
        first.push_back(linear.Allocate(4 * kKiB, 16));
    EXPECT_EQ(0, linear.GetCurrentBlockIndex());
    void* second = linear.Allocate(4 * kKiB, 16); // does not fit any more: a second block
    EXPECT_EQ(2, linear.GetBlockCount());
    EXPECT_EQ(1, linear.GetCurrentBlockIndex());
    std::vector<void*> more;
    // The second block already holds one, so two of these fit and the third finds no room in
    // either block.
    for (int i = 0; i < 3; ++i)
        more.push_back(linear.Allocate(4 * kKiB, 16));
    // Both blocks are busy and the maximum is reached: the overflow path serves.
    EXPECT_EQ(-1, linear.GetCurrentBlockIndex());
    EXPECT_GE(linear.GetLiveOverflowBlocks(), 1);
    for (void* block : first)
        linear.Deallocate(block);
    // The emptied first block becomes current again.
    EXPECT_EQ(0, linear.GetCurrentBlockIndex());
    void* reused = linear.Allocate(16, 16);
    // An emptied block starts again from its beginning, so the first address comes back.
    EXPECT_EQ(first[0], reused);
    linear.Deallocate(reused);
    linear.Deallocate(second);
    for (void* block : more)
        linear.Deallocate(block);
    EXPECT_EQ(0, linear.GetNumberOfAllocations());
    EXPECT_EQ(0, linear.GetLiveOverflowBlocks());
}

TEST_F(TemporaryAllocatorTest, LinearAllocatorReportsALeakAtShutdownFrameMaintenance)
{
    ThreadsafeLinearAllocator linear(64 * kKiB, 4, "ALLOC_TEMP_JOB", m_Manager.get());
    void* block = linear.Allocate(64, 16);
    {
        MemoryOutputCapture capture;
        // An ordinary frame says nothing about live blocks; only a call with true treats them as
        // leaks.
        linear.FrameMaintenance(false);
        EXPECT_EQ(std::string::npos, capture.Take().find("JobTempAlloc"));
    }
    EXPECT_EQ(1, linear.GetFrameIndex());
    MemoryOutputCapture capture;
    linear.FrameMaintenance(true);
    EXPECT_EQ(1u, CountOccurrences(capture.Take(), "There are remaining Allocations on the JobTempAlloc. This is a leak, "
                                                   "and will impact performance"));
    linear.Deallocate(block);
    linear.FrameMaintenance(false);
    linear.FrameMaintenance(false);
    // The index was 1 after the first call and is 0 after the fourth, so it wraps around and does
    // not keep growing.
    EXPECT_EQ(0, linear.GetFrameIndex());
}

// Small blocks come from the allocating thread's lease; frees on either thread and the end of
// the lease keep the counts, the used bytes and the leak check exact.
TEST_F(TemporaryAllocatorTest, LinearAllocatorLeasesKeepTheCountsExactAcrossThreads)
{
    ThreadsafeLinearAllocator linear(64 * kKiB, 2, "ALLOC_TEMP_JOB", m_Manager.get());
    void* mine = linear.Allocate(40, 16);
    std::vector<void*> theirs;
    std::thread([&] {
        for (int i = 0; i < 3; ++i)
            theirs.push_back(linear.Allocate(40, 16));
        linear.Deallocate(mine); // a block of another thread's lease
        // Ends this thread's lease while its three blocks are still live; they remain valid and
        // can be freed from any thread.
        linear.ThreadCleanup();
    }).join();
    // Four allocations less the one freed on the other thread.
    EXPECT_EQ(3, linear.GetNumberOfAllocations());
    // All four charges of 71 bytes remain, 284 in total, although one block was freed: space
    // returns when the memory block empties, not block by block.
    EXPECT_EQ(4u * (40 + 31), linear.GetAllocatedMemorySize());
    {
        MemoryOutputCapture capture;
        linear.FrameMaintenance(true);
        EXPECT_EQ(1u, CountOccurrences(capture.Take(), "There are remaining Allocations on the JobTempAlloc"));
    }
    // Freed on the main thread, after the lease they were cut from has ended.
    for (void* block : theirs)
        linear.Deallocate(block);
    EXPECT_EQ(0, linear.GetNumberOfAllocations());
    EXPECT_EQ(0u, linear.GetAllocatedMemorySize());
    MemoryOutputCapture capture;
    linear.FrameMaintenance(true);
    EXPECT_EQ("", capture.Take());
    // Both leases given back: the memory block's own count is exact again.
    void* kept = linear.Allocate(40, 16);
    // Gives the lease back with one block still live, so the count must carry over and the later
    // free must still reach zero.
    linear.ThreadCleanup();
    EXPECT_EQ(1, linear.GetNumberOfAllocations());
    linear.Deallocate(kept);
    EXPECT_EQ(0, linear.GetNumberOfAllocations());
    EXPECT_EQ(0u, linear.GetAllocatedMemorySize());
}
