#pragma once
// The deferred reflections pass: the reflection probe manager's default reflection drawn over the
// whole "Deferred Reflections" buffer, each current probe blended over it as its box (or a
// full-screen quad when the box holds the whole depth range) on object pixels only, and the buffer
// then composited into the light accumulation target (G-buffer 3) before the lights. The shader is
// the graphics settings' deferred reflections shader: pass 0 draws, pass 1 composites. Main thread.
//
// RenderDeferredReflections draws into "Deferred Reflections" (slot 14,
// GetDeferredReflectionsFormat, bound with the camera target's depth and stencil) between
// BeforeReflections and AfterReflections: the manager's default reflection over the whole buffer
// (One, Zero; box ±inf), then the manager's current probes sorted by
// CompareReflectionProbesForDeferred, each planned by PlanDeferredReflectionProbe (quad,
// stencil-marked box, or box seen from inside) and blended (SrcAlpha, OneMinusSrcAlpha) on object
// pixels. A pool failure warns once (shared with the G-buffer's warning), fires no event and
// returns none. CompositeDeferredReflections blends the buffer into G-buffer 3 with pass 1: (One,
// One) for HDR, (DstColor, Zero) for LDR.
struct RenderLoop;
class Material;
class RenderTexture;

// Draws the default reflection and every probe into a new "Deferred Reflections" temporary (slot
// 14 of the loop's textures) between the camera events BeforeReflections and AfterReflections,
// bound with the camera target's depth and stencil. Null, with "Failed to create RenderTexture
// with format %d" and no event, when the pool gives no texture.
RenderTexture* RenderDeferredReflections(RenderLoop& loop, Material& material, RenderTexture& cameraTarget);

// Blends the buffer (none binds no texture) into G-buffer 3 with the camera target's depth:
// additively for HDR, multiplying the encoded light for LDR. Nothing when the material's shader
// has no second pass.
void CompositeDeferredReflections(RenderLoop& loop, Material& material, RenderTexture* reflections,
                                  RenderTexture& lightAccumulation, RenderTexture& cameraTarget);
