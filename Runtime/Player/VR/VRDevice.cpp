#include "Runtime/Player/VR/VRDevice.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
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
    const auto* current = dynamic_cast<const VRDevice*>(GetIVRDevice());
    if (!force && current && current->GetDeviceType() == type)
        return;
    if (s_DeviceRequestHandler)
        s_DeviceRequestHandler(type);
}

void VRInput::SaveTransform(const Transform& transform)
{
    m_Saved.emplace(transform.GetInstanceID(), SavedTransform{transform.GetLocalPosition(), transform.GetLocalRotation()});
}

void VRInput::ResetTracking()
{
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
    if (HasCommandLineArgument("runNativeTests"))
        return kVRDeviceNone;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!settings)
        return kVRDeviceNone;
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

void VRDevice::SetCamera(const VRCameraView& camera)
{
    m_Camera = camera;
    UpdateEyeMatrices();
}

bool VRDeviceStereo::IsDevicePresent()
{
    return GetScreenManager().IsStereoscopic();
}

void VRDeviceStereo::SetEyeTarget(int32_t eye)
{
    if (IsGfxDevice())
        GetGfxDevice().SetStereoTarget(eye);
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
        view.Get(0, 3) += separation * float(2 * eye - 1) * -0.5f;
        m_EyeView[size_t(eye)] = view;
    }
}

void VRDeviceStereo::GetCullingMatrices(VRCullingMatrices& result) const
{
    const float separation = m_Camera.stereoSeparation;
    const float d = (separation * -0.5f) / std::tan(m_Camera.fieldOfView * 0.5f / 360.0f * 2.0f * 3.1415927f);
    result.view = m_Camera.worldToCamera;
    result.view.Get(2, 3) -= d;
    result.separation = -separation;
    result.projection.SetPerspective(m_Camera.fieldOfView, m_Camera.aspect, m_Camera.nearClip + d,
                                     m_Camera.farClip + d);
}

IVRDevice* CreateVRDevice(int32_t type)
{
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
    const float length = std::sqrt(width * width + height * height + 1.0f);
    return Vector3f(width / length, height / length, 1.0f);
}
