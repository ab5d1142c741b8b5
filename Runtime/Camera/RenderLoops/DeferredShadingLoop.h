#pragma once
// The deferred shading loop: a camera's opaque objects drawn once into four G-buffer targets
// (albedo, specular, normals, emission and ambient light) with the object, real-time-only,
// shadow-range and light-layer bits in the stencil, each light then accumulated per pixel into
// G-buffer 3 (the camera's own target for HDR), and the light resolved into the camera's target
// by the final pass (LDR). Objects without a deferred pass come back in the forward list. The
// depth is the camera target's own, bound without a copy. Main thread, the sort on job workers.
//
// RenderDeferredShading. The material of the graphics settings' m_Deferred shader (two passes; held
// by instance identifier, forgotten with the camera class, so a destroyed one is made again; none:
// nothing opaque is drawn); the job-assisted sort by CompareDeferredRenderObjects; "kolvi_Ambient"
// (linear in a linear project) and "kolvi_LightmapFade"; the G-buffer ("Deferred GBuffer" x 4 of
// the camera's size from the pool in slots 10-13: formats 0, 0, and 8 when renderable else 0 twice,
// the last two linear; for HDR the camera's target is the fourth), bound with the camera target's
// depth (whose own depth texture serves as "_CameraDepthTexture", no copy) and cleared (colour only
// under clear flags 4); a target the pool cannot make gives back what was taken, warns "Failed to
// create RenderTexture with format %d" once and hands every object to the forward list. The
// G-buffer pass draws each object's "Deferred" passes through the batch renderer with the stencil
// reference 0x80 | real-time-only 0x40 | beyond the shadow distance 0x20 | its layer's bit (write
// mask 0xEF), with the light-probe coefficients and lightmap scale-offsets the forward loop uses;
// objects without a deferred sub-shader go to the forward list, a shadow receiver among them
// widening the receiver bounds (returned grown by 0.01). Then "_CameraGBufferTexture0".."3", the
// light pass, and for LDR the final pass (pass 1 blitted into the camera's target on object
// pixels); for HDR only the events BeforeFinalPass and AfterFinalPass. Before the lights, when the
// graphics settings' m_DeferredReflections mode is not 0 and its material exists, the reflections
// pass and its composite. After the G-buffer pass the lights' records (PrepareLightShadows,
// Shadows/LightShadowPreparation.h) start the shadow map jobs with the receiver bounds; when the
// camera wants a depth texture or the main light is a shadowed directional one, the forward list's
// objects (only shadow receivers with a caster pass when the camera wants no depth) are drawn into
// the shared depth with their caster passes (RenderDepthObjects), so the depth texture and the mask
// collected from it hold them. A camera asking for depth normals (mode bit 1) gets "Camera
// DepthNormals" (slot 4) from "Hidden/Internal-CombineDepthNormals" over the camera depth and
// "_CameraNormalsTexture"; a camera asking for it has its stencil cleared after the lights
// (SetClearStencilAfterLighting). The records' jobs are released at the end. No "Deferred Depth":
// the target's own depth texture serves. RenderLightPrepass (path 2, same file, sharing the
// G-buffer pass's object walk, stencil layout and light pass): "PREPASSBASE" passes into "Deferred
// NormalsSpec" (slot 7) with the camera target's depth, the lights with the m_LegacyDeferred
// material (pass 0 LDR, pass 1 HDR) into "Light Buffer" (slot 8, made only when a light is drawn,
// cleared to no light: 1 for LDR, 0 for HDR) or a 16 x 16 "Fake Light Buffer", then the
// "PREPASSFINAL" passes into the camera target reading "_LightBuffer" (white / black without the
// material, which the built-in textures provide), with the same shadows, forward objects' depth,
// depth normals and stencil clear as path 3. On OpenGL ES 2.0 devices (renderer 8) the base passes
// are drawn again, one by one with each shader's own pre-pass sub-shader, into "Deferred
// BasePassDepth" (slot 6, a depth texture with its own 24-bit depth), which becomes
// "_CameraDepthTexture" and receives the forward objects' depth; no "Deferred Depth" is made. A
// pool without it fails as the other targets do (format 1). LightPrepassGLES2Test runs the loop
// with the device at that level (Mesa's context under it is the same).
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

struct ActiveLights;
class Material;
class RenderTexture;

struct DeferredShadingResult
{
    // False when the G-buffer could not be made: the forward list then holds every object, and
    // the camera's target is still to be cleared.
    bool drawn = false;
    // The shadow receivers' bounds, grown by 0.01 unless empty (every minimum component +inf).
    Vector3f receiverMin;
    Vector3f receiverMax;
    // Some object of the forward list receives shadows within the shadow distance.
    bool forwardReceivers = false;
    // What the late depth passes draw into after the forward and transparent objects: the
    // late-depth target (G-buffer 0 or "Deferred NormalsSpec", paired with the camera target's
    // depth; "Deferred BasePassDepth" with its own depth on OpenGL ES 2.0) and the loop's
    // depth-normals texture (none unless the camera asks for one).
    RenderTexture* lateDepthTarget = nullptr;
    bool lateDepthOwnDepth = false;
    RenderTexture* depthNormals = nullptr;
};

// Sorts the opaque list in place and draws it; fills the forward list with what it cannot draw.
// When the pool cannot make a G-buffer target, what was taken goes back, "Failed to create
// RenderTexture with format %d" is logged once and every object is in the forward list.
// Without the deferred shading material (the graphics settings' deferred shader) nothing is drawn.
DeferredShadingResult RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObjectEntry>& opaqueObjects,
                                            dynamic_array<RenderObjectEntry>& forwardObjects,
                                            const ActiveLights& lights);

// The material of the graphics settings' deferred shader (pass 0 lights, pass 1 the final pass),
// refreshed from the settings; null without one.
Material* GetDeferredShadingMaterial();
// The material of the graphics settings' deferred reflections shader, refreshed from the
// settings; null without one or while the setting's mode is 0 (the pass is off).
Material* GetDeferredReflectionsMaterial();
// The material of the graphics settings' legacy pre-pass lighting shader (pass 0 LDR, pass 1 HDR),
// refreshed from the settings; null without one.
Material* GetLegacyDeferredMaterial();
// Forgets the materials and the failure warning (the camera class start-up and clean-up).
void ResetDeferredShadingMaterial();

// A pool texture of the camera's size (without depth unless a depth format is given), point
// filtered and created; null when the pool gives none.
RenderTexture* GetDeferredTemporary(const char* name, int32_t format, int32_t readWrite, int32_t depthFormat = 0);
// "Failed to create RenderTexture with format %d", once until the materials are reset.
void WarnDeferredTargetFailed(int32_t format);

// The legacy light pre-pass: "PREPASSBASE" passes write normals into "Deferred NormalsSpec" (slot 7)
// with the deferred stencil layout, the lights accumulate into "Light Buffer" (slot 8; a 16 x 16
// "Fake Light Buffer" when no light is drawn), cleared to no light, and the "PREPASSFINAL" passes draw
// every object again into the camera's target reading it as "_LightBuffer" (black for HDR, white
// for LDR without the lighting material). Objects without a pre-pass sub-shader come back in the
// forward list; a pool failure puts every object there, as in the deferred shading loop. On an
// OpenGL ES 2.0 device the base passes are drawn again into "Deferred BasePassDepth" (slot 6, a depth texture with its own depth buffer), which
// becomes "_CameraDepthTexture" and the late-depth target; a pool without it fails the same way.
DeferredShadingResult RenderLightPrepass(RenderLoop& loop, dynamic_array<RenderObjectEntry>& opaqueObjects,
                                         dynamic_array<RenderObjectEntry>& forwardObjects, const ActiveLights& lights);
