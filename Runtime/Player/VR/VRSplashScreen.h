#pragma once
// The headset's splash: a textured quad in front of its own camera, shown while the first scene
// loads behind it. It shows for at least its duration even when the scene is ready sooner; then
// the quad is hidden, the scene may activate, and once it has the splash ends. The device owns it
// and the VR module advances it once a frame. Main thread.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

class AsyncOperation;
class VRDevice;

class VRSplashScreen
{
public:
    // Creates the splash camera (cleared once), activates the device and places the root object
    // at the position in front of the camera with the scale.
    VRSplashScreen(VRDevice& device, bool loadAsynchronously, const Vector3f& position, double durationSeconds,
                   float scale);
    ~VRSplashScreen();
    VRSplashScreen(const VRSplashScreen&) = delete;
    VRSplashScreen& operator=(const VRSplashScreen&) = delete;

    // One frame of the splash; false once it has ended (the device then frees it), and from then
    // on.
    bool Update();

    // Instance identifiers of the splash's objects; 0 once the splash has let go of them.
    int32_t GetCameraObject() const { return m_CameraObject; }
    int32_t GetRootObject() const { return m_RootObject; }
    int32_t GetQuadObject() const { return m_QuadObject; }
    bool IsStarted() const { return m_Started; }
    bool IsInFirstPhase() const { return m_FirstPhase; }
    bool HasEnded() const { return m_Ended; }

private:
    void BuildImageQuad();
    // Lets go of the camera and root objects: the first scene's load has replaced the world.
    void ForgetObjects();

    VRDevice& m_Device;
    int32_t m_CameraObject = 0;
    int32_t m_RootObject = 0;
    int32_t m_QuadObject = 0;
    // The quad's own mesh and material, destroyed with the splash.
    int32_t m_QuadMesh = 0;
    int32_t m_QuadMaterial = 0;
    AsyncOperation* m_LoadOperation = nullptr;
    bool m_Started = false;
    bool m_FirstPhase = true;
    bool m_Ended = false;
    bool m_LoadAsynchronously;
    double m_StartTime = 0.0;
    double m_Duration;
};

// What the splash shows by default: the first scene loads asynchronously behind it for 4.5 s,
// centred, unscaled.
constexpr double kVRSplashDurationSeconds = 4.5;

// How the splash loads the first scene: asynchronously (the operation, held by the caller) or
// synchronously (null). Null restores the player's first-scene load.
using VRSplashSceneLoader = AsyncOperation* (*)(bool asynchronous);
void SetVRSplashSceneLoader(VRSplashSceneLoader loader);
