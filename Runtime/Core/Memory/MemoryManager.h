#pragma once
// The allocation entry points every engine allocation goes through, and the macros that name
// label, alignment and source position at the call site. Nothing here throws: a failed
// allocation returns null after the out-of-memory report unless the caller asked for a silent
// failure with kAllocateOptionReturnNullIfOutOfMemory.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

enum AllocateOptions : int32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

constexpr int32_t kDefaultMemoryAlignment = 16;

// The entry points' two halves. The fast half bumps or pops the calling thread's stack for label 1
// (alignment up to 16) or calls a built-in label's allocator directly while the manager routes;
// null (false) sends the call on to the general half, the manager's path, with the same result.
// The fast half takes only what it needs, so it keeps nothing across the allocator's call and
// needs no stack frame; the entry points are inline, so a call site keeps its own constants
// (label, options, position) for the rare general half.
void* TryAllocateMemoryFast(uint64_t size, int32_t alignment, MemoryLabel label);
bool TryFreeMemoryFast(void* block, MemoryLabel label);
void* AllocateMemoryGeneral(uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file,
                            int32_t line);
void FreeMemoryGeneral(void* block, MemoryLabel label);

namespace MemoryManagerDetail
{
// While the process-wide manager routes label 1: the generation its thread allocator tags the
// threads' slots with; otherwise a value no slot holds. The entry points find the calling
// thread's stack by one compare of the thread's slot against it: a slot is tagged only while
// it holds an allocator, so a match needs no null test.
constexpr uint64_t kNoStackGeneration = ~uint64_t(0);
inline std::atomic<uint64_t> g_ProcessStackGeneration{kNoStackGeneration};

inline bool HasProcessThreadStack()
{
    return TLSAllocatorDetail::t_Slot.generation == g_ProcessStackGeneration.load(std::memory_order_relaxed);
}

// The calling thread's stack; only after HasProcessThreadStack answered true.
inline StackAllocator* ProcessThreadStack()
{
    return static_cast<StackAllocator*>(TLSAllocatorDetail::t_Slot.allocator);
}

// Label 1 with an alignment of at most 16 and a size of 1 to 2^31 - 1 on a thread with its
// stack: the bump, and nothing else; null otherwise.
inline void* TryBumpThreadStack(uint64_t size, int32_t alignment)
{
    if (uint32_t(alignment) > 16 || size - 1 >= (uint64_t(1) << 31) - 1 || !HasProcessThreadStack())
        return nullptr;
    return ProcessThreadStack()->TryBump(size);
}

inline bool TryPopThreadStack(void* block)
{
    return HasProcessThreadStack() && ProcessThreadStack()->TryPop(block);
}

// A call site that names label 1 bumps and pops the thread's stack in place, with no call.
inline bool IsTempAllocAtCompileTime(MemoryLabel label)
{
    return __builtin_constant_p(label) && label == kMemTempAlloc;
}

// While the process-wide manager routes label 2: its allocator (null otherwise), whose leases
// serve a call site naming label 2 in place.
inline std::atomic<ThreadsafeLinearAllocator*> g_ProcessTempJobAllocator{nullptr};

inline bool IsTempJobAllocAtCompileTime(MemoryLabel label)
{
    return __builtin_constant_p(label) && label == kMemTempJobAlloc;
}

inline void* TryCutThreadLease(uint64_t size, int32_t alignment)
{
    ThreadsafeLinearAllocator* allocator =
        uint32_t(alignment) <= 16 ? g_ProcessTempJobAllocator.load(std::memory_order_relaxed) : nullptr;
    return allocator ? allocator->TryAllocateLeased(size) : nullptr;
}

inline bool TryReleaseToThreadLease(void* block)
{
    ThreadsafeLinearAllocator* allocator = g_ProcessTempJobAllocator.load(std::memory_order_relaxed);
    return allocator && allocator->TryReleaseLeased(block);
}
}

inline void* AllocateMemory(uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file,
                            int32_t line)
{
    void* block = nullptr;
    if (MemoryManagerDetail::IsTempAllocAtCompileTime(label))
        block = MemoryManagerDetail::TryBumpThreadStack(size, alignment);
    else if (!MemoryManagerDetail::IsTempJobAllocAtCompileTime(label) ||
             !(block = MemoryManagerDetail::TryCutThreadLease(size, alignment)))
        block = TryAllocateMemoryFast(size, alignment, label);
    return block ? block : AllocateMemoryGeneral(size, alignment, label, options, file, line);
}

inline void FreeMemory(void* block, MemoryLabel label)
{
    bool freed;
    if (MemoryManagerDetail::IsTempAllocAtCompileTime(label))
        freed = MemoryManagerDetail::TryPopThreadStack(block);
    else
        freed = (MemoryManagerDetail::IsTempJobAllocAtCompileTime(label) &&
                 MemoryManagerDetail::TryReleaseToThreadLease(block)) ||
                TryFreeMemoryFast(block, label);
    if (!freed)
        FreeMemoryGeneral(block, label);
}

void* AllocateMemoryAligned(uint64_t size, MemoryLabel label, int32_t alignment, const char* file, int32_t line);
void* ReallocateMemory(void* block, uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file,
                       int32_t line);
void FreeMemoryNoThrow(void* block, MemoryLabel label) noexcept;

class BaseAllocator;
class ThreadsafeLinearAllocator;
struct LowLevelAllocator;
template <class LLAlloc>
class KolviDefaultAllocator;

// The manager behind the entry points: it turns a label into one of its named allocators,
// gives every thread a private temporary stack, runs the allocators' per-frame upkeep and
// reports when memory runs out. The process-wide one is built in static storage on first use
// (GetMemoryManager); tests may construct their own. Its allocators are placed in its own
// area, never on the heap.
//
// Every engine thread calls ThreadInitialize as it starts and ThreadCleanup as it ends; the
// main thread does so through the runtime start-up (the first main-thread ThreadInitialize
// creates the allocators and activates the routing) and at shutdown (the main thread's
// ThreadCleanup destroys them; the fallback allocator serves whatever runs afterwards).
class MemoryManager
{
public:
    static constexpr int kMaxRegisteredAllocators = 16;
    static constexpr int kCustomLabelSlotCount = 512;
    static constexpr uint64_t kMainThreadStackSize = 1024 * 1024;
    static constexpr uint64_t kThreadStackSize = 64 * 1024;

    MemoryManager();
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    void* Allocate(uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file, int32_t line);
    void* Reallocate(void* block, uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file,
                     int32_t line);
    void Deallocate(void* block, MemoryLabel label);
    void DeallocateAnyLabel(void* block);

    BaseAllocator* GetAllocator(MemoryLabel label) const;
    BaseAllocator* GetOwningAllocator(const void* block) const;

    void ThreadInitialize(uint64_t stackSize = 0);
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);
    void SetTempAllocatorSize(uint64_t size);
    void TempAllocatorFrameMaintenance();
    void CollectionHookBegin() {}
    void CollectionHookEnd() {}

    void ReportOutOfMemory(uint64_t size, int32_t alignment, MemoryLabel label, int32_t line, const char* file);
    // Appends "Memory overview" and one line per registered allocator; returns the length.
    size_t AppendMemoryOverview(char* buffer, size_t capacity, size_t length) const;

    // Custom labels (122 and above): a later module takes a slot for its allocator and gives it
    // back. -1 when all 512 are taken.
    MemoryLabel RegisterCustomAllocator(BaseAllocator* allocator);
    void UnregisterCustomAllocator(MemoryLabel label);

    bool IsActive() const { return m_Active.load(std::memory_order_acquire); }
    int GetRegisteredAllocatorCount() const { return m_RegisteredCount; }
    BaseAllocator* GetRegisteredAllocator(int index) const;
    BaseAllocator* GetFallbackAllocator() const { return m_FallbackAllocator; }
    StackAllocator* GetThreadStackAllocator() const;
    // The other fast paths: a built-in label's allocator while routing is active, else null.
    BaseAllocator* GetActiveBuiltinAllocator(MemoryLabel label) const
    {
        return uint32_t(label) < uint32_t(kMemLabelBuiltinCount) && m_Active.load(std::memory_order_acquire)
                   ? m_Labels[label]
                   : nullptr;
    }
    // Label 2's allocator while routing is active, else null.
    ThreadsafeLinearAllocator* GetActiveTempJobAllocator() const;
    // The allocator of the default heaps; the fast paths call them directly rather than through
    // the allocator interface.
    using DefaultHeap = KolviDefaultAllocator<LowLevelAllocator>;

private:
    using ThreadAllocator = TLSAllocator<StackAllocator>;
    static constexpr size_t kPlacementAreaSize = 128 * 1024;

    template <class T, class... Args>
    T* Place(Args&&... args);
    void RegisterAllocator(BaseAllocator* allocator);
    void InitializeOnMainThread();
    void ShutdownOnMainThread();
    void LogOverflow(int32_t options, const char* file, int32_t line);

    int32_t m_RegisteredCount = 0;
    BaseAllocator* m_Registered[kMaxRegisteredAllocators] = {};
    bool m_InitializedOnMainThread = false;
    std::atomic<bool> m_Active{false};
    std::atomic<ThreadAllocator*> m_ThreadAllocator{nullptr};
    BaseAllocator* m_FallbackAllocator = nullptr;
    mutable Mutex m_Mutex;
    std::atomic<uintptr_t> m_CustomSlots[kCustomLabelSlotCount];
    int32_t m_CustomFreeHead = 0;
    BaseAllocator* m_Labels[kMemLabelBuiltinCount] = {};
    // m_Labels' entries that are default heaps (null for the others), set while routing is active.
    DefaultHeap* m_DefaultHeaps[kMemLabelBuiltinCount] = {};
    alignas(64) unsigned char m_PlacementArea[kPlacementAreaSize];
    size_t m_PlacementUsed = 0;
};

MemoryManager& GetMemoryManager();
// The player's memory set-up on its main thread, before any other thread: the malloc arenas
// capped (MallocArenas.h), then the main thread's heaps.
void InitializeMemoryForMainThread();
void CleanupMemoryForThread();

#define KV_MALLOC(label, size) ::AllocateMemory((size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define KV_MALLOC_ALIGNED(label, size, align) ::AllocateMemory((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define KV_MALLOC_NULL(label, size, align)                                                                        \
    ::AllocateMemory((size), (align), (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define KV_REALLOC_ALIGNED(label, block, size, align)                                                             \
    ::ReallocateMemory((block), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define KV_FREE(label, block) ::FreeMemory((block), (label))

// Constructs a T in memory of the given label; null when the allocation failed.
template <class T, class... Args>
T* NewWithLabel(MemoryLabel label, const char* file, int32_t line, Args&&... args)
{
    constexpr int32_t align = alignof(T) > kDefaultMemoryAlignment ? int32_t(alignof(T)) : kDefaultMemoryAlignment;
    void* memory = AllocateMemory(sizeof(T), align, label, kAllocateOptionNone, file, line);
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

// Destroys an object made by NewWithLabel and frees it under the same label.
template <class T>
void DeleteWithLabel(T* object, MemoryLabel label)
{
    if (!object)
        return;
    object->~T();
    FreeMemory(object, label);
}

#define KV_NEW(T, label, ...) ::NewWithLabel<T>((label), __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define KV_DELETE(object, label) ::DeleteWithLabel((object), (label))
