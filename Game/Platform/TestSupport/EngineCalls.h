#pragma once
// Test support: the engine sides of every internal call, registered once as the player's start-up
// registers them, for tests that reach the engine through the script API without starting it
// (the web requests go through the engine's connections).
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace GamePlatform {

inline void RegisterEngineCallsOnce()
{
    static const bool registered = (RegisterAllInternalCalls(), true);
    (void)registered;
}

} // namespace GamePlatform
