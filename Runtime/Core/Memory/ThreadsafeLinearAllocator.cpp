#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
constexpr uint64_t kHeaderSize = 16;
constexpr uint64_t kOverflowBit = uint64_t(1) << 8;
constexpr uint64_t kTagMask = uint64_t(0x0FFFFFFF) << 32;
// An overflow block of an alignment up to this one sits at most this far (plus 16) behind the
// start of its 16-aligned raw memory. Beyond it the raw memory is made with the block's alignment,
// so the block sits exactly one alignment behind its start: a pointer check then tries each
// power of two instead of every 16th offset. The tag's 23-bit offset field bounds the alignment.
constexpr uint64_t kMaxScannedAlignment = 4096;
constexpr uint64_t kMaxScannedOffset = kMaxScannedAlignment + 16;
constexpr uint64_t kMaxOverflowAlignment = uint64_t(1) << 22;

// The offsets an overflow block may sit at behind its raw memory, in the order they are tried.
uint64_t NextOverflowOffset(uint64_t offset)
{
    if (offset < kMaxScannedOffset)
        return offset + 16;
    return offset < 2 * kMaxScannedAlignment ? 2 * kMaxScannedAlignment : offset * 2;
}

uint64_t& SizeWord(const void* block)
{
    return reinterpret_cast<uint64_t*>(const_cast<void*>(block))[-2];
}
uint64_t& TagWord(const void* block)
{
    return reinterpret_cast<uint64_t*>(const_cast<void*>(block))[-1];
}
uint64_t TagValue(uint64_t tag) { return (tag >> 32) & 0x0FFFFFFF; }
uint64_t TagOffset(uint64_t tag) { return (tag >> 9) & 0x7FFFFF; }
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlockCount, const char* name,
                                                     MemoryManager* manager)
    : BaseAllocator(name), m_BlockSize(blockSize), m_MaxBlockCount(maxBlockCount < 1 ? 1 : (maxBlockCount > 256 ? 256 : maxBlockCount)),
      m_Manager(manager)
{
    m_Blocks = static_cast<BlockRecord*>(std::malloc(sizeof(BlockRecord) * size_t(m_MaxBlockCount)));
    if (!m_Blocks)
    {
        m_MaxBlockCount = 0;
        return;
    }
    for (int32_t i = 0; i < m_MaxBlockCount; ++i)
    {
        BlockRecord* record = new (&m_Blocks[i]) BlockRecord;
        record->memory = nullptr;
        record->usage.store(0, std::memory_order_relaxed);
    }
    MutexLock lock(m_Mutex);
    if (CreateBlockLocked())
        m_CurrentBlock.store(0, std::memory_order_release);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
        std::free(m_Blocks[i].memory);
    for (int32_t i = 0; i < m_MaxBlockCount; ++i)
        m_Blocks[i].~BlockRecord();
    std::free(m_Blocks);
}

MemoryManager& ThreadsafeLinearAllocator::Manager() const
{
    return m_Manager ? *m_Manager : GetMemoryManager();
}

bool ThreadsafeLinearAllocator::CreateBlockLocked()
{
    const int32_t count = m_BlockCount.load(std::memory_order_relaxed);
    if (count >= m_MaxBlockCount || m_BlockSize <= 0)
        return false;
    char* memory = static_cast<char*>(std::malloc(size_t(m_BlockSize)));
    if (!memory)
        return false;
    m_Blocks[count].memory = memory;
    m_Blocks[count].usage.store(0, std::memory_order_relaxed);
    m_BlockCount.store(count + 1, std::memory_order_release);
    return true;
}

void* ThreadsafeLinearAllocator::Allocate(uint64_t size, int32_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    if ((size >> 62) != 0)
        return nullptr;
    const uint64_t needed = size + uint64_t(alignment) + 15;
    char* raw = nullptr;
    int32_t index = -1;
    if (needed < uint64_t(m_BlockSize))
    {
        for (;;)
        {
            index = m_CurrentBlock.load(std::memory_order_acquire);
            if (index < 0)
                break;
            BlockRecord& record = m_Blocks[index];
            const int64_t start =
                UsedBytes(record.usage.fetch_add((needed << 32) + kOneLiveBlock, std::memory_order_acq_rel));
            if (start + int64_t(needed) <= m_BlockSize)
            {
                raw = record.memory + start;
                break;
            }
            record.usage.fetch_sub(kOneLiveBlock, std::memory_order_acq_rel);

            MutexLock lock(m_Mutex);
            if (m_CurrentBlock.load(std::memory_order_acquire) != index)
                continue;
            const int32_t count = m_BlockCount.load(std::memory_order_relaxed);
            int32_t reuse = -1;
            for (int32_t i = 0; i < count && reuse < 0; ++i)
                if (i != index && TryResetIdle(m_Blocks[i]))
                    reuse = i;
            if (reuse >= 0)
            {
                m_CurrentBlock.store(reuse, std::memory_order_release);
            }
            else if (CreateBlockLocked())
            {
                m_CurrentBlock.store(count, std::memory_order_release);
            }
            else
            {
                int32_t expected = index;
                m_CurrentBlock.compare_exchange_strong(expected, -1, std::memory_order_acq_rel);
                index = -1;
                break;
            }
        }
    }
    bool overflow = false;
    if (!raw)
    {
        if (uint64_t(alignment) > kMaxOverflowAlignment)
            return nullptr;
        overflow = true;
        m_OverflowBlocks.fetch_add(1, std::memory_order_acq_rel);
        const int32_t rawAlignment = uint64_t(alignment) > kMaxScannedAlignment ? alignment : 16;
        raw = static_cast<char*>(Manager().Allocate(needed, rawAlignment, kMemTempOverflow,
                                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
        if (!raw)
        {
            m_OverflowBlocks.fetch_sub(1, std::memory_order_acq_rel);
            return nullptr;
        }
    }
    char* block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + uint64_t(alignment) + 15) &
                                          ~uintptr_t(alignment - 1));
    const uint64_t offset = uint64_t(block - raw);
    const int32_t frame = m_FrameIndex.load(std::memory_order_relaxed) & 3;
    SizeWord(block) = size;
    TagWord(block) = (overflow ? kOverflowBit : uint64_t(index & 0xFF)) | ((offset & 0x7FFFFF) << 9) | (kLiveTag << 32) |
                     (uint64_t(frame) << 60);
    m_FrameLiveBlocks[frame].fetch_add(1, std::memory_order_relaxed);
    return block;
}

bool ThreadsafeLinearAllocator::TryResetIdle(BlockRecord& record)
{
    uint64_t usage = record.usage.load(std::memory_order_acquire);
    return LiveBlocks(usage) == 0 && record.usage.compare_exchange_strong(usage, 0, std::memory_order_acq_rel);
}

ThreadsafeLinearAllocator::Owner ThreadsafeLinearAllocator::FindOwner(const void* block) const
{
    Owner owner = {false, false, -1, nullptr};
    if (!block)
        return owner;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
    {
        const uintptr_t start = reinterpret_cast<uintptr_t>(m_Blocks[i].memory);
        if (address >= start && address < start + uint64_t(m_BlockSize))
        {
            if (address < start + kHeaderSize)
                return owner;
            const uint64_t tag = TagWord(block);
            owner.valid = (tag & 0xFF) == uint64_t(i) && !(tag & kOverflowBit) && TagOffset(tag) <= address - start;
            owner.blockIndex = i;
            owner.raw = const_cast<void*>(block);
            return owner;
        }
    }
    if (m_OverflowBlocks.load(std::memory_order_acquire) <= 0 || (address & 15) != 0)
        return owner;
    // An overflow block lies 16 or more bytes into a label-3 block that holds its header.
    BaseAllocator* overflowAllocator = Manager().GetAllocator(kMemTempOverflow);
    if (!overflowAllocator)
        return owner;
    for (uint64_t offset = kHeaderSize; offset <= kMaxOverflowAlignment && offset <= address;
         offset = NextOverflowOffset(offset))
    {
        const void* raw = reinterpret_cast<const void*>(address - offset);
        if (!overflowAllocator->Contains(raw) || overflowAllocator->GetPtrSize(raw) < offset)
            continue;
        const uint64_t tag = TagWord(block);
        if ((tag & kOverflowBit) && TagOffset(tag) == offset)
        {
            owner.valid = true;
            owner.overflow = true;
            owner.raw = const_cast<void*>(raw);
            return owner;
        }
    }
    return owner;
}

void ThreadsafeLinearAllocator::Deallocate(void* block)
{
    Release(block, true);
}

bool ThreadsafeLinearAllocator::Release(void* block, bool reportInvalid)
{
    if (!block)
        return true;
    const Owner owner = FindOwner(block);
    if (!owner.valid || TagValue(TagWord(block)) != kLiveTag)
    {
        if (reportInvalid)
            LogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, __FILE__,
                       __LINE__, kLogModeError);
        return false;
    }
    uint64_t& tag = TagWord(block);
    const int32_t frame = int32_t(tag >> 60) & 3;
    tag = (tag & ~kTagMask) | (kFreedTag << 32);
    m_FrameLiveBlocks[frame].fetch_sub(1, std::memory_order_relaxed);
    if (owner.overflow)
    {
        Manager().Deallocate(owner.raw, kMemTempOverflow);
        m_OverflowBlocks.fetch_sub(1, std::memory_order_acq_rel);
        return true;
    }
    BlockRecord& record = m_Blocks[owner.blockIndex];
    if (LiveBlocks(record.usage.fetch_sub(kOneLiveBlock, std::memory_order_acq_rel)) == 1 &&
        m_CurrentBlock.load(std::memory_order_acquire) < 0)
    {
        MutexLock lock(m_Mutex);
        if (m_CurrentBlock.load(std::memory_order_acquire) < 0 && TryResetIdle(record))
            m_CurrentBlock.store(owner.blockIndex, std::memory_order_release);
    }
    return true;
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* block)
{
    Deallocate(block);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* block, uint64_t size, int32_t alignment)
{
    if (!block)
        return Allocate(size, alignment);
    const Owner owner = FindOwner(block);
    if (!owner.valid || TagValue(TagWord(block)) != kLiveTag)
        return nullptr;
    if (alignment < 16)
        alignment = 16;
    const uint64_t oldSize = SizeWord(block);
    if (oldSize >= size && reinterpret_cast<uintptr_t>(block) % uint64_t(alignment) == 0)
        return block;
    void* moved = Allocate(size, alignment);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, size_t(oldSize < size ? oldSize : size));
    Deallocate(block);
    return moved;
}

bool ThreadsafeLinearAllocator::Contains(const void* block) const
{
    const Owner owner = FindOwner(block);
    return owner.valid && TagValue(TagWord(block)) == kLiveTag;
}

uint64_t ThreadsafeLinearAllocator::GetPtrSize(const void* block) const
{
    return FindOwner(block).valid ? SizeWord(block) : 0;
}

uint64_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    uint64_t total = 0;
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
    {
        const uint64_t usage = m_Blocks[i].usage.load(std::memory_order_relaxed);
        if (LiveBlocks(usage) <= 0)
            continue;
        const int64_t used = UsedBytes(usage);
        total += uint64_t(used < m_BlockSize ? used : m_BlockSize);
    }
    return total;
}

uint64_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return uint64_t(m_BlockSize) * uint64_t(m_BlockCount.load(std::memory_order_acquire));
}

int32_t ThreadsafeLinearAllocator::GetNumberOfAllocations() const
{
    int32_t total = m_OverflowBlocks.load(std::memory_order_relaxed);
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
        total += LiveBlocks(m_Blocks[i].usage.load(std::memory_order_relaxed));
    return total;
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    const int32_t frame = m_FrameIndex.load(std::memory_order_relaxed);
    m_FrameLiveBlocks[(frame + 3) & 3].store(0, std::memory_order_relaxed);
    m_FrameIndex.store((frame + 1) & 3, std::memory_order_relaxed);
    if (!cleanup)
        return;
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
    {
        if (LiveBlocks(m_Blocks[i].usage.load(std::memory_order_acquire)) > 0)
        {
            LogMessage("There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance",
                       0, __FILE__, __LINE__, kLogModeError);
            return;
        }
    }
}
