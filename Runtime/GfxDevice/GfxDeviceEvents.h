#pragma once
// The device-event lists engine modules join (at most 64 functions each): the first for what
// drops data that holds device objects, the second for what rebuilds device copies. Modules join
// at start-up, before any device exists, so the lists live with the process rather than with a
// device; this build has no device event that runs them yet.
#include "Runtime/Core/Utilities/CallbackArray.h"

struct GfxDeviceEventCallbacks
{
    CallbackArray<void()> releaseDeviceData;
    CallbackArray<void()> rebuildDeviceData;
};

GfxDeviceEventCallbacks& GetGfxDeviceEventCallbacks();
