#pragma once
// The deferred light pass: each visible light drawn into the light accumulation target of the
// deferred shading loop (G-buffer 3), as a full-screen quad or its volume, restricted by the
// G-buffer stencil to the object pixels of the layers it lights and blended additively (HDR) or
// multiplicatively (LDR, the buffer holding encoded light). The light shader is pass 0 of the
// deferred shading material. Main thread.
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
