// One camera's cull and render: the re-entry guards, the messages and hooks around them, the
// set-up, and the intermediate renderers dropped after the render.
#include <utility>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroup/LODManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/FlareManager.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

void Camera::Cull(CullResults& results)
{
    CullParameters parameters;
    parameters.cullFlags = kCullFlagShadowCasters | (m_OcclusionCulling ? kCullFlagOcclusion : 0);
    CustomCull(parameters, results);
}

void Camera::CullLevelsOfDetail(CullResults& results) const
{
    const SceneCullingParameters& parameters = results.parameters;
    const CameraLODInputs inputs{parameters.isOrthographic, parameters.lodPosition, parameters.fieldOfView,
                                 parameters.orthographicSize};
    const TimeManager* time = GetTimeManagerPtr();
    results.parameters.lodSetCount = ComputeCameraLODSets(inputs, this, time ? time->GetDeltaTime() : 0.0f,
                                                          results.lodSets, kMaxCameraLODManagers);
    results.parameters.lodSets = results.lodSets;
}

void Camera::CustomCull(const CullParameters& parameters, CullResults& results)
{
    if (m_IsCulling)
    {
        KV_LOG_ERROR_OBJECT("Recursive culling with the same camera is not possible.", GetInstanceID());
        return;
    }
    if (!IsValidToRender())
        return;
    MessageData noData;
    SendMessage(kOnPreCull, noData);
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const bool active = gameObject && gameObject->IsActive() && GetEnabled();
    if (!active && (parameters.cullFlags & kCullFlagForceEvenIfDisabled) == 0)
        return;

    m_IsCulling = true;
    RendererScene& scene = GetRendererScene();
    const OcclusionData* occlusion = (parameters.cullFlags & kCullFlagOcclusion) ? scene.GetOcclusionData() : nullptr;
    results.PrepareOcclusion(occlusion);
    CalculateCullingParameters(results.parameters);
    const QualitySettings* quality = GetQualitySettingsPtr();
    PrepareCameraShadowCull(ShadowCullCameraView::FromCamera(*this), GetPosition(), GetEffectiveShadowDistance(),
                            quality != nullptr ? quality->GetCurrent().shadowProjection : 1, results.shadowCullInfo);
    results.shadowCullInfo.camera = this;
    results.shadowCullInfo.cameraParameters = &results.parameters;
    results.shadowCullPrepared = true;
    if (results.occlusion.enabled)
    {
        results.parameters.occlusionData = occlusion;
        results.parameters.portalStates = scene.GetPortalStates();
    }
    results.parameters.occlusionRecord = &results.occlusion;
    results.parameters.customCull = parameters.customCull;
    results.parameters.customCullUserData = parameters.customCullUserData;
    results.parameters.renderingPath = GetRenderingPath();
    results.parameters.cullLights = true;
    CullLevelsOfDetail(results);

    Renderer::ProcessPendingRegistrations(false);
    scene.UpdateDirtyBounds();
    const int32_t staticCount = scene.GetStaticCount();
    results.rendererLists[0] = RendererList{scene.GetNodes(), scene.GetBounds(), staticCount};
    results.rendererLists[1] = RendererList{scene.GetDynamicNodes(), scene.GetDynamicBounds(), scene.GetDynamicCount()};
    const IntermediateRenderers& global = scene.GetIntermediateRenderers();
    results.rendererLists[2] = RendererList{global.GetNodes(), global.GetBounds(), int32_t(global.GetCount())};
    const IntermediateRenderers& own = *m_IntermediateRenderers;
    results.rendererLists[3] = RendererList{own.GetNodes(), own.GetBounds(), int32_t(own.GetCount())};
    // No terrain system: list 4 stays empty.
    results.rendererLists[4] = RendererList{};
    results.AllocateVisibleLists();
    CullScene(results.parameters, *this, results);
    GetCullingGroupManager().CullAndSendEvents(results.parameters, GetInstanceID(), results, results.occlusionFence);
    results.culled = true;
    m_IsCulling = false;
}

void Camera::Render(CullResults& results, PassApplyContext& context, const CameraRenderMatrices* matrices,
                    uint32_t renderFlags)
{
    // Without a device (batch mode before one exists) there is nothing to draw into.
    if (!IsValidToRender() || !results.culled || !IsGfxDevice())
        return;
    if (m_IsRendering)
    {
        KV_LOG_WARNING_OBJECT("Attempting to render from a camera that is currently rendering. Create a copy of the "
                              "camera (Camera.CopyFrom) if you wish to do this.",
                              GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    m_IsRendering = true;

    const Vector3f position = GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    m_Velocity = (position - m_LastPosition) * (time ? time->GetInvDeltaTime() : 1.0f);
    m_LastPosition = position;

    GetCameraManager().SetCurrentCamera(this);
    GlobalCallbacks::Get().beforeCameraRender.Invoke(*this);
    MessageData noData;
    const bool sendsMessages = (renderFlags & kRenderFlagReplacementShader) == 0;
    if (sendsMessages)
        SendMessage(kOnPreRender, noData);
    const CameraRenderMatrices renderMatrices = matrices ? *matrices : GetRenderMatrices();
    UpdateDepthTextures(results, context);
    SetupRender(context, renderMatrices, renderFlags | kRenderFlagPrepareImageFilters);
    results.replacementShaderInUse = !sendsMessages;
    if (IsValidToRender())
    {
        DoRenderLoop(*m_RenderLoop, results.parameters.renderingPath, results, nullptr, false);
        if (!results.replacementShaderInUse && HasEnabledFlareLayer())
            GetFlareManager().RenderFlares();
    }
    if (sendsMessages)
        SendMessage(kOnPostRender, noData);
    device.SetNegativeScaleWinding(false);
    const bool runsExtras = (renderFlags & kRenderFlagStandalone) != 0 || GetEnabled();
    if (runsExtras)
        DoImageEffects(*m_RenderLoop, m_TargetTexture.Dereference(), false);

    m_CurrentTargetTexture = m_TargetTexture.Dereference();
    m_IsRendering = false;
    if (runsExtras)
    {
        // A replacement-shader render draws no GUI.
        const Kolvi::GameObject* owner = GetGameObjectPtr();
        if (GUILayer* layer = owner && sendsMessages ? owner->QueryComponent<GUILayer>() : nullptr;
            layer && layer->GetEnabled())
            layer->RenderGUILayer();
        m_CommandBuffers.ExecuteEvent(kCameraEventAfterEverything, context);
    }
    results.WaitForJobs();
    if ((renderFlags & kRenderFlagKeepIntermediateRenderers) == 0)
        ClearIntermediateRenderers(0);
    CleanupAfterRender(results);
}

bool Camera::HasEnabledFlareLayer() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const auto* layer =
        gameObject ? static_cast<const Behaviour*>(gameObject->QueryComponentExact(kClassID_FlareLayer)) : nullptr;
    return layer && layer->GetEnabled();
}

void Camera::CleanupAfterRender(CullResults& results)
{
    for (ActiveLight& light : results.visibleLights.lights)
        if (light.light)
            light.light->m_CommandBuffers.ReleaseAllTemporaries();
    m_CommandBuffers.ReleaseAllTemporaries();
    ReleaseLoopTextures(*m_RenderLoop);
    ReleaseDepthTextures();
}

void Camera::StandaloneRender(uint32_t renderFlags)
{
    if (!IsGfxDevice())
        return;
    PrepareRenderersForRendering();
    GlobalCallbacks::Get().beforeStandaloneRender.Invoke(*this);
    const bool keepsState = (renderFlags & kRenderFlagNoRenderStateSave) == 0;
    RenderStateBackup backup;
    if (keepsState)
        SaveRenderState(backup);
    GetCameraManager().SetCurrentCamera(this);
    if (m_ImplicitAspect)
        ResetAspect();

    CullResults results;
    CullParameters parameters;
    parameters.cullFlags = kCullFlagForceEvenIfDisabled | kCullFlagShadowCasters |
                           (m_OcclusionCulling ? kCullFlagOcclusion : 0);
    CustomCull(parameters, results);
    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    if (device.IsValidState())
    {
        Render(results, context, nullptr, kRenderFlagStandalone | renderFlags);
        if (keepsState)
            RestoreRenderState(backup, context);
    }
    results.WaitForJobs();
    if (beganFrame)
        device.EndFrame();
}

void Camera::ClearIntermediateRenderers(size_t firstIndex)
{
    m_IntermediateRenderers->Clear(firstIndex);
}
