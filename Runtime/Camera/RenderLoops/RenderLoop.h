#pragma once
// A camera's render loop: each render turns the visible render nodes into opaque and transparent
// render objects (one per node and material slot, split at queue 2501), draws the opaque ones on
// the camera's path, the skybox, the opaque image effects and the transparent ones, and keeps
// the textures the paths make for the frame. One per camera, made and destroyed with it. Main
// thread only.
//
// The camera's RenderLoop (made and destroyed with it): each render turns the cull's visible render
// nodes into RenderObjectEntry records, one per material slot (shadows-only renderers none; an
// empty slot the default material), opaque below queue 2501, transparent from it, with view depth
// and sort distance (squared distance, or depth for orthographic or sort mode 2); sRGB write in
// linear space; the forward loop over the opaque list (clearing the target), for a camera clearing
// with the skybox the sky (command buffers 14 and 15 around RenderSkybox,
// Runtime/Lighting/Skybox.h), the opaque image effects (DoImageEffects: command buffers 12 and 13
// around the group's filters, into the camera's target texture; a camera drawing to the back buffer
// first grabs its viewport into the group's source, the grab query; otherwise after the opaque
// group the camera draws on into the filters' output; the final group gives the set-up's
// temporaries back also without filters of its own), the forward loop over the transparent list.
// The 15 loop-texture slots (slot 1 answers the device's active render texture) go back to the
// temporary pool after the render. Path 3 runs the deferred shading loop and then the forward loop
// over what it handed back (everything, clearing the target, when it had no G-buffer); path 2 runs
// the legacy pre-pass the same way. After a drawn deferred path, RenderDepthTexturesLate
// (ReplacementPasses.h) draws the forward remainder and, after the transparent forward loop, the
// transparent list into what the path handed on: their depth into its late-depth target (G-buffer 0
// or "Deferred NormalsSpec" with the camera target's depth, "Deferred BasePassDepth" with its own;
// not for the forward remainder, and the depth pass leaves the transparent queues out) when the
// camera wants a depth texture, and the depth-normals replacement into the loop's "Camera
// DepthNormals" when it wants one; each pass sets the camera up again (viewport, no target copy,
// which would cover the frame under clear flags 3 and 4; the filters' target after the transparent
// objects). A camera that drew into the filters' temporary without final filters (a deferred path
// forces one) has it copied into its target by the final group.
//
// The render loops hand a VR device what it may track: AfterDepthTexture after the camera's depth
// texture, SetBasePassViewMatrix with the G-buffer and pre-pass base passes' view,
// SetForwardAmbient with the ambient before an opaque forward pass that is not a deferred path's
// remainder.
#include <cstdint>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Camera;
class CullResults;
class Material;
class RenderTexture;
class Shader;
class ShadowMapCache;
struct VisibleRenderNode;

// The first queue of the transparent list and the end of every queue range.
constexpr int32_t kTransparentQueueStart = 2501;
constexpr int32_t kQueueRangeEnd = 5000;
constexpr int32_t kLoopTextureCount = 15;
// Slot 1 stands for the device's active render texture.
constexpr int32_t kLoopTextureCurrentTarget = 1;
// The sub-shader field's index part before a loop has chosen one.
constexpr uint16_t kSubShaderNotChosen = 0x7fff;
constexpr uint16_t kSubShaderMirroredBit = 0x8000;

struct RenderObjectEntry
{
    Material* material = nullptr;
    int16_t queue = 0;
    int16_t subset = 0;
    // Bit 15 the node's mirrored bit, bits 0-14 the chosen sub-shader.
    uint16_t subShader = kSubShaderNotChosen;
    uint16_t materialIndex = 0;
    uint32_t lightmapIndices = 0;
    int32_t staticBatchKey = 0;
    float sortDistance = 0.0f;
    // Minus the view-space z of the bounds centre.
    float depth = 0.0f;
    const VisibleRenderNode* node = nullptr;
    // The node's index in the cull's render nodes, where its light list is found.
    int32_t nodeIndex = 0;
    Shader* shader = nullptr;
    uint16_t extraOrder = 0;
    uint32_t sortingKey = 0;
};

struct RenderLoop
{
    explicit RenderLoop(Camera& owner) : camera(&owner) {}

    Camera* camera;
    CullResults* cullResults = nullptr;
    ShadowMapCache* shadowCache = nullptr;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    Rectf renderRect;
    Vector3f cameraPosition = Vector3f::zero;
    bool sortByDepth = false;
    bool skipRenderQueueHooks = false;
    bool replacementActive = false;
    int32_t queueFirst = 0;
    int32_t queueEnd = kTransparentQueueStart;
    dynamic_array<RenderObjectEntry> opaqueObjects{kMemRenderer};
    dynamic_array<RenderObjectEntry> transparentObjects{kMemRenderer};
    ImageFilters imageFilters;
    RenderTexture* loopTextures[kLoopTextureCount] = {};
};

RenderLoop* CreateRenderLoop(Camera& camera);
void DestroyRenderLoop(RenderLoop* loop);
ImageFilters& GetImageFilters(RenderLoop& loop);
// Slots outside 0..14 are ignored (set) or empty (get).
void SetLoopTexture(RenderLoop& loop, int32_t slot, RenderTexture* texture);
RenderTexture* GetLoopTexture(const RenderLoop& loop, int32_t slot);
// Every stored texture back to the temporary pool, every slot cleared.
void ReleaseLoopTextures(RenderLoop& loop);

// The frame's entry for the camera's render, between its set-up and "OnPostRender".
void DoRenderLoop(RenderLoop& loop, int32_t renderingPath, CullResults& results, ShadowMapCache* shadowCache,
                  bool skipRenderQueueHooks);
// The camera's command buffers around the filters of one group (12 and 13 after the opaque
// objects, 18 and 19 at the end) and the group's filters.
void DoImageEffects(RenderLoop& loop, RenderTexture* target, bool opaqueOnly);
