#pragma once
// The VR devices: the null device (no virtual reality: cameras render normally), the stereo
// device (each camera twice, once per eye, into the graphics device's stereo targets) and the
// split device (each eye into a texture of the screen's size, composited side by side). The
// requested device type comes from the player settings and the preference
// "Screenmanager Stereo 3D". The VR module creates the device, wires the frame hooks and owns the
// switch; the camera's stereo rendering hands the device the camera's view through SetCamera.
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

class Transform;
struct RenderSurfaceBase;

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

// What the VR module installs once at start-up: the receiver of a device switch (the requested
// type) and the raiser of its refresh request. Null: requests go nowhere.
using VRDeviceRequestHandler = void (*)(int32_t type);
using VRRefreshHandler = void (*)();
void SetVRDeviceRequestHandler(VRDeviceRequestHandler handler);
void SetVRRefreshHandler(VRRefreshHandler handler);
// Hands a device type to the VR module as a pending switch. Without virtual reality in the player
// settings this only warns; a type above 5 is ignored, and so is the installed device's own type
// unless forced.
void RequestVRDevice(int32_t type, bool force);

// The tracked poses of a head-mounted display and the transforms it moved, kept so that a tracking
// reset can put them back.
class VRInput
{
public:
    static constexpr int32_t kPoseCount = 4;
    struct Pose
    {
        Vector3f position = Vector3f(0.0f, 0.0f, 0.0f);
        Quaternionf rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    };

    // Keeps the transform's local position and rotation (the first saved values stay).
    void SaveTransform(const Transform& transform);
    // Every saved transform that still exists gets its values back; the table empties and the
    // poses return to the origin.
    void ResetTracking();

    std::array<Pose, kPoseCount> poses;

private:
    struct SavedTransform
    {
        Vector3f localPosition;
        Quaternionf localRotation;
    };
    std::map<int32_t, SavedTransform> m_Saved;
};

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
    // One eye's image shown on both (the camera's stereo mirror mode).
    bool stereoMirrorMode = false;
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
    // After graphics initialisation and a device switch; at player clean-up and before a switch.
    virtual void Startup() {}
    virtual void Shutdown() {}
    // Asks for a new device of this device's type.
    void RecreateDevice() { RequestVRDevice(GetDeviceType(), true); }
    // Raises the VR module's refresh request; the module calls ProcessRefresh until it is done.
    void RequestRefresh();
    virtual bool ProcessRefresh() { return true; }

    // Hooks of the camera's stereo rendering and the render loops.
    // Before each eye, and with eye 0 at the end.
    virtual void SetEyeTarget(int32_t eye) = 0;
    virtual void EndEye(int32_t) {}
    // Last of the camera's stereo rendering.
    void EndStereoRender() { FinishStereoRender(); }
    // True when the device renders the surface itself (surfaces the OpenGL ES device marks for it).
    virtual bool HandlesRenderTarget(const RenderSurfaceBase&) const { return false; }
    // True would let the threaded graphics client skip its wait at frame begin.
    virtual bool SkipsFrameWait() const { return false; }
    virtual bool SupportsStereo() const { return true; }
    bool IsStereoEnabled() { return IsDevicePresent() && SupportsStereo(); }
    virtual bool WantsDefaultSkybox() const { return true; }
    float GetEyeFieldOfView() const { return 60.0f; }
    float GetEyeAspect() const { return 1.0f; }
    float GetEyeSeparation() const { return 0.064f; }
    // Both reset tracking first.
    void Enable();
    void Disable();
    void ResetTracking();
    // The tracker of a device that has one (none of this build's devices creates one).
    void SetInputTracker(std::unique_ptr<VRInput> tracker) { m_InputTracker = std::move(tracker); }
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
    virtual void FinishStereoRender() {}

    std::unique_ptr<VRInput> m_InputTracker;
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
    void SetEyeTarget(int32_t) override {}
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
    // The graphics device's stereo target of the eye.
    void SetEyeTarget(int32_t eye) override;
    void GetEyeViewMatrix(int32_t eye, Matrix4x4f& result) const override { result = m_EyeView[EyeIndex(eye)]; }
    void GetEyeProjectionMatrix(int32_t eye, Matrix4x4f& result) const override
    {
        result = m_EyeProjection[EyeIndex(eye)];
    }
    // One culling pass for both eyes: the view moved back so that its frustum holds both.
    void GetCullingMatrices(VRCullingMatrices& result) const override;

protected:
    // Warns that a camera in stereo mirror mode is rendered as usual.
    void FinishStereoRender() override;
    static size_t EyeIndex(int32_t eye) { return eye == 1 ? 1 : 0; }
    // Each eye's view is the camera's, its x translation moved by +separation/2 (left) and
    // -separation/2 (right); the projection is the camera's.
    void UpdateEyeMatrices() override;

    std::array<Matrix4x4f, 2> m_EyeView;
    std::array<Matrix4x4f, 2> m_EyeProjection;
};

// Renders each eye into a texture and composites them side by side; the eye textures, the
// composite and making an eye's texture the camera's target belong to the render textures and
// the camera's stereo rendering, which are not part of this build's player, so this device
// selects no target yet.
class VRDeviceSplit final : public VRDeviceStereo
{
public:
    bool IsDevicePresent() override { return m_Present; }
    int32_t GetDeviceType() const override { return kVRDeviceSplit; }
    void SetEyeTarget(int32_t) override {}

protected:
    // Mirroring copies eye 0's texture into eye 1's, which also waits for the render textures.
    void FinishStereoRender() override {}
};

// The device of a type: the stereo and split devices, and the null device for every other one.
IVRDevice* CreateVRDevice(int32_t type);

// The size of the splash image's quad: (w, h, 1) / sqrt(w² + h² + 1), then 1 in z.
Vector3f VRSplashQuadSize(float width, float height);
