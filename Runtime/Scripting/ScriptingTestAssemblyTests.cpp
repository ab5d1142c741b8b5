// The bridge's test assembly, and the round trip engine -> script -> engine through it.
#include <gtest/gtest.h>

#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"

namespace BridgeTestAssembly {

// The engine script class that collision messages carry.
class Collision : public sr::Object
{
    KV_CLASS(Collision, sr::Object)
};

KV_REFLECT(Collision, "KolviEngine", "Collision", kBridgeTestAssembly) {}

void LoadBridgeTestAssemblies()
{
    sr::RegisterAllClasses();
    GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kBridgeTestAssembly});
}

} // namespace BridgeTestAssembly
