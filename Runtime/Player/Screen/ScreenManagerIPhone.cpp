/*
 * Keeps the requested rendering size apart from the one in use. A request is stored at once,
 * turned to fit the orientation, and becomes current when the shell next reports a screen with a
 * known orientation; a report of a new surface sets the current size directly. All of this sits in
 * the state the manager refers to, which must outlive the manager.
 */
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"

#include <utility>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/iOS/PlatformQueries.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
constinit IPhoneScreenState g_ScreenState;
RenderingSizeChangedHandler g_RenderingSizeChangedHandler = nullptr;

// While the idle timer runs the screen dims after this many seconds.
constexpr int32_t kIdleTimerSleepSeconds = 15;
constexpr int32_t kRefreshRate = 60;

bool IsPortrait(int32_t orientation)
{
    return orientation == kPortrait || orientation == kPortraitUpsideDown;
}

bool IsLandscape(int32_t orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

// The orientation that matches the size: a portrait code for a wide screen, or a landscape code
// for a tall one, turns by a quarter.
int32_t CorrectOrientationForSize(uint32_t width, uint32_t height, int32_t orientation)
{
    // 1136x640 turns code 1 into 3 and 2 into 4; 640x1136 turns 3 into 2 and 4 into 1. The two
    // turns do not undo each other: 1 becomes 3, and 3 becomes 2. A square size, code 0 and code 5
    // leave the code as it is.
    if (height < width && IsPortrait(orientation))
        return orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
    if (width < height && IsLandscape(orientation))
        return orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;
    return orientation;
}
} // namespace

IPhoneScreenState& GetIPhoneScreenState()
{
    return g_ScreenState;
}

void SetRenderingSizeChangedHandler(RenderingSizeChangedHandler handler)
{
    g_RenderingSizeChangedHandler = handler;
}

int32_t IPhoneScreenState::GetRequestedOrientation() const
{
    return IsAutorotationRequested() ? currentOrientation : requestedOrientation;
}

void IPhoneScreenState::GetRequestedRenderingSize(int32_t& width, int32_t& height) const
{
    width = requestedRenderingWidth > 0 ? requestedRenderingWidth : currentRenderingWidth;
    height = requestedRenderingHeight > 0 ? requestedRenderingHeight : currentRenderingHeight;
}

void IPhoneScreenState::OrientRequestedRenderingSize(int32_t orientation)
{
    // A side that was not requested has to keep its place; a swap would move the request to the
    // other axis.
    if (requestedRenderingWidth < 1 || requestedRenderingHeight < 1)
        return;
    const bool swap = (IsPortrait(orientation) && requestedRenderingHeight < requestedRenderingWidth) ||
                      (IsLandscape(orientation) && requestedRenderingWidth < requestedRenderingHeight);
    if (swap)
        std::swap(requestedRenderingWidth, requestedRenderingHeight);
}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullscreen, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    m_State.requestedRenderingWidth = width;
    m_State.requestedRenderingHeight = height;
    // Only this copy is turned; the base class keeps the request as asked. 640x1136 under
    // landscape becomes 1136x640 here.
    m_State.OrientRequestedRenderingSize(m_State.GetRequestedOrientation());
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return {m_State.currentRenderingWidth, m_State.currentRenderingHeight, kRefreshRate};
}

int32_t ScreenManagerIPhone::GetSleepTimeout() const
{
    return IsIdleTimerEnabled() ? kIdleTimerSleepSeconds : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout)
{
    // The number of seconds is not kept: after 300, GetSleepTimeout answers 15.
    SetIdleTimerEnabled(timeout != -1);
}

float ScreenManagerIPhone::GetDPI() const
{
    return ShellDeviceDpi();
}

void ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    ScreenManager::RequestOrientation(orientation);
    m_State.requestedOrientation = orientation;
    // Reads requestedOrientation, so it has to follow the assignment above. For code 5 the size is
    // matched to the current orientation.
    m_State.OrientRequestedRenderingSize(m_State.GetRequestedOrientation());
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    ConsolePrint("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

int32_t ScreenManagerIPhone::SetScreenSizeAndOrientation(int32_t width, int32_t height, int32_t orientation)
{
    m_State.screenWidth = width;
    m_State.screenHeight = height;
    m_State.currentOrientation = orientation;
    // The screen size and code 0 are already stored; the requests and the rendering size keep
    // their last values.
    if (orientation == kScreenOrientationUnknown)
        return kScreenOrientationUnknown;
    m_State.currentOrientation = CorrectOrientationForSize(uint32_t(width), uint32_t(height), orientation);
    // Has to run before the rendering size is taken from the request below, or a portrait request
    // would be used as it is on a landscape screen.
    m_State.OrientRequestedRenderingSize(m_State.currentOrientation);
    // A fixed request gives way to the orientation in use. Code 5 is kept, since overwriting it
    // would end automatic rotation.
    if (m_State.requestedOrientation != kAutoRotation)
        m_State.requestedOrientation = m_State.currentOrientation;
    m_State.currentRenderingWidth = m_State.requestedRenderingWidth > 0 ? m_State.requestedRenderingWidth : width;
    m_State.currentRenderingHeight = m_State.requestedRenderingHeight > 0 ? m_State.requestedRenderingHeight : height;
    return m_State.currentOrientation;
}

void ScreenManagerIPhone::SetCurrentRenderingSize(int32_t width, int32_t height)
{
    m_State.currentRenderingWidth = width;
    m_State.currentRenderingHeight = height;
    // Called after the store, so a handler that asks this manager for its size gets the new one.
    // An unchanged size is reported too.
    if (g_RenderingSizeChangedHandler)
        g_RenderingSizeChangedHandler(width, height);
}
