/*
 * Manages a caller-supplied memory region as a two-level segregated fit heap. The region starts
 * with a control record, followed by physically adjacent blocks and a zero-size block that ends
 * them. Free blocks hang in lists by size class, and two levels of bitmaps find a non-empty list
 * without scanning. Allocation takes a block from a list, cuts off what it does not need and marks
 * it used; freeing merges it with free neighbours and lists it again. Two free blocks are
 * therefore never left side by side. There is no locking here.
 */
#include "Runtime/Core/Memory/TLSFPool.h"

#include <cstdio>
#include <cstring>

namespace tlsf
{
namespace
{
constexpr int kSLIndexCountLog2 = 5;
constexpr int kSLIndexCount = 1 << kSLIndexCountLog2;
constexpr int kFLIndexMax = 32;
// Sizes below 256 share first level 0, in 32 classes 8 bytes wide; above that each power of two is
// a level of its own, split into 32 equal classes.
constexpr int kFLIndexShift = kSLIndexCountLog2 + 3; // 8: 256 bytes of small blocks
constexpr int kFLIndexCount = kFLIndexMax - kFLIndexShift + 1; // 25
constexpr size_t kSmallBlockSize = size_t(1) << kFLIndexShift;
constexpr size_t kBlockSizeMax = size_t(1) << kFLIndexMax;

// Block sizes are multiples of kAlignSize, which leaves the low bits of the size word free for
// these flags.
constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;

// The caller's memory begins at nextFree, so the two list links are valid only while the block is
// free and are overwritten once it is in use.
struct BlockHeader
{
    BlockHeader* prevPhysical; // last word of the previous block; valid while that one is free
    size_t size;               // payload size | free bit | previous-free bit
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t); // 16
constexpr size_t kPoolOverhead = 2 * kBlockOverhead;

// nullBlock ends every list in place of a null pointer, so links can be written without testing
// for the end. A bitmap bit is set exactly while its list, or its level, has a block.
struct Control
{
    BlockHeader nullBlock;
    uint32_t flBitmap;
    uint32_t slBitmap[kFLIndexCount];
    BlockHeader* blocks[kFLIndexCount][kSLIndexCount];
};

// 32 bytes of nullBlock, 4 of flBitmap, 25 * 4 of slBitmap and 25 * 32 * 8 of list heads add up to
// 6536.
static_assert(sizeof(Control) == 6536, "the control record's size fixes the smallest pool");

// Zero is handled apart because the compiler builtins are undefined for it.
int FindFirstSet(uint32_t word) { return word ? __builtin_ctz(word) : -1; }
int FindLastSet(size_t word) { return word ? 63 - __builtin_clzll(uint64_t(word)) : -1; }

size_t BlockSizeOf(const BlockHeader* block) { return block->size & ~(kFreeBit | kPrevFreeBit); }
void SetBlockSize(BlockHeader* block, size_t size) { block->size = size | (block->size & (kFreeBit | kPrevFreeBit)); }
bool IsLast(const BlockHeader* block) { return BlockSizeOf(block) == 0; }
bool IsFree(const BlockHeader* block) { return (block->size & kFreeBit) != 0; }
void SetFree(BlockHeader* block) { block->size |= kFreeBit; }
void SetUsed(BlockHeader* block) { block->size &= ~kFreeBit; }
bool IsPrevFree(const BlockHeader* block) { return (block->size & kPrevFreeBit) != 0; }
void SetPrevFree(BlockHeader* block) { block->size |= kPrevFreeBit; }
void SetPrevUsed(BlockHeader* block) { block->size &= ~kPrevFreeBit; }

BlockHeader* FromPointer(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset);
}
void* ToPointer(const BlockHeader* block)
{
    return const_cast<char*>(reinterpret_cast<const char*>(block) + kBlockStartOffset);
}
BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset);
}
// The next header begins inside this block's last word, so that its size field directly follows
// the payload.
BlockHeader* BlockNext(const BlockHeader* block)
{
    return OffsetToBlock(ToPointer(block), ptrdiff_t(BlockSizeOf(block)) - ptrdiff_t(kBlockOverhead));
}
// Writes into the last word of the block's payload, so it must not be called while that word holds
// a caller's data.
BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    next->prevPhysical = block;
    return next;
}
void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}
void MarkAsUsed(BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    SetPrevUsed(next);
    SetUsed(block);
}

size_t AlignUp(size_t x, size_t align) { return (x + (align - 1)) & ~(align - 1); }
size_t AlignDown(size_t x, size_t align) { return x - (x & (align - 1)); }
char* AlignPointer(const void* ptr, size_t align)
{
    return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(ptr) + (align - 1)) & ~(uintptr_t(align) - 1));
}

// Returns 0 for a size of zero or of 4 GiB and more, which the callers treat as failure. Otherwise
// rounds up, for example 100 to 104 with align 8.
size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    const size_t aligned = AlignUp(size, align);
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

// Finds the class that contains the size. 100 gives level 0, class 100 / 8 = 12. For 1000 the
// highest set bit is 9, so the level is 9 - 7 = 2 and the class is (1000 >> 4) ^ 32 = 30, which
// covers 992 to 1007.
void MappingInsert(size_t size, int* fl, int* sl)
{
    if (size < kSmallBlockSize)
    {
        *fl = 0;
        *sl = int(size) / int(kSmallBlockSize / kSLIndexCount);
    }
    else
    {
        const int f = FindLastSet(size);
        *sl = int(size >> (f - kSLIndexCountLog2)) ^ (1 << kSLIndexCountLog2);
        *fl = f - (kFLIndexShift - 1);
    }
}

// Rounds up to the next class boundary first, so that whatever block heads the list found is large
// enough. 1000 becomes 1015, class 31, which starts at 1008; class 30 might have offered a block
// of only 992 bytes.
void MappingSearch(size_t size, int* fl, int* sl)
{
    if (size >= (size_t(1) << kSLIndexCountLog2))
        size += (size_t(1) << (FindLastSet(size) - kSLIndexCountLog2)) - 1;
    MappingInsert(size, fl, sl);
}

BlockHeader* SearchSuitableBlock(Control* control, int* fli, int* sli)
{
    int fl = *fli;
    int sl = *sli;
    if (fl >= kFLIndexCount)
        return nullptr;
    // Keeps the classes from sl upwards. If none of them has a block, the lowest non-empty higher
    // level is taken, where all blocks are large enough. The indices are written back because the
    // caller needs them to unlink the block.
    uint32_t slMap = control->slBitmap[fl] & (~0u << sl);
    if (!slMap)
    {
        const uint32_t flMap = fl + 1 >= 32 ? 0 : control->flBitmap & (~0u << (fl + 1));
        if (!flMap)
            return nullptr;
        fl = FindFirstSet(flMap);
        *fli = fl;
        slMap = control->slBitmap[fl];
    }
    sl = FindFirstSet(slMap);
    *sli = sl;
    return control->blocks[fl][sl];
}

void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    // Either neighbour may be nullBlock, in which case the write has no effect on a list.
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->nullBlock)
        {
            // A bit left set for an empty list would make the search return nullBlock although
            // other lists could serve the request.
            control->slBitmap[fl] &= ~(1u << sl);
            if (!control->slBitmap[fl])
                control->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

// Recomputes the list from the block's size, so the block must be removed before its size changes.
void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSizeOf(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSizeOf(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

// The rest must hold a header of its own. Cutting 104 bytes from a block of 136 leaves 136 - 104 -
// 8 = 24, enough for the two list links and the word shared with the next header.
bool CanSplit(const BlockHeader* block, size_t size) { return BlockSizeOf(block) >= sizeof(BlockHeader) + size; }

BlockHeader* Split(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(ToPointer(block), ptrdiff_t(size) - ptrdiff_t(kBlockOverhead));
    // Must be read before SetBlockSize shrinks the block. The remainder's size word is then
    // written without flags, so the caller has to set whether the block before it is free.
    const size_t remainSize = BlockSizeOf(block) - (size + kBlockOverhead);
    remaining->size = remainSize;
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* Absorb(BlockHeader* prev, BlockHeader* block)
{
    // Plain addition keeps the flags of prev, and the absorbed header's size word becomes payload:
    // 104 and 200 merge into 312.
    prev->size += BlockSizeOf(block) + kBlockOverhead;
    LinkNext(prev);
    return prev;
}

BlockHeader* MergePrev(Control* control, BlockHeader* block)
{
    // prevPhysical may be read only when this flag is set; otherwise that word is payload of the
    // block before.
    if (IsPrevFree(block))
    {
        BlockHeader* prev = block->prevPhysical;
        BlockRemove(control, prev);
        block = Absorb(prev, block);
    }
    return block;
}

BlockHeader* MergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = BlockNext(block);
    // The zero-size block at the end of the pool is marked used, so merging stops there.
    if (IsFree(next))
    {
        BlockRemove(control, next);
        block = Absorb(block, next);
    }
    return block;
}

void TrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        LinkNext(block);
        // The front block is still marked free at this point; MarkAsUsed in PrepareUsed clears the
        // flag afterwards.
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

void TrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        SetPrevUsed(remaining);
        // The block after the cut may be free already, and merging first keeps two free blocks
        // from standing side by side.
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

BlockHeader* TrimFreeLeading(Control* control, BlockHeader* block, size_t size)
{
    BlockHeader* remaining = block;
    if (CanSplit(block, size))
    {
        // Cutting one overhead earlier puts the remainder's payload exactly `size` bytes past the
        // block's own. For a gap of 64 the leading block keeps 56 bytes and 8 go to the size word.
        // The leading part goes back on a free list.
        remaining = Split(block, size - kBlockOverhead);
        SetPrevFree(remaining);
        LinkNext(block);
        BlockInsert(control, block);
    }
    return remaining;
}

BlockHeader* LocateFree(Control* control, size_t size)
{
    int fl = 0, sl = 0;
    BlockHeader* block = nullptr;
    if (size)
    {
        MappingSearch(size, &fl, &sl);
        // Rounding up a size just under 4 GiB gives a level past the last one, so it is rejected
        // before the tables are indexed.
        if (fl < kFLIndexCount)
            block = SearchSuitableBlock(control, &fl, &sl);
    }
    if (block && block != &control->nullBlock)
    {
        RemoveFreeBlock(control, block, fl, sl);
        return block;
    }
    return nullptr;
}

void* PrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (!block)
        return nullptr;
    TrimFree(control, block, size);
    MarkAsUsed(block);
    return ToPointer(block);
}

// The first header overlaps the last word of the control record. Its prevPhysical is never
// followed, since Create marks the previous block as used.
BlockHeader* FirstBlock(TLSFPool pool)
{
    return OffsetToBlock(static_cast<char*>(pool) + sizeof(Control), -ptrdiff_t(kBlockOverhead));
}
}

size_t ControlSize() { return sizeof(Control); }
size_t MinimumPoolSize() { return sizeof(Control) + kPoolOverhead + kBlockSizeMin; }
uint64_t MaximumPoolSize() { return uint64_t(sizeof(Control)) + kPoolOverhead + kBlockSizeMax; }

TLSFPool Create(void* memory, uint64_t size)
{
    const uint64_t rounded = size & ~uint64_t(kAlignSize - 1);
    if (!memory || rounded < MinimumPoolSize() || rounded > MaximumPoolSize() ||
        (reinterpret_cast<uintptr_t>(memory) & (kAlignSize - 1)) != 0)
    {
        std::printf("tlsf_create: Pool size must be at least %d bytes.\n", int(MinimumPoolSize()));
        return nullptr;
    }
    Control* control = static_cast<Control*>(memory);
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->nullBlock.prevPhysical = nullptr;
    control->nullBlock.size = 0;
    control->flBitmap = 0;
    for (int i = 0; i < kFLIndexCount; ++i)
    {
        control->slBitmap[i] = 0;
        for (int j = 0; j < kSLIndexCount; ++j)
            control->blocks[i][j] = &control->nullBlock;
    }

    // The overhead covers two size words, that of the first block and that of the zero-size end
    // block.
    const size_t poolBytes = AlignDown(size_t(rounded) - sizeof(Control) - kPoolOverhead, kAlignSize);
    BlockHeader* block = FirstBlock(control);
    block->size = 0;
    SetBlockSize(block, poolBytes);
    SetFree(block);
    SetPrevUsed(block);
    BlockInsert(control, block);

    // Finding the end block relies on the size set above. Being used and of size zero, it stops
    // both merging and walking.
    BlockHeader* next = LinkNext(block);
    next->size = 0;
    SetUsed(next);
    SetPrevFree(next);
    return control;
}

void Destroy(TLSFPool) {}

void* AllocateAligned(TLSFPool pool, size_t alignment, size_t size)
{
    Control* control = static_cast<Control*>(pool);
    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (!adjust)
        return nullptr;
    if (alignment < kAlignSize || (alignment & (alignment - 1)) != 0)
        alignment = kAlignSize;
    const size_t gapMinimum = sizeof(BlockHeader);
    // Asks for enough extra to move the start up to an aligned address and still leave a block in
    // front. With alignment 64, a request of 100 adjusts to 104, and 104 + 64 + 32 = 200 rounds up
    // to 256.
    const size_t sizeWithGap = AdjustRequestSize(adjust + alignment + gapMinimum, alignment);
    const size_t alignedSize = alignment > kAlignSize ? sizeWithGap : adjust;
    if (!alignedSize)
        return nullptr;

    BlockHeader* block = LocateFree(control, alignedSize);
    if (block && alignment > kAlignSize)
    {
        void* ptr = ToPointer(block);
        char* aligned = AlignPointer(ptr, alignment);
        size_t gap = size_t(aligned - static_cast<char*>(ptr));
        // A gap under 32 bytes cannot become a free block, so the next aligned address that leaves
        // enough is used. With alignment 64 and a payload at 0x1030, the gap to 0x1040 is only 16,
        // so the block starts at 0x1080 with a gap of 80.
        if (gap && gap < gapMinimum)
        {
            const size_t gapRemain = gapMinimum - gap;
            const size_t offset = gapRemain > alignment ? gapRemain : alignment;
            aligned = AlignPointer(aligned + offset, alignment);
            gap = size_t(aligned - static_cast<char*>(ptr));
        }
        if (gap)
            block = TrimFreeLeading(control, block, gap);
    }
    return PrepareUsed(control, block, adjust);
}

void Free(TLSFPool pool, void* ptr)
{
    if (!ptr)
        return;
    Control* control = static_cast<Control*>(pool);
    BlockHeader* block = FromPointer(ptr);
    // Listing comes last because the class depends on the merged size. Marking comes first so that
    // the following block learns that its predecessor is free.
    MarkAsFree(block);
    block = MergePrev(control, block);
    block = MergeNext(control, block);
    BlockInsert(control, block);
}

// Size 0 frees the block and a null pointer allocates. If the new size cannot be served the result
// is null and the old block stays valid.
void* Reallocate(TLSFPool pool, void* ptr, size_t alignment, size_t size)
{
    Control* control = static_cast<Control*>(pool);
    if (ptr && size == 0)
    {
        Free(pool, ptr);
        return nullptr;
    }
    if (!ptr)
        return AllocateAligned(pool, alignment, size);

    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (!adjust)
        return nullptr;
    if (alignment < kAlignSize || (alignment & (alignment - 1)) != 0)
        alignment = kAlignSize;
    BlockHeader* block = FromPointer(ptr);
    BlockHeader* next = BlockNext(block);
    const size_t current = BlockSizeOf(block);
    // Meaningful only if the next block is free, which the condition below tests as well.
    const size_t combined = current + BlockSizeOf(next) + kBlockOverhead;
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (alignment - 1)) == 0;

    if (!aligned || (adjust > current && (!IsFree(next) || adjust > combined)))
    {
        void* moved = AllocateAligned(pool, alignment, size);
        if (moved)
        {
            std::memcpy(moved, ptr, current < size ? current : size);
            Free(pool, ptr);
        }
        return moved;
    }
    if (adjust > current)
    {
        MergeNext(control, block);
        // The absorbed block had set the previous-free flag in the block after it; this clears it,
        // as the enlarged block is in use.
        MarkAsUsed(block);
    }
    TrimUsed(control, block, adjust);
    return ptr;
}

size_t BlockSize(const void* ptr)
{
    return ptr ? BlockSizeOf(FromPointer(ptr)) : 0;
}

bool BlockIsFree(const void* ptr)
{
    return ptr && IsFree(FromPointer(ptr));
}

namespace
{
struct IntegrityState
{
    int prevStatus;
    int status;
};

// Starts with a previous status of used, matching the first block, and takes one off the status
// for each mismatch between a block's flags and its neighbour or the walker's arguments.
void IntegrityWalker(void* ptr, size_t size, int used, void* user)
{
    BlockHeader* block = FromPointer(ptr);
    IntegrityState* state = static_cast<IntegrityState*>(user);
    const int thisPrevStatus = IsPrevFree(block) ? 1 : 0;
    const int thisStatus = IsFree(block) ? 1 : 0;
    const size_t thisSize = BlockSizeOf(block);
    if (state->prevStatus != thisPrevStatus)
        --state->status;
    if (size != thisSize || used == thisStatus)
        --state->status;
    state->prevStatus = thisStatus;
}

void DefaultWalker(void* ptr, size_t size, int used, void*)
{
    std::printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", unsigned(size), static_cast<void*>(FromPointer(ptr)));
}
}

// Returns 0 for a consistent pool and a negative count of the mismatches otherwise. It first
// compares the bitmaps with the lists, then walks the blocks in address order.
int Check(TLSFPool pool)
{
    Control* control = static_cast<Control*>(pool);
    int status = 0;
    for (int i = 0; i < kFLIndexCount; ++i)
    {
        for (int j = 0; j < kSLIndexCount; ++j)
        {
            const uint32_t flMap = control->flBitmap & (1u << i);
            const uint32_t slList = control->slBitmap[i];
            const uint32_t slMap = slList & (1u << j);
            const BlockHeader* block = control->blocks[i][j];
            if (!flMap && slMap)
                --status;
            if (!slMap)
            {
                if (block != &control->nullBlock)
                    --status;
                continue;
            }
            if (!slList)
                --status;
            if (block == &control->nullBlock)
                --status;
            while (block != &control->nullBlock)
            {
                if (!IsFree(block))
                    --status;
                // Neighbours of a free block must be in use, because freeing would have merged
                // them.
                if (IsPrevFree(block))
                    --status;
                if (IsFree(BlockNext(block)))
                    --status;
                if (!IsPrevFree(BlockNext(block)))
                    --status;
                if (BlockSizeOf(block) < kBlockSizeMin)
                    --status;
                int fli, sli;
                // A block whose size maps to another list could not be unlinked properly later, as
                // BlockRemove derives the list from the size.
                MappingInsert(BlockSizeOf(block), &fli, &sli);
                if (fli != i || sli != j)
                    --status;
                block = block->nextFree;
            }
        }
    }
    IntegrityState state = {0, 0};
    Walk(pool, IntegrityWalker, &state);
    return status + state.status;
}

// Visits the blocks in address order up to the zero-size end block, printing them when no walker
// is given. The next block is found after the callback returns, so the callback must not free or
// resize the block it receives.
void Walk(TLSFPool pool, Walker walker, void* user)
{
    if (!walker)
        walker = DefaultWalker;
    BlockHeader* block = FirstBlock(pool);
    while (block && !IsLast(block))
    {
        walker(ToPointer(block), BlockSizeOf(block), !IsFree(block), user);
        block = BlockNext(block);
    }
}
}
