/*
 * Routes allocation, reallocation and free requests to an allocator chosen by memory label. While
 * m_Active is false, before initialisation on the main thread and after shutdown, the fallback
 * heap serves allocations; in between, the label table, the custom slots and the calling thread's
 * stack decide. The free functions at the end serve the process-wide manager: the fast halves read
 * globals that mirror its tables, and what they do not take goes to the manager's own methods. The
 * mirrors are filled before the manager turns active and cleared before its allocators are
 * destroyed. The manager's allocators are built inside the manager object, so creating them needs
 * no heap for the objects themselves.
 */
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/KolviDefaultAllocator.h"
#include "Runtime/Core/Memory/MallocArenas.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
using DefaultHeap = MemoryManager::DefaultHeap;
using FallbackAllocator = DynamicHeapAllocator<LowLevelAllocator>;

// Distance that size plus alignment must keep from the top of the 64-bit range, so that allocators
// can add to a request without wrapping.
constexpr uint64_t kOverflowMargin = 65536;
constexpr size_t kReportCapacity = 30720;
// Blocks of 256 KB, up to 64 of them, make 16 MB of job temporaries.
constexpr int32_t kTempJobBlockSize = 256 * 1024;
constexpr int32_t kTempJobMaxBlocks = 64;

// The first test guarantees that the subtraction in the second cannot wrap. A size of exactly 2^64
// - 1 - 65536 passes the first but leaves 0 for the alignment, so 16 is refused. An alignment of
// -16 sign-extends to a huge value and is refused too.
bool IsOverflow(uint64_t size, int32_t alignment)
{
    const uint64_t align = uint64_t(int64_t(alignment));
    return size > ~uint64_t(0) - kOverflowMargin || align > ~uint64_t(0) - kOverflowMargin - size;
}

// The out-of-memory report logs, and logging may allocate: a thread already reporting does not
// report again.
thread_local bool t_Reporting = false;

// Set by CreateProcessManager only. Comparing it with `this` tells the process-wide manager from
// private ones, which must not touch the process globals.
std::atomic<MemoryManager*> g_Manager{nullptr};
using MemoryManagerDetail::g_ProcessStackGeneration;

// While the process-wide manager routes: its default heap of each built-in label (null for the
// other labels, and for all while it does not route), so the fast halves reach a default heap
// with one load instead of the manager, its routing flag and its table.
std::atomic<MemoryManager::DefaultHeap*> g_ProcessDefaultHeaps[kMemLabelBuiltinCount] = {};

// The unsigned comparison covers both ends of the range: label -1 becomes 4294967295 and gives
// null. The acquire load pairs with the release store in InitializeOnMainThread, so a heap seen
// here is fully built.
MemoryManager::DefaultHeap* ProcessDefaultHeap(MemoryLabel label)
{
    return uint32_t(label) < uint32_t(kMemLabelBuiltinCount) ? g_ProcessDefaultHeaps[label].load(std::memory_order_acquire)
                                                             : nullptr;
}

// What the entry points compare the threads' slots against while this allocator serves label 1
// of the process-wide manager: an instance with a key of its own tags no slot.
uint64_t ProcessStackGenerationOf(const TLSAllocator<StackAllocator>& threadAllocator)
{
    const uint64_t generation = threadAllocator.GetThreadLocalGeneration();
    // Zero becomes kNoStackGeneration, the same value that ShutdownOnMainThread stores to turn the
    // stack path off.
    return generation ? generation : MemoryManagerDetail::kNoStackGeneration;
}
}

// Leaves the manager inactive but usable, with the fallback heap behind every built-in label. The
// fallback is not registered, so it outlives shutdown, and GetOwningAllocator has to ask it
// separately.
MemoryManager::MemoryManager()
{
    // Free slots form a list: each holds the index of the next, slot 0 holds 1, and the last holds
    // kCustomLabelSlotCount, which ends it. A value above that count is therefore an allocator's
    // address, and readers rely on this to tell the two apart.
    for (int i = 0; i < kCustomLabelSlotCount; ++i)
        m_CustomSlots[i].store(uintptr_t(i + 1), std::memory_order_relaxed);
    m_CustomFreeHead = 0;
    m_FallbackAllocator = Place<FallbackAllocator>(1024u * 1024u, uint64_t(0), true, "ALLOC_FALLBACK");
    for (BaseAllocator*& entry : m_Labels)
        entry = m_FallbackAllocator;
}

MemoryManager::~MemoryManager()
{
    // Only private managers are destroyed; the process-wide one lives to the very end.
    if (IsActive())
        ShutdownOnMainThread();
    // Last, because the allocators destroyed by the shutdown may still give memory back to it. The
    // call is explicit since the object was made with placement new.
    m_FallbackAllocator->~BaseAllocator();
}

// Builds an object in m_PlacementArea by moving an offset forward; with 40 bytes used and
// alignment 16 the next object starts at (40 + 15) & ~15 = 48. The offset is never lowered, so
// space is not reused after a destructor has run. Only the offset is aligned, so the area itself
// must be aligned as strictly as the objects in it.
template <class T, class... Args>
T* MemoryManager::Place(Args&&... args)
{
    const size_t alignment = alignof(T) < 16 ? 16 : alignof(T);
    const size_t start = (m_PlacementUsed + alignment - 1) & ~(alignment - 1);
    // Callers use the result unchecked, so running out ends the process. The message goes straight
    // to stderr because logging may allocate.
    if (start + sizeof(T) > kPlacementAreaSize)
    {
        std::fputs("MemoryManager: static placement area exhausted\n", stderr);
        std::abort();
    }
    m_PlacementUsed = start + sizeof(T);
    return new (m_PlacementArea + start) T(std::forward<Args>(args)...);
}

// The order of registration matters: GetOwningAllocator searches the list forwards, and shutdown
// destroys it backwards. A full list leaves the allocator out.
void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    if (m_RegisteredCount < kMaxRegisteredAllocators)
        m_Registered[m_RegisteredCount++] = allocator;
}

BaseAllocator* MemoryManager::GetRegisteredAllocator(int index) const
{
    return index >= 0 && index < m_RegisteredCount ? m_Registered[index] : nullptr;
}

// Null while the manager has no thread allocator, and on a thread without a stack; callers then
// use the overflow label or do nothing.
StackAllocator* MemoryManager::GetThreadStackAllocator() const
{
    ThreadAllocator* threadAllocator = m_ThreadAllocator.load(std::memory_order_acquire);
    return threadAllocator ? threadAllocator->GetThreadAllocator() : nullptr;
}

ThreadsafeLinearAllocator* MemoryManager::GetActiveTempJobAllocator() const
{
    BaseAllocator* allocator = GetActiveBuiltinAllocator(kMemTempJobAlloc);
    // While the labels point to the fallback heap the cast would be wrong, since that is not a
    // linear allocator; null is returned instead.
    return allocator != m_FallbackAllocator ? static_cast<ThreadsafeLinearAllocator*>(allocator) : nullptr;
}

// Takes no lock. Negative labels, those between the built-in and custom ranges, and those past the
// last slot give null, as does a custom slot that holds a free-list link.
BaseAllocator* MemoryManager::GetAllocator(MemoryLabel label) const
{
    if (label >= 0 && label < kMemLabelBuiltinCount)
        return m_Labels[label];
    if (label >= kMemFirstCustomLabel && label < kMemFirstCustomLabel + kCustomLabelSlotCount)
    {
        const uintptr_t slot = m_CustomSlots[label - kMemFirstCustomLabel].load(std::memory_order_acquire);
        return slot > uintptr_t(kCustomLabelSlotCount) ? reinterpret_cast<BaseAllocator*>(slot) : nullptr;
    }
    return nullptr;
}

// Takes the head of the free list and returns its label, or -1 for a null allocator or a full
// table. The manager does not own the allocator: neither unregistering nor shutdown destroys it.
MemoryLabel MemoryManager::RegisterCustomAllocator(BaseAllocator* allocator)
{
    if (!allocator)
        return -1;
    MutexLock lock(m_Mutex);
    if (m_CustomFreeHead >= kCustomLabelSlotCount)
        return -1;
    const int32_t slot = m_CustomFreeHead;
    // The link has to be read before the slot is overwritten. On a fresh table slot 0 holds 1, so
    // the first call returns kMemFirstCustomLabel and the head moves to 1.
    m_CustomFreeHead = int32_t(m_CustomSlots[slot].load(std::memory_order_relaxed));
    // Release, so that GetAllocator, which reads the slot without the lock, sees the allocator's
    // contents along with its address.
    m_CustomSlots[slot].store(reinterpret_cast<uintptr_t>(allocator), std::memory_order_release);
    return kMemFirstCustomLabel + slot;
}

void MemoryManager::UnregisterCustomAllocator(MemoryLabel label)
{
    if (label < kMemFirstCustomLabel || label >= kMemFirstCustomLabel + kCustomLabelSlotCount)
        return;
    MutexLock lock(m_Mutex);
    const int32_t slot = label - kMemFirstCustomLabel;
    // The slot is already free. Linking it in again would make the list run in a circle and hand
    // out one label twice.
    if (m_CustomSlots[slot].load(std::memory_order_relaxed) <= uintptr_t(kCustomLabelSlotCount))
        return;
    // The slot goes back to the head of the list, so the label released last is the next to be
    // given out.
    m_CustomSlots[slot].store(uintptr_t(m_CustomFreeHead), std::memory_order_release);
    m_CustomFreeHead = slot;
}

void MemoryManager::LogOverflow(int32_t options, const char* file, int32_t line)
{
    // A caller that asked for null on failure is expected to cope, so it gets a warning instead of
    // an error.
    LogMessage("Overflow in memory allocator.", 0, file ? file : "", line,
               (options & kAllocateOptionReturnNullIfOutOfMemory) ? kLogModeWarning : kLogModeError, 0, 0, 0);
}

void* MemoryManager::Allocate(uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file,
                              int32_t line)
{
    // A request for nothing still gets a block of its own that can be freed like any other.
    if (size == 0)
        size = 1;
    alignment = RoundAlignmentTo16(alignment);
    if (IsOverflow(size, alignment))
    {
        LogOverflow(options, file, line);
        return nullptr;
    }
    // The label is ignored here, and a failure is returned without an out-of-memory report.
    if (!m_Active.load(std::memory_order_acquire))
        return m_FallbackAllocator->Allocate(size, alignment);

    void* block = nullptr;
    if (label == kMemTempAlloc)
    {
        if (StackAllocator* stack = GetThreadStackAllocator())
            if ((block = stack->AllocateFast(size, alignment)))
                return block;
        // Reached when the thread has no stack or its stack refused the request. The label is
        // replaced, so a later report names the label that was really tried.
        label = kMemTempOverflow;
    }
    BaseAllocator* allocator = GetAllocator(label);
    block = allocator ? allocator->Allocate(size, alignment) : nullptr;
    // A label without an allocator ends here as well and is reported like exhausted memory.
    if (!block && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        ReportOutOfMemory(size, alignment, label, line, file);
    return block;
}

void MemoryManager::Deallocate(void* block, MemoryLabel label)
{
    if (!block)
        return;
    // Without active tables the label says nothing about the block, so its owner is looked up.
    if (!m_Active.load(std::memory_order_acquire))
    {
        DeallocateAnyLabel(block);
        return;
    }
    if (label == kMemTempAlloc)
    {
        if (StackAllocator* stack = GetThreadStackAllocator())
        {
            // A block that Allocate took from the overflow label is still freed as kMemTempAlloc,
            // so the stack is handed those too.
            stack->DeallocateFast(block);
            return;
        }
        // Mirrors Allocate, which sends the temporary requests of a thread without a stack to the
        // overflow label.
        label = kMemTempOverflow;
    }
    ThreadsafeLinearAllocator* tempJob = label == kMemTempJobAlloc ? GetActiveTempJobAllocator() : nullptr;
    if (tempJob)
    {
        // The job-temporary allocator checks the block's tag itself. A block of another
        // allocator (made before activation, say) goes to its owner; one that nobody owns is
        // reported as the invalid pointer it is.
        if (tempJob->DeallocateIfOwned(block))
            return;
        if (BaseAllocator* owner = GetOwningAllocator(block))
            owner->Deallocate(block);
        else
            tempJob->Deallocate(block);
        return;
    }
    BaseAllocator* allocator = GetAllocator(label);
    // Labels 0 and 3 are also freed with the ownership test: it costs nothing extra (the
    // default allocator looks the block up to unregister it anyway) and keeps a foreign or
    // twice-freed pointer away from the C library.
    if (allocator && allocator->TryDeallocate(block))
        return;
    // The label's allocator refused the block, for instance because it was made before activation
    // or under another label, so its owner is searched for.
    DeallocateAnyLabel(block);
}

void MemoryManager::DeallocateAnyLabel(void* block)
{
    if (!block)
        return;
    if (BaseAllocator* owner = GetOwningAllocator(block))
        owner->Deallocate(block);
    // A block nobody owns is left alone rather than handed to the C library's free: Linux has
    // no safe test that the C library made it, and a foreign or twice-freed pointer would
    // corrupt its heap.
}

// Asks the registered allocators in order, then the fallback heap, the custom slots and the thread
// allocator. Null means that nobody claims the block. The cost grows with the number of
// allocators, so Deallocate tries the label's own allocator first while the manager is active.
BaseAllocator* MemoryManager::GetOwningAllocator(const void* block) const
{
    if (!block)
        return nullptr;
    for (int i = 0; i < m_RegisteredCount; ++i)
    {
        BaseAllocator* allocator = m_Registered[i];
        if (allocator->IsAssigned() && allocator->Contains(block))
            return allocator;
    }
    if (m_FallbackAllocator->Contains(block))
        return m_FallbackAllocator;
    {
        // Held so that no custom allocator can be unregistered between reading its slot and
        // calling Contains. A custom Contains therefore runs with m_Mutex held.
        MutexLock lock(m_Mutex);
        for (int i = 0; i < kCustomLabelSlotCount; ++i)
        {
            const uintptr_t slot = m_CustomSlots[i].load(std::memory_order_acquire);
            if (slot > uintptr_t(kCustomLabelSlotCount) && reinterpret_cast<BaseAllocator*>(slot)->Contains(block))
                return reinterpret_cast<BaseAllocator*>(slot);
        }
    }
    ThreadAllocator* threadAllocator = m_ThreadAllocator.load(std::memory_order_acquire);
    if (threadAllocator && threadAllocator->Contains(block))
        return threadAllocator;
    return nullptr;
}

// A null block makes this an allocation, and size 0 makes it a free that returns null, so null is
// not always a failure. Temporary labels try their own allocator and then the overflow one; other
// labels resize in place of ownership, or move the block here if another allocator owns it.
void* MemoryManager::Reallocate(void* block, uint64_t size, int32_t alignment, MemoryLabel label, int32_t options,
                                const char* file, int32_t line)
{
    if (!block)
        return Allocate(size, alignment, label, options, file, line);
    if (size == 0)
    {
        Deallocate(block, label);
        return nullptr;
    }
    alignment = RoundAlignmentTo16(alignment);
    if (IsOverflow(size, alignment))
    {
        LogOverflow(options, file, line);
        // The old block is left as it was and still belongs to the caller.
        return nullptr;
    }
    if (!m_Active.load(std::memory_order_acquire))
    {
        if (m_FallbackAllocator->Contains(block))
            return m_FallbackAllocator->Reallocate(block, size, alignment);
        // While inactive only the fallback heap's blocks can be resized.
        return nullptr;
    }

    void* result = nullptr;
    if (label >= 0 && label <= kMemTempOverflow)
    {
        BaseAllocator* allocator = label == kMemTempAlloc ? static_cast<BaseAllocator*>(GetThreadStackAllocator())
                                                          : GetAllocator(label);
        if (allocator && (result = allocator->Reallocate(block, size, alignment)))
            return result;
        // A temporary block may have come from the overflow allocator in the first place, so that
        // one is tried next. For the overflow label itself this would repeat the attempt just
        // made.
        if (label != kMemTempOverflow)
        {
            if (BaseAllocator* overflow = GetAllocator(kMemTempOverflow))
                if ((result = overflow->Reallocate(block, size, alignment)))
                    return result;
        }
    }
    else if (BaseAllocator* allocator = GetAllocator(label); allocator && allocator->Contains(block))
    {
        if ((result = allocator->Reallocate(block, size, alignment)))
            return result;
    }
    else if (BaseAllocator* owner = GetOwningAllocator(block))
    {
        // Allocated before activation or under another label: move it to this label.
        const uint64_t oldSize = owner->GetPtrSize(block);
        // The added option keeps Allocate from reporting a failure, which the end of this method
        // reports once, according to the caller's own options.
        result = Allocate(size, alignment, label, options | kAllocateOptionReturnNullIfOutOfMemory, file, line);
        if (result)
        {
            // Copies the smaller of the two sizes: 40 bytes when 100 shrink to 40, and also when
            // 40 grow to 100.
            std::memcpy(result, block, size_t(oldSize < size ? oldSize : size));
            // Freed by ownership, since the block does not belong to this label's allocator, and
            // only after the copy, so a failed move leaves it intact.
            DeallocateAnyLabel(block);
            return result;
        }
    }
    else
    {
        return nullptr; // nobody's block: nothing to reallocate
    }
    if (!(options & kAllocateOptionReturnNullIfOutOfMemory))
        ReportOutOfMemory(size, alignment, label, line, file);
    return nullptr;
}

// Appends one line for each registered allocator to text already in the buffer and returns the new
// length. The given length must not exceed the capacity.
size_t MemoryManager::AppendMemoryOverview(char* buffer, size_t capacity, size_t length) const
{
    auto append = [&](int written) {
        if (written > 0)
            length += size_t(written);
        // snprintf returns the length it wanted, not what it wrote. With capacity 4096 and length
        // 4090, a 60-byte line gives 4150, clamped to 4095; later calls then have one byte left,
        // enough for the terminator.
        if (length >= capacity)
            length = capacity ? capacity - 1 : 0;
    };
    append(std::snprintf(buffer + length, capacity - length, "Memory overview\n\n"));
    for (int i = 0; i < m_RegisteredCount; ++i)
    {
        const BaseAllocator* allocator = m_Registered[i];
        append(std::snprintf(buffer + length, capacity - length, "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n",
                             allocator->GetName(), size_t(allocator->GetAllocatedMemorySize()),
                             size_t(allocator->GetPeakAllocatedMemorySize()), size_t(allocator->GetReservedMemorySize())));
    }
    return length;
}

void MemoryManager::ReportOutOfMemory(uint64_t size, int32_t alignment, MemoryLabel label, int32_t line, const char* file)
{
    if (t_Reporting)
        return;
    t_Reporting = true;
    char fallback[4096];
    // Asks for null on failure, so running out again does not call back into this report; the
    // 4096-byte array then takes over with a shorter text.
    char* buffer = static_cast<char*>(
        Allocate(kReportCapacity, 16, kMemTempAlloc, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    const size_t capacity = buffer ? kReportCapacity : sizeof(fallback);
    char* text = buffer ? buffer : fallback;
    int written = std::snprintf(text, capacity,
                                "Could not allocate memory: System out of memory!\n"
                                "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n"
                                "Allocation happend at: Line:%d in %s\n",
                                size_t(size), alignment, GetMemoryLabelName(label), line, file ? file : "");
    // Reduced to what is really in the buffer: 0 after an error, capacity - 1 after truncation.
    // The overview continues from there.
    size_t length = written < 0 ? 0 : (size_t(written) >= capacity ? capacity - 1 : size_t(written));
    AppendMemoryOverview(text, capacity, length);
    // Printed through "%s", because the text contains file and allocator names in which a percent
    // sign would otherwise act as a format.
    ConsolePrint("%s", text);
    LogMessage(text, 0, __FILE__, __LINE__, kLogModeCritical | kLogModeSevere | kLogModeError, 0, 0, 0);
    if (buffer)
        Deallocate(buffer, kMemTempAlloc);
    // Cleared last, so failures while logging or freeing the buffer are still kept out of a second
    // report.
    t_Reporting = false;
}

// Builds the allocators, fills the label tables, publishes them and only then activates the
// manager. ThreadInitialize calls it once, on the main thread.
void MemoryManager::InitializeOnMainThread()
{
    // The "debugallocator" command-line switch would be looked up here; it changes nothing and
    // waits for the command-line module.
    BaseAllocator* defaultAllocator = Place<DefaultHeap>("ALLOC_DEFAULT", DefaultHeap::kThreadCache);
    // Every label starts on the default heap; the assignments below replace single entries, so
    // they have to come after this loop.
    for (BaseAllocator*& entry : m_Labels)
        entry = defaultAllocator;
    // Registered first and therefore destroyed last, which lets the other allocators return memory
    // to it during shutdown.
    RegisterAllocator(defaultAllocator);

    BaseAllocator* tempJob = Place<ThreadsafeLinearAllocator>(kTempJobBlockSize, kTempJobMaxBlocks, "ALLOC_TEMP_JOB", this);
    m_Labels[kMemTempJobAlloc] = tempJob;
    RegisterAllocator(tempJob);

    BaseAllocator* newDelete = Place<IphoneNewLabelAllocator>("IOS new_delete");
    m_Labels[kMemNewDelete] = newDelete;
    RegisterAllocator(newDelete);

    BaseAllocator* gameObject = Place<DefaultHeap>("ALLOC_GAMEOBJECT", DefaultHeap::kThreadCache);
    m_Labels[kMemBaseObject] = gameObject;
    RegisterAllocator(gameObject);

    BaseAllocator* gfx = Place<DefaultHeap>("ALLOC_GFX", DefaultHeap::kThreadCache);
    for (MemoryLabel label : {kMemDynamicGeometry, kMemVertexData, kMemImmediateGeometry, kMemGeometry,
                              kMemBatchedGeometry, kMemTexture})
        m_Labels[label] = gfx;
    RegisterAllocator(gfx);

    BaseAllocator* profiler = Place<DefaultHeap>("ALLOC_PROFILER", DefaultHeap::kThreadCache);
    for (MemoryLabel label : {kMemProfiler, kMemMemoryProfiler, kMemMemoryProfilerString})
        m_Labels[label] = profiler;
    RegisterAllocator(profiler);

    // Picks out the labels served by one of the four DefaultHeap objects, for which the cast is
    // valid. The job-temporary and new/delete labels match none of them and get no entry.
    for (int label = 0; label < kMemLabelBuiltinCount; ++label)
        for (BaseAllocator* heap : {defaultAllocator, gameObject, gfx, profiler})
            if (m_Labels[label] == heap)
                m_DefaultHeaps[label] = static_cast<DefaultHeap*>(heap);

    ThreadAllocator* threadAllocator = Place<ThreadAllocator>("ALLOC_TEMP_THREAD", this);
    m_Labels[kMemTempAlloc] = threadAllocator;
    RegisterAllocator(threadAllocator);
    m_ThreadAllocator.store(threadAllocator, std::memory_order_release);
    // Only the process-wide manager fills the globals; a private one would otherwise redirect the
    // fast halves of the whole process to itself.
    if (this == g_Manager.load(std::memory_order_acquire))
    {
        g_ProcessStackGeneration.store(ProcessStackGenerationOf(*threadAllocator), std::memory_order_relaxed);
        MemoryManagerDetail::g_ProcessTempJobAllocator.store(static_cast<ThreadsafeLinearAllocator*>(tempJob),
                                                             std::memory_order_relaxed);
        for (int label = 0; label < kMemLabelBuiltinCount; ++label)
            g_ProcessDefaultHeaps[label].store(m_DefaultHeaps[label], std::memory_order_release);
    }

    // Stays set after shutdown, so a later ThreadInitialize does not build the allocators a second
    // time.
    m_InitializedOnMainThread = true;
    // Stored last with release: a thread that reads true with acquire also sees the finished
    // tables and allocators.
    m_Active.store(true, std::memory_order_release);
}

// Gives the calling thread its temporary stack; the first call on the main thread also activates
// the manager. On another thread before that point it does nothing.
void MemoryManager::ThreadInitialize(uint64_t stackSize)
{
    const bool mainThread = CurrentThreadIsMainThread();
    bool firstOnMain = false;
    if (mainThread && !m_InitializedOnMainThread)
    {
        InitializeOnMainThread();
        firstOnMain = true;
    }
    ThreadAllocator* threadAllocator = m_ThreadAllocator.load(std::memory_order_acquire);
    // The second condition makes a repeated call on the same thread harmless: its stack is kept
    // and the size passed is ignored.
    if (!threadAllocator || threadAllocator->GetThreadAllocator())
        return;
    // An explicit size wins. With 0, the call that activates the manager gets the main thread's
    // size, and any other call the ordinary thread size.
    const uint64_t size = stackSize ? stackSize : (firstOnMain ? kMainThreadStackSize : kThreadStackSize);
    void* memory = Allocate(sizeof(StackAllocator), alignof(StackAllocator), kMemManager, kAllocateOptionNone, __FILE__,
                            __LINE__);
    // The thread goes on without a stack, and its temporary requests go to the overflow label.
    if (!memory)
        return;
    StackAllocator* stack = new (memory) StackAllocator(size, mainThread ? kMemTempJobAlloc : kMemTempOverflow,
                                                        "ALLOC_TEMP_THREAD", this);
    threadAllocator->ThreadInitialize(stack);
}

// Lets each registered allocator drop what it keeps for the calling thread. On the main thread it
// then shuts the whole manager down, so other threads must be done with its blocks by then.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_RegisteredCount; ++i)
        m_Registered[i]->ThreadCleanup();
    if (CurrentThreadIsMainThread() && m_Active.load(std::memory_order_acquire))
        ShutdownOnMainThread();
}

// Stops routing first, then destroys the allocators. Reached from ThreadCleanup on the main thread
// and from the destructor of a manager that is still active.
void MemoryManager::ShutdownOnMainThread()
{
    ThreadAllocator* threadAllocator = m_ThreadAllocator.load(std::memory_order_acquire);
    if (threadAllocator)
    {
        uint64_t generation = ProcessStackGenerationOf(*threadAllocator);
        // The exchange succeeds only if the published generation matches this manager's, so a
        // private manager does not turn off a generation that the process-wide one has published.
        if (g_ProcessStackGeneration.compare_exchange_strong(generation, MemoryManagerDetail::kNoStackGeneration,
                                                             std::memory_order_relaxed))
            MemoryManagerDetail::g_ProcessTempJobAllocator.store(nullptr, std::memory_order_relaxed);
        // Done while the labels still lead to the real allocators, so the stack can return its
        // memory there. The destructor's path depends on this call, as it does not go through the
        // manager's ThreadCleanup.
        threadAllocator->ThreadCleanup();
    }
    if (this == g_Manager.load(std::memory_order_acquire))
        for (std::atomic<DefaultHeap*>& entry : g_ProcessDefaultHeaps)
            entry.store(nullptr, std::memory_order_relaxed);
    m_ThreadAllocator.store(nullptr, std::memory_order_release);
    m_Active.store(false, std::memory_order_release);
    // The entries would otherwise point at the allocators destroyed below. With the fallback
    // behind every label the table is as the constructor left it.
    for (BaseAllocator*& entry : m_Labels)
        entry = m_FallbackAllocator;
    for (DefaultHeap*& entry : m_DefaultHeaps)
        entry = nullptr;
    // Reverse registration order; an allocator being destroyed is already off the list, the
    // ones still on it can take back what it frees (the thread stacks go back to "ALLOC_DEFAULT").
    for (int i = m_RegisteredCount - 1; i >= 0; --i)
    {
        BaseAllocator* allocator = m_Registered[i];
        m_Registered[i] = nullptr;
        m_RegisteredCount = i;
        // Only the destructor runs; the storage is part of the manager and is not released
        // separately.
        allocator->~BaseAllocator();
    }
}

// Visits the registered allocators only, so it does nothing before initialisation or after
// shutdown, when the list is empty.
void MemoryManager::FrameMaintenance(bool cleanup)
{
    for (int i = 0; i < m_RegisteredCount; ++i)
        m_Registered[i]->FrameMaintenance(cleanup);
}

// Affects the calling thread's stack alone, and has no effect on a thread without one.
void MemoryManager::SetTempAllocatorSize(uint64_t size)
{
    if (StackAllocator* stack = GetThreadStackAllocator())
        stack->Resize(size);
}

void MemoryManager::TempAllocatorFrameMaintenance()
{
    if (StackAllocator* stack = GetThreadStackAllocator())
        stack->FrameMaintenance(false);
}

namespace
{
// Raw storage, so no destructor is run for the manager at exit, and static objects destroyed late
// can still free their blocks.
alignas(MemoryManager) unsigned char g_ManagerStorage[sizeof(MemoryManager)];

MemoryManager* CreateProcessManager()
{
    // The first call comes from static construction, before any second thread exists; the
    // guard only keeps a racing first call from building it twice.
    static MemoryManager* manager = new (g_ManagerStorage) MemoryManager();
    // Threads racing through the first call store the same pointer, so repeating the store changes
    // nothing.
    g_Manager.store(manager, std::memory_order_release);
    return manager;
}
}

MemoryManager& GetMemoryManager()
{
    // Built on the first call, possibly from a static constructor, and never destroyed.
    MemoryManager* manager = g_Manager.load(std::memory_order_acquire);
    if (__builtin_expect(manager == nullptr, 0))
        manager = CreateProcessManager();
    return *manager;
}

namespace
{
// The fast half past the thread stacks and the default heaps, out of line: its paths need a
// stack frame, the others then need none.
[[gnu::noinline]] void* TryAllocateFromOtherBuiltin(uint64_t size, int32_t alignment, MemoryLabel label)
{
    // Null before the first GetMemoryManager call. The request is then declined, and the general
    // half builds the manager.
    MemoryManager* manager = g_Manager.load(std::memory_order_acquire);
    if (label == kMemTempJobAlloc && manager)
        if (ThreadsafeLinearAllocator* tempJob = manager->GetActiveTempJobAllocator())
            if (void* block = tempJob->TryAllocateLeased(size))
                return block;
    if (!manager)
        return nullptr;
    BaseAllocator* allocator = manager->GetActiveBuiltinAllocator(label);
    return allocator ? allocator->Allocate(size, RoundAlignmentTo16(alignment)) : nullptr;
}
}

// Null means either "not taken" or "failed"; both go on to the general half. The unsigned cast
// turns away alignments above 16 and negative ones alike. Size 0 wraps in size - 1 and is
// declined, leaving the manager to round it up to 1; 2^62 is still taken, 2^62 + 1 is not.
void* TryAllocateMemoryFast(uint64_t size, int32_t alignment, MemoryLabel label)
{
    if (label == kMemTempAlloc)
        return MemoryManagerDetail::TryBumpThreadStack(size, alignment);
    // Other built-in labels with sizes far from the overflow limit go straight to their allocator.
    if (uint32_t(alignment) > 16 || size - 1 >= (uint64_t(1) << 62))
        return nullptr;
    // Naming the class in the call bypasses virtual dispatch, which is possible because the table
    // holds nothing but DefaultHeap objects.
    if (DefaultHeap* heap = ProcessDefaultHeap(label))
        return heap->DefaultHeap::Allocate(size, RoundAlignmentTo16(alignment));
    return TryAllocateFromOtherBuiltin(size, alignment, label);
}

// The manager's path starts with the same frees: label 2 of its own live blocks, the other
// built-in labels ownership-tested; it reports or hands on what these refuse.
bool TryFreeMemoryFast(void* block, MemoryLabel label)
{
    // False means that the block was not freed and has to go to FreeMemoryGeneral.
    if (label == kMemTempAlloc)
        return MemoryManagerDetail::TryPopThreadStack(block);
    if (!block)
        return false;
    if (DefaultHeap* heap = ProcessDefaultHeap(label))
        return heap->DefaultHeap::TryDeallocate(block);
    MemoryManager* manager = g_Manager.load(std::memory_order_acquire);
    if (label == kMemTempJobAlloc)
    {
        ThreadsafeLinearAllocator* tempJob = manager ? manager->GetActiveTempJobAllocator() : nullptr;
        // The leased release is tried first, then the ownership test; a block that both refuse is
        // left for the manager to trace to its owner.
        return tempJob && (tempJob->TryReleaseLeased(block) || tempJob->DeallocateIfOwned(block));
    }
    if (!manager)
        return false;
    BaseAllocator* allocator = manager->GetActiveBuiltinAllocator(label);
    return allocator && allocator->TryDeallocate(block);
}

// A failure of the fast half (for the out-of-memory report) and everything it does not take.
void* AllocateMemoryGeneral(uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file,
                            int32_t line)
{
    return GetMemoryManager().Allocate(size, alignment, label, options, file, line);
}

void FreeMemoryGeneral(void* block, MemoryLabel label)
{
    GetMemoryManager().Deallocate(block, label);
}

void* AllocateMemoryAligned(uint64_t size, MemoryLabel label, int32_t alignment, const char* file, int32_t line)
{
    // Goes directly to the manager without trying the fast half, and with no options, so a failure
    // is reported.
    return GetMemoryManager().Allocate(size, alignment, label, kAllocateOptionNone, file, line);
}

void* ReallocateMemory(void* block, uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file,
                       int32_t line)
{
    return GetMemoryManager().Reallocate(block, size, alignment, label, options, file, line);
}

void FreeMemoryNoThrow(void* block, MemoryLabel label) noexcept
{
    FreeMemory(block, label);
}

void InitializeMemoryForMainThread()
{
    // Before the threads the player starts next, so that their allocations share the capped arenas.
    CapMallocArenas();
    // On the main thread the first such call also builds the allocators and activates the manager;
    // 0 selects the default stack size.
    GetMemoryManager().ThreadInitialize(0);
}

// Called by a thread as it ends. On the main thread it shuts the process-wide manager down, so it
// belongs after the other threads have finished.
void CleanupMemoryForThread()
{
    GetMemoryManager().ThreadCleanup();
}
