#pragma once
// The one OnGUI behaviour the script GUI's tests put on a game object: each pass runs whatever
// the test hands it.
#include <functional>

#include "ScriptAPI/ScriptTypes.h"

namespace GUIProbeTesting {

constexpr const char* kGUIProbeAssembly = "GUIProbeTests.dll";

// What the probe's OnGUI does in the current pass; tests clear it when they end.
extern std::function<void()> g_OnGUI;

class GUIProbe : public KolviEngine::UserBehaviour
{
    KV_CLASS(GUIProbe, KolviEngine::UserBehaviour)
public:
    void OnGUI();
};

} // namespace GUIProbeTesting
