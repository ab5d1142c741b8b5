#pragma once
// A camera's render loop: each render turns the visible render nodes into opaque and transparent
// render objects (one per node and material slot, split at queue 2501), draws the opaque ones on
// the camera's path, the skybox, the opaque image effects and the transparent ones, and keeps
// the textures the paths make for the frame. One per camera, made and destroyed with it. Main
// thread only.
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
