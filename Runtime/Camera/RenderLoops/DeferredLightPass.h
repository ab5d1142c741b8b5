#pragma once
// The deferred light pass: each visible light drawn into the light accumulation target of the
// deferred shading loop (G-buffer 3), as a full-screen quad or its volume, restricted by the
// G-buffer stencil to the object pixels of the layers it lights and blended additively (HDR) or
// multiplicatively (LDR, the buffer holding encoded light). The light shader is pass 0 of the
// deferred shading material. Main thread.
#include <cstdint>

#include "Runtime/Core/Math/Vector4.h"

struct ActiveLights;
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
// camera events BeforeLighting and AfterLighting; shadows are not drawn (their keywords off).
void RenderDeferredLights(RenderLoop& loop, Material& lightMaterial, const ActiveLights& lights,
                          const DeferredLightTargets& targets, const Vector4f& shadowFade,
                          const LightLayerStencilTable& layers);

// Applies the pass of the material's active sub-shader; null when the material has no shader or
// that sub-shader lacks the pass.
const ChannelAssignments* SetDeferredMaterialPass(Material& material, int32_t pass, PassApplyContext& context);
