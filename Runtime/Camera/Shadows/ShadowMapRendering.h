#pragma once
// Draws a light's shadow map from its set-up header: a temporary "Shadowmap" texture, then every
// caster with its shadow-caster pass into each enabled cascade tile, each cube face or the spot
// view, in the order of the 64-bit caster keys and with the light's depth bias. Main thread; the
// drawing runs as the device's asynchronous command once the set-up job is done.
//
// RenderShadowMapTexture (main thread): a temporary "Shadowmap" of the header's size and format
// (16-bit depth, cube for point lights, bilinear only for comparison maps under screen-space or
// soft shadows; null and back to the pool when it cannot be made), waits for the set-up job and
// runs RenderShadowMapOnDevice through GfxDevice::ExecuteAsync with a copy of the pass context: per
// cube face (inverted culling, casters masked by the face's four side planes), per enabled cascade
// tile (ShadowCascadeViewport: the tile, one texel in with one cascade; DirectionalShadowBias) or
// the spot view, with light events 0 and 1 around it. DrawShadowCasterSlice gathers, sorts and
// draws the slice's items with a (1, 1) depth bias, forced culling off for two-sided casters, a
// zero normal bias for renderer types 5-8 and one pass set-up per run of equal key, state and LOD
// fade step; the item count goes to the device's shadow-caster statistic.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class Camera;
class RenderTexture;
class ShadowMapJobHeader;
struct PassApplyContext;

// The map, or null (the texture back in the pool) when none could be made. The pass context's
// global values come back as the drawing left them.
RenderTexture* RenderShadowMapTexture(ShadowMapJobHeader& header, PassApplyContext& passContext);

// What drawing a shadow map changes of the camera's drawing state, kept before and put back after.
struct CameraDrawState
{
    RenderTexture* target;
    GfxRect viewport;
    Matrix4x4f projection;
    Matrix4x4f view;

    explicit CameraDrawState(const Camera& camera);
    // The target active again with the viewport, matrices and clip planes.
    void Restore() const;
};

// A temporary of the pool handed back (when there is one) and forgotten.
void ReleaseTemporaryTexture(RenderTexture*& texture);

// The device command: clears the target and draws every face or slice of the header's texture.
void RenderShadowMapOnDevice(void* header);

// Draws the casters whose cascade mask has the slice's bit with the current view, projection and
// "kolvi_LightShadowBias"; consecutive draws of one material, node key and LOD fade step share
// one pass set-up.
void DrawShadowCasterSlice(int32_t slice, ShadowMapJobHeader& header, PassApplyContext& passContext);

// A cascade's tile of the map: the whole tile, or with one cascade one texel in from each side so
// clamped samples read the border.
GfxRect ShadowCascadeViewport(const ShadowMapJobHeader& header, int32_t row, int32_t column);

// "kolvi_LightShadowBias" of a directional slice: depth bias scaled by the projection's z entry,
// and the normal bias over the slice's larger texel (2.5 times for soft screen-space shadows).
Vector4f DirectionalShadowBias(const ShadowMapJobHeader& header, int32_t slice, float projectionZScale,
                               bool softScreenSpace);
