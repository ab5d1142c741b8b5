#pragma once
// One camera's cull: the visible nodes of the five renderer lists, a render node per visible
// renderer, the renderers that want a call before rendering, the visible lights and the shadowed
// lights. The camera fills the parameters and the renderer lists, CullScene the rest; the render
// loops read it for one render and the camera waits for its jobs before destroying it. Its
// arrays and job data live in temporary job memory.
//
// CullResults holds the five renderer lists the camera hands over (RendererList: nodes, bounds,
// count), their visible lists (AllocateVisibleLists, temporary job memory; PrepareOcclusion gives
// list 0 the occlusion data's static count and the module's visibility object), the render nodes,
// the will-render and 11 per-type renderer lists, the camera's active lights (ActiveLights, with
// their group counts and directional-shadows flag) and the shadowed-light records
// (Shadows/ShadowedLightCullRecord.h). CullScene (main thread; a null queue runs everything inline)
// locks the renderer scene from scheduling until the nodes are copied: the scene-cull jobs
// (Lighting/SceneCullingJobs.h), then the render-node preparation job after them (batches of at
// least 500 write disjoint node ranges and their own callback outputs; the job alone fills the
// will-render and per-type lists in node order; LOD fade by ComputeLODFade, 0 for mask 0 or a set
// or group out of range), the light culling when the parameters ask, the after-cull hooks,
// "OnWillRenderObject" to each flagged renderer's component, each per-type hook list with visible
// renderers (a type above 10 joins none), and each node's placement copied from its renderer: on
// the workers in batches of at least 1,000 while the main thread waits and writes no renderer
// (BaseRenderer::GetFreshTransformInfo), the stale ones left to the main thread, which refreshes
// them (the renderers are fetched 32 nodes ahead, which the copy, bound by their memory, needs
// under load; on the main thread alone the copy was about 40 % of its share). CullLights takes the
// light manager's ring through Lighting/LightCulling.h: directional lights first (the main light
// leading) with records for those casting shadows, then the spot and point lights in view and those
// just outside; records for local lights in view and in shadow range only when the quality level
// has shadows and the path is not 0. The in-view and outside groups are the per-object light lists'
// first and second. After the nodes are copied, a cull that culled lights starts the per-object
// light lists on the workers (lightListFence, waited for by WaitForJobs).
#include <cstdint>

#include "Runtime/Camera/Culling/IndexList.h"
#include "Runtime/Camera/Culling/PerObjectLightLists.h"
#include "Runtime/Camera/LODGroup/LODManager.h"
#include "Runtime/Camera/Occlusion/OcclusionRecords.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Camera/Shadows/ShadowedLightCullRecord.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Lighting/LightCulling.h"

class Camera;
struct OcclusionData;
struct SceneNode;
struct Visibility;

// The nodes and bounds of one renderer list.
struct RendererList
{
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    int32_t count = 0;
};

// An i32 array of the given capacity, 16-byte aligned in temporary job memory, count 0.
void AllocateIndexList(IndexList& list, int32_t capacity);
void FreeIndexList(IndexList& list);

class CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    void WaitForJobs();
    // With occlusion data (and the occlusion module) allocates visible
    // list 0 for the data's static objects and makes the visibility object over it.
    void PrepareOcclusion(const OcclusionData* occlusionData);
    // Visible lists for the renderer lists' node counts (list 0 only without occlusion).
    void AllocateVisibleLists();

    JobFence occlusionFence;
    JobFence sceneCullFence;
    VisibleNodeList visibleLists[kRendererListCount];
    OcclusionRecord occlusion;
    JobFence nodeFence;
    dynamic_array<VisibleRenderNode> renderNodes{kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> willRenderRenderers{kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> rendererTypeLists[kRendererTypeHookListCount];
    ActiveLights visibleLights;
    JobFence lightListFence;
    dynamic_array<LightImportancePair> objectLightPairs{kMemTempJobAlloc};
    // One per render node and the total: node k's lights are objectLightPairs[offsets[k] .. offsets[k + 1]).
    dynamic_array<uint32_t> objectLightOffsets = dynamic_array<uint32_t>(kMemTempJobAlloc);
    dynamic_array<ShadowedLightCullRecord> shadowedLights{kMemTempJobAlloc};
    // The camera's part of shadow caster culling; without it shadowed lights get no casters.
    CameraShadowCullInfo shadowCullInfo;
    bool shadowCullPrepared = false;
    SceneCullingParameters parameters;
    // The LOD managers' selections the parameters point at, by manager index.
    CullingLODSet lodSets[kMaxCameraLODManagers];
    RendererList rendererLists[kRendererListCount];
    bool culled = false;
    // Set while the camera renders with a replacement shader: the built-in effects (halos,
    // projectors) draw nothing then.
    bool replacementShaderInUse = false;
};

// The camera's cull, on the queue's workers (inline without a queue): the visible lists, the
// render nodes, the after-cull hooks, "OnWillRenderObject", the per-type hooks, the renderers'
// placement copied into their nodes, and the visible lights with the per-object light lists when
// the parameters ask for them.
// The renderer scene stays locked from scheduling until the nodes are copied. Main thread.
void CullScene(const SceneCullingParameters& parameters, Camera& camera, CullResults& results,
               JobQueue* queue = GetJobQueue());
// The active lights of the light manager's ring, with shadowed-light records.
void CullLights(const SceneCullingParameters& parameters, CullResults& results, JobQueue* queue = GetJobQueue());
// The same over given lights.
void CullLightData(const SharedLightData* const* lights, int32_t count, const SceneCullingParameters& parameters,
                   CullResults& results, JobQueue* queue);

// The LOD fade of a renderer in a LOD group: 0 outside any group; with one level active its
// negated fade (0 for a negative fade); with two a cross-fade value kept off 0, 0.5 and 1.
float ComputeLODFade(uint16_t groupIndex, uint32_t lodMask, const uint8_t* activeMasks, const float* fadeValues);
