#pragma once
// The engine's view of the screen: its size and refresh rate, the pending resolution request of
// scripts, the screen orientation and the orientations autorotation may use, the sleep timeout
// and the cursor state. ScreenManager holds what does not depend on the platform; the platform's
// subclass answers the size, the orientation and the device queries. One process-wide instance
// exists between CreateScreenManager and DestroyScreenManager.
#include <cstdint>
#include <vector>

struct ScreenResolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;

    constexpr bool operator==(const ScreenResolution&) const = default;
};

// Orientation codes: 1 and 2 portrait, 3 and 4 landscape, 5 automatic rotation, 0 unknown.
enum ScreenOrientation : int32_t
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the enabled-orientation mask: bit (orientation - 1).
enum EnabledOrientation : int32_t
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

class ScreenManager
{
public:
    static constexpr int32_t kNotRequested = -1;

    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    // "KolviEngine.Screen::SetResolution": stores the request; it takes effect at the end of the
    // frame (ApplyPendingResolution). Each value may be kNotRequested; fullscreen is 1 or 0.
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate);
    // Applies a pending request, each value not requested taken from the current state; false
    // when nothing was requested.
    bool ApplyPendingResolution();
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t refreshRate);
    virtual void SetActiveDisplay(int32_t) {}
    virtual std::vector<ScreenResolution> GetResolutions() const { return {}; }
    virtual ScreenResolution GetDisplayResolution() const { return GetCurrentResolution(); }
    // "KolviEngine.Screen::get_currentResolution".
    virtual ScreenResolution GetCurrentResolution() const;
    virtual bool CursorLockPossible() const { return true; }
    virtual void ApplyCursorLock(bool) {}
    virtual int32_t GetCursorLockMode() const { return 0; }
    virtual void ApplyCursorHidden(bool) {}
    // In seconds; -1 when the screen never dims.
    virtual int32_t GetSleepTimeout() const { return -1; }
    // "KolviEngine.Screen::set_sleepTimeout".
    virtual void SetSleepTimeout(int32_t) {}
    bool GetMouseInsideWindow() const { return m_MouseInsideWindow; }
    // Stores the flag and applies the cursor lock that follows from it.
    void SetMouseInsideWindow(bool inside);
    // "KolviEngine.Screen::get_width" and "get_height": the rendering size.
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    // Requests the pending resolution again, each missing value taken from the current state;
    // the request stays pending.
    void ReapplyResolutionRequest();
    // "KolviEngine.Screen::get_dpi"; 0 when unknown.
    virtual float GetDPI() const { return 0; }
    bool IsFullscreen() const { return m_Fullscreen; }
    virtual bool IsStereoscopic() const { return false; }
    virtual void RequestOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    virtual int32_t GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    // Sets or clears the mask bits, then lets the shell rotate to an allowed orientation.
    void SetOrientationEnabled(int32_t orientationBits, bool enabled);
    bool IsOrientationEnabled(int32_t orientation) const;
    int32_t GetEnabledOrientations() const { return m_EnabledOrientations; }

    bool GetAllowCursorHide() const { return m_AllowCursorHide; }
    // Refusing to hide the cursor shows it.
    void SetAllowCursorHide(bool allow);

    // The pending request; kNotRequested for a value not requested.
    int32_t GetRequestedWidth() const { return m_RequestedWidth; }
    int32_t GetRequestedHeight() const { return m_RequestedHeight; }
    int32_t GetRequestedFullscreen() const { return m_RequestedFullscreen; }
    int32_t GetRequestedRefreshRate() const { return m_RequestedRefreshRate; }

private:
    // The request with each missing value filled from the current state.
    void CompleteRequest(int32_t& width, int32_t& height, bool& fullscreen, int32_t& refreshRate) const;

    int32_t m_RequestedWidth = kNotRequested;
    int32_t m_RequestedHeight = kNotRequested;
    int32_t m_RequestedFullscreen = kNotRequested;
    int32_t m_RequestedRefreshRate = kNotRequested;
    bool m_AllowCursorHide = true;
    bool m_MouseInsideWindow = false;
    bool m_Fullscreen = false;
    int32_t m_EnabledOrientations = 0;
    int32_t m_ScreenOrientation = kPortrait;
};

// Creates the platform's screen manager (ScreenManagerIPhone); replaces any previous one.
void CreateScreenManager();
void DestroyScreenManager();
// The instance; only between CreateScreenManager and DestroyScreenManager.
ScreenManager& GetScreenManager();
// Null when none exists.
ScreenManager* GetScreenManagerPtr();
// Requests the pending, else the current, resolution again when a screen manager exists: the
// quality settings' target for changes that need a new screen set-up.
void ReapplyScreenResolutionRequest();
