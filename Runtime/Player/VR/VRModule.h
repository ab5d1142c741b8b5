#pragma once
// The VR module: owns the current VR device. It creates the configured device before the
// graphics device is created, starts it once graphics are initialised, shuts it down at the
// start of the player's shutdown, switches device types on request at the next frame, and pauses
// the player while the device is not in use. Main thread.
#include <cstdint>

class IVRDevice;

// Registers the module's engine callbacks (graphics start, quit, audio configuration, the end of
// a scene's wake-up), the loop's VR frame hook and the device's switch and refresh handlers; a
// second call does nothing.
void InitializeVRModule();
// Destroys the device and removes what InitializeVRModule installed.
void CleanupVRModule();

// Replaces the current device with a new one of the type; a device that fails to initialise is
// logged and replaced by the null device. Types other than stereo and split make the null device.
void CreateCurrentVRDevice(int32_t type);
// Waits until the renderer no longer uses the current device, then destroys it.
void DestroyVRDevice();

// Once a frame, before the graphics device is asked whether a frame can begin: the device's own
// pause, a pending switch, a pending refresh, then the device's splash.
void VRFrameHook();
void RequestVRDeviceChange(int32_t type);
void RequestVRDeviceReload();
// Applies a pending change while the player runs and a real graphics device exists.
void ApplyPendingVRDeviceChange();
// A scene load operation's end: 0 refreshes the device, 3 deactivates it, 2 and 4 re-check the
// configured type (and re-create a supported headset that is not present); other modes do nothing.
void VRSceneLoaded(int32_t loadMode);

bool IsVRDeviceChangePending();

// The device made for a type; null restores the product factory (CreateVRDevice).
using VRDeviceFactory = IVRDevice* (*)(int32_t type);
void SetVRDeviceFactory(VRDeviceFactory factory);
