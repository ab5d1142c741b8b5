#include "Runtime/Camera/Shadows/CreateShadowMapJob.h"

#include <algorithm>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapSetupJob.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
bool IsEmpty(const MinMaxAABB& box)
{
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    constexpr float inf = MinMaxAABB::kInfinity;
    return (lo.x == inf && lo.y == inf && lo.z == inf) || (hi.x == -inf && hi.y == -inf && hi.z == -inf);
}
} // namespace

ShadowMapJobHeader* CreateShadowMapJob(const CullResults& results, const ActiveLight& light,
                                       const MinMaxAABB& receiverBounds, const ShadowEnvironment& environment,
                                       JobQueue* queue)
{
    if (IsEmpty(receiverBounds) || light.shadowedLight == nullptr || !results.shadowCullPrepared)
        return nullptr;
    ShadowedLightCullRecord& record = *light.shadowedLight;
    record.WaitForCasters();
    int32_t casterCount = 0;
    for (const IndexList& list : record.casterLists)
        casterCount += list.count;
    if (casterCount == 0)
        return nullptr;

    const SharedLightData& data = *light.light;
    const CameraShadowCullInfo& info = results.shadowCullInfo;
    const ShadowCascadeSplits splits = ComputeShadowCascadeSplits(data.m_Type, info.orthographic, info.nearDistance,
                                                                  info.shadowDistance, environment);
    // Size and format before anything is allocated: a light whose map cannot exist costs nothing.
    ShadowMapLayout layout;
    const int64_t usedBytes = IsGfxDevice() ? GetGfxDevice().GetRenderTextureMemory() : 0;
    const Vector2f extent(light.screenRect.width, light.screenRect.height);
    if (!ChooseShadowMapLayout(data.m_Type, GetShadowResolutionSetting(data, environment.quality),
                               splits.cascadeCount, info.viewportSize, extent, environment.caps, usedBytes, layout))
        return nullptr;

    ShadowMapJobHeader* header = KV_NEW(ShadowMapJobHeader, kMemTempJobAlloc);
    header->cullInfo = info;
    header->receiverBounds = receiverBounds;
    header->width = layout.width;
    header->height = layout.height;
    header->format = layout.format;
    header->cube = layout.cube;
    header->resolutionShift = 3 - std::clamp(GetShadowResolutionSetting(data, environment.quality), 0, 3);
    CopyShadowLightParameters(data, *header);
    header->shadowProjection = environment.quality.shadowProjection;
    header->shadowNearPlaneOffset = environment.quality.shadowNearPlaneOffset;
    header->splits = splits;
    header->cascadeCount = splits.cascadeCount;
    header->fieldOfView = info.fieldOfView;
    header->aspect = info.aspect;
    header->casters.reserve(size_t(casterCount));
    // Reserved whole, so the records' pointers into it stay put.
    header->casterWorldBounds.reserve(size_t(casterCount));
    int32_t nodeIndex = 0;
    for (int32_t list = 0; list < kRendererListCount; ++list)
    {
        const IndexList& casters = record.casterLists[list];
        for (int32_t i = 0; i < casters.count; ++i)
        {
            header->casterWorldBounds.push_back(results.rendererLists[list].bounds[casters.indices[i]]);
            ShadowCasterRecord caster;
            caster.worldBounds = &header->casterWorldBounds.back();
            caster.nodeIndex = nodeIndex++;
            header->casters.push_back(caster);
        }
    }
    if (queue != nullptr)
        queue->ScheduleJob(header->setupFence, &ShadowMapSetupJob, header);
    else
        RunShadowMapSetup(*header);
    return header;
}
