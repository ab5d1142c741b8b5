#pragma once
// Two-level segregated fit pools: constant-time allocation and free inside one contiguous
// memory area with immediate coalescing. The control record sits at the start of the area and
// the blocks follow it; a pool handle is the control record's address. Blocks and sizes are
// 8-byte aligned, 32 second-level lists per class, 25 first-level classes up to 2^32 bytes.
#include <cstddef>
#include <cstdint>

using TLSFPool = void*;

namespace tlsf
{
constexpr size_t kAlignSize = 8;
constexpr size_t kBlockSizeMin = 24;
constexpr size_t kBlockOverhead = 8;
// Smallest and largest memory sizes a pool can be created on.
size_t ControlSize();
size_t MinimumPoolSize();
uint64_t MaximumPoolSize();

using Walker = void (*)(void* block, size_t size, int used, void* user);

// Null (after printing "tlsf_create: Pool size must be at least %d bytes.\n") when the size
// rounded down to 8 is below 6576 or above 2^32 + 6552.
TLSFPool Create(void* memory, uint64_t size);
void Destroy(TLSFPool pool);
void* AllocateAligned(TLSFPool pool, size_t alignment, size_t size);
void Free(TLSFPool pool, void* block);
void* Reallocate(TLSFPool pool, void* block, size_t alignment, size_t size);
size_t BlockSize(const void* block);
// True when the block's header says it is free (a double free would find it so).
bool BlockIsFree(const void* block);
// 0 when consistent, otherwise minus the number of failed checks.
int Check(TLSFPool pool);
void Walk(TLSFPool pool, Walker walker, void* user);
}
