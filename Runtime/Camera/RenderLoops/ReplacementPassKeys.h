#pragma once
// The draw order of the replacement-shader and depth passes: a 32-bit key per entry packing the
// sub-shader, the renderer's static batch, the view distance and the material, so consecutive
// entries share pass set-ups and static batches.
//
// The replacement and depth passes' 5/8/10/5-bit sort key and the replacement entries' order.
// RenderLoops/ReplacementPasses.h: ReplacementPass and DepthPass (device shared data, one
// reference, dropped by the device after the draw) built on the main thread from a cull's visible
// nodes: each renderer queued once in the pass's own render node queue (world matrix and transform
// type copied from the visible node), one entry per drawn material slot, the sub-shader by
// SelectCasterSubShader (no replacement: the active one; no tag: the replacement's first; else the
// replacement's first with the material's value of the tag, its override before its shader's); the
// depth pass leaves out empty slots, queues above 2500, shadows-only renderers and sub-shaders
// without a caster pass. Sorted with up to four sub-jobs, drawn through GfxDevice::ExecuteAsync
// after the sort fence with a copy of the submitting context (keywords and global values):
// replacement entries one by one with every pass of their sub-shader, depth entries batched while
// material, shader, sub-shader, property block and LOD fade step stay equal, under zero
// "kolvi_LightShadowBias" and the hard directional shadow keywords. RenderDepthObjects and
// RenderReplacementObjects build the same passes from a loop's render objects (each object's own
// slot, its material read again from the renderer, at its sort distance); the deferred paths draw
// their forward objects' depth with the first.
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
