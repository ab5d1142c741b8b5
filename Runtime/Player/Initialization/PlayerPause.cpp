/*
 * Keeps one process-wide pause state and turns its changes into side effects. A requested change
 * must first pass the early returns, so a refused one leaves the state, the audio and the clock
 * untouched. An accepted one adjusts audio, time, and the cursor or platform, is then stored, and
 * only after that is announced to callbacks and the VR device. Focus changes take a separate path
 * that neither reads nor writes the pause state.
 */
#include "Runtime/Player/Initialization/PlayerPause.h"

#include <optional>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Player/Initialization/PlayerInitialization.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/iOS/PlatformQueries.h"

namespace
{
int g_PauseState = kPlayerRunning;
// Decided on the first focus change of the process.
std::optional<bool> g_SendsFocusMessage;

// The answer is kept after the first call, so the build settings must be loaded by then;
// SetPlayerFocus checks that before it calls here.
bool SendsFocusMessage()
{
    if (!g_SendsFocusMessage)
        g_SendsFocusMessage = GetBuildSettings().GetNumericVersion() > VersionStringToNumber(kFirstFocusMessageVersion);
    return *g_SendsFocusMessage;
}
} // namespace

void SetPlayerPause(int state, bool notify)
{
    if (state == g_PauseState || (state == kPlayerPausedByVRDevice && g_PauseState == kPlayerPausedByApplication))
        return;
    if (!GetBuildSettingsPtr())
        return;
    // A state the VR device would alter is dropped whole, not applied in its altered form.
    if (AdjustPauseForVRDevice(state) != state)
        return;

    SetAudioPaused(state);
    if (TimeManager* time = GetTimeManagerPtr())
        time->MarkTimeInterrupted();
    ScreenManager* screen = GetScreenManagerPtr();
    if (state == kPlayerPausedByApplication && screen)
    {
        screen->SetMouseInsideWindow(false);
        screen->SetAllowCursorHide(false);
    }
    else if (state == kPlayerRunning)
    {
        PlatformPlayerResumed();
    }
    // Stored before the callbacks run, so a callback that reads the stored state or requests the
    // same one again already meets the new value.
    g_PauseState = state;

    if (state == kPlayerPausedByVRDevice || !notify)
        return;
    const bool paused = state == kPlayerPausedByApplication;
    GlobalCallbacks::Get().playerPauseChanged.Invoke(paused);
    if (IVRDevice* device = GetIVRDevice())
        device->SetPaused(paused);
}

int GetPlayerPause()
{
    return g_PauseState == kPlayerRunning ? kPlayerRunning : AdjustPauseForVRDevice(g_PauseState);
}

void SetPlayerPauseStateDirectly(int state)
{
    g_PauseState = state;
}

void SetAudioPaused(int state)
{
    bool paused = state != kPlayerRunning;
    // Only a resume asks the override, which can keep the sound paused while the player itself
    // runs.
    if (!paused)
        if (IAudioPauseOverride* override = GetAudioPauseOverride())
            paused = override->KeepsAudioPaused();
    if (IAudio* audio = GetIAudio())
        audio->SetPause(paused);
}

void SetPlayerFocus(bool focused)
{
    if (!GetBuildSettingsPtr())
        return;
    if (!focused)
        PlatformPlayerFocusLost();
    if (!SendsFocusMessage())
        return;
    MessageData data = MessageData::Bool(focused);
    SendMessageToAllGameObjects(kOnApplicationFocus, data);
}
