#pragma once
// The VR devices: the null device (no virtual reality: cameras render normally), the stereo
// device (each camera twice, once per eye, into the graphics device's stereo targets) and the
// split device (each eye into a texture of the screen's size, composited side by side). The
// requested device type comes from the player settings and the preference
// "Screenmanager Stereo 3D". The VR module creates the device, wires the frame hooks and owns the
// switch; the camera's stereo rendering hands the device the camera's view through SetCamera.
#include <array>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

enum VRDeviceType : int32_t
{
    kVRDeviceNone = 0,
    kVRDeviceStereo = 1,
    kVRDeviceSplit = 2,
    kVRDeviceOculus = 3,
    kVRDeviceMorpheus = 4,
    kVRDeviceHoloLens = 5,
};

// "none", "stereo", "split", "oculus", "morpheus", "hololens"; "unknown" for any other number.
const char* GetVRDeviceTypeName(int32_t type);
// 0 with "runNativeTests" on the command line; else "oculus" when virtual reality is supported,
// "stereo" when stereoscopic 3D is set and the preference is not 0 (default 1), else "none".
int32_t GetRequestedVRDeviceType();

// What the camera's stereo rendering tells the device about the camera it renders.
struct VRCameraView
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    float stereoSeparation = 0.064f;
    float fieldOfView = 60.0f; // degrees
    float aspect = 1.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
};

struct VRCullingMatrices
{
    Matrix4x4f view;
    Matrix4x4f projection;
    float separation = 0.0f;
};

// The shared defaults of every device.
class VRDevice : public IVRDevice
{
public:
    void AfterFixedUpdate() override {}
    void PostLateUpdate() override {}
    void PostLateUpdateEnd() override {}
    void EndOfFrame() override {}
    void SetPaused(bool) override {}
    void ShowVRSplashScreen() override {}
    bool IsDevicePresent() override { return m_Present; }
    // True when the player settings give a VR splash image.
    bool WantsSplashScreen() override;
    void IdleSleep() override;
    bool IsPausedByDevice() override { return m_PausedByDevice; }
    bool HasFocus() override { return true; }

    virtual int32_t GetDeviceType() const = 0;
    const char* GetDeviceName() const { return GetVRDeviceTypeName(GetDeviceType()); }
    virtual bool Initialize() { return true; }
    virtual bool SupportsStereo() const { return true; }
    bool IsStereoEnabled() { return IsDevicePresent() && SupportsStereo(); }
    virtual bool WantsDefaultSkybox() const { return true; }
    float GetEyeFieldOfView() const { return 60.0f; }
    float GetEyeAspect() const { return 1.0f; }
    float GetEyeSeparation() const { return 0.064f; }
    void Enable() { m_Active = true; }
    void Disable() { m_Active = false; }
    bool IsActive() const { return m_Active; }
    void SetPausedByDevice(bool paused) { m_PausedByDevice = paused; }

    // Stores the camera's view, then recomputes the eyes' matrices.
    void SetCamera(const VRCameraView& camera);
    // The null device leaves the results untouched.
    virtual void GetEyeViewMatrix(int32_t eye, Matrix4x4f& result) const = 0;
    virtual void GetEyeProjectionMatrix(int32_t eye, Matrix4x4f& result) const = 0;
    virtual void GetCullingMatrices(VRCullingMatrices& result) const = 0;

protected:
    virtual void UpdateEyeMatrices() {}

    VRCameraView m_Camera;
    bool m_Present = true;
    bool m_PausedByDevice = false;
    bool m_Active = false;
};

class VRDeviceNull final : public VRDevice
{
public:
    bool IsDevicePresent() override { return false; }
    bool WantsSplashScreen() override { return false; }
    int32_t GetDeviceType() const override { return kVRDeviceNone; }
    bool SupportsStereo() const override { return false; }
    void GetEyeViewMatrix(int32_t, Matrix4x4f&) const override {}
    void GetEyeProjectionMatrix(int32_t, Matrix4x4f&) const override {}
    void GetCullingMatrices(VRCullingMatrices&) const override {}
};

class VRDeviceStereo : public VRDevice
{
public:
    // The screen manager's stereoscopic query (false on this platform).
    bool IsDevicePresent() override;
    int32_t GetDeviceType() const override { return kVRDeviceStereo; }
    bool WantsDefaultSkybox() const override { return false; }
    void GetEyeViewMatrix(int32_t eye, Matrix4x4f& result) const override { result = m_EyeView[EyeIndex(eye)]; }
    void GetEyeProjectionMatrix(int32_t eye, Matrix4x4f& result) const override
    {
        result = m_EyeProjection[EyeIndex(eye)];
    }
    // One culling pass for both eyes: the view moved back so that its frustum holds both.
    void GetCullingMatrices(VRCullingMatrices& result) const override;

protected:
    static size_t EyeIndex(int32_t eye) { return eye == 1 ? 1 : 0; }
    // Each eye's view is the camera's, its x translation moved by +separation/2 (left) and
    // -separation/2 (right); the projection is the camera's.
    void UpdateEyeMatrices() override;

    std::array<Matrix4x4f, 2> m_EyeView;
    std::array<Matrix4x4f, 2> m_EyeProjection;
};

// Renders each eye into a texture and composites them side by side; the textures and the
// composite belong to the rendering modules, which are not part of this build's player.
class VRDeviceSplit final : public VRDeviceStereo
{
public:
    bool IsDevicePresent() override { return m_Present; }
    int32_t GetDeviceType() const override { return kVRDeviceSplit; }
};

// The device of a type: the stereo and split devices, and the null device for every other one.
IVRDevice* CreateVRDevice(int32_t type);

// The size of the splash image's quad: (w, h, 1) / sqrt(w² + h² + 1), then 1 in z.
Vector3f VRSplashQuadSize(float width, float height);
