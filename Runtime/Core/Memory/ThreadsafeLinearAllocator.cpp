/*
 * Serves temporary allocations by moving an offset through a few large memory blocks, and takes a
 * whole memory block back at once when none of its allocations is live. Each memory block keeps
 * its used bytes and live count in one 64-bit atomic word, so cutting, releasing and resetting are
 * single atomic steps; the mutex is needed only to add a block or change the current one. Small
 * requests are cut from the thread's lease, larger ones from the current block, and what fits
 * neither goes to the kMemTempOverflow allocator. A tag and a size stored with each allocation let
 * a release find out where it came from.
 */
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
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
    // From 16 this steps by 16 up to 4112, then jumps to 8192 and doubles: 16384, 32768 and so on.
    // It must cover each offset that Allocate can produce, or FindOwner would not recognise the
    // block.
    if (offset < kMaxScannedOffset)
        return offset + 16;
    return offset < 2 * kMaxScannedAlignment ? 2 * kMaxScannedAlignment : offset * 2;
}


// A lease is an eighth of a memory block, at most 16 KiB; requests of up to an eighth of a
// lease are cut from one.
uint64_t LeaseBytes(int32_t blockSize)
{
    // Rounded down to a multiple of 16: a block size of 100000 gives 12500, then 12496. One of 1
    // MiB gives 131072, which the cap below cuts to 16384. A size of zero or less gives no lease
    // at all.
    const uint64_t eighth = blockSize > 0 ? (uint64_t(blockSize) / 8) & ~uint64_t(15) : 0;
    return eighth < 16 * 1024 ? eighth : 16 * 1024;
}
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int32_t blockSize, int32_t maxBlockCount, const char* name,
                                                     MemoryManager* manager)
    : BaseAllocator(name), m_Leases(s_NoLeases), m_LeaseBytes(LeaseBytes(blockSize)), m_LeaseRequestLimit(0),
      m_LeaseSizeLimit(0), m_BlockSize(blockSize), m_MaxBlockCount(maxBlockCount < 1 ? 1 : (maxBlockCount > 256 ? 256 : maxBlockCount)),
      m_Manager(manager)
{
    // Without the record array the block limit drops to 0 and no current block is set, so requests
    // go to the overflow allocator. The early return also leaves m_Leases on the static array,
    // which the destructor must not free.
    m_Blocks = static_cast<BlockRecord*>(std::malloc(sizeof(BlockRecord) * size_t(m_MaxBlockCount)));
    if (!m_Blocks)
    {
        m_MaxBlockCount = 0;
        return;
    }
    void* leases = std::aligned_alloc(alignof(Lease), sizeof(Lease) * size_t(ThreadBlockCacheSet::kMaxThreads));
    // When this allocation fails both limits stay 0. Allocate needs at least 31 bytes for a
    // request, so it then never cuts from the static array that all such allocators share.
    if (leases)
    {
        m_Leases = static_cast<Lease*>(leases);
        for (int slot = 0; slot < ThreadBlockCacheSet::kMaxThreads; ++slot)
            new (&m_Leases[slot]) Lease;
        m_LeaseRequestLimit = m_LeaseBytes / 8;
        // The largest size that passes the request limit at alignment 16, where Allocate adds 31
        // bytes: a limit of 2048 gives 2017.
        m_LeaseSizeLimit = m_LeaseRequestLimit > 31 ? m_LeaseRequestLimit - 31 : 0;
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
    // Only the first m_BlockCount records own memory, but all m_MaxBlockCount records were
    // constructed, hence the two loops with different bounds.
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
        std::free(m_Blocks[i].memory);
    for (int32_t i = 0; i < m_MaxBlockCount; ++i)
        m_Blocks[i].~BlockRecord();
    std::free(m_Blocks);
    if (m_Leases != s_NoLeases)
        std::free(m_Leases);
}

// Lets m_Leases[slot] be read without a null test when an allocator has no lease array of its own.
ThreadsafeLinearAllocator::Lease ThreadsafeLinearAllocator::s_NoLeases[ThreadBlockCacheSet::kMaxThreads];

MemoryManager& ThreadsafeLinearAllocator::Manager() const
{
    return m_Manager ? *m_Manager : GetMemoryManager();
}

bool ThreadsafeLinearAllocator::CreateBlockLocked()
{
    // The caller holds m_Mutex, so the count cannot change between this read and the store below.
    const int32_t count = m_BlockCount.load(std::memory_order_relaxed);
    if (count >= m_MaxBlockCount || m_BlockSize <= 0)
        return false;
    char* memory = static_cast<char*>(std::malloc(size_t(m_BlockSize)));
    if (!memory)
        return false;
    m_Blocks[count].memory = memory;
    m_Blocks[count].usage.store(0, std::memory_order_relaxed);
    // Published last, with release order: a thread that reads the new count with acquire order
    // also sees the record's memory pointer. Blocks are freed only by the destructor, so an index
    // once published stays usable.
    m_BlockCount.store(count + 1, std::memory_order_release);
    return true;
}

// Cuts up to wanted bytes, at least minimum, and adds liveUnits to the block's live count. False
// means that no block has room and none could be reset or made. The minimum must fit an empty
// block, or each fresh block would be refused in turn.
bool ThreadsafeLinearAllocator::CutFromCurrentBlock(uint64_t wanted, uint64_t minimum, uint64_t liveUnits, char*& start,
                                                    uint64_t& length, int32_t& index)
{
    for (;;)
    {
        index = m_CurrentBlock.load(std::memory_order_acquire);
        if (index < 0)
            return false;
        BlockRecord& record = m_Blocks[index];
        // Bytes and live units go in with one addition, before the space is tested. The old value
        // gives this thread a range of its own, and the live units keep TryResetIdle from clearing
        // the block meanwhile. With a block of 131072 bytes, 130000 used, 16384 wanted and a
        // minimum of 100, the cut succeeds with a length of 1072.
        const int64_t used =
            UsedBytes(record.usage.fetch_add((wanted << 32) + liveUnits, std::memory_order_acq_rel));
        if (used + int64_t(minimum) <= m_BlockSize)
        {
            // The block's end may cut a lease short; the bytes past it count as used.
            start = record.memory + used;
            const uint64_t left = uint64_t(m_BlockSize - used);
            length = wanted < left ? wanted : left;
            return true;
        }
        // Only the live units are taken back. The bytes stay counted, so the block is now past its
        // end and refuses further cuts until it is reset.
        record.usage.fetch_sub(liveUnits, std::memory_order_acq_rel);

        MutexLock lock(m_Mutex);
        // Another thread may have changed the current block while this one waited for the lock;
        // then its choice is tried first, instead of using up one more block.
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
            // With -1 stored, later requests return at the top of the loop without taking the
            // lock, until ReuseIfNoneCurrent finds an idle block.
            m_CurrentBlock.compare_exchange_strong(expected, -1, std::memory_order_acq_rel);
            index = -1;
            return false;
        }
    }
}

ThreadsafeLinearAllocator::Lease* ThreadsafeLinearAllocator::CurrentLease() const
{
    // A thread keeps one slot number for all allocators, and only the thread holding the slot
    // changes its lease. A lease left in a slot is carried on by the next thread given that slot.
    // Null means the thread has no slot and must cut from the shared block.
    int slot = ThreadBlockCacheDetail::t_Slot;
    if (slot == ThreadBlockCacheDetail::kNoSlotYet)
        slot = ThreadBlockCacheDetail::AcquireSlot();
    return slot >= 0 ? &m_Leases[slot] : nullptr;
}

char* ThreadsafeLinearAllocator::AllocateFromLease(Lease& lease, uint64_t needed)
{
    char* cursor = lease.cursor.load(std::memory_order_relaxed);
    if (uint64_t(lease.end.load(std::memory_order_relaxed) - cursor) < needed)
    {
        // Retired before the new cut: if nothing was cut behind the old lease, its rest returns to
        // the block and the new lease can start right there. If the cut then fails, the lease is
        // simply left empty.
        RetireLease(lease);
        char* start = nullptr;
        uint64_t length = 0;
        int32_t index = -1;
        // kLeasePin is a live count held for the lease itself, so the block cannot be reset while
        // the lease exists, even when all allocations cut from it are freed.
        if (!CutFromCurrentBlock(m_LeaseBytes, needed, kLeasePin, start, length, index))
            return nullptr;
        lease.end.store(start + length, std::memory_order_relaxed);
        lease.memory = m_Blocks[index].memory;
        lease.liveTag = LiveTagOf(index, false);
        lease.blockIndex.store(index, std::memory_order_relaxed);
        cursor = start;
    }
    CutFromLease(lease, cursor, needed);
    return cursor;
}

void ThreadsafeLinearAllocator::RetireLease(Lease& lease)
{
    const int32_t index = lease.blockIndex.load(std::memory_order_relaxed);
    if (index < 0)
        return;
    // Swaps the pin for the lease's own count of live blocks, in the same atomic update that
    // returns the unused bytes.
    const int64_t change = int64_t(lease.liveBlocks.load(std::memory_order_relaxed)) - int64_t(kLeasePin);
    char* cursor = lease.cursor.load(std::memory_order_relaxed);
    char* end = lease.end.load(std::memory_order_relaxed);
    lease.blockIndex.store(-1, std::memory_order_relaxed);
    lease.liveBlocks.store(0, std::memory_order_relaxed);
    lease.cursor.store(nullptr, std::memory_order_relaxed);
    lease.end.store(nullptr, std::memory_order_relaxed);
    // The unused rest goes back when nothing was cut behind the lease. The live count stays
    // above the pin's share (see kLeasePin), so the change never borrows from the used bytes.
    BlockRecord& record = m_Blocks[index];
    const int64_t endOffset = end - record.memory;
    uint64_t usage = record.usage.load(std::memory_order_acquire);
    for (;;)
    {
        // A lease ending at 49152 with its cursor at 40000 gives back 9152 bytes if the block's
        // used count is still 49152. A larger count means a later cut, or a lease shortened by the
        // block's end, and nothing is returned.
        const uint64_t giveBack = UsedBytes(usage) == endOffset ? uint64_t(end - cursor) << 32 : 0;
        if (record.usage.compare_exchange_weak(usage, usage + uint64_t(change) - giveBack, std::memory_order_acq_rel))
            break;
    }
    // On success the exchange leaves the old word in usage, so adding the change gives the new
    // live count.
    if (LiveBlocks(usage) + change == 0)
        ReuseIfNoneCurrent(record, index);
}

void ThreadsafeLinearAllocator::ReuseIfNoneCurrent(BlockRecord& record, int32_t index)
{
    // While some block is current, an idle one can wait: CutFromCurrentBlock finds it when it next
    // needs a block. The test is repeated under the lock because another thread may have set a
    // current block in between.
    if (m_CurrentBlock.load(std::memory_order_acquire) >= 0)
        return;
    MutexLock lock(m_Mutex);
    if (m_CurrentBlock.load(std::memory_order_acquire) < 0 && TryResetIdle(record))
        m_CurrentBlock.store(index, std::memory_order_release);
}

void ThreadsafeLinearAllocator::ThreadCleanup()
{
    int slot = ThreadBlockCacheDetail::t_Slot;
    if (slot >= 0)
        RetireLease(m_Leases[slot]);
}

void* ThreadsafeLinearAllocator::Allocate(uint64_t size, int32_t alignment)
{
    if (alignment < 16)
        alignment = 16;
    // Keeps the sum below from wrapping around for huge sizes.
    if ((size >> 62) != 0)
        return nullptr;
    // Alignment plus 15 is the furthest an aligned block can lie from the raw start with 16 bytes
    // kept in front of it: for alignment 64 that is 16 + 63 = 79.
    const uint64_t needed = size + uint64_t(alignment) + 15;
    if (needed <= m_LeaseRequestLimit)
    {
        if (Lease* lease = CurrentLease())
            if (char* raw = AllocateFromLease(*lease, needed))
                return PlaceBlock(raw, size, alignment, lease->liveTag);
    }
    char* raw = nullptr;
    uint64_t length = 0;
    int32_t index = -1;
    if (needed < uint64_t(m_BlockSize) && CutFromCurrentBlock(needed, needed, kOneLiveBlock, raw, length, index))
        return PlaceBlock(raw, size, alignment, LiveTagOf(index, false));
    if (uint64_t(alignment) > kMaxOverflowAlignment)
        return nullptr;
    // Counted before the block exists, and uncounted in Release only after it is gone, because
    // FindOwner skips the overflow search while the count is 0.
    m_OverflowBlocks.fetch_add(1, std::memory_order_acq_rel);
    const int32_t rawAlignment = uint64_t(alignment) > kMaxScannedAlignment ? alignment : 16;
    raw = static_cast<char*>(Manager().Allocate(needed, rawAlignment, kMemTempOverflow,
                                                kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (!raw)
    {
        m_OverflowBlocks.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    return PlaceBlock(raw, size, alignment, LiveTagOf(-1, true));
}

bool ThreadsafeLinearAllocator::TryResetIdle(BlockRecord& record)
{
    // The exchange fails if any thread has added to the word since it was read, so a cut under way
    // is never wiped out. False just means the block is in use.
    uint64_t usage = record.usage.load(std::memory_order_acquire);
    return LiveBlocks(usage) == 0 && record.usage.compare_exchange_strong(usage, 0, std::memory_order_acq_rel);
}

// Finds where a pointer belongs without trusting it. The result says that address and tag agree,
// not that the block is live; callers that care also compare the tag value. leasedBlock is a hint
// for which memory block to try first.
ThreadsafeLinearAllocator::Owner ThreadsafeLinearAllocator::FindOwner(const void* block, int32_t leasedBlock) const
{
    Owner owner = {false, false, -1, nullptr};
    if (!block)
        return owner;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    // Returns true once the address lies in block i, which ends the search even if owner.valid is
    // still false. An address too close to the block's start is rejected before its tag is read,
    // as that read would fall before the block.
    const auto inBlock = [&](int32_t i) {
        const uintptr_t start = reinterpret_cast<uintptr_t>(m_Blocks[i].memory);
        if (address < start || address >= start + uint64_t(m_BlockSize))
            return false;
        if (address < start + kHeaderSize)
            return true;
        const uint64_t tag = TagWord(block);
        owner.valid = (tag & 0xFF) == uint64_t(i) && !(tag & kOverflowBit) && TagOffset(tag) <= address - start;
        owner.blockIndex = i;
        owner.raw = const_cast<void*>(block);
        return true;
    };
    if (leasedBlock >= 0 && leasedBlock < count && inBlock(leasedBlock))
        return owner;
    for (int32_t i = 0; i < count; ++i)
        if (i != leasedBlock && inBlock(i))
            return owner;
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
        // The tag is read only after the overflow allocator has confirmed a raw block that reaches
        // at least to this address, so a foreign pointer is not dereferenced.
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
    Lease* lease = CurrentLease();
    const int32_t leasedBlock = lease ? lease->blockIndex.load(std::memory_order_relaxed) : -1;
    const Owner owner = FindOwner(block, leasedBlock);
    if (!owner.valid || TagValue(TagWord(block)) != kLiveTag)
    {
        if (reportInvalid)
            LogMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, __FILE__,
                       __LINE__, kLogModeError);
        return false;
    }
    // Must come before the block is given back: once the live count drops, another thread may
    // reset the memory block and write new allocations over this tag.
    MarkFreed(TagWord(block));
    if (owner.overflow)
    {
        Manager().Deallocate(owner.raw, kMemTempOverflow);
        m_OverflowBlocks.fetch_sub(1, std::memory_order_acq_rel);
        return true;
    }
    // The match is on the memory block, not on the lease's range, so an allocation from an earlier
    // lease or a direct cut is settled here too, without touching the shared word.
    if (owner.blockIndex == leasedBlock)
    {
        // The lease pins its memory block, so the block cannot become idle here.
        ReleaseToLease(*lease);
        return true;
    }
    BlockRecord& record = m_Blocks[owner.blockIndex];
    // An old count of 1 means this was the last live allocation, and no lease holds the block.
    if (LiveBlocks(record.usage.fetch_sub(kOneLiveBlock, std::memory_order_acq_rel)) == 1)
        ReuseIfNoneCurrent(record, owner.blockIndex);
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
    // A block that is large enough and suitably aligned stays where it is, and its stored size
    // stays the old one. Otherwise it moves, and if no memory is found the old block remains live
    // and unchanged.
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

void ThreadsafeLinearAllocator::CollectBlockUse(int32_t count, BlockUse* uses) const
{
    for (int32_t i = 0; i < count; ++i)
    {
        const uint64_t usage = m_Blocks[i].usage.load(std::memory_order_relaxed);
        const int64_t used = UsedBytes(usage);
        // Used bytes can run past the block's end after a refused or shortened cut, so they are
        // clipped to the block size.
        uses[i] = {LiveBlocks(usage), used < m_BlockSize ? used : m_BlockSize};
    }
    for (int slot = 0; slot < ThreadBlockCacheSet::kMaxThreads; ++slot)
    {
        const Lease& lease = m_Leases[slot];
        const int32_t index = lease.blockIndex.load(std::memory_order_relaxed);
        // A lease may lie in a block made after count was read, for which uses has no entry.
        if (index < 0 || index >= count)
            continue;
        // The block's word counts the pin and the full lease. For a 16384-byte lease with 4000
        // bytes cut and 3 blocks live, this leaves 3 live blocks and 4000 used bytes. Other
        // threads may be allocating meanwhile, so the totals are a snapshot without a common
        // instant.
        uses[index].liveBlocks += int64_t(lease.liveBlocks.load(std::memory_order_relaxed)) - int64_t(kLeasePin);
        uses[index].usedBytes -= lease.end.load(std::memory_order_relaxed) - lease.cursor.load(std::memory_order_relaxed);
    }
}

uint64_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    // The constructor caps m_MaxBlockCount at 256, so there is an entry for each possible block.
    BlockUse uses[256];
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    CollectBlockUse(count, uses);
    uint64_t total = 0;
    // A block with anything live counts with all its used bytes, including allocations already
    // freed in it, since they return only with the whole block. Overflow blocks are not included.
    for (int32_t i = 0; i < count; ++i)
        if (uses[i].liveBlocks > 0)
            total += uint64_t(uses[i].usedBytes);
    return total;
}

uint64_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return uint64_t(m_BlockSize) * uint64_t(m_BlockCount.load(std::memory_order_acquire));
}

int32_t ThreadsafeLinearAllocator::GetNumberOfAllocations() const
{
    BlockUse uses[256];
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    CollectBlockUse(count, uses);
    int64_t total = m_OverflowBlocks.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i)
        total += uses[i].liveBlocks;
    return int32_t(total);
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    const int32_t frame = m_FrameIndex.load(std::memory_order_relaxed);
    // The index runs 0, 1, 2, 3 and back to 0.
    m_FrameIndex.store((frame + 1) & 3, std::memory_order_relaxed);
    if (!cleanup)
        return;
    BlockUse uses[256];
    const int32_t count = m_BlockCount.load(std::memory_order_acquire);
    CollectBlockUse(count, uses);
    for (int32_t i = 0; i < count; ++i)
    {
        // Leases are already subtracted by CollectBlockUse, so a thread still holding an empty
        // lease is not reported. One message covers all blocks.
        if (uses[i].liveBlocks > 0)
        {
            LogMessage("There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance",
                       0, __FILE__, __LINE__, kLogModeError);
            return;
        }
    }
}
