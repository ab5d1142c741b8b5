#pragma once
// The draw order of one shadow map slice: a 64-bit key per caster draw packing camera depth, the
// node's sort integer, the material and two-sidedness, so consecutive draws share pass set-ups,
// sorted with the job-assisted sort.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class ShadowMapJobHeader;

struct ShadowCasterSortItem
{
    uint64_t key;
    int32_t casterIndex;
    int64_t drawIndex;
};
static_assert(sizeof(ShadowCasterSortItem) == 24);

// Bits 0-13 the clip depth in [0, 1] in 16383 steps, 16-31 the node's sort integer, 32-62 the
// material identifier without its bit 31, 63 two-sided.
uint64_t MakeShadowCasterSortKey(float clipDepth, uint32_t nodeSortInteger, uint32_t materialIdentifier,
                                 bool twoSided);

// The items of one slice: small sets in a 2,000-byte buffer inside the object, larger ones on the
// heap (temporary label).
class ShadowCasterItemBuffer
{
public:
    static constexpr size_t kLocalBytes = 2000;

    explicit ShadowCasterItemBuffer(size_t count);
    ~ShadowCasterItemBuffer();
    ShadowCasterItemBuffer(const ShadowCasterItemBuffer&) = delete;
    ShadowCasterItemBuffer& operator=(const ShadowCasterItemBuffer&) = delete;

    ShadowCasterSortItem* Items() { return m_Items; }
    bool IsOnHeap() const { return m_Items != reinterpret_cast<const ShadowCasterSortItem*>(m_Local); }

private:
    alignas(16) unsigned char m_Local[kLocalBytes];
    ShadowCasterSortItem* m_Items;
};

// Writes an item per draw of every caster whose mask has the slice's bit into items (which holds
// room for every draw of the header) and returns their count. Depth is each caster's box centre
// under the camera's world-to-clip; sort integers and flag bytes are per caster node (null: 0).
size_t GatherShadowCasterSliceItems(int32_t slice, const ShadowMapJobHeader& header, const uint32_t* nodeSortIntegers,
                                    const uint8_t* nodeFlags, ShadowCasterSortItem* items);

// Ascending keys, with up to four sub-jobs of the queue (none without one); done on return.
void SortShadowCasterItems(ShadowCasterSortItem* items, size_t count, JobQueue* queue);

// Whether the item needs its pass set up again after the previous one: unless the upper 32 key
// bits, the state integer and the LOD fade (sign, 1/16 step) all match.
bool ShadowCasterNeedsNewPassState(const ShadowCasterSortItem& previous, int32_t previousState, float previousFade,
                                   const ShadowCasterSortItem& item, int32_t state, float fade);
