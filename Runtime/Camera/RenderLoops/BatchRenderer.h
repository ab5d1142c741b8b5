#pragma once
// The draw path of every render loop and pass: consecutive draws of one pass and one batch key
// are collected and handed to their renderer kind at once, which may merge them; draws that
// cannot be batched go out at once. Its property sheet carries the per-object values the loops
// set between objects. The next draw hands them to the device before it may flush, so a loop
// flushes before it changes them: a batch never mixes values. One batch renderer per pass, on
// the stack of the pass; main thread, or wherever the pass runs.
//
// BatchRenderer (on the pass's stack, bound to the main-thread device, 128 instances reserved, the
// pass's RenderStateKey cache kept for the loops) collects consecutive draws of one channel set
// (compared by address) and one key (a node's batch key, a renderer's kind) while the node (or
// renderer) can render multiple and the channel set carries kChannelAssignmentsCanBatch; anything
// else flushes and draws at once under its world matrix (the node's custom draw, else Render). A
// flush draws one instance alone and several through the first node's custom multi-draw, else the
// first renderer's BaseRenderer::RenderMultiple, whose base form draws each instance under its
// matrix; the description allows merging while the build settings enable dynamic batching (on
// before they load). Pending sheet values go to the device (copied) before the next draw and the
// sheet is emptied, so loops flush before they change per-object values. SetLODFadeState (the
// device's fade, the LOD fade keywords of a keyword set), SetNegativeScaleSign
// ("kolvi_WorldTransformParams".w) and RenderStateKeyDiffers (fades by sign class, 1e-6 between
// negatives, 1/16 steps otherwise) sit beside it. Shaders do not mark their channel sets batchable
// yet, so product passes draw every object at once; the render-object record that
// BuildRenderStateKey reads is the render loop's. RenderLoops/BatchRendererTestSupport.h holds the
// stand-in renderer the tests and benchmark share.
#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class GfxDevice;
class Material;
class Shader;
struct ChannelAssignments;
struct RenderObjectEntry;

struct BatchInstance
{
    Matrix4x4f worldMatrix;
    BaseRenderer* renderer = nullptr;
    // -1 for a draw added by renderer.
    int32_t renderNodeIndex = -1;
    int32_t subsetIndex = 0;
    int32_t transformType = 0;
};

// What a multi-draw receives: the pending instances and whether it may merge their meshes.
struct BatchDescription
{
    const BatchInstance* instances = nullptr;
    int32_t count = 0;
    bool dynamicBatching = false;
};

// The state of one object as the loops compare consecutive objects to decide when the pass and
// the per-object values must be set again.
struct RenderStateKey
{
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    // The value the renderer's own property block keeps; 0 without one.
    int32_t propertyBlockValue = 0;
    // The sub-shader index in bits 0-14, the renderer's negative-scale bit in bit 15.
    int32_t subShaderBits = 0;
    // The two 16-bit lightmap indices as one value.
    uint32_t lightmapIndices = 0;
    float lodFade = 0.0f;
};

// Whether two LOD fades need different pass set-ups: by sign class (negative, zero, positive), by
// more than 1e-6 between two negatives, by their 1/16 step between two non-negatives.
bool LODFadesDiffer(float a, float b);
// True when anything but the LOD fade differs, or when the fades differ: by sign class
// (negative, zero, positive), by more than 1e-6 between two negatives, by their 1/16 step
// between two non-negatives.
bool RenderStateKeyDiffers(const RenderStateKey& a, const RenderStateKey& b);
// The key of a render object: its material, shader, sub-shader field and lightmap indices, its
// renderer's property block value and its node's LOD fade.
RenderStateKey BuildRenderStateKey(const RenderObjectEntry& object);

// The device's LOD fade value is |fade|; the keyword set gets "LOD_FADE_CROSSFADE" for a positive
// fade, "LOD_FADE_PERCENTAGE" for a negative one, neither for zero.
void SetLODFadeState(GfxDevice& device, ShaderKeywordSet& keywords, float fade);
// "kolvi_WorldTransformParams".w: -1 for a mirrored object, else +1.
void SetNegativeScaleSign(GfxDevice& device, bool negative);

class BatchRenderer
{
public:
    // The sheet is bound to the main-thread device. The state cache is the pass's, kept for the
    // per-object states the loops build; the batch renderer itself does not read it.
    explicit BatchRenderer(RenderStateKey* stateCache);
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // The queue whose node indices AddRenderNode and RenderNodeUnbatched receive.
    void SetRenderNodeQueue(RenderNodeQueue* queue) { m_RenderNodeQueue = queue; }
    RenderNodeQueue* GetRenderNodeQueue() const { return m_RenderNodeQueue; }
    RenderStateKey* GetStateCache() const { return m_StateCache; }
    // Where the loops set per-object values; ApplyProperties hands them to the device.
    ShaderPropertySheet& GetProperties() { return m_Properties; }

    // A node joins the pending batch when it and the channels allow batching and the channels (by
    // address: the applied pass's set, which outlives the batch) and its batch key match the
    // batch's (else the batch is flushed first); otherwise it is drawn at once. Nothing without a
    // queue.
    void AddRenderNode(int32_t nodeIndex, int32_t subsetIndex, const ChannelAssignments& channels);
    // The same for a renderer outside the queue, keyed by its kind.
    void AddRenderer(BaseRenderer& renderer, const TransformInfo& transform, int32_t subsetIndex,
                     const ChannelAssignments& channels);
    // Draw at once, leaving the pending batch as it is.
    void RenderNodeUnbatched(int32_t nodeIndex, int32_t subsetIndex, const ChannelAssignments& channels);
    void RenderRendererUnbatched(BaseRenderer& renderer, const TransformInfo& transform, int32_t subsetIndex,
                                 const ChannelAssignments& channels);
    // Draws the pending batch: one instance alone, several through their kind's multi-draw,
    // which may merge meshes while the build settings enable dynamic batching.
    void Flush();
    // Hands the sheet's values to the device (copied) and empties the sheet.
    void ApplyProperties();

    size_t GetPendingCount() const { return m_Instances.size(); }
    size_t GetPendingCapacity() const { return m_Instances.capacity(); }

private:
    // Flushes when the draw cannot join the pending batch, then makes the draw's channels and key
    // the batch's.
    void BeginDraw(const ChannelAssignments& channels, uint32_t key, bool batchable);
    void ApplyPendingProperties();
    // The node under its own world matrix, or under the device's current one: its custom draw,
    // else its renderer's Render.
    void DrawNode(int32_t nodeIndex, int32_t subsetIndex, const ChannelAssignments& channels);
    void DrawNodeAtCurrentMatrix(int32_t nodeIndex, int32_t subsetIndex, const ChannelAssignments& channels);
    void AppendInstance(const Matrix4x4f& worldMatrix, BaseRenderer* renderer, int32_t nodeIndex,
                        int32_t subsetIndex, int32_t transformType);

    ShaderPropertySheet m_Properties;
    GfxDevice& m_Device;
    dynamic_array<BatchInstance> m_Instances;
    const ChannelAssignments* m_CurrentChannels = nullptr;
    uint32_t m_CurrentKey = 0;
    RenderStateKey* m_StateCache;
    RenderNodeQueue* m_RenderNodeQueue = nullptr;
};
