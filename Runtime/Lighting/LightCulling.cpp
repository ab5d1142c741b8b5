#include "Runtime/Lighting/LightCulling.h"

#include <algorithm>

#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Jobs/JobBatches.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Meshes/Geometry/Intersection.h"

namespace
{
constexpr float kMinCullableIntensity = 0.001f;
constexpr uint64_t kMinLightsPerCullBatch = 16;

LightList g_LightList;

Vector3f LightPosition(const SharedLightData& light)
{
    return light.m_LocalToWorld.GetPosition();
}

struct LocalLightCullJob
{
    const SceneCullingParameters* parameters;
    const Vector4f* spheres;
    uint8_t* visibleFlags;
    JobBatchRecord batches[kMaxJobBatches];
};

void CullLocalLightBatch(void* userData, unsigned batchIndex)
{
    const LocalLightCullJob& job = *static_cast<const LocalLightCullJob*>(userData);
    const JobBatchRecord& batch = job.batches[batchIndex];
    for (uint64_t i = batch.start; i < batch.start + batch.count; ++i)
        job.visibleFlags[i] = IntersectSpherePlanesSIMD(job.spheres[i], job.parameters->packedCullingPlanes,
                                                        job.parameters->packedCullingPlaneCount)
                                  ? 1
                                  : 0;
}

void FreeLocalLightCullJob(void* userData)
{
    KV_FREE(kMemTempJobAlloc, userData);
}

// Visible lights cover the whole viewport until light culling computes tighter rectangles.
void AppendActiveLight(const SharedLightData& data, bool hasShadows, ActiveLights& visible)
{
    // The reference count is all a reader of the light data changes.
    SharedLightData& light = const_cast<SharedLightData&>(data);
    light.Retain();
    ActiveLight& active = *visible.lights.emplace_back();
    active.light = &light;
    active.hasShadows = hasShadows;
    active.isOnScreen = true;
    active.cullingMask = light.m_CullingMask;
    active.brightness = LightBrightness(light);
    active.renderMode = light.m_RenderMode;
    active.isBakedOnly = light.m_ActuallyLightmapped && light.m_Lightmapping == 1;
    active.screenRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
}
} // namespace

void LightList::Add(Light& light)
{
    if (std::find(m_Lights.begin(), m_Lights.end(), &light) == m_Lights.end())
        m_Lights.push_back(&light);
}

void LightList::Remove(Light& light)
{
    auto found = std::find(m_Lights.begin(), m_Lights.end(), &light);
    if (found != m_Lights.end())
        m_Lights.erase(found);
}

LightList& GetLightList()
{
    return g_LightList;
}

void GatherCullableLights(const SharedLightData* const* lights, int32_t count, uint32_t cameraCullingMask,
                          CullableLights& out)
{
    bool reportedUnsupported = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        if (light.m_Type == kLightArea || (light.m_ActuallyLightmapped && light.m_Lightmapping != 1) ||
            (light.m_CullingMask & cameraCullingMask) == 0 || !(light.m_Intensity >= kMinCullableIntensity))
            continue;
        switch (light.m_Type)
        {
            case kLightDirectional:
                out.directional.push_back(&light);
                break;
            case kLightSpot:
            case kLightPoint:
            {
                // Everything a spot or point light reaches lies within its range of its position.
                const Vector3f position = LightPosition(light);
                out.local.push_back(&light);
                out.localSpheres.push_back(Vector4f(position.x, position.y, position.z, light.m_Range));
                out.localShadows.push_back(light.m_Shadows.m_Type != 0 ? 1 : 0);
                break;
            }
            default:
                if (!reportedUnsupported)
                    KV_LOG_ERROR("Unsupported light type");
                reportedUnsupported = true;
                break;
        }
    }
}

float LightBrightness(const SharedLightData& light)
{
    const ColorRGBAf& c = light.m_Color;
    return light.m_Intensity * (0.3f * c.r + 0.59f * c.g + 0.11f * c.b);
}

float DirectionalLightBrightness(const SharedLightData& light)
{
    const float brightness = LightBrightness(light);
    return light.m_Shadows.m_Type != 0 ? brightness * 16.0f : brightness;
}

bool AddDirectionalLights(const SharedLightData* const* lights, int32_t count, ActiveLights& visible)
{
    int32_t brightest = -1;
    float brightestValue = 0.0f;
    bool anyShadows = false;
    for (int32_t i = 0; i < count; ++i)
    {
        anyShadows |= lights[i]->m_Shadows.m_Type != 0;
        if (lights[i]->m_RenderMode == kLightRenderModeNotImportant)
            continue;
        const float value = DirectionalLightBrightness(*lights[i]);
        if (brightest < 0 || value > brightestValue)
        {
            brightest = i;
            brightestValue = value;
        }
    }
    if (brightest >= 0)
        AppendActiveLight(*lights[brightest], true, visible);
    visible.hasMainLight = brightest >= 0;
    for (int32_t i = 0; i < count; ++i)
        if (i != brightest)
            AppendActiveLight(*lights[i], true, visible);
    return anyShadows;
}

void ScheduleLocalLightCull(JobFence& outFence, JobFence dependency, const SceneCullingParameters& parameters,
                            const Vector4f* spheres, int32_t count, uint8_t* visibleFlags, JobQueue* queue)
{
    outFence = JobFence();
    if (count <= 0)
        return;
    auto* job = static_cast<LocalLightCullJob*>(KV_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(LocalLightCullJob), 16));
    *job = LocalLightCullJob{&parameters, spheres, visibleFlags, {}};
    const uint32_t batchCount = BuildJobBatches(job->batches, uint64_t(count), kMinLightsPerCullBatch,
                                                queue != nullptr ? queue->GetWorkerCount() : 0);
    if (queue == nullptr)
    {
        SyncFence(dependency);
        for (uint32_t i = 0; i < batchCount; ++i)
            CullLocalLightBatch(job, i);
        FreeLocalLightCullJob(job);
        return;
    }
    queue->ScheduleParallelJobDepends(outFence, &CullLocalLightBatch, job, int32_t(batchCount),
                                      &FreeLocalLightCullJob, dependency);
}

int32_t AddVisibleLocalLights(const CullableLights& lights, const uint8_t* visibleFlags, ActiveLights& visible)
{
    int32_t added = 0;
    for (size_t i = 0; i < lights.local.size(); ++i)
    {
        if (visibleFlags[i] == 0)
            continue;
        AppendActiveLight(*lights.local[i], lights.localShadows[i] != 0, visible);
        ++added;
    }
    return added;
}
