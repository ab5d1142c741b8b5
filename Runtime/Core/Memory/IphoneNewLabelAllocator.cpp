#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// malloc's blocks are aligned for every fundamental type (16 bytes here, what new asks for):
// only a wider alignment needs the slower aligned path.
constexpr int32_t kMallocAlignment = int32_t(alignof(std::max_align_t));

void* SystemAllocate(uint64_t size, int32_t alignment)
{
    if (size > SIZE_MAX / 2)
        return nullptr;
    if (alignment > kMallocAlignment)
    {
        void* block = nullptr;
        return posix_memalign(&block, size_t(alignment), size_t(size)) == 0 ? block : nullptr;
    }
    return std::malloc(size_t(size));
}
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name) : BaseAllocator(name) {}

bool IphoneNewLabelAllocator::Register(void* block, bool freeOnFailure)
{
    Shard& shard = ShardOf(block);
    AllocationOwnershipTable::RegisterResult result;
    {
        AllocatorSpinLockGuard lock(shard.lock);
        result = shard.table.Register(block);
    }
    if (result == AllocationOwnershipTable::kRegistered)
        return true;
    if (freeOnFailure)
        std::free(block);
    if (result == AllocationOwnershipTable::kOutOfRegionSlots)
        LogMessage("Using memoryadresses from more that 16GB of memory", 0, __FILE__, __LINE__, kLogModeError);
    return false;
}

bool IphoneNewLabelAllocator::Unregister(void* block)
{
    Shard& shard = ShardOf(block);
    AllocatorSpinLockGuard lock(shard.lock);
    return shard.table.Unregister(block);
}

void* IphoneNewLabelAllocator::Allocate(uint64_t size, int32_t alignment)
{
    void* block = SystemAllocate(size, alignment);
    if (!block || !Register(block))
        return nullptr;
    return block;
}

void* IphoneNewLabelAllocator::Reallocate(void* block, uint64_t size, int32_t alignment)
{
    if (!block)
        return Allocate(size, alignment);
    if (!Contains(block))
        return nullptr;
    if (size == 0)
    {
        Deallocate(block);
        return nullptr;
    }
    if (alignment > kMallocAlignment)
    {
        void* moved = SystemAllocate(size, alignment);
        if (!moved || !Register(moved))
            return nullptr;
        const uint64_t oldSize = malloc_usable_size(block);
        std::memcpy(moved, block, size_t(oldSize < size ? oldSize : size));
        Deallocate(block);
        return moved;
    }
    if (size > SIZE_MAX / 2)
        return nullptr;
    Unregister(block);
    void* moved = std::realloc(block, size_t(size));
    if (!moved)
    {
        // The old block stays allocated: record it again.
        Register(block, false);
        return nullptr;
    }
    if (!Register(moved))
        return nullptr;
    return moved;
}

void IphoneNewLabelAllocator::Deallocate(void* block)
{
    TryDeallocate(block);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* block)
{
    if (!block)
        return true;
    if (!Unregister(block))
        return false;
    std::free(block);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* block) const
{
    const Shard& shard = ShardOf(block);
    AllocatorSpinLockGuard lock(shard.lock);
    return shard.table.Contains(block);
}

uint64_t IphoneNewLabelAllocator::GetPtrSize(const void* block) const
{
    return Contains(block) ? malloc_usable_size(const_cast<void*>(block)) : 0;
}
