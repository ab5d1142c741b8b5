#pragma once
// The base of the tests' VR devices: present, in focus and never pausing; inactive, with no
// stereo pair and no values of its own, so that cameras keep theirs; it drops every hand-off.
// A test's device overrides what its test plays.
#include "Runtime/Player/Modules/ModuleInterfaces.h"

class VRDeviceDouble : public IVRDevice
{
public:
    void AfterFixedUpdate() override {}
    void PostLateUpdate() override {}
    void PostLateUpdateEnd() override {}
    void EndOfFrame() override {}
    void SetPaused(bool) override {}
    void ShowVRSplashScreen() override {}
    bool IsDevicePresent() const override { return true; }
    bool WantsSplashScreen() override { return false; }
    void IdleSleep() override {}
    bool IsPausedByDevice() override { return false; }
    bool HasFocus() override { return true; }

    bool IsActive() const override { return false; }
    bool IsStereoRenderingActive() const override { return false; }
    bool GetFieldOfView(float&) const override { return false; }
    bool GetAspect(float&) const override { return false; }
    bool GetEyeSeparation(float&) const override { return false; }
    bool GetEyeViewMatrix(const Camera&, int32_t, Matrix4x4f&) const override { return false; }
    bool GetEyeProjectionMatrix(const Camera&, int32_t, Matrix4x4f&) const override { return false; }
    bool GetCullingMatrices(const Camera&, Matrix4x4f&, Matrix4x4f&) const override { return false; }

    void BeginCameraRender(Camera&) override {}
    void SetActiveEye(Camera&, int32_t) override {}
    void EndEyeRender(Camera&, int32_t) override {}
    void EndCameraRender(Camera&) override {}
    void AfterDepthTexture(Camera&) override {}
    void SetBasePassViewMatrix(const Matrix4x4f&) override {}
    void SetForwardAmbient(const ColorRGBAf&) override {}
};
