#pragma once
// One camera's cull: the visible nodes of the five renderer lists, a render node per visible
// renderer, the renderers that want a call before rendering, the visible lights and the shadowed
// lights. The camera fills the parameters and the renderer lists, CullScene the rest; the render
// loops read it for one render and the camera waits for its jobs before destroying it. Its
// arrays and job data live in temporary job memory.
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
