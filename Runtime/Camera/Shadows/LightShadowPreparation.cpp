#include "Runtime/Camera/Shadows/LightShadowPreparation.h"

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
    if (out.cached == nullptr && light.shadowedLight != nullptr && environment.quality.shadows != 0)
        out.job = CreateShadowMapJob(results, light, receiverBounds, environment, queue);
}

void ReleaseLightShadow(LightShadowRecord& record)
{
    if (record.job != nullptr)
    {
        SyncFence(record.job->setupFence);
        record.job->ReleaseReference();
        record.job = nullptr;
    }
}

void PrepareForwardShadowLight(LightShadowRecord& out, const ActiveLight& light, const CullResults& results,
                               const ShadowMapCache& cache, MinMaxAABB receiverBounds,
                               const ShadowEnvironment& environment, JobQueue* queue)
{
    // Empty bounds stay empty: infinities do not move.
    receiverBounds.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
    receiverBounds.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    PrepareLightShadow(out, light, results, cache, receiverBounds, environment, queue);
}
