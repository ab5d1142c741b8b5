/*
 * Gives each light to be drawn a record that holds a cached shadow map, a started job or neither.
 * PrepareLightShadow makes that choice for one light; the forward variant enlarges the receivers
 * before calling it, and PrepareLightShadows applies it to a whole deferred list. Preparing
 * overwrites job pointers without releasing them, so a record or list that is used again has to go
 * through the matching release function first.
 */
#include "Runtime/Camera/Shadows/LightShadowPreparation.h"

#include <algorithm>

#include "Runtime/Camera/Shadows/CreateShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Player/Settings/QualitySettings.h"

void PrepareLightShadow(LightShadowRecord& out, const ActiveLight& light, const CullResults& results,
                        const ShadowMapCache& cache, const MinMaxAABB& receiverBounds,
                        const ShadowEnvironment& environment, JobQueue* queue)
{
    out.light = &light;
    out.job = nullptr;
    out.cached = cache.Find(light.light->m_OwnerInstanceID);
    // The cache is asked first, so a map already there is used even when the quality level has
    // shadows off.
    if (out.cached == nullptr && light.shadowedLight != nullptr && environment.quality.shadows != 0)
        out.job = CreateShadowMapJob(results, light, receiverBounds, environment, queue);
}

void ReleaseLightShadow(LightShadowRecord& record)
{
    if (record.job != nullptr)
    {
        // The wait comes before the release, so the set-up job is done with the header when this
        // reference goes. The cached pointer is left alone, as the record holds no reference for
        // it.
        SyncFence(record.job->setupFence);
        record.job->ReleaseReference();
        record.job = nullptr;
    }
}

// The bounds are taken by value, so growing them leaves the caller's box unchanged.
void PrepareForwardShadowLight(LightShadowRecord& out, const ActiveLight& light, const CullResults& results,
                               const ShadowMapCache& cache, MinMaxAABB receiverBounds,
                               const ShadowEnvironment& environment, JobQueue* queue)
{
    // Empty bounds stay empty: infinities do not move.
    receiverBounds.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
    receiverBounds.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    PrepareLightShadow(out, light, results, cache, receiverBounds, environment, queue);
}

void PrepareLightShadows(DeferredLightList& out, const ActiveLights& lights, const CullResults* results,
                         const ShadowMapCache& cache, const MinMaxAABB& receiverBounds,
                         const ShadowEnvironment& environment, JobQueue* queue)
{
    const size_t first = lights.hasMainLight ? 1 : 0;
    out.additional.clear();
    // The min keeps the unsigned subtraction from wrapping when a main light is flagged but the
    // list is empty: 0 - min(1, 0) is 0.
    out.additional.reserve(lights.lights.size() - std::min(first, lights.lights.size()));
    for (size_t i = first; i < lights.lights.size(); ++i)
    {
        const ActiveLight& light = lights.lights[i];
        if (!light.light || light.offScreen)
            continue;
        out.additional.push_back(LightShadowRecord());
        out.additional.back().light = &light;
        if (results)
            PrepareLightShadow(out.additional.back(), light, *results, cache, receiverBounds, environment, queue);
    }
    // Reset first, so without a usable main light the record does not keep pointing at an earlier
    // one.
    out.main = LightShadowRecord();
    if (lights.hasMainLight && !lights.lights.empty() && lights.lights[0].light)
    {
        out.main.light = &lights.lights[0];
        if (results)
            PrepareLightShadow(out.main, lights.lights[0], *results, cache, receiverBounds, environment, queue);
    }
}

void ReleaseLightShadows(DeferredLightList& list)
{
    for (LightShadowRecord& record : list.additional)
        ReleaseLightShadow(record);
    ReleaseLightShadow(list.main);
    list.additional.clear();
}
