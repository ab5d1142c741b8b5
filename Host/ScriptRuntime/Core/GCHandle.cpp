// The handle table: entries under one lock, a free list, and an index of weak entries by target
// so that a dying object clears exactly its own weak handles.
#include "Host/ScriptRuntime/Core/GCHandle.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "Host/ScriptRuntime/Core/Heap.h"

namespace sr {

namespace {

// A handle keeps the index plus one in its low 22 bits and the generation in the upper 10. The
// first handle of a new table has index 0 and generation 1, so it is (1 << 22) | 1 = 4194305.
constexpr uint32_t kIndexBits = 22;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;

struct Entry
{
    Object* target = nullptr;
    uint32_t generation = 1;
    GCHandleKind kind = GCHandleKind::Strong;
    bool inUse = false;
};

// The member functions do not lock; callers hold the mutex.
struct HandleTable
{
    std::mutex mutex;
    std::vector<Entry> entries;
    std::vector<uint32_t> freeList;
    std::unordered_multimap<Object*, uint32_t> weakByTarget;
    size_t live = 0;

    Entry* Find(GCHandle handle)
    {
        uint32_t index = (handle & kIndexMask) - 1;
        // For handle 0 the subtraction above wraps to the largest uint32_t, and it is rejected
        // here before any entry is read.
        if (handle == kInvalidGCHandle || index >= entries.size())
            return nullptr;
        Entry& entry = entries[index];
        // After a slot is reused, an old handle still has the right index but the wrong
        // generation, so it finds nothing.
        return entry.inUse && entry.generation == (handle >> kIndexBits) ? &entry : nullptr;
    }
    // One target can have several weak handles, so the index picks out the single pair to erase.
    void ForgetWeak(Object* target, uint32_t index)
    {
        auto range = weakByTarget.equal_range(target);
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == index)
            {
                weakByTarget.erase(it);
                return;
            }
    }
};

HandleTable& Table()
{
    // Deliberately never destroyed, so handles can still be freed while statics are torn down at
    // exit.
    static HandleTable* const table = new HandleTable();
    return *table;
}

// Takes a reference unless the count already reached zero (the object is being destroyed).
bool TryRetain(Object* object)
{
    auto& count = PrefixOf(object)->count;
    int32_t current = count.load(std::memory_order_relaxed);
    // A failed exchange reloads the current count, so the loop ends either with a reference taken
    // or on seeing zero.
    while (current > 0)
        if (count.compare_exchange_weak(current, current + 1, std::memory_order_acq_rel))
            return true;
    return false;
}

} // namespace

// A null target still gets a valid handle, which reads null and has to be freed like others.
GCHandle NewGCHandle(Object* target, GCHandleKind kind)
{
    if (target && kind == GCHandleKind::Strong)
        Retain(target);
    // This flag makes the heap call ClearWeakHandlesTo when the object is destroyed; without it
    // the entry would keep a dangling pointer.
    if (target && kind == GCHandleKind::Weak)
        PrefixOf(target)->flags.fetch_or(kObjectHasWeak, std::memory_order_acq_rel);
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    uint32_t index;
    if (!table.freeList.empty())
    {
        index = table.freeList.back();
        table.freeList.pop_back();
    }
    else
    {
        index = uint32_t(table.entries.size());
        table.entries.emplace_back();
    }
    Entry& entry = table.entries[index];
    entry.target = target;
    entry.kind = kind;
    entry.inUse = true;
    if (target && kind == GCHandleKind::Weak)
        table.weakByTarget.emplace(target, index);
    ++table.live;
    return (entry.generation << kIndexBits) | (index + 1);
}

Ref<Object> GetGCHandleTarget(GCHandle handle)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    Entry* entry = table.Find(handle);
    // The lock keeps a weak target's memory valid here, since a dying object must pass through
    // ClearWeakHandlesTo, under the same lock, before its block is given back.
    if (!entry || !entry->target || !TryRetain(entry->target))
        return nullptr;
    // Adopt takes over the reference TryRetain added.
    return Ref<Object>::Adopt(entry->target);
}

void FreeGCHandle(GCHandle handle)
{
    Object* strongTarget = nullptr;
    {
        HandleTable& table = Table();
        std::lock_guard lock(table.mutex);
        Entry* entry = table.Find(handle);
        if (!entry)
            return;
        uint32_t index = (handle & kIndexMask) - 1;
        if (entry->kind == GCHandleKind::Strong)
            strongTarget = entry->target;
        else if (entry->target)
            table.ForgetWeak(entry->target, index);
        entry->target = nullptr;
        entry->inUse = false;
        // Advancing the generation makes existing copies of the handle stale. It wraps from 1023
        // to 0, which the next lines turn into 1.
        entry->generation = (entry->generation + 1) & kGenerationMask;
        if (entry->generation == 0)
            entry->generation = 1;
        table.freeList.push_back(index);
        --table.live;
    }
    if (strongTarget)
        Release(strongTarget); // outside the lock: destruction may clear weak handles
}

size_t LiveGCHandleCount()
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    return table.live;
}

// The entries stay in use with a null target, so their owners must still free the handles.
void ClearWeakHandlesTo(Object* object)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto range = table.weakByTarget.equal_range(object);
    for (auto it = range.first; it != range.second; ++it)
        table.entries[it->second].target = nullptr;
    table.weakByTarget.erase(range.first, range.second);
}

} // namespace sr
