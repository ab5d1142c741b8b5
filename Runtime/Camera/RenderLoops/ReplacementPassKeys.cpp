/*
 * Packs and unpacks the 32-bit key by shifts and masks, and compares replacement entries with it;
 * packing and unpacking use the same shifts, so a change to one needs the same change in the
 * other.
 */
#include "Runtime/Camera/RenderLoops/ReplacementPassKeys.h"

#include <bit>

uint32_t MakeReplacementSortKey(int32_t subShaderIndex, uint32_t staticBatchKey, float distance,
                                int32_t materialInstanceID)
{
    // 2.0 gives 256, 3.0 gives 257 and 9.0 gives 260, so close distances can tie. A negative
    // distance gives 512 or more, and there a larger magnitude sorts later.
    const uint32_t distanceBits = std::bit_cast<uint32_t>(distance) >> 22;
    return (uint32_t(subShaderIndex & 0x1F) << 27) | ((staticBatchKey & 0xFFu) << 19) | ((distanceBits & 0x3FFu) << 9) |
           (((uint32_t(materialInstanceID) >> 1) & 0x1Fu) << 4);
}

ReplacementSortFields UnpackReplacementSortKey(uint32_t key)
{
    return ReplacementSortFields{key >> 27, (key >> 19) & 0xFFu, (key >> 9) & 0x3FFu, (key >> 4) & 0x1Fu};
}

bool ReplacementDrawsBefore(const ReplacementOrder& a, const ReplacementOrder& b)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    return a.extraOrder > b.extraOrder;
}
