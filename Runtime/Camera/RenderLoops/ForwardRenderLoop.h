#pragma once
// The forward loop: draws one list of render objects of a camera. Prepare picks each object's
// sub-shader and drawable passes, builds its light block and sorts the pass entries on job
// workers; perform draws the sorted passes, base passes through the batch renderer, each
// additive pass with its light at once, with the render-queue hooks between the queues. Shadows
// answer "none" until the shadow maps exist. Main thread, except the sort.
//
// Prepare: each object's sub-shader (the forward one, else the vertex-lit one; none skips it), its
// light block (Lighting/ForwardLights.h) from its per-object light list, its drawable passes
// (IsPassDrawable) as ForwardPassEntry records, sorted by CompareOpaqueEntries or
// CompareTransparentEntries on the sort jobs (distance buckets only for opaque sort mode 1: every
// device here has a hidden-surface-removal GPU). Perform: camera events 10/11 or 16/17, the
// render-queue hooks (CameraManager::AddRenderQueueHook, Renderable) as queues are reached,
// SameForwardDrawState deciding when the batch renderer flushes and the pass is set again, base
// passes with the block's main light and four vertex lights, each additive pass drawn at once per
// additional pixel light (local lights under their scissor), the ambient coefficients
// ("kolvi_SHAr".."kolvi_SHC") and the lightmap scale-offsets re-sent on change, the lightmap decode
// values once and each object's static and real-time lightmaps (BindRendererLightmaps) whenever its
// index word differs from the last one bound. Shadows: RenderLoops/ForwardShadows.h
// (ForwardMainLightShadow) draws (or takes from the camera's shadow cache, which keeps owning it),
// before the opaque objects, the map of the first shadowed main light with the receiving objects'
// bounds, collects it into the screen-space mask when the settings ask, publishes its values and
// "_ShadowMapTexture", and gives that light's base passes its shadow keywords (every other base
// pass "SHADOWS_OFF"); the camera's target, viewport and matrices are put back after each draw.
// Shadowed spot and point lights that are some object's additional pixel light get their maps drawn
// the same way (receivers: the objects they light), bound with their matrix or position and range,
// "_LightShadowData" (1 - strength, 0, 0, 0) and their keywords before each of their additive
// passes (other additive passes "SHADOWS_OFF"); the opaque order draws every base pass first, so
// the main light's values are not needed again after them. Each object's reflection probes
// (SelectReflectionProbes: the selection for a usage above 0, else the default reflection) are
// re-sent as the "kolvi_SpecCube0/1" built-in values when they differ byte for byte from the last.
// Lightmap keywords and the VR pre-render hook are not sent yet. Without quality settings the pixel
// light count is the quality record's default, 0. BuildRenderStateKey (BatchRenderer.h) reads a
// render object.
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Memory/DynamicArray.h"

struct ForwardLightsBlock;
struct RenderStateKey;
class BaseRenderer;
class GfxDevice;
namespace ShaderLang
{
class Pass;
}

enum ForwardPassEntryBits : uint32_t
{
    kForwardPassIndexMask = 0xffu,
    kForwardPassLightModeShift = 8,
    kForwardPassFirstOfObject = 1u << 24,
    kForwardPassObjectHasSeveral = 1u << 25,
};

struct ForwardPassEntry
{
    ShaderLang::Pass* pass = nullptr;
    int32_t objectIndex = 0;
    uint32_t flags = 0;

    int32_t GetPassIndex() const { return int32_t(flags & kForwardPassIndexMask); }
    int32_t GetLightMode() const { return int32_t((flags >> kForwardPassLightModeShift) & 0xffu); }
};

// The draw state of one pass entry as consecutive entries compare it.
struct ForwardDrawState
{
    const RenderStateKey* key = nullptr;
    const ShaderLang::Pass* pass = nullptr;
    const ForwardLightsBlock* block = nullptr;
};

// Draws the objects; opaque picks the opaque order, mainPass clears the camera's target first.
void RenderForwardObjects(RenderLoop& loop, dynamic_array<RenderObjectEntry>& objects, bool opaque,
                          bool deferredRemainder, bool mainPass);

// Whether a pass draws: its required options present, the light modes of the path (vertex-lit:
// 0-3 by lightmapping and RGBM; else 0, 4, and 5 only with an additional pixel light).
bool IsPassDrawable(uint32_t qualityOptions, uint32_t passOptions, int32_t lightMode, bool lightmapped, bool rgbm,
                    bool vertexLit, bool hasAdditionalLights);

// Pass-entry orders (true: a before b); entries read their object's fields.
struct CompareOpaqueEntries
{
    const RenderObjectEntry* objects;
    bool distanceBuckets;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};
// Entries tied on every key go in their renderers' creation order, then by object index.
struct CompareTransparentEntries
{
    const RenderObjectEntry* objects;
    bool operator()(const ForwardPassEntry& a, const ForwardPassEntry& b) const;
};

bool SameForwardDrawState(const ForwardDrawState& a, const ForwardDrawState& b);

// "kolvi_SHAr" .. "kolvi_SHC" in the device's built-in values from 27 coefficients (channel-major).
void ApplySphericalHarmonics(GfxDevice& device, const float* coefficients);

// "kolvi_LightmapST" and "kolvi_DynamicLightmapST": a lightmapped renderer's scale-offsets
// outside static batches, else (1, 1, 0, 0), written only on change of kind.
class LightmapSTState
{
public:
    void Apply(GfxDevice& device, const BaseRenderer& renderer, int32_t staticBatchKey);

private:
    bool m_IsDefault = false;
    bool m_Initialized = false;
};
