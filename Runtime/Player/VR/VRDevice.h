#pragma once
// The VR devices: the null device (no virtual reality: cameras render normally), the stereo
// device (each camera twice, once per eye, into the graphics device's stereo targets) and the
// split device (each eye into a texture of the screen's size, composited side by side at the end
// of the frame). The requested device type comes from the player settings and the preference
// "Screenmanager Stereo 3D". The VR module creates the device, wires the frame hooks and owns the
// switch. A device answers the camera's stereo questions and takes its hand-offs: a stereo render
// begins with the camera's view (SetCamera), makes each eye's target active, and ends.
#include <array>
#include <cstdint>
#include <map>
#include <memory>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/VR/VRSplashScreen.h"

class Camera;
class RenderTexture;
class Texture;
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
    bool hdr = false;
};

// The camera's view as its stereo render begins.
VRCameraView GetVRCameraView(const Camera& camera);

// What the render loops handed the device while they drew one eye: the view matrix of the base
// pass, the forward ambient and whether the camera's depth texture was drawn. Each stereo render
// starts the records afresh.
struct VREyeFrame
{
    Matrix4x4f basePassView = Matrix4x4f::identity;
    ColorRGBAf forwardAmbient = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    bool hasBasePassView = false;
    bool hasForwardAmbient = false;
    bool drewDepthTexture = false;
    // The eye's render reached its end.
    bool drawn = false;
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
    // Creates the splash once: the first scene loads behind it.
    void ShowVRSplashScreen() override;
    bool IsDevicePresent() const override { return m_Present; }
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
    // The audio output changed; a device with its own audio output follows it (none here has).
    virtual void AudioConfigurationChanged() {}
    // Asks for a new device of this device's type.
    void RecreateDevice() { RequestVRDevice(GetDeviceType(), true); }
    // Raises the VR module's refresh request; the module calls ProcessRefresh until it is done.
    void RequestRefresh();
    virtual bool ProcessRefresh() { return true; }

    // What cameras ask. Stereo rendering is active while the device is present and renders
    // stereo; the field of view, aspect and separation are the device's own only where it
    // overrides them (no device of this build does).
    bool IsActive() const override { return m_Active; }
    bool IsStereoRenderingActive() const override { return IsStereoEnabled(); }
    bool GetFieldOfView(float& degrees) const override;
    bool GetAspect(float& aspect) const override;
    bool GetEyeSeparation(float& separation) const override;
    bool GetCullingMatrices(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection) const override;

    // The camera's stereo render: it begins with the camera's view, each eye's target is made
    // active and the eye ended, and the render ends with eye 0 made active again.
    void BeginCameraRender(Camera& camera) override;
    void SetActiveEye(Camera& camera, int32_t eye) override;
    // The eye's frame is complete.
    void EndEyeRender(Camera& camera, int32_t eye) override;
    void EndCameraRender(Camera& camera) override;
    // The render loops' hand-offs, kept in the frame of the eye being drawn; outside a stereo
    // render (a camera drawn once) there is no eye to keep them for.
    void AfterDepthTexture(Camera& camera) override;
    void SetBasePassViewMatrix(const Matrix4x4f& worldToCamera) override;
    void SetForwardAmbient(const ColorRGBAf& ambient) override;
    const VREyeFrame& GetEyeFrame(int32_t eye) const { return m_EyeFrames[EyeIndex(eye)]; }

    // Before each eye, and with eye 0 at the end.
    virtual void SetEyeTarget(int32_t eye) = 0;
    // Last of the camera's stereo rendering.
    void EndStereoRender() { FinishStereoRender(); }
    // True when the device renders the surface itself (surfaces the OpenGL ES device marks for it).
    virtual bool HandlesRenderTarget(const RenderSurfaceBase&) const { return false; }
    // True would let the threaded graphics client skip its wait at frame begin.
    virtual bool SkipsFrameWait() const { return false; }
    virtual bool SupportsStereo() const { return true; }
    bool IsStereoEnabled() const { return IsDevicePresent() && SupportsStereo(); }
    virtual bool WantsDefaultSkybox() const { return true; }
    virtual bool OverridesFieldOfView() const { return false; }
    virtual bool OverridesAspect() const { return false; }
    virtual bool OverridesSeparation() const { return false; }
    float GetEyeFieldOfView() const { return 60.0f; }
    float GetEyeAspect() const { return 1.0f; }
    float GetEyeSeparation() const { return 0.064f; }
    // Both reset tracking first.
    void Enable();
    void Disable();
    void ResetTracking();
    // The tracker of a device that has one (none of this build's devices creates one).
    void SetInputTracker(std::unique_ptr<VRInput> tracker) { m_InputTracker = std::move(tracker); }

    // The splash asks first: true when the device shows the image itself (at the position, with
    // the rotation and the quad's size), so the splash camera draws nothing.
    virtual bool PlaceSplashScreen(Texture&, const Vector3f&, const Quaternionf&, const Vector3f&) { return false; }
    // The splash has ended.
    virtual void SplashScreenFinished() {}
    // The splash shown, null before ShowVRSplashScreen and after the splash ends.
    VRSplashScreen* GetSplashScreen() const { return m_SplashScreen.get(); }
    // One frame of the splash; it is freed once it has ended.
    void UpdateSplashScreen();
    void SetPausedByDevice(bool paused) { m_PausedByDevice = paused; }

    // Stores the camera's view, then recomputes the eyes' matrices.
    void SetCamera(const VRCameraView& camera);
    // The combined culling matrices of both eyes; false from a device without a stereo pair.
    virtual bool GetCombinedCullingMatrices(VRCullingMatrices& result) const = 0;

protected:
    static size_t EyeIndex(int32_t eye) { return eye == 1 ? 1 : 0; }
    // The frame of the eye a stereo render draws; null outside one.
    VREyeFrame* GetDrawnEyeFrame();
    virtual void UpdateEyeMatrices() {}
    virtual void FinishStereoRender() {}

    std::unique_ptr<VRInput> m_InputTracker;
    VRCameraView m_Camera;
    // The camera whose stereo render is in progress, and the eye it draws.
    Camera* m_CurrentCamera = nullptr;
    int32_t m_CurrentEye = 0;
    std::array<VREyeFrame, 2> m_EyeFrames;
    bool m_Present = true;
    bool m_PausedByDevice = false;
    bool m_Active = false;
    std::unique_ptr<VRSplashScreen> m_SplashScreen;
};

class VRDeviceNull final : public VRDevice
{
public:
    bool IsDevicePresent() const override { return false; }
    bool WantsSplashScreen() override { return false; }
    int32_t GetDeviceType() const override { return kVRDeviceNone; }
    bool SupportsStereo() const override { return false; }
    // No eyes: the camera keeps its own matrices and draws into its own target.
    void SetEyeTarget(int32_t) override {}
    bool GetEyeViewMatrix(const Camera&, int32_t, Matrix4x4f&) const override { return false; }
    bool GetEyeProjectionMatrix(const Camera&, int32_t, Matrix4x4f&) const override { return false; }
    bool GetCombinedCullingMatrices(VRCullingMatrices&) const override { return false; }
};

class VRDeviceStereo : public VRDevice
{
public:
    // The screen manager's stereoscopic query (false on this platform).
    bool IsDevicePresent() const override;
    int32_t GetDeviceType() const override { return kVRDeviceStereo; }
    bool WantsDefaultSkybox() const override { return false; }
    // The graphics device's stereo target of the eye.
    void SetEyeTarget(int32_t eye) override;
    // The eye matrices of the camera's view last set.
    bool GetEyeViewMatrix(const Camera&, int32_t eye, Matrix4x4f& matrix) const override;
    bool GetEyeProjectionMatrix(const Camera&, int32_t eye, Matrix4x4f& matrix) const override;
    bool GetEyeViewMatrix(int32_t eye, Matrix4x4f& matrix) const;
    bool GetEyeProjectionMatrix(int32_t eye, Matrix4x4f& matrix) const;
    // One culling pass for both eyes: the view moved back so that its frustum holds both.
    bool GetCombinedCullingMatrices(VRCullingMatrices& result) const override;

protected:
    // Warns that a camera in stereo mirror mode is rendered as usual.
    void FinishStereoRender() override;
    // Each eye's view is the camera's, its x translation moved by +separation/2 (left) and
    // -separation/2 (right); the projection is the camera's.
    void UpdateEyeMatrices() override;

    std::array<Matrix4x4f, 2> m_EyeView = {Matrix4x4f::identity, Matrix4x4f::identity};
    std::array<Matrix4x4f, 2> m_EyeProjection = {Matrix4x4f::identity, Matrix4x4f::identity};
};

// Renders each eye into a temporary texture of the screen's size, made the camera's target for
// the eye, and at the end of the frame draws the two side by side on the back buffer, the left
// eye on the left half.
class VRDeviceSplit final : public VRDeviceStereo
{
public:
    ~VRDeviceSplit() override;
    bool IsDevicePresent() const override { return m_Present; }
    int32_t GetDeviceType() const override { return kVRDeviceSplit; }
    // The textures of a frame that never reached its end go back to the pool.
    void PostLateUpdate() override { ReleaseEyeTextures(); }
    // Composites both eyes, then gives their textures back.
    void EndOfFrame() override;
    void SetEyeTarget(int32_t eye) override;
    // Only an eye drawn this frame is composited.
    void EndEyeRender(Camera& camera, int32_t eye) override;
    // The eye's texture of this frame; null before its first stereo render and after the frame.
    RenderTexture* GetEyeTexture(int32_t eye) const;

protected:
    // The stereo eyes, then a texture for each eye that has none yet.
    void UpdateEyeMatrices() override;
    // Mirroring copies eye 0's texture into eye 1's.
    void FinishStereoRender() override;

private:
    void ReleaseEyeTextures();

    std::array<int32_t, 2> m_EyeTextures = {0, 0};
    std::array<bool, 2> m_EyeDrawn = {false, false};
};

// The device of a type: the stereo and split devices, and the null device for every other one.
IVRDevice* CreateVRDevice(int32_t type);

// The size of the splash image's quad: (w, h, 1) / sqrt(w² + h² + 1), then 1 in z.
Vector3f VRSplashQuadSize(float width, float height);
