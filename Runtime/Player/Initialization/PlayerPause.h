#pragma once
// The player's pause and focus state as the shell and the VR device change it.

enum PlayerPauseState : int
{
    kPlayerRunning = 0,
    kPlayerPausedByVRDevice = 1,
    kPlayerPausedByApplication = 2,
};

// Ignored while the build settings are not loaded, for the current state, and for 1 over 2.
// States 0 and 2 with notify tell the pause-changed callbacks and the VR device.
void SetPlayerPause(int state, bool notify);
// The state as the VR device sees it (0 stays 0).
int GetPlayerPause();
// The stored state, written directly by the shutdown.
void SetPlayerPauseStateDirectly(int state);
void SetAudioPaused(int state);
// Sends "OnApplicationFocus" once the build settings are loaded and their engine version is
// newer than the first version that had the message.
void SetPlayerFocus(bool focused);
