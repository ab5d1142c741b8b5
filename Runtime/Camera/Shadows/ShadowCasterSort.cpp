/*
 * Turns the casters of one shadow map slice into an ordered draw list. Gathering walks the job
 * header's casters and writes one keyed item per draw into an array the caller provides, for which
 * ShadowCasterItemBuffer gives the storage; sorting then orders that array by key alone. Material
 * and two-sidedness fill the key's upper half, so draws that can share a pass set-up end up side
 * by side, and the last function decides between neighbours.
 */
#include "Runtime/Camera/Shadows/ShadowCasterSort.h"

#include <algorithm>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/RenderLoops/SortEntries.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Core/Memory/MemoryManager.h"

uint64_t MakeShadowCasterSortKey(float clipDepth, uint32_t nodeSortInteger, uint32_t materialIdentifier, bool twoSided)
{
    const float depth = std::clamp(clipDepth, 0.0f, 1.0f);
    // Truncates: 0.5 * 16383 = 8191.5 becomes 8191. The clamp keeps the value within 14 bits.
    const uint64_t depthBits = uint64_t(int32_t(depth * 16383.0f)) & 0x3FFFu;
    return depthBits | (uint64_t(nodeSortInteger & 0xFFFFu) << 16) | (uint64_t(materialIdentifier & 0x7FFFFFFFu) << 32) |
           (uint64_t(twoSided ? 1 : 0) << 63);
}

ShadowCasterItemBuffer::ShadowCasterItemBuffer(size_t count)
{
    const size_t bytes = count * sizeof(ShadowCasterSortItem);
    // Up to 82 items stay local: 82 * 24 + 15 = 1983, while 83 give 2007.
    m_Items = bytes + 15 < kLocalBytes
                  ? reinterpret_cast<ShadowCasterSortItem*>(m_Local)
                  : static_cast<ShadowCasterSortItem*>(KV_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
}

ShadowCasterItemBuffer::~ShadowCasterItemBuffer()
{
    if (IsOnHeap())
        KV_FREE(kMemTempAlloc, m_Items);
}

size_t GatherShadowCasterSliceItems(int32_t slice, const ShadowMapJobHeader& header, const uint32_t* nodeSortIntegers,
                                    const uint8_t* nodeFlags, ShadowCasterSortItem* items)
{
    const Matrix4x4f& worldToClip = header.cullInfo.cameraWorldToClip;
    size_t count = 0;
    for (size_t c = 0; c < header.casters.size(); ++c)
    {
        const ShadowCasterRecord& caster = header.casters[c];
        if ((caster.cascadeMask & (1 << slice)) == 0)
            continue;
        const Vector3f& centre = caster.worldBounds->m_Center;
        const float w = worldToClip.Get(3, 0) * centre.x + worldToClip.Get(3, 1) * centre.y +
                        worldToClip.Get(3, 2) * centre.z + worldToClip.Get(3, 3);
        const float z = worldToClip.Get(2, 0) * centre.x + worldToClip.Get(2, 1) * centre.y +
                        worldToClip.Get(2, 2) * centre.z + worldToClip.Get(2, 3);
        // A centre with w of 0 has no projected depth, so it sorts as 0 instead of dividing by
        // zero.
        const float depth = w != 0.0f ? z / w : 0.0f;
        const uint32_t sortInteger = nodeSortIntegers ? nodeSortIntegers[caster.nodeIndex] : 0;
        const bool twoSided = nodeFlags && (nodeFlags[caster.nodeIndex] & 2) != 0;
        // A caster's draws share depth, sort integer and sidedness, so their keys differ only by
        // material.
        for (int64_t d = caster.firstDraw; d < caster.endDraw; ++d)
            items[count++] = ShadowCasterSortItem{
                MakeShadowCasterSortKey(depth, sortInteger, header.draws[size_t(d)].materialIdentifier, twoSided),
                int32_t(c), d};
    }
    return count;
}

void SortShadowCasterItems(ShadowCasterSortItem* items, size_t count, JobQueue* queue)
{
    JobFence fence;
    StartSort(items, count, [](const ShadowCasterSortItem& a, const ShadowCasterSortItem& b) { return a.key < b.key; },
              fence, queue);
    // The sub-jobs work on the caller's array, so it must not be read or freed before they finish.
    SyncFence(fence);
}

bool ShadowCasterNeedsNewPassState(const ShadowCasterSortItem& previous, int32_t previousState, float previousFade,
                                   const ShadowCasterSortItem& item, int32_t state, float fade)
{
    return (previous.key >> 32) != (item.key >> 32) || previousState != state || LODFadesDiffer(previousFade, fade);
}
