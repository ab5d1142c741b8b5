// The object heap: allocation with the hidden prefix, sharded lists of live objects, iterative
// destruction, the finaliser queue, the deferred-release pool, static roots and the coverage
// check of first instantiations.
#include "Host/ScriptRuntime/Core/Heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Host/ScriptRuntime/Core/Threads.h"
#include "Runtime/Core/Memory/AllocatorSpinLock.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace sr {

namespace {

// Objects of up to 256 bytes with their prefix that are not cached boxes are carved from 64 KiB
// pages, one free list a page, in steps of 32 bytes: a burst of thousands of live objects (a
// frame's events, a decoded document's tables) costs the engine's allocator a call a page rather
// than one an object. Each page is a shard's, guarded by the shard's page lock (a spin lock: it
// guards a few dozen instructions); a page found by address (pages are aligned to their size)
// takes its slots back from any thread. A page that empties stays if it is its size's last page
// with room; otherwise it becomes one of the shard's spare pages, which a new page of any size is
// made from first (a frame that spills onto a page and frees it again costs no allocator call),
// and past those it goes back to the engine's allocator.
constexpr size_t kSlabSlotStep = 32;
constexpr size_t kSpareSlabPageLimit = 2;
static_assert(kPagedObjectSizeCount == kLargestPagedObject / kSlabSlotStep - 1); // 64, 96, ..., 256 bytes

struct SlabSlot
{
    SlabSlot* next;
};

struct alignas(64) SlabPage
{
    SlabPage* next; // among its size's pages with room
    SlabPage* prev;
    SlabSlot* freed;
    char* fresh; // the first slot never handed out
    char* end;
    uint32_t used;
    uint32_t slotSize;
    uint8_t shard;
    uint8_t sizeClass;

    bool HasRoom() const { return freed || fresh + slotSize <= end; }
};
static_assert(sizeof(SlabPage) == 64);

// Aligned so that one shard's page lock shares no cache line with its neighbour's.
struct alignas(64) Shard
{
    std::mutex mutex;
    ObjectPrefix head{&head, &head, {0}, {0}, 0, 0, 0, 0}; // circular list sentinel
    size_t count = 0;

    AllocatorSpinLock pageLock;
    SlabPage* pagesWithRoom[kPagedObjectSizeCount] = {};
    size_t pageCount = 0;
    SlabPage* sparePages = nullptr; // emptied pages, chained through `next`
    size_t spareCount = 0;
};

struct Heap
{
    Shard shards[kHeapShardCount];
    std::atomic<uint32_t> nextShard{0};
    std::atomic<size_t> trackedBytes{0};

    std::mutex finalizerMutex;
    std::vector<Object*> finalizerQueue;

    std::mutex staticRootMutex;
    std::unordered_set<void*> staticRoots;
};

// Runtime singletons are never destroyed: statics of other modules may release objects while
// the process exits.
Heap& GetHeap()
{
    static Heap* const heap = new Heap();
    return *heap;
}

struct Construction
{
    const ClassInfo* cls = nullptr;
    void* memory = nullptr;
};
thread_local Construction tl_Constructing;
thread_local int tl_Shard = -1;
thread_local ObjectPrefix* tl_ReleaseHead = nullptr;
thread_local bool tl_Releasing = false;

Object* ObjectOf(ObjectPrefix* prefix)
{
    return reinterpret_cast<Object*>(prefix + 1);
}

Shard& ShardForThisThread(uint8_t& index)
{
    Heap& heap = GetHeap();
    if (tl_Shard < 0)
        tl_Shard = int(heap.nextShard.fetch_add(1, std::memory_order_relaxed) % kHeapShardCount);
    index = uint8_t(tl_Shard);
    return heap.shards[index];
}

void Link(ObjectPrefix* prefix)
{
    Shard& shard = ShardForThisThread(prefix->shard);
    std::lock_guard lock(shard.mutex);
    prefix->next = shard.head.next;
    prefix->prev = &shard.head;
    shard.head.next->prev = prefix;
    shard.head.next = prefix;
    ++shard.count;
}

void Unlink(ObjectPrefix* prefix)
{
    Shard& shard = GetHeap().shards[prefix->shard];
    std::lock_guard lock(shard.mutex);
    prefix->prev->next = prefix->next;
    prefix->next->prev = prefix->prev;
    --shard.count;
}

CheckFailureHandler DefaultCheckHandler()
{
    return [](const char* check, const std::string& message) {
        KV_LOG_ERROR(FormatString("Script runtime check '%s' failed: %s", check, message.c_str()));
    };
}
std::atomic<CheckFailureHandler> g_CheckHandler{nullptr};

} // namespace

void SetCheckFailureHandler(CheckFailureHandler handler)
{
    g_CheckHandler.store(handler);
}

void ReportCheckFailure(const char* check, const std::string& message)
{
    CheckFailureHandler handler = g_CheckHandler.load();
    (handler ? handler : DefaultCheckHandler())(check, message);
}

// --- Coverage check ---------------------------------------------------------------------

namespace detail {

struct CoverageRecorder
{
    const ClassInfo* cls;
    char* begin;
    char* end;
    CoverageRecorder* previous;
    std::vector<int32_t> offsets;
};
constinit thread_local CoverageRecorder* tl_Coverage = nullptr;

void NoteRefMember(CoverageRecorder* recorder, std::uintptr_t slot) noexcept
{
    const auto begin = reinterpret_cast<std::uintptr_t>(recorder->begin);
    if (slot >= begin && slot < reinterpret_cast<std::uintptr_t>(recorder->end))
        recorder->offsets.push_back(int32_t(slot - begin));
}

} // namespace detail

namespace {

bool OffsetIsCovered(const ClassInfo& cls, int32_t offset)
{
    if (std::find(cls.refOffsets.begin(), cls.refOffsets.end(), offset) != cls.refOffsets.end())
        return true;
    return std::any_of(cls.tracedRanges.begin(), cls.tracedRanges.end(), [&](const auto& range) {
        return offset >= range.first && offset < range.first + range.second;
    });
}

// Ends the recording of a first instantiation (if this object has one) and checks it.
void FinishCoverage(void* memory, bool constructed)
{
    detail::CoverageRecorder* recorder = detail::tl_Coverage;
    if (!recorder || recorder->begin != memory)
        return;
    detail::tl_Coverage = recorder->previous;
    if (constructed)
    {
        for (int32_t offset : recorder->offsets)
            if (!OffsetIsCovered(*recorder->cls, offset))
                ReportCheckFailure("trace coverage",
                                   FormatString("%s holds a Ref or a container of Refs at offset %d that is neither a "
                                                "registered field nor a traced member",
                                                GetFullName(*recorder->cls).c_str(), offset));
    }
    else
        recorder->cls->coverageChecked.store(false); // a later instantiation checks again
    delete recorder;
}

} // namespace

// --- Allocation and release -------------------------------------------------------------

namespace {

// Boxes of small values without references (the results of invocations, mostly) come from a
// per-thread cache of blocks and stay out of the shard lists: they make up most allocations,
// and neither the collector nor the liveness walk has anything to look for in them.
constexpr size_t kCachedBlockSize = 64;
constexpr size_t kCachedBlockLimit = 256; // blocks a thread keeps for reuse
struct CachedBlock
{
    CachedBlock* next;
};
struct BlockCache
{
    CachedBlock* head;
    size_t count;
};
constinit thread_local BlockCache tl_Blocks{nullptr, 0};

} // namespace

void ReleaseCachedBlocks()
{
    while (CachedBlock* block = tl_Blocks.head)
    {
        tl_Blocks.head = block->next;
        KV_FREE(kMemScripting, block);
    }
    tl_Blocks.count = 0;
}

size_t CachedBlockCount()
{
    return tl_Blocks.count;
}

namespace {

// Gives the cached blocks back when a thread that cached some ends.
struct BlockCacheOwner
{
    ~BlockCacheOwner() { ReleaseCachedBlocks(); }
};
thread_local BlockCacheOwner tl_BlockCacheOwner;

bool UsesCachedBlock(const ClassInfo& cls, size_t size)
{
    return cls.isValueType && !cls.hasRefs && !cls.finalizable && sizeof(ObjectPrefix) + size <= kCachedBlockSize;
}

void LinkPageWithRoom(SlabPage*& first, SlabPage* page)
{
    page->prev = nullptr;
    page->next = first;
    if (first)
        first->prev = page;
    first = page;
}

void UnlinkPageWithRoom(SlabPage*& first, SlabPage* page)
{
    if (page->prev)
        page->prev->next = page->next;
    else
        first = page->next;
    if (page->next)
        page->next->prev = page->prev;
    page->next = page->prev = nullptr;
}

// Lays out a new or spare page's header for slots of a size.
SlabPage* MakeSlabPage(void* memory, size_t sizeClass, uint8_t shard)
{
    auto* page = new (memory) SlabPage{};
    page->slotSize = uint32_t((sizeClass + 2) * kSlabSlotStep);
    page->fresh = static_cast<char*>(memory) + sizeof(SlabPage);
    page->end = static_cast<char*>(memory) + kObjectPageSize;
    page->shard = shard;
    page->sizeClass = uint8_t(sizeClass);
    return page;
}

// From the first page with room, which leaves the list when full.
void* TakeSlot(SlabPage*& first)
{
    SlabPage* page = first;
    void* slot;
    if (page->freed)
    {
        slot = page->freed;
        page->freed = page->freed->next;
    }
    else
    {
        slot = page->fresh;
        page->fresh += page->slotSize;
    }
    ++page->used;
    if (!page->HasRoom())
        UnlinkPageWithRoom(first, page);
    return slot;
}

void* TakeSlabSlot(size_t bytes)
{
    const size_t sizeClass = bytes <= 2 * kSlabSlotStep ? 0 : (bytes + kSlabSlotStep - 1) / kSlabSlotStep - 2;
    uint8_t shardIndex = 0;
    Shard& shard = ShardForThisThread(shardIndex);
    SlabPage* made = nullptr; // allocated outside the lock, which guards a few dozen instructions only
    for (;;)
    {
        void* slot = nullptr;
        {
            AllocatorSpinLockGuard lock(shard.pageLock);
            SlabPage*& first = shard.pagesWithRoom[sizeClass];
            if (!first && !made && shard.sparePages)
            {
                SlabPage* spare = shard.sparePages;
                shard.sparePages = spare->next;
                --shard.spareCount;
                made = MakeSlabPage(spare, sizeClass, shardIndex);
            }
            if (!first && made)
            {
                LinkPageWithRoom(first, std::exchange(made, nullptr));
                ++shard.pageCount;
            }
            if (first)
                slot = TakeSlot(first);
        }
        if (slot)
        {
            if (made) // another thread of the shard made room meanwhile
                KV_FREE(kMemScripting, made);
            return slot;
        }
        void* memory = KV_MALLOC_ALIGNED(kMemScripting, kObjectPageSize, kObjectPageSize);
        if (!memory)
            throw std::bad_alloc();
        made = MakeSlabPage(memory, sizeClass, shardIndex);
    }
}

void GiveBackSlabSlot(void* slot) noexcept
{
    auto* page = reinterpret_cast<SlabPage*>(reinterpret_cast<uintptr_t>(slot) & ~uintptr_t(kObjectPageSize - 1));
    Shard& shard = GetHeap().shards[page->shard];
    {
        AllocatorSpinLockGuard lock(shard.pageLock);
        SlabPage*& first = shard.pagesWithRoom[page->sizeClass];
        if (!page->HasRoom())
            LinkPageWithRoom(first, page);
        auto* freed = static_cast<SlabSlot*>(slot);
        freed->next = page->freed;
        page->freed = freed;
        if (--page->used != 0 || (first == page && !page->next))
            return;
        UnlinkPageWithRoom(first, page);
        --shard.pageCount;
        if (shard.spareCount < kSpareSlabPageLimit)
        {
            page->next = shard.sparePages;
            shard.sparePages = page;
            ++shard.spareCount;
            return;
        }
    }
    KV_FREE(kMemScripting, page);
}

} // namespace

size_t ObjectPageCount()
{
    size_t count = 0;
    for (Shard& shard : GetHeap().shards)
    {
        AllocatorSpinLockGuard lock(shard.pageLock);
        count += shard.pageCount;
    }
    return count;
}

void ReleaseEmptyObjectPages()
{
    for (Shard& shard : GetHeap().shards)
    {
        SlabPage* empty = nullptr; // chained through `next` once out of the lists
        {
            AllocatorSpinLockGuard lock(shard.pageLock);
            for (SlabPage*& first : shard.pagesWithRoom)
                for (SlabPage* page = first; page;)
                {
                    SlabPage* next = page->next;
                    if (page->used == 0)
                    {
                        UnlinkPageWithRoom(first, page);
                        page->next = empty;
                        empty = page;
                        --shard.pageCount;
                    }
                    page = next;
                }
            while (SlabPage* page = shard.sparePages)
            {
                shard.sparePages = page->next;
                page->next = empty;
                empty = page;
            }
            shard.spareCount = 0;
        }
        while (SlabPage* page = empty)
        {
            empty = page->next;
            KV_FREE(kMemScripting, page);
        }
    }
}

namespace {

void* TakeBlock(bool cached, bool paged, size_t bytes)
{
    if (cached && tl_Blocks.head)
    {
        CachedBlock* block = tl_Blocks.head;
        tl_Blocks.head = block->next;
        --tl_Blocks.count;
        return block;
    }
    if (paged)
        return TakeSlabSlot(bytes);
    void* block = KV_MALLOC(kMemScripting, cached ? kCachedBlockSize : bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void GiveBackBlock(ObjectPrefix* prefix) noexcept
{
    const uint16_t flags = prefix->flags.load(std::memory_order_relaxed);
    if ((flags & kObjectCachedBlock) && tl_Blocks.count < kCachedBlockLimit)
    {
        if (tl_Blocks.count == 0)
            (void)&tl_BlockCacheOwner; // makes the thread's clean-up exist
        auto* block = reinterpret_cast<CachedBlock*>(prefix);
        block->next = tl_Blocks.head;
        tl_Blocks.head = block;
        ++tl_Blocks.count;
        return;
    }
    if (flags & kObjectSlabBlock)
    {
        GiveBackSlabSlot(prefix);
        return;
    }
    KV_FREE(kMemScripting, prefix);
}

} // namespace

void* AllocateObject(const ClassInfo& cls, size_t size)
{
    SafePoint();
    const bool cached = UsesCachedBlock(cls, size);
    // One decision for where the memory comes from and, through the flag, where it goes back.
    const bool paged = !cached && sizeof(ObjectPrefix) + size <= kLargestPagedObject;
    void* block = TakeBlock(cached, paged, sizeof(ObjectPrefix) + size);
    std::memset(block, 0, sizeof(ObjectPrefix) + size);
    auto* prefix = static_cast<ObjectPrefix*>(block);
    prefix->count.store(1, std::memory_order_relaxed);
    uint16_t flags = cached ? kObjectCachedBlock : (paged ? kObjectSlabBlock : 0);
    if (cls.hasRefs)
    {
        flags |= kObjectTracked;
        GetHeap().trackedBytes.fetch_add(size, std::memory_order_relaxed);
    }
    if (cls.finalizable)
        flags |= kObjectFinalizable;
    prefix->flags.store(flags, std::memory_order_relaxed);

    void* memory = prefix + 1;
    tl_Constructing = {&cls, memory};
    if (!cls.coverageChecked.load(std::memory_order_relaxed) && !cls.coverageChecked.exchange(true))
    {
        char* begin = static_cast<char*>(memory);
        detail::tl_Coverage = new detail::CoverageRecorder{&cls, begin, begin + size, detail::tl_Coverage, {}};
    }
    return memory;
}

Object::Object() noexcept
{
    if (tl_Constructing.memory != this)
    {
        ReportCheckFailure("construction", "a script object was made outside the runtime (use sr::New)");
        std::abort();
    }
    m_Class = tl_Constructing.cls;
    tl_Constructing = {};
}

void CommitObject(Object* object) noexcept
{
    FinishCoverage(object, true);
    if (!(PrefixOf(object)->flags.load(std::memory_order_relaxed) & kObjectCachedBlock))
        Link(PrefixOf(object));
}

void AbandonObject(void* memory) noexcept
{
    FinishCoverage(memory, false);
    tl_Constructing = {};
    GiveBackBlock(static_cast<ObjectPrefix*>(memory) - 1);
}

namespace {

// Destroys objects iteratively: releases from destructors only queue further objects, so long
// chains never deepen the stack.
void DestroyObject(Object* object) noexcept
{
    ObjectPrefix* prefix = PrefixOf(object);
    uint16_t flags = prefix->flags.load(std::memory_order_acquire);
    if (flags & kObjectHasWeak)
        ClearWeakHandlesTo(object);
    if (!(flags & kObjectCachedBlock))
        Unlink(prefix);
    prefix->next = tl_ReleaseHead;
    tl_ReleaseHead = prefix;
    if (tl_Releasing)
        return;
    tl_Releasing = true;
    while (ObjectPrefix* current = tl_ReleaseHead)
    {
        tl_ReleaseHead = current->next;
        Object* dying = ObjectOf(current);
        dying->~Object();
        GiveBackBlock(current);
    }
    tl_Releasing = false;
}

} // namespace

void SuppressFinalize(Object* object) noexcept
{
    PrefixOf(object)->flags.fetch_or(kObjectFinalized, std::memory_order_acq_rel);
}

void ReleaseLastReference(Object* object) noexcept
{
    if (detail::tl_Frames.depth != 0 && detail::HandTargetToFrame(object))
        return; // a method of the object is running on this thread: it dies when that call ends
    ObjectPrefix* prefix = PrefixOf(object);
    uint16_t flags = prefix->flags.load(std::memory_order_acquire);
    if ((flags & kObjectFinalizable) && !(flags & kObjectFinalized))
    {
        prefix->count.store(1, std::memory_order_relaxed); // the queue's reference
        Heap& heap = GetHeap();
        std::lock_guard lock(heap.finalizerMutex);
        heap.finalizerQueue.push_back(object);
        return;
    }
    DestroyObject(object);
}

void MakeImmortal(Object* object) noexcept
{
    PrefixOf(object)->count.fetch_add(kImmortalCount, std::memory_order_relaxed);
    PrefixOf(object)->flags.fetch_or(kObjectImmortal, std::memory_order_relaxed);
}

void StoreRef(void* slot, Object* value) noexcept
{
    auto** target = static_cast<Object**>(slot);
    if (value)
        Retain(value);
    Object* old = *target;
    *target = value;
    if (old)
        Release(old);
}

int RunPendingFinalizers()
{
    Heap& heap = GetHeap();
    int ran = 0;
    for (;;)
    {
        std::vector<Object*> batch;
        {
            std::lock_guard lock(heap.finalizerMutex);
            batch.swap(heap.finalizerQueue);
        }
        if (batch.empty())
            return ran;
        for (Object* object : batch)
        {
            PrefixOf(object)->flags.fetch_or(kObjectFinalized, std::memory_order_acq_rel);
            try
            {
                FrameScope frame("Finalize");
                object->Finalize();
            }
            catch (...)
            {
                Ref<Exception> error = TranslateCurrentException();
                KV_LOG_ERROR(FormatString("Exception in the finaliser of %s: %s",
                                          GetFullName(*object->GetClass()).c_str(), error->MessageUtf8().c_str()));
            }
            ++ran;
            Release(object); // the queue's reference: destroyed now unless Finalize resurrected it
        }
    }
}

size_t PendingFinalizerCount()
{
    Heap& heap = GetHeap();
    std::lock_guard lock(heap.finalizerMutex);
    return heap.finalizerQueue.size();
}

size_t TrackedBytesSinceCollection()
{
    return GetHeap().trackedBytes.load(std::memory_order_relaxed);
}

void ResetTrackedBytes()
{
    GetHeap().trackedBytes.store(0, std::memory_order_relaxed);
}

void ForEachLiveObject(const std::function<void(Object*)>& visit)
{
    Heap& heap = GetHeap();
    std::unique_lock<std::mutex> locks[kHeapShardCount];
    for (int i = 0; i < kHeapShardCount; ++i)
        locks[i] = std::unique_lock(heap.shards[i].mutex);
    for (Shard& shard : heap.shards)
        for (ObjectPrefix* p = shard.head.next; p != &shard.head; p = p->next)
            visit(ObjectOf(p));
}

size_t LiveObjectCount()
{
    size_t total = 0;
    for (Shard& shard : GetHeap().shards)
    {
        std::lock_guard lock(shard.mutex);
        total += shard.count;
    }
    return total;
}

// --- Tracing --------------------------------------------------------------------------------

void TraceRefOffsets(const ClassInfo& cls, char* base, Visitor& visitor)
{
    for (int32_t offset : cls.refOffsets)
        if (Object* child = *reinterpret_cast<Object**>(base + offset))
            visitor.Visit(child);
}

void ClearRefOffsets(const ClassInfo& cls, char* base)
{
    for (int32_t offset : cls.refOffsets)
        StoreRef(base + offset, nullptr);
}

void TraceObject(Object* object, Visitor& visitor)
{
    const ClassInfo& cls = *object->GetClass();
    TraceRefOffsets(cls, reinterpret_cast<char*>(object), visitor);
    for (const MemberTracer& tracer : cls.tracers)
        tracer.trace(object, tracer.offset, visitor);
}

void ClearObjectRefs(Object* object)
{
    const ClassInfo& cls = *object->GetClass();
    ClearRefOffsets(cls, reinterpret_cast<char*>(object));
    for (const MemberTracer& tracer : cls.tracers)
        tracer.clear(object, tracer.offset);
}

// --- Static roots ---------------------------------------------------------------------------

void RegisterStaticRoot(void* slot)
{
    Heap& heap = GetHeap();
    std::lock_guard lock(heap.staticRootMutex);
    heap.staticRoots.insert(slot);
}

void UnregisterStaticRoot(void* slot)
{
    Heap& heap = GetHeap();
    std::lock_guard lock(heap.staticRootMutex);
    heap.staticRoots.erase(slot);
}

void ForEachStaticRoot(const std::function<void(Object*)>& visit)
{
    Heap& heap = GetHeap();
    std::lock_guard lock(heap.staticRootMutex);
    for (void* slot : heap.staticRoots)
        if (Object* object = *static_cast<Object**>(slot))
            visit(object);
}

// --- Deferred release pool --------------------------------------------------------------

namespace detail {

constinit thread_local ThreadPool tl_Pool{nullptr, 0, 0};

void ReleasePoolDownTo(size_t mark) noexcept
{
    while (tl_Pool.size > mark)
        Release(tl_Pool.entries[--tl_Pool.size]);
}

} // namespace detail

namespace {

using detail::tl_Pool;

// Drains and frees the pool of threads that pooled something, at thread exit.
struct PoolOwner
{
    ~PoolOwner()
    {
        detail::ReleasePoolDownTo(0);
        delete[] std::exchange(tl_Pool.entries, nullptr);
        tl_Pool.capacity = 0;
    }
};
thread_local PoolOwner tl_PoolOwner;

[[gnu::noinline]] void GrowPool()
{
    (void)&tl_PoolOwner;
    size_t capacity = tl_Pool.capacity ? tl_Pool.capacity * 2 : 256;
    auto* entries = new Object*[capacity];
    std::copy(tl_Pool.entries, tl_Pool.entries + tl_Pool.size, entries);
    delete[] tl_Pool.entries;
    tl_Pool.entries = entries;
    tl_Pool.capacity = capacity;
}

} // namespace

Object* Autorelease(Object* object)
{
    if (!object)
        return object;
    if (tl_Pool.size == tl_Pool.capacity) [[unlikely]]
        GrowPool();
    tl_Pool.entries[tl_Pool.size++] = object;
    return object;
}

Object* AutoreleaseRetained(Object* object)
{
    if (object)
        Retain(object);
    return Autorelease(object);
}

void DrainPool()
{
    detail::ReleasePoolDownTo(0);
}

// --- Object's defaults ----------------------------------------------------------------------

int32_t Object::GetHashCode()
{
    auto address = reinterpret_cast<uintptr_t>(this) >> 4;
    return int32_t(uint32_t(address ^ (address >> 32)) * 2654435761u);
}

String* Object::ToString()
{
    return Autorelease(String::FromUtf8(GetFullName(*GetClass())));
}

void ThrowNullReference()
{
    Throw<NullReferenceException>("Object reference not set to an instance of an object");
}

} // namespace sr
