#include "Runtime/Camera/RenderLoops/ForwardShadows.h"

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMapRendering.h"
#include "Runtime/Camera/Shadows/ShadowParameters.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightCulling.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace forwardshadows
{
const ForwardLightBlock* BlockAt(const ForwardLightBlockBuffer& blocks, const dynamic_array<int32_t>& offsets, size_t i)
{
    const int32_t offset = offsets[i];
    return offset < 0 ? nullptr : reinterpret_cast<const ForwardLightBlock*>(blocks.data() + offset);
}

void ReturnToPool(RenderTexture*& texture)
{
    if (texture)
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
            pool->ReleaseTemporary(texture->GetInstanceID());
    texture = nullptr;
}

// What drawing a shadow map changes of the camera's drawing state.
struct CameraDrawState
{
    RenderTexture* target;
    GfxRect viewport;
    Matrix4x4f projection;
    Matrix4x4f view;

    explicit CameraDrawState(const Camera& camera)
        : target(camera.GetCurrentTargetTexture()), viewport(GetGfxDevice().GetViewport()),
          projection(GetGfxDevice().GetProjectionMatrix()), view(GetGfxDevice().GetViewMatrix())
    {
    }
    void Restore() const
    {
        GfxDevice& device = GetGfxDevice();
        RenderTexture::SetActive(target);
        device.SetViewport(viewport);
        device.SetProjectionMatrix(projection);
        device.SetViewMatrix(view);
        SetCameraWorldClipPlanes(device);
    }
};
} // namespace forwardshadows

bool ForwardMainLightShadow::Begin(RenderLoop& loop, const dynamic_array<RenderObjectEntry>& objects,
                                   const ForwardLightBlockBuffer& blocks, const dynamic_array<int32_t>& blockOffsets,
                                   PassApplyContext& context)
{
    using namespace forwardshadows;
    End();
    const ShadowEnvironment environment = ShadowEnvironment::Current();
    if (!ShadowsActive(environment, true) || !loop.cullResults)
        return false;
    const ActiveLight* light = nullptr;
    MinMaxAABB receivers;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ForwardLightBlock* block = BlockAt(blocks, blockOffsets, i);
        if (!block || !block->mainLight || !block->mainLight->shadowedLight)
            continue;
        if (!light)
            light = block->mainLight;
        const VisibleRenderNode& node = *objects[i].node;
        if (block->mainLight != light || !node.renderer || !node.renderer->m_ReceiveShadows)
            continue;
        receivers.Encapsulate(node.transformInfo.worldAABB.GetMin());
        receivers.Encapsulate(node.transformInfo.worldAABB.GetMax());
    }
    if (!light)
        return false;
    const ShadowMapCache noCachedMaps;
    PrepareForwardShadowLight(m_Record, *light, *loop.cullResults, loop.shadowCache ? *loop.shadowCache : noCachedMaps,
                              receivers, environment);
    if (!m_Record.job)
        return false;

    ShadowMapJobHeader& header = *m_Record.job;
    const CameraDrawState cameraState(*loop.camera);
    SetShadowKeywords(context.keywords, header.lightType, header.shadowType, false, false, environment);
    m_Map = RenderShadowMapTexture(header, context);
    cameraState.Restore();
    if (!m_Map)
    {
        ClearShadowKeywords(context.keywords);
        return false;
    }

    GfxDevice& device = GetGfxDevice();
    const CameraShadowCullInfo& info = header.cullInfo;
    m_SingleCascade = header.cascadeCount < 2;
    if (header.lightType == kLightDirectional)
        PublishCascadeParameters(device, header.worldToShadow, header.cascadeCount, header.splits.distances,
                                 header.splitSpheres, context.keywords);
    ForwardShadowValues values;
    values.worldToShadow0 = header.worldToShadow[0];
    values.pointLight = header.lightType == kLightPoint;
    values.lightPosition = header.lightPosition;
    values.lightRange = header.lightRange;
    values.shadowData = ComputeShadowDataVector(loop.camera->GetFar(), light->light->m_Shadows.m_Strength,
                                                info.shadowDistance, info.shadowDistance);
    values.mapWidth = header.width;
    values.mapHeight = header.height;
    SetForwardShadowValues(device, values);
    const int32_t shadowMapTexture = PropertyNameToId("_ShadowMapTexture");
    context.globalSheet.SetTexture(shadowMapTexture, m_Map);
    m_LightType = header.lightType;
    m_ShadowType = header.shadowType;
    if (header.lightType == kLightDirectional && environment.useScreenSpaceShadows)
    {
        m_ScreenSpace = CollectScreenSpaceShadows(*loop.camera, header, m_Map, context);
        cameraState.Restore();
        // Collection hands the map back to the pool once it has been read.
        if (!loop.camera->GetStereoEnabled())
            m_Map = nullptr;
        if (!m_ScreenSpace)
        {
            ClearShadowKeywords(context.keywords);
            ReleaseLightShadow(m_Record);
            return false;
        }
        context.globalSheet.SetTexture(shadowMapTexture, m_ScreenSpace);
    }
    return true;
}

void ForwardMainLightShadow::SetKeywords(const ForwardLightBlock* block, ShaderKeywordSet& keywords) const
{
    const bool drawn = m_Map || m_ScreenSpace;
    if (!drawn || !block || block->mainLight != m_Record.light)
    {
        ClearShadowKeywords(keywords);
        return;
    }
    const ShadowEnvironment environment = ShadowEnvironment::Current();
    SetShadowKeywords(keywords, m_LightType, m_ShadowType, m_ScreenSpace != nullptr, SoftShadowsActive(environment),
                      environment);
    if (m_SingleCascade)
        keywords.Enable(kKeywordShadowsSingleCascade);
}

void ForwardMainLightShadow::End()
{
    forwardshadows::ReturnToPool(m_ScreenSpace);
    forwardshadows::ReturnToPool(m_Map);
    ReleaseLightShadow(m_Record);
    m_Record = LightShadowRecord();
}
