/*
 * Decides which VR device the player should use, carries requests to change it, and implements the
 * null, stereo and split devices that cameras render through. A stereo render runs from
 * BeginCameraRender, which copies the camera's view and derives both eyes' matrices, through
 * SetActiveEye and EndEyeRender for an eye, to EndCameraRender. Between these calls the render
 * loops' hand-offs land in the record of the current eye. The split device also borrows eye
 * textures from the temporary pool when the view is set, and keeps them until EndOfFrame or
 * PostLateUpdate gives them back. Device switches and refreshes are only forwarded to two
 * installed handlers, so nothing here replaces the running device.
 */
#include "Runtime/Player/VR/VRDevice.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/MaterialPasses.h"
#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
// The index of a name is its VRDeviceType value, so the order must match the enum: both the name
// lookup and the search in GetRequestedVRDeviceType depend on it.
constexpr const char* kVRDeviceTypeNames[] = {"none", "stereo", "split", "oculus", "morpheus", "hololens"};
constexpr int32_t kVRDeviceTypeCount = int32_t(sizeof(kVRDeviceTypeNames) / sizeof(kVRDeviceTypeNames[0]));
constexpr const char* kStereo3DPreference = "Screenmanager Stereo 3D";
VRDeviceRequestHandler s_DeviceRequestHandler = nullptr;
VRRefreshHandler s_RefreshHandler = nullptr;
} // namespace

void SetVRDeviceRequestHandler(VRDeviceRequestHandler handler)
{
    s_DeviceRequestHandler = handler;
}

void SetVRRefreshHandler(VRRefreshHandler handler)
{
    s_RefreshHandler = handler;
}

void RequestVRDevice(int32_t type, bool force)
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!settings || !settings->virtualRealitySupported)
    {
        KV_LOG_WARNING("Virtual Reality is not supported in this project. Enable Virtual Reality Supported in Player "
                       "Settings.");
        return;
    }
    // Only the types of the table; a negative number names none either.
    if (type < 0 || type >= kVRDeviceTypeCount)
        return;
    // The cast gives null when no device is installed or the installed one is not a VRDevice; the
    // request then goes through whatever its type. RecreateDevice passes force because it asks for
    // the type already installed.
    const auto* current = dynamic_cast<const VRDevice*>(GetIVRDevice());
    if (!force && current && current->GetDeviceType() == type)
        return;
    if (s_DeviceRequestHandler)
        s_DeviceRequestHandler(type);
}

void VRInput::SaveTransform(const Transform& transform)
{
    // emplace leaves an existing entry alone. A second save, made after tracking has moved the
    // transform, therefore cannot replace the pose to go back to.
    m_Saved.emplace(transform.GetInstanceID(), SavedTransform{transform.GetLocalPosition(), transform.GetLocalRotation()});
}

void VRInput::ResetTracking()
{
    // Transforms are kept by instance ID rather than by pointer, so one destroyed since it was
    // saved dereferences to null and is skipped.
    for (const auto& [instanceID, saved] : m_Saved)
        if (Transform* transform = PPtr<Transform>(instanceID).Dereference())
        {
            transform->SetLocalPosition(saved.localPosition);
            transform->SetLocalRotation(saved.localRotation);
        }
    m_Saved.clear();
    poses.fill(Pose{});
}

const char* GetVRDeviceTypeName(int32_t type)
{
    return type >= 0 && type < kVRDeviceTypeCount ? kVRDeviceTypeNames[type] : "unknown";
}

int32_t GetRequestedVRDeviceType()
{
    // This check comes before the settings are read, so a native test run gets no device whatever
    // the project asks for.
    if (HasCommandLineArgument("runNativeTests"))
        return kVRDeviceNone;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!settings)
        return kVRDeviceNone;
    // Stereoscopic 3D wins when both settings are on: the name becomes "stereo", found at index 1,
    // instead of "oculus" at index 3.
    const char* name = settings->virtualRealitySupported ? "oculus" : "none";
    if (settings->m_Stereoscopic3D && PlayerPrefsGetInt(kStereo3DPreference, 1) != 0)
        name = "stereo";
    for (int32_t type = 0; type < kVRDeviceTypeCount; ++type)
        if (std::strcmp(name, kVRDeviceTypeNames[type]) == 0)
            return type;
    return kVRDeviceNone;
}

bool VRDevice::WantsSplashScreen()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings && settings->m_VirtualRealitySplashScreen.instanceID != 0;
}

void VRDevice::ShowVRSplashScreen()
{
    if (!m_SplashScreen)
        m_SplashScreen = std::make_unique<VRSplashScreen>(*this, true, Vector3f(0.0f, 0.0f, 0.0f),
                                                          kVRSplashDurationSeconds, 1.0f);
}

void VRDevice::UpdateSplashScreen()
{
    // Update returning false means the splash has ended. Freeing it makes GetSplashScreen null
    // again, and a later ShowVRSplashScreen would build a new one.
    if (m_SplashScreen && !m_SplashScreen->Update())
        m_SplashScreen.reset();
}

void VRDevice::IdleSleep()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void VRDevice::RequestRefresh()
{
    if (s_RefreshHandler)
        s_RefreshHandler();
}

void VRDevice::Enable()
{
    ResetTracking();
    m_Active = true;
}

void VRDevice::Disable()
{
    ResetTracking();
    m_Active = false;
}

void VRDevice::ResetTracking()
{
    if (m_InputTracker)
        m_InputTracker->ResetTracking();
}

VRCameraView GetVRCameraView(const Camera& camera)
{
    VRCameraView view;
    view.worldToCamera = camera.GetWorldToCameraMatrix();
    view.projection = camera.GetProjectionMatrix();
    view.stereoSeparation = camera.GetStereoSeparation();
    view.fieldOfView = camera.GetFov();
    view.aspect = camera.GetAspect();
    view.nearClip = camera.GetNear();
    view.farClip = camera.GetFar();
    view.stereoMirrorMode = camera.GetStereoMirrorMode();
    view.hdr = camera.CalculateUsingHDR();
    return view;
}

void VRDevice::SetCamera(const VRCameraView& camera)
{
    // The view must be stored first, because the UpdateEyeMatrices overrides read m_Camera.
    m_Camera = camera;
    UpdateEyeMatrices();
}

bool VRDevice::GetFieldOfView(float& degrees) const
{
    if (!OverridesFieldOfView())
        return false;
    degrees = GetEyeFieldOfView();
    return true;
}

bool VRDevice::GetAspect(float& aspect) const
{
    if (!OverridesAspect())
        return false;
    aspect = GetEyeAspect();
    return true;
}

bool VRDevice::GetEyeSeparation(float& separation) const
{
    if (!OverridesSeparation())
        return false;
    separation = GetEyeSeparation();
    return true;
}

bool VRDevice::GetCullingMatrices(const Camera&, Matrix4x4f& view, Matrix4x4f& projection) const
{
    // The camera argument is not consulted: the matrices come from the view last given to
    // SetCamera. On false the caller's matrices are left untouched.
    VRCullingMatrices culling;
    if (!GetCombinedCullingMatrices(culling))
        return false;
    view = culling.view;
    projection = culling.projection;
    return true;
}

void VRDevice::BeginCameraRender(Camera& camera)
{
    // The records are cleared before any eye is drawn, so an eye this camera skips reads as not
    // drawn instead of showing the previous camera's result. SetCamera runs the device's own
    // UpdateEyeMatrices, which on the split device also obtains the eye textures.
    m_CurrentCamera = &camera;
    m_CurrentEye = 0;
    m_EyeFrames.fill(VREyeFrame{});
    SetCamera(GetVRCameraView(camera));
}

void VRDevice::SetActiveEye(Camera&, int32_t eye)
{
    // EyeIndex turns every number but 1 into 0, so m_CurrentEye is a valid index into m_EyeFrames.
    m_CurrentEye = int32_t(EyeIndex(eye));
    SetEyeTarget(eye);
}

void VRDevice::EndEyeRender(Camera&, int32_t eye)
{
    m_EyeFrames[EyeIndex(eye)].drawn = true;
}

void VRDevice::EndCameraRender(Camera&)
{
    EndStereoRender();
    m_CurrentCamera = nullptr;
}

VREyeFrame* VRDevice::GetDrawnEyeFrame()
{
    return m_CurrentCamera ? &m_EyeFrames[size_t(m_CurrentEye)] : nullptr;
}

void VRDevice::AfterDepthTexture(Camera& camera)
{
    // The camera must also match, so a depth texture drawn for another camera during this stereo
    // render is not credited to the eye.
    if (VREyeFrame* frame = GetDrawnEyeFrame(); frame && m_CurrentCamera == &camera)
        frame->drewDepthTexture = true;
}

void VRDevice::SetBasePassViewMatrix(const Matrix4x4f& worldToCamera)
{
    if (VREyeFrame* frame = GetDrawnEyeFrame())
    {
        frame->basePassView = worldToCamera;
        frame->hasBasePassView = true;
    }
}

void VRDevice::SetForwardAmbient(const ColorRGBAf& ambient)
{
    if (VREyeFrame* frame = GetDrawnEyeFrame())
    {
        frame->forwardAmbient = ambient;
        frame->hasForwardAmbient = true;
    }
}

bool VRDeviceStereo::IsDevicePresent() const
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen && screen->IsStereoscopic();
}

void VRDeviceStereo::SetEyeTarget(int32_t eye)
{
    if (IsGfxDevice())
        GetGfxDevice().SetStereoTarget(eye);
}

bool VRDeviceStereo::GetEyeViewMatrix(const Camera&, int32_t eye, Matrix4x4f& matrix) const
{
    return GetEyeViewMatrix(eye, matrix);
}

bool VRDeviceStereo::GetEyeProjectionMatrix(const Camera&, int32_t eye, Matrix4x4f& matrix) const
{
    return GetEyeProjectionMatrix(eye, matrix);
}

bool VRDeviceStereo::GetEyeViewMatrix(int32_t eye, Matrix4x4f& matrix) const
{
    matrix = m_EyeView[EyeIndex(eye)];
    return true;
}

bool VRDeviceStereo::GetEyeProjectionMatrix(int32_t eye, Matrix4x4f& matrix) const
{
    matrix = m_EyeProjection[EyeIndex(eye)];
    return true;
}

void VRDeviceStereo::FinishStereoRender()
{
    if (m_Camera.stereoMirrorMode)
        KV_LOG_WARNING("StereoMirrorMode not yet supported with Stereo renderer.");
}

void VRDeviceStereo::UpdateEyeMatrices()
{
    const float separation = m_Camera.stereoSeparation;
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        m_EyeProjection[size_t(eye)] = m_Camera.projection;
        Matrix4x4f view = m_Camera.worldToCamera;
        // The factor is +0.5 for eye 0 and -0.5 for eye 1. With a separation of 2 the left view's
        // x translation grows by 1 and the right one's shrinks by 1, so the scene shifts right for
        // the left eye and left for the right eye.
        view.Get(0, 3) += separation * float(2 * eye - 1) * -0.5f;
        m_EyeView[size_t(eye)] = view;
    }
}

bool VRDeviceStereo::GetCombinedCullingMatrices(VRCullingMatrices& result) const
{
    // The shared apex lies d behind the camera (the view looks along minus z), where the edges of
    // the eyes' frusta, each half the separation to a side, meet; near and far move out by d so
    // that the planes stay where the eyes have them.
    const float separation = m_Camera.stereoSeparation;
    // The tangent's argument is half the field of view in radians. With a separation of 0.064 and
    // 60 degrees, d is 0.032 / 0.577, about 0.055, and a near plane of 0.3 becomes about 0.355.
    const float d = (separation * 0.5f) / std::tan(m_Camera.fieldOfView * 0.5f / 360.0f * 2.0f * 3.1415927f);
    result.view = m_Camera.worldToCamera;
    result.view.Get(2, 3) -= d;
    result.separation = -separation;
    result.projection.SetPerspective(m_Camera.fieldOfView, m_Camera.aspect, m_Camera.nearClip + d,
                                     m_Camera.farClip + d);
    return true;
}

VRDeviceSplit::~VRDeviceSplit()
{
    ReleaseEyeTextures();
}

RenderTexture* VRDeviceSplit::GetEyeTexture(int32_t eye) const
{
    return PPtr<RenderTexture>(m_EyeTextures[EyeIndex(eye)]).Dereference();
}

void VRDeviceSplit::UpdateEyeMatrices()
{
    // The matrices come first so that they are up to date even when the pool or the screen manager
    // is missing and no texture can be taken.
    VRDeviceStereo::UpdateEyeMatrices();
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    const ScreenManager* screen = GetScreenManagerPtr();
    if (!pool || !screen)
        return;
    const int32_t colorFormat = m_Camera.hdr ? kRenderTextureFormatDefaultHDR : 0;
    const int32_t readWrite = GetActiveColorSpace() == 1 ? 1 : 0;
    // A texture that still exists is kept, so a second stereo camera in the same frame draws into
    // the same pair. An ID whose texture has been destroyed is replaced by a new loan.
    for (int32_t& texture : m_EyeTextures)
        if (!PPtr<RenderTexture>(texture).Dereference())
            texture = pool->GetTemporary(screen->GetWidth(), screen->GetHeight(), RenderTexture::kDepthFormat24,
                                         colorFormat, 0, readWrite, 1);
}

void VRDeviceSplit::SetEyeTarget(int32_t eye)
{
    RenderTexture* texture = GetEyeTexture(eye);
    if (!texture || !m_CurrentCamera)
        return;
    // The pool's texture may not have its surface yet, so it is created on first use. If that
    // fails, the camera keeps the target it had.
    if (!texture->IsCreated() && !texture->Create())
        return;
    m_CurrentCamera->SetTargetTexture(PPtr<RenderTexture>(texture));
}

void VRDeviceSplit::EndEyeRender(Camera& camera, int32_t eye)
{
    VRDevice::EndEyeRender(camera, eye);
    // The base class's record starts afresh with each camera, while this flag lasts until the
    // textures are released, so the composite knows about eyes drawn by any camera of the frame.
    m_EyeDrawn[EyeIndex(eye)] = true;
}

void VRDeviceSplit::FinishStereoRender()
{
    if (!m_Camera.stereoMirrorMode)
        return;
    RenderTexture* left = GetEyeTexture(0);
    RenderTexture* right = GetEyeTexture(1);
    // Without a drawn left eye there is nothing to copy. After the copy the right eye counts as
    // drawn, or EndOfFrame would leave its half out.
    if (left && right && m_EyeDrawn[0])
    {
        Graphics::Blit(left, right);
        m_EyeDrawn[1] = true;
    }
}

void VRDeviceSplit::EndOfFrame()
{
    Material* material = IsGfxDevice() ? GetBlitCopyMaterial() : nullptr;
    const ScreenManager* screen = GetScreenManagerPtr();
    if (material && screen)
    {
        GfxDevice& device = GetGfxDevice();
        // A null active texture selects the back buffer. The viewport is read after this switch,
        // so the one restored below belongs to the back buffer.
        RenderTexture::SetActive(nullptr);
        const bool sRGBWrite = device.GetSRGBWrite();
        // With sRGB writing off, the blit stores the eye textures' values without a further
        // conversion; the former state is put back afterwards.
        device.SetSRGBWrite(false);
        const GfxRect viewport = device.GetViewport();
        // The division rounds down: a width of 64 gives halves starting at 0 and 32, while 1001
        // gives two of 500 and leaves the last column untouched.
        const int32_t halfWidth = screen->GetWidth() / 2;
        // The blit's full-screen quad fills the viewport: each eye's half of the back buffer.
        for (int32_t eye = 0; eye < 2; ++eye)
            if (RenderTexture* texture = GetEyeTexture(eye); texture && m_EyeDrawn[size_t(eye)])
            {
                device.SetViewport(GfxRect{eye * halfWidth, 0, halfWidth, screen->GetHeight()});
                Graphics::BlitWithMaterial(texture, nullptr, *material, kAllMaterialPasses, false);
            }
        device.SetViewport(viewport);
        device.SetSRGBWrite(sRGBWrite);
    }
    // Runs even when nothing could be composited, so the loans never outlast the frame.
    ReleaseEyeTextures();
}

void VRDeviceSplit::ReleaseEyeTextures()
{
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    for (int32_t& texture : m_EyeTextures)
    {
        // Only a texture that still exists goes back to the pool, but the ID is zeroed in either
        // case. That makes a repeated call harmless, as when PostLateUpdate follows EndOfFrame.
        if (texture && pool && PPtr<RenderTexture>(texture).Dereference())
            pool->ReleaseTemporary(texture);
        texture = 0;
    }
    m_EyeDrawn = {false, false};
}

IVRDevice* CreateVRDevice(int32_t type)
{
    // The Oculus, Morpheus and HoloLens types fall to the default and get the null device. The
    // object is handed over as a raw pointer that nothing here keeps, so the caller has to delete
    // it.
    switch (type)
    {
    case kVRDeviceStereo:
        return new VRDeviceStereo;
    case kVRDeviceSplit:
        return new VRDeviceSplit;
    default:
        return new VRDeviceNull;
    }
}

Vector3f VRSplashQuadSize(float width, float height)
{
    // The added 1 keeps the length at 1 or more, so a zero size gives (0, 0, 1) without dividing
    // by zero. A 2 by 2 image has length 3 and becomes about (0.667, 0.667, 1).
    const float length = std::sqrt(width * width + height * height + 1.0f);
    return Vector3f(width / length, height / length, 1.0f);
}
