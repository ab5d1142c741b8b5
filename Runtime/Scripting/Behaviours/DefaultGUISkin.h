#pragma once
// The built-in skin "GameSkin/GameSkin.guiskin": a script behaviour asset of the script class
// GUISkin in the built-in resources, loaded on first request and remembered by instance ID, so a
// skin unloaded since is loaded again. Main thread only.
#include "Host/ScriptRuntime/Core/Object.h"

inline constexpr const char* kDefaultGUISkinResourceName = "GameSkin/GameSkin.guiskin";

// The skin's script object; null (after the built-in resources' own message) when it cannot be
// loaded or holds no script object.
sr::Object* GetDefaultGUISkin();
// Forgets the skin and a failed load with the script runtime they belong to.
void ForgetDefaultGUISkin();
