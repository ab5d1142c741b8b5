#pragma once
// Before a loop lights its objects, each shadowed light it draws gets its shadow map started:
// the camera's shadow cache may already hold it (an earlier pass or the other eye), else a shadow
// map job is made with the receivers' bounds the geometry pass collected. Main thread.
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"

class CullResults;
class ShadowMapCache;
class ShadowMapJobHeader;
struct ActiveLight;
struct ActiveLights;
struct CachedShadowMap;

struct LightShadowRecord
{
    const ActiveLight* light = nullptr;
    // At most one of the two.
    ShadowMapJobHeader* job = nullptr;
    const CachedShadowMap* cached = nullptr;
};

// A cached map wins; else, for a light with casters under a quality level with shadows, a job
// (none for empty receivers).
void PrepareLightShadow(LightShadowRecord& out, const ActiveLight& light, const CullResults& results,
                        const ShadowMapCache& cache, const MinMaxAABB& receiverBounds,
                        const ShadowEnvironment& environment, JobQueue* queue = GetJobQueue());
// Waits for the record's job and drops the loop's reference.
void ReleaseLightShadow(LightShadowRecord& record);
// The forward loop's variant: receivers grown by 0.01 on every side first.
void PrepareForwardShadowLight(LightShadowRecord& out, const ActiveLight& light, const CullResults& results,
                               const ShadowMapCache& cache, MinMaxAABB receiverBounds,
                               const ShadowEnvironment& environment, JobQueue* queue = GetJobQueue());

// The lights a deferred loop draws: the on-screen additional lights in list order, and the main
// directional light (whatever its screen flag) apart, as it is drawn last.
struct DeferredLightList
{
    dynamic_array<LightShadowRecord> additional{kMemTempAlloc};
    // Its light is null without a main light.
    LightShadowRecord main;
};

// A record, with its shadow map started, for every light the loop draws (no jobs without cull
// results).
void PrepareLightShadows(DeferredLightList& out, const ActiveLights& lights, const CullResults* results,
                         const ShadowMapCache& cache, const MinMaxAABB& receiverBounds,
                         const ShadowEnvironment& environment, JobQueue* queue = GetJobQueue());
// Every job of the additional records, then the main record's.
void ReleaseLightShadows(DeferredLightList& list);
