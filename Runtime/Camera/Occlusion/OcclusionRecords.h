#pragma once
// The culling records the occlusion module's queries read and write.
#include <cstdint>

#include "Runtime/Camera/Culling/IndexList.h"

struct AABB;
struct OcclusionData;
struct PortalStates;
struct SceneCullingParameters;
struct ShadowCasterCullData;
struct Visibility;

// The occlusion part of one camera's cull results.
struct OcclusionRecord
{
    // The visible static objects (list 0 of the cull, capacity the data's static object count);
    // the camera's visibility writes into the same buffer.
    IndexList* visibleObjects = nullptr;
    // Occlusion culling in force for this pass; a failed query clears it.
    bool enabled = false;
    Visibility* visibility = nullptr;
};

// One job of the local light culling: light spheres (x, y, z, radius), per-light flags and the
// visible-light index list whose range [begin, end) the job filters.
struct LocalLightCullContext
{
    const SceneCullingParameters* parameters = nullptr;
    const float* spheres = nullptr;
    int32_t lightCount = 0;
    const int32_t* flags = nullptr;
    int32_t* visibleLights = nullptr;
    // Written by the job: the lights its range keeps, from begin on.
    int32_t keptCount = 0;
};

// What shadow caster culling hands a light's pass: the occlusion set-up and the renderer lists'
// boxes (centre and extents).
struct ShadowCasterCullInfo
{
    const OcclusionData* occlusionData = nullptr;
    const PortalStates* portalStates = nullptr;
    const void* occlusionObserver = nullptr;
    const AABB* listBounds[kRendererListCount] = {};
    int32_t listCounts[kRendererListCount] = {};
};

// One renderer list's caster cull: the caster indices go to outputIndices from the range's begin.
struct ShadowCasterCullJobData
{
    const ShadowCasterCullInfo* info = nullptr;
    ShadowCasterCullData* casterData = nullptr;
    int32_t listIndex = 0;
    int32_t* outputIndices = nullptr;
    int32_t batchCount = 1;
};
