/*
 * Serves temporary memory from one malloc'd region by moving a free position upwards, and falls
 * back to the overflow label's allocator when a request does not fit. The headers in front of the
 * blocks form a chain from the top block down, which frees follow to move the position back. Frees
 * and reallocations first work out whether a block belongs to the stack, to the overflow allocator
 * or to neither. The overflow counters kept along the way tell FrameMaintenance how large the next
 * region should be.
 */
#include "Runtime/Core/Memory/StackAllocator.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
// The alignment must be a power of two, since the mask clears just the bits below it.
uintptr_t AlignUp(uintptr_t value, uint64_t alignment)
{
    return (value + (alignment - 1)) & ~uintptr_t(alignment - 1);
}

int32_t StackAlignment(int32_t alignment)
{
    return alignment < 16 ? 16 : alignment;
}
}

// When malloc fails the capacity is recorded as 0, so nothing fits the stack and requests go to
// the overflow allocator. m_Capacity reads m_Stack, which works because m_Stack is declared first.
StackAllocator::StackAllocator(uint64_t capacity, MemoryLabel overflowLabel, const char* name, MemoryManager* manager)
    : BaseAllocator(name), m_Stack(static_cast<char*>(std::malloc(size_t(capacity)))), m_Capacity(m_Stack ? capacity : 0),
      m_OverflowLabel(overflowLabel), m_Manager(manager)
{
    Add(m_ReservedBytes, int64_t(m_Capacity));
    UpdateFreePosition();
}

StackAllocator::~StackAllocator()
{
    std::free(m_Stack);
}

MemoryManager& StackAllocator::Manager() const
{
    return m_Manager ? *m_Manager : GetMemoryManager();
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return Manager().GetAllocator(m_OverflowLabel);
}

// The lowest possible block starts one header above the region's start. A zero-byte block may
// start exactly at the region's end, outside this range; nothing fits above it, so it is the top
// block, and callers therefore compare with m_Top first.
bool StackAllocator::InStack(const void* block) const
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_Stack);
    return m_Stack && address >= start + kHeaderSize && address < start + m_Capacity;
}

void* StackAllocator::Allocate(uint64_t size, int32_t alignment)
{
    alignment = StackAlignment(alignment);
    if (size < kMaxStackBlockSize && m_Stack)
    {
        const uintptr_t headerSpace = AlignUp(kHeaderSize, uint64_t(alignment));
        // Leaves a whole alignment step for the header so that the block itself stays aligned.
        // With alignment 64 and the free position at 0x1010, the position rounds to 0x1040, the
        // block starts at 0x1080 and its header at 0x1070.
        const uintptr_t block = AlignUp(m_FreePosition, uint64_t(alignment)) + headerSpace;
        if (block + AlignUp(size, uint64_t(alignment)) <= reinterpret_cast<uintptr_t>(m_Stack) + m_Capacity)
            return PushBlock(block, size, block + RoundUp16(size));
    }
    BaseAllocator* overflow = OverflowAllocator();
    if (!overflow)
        return nullptr;
    void* block = overflow->Allocate(size, RoundAlignmentTo16(alignment));
    if (block)
    {
        // Counts the size the overflow allocator reports, not the requested one, because
        // TryDeallocate subtracts that same measure.
        m_OverflowBytes += overflow->GetPtrSize(block);
        if (m_OverflowBytes > m_OverflowPeak)
            m_OverflowPeak = m_OverflowBytes;
        ++m_OverflowBlocks;
    }
    return block;
}

bool StackAllocator::TryDeallocate(void* block)
{
    if (!block)
        return true;
    if (block == m_Top)
    {
        if (IsFreed(block))
            return true;
        CountDeallocation(SizeOf(block));
        // The freed bit lets PopFreedBlocks remove this block together with freed ones below it.
        // With A, B and C stacked, freeing B only marks it; freeing C then pops both and leaves A
        // on top.
        HeaderOf(block)->sizeWord |= 1;
        PopFreedBlocks();
        return true;
    }
    if (m_Top && InStack(block))
    {
        // Blocks above the top were freed already; only those below it are live.
        if (block < m_Top && !IsFreed(block))
        {
            // The usage drops at once, but the space comes back only after the blocks above this
            // one are popped.
            CountDeallocation(SizeOf(block));
            HeaderOf(block)->sizeWord |= 1;
        }
        return true;
    }
    BaseAllocator* overflow = OverflowAllocator();
    if (overflow && overflow->Contains(block))
    {
        const uint64_t size = overflow->GetPtrSize(block);
        m_OverflowBytes = m_OverflowBytes > size ? m_OverflowBytes - size : 0;
        if (m_OverflowBlocks > 0)
            --m_OverflowBlocks;
        overflow->Deallocate(block);
    }
    else
    {
        // Not the stack's nor its overflow allocator's: whoever owns it frees it.
        Manager().DeallocateAnyLabel(block);
    }
    return true;
}

// Resizes in place where possible, otherwise allocates, copies and frees. Null acts as Allocate. A
// null result leaves the old block as it was.
void* StackAllocator::Reallocate(void* block, uint64_t size, int32_t alignment)
{
    if (!block)
        return Allocate(size, alignment);
    alignment = StackAlignment(alignment);
    if (!(block == m_Top || (m_Top && InStack(block) && block < m_Top)))
    {
        if (InStack(block))
            return nullptr; // freed stack memory
        BaseAllocator* overflow = OverflowAllocator();
        if (!overflow || !overflow->Contains(block))
            return nullptr;
        const uint64_t oldSize = overflow->GetPtrSize(block);
        void* moved = overflow->Reallocate(block, size, RoundAlignmentTo16(alignment));
        if (moved)
        {
            m_OverflowBytes += overflow->GetPtrSize(moved);
            m_OverflowBytes = m_OverflowBytes > oldSize ? m_OverflowBytes - oldSize : 0;
            if (m_OverflowBytes > m_OverflowPeak)
                m_OverflowPeak = m_OverflowBytes;
        }
        return moved;
    }

    const uint64_t oldSize = SizeOf(block);
    const bool aligned = reinterpret_cast<uintptr_t>(block) % uint64_t(alignment) == 0;
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Stack) + m_Capacity;
    const uintptr_t topEnd = AlignUp(reinterpret_cast<uintptr_t>(m_Top + SizeOf(m_Top)), uint64_t(alignment));
    const uint64_t freeSpace = topEnd < end ? end - topEnd : 0;
    // A block below the top may only shrink, since its neighbour starts right after it; the top
    // block may also grow into the free space. A 100-byte top block can become 300 bytes when more
    // than 200 bytes are free above it.
    if (aligned && size < kMaxStackBlockSize && (size <= oldSize || block == m_Top) && oldSize + freeSpace > size)
    {
        HeaderOf(block)->sizeWord = uint32_t(size << 1);
        CountResize(oldSize, size);
        UpdateFreePosition();
        return block;
    }
    // The new block is taken before the old one is freed, so the copy reads intact data. If both
    // lie on the stack, the old one is now below the top and is just marked, to be popped later
    // with the new one.
    void* moved = Allocate(size, alignment);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, size_t(oldSize < size ? oldSize : size));
    TryDeallocate(block);
    return moved;
}

// While the stack holds blocks, freed addresses inside the region also count as contained; when it
// is empty, none do.
bool StackAllocator::Contains(const void* block) const
{
    if (block && (block == m_Top || (m_Top && InStack(block))))
        return true;
    BaseAllocator* overflow = OverflowAllocator();
    return overflow && overflow->Contains(block);
}

uint64_t StackAllocator::GetPtrSize(const void* block) const
{
    if (block && (block == m_Top || (m_Top && InStack(block))))
        return SizeOf(block);
    BaseAllocator* overflow = OverflowAllocator();
    return overflow ? overflow->GetPtrSize(block) : 0;
}

// Doubles from 1 up to 2 MiB, then adds 1 MiB at a time until the sum is covered. A 4 MiB stack
// that overflowed by 100 KiB grows to 5 MiB.
uint64_t StackAllocator::GrownCapacity(uint64_t capacity, uint64_t overflowPeak)
{
    constexpr uint64_t kMiB = 1024 * 1024;
    const uint64_t target = capacity + overflowPeak;
    uint64_t value = 1;
    while (value < target)
        value = value <= kMiB ? value * 2 : value + kMiB;
    return value;
}

void StackAllocator::FrameMaintenance(bool)
{
    // The region can be replaced only while neither stack nor overflow blocks are live, as live
    // stack blocks would be left pointing into freed memory.
    if (m_Top || m_OverflowBlocks > 0 || m_OverflowBytes > 0 || m_OverflowPeak == 0)
        return;
    const uint64_t capacity = GrownCapacity(m_Capacity, m_OverflowPeak);
    char* stack = static_cast<char*>(std::malloc(size_t(capacity)));
    // On failure the old region and the recorded peak stay, so a later call tries again.
    if (!stack)
        return;
    std::free(m_Stack);
    m_Stack = stack;
    // Must run before m_Capacity is overwritten, because it adds the difference between the two.
    Add(m_ReservedBytes, int64_t(capacity) - int64_t(m_Capacity));
    m_Capacity = capacity;
    m_OverflowBytes = 0;
    m_OverflowPeak = 0;
    UpdateFreePosition();
}

bool StackAllocator::Resize(uint64_t capacity)
{
    if (m_Top)
        return false;
    // realloc may move the region, hence the refusal above while blocks exist. If it fails the old
    // region remains valid; a null result for capacity 0 is accepted.
    char* stack = static_cast<char*>(std::realloc(m_Stack, size_t(capacity)));
    if (!stack && capacity)
        return false;
    m_Stack = stack;
    Add(m_ReservedBytes, int64_t(capacity) - int64_t(m_Capacity));
    m_Capacity = capacity;
    UpdateFreePosition();
    return true;
}
