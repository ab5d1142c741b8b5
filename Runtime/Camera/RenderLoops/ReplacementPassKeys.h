#pragma once
// The draw order of the replacement-shader and depth passes: a 32-bit key per entry packing the
// sub-shader, the renderer's static batch, the view distance and the material, so consecutive
// entries share pass set-ups and static batches.
#include <cstdint>

// Bits 27-31 the sub-shader index, 19-26 the low 8 bits of the static batch key, 9-18 the top 10
// bits of the distance's float pattern (sign, exponent, first mantissa bit), 4-8 bits 1-5 of the
// material's instance identifier, 0-3 zero.
uint32_t MakeReplacementSortKey(int32_t subShaderIndex, uint32_t staticBatchKey, float distance,
                                int32_t materialInstanceID);

struct ReplacementSortFields
{
    uint32_t subShader;
    uint32_t staticBatch;
    uint32_t distanceBits;
    uint32_t material;
};
ReplacementSortFields UnpackReplacementSortKey(uint32_t key);

// Replacement entries draw by the renderer's sorting key, then this key, then the extra order
// descending.
struct ReplacementOrder
{
    uint32_t sortingKey;
    uint32_t sortKey;
    uint16_t extraOrder;
};
bool ReplacementDrawsBefore(const ReplacementOrder& a, const ReplacementOrder& b);
