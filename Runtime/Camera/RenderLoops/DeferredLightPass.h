#pragma once
// The deferred light pass: each visible light drawn into the light accumulation target of the
// deferred shading loop (G-buffer 3), as a full-screen quad or its volume, restricted by the
// G-buffer stencil to the object pixels of the layers it lights and blended additively (HDR) or
// multiplicatively (LDR, the buffer holding encoded light). The light shader is pass 0 of the
// deferred shading material. Main thread.
//
// RenderDeferredLights: between BeforeLighting and AfterLighting, each additional light in list
// order (off-screen ones skipped) and the main light last: light keywords, "_LightMatrix0", cookie,
// "_LightPos" (position, 1 / range²), "_LightDir", "_LightColor" (the forward passes' colour),
// "_LightAsQuad", the plan of DeferredLightSetup.h fitted to the drawn shape (a missing volume mesh
// falls back to the quad, unmarked; quads are drawn without culling), the stencil mark pass with
// the default material, then pass 0 of the deferred material per light pass with its fades and
// states, additive for HDR, multiplicative (DstColor, Zero) for LDR. A light whose record has a
// shadow map job or a cached map (quality shadows not 0) is shadowed: keywords for its type (soft
// drawn hard under quality 1), its map drawn at the light (RenderShadowMapTexture), a directional
// one with its cascade values and collected into the screen-space mask, which the deferred light
// shader reads ("SHADOWS_SCREEN"; a spot light's map is compared directly, "SHADOWS_DEPTH"; a point
// light's cube of distances, "SHADOWS_CUBE"); the light's shadow values ("_World2Shadow",
// "_LightShadowData", "_LightPositionRange") are published before the mask is collected, which
// reads them, and "_ShadowMapTexture" goes on the light material. The map (or mask) goes into the
// camera's shadow cache when forward-only receivers will read it (a forward receiver exists, and
// for a directional light screen-space shadows are on), else back to the pool after the light; no
// map leaves the light unshadowed with its keywords off. Property names are looked up per pass, as
// the name table is made again with each object model.
#include <cstdint>

#include "Runtime/Core/Math/Vector4.h"

struct DeferredLightList;
struct LightLayerStencilTable;
struct RenderLoop;
class Material;
struct ChannelAssignments;
struct PassApplyContext;
class RenderTexture;

struct DeferredLightTargets
{
    // Null for an HDR camera, whose accumulation target is the camera's own.
    RenderTexture* lightBuffer = nullptr;
    RenderTexture* cameraTarget = nullptr;
    RenderTexture* normals = nullptr;
    // Additive light; else the encoded light in the buffer is multiplied.
    bool hdr = false;
    // The light material's pass that draws each light.
    int32_t lightPass = 0;
};

// Draws every additional light in list order, then the main directional light, between the
// camera events BeforeLighting and AfterLighting. A light with a shadow map job or cached map is
// shadowed: its map is drawn (a directional one collected into a screen-space mask) and either
// handed to the camera's shadow cache, when forward receivers will read it, or released after the
// light. Shadow quality 1 draws soft shadows hard.
void RenderDeferredLights(RenderLoop& loop, Material& lightMaterial, DeferredLightList& lights,
                          const DeferredLightTargets& targets, const Vector4f& shadowFade,
                          const LightLayerStencilTable& layers, bool forwardReceivers);

// Applies the pass of the material's active sub-shader; null when the material has no shader or
// that sub-shader lacks the pass.
const ChannelAssignments* SetDeferredMaterialPass(Material& material, int32_t pass, PassApplyContext& context);
