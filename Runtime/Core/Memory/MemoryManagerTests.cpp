/*
 * Checks the memory manager from activation to shutdown: how labels are routed to allocators, how
 * thread stacks overflow, and what is printed when a request fails. Most tests use the fixture,
 * which activates a private manager before the body and shuts it down afterwards. The others build
 * a manager by hand to look at it before activation or after shutdown, or go through the
 * process-wide one. Ownership is tested by asking the manager which allocator holds a block, and
 * output by capturing the console and log around one call. The process-wide fast paths for labels
 * 1 and 2 are checked in a child process that reports through its exit code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryTestSupport.h"
#include "Runtime/Core/Memory/STLAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Testing/LogCapture.h"

#if defined(__SANITIZE_ADDRESS__)
// Huge requests must come back as null (and be reported), as they do without the sanitizer.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

namespace
{
// 2^60 lies far below the sizes near 2^64 that count as an arithmetic overflow, so a request of
// this size passes that check and fails in the allocator instead. The tests of the out-of-memory
// report depend on this difference.
constexpr uint64_t kHugeSize = uint64_t(1) << 60; // no C library can serve it

// Null passes as well, since 0 is a multiple of every alignment, so the answer only says something
// about a block known to be non-null.
bool IsBlockAligned(const void* block, uintptr_t alignment)
{
    return reinterpret_cast<uintptr_t>(block) % alignment == 0;
}

// A private manager, activated on the test's (main) thread and shut down at the end.
class MemoryManagerTest : public testing::Test
{
protected:
    // Size 0 asks for the default stack. As this is the manager's first initialisation on the main
    // thread, it also creates the allocators and switches the routing on.
    void SetUp() override { m_Manager->ThreadInitialize(0); }
    void TearDown() override
    {
        // The maintenance pass has to come first, because ThreadCleanup on the main thread
        // destroys the allocators it works on. With its argument true it also reports job
        // temporaries that are still live, so a test must free its own before it ends.
        if (m_Manager->IsActive())
        {
            m_Manager->FrameMaintenance(true);
            m_Manager->ThreadCleanup();
        }
    }
    // Gives a printable name even for a block without an owner, so a failed string comparison
    // shows "(none)" instead of reading through a null pointer.
    const char* OwnerName(const void* block) const
    {
        const BaseAllocator* owner = m_Manager->GetOwningAllocator(block);
        return owner ? owner->GetName() : "(none)";
    }
    // The line passed on is the one inside this helper and the file name is empty, so a test that
    // checks the reported position calls the manager directly.
    void* Allocate(uint64_t size, int32_t alignment, MemoryLabel label, int32_t options = 0)
    {
        return m_Manager->Allocate(size, alignment, label, options, "", __LINE__);
    }

    // googletest builds a new fixture object for each test, so every test starts with a fresh
    // manager and no allocation counts carry over from the one before.
    std::unique_ptr<MemoryManager> m_Manager = std::make_unique<MemoryManager>();
};

// Answers every request with null, for custom labels.
class RefusingAllocator : public BaseAllocator
{
public:
    RefusingAllocator() : BaseAllocator("REFUSING") {}
    // Fails without printing anything, so a report seen in a test that uses this allocator comes
    // from the manager.
    void* Allocate(uint64_t, int32_t) override { return nullptr; }
    void* Reallocate(void*, uint64_t, int32_t) override { return nullptr; }
    void Deallocate(void*) override {}
    bool Contains(const void*) const override { return false; }
    uint64_t GetPtrSize(const void*) const override { return 0; }
};
}

TEST(MemoryManagerConstruction, ServesEverythingFromTheFallbackUntilActivated)
{
    MemoryManager manager;
    EXPECT_FALSE(manager.IsActive());
    EXPECT_EQ(0, manager.GetRegisteredAllocatorCount());
    EXPECT_STREQ("ALLOC_FALLBACK", manager.GetFallbackAllocator()->GetName());
    for (MemoryLabel label : {0, 1, 2, 3, 5, 8, 50, 121})
        EXPECT_EQ(manager.GetFallbackAllocator(), manager.GetAllocator(label));
    // Allocated under label 1 and freed below under label 0. Before activation the fallback owns
    // the block whatever the label says, and its count must still return to zero.
    void* block = manager.Allocate(100, 16, kMemTempAlloc, 0, "", 1);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(manager.GetFallbackAllocator(), manager.GetOwningAllocator(block));
    manager.Deallocate(block, kMemDefault);
    EXPECT_EQ(0, manager.GetFallbackAllocator()->GetNumberOfAllocations());
    // A huge request before activation fails without a report (after the fallback's large-block
    // probes, whose pauses are skipped here).
    static_cast<DynamicHeapAllocator<LowLevelAllocator>*>(manager.GetFallbackAllocator())->SetSleepFunction([](double) {});
    MemoryOutputCapture capture;
    EXPECT_EQ(nullptr, manager.Allocate(kHugeSize, 16, kMemDefault, 0, "", 1));
    EXPECT_EQ(std::string::npos, capture.Take().find("Could not allocate memory"));
}

TEST_F(MemoryManagerTest, MainThreadInitialisationCreatesTheAllocatorsInOrderAndRoutesLabels)
{
    ASSERT_TRUE(m_Manager->IsActive());
    // The order is that of registration, which is also the order in which index lookups and the
    // memory overview list the allocators.
    const char* expected[] = {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete", "ALLOC_GAMEOBJECT",
                              "ALLOC_GFX", "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
    ASSERT_EQ(7, m_Manager->GetRegisteredAllocatorCount());
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(expected[i], m_Manager->GetRegisteredAllocator(i)->GetName());
    // Copies the name into a std::string so that EXPECT_EQ compares the characters and not two
    // pointers.
    auto name = [&](MemoryLabel label) { return std::string(m_Manager->GetAllocator(label)->GetName()); };
    EXPECT_EQ("ALLOC_TEMP_THREAD", name(1));
    EXPECT_EQ("ALLOC_TEMP_JOB", name(2));
    EXPECT_EQ("ALLOC_DEFAULT", name(3));
    EXPECT_EQ("ALLOC_DEFAULT", name(0));
    EXPECT_EQ("IOS new_delete", name(8));
    for (MemoryLabel label : {13, 14, 15, 16, 17, 19})
        EXPECT_EQ("ALLOC_GFX", name(label));
    EXPECT_EQ("ALLOC_DEFAULT", name(18));
    EXPECT_EQ("ALLOC_GAMEOBJECT", name(50));
    for (MemoryLabel label : {57, 58, 59})
        EXPECT_EQ("ALLOC_PROFILER", name(label));
    for (MemoryLabel label : {4, 5, 6, 7, 9, 12, 53, 65, 103, 121})
        EXPECT_EQ("ALLOC_DEFAULT", name(label));
    // Custom labels run from 122 to 633, that is 122 plus 512 slots. 122 is valid but its slot is
    // free, while -1 and 634 lie just outside the range; all three answer null.
    EXPECT_EQ(nullptr, m_Manager->GetAllocator(122));
    EXPECT_EQ(nullptr, m_Manager->GetAllocator(-1));
    EXPECT_EQ(nullptr, m_Manager->GetAllocator(634));

    // Blocks land in their label's allocator.
    for (MemoryLabel label : {3, 5, 8, 14, 50, 57})
    {
        void* block = Allocate(64, 16, label);
        EXPECT_STREQ(m_Manager->GetAllocator(label)->GetName(), OwnerName(block)) << label;
        m_Manager->Deallocate(block, label);
    }
}

TEST_F(MemoryManagerTest, TheMainThreadGetsA1MiBStackOverflowingToTheJobLabel)
{
    StackAllocator* stack = m_Manager->GetThreadStackAllocator();
    ASSERT_NE(nullptr, stack);
    EXPECT_EQ(1024u * 1024u, stack->GetCapacity());
    EXPECT_EQ(kMemTempJobAlloc, stack->GetOverflowLabel());
    void* block = Allocate(100, 16, kMemTempAlloc);
    EXPECT_TRUE(stack->Contains(block));
    EXPECT_STREQ("ALLOC_TEMP_THREAD", OwnerName(block));
    m_Manager->Deallocate(block, kMemTempAlloc);
    // Only holds if the block above was the stack's only one, so nothing else may use label 1 in
    // this test before this line.
    EXPECT_TRUE(stack->IsEmpty());
    // The stack allocator object itself is a label-12 block of "ALLOC_DEFAULT".
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(stack));
}

TEST_F(MemoryManagerTest, OtherThreadsGet64KiBStacksOverflowingToLabel3)
{
    // The starting values are ones the expectations at the end reject. If the worker gets no
    // stack, the test fails there instead of passing with nothing checked.
    uint64_t capacity = 0;
    MemoryLabel overflow = -1;
    bool ownedByStack = false;
    std::thread([&] {
        m_Manager->ThreadInitialize(0);
        StackAllocator* stack = m_Manager->GetThreadStackAllocator();
        if (stack)
        {
            capacity = stack->GetCapacity();
            overflow = stack->GetOverflowLabel();
            void* block = Allocate(100, 16, kMemTempAlloc);
            ownedByStack = stack->Contains(block);
            m_Manager->Deallocate(block, kMemTempAlloc);
        }
        // Has to run on the worker itself, since it releases the calling thread's stack.
        m_Manager->ThreadCleanup();
    }).join();
    // The join above orders the worker's writes before these reads, so the plain locals need no
    // atomics.
    EXPECT_EQ(64u * 1024u, capacity);
    EXPECT_EQ(kMemTempOverflow, overflow);
    EXPECT_TRUE(ownedByStack);
    EXPECT_TRUE(m_Manager->IsActive()); // a worker's clean-up is not the shutdown
}

TEST_F(MemoryManagerTest, Label1OnAThreadWithoutThreadInitialisationIsServedAsLabel3)
{
    std::string owner;
    std::thread([&] {
        void* block = Allocate(100, 16, kMemTempAlloc);
        owner = OwnerName(block);
        const bool sameAsLabel3 = m_Manager->GetOwningAllocator(block) == m_Manager->GetAllocator(kMemTempOverflow);
        if (!sameAsLabel3)
            owner += " (not label 3's)";
        // The block came from label 3's allocator but is moved and freed under label 1, as a
        // caller unaware of the missing stack would do. Both calls must still find the real owner.
        void* moved = m_Manager->Reallocate(block, 5000, 16, kMemTempAlloc, 0, "", __LINE__);
        m_Manager->Deallocate(moved, kMemTempAlloc);
    }).join();
    EXPECT_EQ("ALLOC_DEFAULT", owner);
    // The main thread's stack object is a permanent allocation in the default heap. Taking that
    // one off leaves 0 only if the worker's block was freed after its move.
    EXPECT_EQ(0, m_Manager->GetAllocator(kMemDefault)->GetNumberOfAllocations() -
                     1 /* the main thread's stack allocator object */);
}

TEST_F(MemoryManagerTest, AlignmentsRoundUpToMultiplesOf16)
{
    for (int32_t alignment : {1, 4, 8, 16})
    {
        for (MemoryLabel label : {kMemTempAlloc, kMemTempJobAlloc, kMemDefault, kMemNewDelete})
        {
            void* block = Allocate(24, alignment, label);
            ASSERT_NE(nullptr, block);
            EXPECT_TRUE(IsBlockAligned(block, 16)) << alignment << " label " << label;
            m_Manager->Deallocate(block, label);
        }
    }
    for (MemoryLabel label : {kMemTempAlloc, kMemTempJobAlloc, kMemDefault, kMemNewDelete})
    {
        void* block = Allocate(24, 32, label);
        EXPECT_TRUE(IsBlockAligned(block, 32)) << label;
        m_Manager->Deallocate(block, label);
        // 17 is no multiple of 16 and rounds up to 32, so the block is held to 32 and not merely
        // to 16.
        void* wide = Allocate(24, 17, label);
        EXPECT_TRUE(IsBlockAligned(wide, 32)) << label;
        m_Manager->Deallocate(wide, label);
    }
    EXPECT_EQ(16, RoundAlignmentTo16(1));
    EXPECT_EQ(16, RoundAlignmentTo16(16));
    EXPECT_EQ(32, RoundAlignmentTo16(17));
    EXPECT_EQ(0, RoundAlignmentTo16(0));
    void* unaligned = Allocate(24, 0, kMemDefault); // 0 is passed on as 0
    EXPECT_NE(nullptr, unaligned);
    m_Manager->Deallocate(unaligned, kMemDefault);
}

TEST_F(MemoryManagerTest, SizeZeroGivesADistinctBlockOfAtLeastOneByte)
{
    void* a = Allocate(0, 16, kMemDefault);
    void* b = Allocate(0, 16, kMemDefault);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    // A request for 0 bytes is recorded as 1 byte, which is how two such blocks can both be live
    // at different addresses.
    EXPECT_EQ(1u, m_Manager->GetAllocator(kMemDefault)->GetPtrSize(a));
    m_Manager->Deallocate(a, kMemDefault);
    m_Manager->Deallocate(b, kMemDefault);
}

TEST_F(MemoryManagerTest, ASizeWithin64KiBOfTheLimitIsAnOverflow)
{
    // The last size is the tightest case: 2^64 - 65552 plus the alignment of 16 plus 65536 is
    // exactly 2^64, one more than a uint64_t can hold. The other two are larger.
    for (uint64_t size : {~uint64_t(0), ~uint64_t(0) - 65536 + 1, ~uint64_t(0) - 65536 - 16 + 1})
    {
        MemoryOutputCapture capture;
        EXPECT_EQ(nullptr, Allocate(size, 16, kMemDefault));
        const std::string text = capture.Take();
        // The overflow text appears once in the captured output, unlike the out-of-memory report,
        // whose lines appear twice because it goes to both the console and the log.
        EXPECT_EQ(1u, CountOccurrences(text, "Overflow in memory allocator.")) << size;
        EXPECT_EQ(std::string::npos, text.find("Could not allocate memory"));
    }
    {
        MemoryOutputCapture capture;
        // The option that silences the out-of-memory report does not silence this one. It only
        // lowers the message from error to warning.
        EXPECT_EQ(nullptr, Allocate(~uint64_t(0) - 65536, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory));
        EXPECT_EQ(1u, CountOccurrences(capture.Take(), "Overflow in memory allocator."));
    }
    {
        void* block = Allocate(16, 16, kMemDefault);
        MemoryOutputCapture capture;
        // The refusal comes before the old block is touched, so the caller still owns it and has
        // to free it, as happens below.
        EXPECT_EQ(nullptr, m_Manager->Reallocate(block, ~uint64_t(0) - 100, 16, kMemDefault, 0, "", 1));
        EXPECT_EQ(1u, CountOccurrences(capture.Take(), "Overflow in memory allocator."));
        EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(block)); // still allocated
        m_Manager->Deallocate(block, kMemDefault);
    }
    // Overflow through a negative alignment.
    MemoryOutputCapture capture;
    EXPECT_EQ(nullptr, Allocate(16, -64, kMemDefault));
    EXPECT_EQ(1u, CountOccurrences(capture.Take(), "Overflow in memory allocator."));
}

TEST_F(MemoryManagerTest, TheOverflowIsAnErrorWithoutOptionBit0AndAWarningWithIt)
{
    LogCapture capture;
    EXPECT_EQ(nullptr, Allocate(~uint64_t(0), 16, kMemDefault, 0));
    EXPECT_EQ(nullptr, Allocate(~uint64_t(0), 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory));
    const std::vector<CapturedLogMessage> messages = capture.GetMessages();
    // An assertion and not an expectation, because the lines below index the vector and would read
    // past its end if a message were missing.
    ASSERT_EQ(2u, messages.size());
    EXPECT_EQ("Overflow in memory allocator.", messages[0].message);
    EXPECT_EQ(kLogTypeError, messages[0].type);
    EXPECT_EQ("Overflow in memory allocator.", messages[1].message);
    EXPECT_EQ(kLogTypeWarning, messages[1].type);
}

TEST_F(MemoryManagerTest, TheOutOfMemoryReportIsLoggedAsAnError)
{
    LogCapture capture;
    // Label 200 is a custom label whose slot nobody has taken, so the request fails for want of an
    // allocator and the report calls the label Custom.
    EXPECT_EQ(nullptr, Allocate(kHugeSize, 16, 200));
    const std::vector<CapturedLogMessage> messages = capture.GetMessages();
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(kLogTypeError, messages[0].type);
    // A result of 0 means the message begins with this text. Text that is missing or further in
    // gives another value and fails the check.
    EXPECT_EQ(0u, messages[0].message.find("Could not allocate memory: System out of memory!\n"));
    EXPECT_NE(std::string::npos, messages[0].message.find("MemoryLabel: Custom\n"));
    // The same text went to the console first.
    const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0u, lines[0].text.find("Could not allocate memory: System out of memory!\n"));
}

TEST_F(MemoryManagerTest, TheOutOfMemoryReportNamesTheLabelAndListsEveryAllocator)
{
    MemoryOutputCapture capture;
    // Called on the manager directly, with a made-up file and line, so that the position in the
    // report is known exactly.
    EXPECT_EQ(nullptr, m_Manager->Allocate(kHugeSize, 16, kMemProfiler, 0, "SomeFile.cpp", 77));
    const std::string text = capture.Take();
    // 1152921504606846976 is 2^60 in decimal. The match runs on into the first overview line,
    // which fixes the order of the header, the position and the allocator list.
    EXPECT_NE(std::string::npos, text.find("Could not allocate memory: System out of memory!\n"
                                           "Trying to allocate: 1152921504606846976B with 16 alignment. "
                                           "MemoryLabel: Profiler\n"
                                           "Allocation happend at: Line:77 in SomeFile.cpp\n"
                                           "Memory overview\n\n"
                                           "[ ALLOC_DEFAULT ] used: "));
    for (const char* name : {"ALLOC_DEFAULT", "ALLOC_TEMP_JOB", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
                             "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"})
        EXPECT_EQ(2u, CountOccurrences(text, std::string("[ ") + name + " ] used: ")) << name; // console and log
    // The failed request went to the profiler's allocator, so the job allocator shows no use and
    // no peak. The 262144 bytes (256 KiB) it reserves are there before any job block is cut.
    EXPECT_NE(std::string::npos, text.find("[ ALLOC_TEMP_JOB ] used: 0B | peak: 0B | reserved: 262144B \n"));
}

TEST_F(MemoryManagerTest, ACustomLabelIsReportedAsCustom)
{
    RefusingAllocator refusing;
    const MemoryLabel label = m_Manager->RegisterCustomAllocator(&refusing);
    // On a fresh manager the first registration gets slot 0, whose label is 122.
    EXPECT_EQ(kMemFirstCustomLabel, label);
    EXPECT_EQ(&refusing, m_Manager->GetAllocator(label));
    {
        MemoryOutputCapture capture;
        // Asks for alignment 8 while the report below says 16: it prints the alignment after
        // rounding, not the one the caller passed.
        EXPECT_EQ(nullptr, Allocate(100, 8, label));
        EXPECT_NE(std::string::npos,
                  capture.Take().find("Trying to allocate: 100B with 16 alignment. MemoryLabel: Custom\n"));
    }
    m_Manager->UnregisterCustomAllocator(label);
    EXPECT_EQ(nullptr, m_Manager->GetAllocator(label));
    // A free slot is a caller error: null and the report, nothing worse.
    MemoryOutputCapture capture;
    // Label 300 falls in the custom range, at slot 178, but was never registered.
    EXPECT_EQ(nullptr, Allocate(100, 16, 300));
    EXPECT_NE(std::string::npos, capture.Take().find("MemoryLabel: Custom"));
    // Passes a pointer that no allocator owns under a slot that is free. The call only has to
    // return; nothing is expected of its output.
    m_Manager->Deallocate(&refusing, 300);
}

TEST_F(MemoryManagerTest, CustomSlotsAreTakenFromTheFreeChainAndGivenBack)
{
    RefusingAllocator refusing;
    std::vector<MemoryLabel> labels;
    // One allocator may hold any number of slots. On a fresh manager they are handed out in
    // ascending order, so the last of the 512 is label 122 + 511 = 633.
    for (int i = 0; i < MemoryManager::kCustomLabelSlotCount; ++i)
        labels.push_back(m_Manager->RegisterCustomAllocator(&refusing));
    EXPECT_EQ(kMemFirstCustomLabel + 511, labels.back());
    EXPECT_EQ(-1, m_Manager->RegisterCustomAllocator(&refusing));
    // With all slots taken, freeing label 129 leaves a single free one, so the next registration
    // can only return that same label.
    m_Manager->UnregisterCustomAllocator(kMemFirstCustomLabel + 7);
    EXPECT_EQ(kMemFirstCustomLabel + 7, m_Manager->RegisterCustomAllocator(&refusing));
    // Label 129 is registered again by now, so each entry is given back exactly once. This must
    // happen here, as the allocator is a local that is gone before TearDown runs.
    for (MemoryLabel label : labels)
        m_Manager->UnregisterCustomAllocator(label);
}

TEST_F(MemoryManagerTest, AFailedAllocationWithOptionBit0ReturnsNullSilently)
{
    MemoryOutputCapture capture;
    EXPECT_EQ(nullptr, Allocate(kHugeSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory));
    // The 1 MiB stack cannot hold this request, so it moves on to the overflow label, and the
    // caller's wish for silence has to hold there too.
    EXPECT_EQ(nullptr, Allocate(kHugeSize, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory));
    const std::string text = capture.Take();
    // (A sanitizer's own allocator may print a warning of its own; the engine prints nothing.)
    EXPECT_EQ(std::string::npos, text.find("Could not allocate memory"));
    EXPECT_EQ(std::string::npos, text.find("MemoryLabel"));
    EXPECT_EQ(std::string::npos, text.find("Overflow"));
}

TEST_F(MemoryManagerTest, FreeingNullDoesNothingWhateverTheLabel)
{
    // Takes one count per registered allocator, so that a change in any of them shows up even if
    // the total stays the same.
    const auto allocationCounts = [this] {
        std::vector<int32_t> counts;
        for (int index = 0; index < m_Manager->GetRegisteredAllocatorCount(); ++index)
            counts.push_back(m_Manager->GetRegisteredAllocator(index)->GetNumberOfAllocations());
        return counts;
    };
    const std::vector<int32_t> before = allocationCounts();
    LogCapture capture;
    // -5 and 700 are outside every valid label range, and 122 is a free custom slot. Null must be
    // dealt with before the label can matter.
    for (MemoryLabel label : {-5, 0, 1, 2, 3, 5, 8, 57, 122, 700})
        m_Manager->Deallocate(nullptr, label);
    // These two entry points reach the process-wide manager, whose counts are not in the snapshot.
    // For them the empty log is the check.
    FreeMemory(nullptr, kMemDefault);
    FreeMemoryNoThrow(nullptr, kMemTempAlloc);
    EXPECT_EQ(allocationCounts(), before);
    EXPECT_TRUE(capture.GetMessages().empty());
}

TEST(MemoryManagerLifecycle, BlocksFromBeforeActivationAreReleasedByTheFallback)
{
    MemoryManager manager;
    std::vector<void*> early;
    for (MemoryLabel label : {0, 1, 2, 3, 5, 8, 50, 57})
        early.push_back(manager.Allocate(200, 16, label, 0, "", 1));
    void* toMove = manager.Allocate(100, 16, kMemDefault, 0, "", 1);
    std::memset(toMove, 9, 100);
    BaseAllocator* fallback = manager.GetFallbackAllocator();
    // Eight blocks from the loop and the one kept for moving.
    EXPECT_EQ(9, fallback->GetNumberOfAllocations());
    manager.ThreadInitialize(0);
    ASSERT_TRUE(manager.IsActive());
    // The labels are in reverse, so each block is freed under a label other than its own: the one
    // from label 0 under 57, the one from 1 under 50, and so on. The fallback must recognise its
    // blocks by address, also behind labels 1 and 2.
    const MemoryLabel freeLabels[] = {57, 50, 8, 5, 3, 2, 1, 0};
    for (size_t i = 0; i < early.size(); ++i)
        manager.Deallocate(early[i], freeLabels[i]);
    EXPECT_EQ(1, fallback->GetNumberOfAllocations());
    // Reallocating it under a regular label moves it into that label's allocator.
    char* moved = static_cast<char*>(manager.Reallocate(toMove, 300, 16, kMemBaseObject, 0, "", 1));
    ASSERT_NE(nullptr, moved);
    EXPECT_STREQ("ALLOC_GAMEOBJECT", manager.GetOwningAllocator(moved)->GetName());
    // Byte 99 is the last one written in the old 100-byte block, so it shows that the whole
    // content was copied into the new allocator.
    EXPECT_EQ(9, moved[99]);
    EXPECT_EQ(0, fallback->GetNumberOfAllocations());
    manager.Deallocate(moved, kMemBaseObject);
    manager.FrameMaintenance(true);
    manager.ThreadCleanup();
}

TEST(MemoryManagerLifecycle, AfterTheFinalCleanupTheFallbackServesAgain)
{
    MemoryManager manager;
    manager.ThreadInitialize(0);
    // Left allocated through the shutdown on purpose, to have a block whose allocator no longer
    // exists.
    void* survivor = manager.Allocate(64, 16, kMemDefault, 0, "", 1);
    manager.FrameMaintenance(true);
    manager.ThreadCleanup();
    EXPECT_FALSE(manager.IsActive());
    EXPECT_EQ(0, manager.GetRegisteredAllocatorCount());
    EXPECT_EQ(nullptr, manager.GetThreadStackAllocator());
    for (MemoryLabel label : {0, 1, 2, 5, 8, 57, 121})
        EXPECT_EQ(manager.GetFallbackAllocator(), manager.GetAllocator(label));
    void* block = manager.Allocate(64, 16, kMemTempAlloc, 0, "", 1);
    EXPECT_EQ(manager.GetFallbackAllocator(), manager.GetOwningAllocator(block));
    manager.Deallocate(block, kMemTempAlloc);
    EXPECT_EQ(0, manager.GetFallbackAllocator()->GetNumberOfAllocations());
    // A block of an allocator that is gone is nobody's now: freeing it changes nothing.
    manager.Deallocate(survivor, kMemDefault);
    // Gives the memory back to the C library, as no allocator is left to do so. Stepping back over
    // the 8-byte header and the padding before it yields the address the C library handed out, the
    // only one free accepts.
    std::free(static_cast<char*>(survivor) - AllocationHeader::PaddingOf(survivor) - 8);
}

TEST_F(MemoryManagerTest, ReallocateKeepsTheBlockAndMovesAcrossLabels)
{
    char* block = static_cast<char*>(Allocate(100, 16, kMemDefault));
    std::memset(block, 3, 100);
    char* grown = static_cast<char*>(m_Manager->Reallocate(block, 10000, 16, kMemDefault, 0, "", 1));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(3, grown[99]);
    EXPECT_STREQ("ALLOC_DEFAULT", OwnerName(grown));
    // Smaller than before, yet the block has to move, because the new label belongs to another
    // allocator.
    char* gfx = static_cast<char*>(m_Manager->Reallocate(grown, 200, 16, kMemTexture, 0, "", 1));
    EXPECT_STREQ("ALLOC_GFX", OwnerName(gfx));
    // Index 99 is the last byte the memset reached. The bytes added by growing to 10000 were never
    // written and cannot be checked.
    EXPECT_EQ(3, gfx[199 - 100]);
    // Reallocating null acts as an allocation, and reallocating to size 0 further down acts as a
    // free that returns null. The empty stack after it shows that the block was really released.
    char* temp = static_cast<char*>(m_Manager->Reallocate(nullptr, 50, 16, kMemTempAlloc, 0, "", 1));
    char* tempGrown = static_cast<char*>(m_Manager->Reallocate(temp, 500, 16, kMemTempAlloc, 0, "", 1));
    EXPECT_STREQ("ALLOC_TEMP_THREAD", OwnerName(tempGrown));
    EXPECT_EQ(nullptr, m_Manager->Reallocate(tempGrown, 0, 16, kMemTempAlloc, 0, "", 1));
    EXPECT_TRUE(m_Manager->GetThreadStackAllocator()->IsEmpty());
    // A failed reallocation reports and keeps the old block.
    MemoryOutputCapture capture;
    EXPECT_EQ(nullptr, m_Manager->Reallocate(gfx, kHugeSize, 16, kMemTexture, 0, "", 1));
    EXPECT_NE(std::string::npos, capture.Take().find("MemoryLabel: Texture"));
    EXPECT_STREQ("ALLOC_GFX", OwnerName(gfx));
    m_Manager->Deallocate(gfx, kMemTexture);
    // A pointer nobody owns is not reallocated.
    int onStack = 0;
    EXPECT_EQ(nullptr, m_Manager->Reallocate(&onStack, 10, 16, kMemDefault, 0, "", 1));
}

TEST_F(MemoryManagerTest, ForeignAndTwiceFreedPointersAreLeftAlone)
{
    void* block = Allocate(64, 16, kMemDefault);
    m_Manager->Deallocate(block, kMemDefault);
    m_Manager->Deallocate(block, kMemDefault);
    // Labels 0 and 3 share one allocator, so this is a third free of the same block through a
    // different label.
    m_Manager->Deallocate(block, kMemTempOverflow);
    // The pointer used is the third element, which leaves 16 zeroed bytes of the same array in
    // front of it, where a block's header would be looked for.
    uint64_t local[4] = {};
    m_Manager->Deallocate(&local[2], kMemDefault);
    m_Manager->Deallocate(&local[2], kMemNewDelete);
    m_Manager->Deallocate(&local[2], kMemTempAlloc);
    m_Manager->Deallocate(&local[2], 900);
    EXPECT_EQ(nullptr, m_Manager->GetOwningAllocator(&local[2]));
    EXPECT_EQ(1, m_Manager->GetAllocator(kMemDefault)->GetNumberOfAllocations()); // the stack object
}

TEST_F(MemoryManagerTest, JobTemporaryDoubleFreeIsReported)
{
    void* block = Allocate(64, 16, kMemTempJobAlloc);
    EXPECT_STREQ("ALLOC_TEMP_JOB", OwnerName(block));
    m_Manager->Deallocate(block, kMemTempJobAlloc);
    // Created after the first, valid free, so the single message counted below belongs to the
    // second.
    MemoryOutputCapture capture;
    m_Manager->Deallocate(block, kMemTempJobAlloc);
    EXPECT_EQ(1u, CountOccurrences(capture.Take(),
                                   "Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!"));
}

TEST_F(MemoryManagerTest, MainThreadStackOverflowGoesToTheJobAllocatorAndGrowsTheStack)
{
    StackAllocator* stack = m_Manager->GetThreadStackAllocator();
    // Leaves 1024 bytes of the 1 MiB stack at most, so the 100 KiB block that follows cannot fit
    // and must spill.
    void* fill = Allocate(1024 * 1024 - 1024, 16, kMemTempAlloc);
    void* spill = Allocate(100 * 1024, 16, kMemTempAlloc); // below the job block size
    EXPECT_TRUE(stack->Contains(fill));
    EXPECT_STREQ("ALLOC_TEMP_JOB", OwnerName(spill));
    m_Manager->Deallocate(spill, kMemTempAlloc);
    m_Manager->Deallocate(fill, kMemTempAlloc);
    m_Manager->FrameMaintenance(false);
    // Read through the pointer fetched at the start: growing changes the capacity of the same
    // stack object and does not replace it, so pointers to it stay valid.
    EXPECT_EQ(2u * 1024 * 1024, stack->GetCapacity());
}

TEST_F(MemoryManagerTest, ShutdownFrameMaintenanceReportsLiveJobTemporaries)
{
    void* leaked = Allocate(64, 16, kMemTempJobAlloc);
    MemoryOutputCapture capture;
    m_Manager->FrameMaintenance(true);
    EXPECT_EQ(1u, CountOccurrences(capture.Take(), "There are remaining Allocations on the JobTempAlloc"));
    // The block stays valid after the shutdown pass. Freeing it here keeps TearDown, which runs
    // the same pass again, from finding it.
    m_Manager->Deallocate(leaked, kMemTempJobAlloc);
}

TEST_F(MemoryManagerTest, SetTempAllocatorSizeResizesTheCallingThreadsStack)
{
    uint64_t before = 0, after = 0;
    std::thread([&] {
        m_Manager->ThreadInitialize(0);
        before = m_Manager->GetThreadStackAllocator()->GetCapacity();
        m_Manager->SetTempAllocatorSize(256 * 1024);
        after = m_Manager->GetThreadStackAllocator()->GetCapacity();
        // 200 KiB fits into the new 256 KiB but not into the default 64 KiB, so this shows that
        // the new capacity is usable and not only reported. A spill sets the result to 0, which
        // fails the check after the join.
        void* block = Allocate(200 * 1024, 16, kMemTempAlloc);
        if (!m_Manager->GetThreadStackAllocator()->Contains(block) ||
            m_Manager->GetThreadStackAllocator()->GetOverflowBytes() != 0)
            after = 0;
        m_Manager->Deallocate(block, kMemTempAlloc);
        m_Manager->TempAllocatorFrameMaintenance();
        m_Manager->ThreadCleanup();
    }).join();
    EXPECT_EQ(64u * 1024, before);
    EXPECT_EQ(256u * 1024, after);
}

TEST_F(MemoryManagerTest, STLAllocatorCarriesItsLabelAtRunTime)
{
    std::vector<int, stl_allocator<int>> numbers{stl_allocator<int>(kMemBaseObject)};
    for (int i = 0; i < 1000; ++i)
        numbers.push_back(i);
    EXPECT_EQ(kMemBaseObject, numbers.get_allocator().GetLabel());
    // Allocators for different element types compare equal when their labels match, so the label
    // alone decides whether containers can exchange memory.
    EXPECT_EQ(stl_allocator<char>(kMemBaseObject), numbers.get_allocator());
    EXPECT_NE(stl_allocator<char>(kMemDefault), numbers.get_allocator());
    EXPECT_EQ(999, numbers.back());
    // The vector's block went through the process-wide manager, which is not this one.
    EXPECT_EQ(kMemSTL, stl_allocator<double>().GetLabel());
}

TEST(MemoryManagerProcessWide, IsOneInstanceServingTheEntryPoints)
{
    EXPECT_EQ(&GetMemoryManager(), &GetMemoryManager());
    void* block = AllocateMemoryAligned(64, kMemDefault, 32, "", __LINE__);
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(IsBlockAligned(block, 32));
    // Only asks that some owner exists, which holds whether the process-wide manager is active or
    // still on its fallback.
    EXPECT_NE(nullptr, GetMemoryManager().GetOwningAllocator(block));
    // Also lowers the alignment from 32 to 16, and the block may move, so the old pointer is
    // replaced by the result.
    block = ReallocateMemory(block, 128, 16, kMemDefault, 0, "", __LINE__);
    FreeMemory(block, kMemDefault);
    int* object = KV_NEW(int, kMemDefault, 42);
    EXPECT_EQ(42, *object);
    KV_DELETE(object, kMemDefault);
    std::vector<int, stl_allocator<int>> numbers{stl_allocator<int>(kMemSTL)};
    numbers.resize(100);
    EXPECT_NE(nullptr, GetMemoryManager().GetOwningAllocator(numbers.data()));
}

namespace
{
// The process-wide manager's in-place paths of labels 1 and 2, with the label named as a constant
// (bumped, cut and freed at the call site) or passed at run time (the entry points' fast half).
// Runs in a child process, as activating the process-wide manager is for good; answers the
// number of failed checks, each named on standard error.
int CheckProcessWideTemporaryFastPaths()
{
    // Must come before the initialisation, which creates the allocators only for a thread known as
    // the main one.
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemoryForMainThread();
    MemoryManager& manager = GetMemoryManager();
    StackAllocator* stack = manager.GetThreadStackAllocator();
    const BaseAllocator* tempJob = manager.GetAllocator(kMemTempJobAlloc);
    int failures = 0;
    // Counts failures instead of using googletest's macros, whose results in a child process would
    // not reach the parent.
    const auto check = [&](bool passed, const char* what, MemoryLabel label) {
        if (!passed)
        {
            std::fprintf(stderr, "failed: %s (label %d)\n", what, int(label));
            ++failures;
        }
    };
    // Reads the 64-bit word just in front of a job block: the tag is its upper half without the
    // top four bits, so a word holding a tag shifted left by 32 gives that tag back.
    const auto tagValue = [](const void* block) { return (static_cast<const uint64_t*>(block)[-1] >> 32) & 0x0FFFFFFF; };
    // volatile keeps the compiler from seeing through the labels, so __builtin_constant_p is false
    // at those call sites and they take the out-of-line fast half.
    volatile MemoryLabel runTimeLabels[] = {kMemTempAlloc, kMemTempJobAlloc};
    for (int way = 0; way < 2; ++way)
    {
        const bool constant = way == 0;
        const MemoryLabel stackLabel = constant ? kMemTempAlloc : runTimeLabels[0];
        const uint64_t stackBytes = stack->GetAllocatedMemorySize();
        // The label has to be written out in the macro for the constant way. Passing the variable
        // above could hide from the compiler that it is a constant, and the in-place path would go
        // untested.
        void* first = constant ? KV_MALLOC(kMemTempAlloc, 100) : KV_MALLOC(runTimeLabels[0], 100);
        void* second = constant ? KV_MALLOC(kMemTempAlloc, 40) : KV_MALLOC(runTimeLabels[0], 40);
        check(stack->Contains(first) && stack->Contains(second), "stack blocks are the stack's", stackLabel);
        // 100 + 40: the stack counts the bytes requested, not the space taken after rounding to
        // 16.
        check(stack->GetAllocatedMemorySize() == stackBytes + 140, "stack bytes counted", stackLabel);
        check(IsBlockAligned(first, 16) && IsBlockAligned(second, 16), "stack blocks 16-aligned", stackLabel);
        check(static_cast<char*>(second) >= static_cast<char*>(first) + 100, "stack blocks apart", stackLabel);
        constant ? KV_FREE(kMemTempAlloc, first) : KV_FREE(runTimeLabels[0], first); // out of order: marked
        check(stack->GetAllocatedMemorySize() == stackBytes + 40, "out-of-order free counted", stackLabel);
        // Frees the top block, after which the marked one beneath it can go too, leaving the stack
        // as it was before this round.
        constant ? KV_FREE(kMemTempAlloc, second) : KV_FREE(runTimeLabels[0], second);
        check(stack->GetAllocatedMemorySize() == stackBytes, "stack emptied", stackLabel);

        const MemoryLabel jobLabel = constant ? kMemTempJobAlloc : runTimeLabels[1];
        const int32_t jobBlocks = tempJob->GetNumberOfAllocations();
        void* job = constant ? KV_MALLOC(kMemTempJobAlloc, 64) : KV_MALLOC(runTimeLabels[1], 64);
        check(job && manager.GetOwningAllocator(job) == tempJob, "job block is the job allocator's", jobLabel);
        check(tempJob->GetPtrSize(job) == 64 && IsBlockAligned(job, 16), "job block size and alignment", jobLabel);
        check(tagValue(job) == ThreadsafeLinearAllocator::kLiveTag, "job block tagged live", jobLabel);
        check(tempJob->GetNumberOfAllocations() == jobBlocks + 1, "job block counted", jobLabel);
        constant ? KV_FREE(kMemTempJobAlloc, job) : KV_FREE(runTimeLabels[1], job);
        check(tagValue(job) == ThreadsafeLinearAllocator::kFreedTag, "job block tagged freed", jobLabel);
        check(tempJob->GetNumberOfAllocations() == jobBlocks, "job free counted", jobLabel);
        // A second free and a foreign pointer are refused (and reported) and change nothing.
        std::vector<uint64_t> foreign(4, ThreadsafeLinearAllocator::kLiveTag << 32);
        constant ? KV_FREE(kMemTempJobAlloc, job) : KV_FREE(runTimeLabels[1], job);
        // The word in front of this pointer carries a forged live tag, so a check of the tag alone
        // would accept it. The allocator has to refuse it by address and leave the word as it is.
        constant ? KV_FREE(kMemTempJobAlloc, &foreign[2]) : KV_FREE(runTimeLabels[1], &foreign[2]);
        check(tagValue(job) == ThreadsafeLinearAllocator::kFreedTag, "second free keeps the freed tag", jobLabel);
        check(foreign[1] == ThreadsafeLinearAllocator::kLiveTag << 32, "foreign pointer untouched", jobLabel);
        check(tempJob->GetNumberOfAllocations() == jobBlocks, "refused frees counted nothing", jobLabel);
    }
    return failures;
}
}

TEST(MemoryManagerProcessWideDeathTest, LabelsOneAndTwoAreServedInPlace)
{
    // The exit code is the number of failed checks. Two rounds of 15 checks give at most 30, which
    // fits an exit status, so a failure cannot wrap round to 0.
    EXPECT_EXIT(std::exit(CheckProcessWideTemporaryFastPaths()), testing::ExitedWithCode(0), "");
}

TEST(GlobalOperators, NewOfSizeZeroGivesDistinctBlocks)
{
    // In sanitizer builds the operators are not replaced; the property holds either way.
    char* a = static_cast<char*>(::operator new(0));
    char* b = static_cast<char*>(::operator new(0));
    ASSERT_TRUE(a && b);
    // Both blocks are still live here, which is what makes the comparison mean something; a freed
    // address could be handed out again.
    EXPECT_NE(a, b);
#if !defined(__SANITIZE_ADDRESS__)
    std::memset(a, 1, 4); // at least 4 bytes: only the engine's operator promises that
#endif
    ::operator delete(a);
    ::operator delete(b);
    // An array of char has no destructors to run and no element count stored in front, so the
    // pointer is the start of the block and can go straight to the matching aligned operator
    // delete[].
    auto* aligned = new (std::align_val_t(64)) char[10];
    EXPECT_TRUE(IsBlockAligned(aligned, 64));
    ::operator delete[](aligned, std::align_val_t(64));
    void* plain = ::operator new(24, std::nothrow);
    EXPECT_TRUE(IsBlockAligned(plain, 16));
    ::operator delete(plain, std::nothrow);
}
