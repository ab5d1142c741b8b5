// The script GUI tests' probe behaviour, compiled once into the script API test executable.
#include "ScriptAPI/IMGUI/GUIProbeTestSupport.h"

namespace GUIProbeTesting {

std::function<void()> g_OnGUI;

void GUIProbe::OnGUI()
{
    if (g_OnGUI)
        g_OnGUI();
}

KV_REFLECT(GUIProbe, "Tests", "GUIProbe", kGUIProbeAssembly)
{
    KV_M(OnGUI);
}

} // namespace GUIProbeTesting
