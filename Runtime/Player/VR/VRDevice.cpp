#include "Runtime/Player/VR/VRDevice.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>

#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

namespace
{
constexpr const char* kVRDeviceTypeNames[] = {"none", "stereo", "split", "oculus", "morpheus", "hololens"};
constexpr int32_t kVRDeviceTypeCount = int32_t(sizeof(kVRDeviceTypeNames) / sizeof(kVRDeviceTypeNames[0]));
constexpr const char* kStereo3DPreference = "Screenmanager Stereo 3D";
} // namespace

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

void VRDevice::SetCamera(const VRCameraView& camera)
{
    m_Camera = camera;
    UpdateEyeMatrices();
}

bool VRDeviceStereo::IsDevicePresent()
{
    return GetScreenManager().IsStereoscopic();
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
