/*
 * Holds a resolution request until it is applied: four values, each -1 while not asked for, are
 * completed from the current state, handed to the platform's virtual and then cleared. Orientation
 * bits and cursor flags are stored here too, with their effect passed on to the shell or a
 * platform hook. The free functions own the single instance, which must be created before
 * GetScreenManager is called.
 */
#include "Runtime/Player/Screen/ScreenManager.h"

#include <memory>

#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"

namespace
{
std::unique_ptr<ScreenManager> g_ScreenManager;
}

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullscreen = fullscreen;
    m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::CompleteRequest(int32_t& width, int32_t& height, bool& fullscreen, int32_t& refreshRate) const
{
    // Each value falls back on its own, so a script can change the width and keep the height. A
    // requested 0 counts as a value, not as missing.
    width = m_RequestedWidth == kNotRequested ? GetWidth() : m_RequestedWidth;
    height = m_RequestedHeight == kNotRequested ? GetHeight() : m_RequestedHeight;
    fullscreen = m_RequestedFullscreen == kNotRequested ? IsFullscreen() : m_RequestedFullscreen != 0;
    refreshRate = m_RequestedRefreshRate == kNotRequested ? GetCurrentResolution().refreshRate : m_RequestedRefreshRate;
}

bool ScreenManager::ApplyPendingResolution()
{
    if (m_RequestedWidth == kNotRequested && m_RequestedHeight == kNotRequested &&
        m_RequestedFullscreen == kNotRequested && m_RequestedRefreshRate == kNotRequested)
        return false;
    int32_t width, height, refreshRate;
    bool fullscreen;
    CompleteRequest(width, height, fullscreen, refreshRate);
    SetResolutionImmediate(width, height, fullscreen, refreshRate);
    // Cleared whatever the call above returned, so the next call finds nothing pending.
    m_RequestedWidth = m_RequestedHeight = m_RequestedFullscreen = m_RequestedRefreshRate = kNotRequested;
    return true;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, bool, int32_t)
{
    return false;
}

ScreenResolution ScreenManager::GetCurrentResolution() const
{
    return {GetWidth(), GetHeight(), 0};
}

void ScreenManager::SetMouseInsideWindow(bool inside)
{
    m_MouseInsideWindow = inside;
    // Mode 1 releases the lock; any other mode takes it where the platform can lock.
    ApplyCursorLock(CursorLockPossible() && GetCursorLockMode() != 1);
}

void ScreenManager::ReapplyResolutionRequest()
{
    int32_t width, height, refreshRate;
    bool fullscreen;
    CompleteRequest(width, height, fullscreen, refreshRate);
    // Goes through the virtual, so the platform records the completed values as well. With nothing
    // requested, the current state becomes the request.
    RequestResolution(width, height, fullscreen ? 1 : 0, refreshRate);
}

void ScreenManager::SetOrientationEnabled(int32_t orientationBits, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= orientationBits;
    else
        m_EnabledOrientations &= ~orientationBits;
    ShellAttemptAutorotation();
}

bool ScreenManager::IsOrientationEnabled(int32_t orientation) const
{
    if (orientation < kPortrait || orientation > kLandscapeRight)
        return false;
    // Code 3 tests 1 << 2 = 4. The range check keeps code 0 from a negative shift and code 5 from
    // testing a bit without an orientation.
    return (m_EnabledOrientations & (1 << (orientation - 1))) != 0;
}

void ScreenManager::SetAllowCursorHide(bool allow)
{
    m_AllowCursorHide = allow;
    if (!allow)
        ApplyCursorHidden(false);
}

void CreateScreenManager()
{
    // The new manager is built before the old one is destroyed. The screen values live in the
    // process-wide state, so they carry over.
    g_ScreenManager = std::make_unique<ScreenManagerIPhone>();
}

void DestroyScreenManager()
{
    g_ScreenManager.reset();
}

ScreenManager& GetScreenManager()
{
    return *g_ScreenManager;
}

ScreenManager* GetScreenManagerPtr()
{
    return g_ScreenManager.get();
}

void ReapplyScreenResolutionRequest()
{
    if (g_ScreenManager)
        g_ScreenManager->ReapplyResolutionRequest();
}
