// One camera's cull and render: the re-entry guards, the messages and hooks around them, the
// set-up, and the intermediate renderers dropped after the render.
//
// CustomCull refuses a nested cull of the same camera ("Recursive culling with the same camera is
// not possible.", results left unculled), skips an invalid camera, sends "OnPreCull", hands the
// cull the static and other scene nodes, the scene's and the camera's intermediate renderers (the
// terrains' patches queued just before) and the terrains' tree nodes, and runs CullScene. Render refuses an unculled result or a nested
// render of the same camera (the warning "Attempting to render from a camera that is currently
// rendering. ..."), begins the device frame when needed, keeps the camera's velocity, makes it
// current, calls the before-camera-render hooks, sends "OnPreRender", sets up, sends "OnPostRender"
// and drops the camera's intermediate renderers unless flag 64 keeps them. StandaloneRender (a
// render asked for outside the walks) runs the renderers' pending registrations and the
// before-stand-alone hooks, saves the device state unless flag 8 says not to, culls even a disabled
// camera, renders with flag 1 (beginning and ending a device frame when none is open), puts the
// state and the previous camera back, and draws nothing on a device in an invalid state. Between
// set-up and "OnPostRender" the camera's render loop draws (DoRenderLoop); after it the final image
// effects, the enabled GUILayer of the camera's game object (not in a replacement-shader render),
// the command buffers of event 20 and CleanupAfterRender (command buffer temporaries, loop
// textures). Right after the loop, a camera whose game object has an enabled flare layer draws the
// lens flares (not under a replacement shader, which the cull results record for the render-queue
// hooks too). RenderToCubemap renders the faces of a mask from the camera's position with a
// 90-degree square view (culling inverted, even for a disabled camera, a deferred path drawn
// forward) into a pooled square texture, then copies each face into a cube render texture with the
// blit copy or reads it into a readable ARGB32 or RGB24 Cubemap; anything else is refused with its
// error, and the camera's settings, target, matrices (a view set from outside stays set) and device
// state are put back. StereoRender (the display walk's choice for an enabled stereo camera while a
// VR device exists; without one the camera renders once): the target eyes (bit 0 left, bit 1 right;
// eye 0 alone in mirror mode), culled once with the device's combined matrices when the eyes share
// culling, else once per eye with the eye's matrices, each eye rendered with SetupStereoEye
// (intermediate renderers kept for a following eye) between the device's SetActiveEye and
// EndEyeRender, inside BeginCameraRender / EndCameraRender (eye 0 active again, the target texture
// dropped, the target re-applied); the shadow cache is cleared after the last eye and the matrices
// and viewport put back. Replacement-shader renders are not wired yet.
#include <utility>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/CullingGroup.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LODGroup/LODManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/FlareManager.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
// A script called back from the camera's drawing may change anything the next frame shows.
void SendDrawingMessage(Camera& camera, const MessageIdentifier& message)
{
    if (Kolvi::GameObject* gameObject = camera.GetGameObjectPtr(); gameObject && gameObject->WillHandleMessage(message))
        NotePictureChangeFromDrawing();
    MessageData noData;
    camera.SendMessage(message, noData);
}
} // namespace

void Camera::Cull(CullResults& results)
{
    CullParameters parameters;
    parameters.cullFlags = kCullFlagShadowCasters | (m_OcclusionCulling ? kCullFlagOcclusion : 0);
    CustomCull(parameters, results);
}

void Camera::CullLevelsOfDetail(CullResults& results)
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
    SendDrawingMessage(*this, kOnPreCull);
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

    // The terrains queue their patches into the camera's one-frame list before it is taken.
    ITerrainManager* terrains = results.parameters.cullingMask != 0 ? GetITerrainManager() : nullptr;
    if (terrains)
        terrains->CullAllTerrains(*this, results.parameters);

    Renderer::ProcessPendingRegistrations(false);
    scene.UpdateDirtyBounds();
    const int32_t staticCount = scene.GetStaticCount();
    results.rendererLists[0] = RendererList{scene.GetNodes(), scene.GetBounds(), staticCount};
    results.rendererLists[1] = RendererList{scene.GetDynamicNodes(), scene.GetDynamicBounds(), scene.GetDynamicCount()};
    const IntermediateRenderers& global = scene.GetIntermediateRenderers();
    results.rendererLists[2] = RendererList{global.GetNodes(), global.GetBounds(), int32_t(global.GetCount())};
    const IntermediateRenderers& own = *m_IntermediateRenderers;
    results.rendererLists[3] = RendererList{own.GetNodes(), own.GetBounds(), int32_t(own.GetCount())};
    results.rendererLists[4] = RendererList{};
    if (terrains)
    {
        RendererList& trees = results.rendererLists[4];
        trees.count = terrains->CollectTreeRenderNodes(*this, trees.nodes, trees.bounds);
    }
    results.AllocateVisibleLists();
    // After the terrains' cull: it makes the tree renderers whose managers join the selection.
    CullLevelsOfDetail(results);
    CullScene(results.parameters, *this, results);
    if (terrains)
        terrains->OnTreesCulled(results.visibleLists[4].indices, results.visibleLists[4].count);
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
    const bool sendsMessages = (renderFlags & kRenderFlagReplacementShader) == 0;
    if (sendsMessages)
        SendDrawingMessage(*this, kOnPreRender);
    const CameraRenderMatrices renderMatrices = matrices ? *matrices : GetRenderMatrices();
    UpdateDepthTextures(results, context);
    SetupRender(context, renderMatrices, renderFlags | kRenderFlagPrepareImageFilters);
    results.replacementShaderInUse = !sendsMessages;
    if (IsValidToRender())
    {
        DoRenderLoop(*m_RenderLoop, results.parameters.renderingPath, results, m_ShadowCache.get(), false);
        if (!results.replacementShaderInUse && HasEnabledFlareLayer())
            GetFlareManager().RenderFlares();
    }
    if (sendsMessages)
        SendDrawingMessage(*this, kOnPostRender);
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
        if (IGIKit* giKit = GetIGIKit())
            giKit->DrawDebugView(int32_t(GetCameraManager().GetDisplaySize().x),
                                     int32_t(GetCameraManager().GetDisplaySize().y));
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
    // The eyes of a stereo frame share the maps; the stereo render clears after the last eye.
    if (!GetStereoEnabled())
        m_ShadowCache->Clear();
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

void Camera::StereoRender(uint32_t renderFlags)
{
    IVRDevice* device = GetIVRDevice();
    if (!device)
        return;
    m_IsRenderingStereo = true;
    const CameraMatricesState saved = SaveMatrices();
    const Rectf viewport = m_NormalizedViewPortRect;
    device->BeginCameraRender(*this);
    int32_t first = 0, end = 1;
    if (!m_StereoMirrorMode)
    {
        first = (m_TargetEye & 1) ? 0 : 1;
        end = (m_TargetEye & 2) ? 2 : 1;
    }
    CullResults results[2];
    const bool shared = UsesSharedStereoCulling();
    if (shared)
    {
        Matrix4x4f view, projection;
        if (device->GetCullingMatrices(*this, view, projection))
        {
            SetWorldToCameraMatrix(view);
            SetProjectionMatrix(projection);
        }
        Cull(results[0]);
    }
    else
    {
        m_IsRenderingStereo = false;
        for (int32_t eye = first; eye < end; ++eye)
        {
            SetWorldToCameraMatrix(GetStereoViewMatrix(eye));
            SetProjectionMatrix(GetStereoProjectionMatrix(eye));
            Cull(results[eye]);
        }
    }
    for (int32_t eye = first; eye < end; ++eye)
    {
        device->SetActiveEye(*this, eye);
        const CameraRenderMatrices matrices = SetupStereoEye(eye);
        const uint32_t keep = eye + 1 < end ? uint32_t(kRenderFlagKeepIntermediateRenderers) : 0u;
        Render(results[shared ? 0 : eye], *GetGlobalPassApplyContext(), &matrices, renderFlags | keep);
        device->EndEyeRender(*this, eye);
        SetNormalizedViewportRect(viewport);
    }
    device->SetActiveEye(*this, 0);
    SetTargetTexture(PPtr<RenderTexture>());
    device->EndCameraRender(*this);
    m_CurrentTargetTexture = m_TargetTexture.Dereference();
    ApplyRenderTargets();
    m_ShadowCache->Clear();
    SetNormalizedViewportRect(viewport);
    RestoreMatrices(saved);
    m_IsRenderingStereo = false;
    for (CullResults& eyeResults : results)
        eyeResults.WaitForJobs();
}

void Camera::ClearIntermediateRenderers(size_t firstIndex)
{
    m_IntermediateRenderers->Clear(firstIndex);
}

namespace
{
// Rows of each face's view rotation: right, up and back (the view looks along minus the third).
constexpr float kCubeFaceAxes[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

Matrix4x4f CubeFaceWorldToCamera(int32_t face, const Vector3f& position)
{
    Matrix4x4f rotation = Matrix4x4f::identity;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
            rotation.Get(row, column) = kCubeFaceAxes[face][row][column];
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    return rotation * translation;
}

constexpr int32_t kTextureFormatRGB24 = 3;
constexpr int32_t kTextureFormatARGB32 = 5;
} // namespace

bool Camera::RenderToCubemap(Texture* texture, uint32_t faceMask, CustomCullFunction customCull,
                             void* customCullUserData)
{
    const int32_t classID = texture ? texture->GetClassID() : 0;
    Cubemap* cubemap = texture && IsDerivedFrom(classID, Cubemap::kClassID) ? static_cast<Cubemap*>(texture) : nullptr;
    RenderTexture* cubeTarget =
        texture && IsDerivedFrom(classID, RenderTexture::kClassID) ? static_cast<RenderTexture*>(texture) : nullptr;
    int32_t colorFormat = 0;
    int32_t antiAliasing = 1;
    if (cubemap)
    {
        if (!cubemap->IsReadable())
        {
            KV_LOG_ERROR("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        const int32_t format = cubemap->GetTextureFormat();
        if (format != -1 && format != kTextureFormatARGB32 && format != kTextureFormatRGB24)
        {
            KV_LOG_ERROR_OBJECT("Unsupported cubemap format - needs to be ARGB32 or RGB24", GetInstanceID());
            return false;
        }
    }
    else if (cubeTarget)
    {
        if (cubeTarget->GetDimension() != 4)
        {
            KV_LOG_ERROR_OBJECT("Render texture must be a cubemap", GetInstanceID());
            return false;
        }
        colorFormat = cubeTarget->GetColorFormat();
        antiAliasing = cubeTarget->GetAntiAliasing();
    }
    else
    {
        KV_LOG_ERROR_OBJECT("A valid Cubemap texture or render texture must be provided", GetInstanceID());
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasRenderToTexture || !caps.hasRenderToCubemap || !IsGfxDevice())
        return false;

    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    if (!device.IsValidState())
    {
        if (beganFrame)
            device.EndFrame();
        return false;
    }
    PrepareRenderersForRendering();

    const int32_t size = texture->GetDataWidth();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    const int32_t temporaryID =
        pool ? pool->GetTemporary(size, size, RenderTexture::kDepthFormat24, colorFormat, 0, 0, antiAliasing) : 0;
    RenderTexture* temporary = PPtr<RenderTexture>(temporaryID).Dereference();
    if (!temporary)
    {
        KV_LOG_ERROR_OBJECT("Error while rendering to cubemap - failed to get temporary render texture",
                            GetInstanceID());
        if (beganFrame)
            device.EndFrame();
        return false;
    }

    RenderStateBackup backup;
    SaveRenderState(backup);
    GetCameraManager().SetCurrentCamera(this);
    const int32_t savedPath = m_RenderingPath;
    const float savedFieldOfView = m_FieldOfView;
    const float savedAspect = m_Aspect;
    const bool savedImplicitFieldOfView = m_ImplicitFieldOfView;
    const bool savedImplicitAspect = m_ImplicitAspect;
    const PPtr<RenderTexture> savedTarget = m_TargetTexture;
    // A view set from outside is the camera's own again afterwards.
    const CameraMatricesState savedMatrices = SaveMatrices();
    m_FieldOfView = 90.0f;
    m_TargetTexture = PPtr<RenderTexture>(temporary);
    m_Aspect = 1.0f;
    m_ImplicitFieldOfView = false;
    m_ImplicitAspect = false;
    m_DirtyProjection = m_DirtyWorldToClip = true;
    const int32_t path = GetRenderingPath();
    if (path == kRenderPathLightPrePass || path == kRenderPathDeferredShading)
        m_RenderingPath = kRenderPathForward;

    // The face rotations mirror the view, so front faces wind the other way.
    device.SetInvertCulling(true);
    const Vector3f position = GetPosition();
    PassApplyContext& context = *GetGlobalPassApplyContext();
    Material* copy = cubeTarget ? GetBlitCopyMaterial() : nullptr;
    for (int32_t face = 0; face < 6; ++face)
    {
        if ((faceMask & (1u << face)) == 0)
            continue;
        RenderTexture::SetActive(temporary);
        m_WorldToCameraMatrix = CubeFaceWorldToCamera(face, position);
        m_ImplicitWorldToCamera = false;
        m_DirtyWorldToClip = m_DirtyCameraToWorld = true;
        CullResults results;
        CullParameters parameters;
        // Hidden cameras (the reflection probes') render their cubes while disabled.
        parameters.cullFlags = kCullFlagForceEvenIfDisabled | kCullFlagShadowCasters |
                               (m_OcclusionCulling ? kCullFlagOcclusion : 0);
        parameters.customCull = customCull;
        parameters.customCullUserData = customCullUserData;
        CustomCull(parameters, results);
        Render(results, context, nullptr, kRenderFlagStandalone | kRenderFlagSetViewport);
        if (cubeTarget && copy)
            Graphics::BlitWithMaterial(temporary, cubeTarget, *copy, -1, true, face);
        else if (cubemap)
        {
            RenderTexture::SetActive(temporary);
            cubemap->ReadPixels(device, face, 0, 0, size, size, 0, 0, device.GetInvertProjectionMatrix(), false);
        }
        results.WaitForJobs();
    }

    m_RenderingPath = savedPath;
    m_FieldOfView = savedFieldOfView;
    m_Aspect = savedAspect;
    m_ImplicitFieldOfView = savedImplicitFieldOfView;
    m_ImplicitAspect = savedImplicitAspect;
    m_TargetTexture = savedTarget;
    RestoreMatrices(savedMatrices);
    RestoreRenderState(backup, context);
    device.SetInvertCulling(false);
    pool->ReleaseTemporary(temporaryID);
    if (cubemap)
    {
        cubemap->SetStoredColorSpace(1);
        cubemap->UploadTexture(false);
    }
    if (beganFrame)
        device.EndFrame();
    return true;
}
