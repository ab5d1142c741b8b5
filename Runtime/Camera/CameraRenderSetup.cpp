// The camera's render set-up: HDR, where it draws, the viewport and matrices, the built-in camera
// values; the clears of the render loops; the target texture and explicit target buffers with
// the checks made when a target goes away; the device state around a stand-alone render.
//
// HDR (only on a device with its HDR render-texture format, and not with antialiasing on a forward
// path), the image filters' temporaries (render flag 4; filters after the opaque objects force an
// intermediate target unless antialiased targets are in use), where the camera draws (the filters'
// first temporary, with the target texture copied in under clear flags 3 and 4 unless flag 128 says
// not to, or their last target with flag 16, else its target texture, unless it renders straight to
// the back buffer; explicit colour and depth surfaces with SetTargetBuffers), the viewport with
// flag 2, the device matrices and the camera values "_WorldSpaceCameraPos", "_WorldToCamera",
// "_CameraToWorld", "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "kolvi_OrthoParams",
// "kolvi_CameraProjection", its inverse and the clip planes, with "_Reflection" on the pass
// context's sheet; the keywords "KOLVI_HDR_ON" and "KOLVI_COLORSPACE_GAMMA". The clear masks 1, 2
// and others to 7, 3 to 6 and 4 to 0, converts the background to linear in a linear project (the
// power 2.2 above 1, alpha kept) and keeps to the camera's rectangle with the scissor. Setting the
// same target again does not re-file the camera. A render texture about to release its surfaces
// tells every camera first (its release callbacks): a camera drawing into them drops its target
// surfaces and their owners and draws to the back buffer, with "Releasing render texture whose
// render buffer is set as Camera's target buffer with Camera.SetTargetBuffers!" for explicit
// buffers. SaveRenderState / RestoreRenderState keep the viewport, current camera, active render
// texture, sRGB write and matrices around a stand-alone render. Depth textures answer none.
#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Renderers/BillboardDrawing.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
int32_t QualityAntiAliasing()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality ? quality->GetCurrent().antiAliasing : 0;
}

bool UsesMultisampledTargets()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.hasMultisampleRenderTexture && !caps.msaaDisabled && QualityAntiAliasing() >= 2;
}

bool IsDeferredPath(int32_t path)
{
    return path == Camera::kRenderPathLightPrePass || path == Camera::kRenderPathDeferredShading;
}

// The built-in slots of the camera values, looked up once (their indices are fixed; keywords and
// property names are looked up at each use, their registries live with the shader system).
struct CameraValueSlots
{
    int32_t worldSpaceCameraPos = 0, projectionParams = 0, screenParams = 0, zBufferParams = 0, orthoParams = 0;
    int32_t worldToCamera = 0, cameraToWorld = 0, cameraProjection = 0, cameraInvProjection = 0;
};

const CameraValueSlots& GetCameraValueSlots()
{
    static const CameraValueSlots slots = [] {
        InitializeBuiltinShaderParamNames();
        CameraValueSlots s;
        FindBuiltinVector("_WorldSpaceCameraPos", s.worldSpaceCameraPos);
        FindBuiltinVector("_ProjectionParams", s.projectionParams);
        FindBuiltinVector("_ScreenParams", s.screenParams);
        FindBuiltinVector("_ZBufferParams", s.zBufferParams);
        FindBuiltinVector("kolvi_OrthoParams", s.orthoParams);
        FindBuiltinMatrix("_WorldToCamera", s.worldToCamera);
        FindBuiltinMatrix("_CameraToWorld", s.cameraToWorld);
        FindBuiltinMatrix("kolvi_CameraProjection", s.cameraProjection);
        FindBuiltinMatrix("kolvi_CameraInvProjection", s.cameraInvProjection);
        return s;
    }();
    return slots;
}
} // namespace

bool Camera::CalculateUsingHDR() const
{
    if (!m_HDR)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t hdrFormat = GetGfxDevice().GetDefaultHDRRTFormat();
    if (hdrFormat < 0 || hdrFormat >= kRenderTextureFormatCount || !caps.renderTextureFormatSupported[hdrFormat])
        return false;
    const int32_t path = GetRenderingPath();
    if (!IsDeferredPath(path) && QualityAntiAliasing() != 0)
        return false;
    return path != kRenderPathDeferredShading || caps.allowsHDRPath3;
}

bool Camera::ForcesIntermediateTarget() const
{
    if (IsDeferredPath(GetRenderingPath()))
        return true;
    if (UsesMultisampledTargets())
        return false;
    // Filters after the opaque objects read what the camera drew from a texture.
    return GetImageFilters(*m_RenderLoop).HasAfterOpaqueFilters();
}

int32_t Camera::GetTargetAntiAliasing() const
{
    const RenderTexture* target = m_TargetTexture.Dereference();
    if (target && GetGraphicsCaps().hasMultisampleRenderTexture && !IsDeferredPath(GetRenderingPath()))
        return target->GetAntiAliasing();
    return 1;
}

bool Camera::RendersDirectlyToBackBuffer(bool force) const
{
    if (force || !m_TargetTexture.IsNull())
        return false;
    if (m_TargetColorSurfaces[0] && IsGfxDevice() &&
        m_TargetColorSurfaces[0] != GetGfxDevice().GetBackBufferColorSurface())
        return false;
    if (UsesMultisampledTargets())
        return true;
    // Depth only and nothing keep what the back buffer shows.
    return m_ClearFlags != 1 && m_ClearFlags != 2;
}

void Camera::SetupRender(PassApplyContext& context, const CameraRenderMatrices& matrices, uint32_t renderFlags)
{
    m_UsingHDR = CalculateUsingHDR();
    const int32_t hdrKeyword = ShaderKeywords::Create("KOLVI_HDR_ON");
    if (m_UsingHDR)
        context.keywords.Enable(hdrKeyword);
    else
        context.keywords.Disable(hdrKeyword);
    const int32_t gammaKeyword = ShaderKeywords::Create("KOLVI_COLORSPACE_GAMMA");
    if (GetActiveColorSpace() == 1)
        context.keywords.Disable(gammaKeyword);
    else
        context.keywords.Enable(gammaKeyword);

    const bool force = ForcesIntermediateTarget();
    ImageFilters& filters = GetImageFilters(*m_RenderLoop);
    if (renderFlags & kRenderFlagPrepareImageFilters)
        filters.Prepare(force, m_UsingHDR, GetTargetAntiAliasing());
    m_CurrentTargetTexture = nullptr;
    if (!RendersDirectlyToBackBuffer(force))
    {
        RenderTexture* target = m_TargetTexture.Dereference();
        if (renderFlags & kRenderFlagImageFilterTarget)
            m_CurrentTargetTexture = filters.GetLastTarget();
        else
        {
            m_CurrentTargetTexture = filters.GetFirstTemporary();
            // Clear flags that keep the old image draw over the target's contents.
            if (m_CurrentTargetTexture && target && (m_ClearFlags == 3 || m_ClearFlags == 4) &&
                (renderFlags & kRenderFlagNoTargetCopy) == 0)
                Graphics::Blit(target, m_CurrentTargetTexture);
        }
        if (!m_CurrentTargetTexture)
            m_CurrentTargetTexture = target;
    }

    GfxDevice& device = GetGfxDevice();
    if (renderFlags & kRenderFlagSetViewport)
    {
        if (m_CurrentTargetTexture && !m_CurrentTargetTexture->IsCreated() && !m_CurrentTargetTexture->Create())
            m_CurrentTargetTexture = nullptr;
        // The camera's rectangle is on its target texture when it has one, else on the screen.
        ApplyRenderTargets();
        SetViewportFromRect(device, GetScreenViewportRect());
    }
    device.SetProjectionMatrix(matrices.projection);
    device.SetViewMatrix(matrices.worldToCamera);
    SetCameraShaderProps(context, matrices);
    const QualitySettings* quality = GetQualitySettingsPtr();
    SetBillboardCameraParams(context.keywords, device.GetBuiltinValues(),
                             quality && quality->GetCurrent().billboardsFaceCameraPosition, matrices.worldToCamera,
                             matrices.position);
}

bool Camera::ApplyRenderTargets()
{
    GfxDevice& device = GetGfxDevice();
    RenderTargetSet targets;
    if (m_CurrentTargetTexture)
    {
        targets.color[0] = m_CurrentTargetTexture->GetColorSurface();
        targets.depth = m_CurrentTargetTexture->GetDepthSurface();
        targets.colorCount = targets.color[0] ? 1 : 0;
    }
    else
    {
        m_CurrentTargetTexture = m_TargetSurfaceOwners[0];
        targets.colorCount = std::clamp(m_TargetColorSurfaceCount, 1, kMaxTargetColorSurfaces);
        for (int32_t i = 0; i < targets.colorCount; ++i)
            targets.color[i] = m_TargetColorSurfaces[i];
        if (!targets.color[0])
            targets.color[0] = device.GetBackBufferColorSurface();
        targets.depth = m_TargetDepthSurface ? m_TargetDepthSurface : device.GetBackBufferDepthSurface();
    }
    device.SetRenderTargets(targets);
    return device.GetActiveRenderColorSurface(0) == device.GetBackBufferColorSurface();
}

void Camera::SetCameraShaderProps(PassApplyContext& context, const CameraRenderMatrices& matrices)
{
    const CameraValueSlots& slots = GetCameraValueSlots();
    GfxDevice& device = GetGfxDevice();
    BuiltinValuesBlock& values = device.GetBuiltinValues();
    const Vector3f& p = matrices.position;
    values.vectors[slots.worldSpaceCameraPos] = {p.x, p.y, p.z, 0.0f};

    Matrix4x4f flipZ = Matrix4x4f::identity;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    const Matrix4x4f worldToCamera = flipZ * matrices.worldToCamera;
    values.matrices[slots.worldToCamera] = worldToCamera;
    values.matrices[slots.cameraToWorld] = InvertedMatrix(worldToCamera);

    const float nearPlane = GetProjectionNear(), farPlane = GetProjectionFar();
    const float safeNear = nearPlane != 0.0f ? nearPlane : 1.0f, safeFar = farPlane != 0.0f ? farPlane : 1.0f;
    values.vectors[slots.projectionParams] = {device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane,
                                              1.0f / safeFar};
    const Rectf screen = GetScreenViewportRect();
    const float width = screen.width != 0.0f ? screen.width : 1.0f, height = screen.height != 0.0f ? screen.height : 1.0f;
    values.vectors[slots.screenParams] = {screen.width, screen.height, 1.0f + 1.0f / width, 1.0f + 1.0f / height};
    const float r = safeFar / safeNear;
    values.vectors[slots.zBufferParams] = {1.0f - r, r, (1.0f - r) / safeFar, r / safeFar};
    const Matrix4x4f& projection = matrices.projection;
    const bool orthographic = projection[3] == 0.0f && projection[7] == 0.0f && projection[11] == 0.0f &&
                              projection[15] == 1.0f;
    values.vectors[slots.orthoParams] = {m_OrthographicSize * GetAspect(), m_OrthographicSize, 0.0f,
                                         orthographic ? 1.0f : 0.0f};
    values.matrices[slots.cameraProjection] = projection;
    values.matrices[slots.cameraInvProjection] = InvertedMatrix(projection);
    SetCameraWorldClipPlanes(device);

    Matrix4x4f reflection = worldToCamera;
    reflection[12] = reflection[13] = reflection[14] = 0.0f;
    Matrix4x4f flipY = Matrix4x4f::identity;
    flipY.SetScale(Vector3f(1.0f, -1.0f, 1.0f));
    // Without the shader system's name table there is no property to write.
    if (const int32_t name = PropertyNameToId("_Reflection"); name >= 0)
        context.globalSheet.SetMatrix(name, reflection * flipY);
}

uint32_t Camera::GetClearMask() const
{
    switch (m_ClearFlags)
    {
        case 3:
            return kGfxClearDepth | kGfxClearStencil;
        case 4:
            return 0;
        default:
            return kGfxClearAll;
    }
}

void Camera::Clear(bool colorOnly)
{
    uint32_t mask = GetClearMask();
    if (colorOnly)
        mask &= kGfxClearColor;
    if (mask == 0)
        return;
    ColorRGBAf color = m_BackGroundColor;
    if (GetActiveColorSpace() == 1)
        color = ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
    GfxDevice& device = GetGfxDevice();
    device.SetScissorRect(FlipScreenRectIfNeeded(device, RectfToRectInt(GetScreenViewportRect())));
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    ClearRenderTarget(mask, rgba, 1.0f, 0);
    device.DisableScissor();
}

void Camera::SetTargetTexture(PPtr<RenderTexture> texture)
{
    NotePictureChange();
    RenderTexture* target = texture.Dereference();
    RenderSurfaceBase* color = target ? target->GetColorSurface() : nullptr;
    RenderSurfaceBase* depth = target ? target->GetDepthSurface() : nullptr;
    if (!target && IsGfxDevice())
    {
        color = GetGfxDevice().GetBackBufferColorSurface();
        depth = GetGfxDevice().GetBackBufferDepthSurface();
    }
    // A texture named but not loaded yet still files the camera as a texture camera.
    if (!target && !texture.IsNull())
    {
        m_TargetTexture = texture;
        RefileInManager();
        return;
    }
    SetTargetBuffers(target, 1, &color, depth, &target);
}

void Camera::SetTargetBuffers(RenderTexture* texture, int32_t colorCount, RenderSurfaceBase* const* colors,
                              RenderSurfaceBase* depth, RenderTexture* const* owners)
{
    colorCount = std::clamp(colorCount, 1, kMaxTargetColorSurfaces);
    const PPtr<RenderTexture> target(texture);
    if (target == m_TargetTexture)
    {
        const bool unchanged = colorCount == m_TargetColorSurfaceCount && depth == m_TargetDepthSurface &&
                               std::equal(colors, colors + colorCount, m_TargetColorSurfaces);
        if (unchanged || texture)
            return;
    }
    CameraManager& manager = GetCameraManager();
    const bool wasCurrent = manager.GetCurrentCamera() == this;
    const bool hadTarget = !m_TargetTexture.IsNull() || m_TargetSurfaceOwners[0] != nullptr;
    m_TargetTexture = target;
    std::fill(std::begin(m_TargetColorSurfaces), std::end(m_TargetColorSurfaces), nullptr);
    std::fill(std::begin(m_TargetSurfaceOwners), std::end(m_TargetSurfaceOwners), nullptr);
    std::copy(colors, colors + colorCount, m_TargetColorSurfaces);
    std::copy(owners, owners + colorCount, m_TargetSurfaceOwners);
    m_TargetColorSurfaceCount = colorCount;
    m_TargetDepthSurface = depth;
    if (m_ImplicitAspect)
        ResetAspect();
    RefileInManager();
    const bool hasTarget = texture || m_TargetSurfaceOwners[0];
    if (wasCurrent && hadTarget && hasTarget)
        manager.SetCurrentCamera(this);
}

void Camera::RefileInManager()
{
    if (!IsAddedToManager())
        return;
    CameraManager& manager = GetCameraManager();
    manager.RemoveCamera(*this);
    manager.AddCamera(*this);
}

void Camera::OnRenderSurfaceDestroyed(const RenderSurfaceBase* surface, const RenderTexture* texture)
{
    const bool isDepth = surface && surface == m_TargetDepthSurface;
    const bool isColor =
        surface && std::find(m_TargetColorSurfaces, m_TargetColorSurfaces + m_TargetColorSurfaceCount, surface) !=
                       m_TargetColorSurfaces + m_TargetColorSurfaceCount;
    const bool isTarget = texture && PPtr<RenderTexture>(texture) == m_TargetTexture;
    if (!isDepth && !isColor && !isTarget)
        return;
    std::fill(std::begin(m_TargetColorSurfaces), std::end(m_TargetColorSurfaces), nullptr);
    // The owners go too: a render would otherwise draw into a texture that may not outlive this.
    std::fill(std::begin(m_TargetSurfaceOwners), std::end(m_TargetSurfaceOwners), nullptr);
    m_TargetDepthSurface = nullptr;
    m_TargetColorSurfaceCount = 1;
    if ((isDepth || isColor) && m_TargetTexture.IsNull())
        KV_LOG_ERROR_OBJECT("Releasing render texture whose render buffer is set as Camera's target buffer with "
                            "Camera.SetTargetBuffers!",
                            GetInstanceID());
}

void Camera::OnRenderTextureReleased(const RenderTexture& texture)
{
    if (!(PPtr<RenderTexture>(&texture) == m_TargetTexture))
        return;
    SetTargetTexture(PPtr<RenderTexture>());
    KV_LOG_ERROR_OBJECT("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
}

void SaveRenderState(RenderStateBackup& backup)
{
    GfxDevice& device = GetGfxDevice();
    const GfxRect viewport = device.GetViewport();
    backup.viewport[0] = viewport.x;
    backup.viewport[1] = viewport.y;
    backup.viewport[2] = viewport.width;
    backup.viewport[3] = viewport.height;
    const RenderTexture* active = RenderTexture::GetActive();
    backup.activeRenderTexture = active ? active->GetInstanceID() : 0;
    backup.sRGBWrite = device.GetSRGBWrite();
    const Camera* current = GetCameraManager().GetCurrentCamera();
    backup.currentCamera = current ? current->GetInstanceID() : 0;
    backup.view = device.GetViewMatrix();
    backup.world = device.GetWorldMatrix();
    backup.projection = device.GetProjectionMatrix();
}

void RestoreRenderState(const RenderStateBackup& backup, PassApplyContext& context)
{
    CameraManager& manager = GetCameraManager();
    Camera* camera = PPtr<Camera>(backup.currentCamera).Dereference();
    manager.SetCurrentCamera(camera);
    if (camera)
        camera->SetupRender(context, camera->GetRenderMatrices(), 0);
    RenderTexture::SetActive(PPtr<RenderTexture>(backup.activeRenderTexture).Dereference(), 0, -1);
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(backup.sRGBWrite);
    device.SetViewport(GfxRect{backup.viewport[0], backup.viewport[1], backup.viewport[2], backup.viewport[3]});
    device.SetProjectionMatrix(backup.projection);
    device.SetViewMatrix(backup.view);
    device.SetWorldMatrix(backup.world);
    SetCameraWorldClipPlanes(device);
}
