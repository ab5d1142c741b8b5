#pragma once
// What the deferred light pass decides for one light before it draws: the light-layer stencil
// table, the light's lightmap mode, its "_LightMatrix0", the shape it is drawn as, whether its
// volume is marked in the stencil first, and the stencil, depth and raster state of each of its
// passes. The G-buffer stencil holds bit 7 object, bit 6 real-time-only object, bit 5 beyond the
// shadow distance, bit 4 the volume mark and bits 0-3 the light layers. Main thread.
//
// BuildLightLayerStencilTable (from the light manager's lights, masks of 0 ignored) gives the four
// lowest excluded layers stencil bits 3, 2, 1 and 0, further excluded layers none (their objects
// stay lit); LightCullingMaskToStencilBits; GetDeferredLightMode (0 every object pixel, 1
// real-time-only pixels, 2 two passes: area and mixed lightmapped lights); GetDeferredLightMatrix
// ("_LightMatrix0": point the world-to-light matrix, directional T(0.5, 0.5, 0) S(1/size, 1/size,
// 0), spot T(0.5, 0.5, 0) P S(-0.5, -0.5, 1) with the cone's projection from near 0 to the range,
// each written out as rows of the world-to-light matrix scaled and added rather than multiplied, as
// it runs per light and frame; area none); PlanDeferredLight: the shape (quad for directional
// lights and volumes crossing both clip planes, "icosphere.fbx" above 0.25 of the viewport's
// height, "icosahedron.fbx" below, "pyramid.fbx" for spots), the volume mark (spot and point lights
// in mode 0 crossing no plane), front-face culling with depth test greater for a camera inside the
// volume, and each pass's stencil state: read mask object bit (plus bit 6 in modes 1 and 2, so a
// mode-2 light's passes, references 0xC0 then 0x80, light disjoint pixels), the excluded bits and
// the mark; MakeStencilMarkPassState (no colour writes, no culling, bit 4 inverted on failed depth
// tests, compare not-equal against the excluded bits or always); GetDeferredLightFades (the second
// pass of a mode-2 light takes the lightmap fade and no shadow fade); GetDeferredShadowType
// (quality 1 makes soft shadows hard).
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/GfxDeviceStates.h"

struct ActiveLight;
class GfxDevice;
class SharedLightData;

constexpr uint8_t kDeferredStencilObject = 0x80;
constexpr uint8_t kDeferredStencilRealtimeOnly = 0x40;
constexpr uint8_t kDeferredStencilBeyondShadowDistance = 0x20;
constexpr uint8_t kDeferredStencilVolumeMark = 0x10;
// The render-texture colour formats of the deferred targets: four 8-bit channels, four 16-bit
// floats, 10:10:10:2.
constexpr int32_t kDeferredFormatARGB32 = 0;
constexpr int32_t kDeferredFormatARGBHalf = 2;
constexpr int32_t kDeferredFormatARGB2101010 = 8;
// Light layers beyond the first four excluded ones get no stencil bit.
constexpr int32_t kMaxStencilLightLayers = 4;
// Point lights taller on screen than this share of the viewport use the detailed sphere.
constexpr float kDetailedSphereScreenHeight = 0.25f;

// Entry 0: the layers some light excludes; 1..32: each layer's stencil bit (0-3) or -1; 33: how
// many layers are excluded.
struct LightLayerStencilTable
{
    int32_t entries[34] = {};

    uint32_t GetExcludedLayers() const { return uint32_t(entries[0]); }
    int32_t GetStencilBit(int32_t layer) const { return entries[1 + layer]; }
    int32_t GetExcludedCount() const { return entries[33]; }
};

// From the culling masks of the scene's lights: the four lowest excluded layers get bits 3, 2, 1
// and 0; masks of 0 are ignored.
void BuildLightLayerStencilTable(const uint32_t* cullingMasks, size_t count, LightLayerStencilTable& out);
// The same from every light of the light manager.
void BuildLightLayerStencilTable(LightLayerStencilTable& out);
// The stencil bits of the layers the mask excludes (0 for a mask of every layer).
uint32_t LightCullingMaskToStencilBits(uint32_t cullingMask, const LightLayerStencilTable& table);

// 0: one pass over every object pixel; 1: one over real-time-only pixels; 2: two passes (area
// lights and lightmapped lights that are not real-time only in their baking).
int32_t GetDeferredLightMode(const SharedLightData& light);

// "_LightMatrix0" of the light pass; false (out unchanged) for an area light.
bool GetDeferredLightMatrix(const SharedLightData& light, Matrix4x4f& out);

// The shadow type drawn: quality 1 (hard only) turns soft shadows into hard ones.
int32_t GetDeferredShadowType(int32_t lightShadowType, int32_t shadowQuality);

enum class LightShape
{
    kQuad,
    kIcosahedron,
    kIcosphere,
    kPyramid,
};

struct DeferredLightPassState
{
    GfxStencilState stencil;
    int32_t stencilReference = 0;
    GfxDepthState depth;
    GfxRasterState raster;
    // "kolvi_LightmapFade".zw and "_LightShadowData".zw pick the fade this pass applies.
    bool lightmapFade = false;
};

struct DeferredLightPlan
{
    int32_t mode = 0;
    // "_LightAsQuad": directional lights and volumes crossing both clip planes.
    bool asQuad = false;
    LightShape shape = LightShape::kQuad;
    // Spot and point volumes crossing no clip plane, in mode 0, are stencil-marked first.
    bool marked = false;
    uint32_t excludedBits = 0;
    int32_t passCount = 1;
    DeferredLightPassState passes[2];
};

DeferredLightPlan PlanDeferredLight(const ActiveLight& light, const LightLayerStencilTable& table);

// The states of the pass that marks, in bit 4, the pixels whose surface lies inside a closed
// volume: no colour writes, no culling, depth test without writes, the bit inverted on each
// failed depth test of a face.
struct StencilMarkPassState
{
    GfxBlendState blend;
    GfxRasterState raster;
    GfxDepthState depth;
    GfxStencilState stencil;
    int32_t stencilReference = 0;
};
StencilMarkPassState MakeStencilMarkPassState(uint32_t excludedBits, uint32_t referenceBase);

// Sets the states on the device, after the pass that draws with them was applied.
void ApplyStencilMarkPassState(GfxDevice& device, const StencilMarkPassState& state);
void ApplyDeferredLightPassState(GfxDevice& device, const DeferredLightPassState& state);
// What follows a marked volume: every colour channel written again, One, Zero, One, Zero.
void ApplyOpaqueWriteBlendState(GfxDevice& device);

// (v.x, v.y, a, b) and (1 - strength, v.y, c, d): the first pass of a light (and every mode-0
// pass) takes the shadow fade v.zw, a mode-2 light's second pass the lightmap fade.
void GetDeferredLightFades(bool lightmapFadePass, const Vector4f& fade, float shadowStrength, Vector4f& outLightmapFade,
                           Vector4f& outShadowData);
