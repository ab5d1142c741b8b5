#pragma once
// The screen manager of this platform. The shell reports the screen size and orientation
// (AppSetScreenSize) and the size of the rendering surface (AppSurfaceRecreated); scripts ask
// for a rendering size and an orientation, which the shell reads back. These values live in
// IPhoneScreenState, process-wide, so that the shell's queries work with or without a manager.
#include <cstdint>

#include "Runtime/Player/Screen/ScreenManager.h"

struct IPhoneScreenState
{
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t currentRenderingWidth = 0;
    int32_t currentRenderingHeight = 0;
    int32_t requestedRenderingWidth = -1;
    int32_t requestedRenderingHeight = -1;
    int32_t currentOrientation = 0;
    int32_t requestedOrientation = 0;

    // The requested orientation, or the current one while automatic rotation is requested.
    int32_t GetRequestedOrientation() const;
    bool IsAutorotationRequested() const { return requestedOrientation == kAutoRotation; }
    // The requested rendering size, each value not above 0 replaced by the current one.
    void GetRequestedRenderingSize(int32_t& width, int32_t& height) const;
    // Swaps the requested rendering size to match a portrait or landscape orientation.
    void OrientRequestedRenderingSize(int32_t orientation);
};

// The process-wide values.
IPhoneScreenState& GetIPhoneScreenState();

// Told when the rendering surface changed size, so that cameras can follow; installed by the
// camera module while it exists (null: nobody listens).
using RenderingSizeChangedHandler = void (*)(int32_t width, int32_t height);
void SetRenderingSizeChangedHandler(RenderingSizeChangedHandler handler);

class ScreenManagerIPhone : public ScreenManager
{
public:
    // Works on the process-wide values unless given others (tests).
    explicit ScreenManagerIPhone(IPhoneScreenState& state = GetIPhoneScreenState()) : m_State(state) {}

    void RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate) override;
    bool SetResolutionImmediate(int32_t, int32_t, bool, int32_t) override { return true; }
    // The rendering size at 60 Hz.
    ScreenResolution GetCurrentResolution() const override;
    // 15 seconds while the idle timer is enabled, else -1.
    int32_t GetSleepTimeout() const override;
    // -1 keeps the screen on (the idle timer disabled); any other value enables the timer.
    void SetSleepTimeout(int32_t timeout) override;
    int32_t GetWidth() const override { return m_State.currentRenderingWidth; }
    int32_t GetHeight() const override { return m_State.currentRenderingHeight; }
    float GetDPI() const override;
    void RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() const override { return m_State.currentOrientation; }
    // The shell owns the orientation: prints one line and changes nothing.
    void SetScreenOrientation(int32_t orientation) override;

    // From AppSetScreenSize: stores the screen, corrects an orientation code that contradicts
    // the size, and returns the orientation the engine uses.
    int32_t SetScreenSizeAndOrientation(int32_t width, int32_t height, int32_t orientation);
    // From AppSurfaceRecreated: the size of the new rendering surface.
    void SetCurrentRenderingSize(int32_t width, int32_t height);

    IPhoneScreenState& GetState() { return m_State; }
    const IPhoneScreenState& GetState() const { return m_State; }

private:
    IPhoneScreenState& m_State;
};
