// The bridge's test assembly, and the round trip engine -> script -> engine through it.
#include <gtest/gtest.h>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace BridgeTestAssembly {

// The engine script class that collision messages carry.
class Collision : public sr::Object
{
    KV_CLASS(Collision, sr::Object)
};

// The body is empty, so the class can be found by its namespace and name but exposes no fields or
// methods through reflection.
KV_REFLECT(Collision, "KolviEngine", "Collision", kBridgeTestAssembly) {}

// Script code: it reaches the engine through the script API's internal-call slots only.
class Greeter : public KolviEngine::Object
{
    KV_CLASS(Greeter, KolviEngine::Object)
public:
    void Greet(sr::String* name)
    {
        // The local reference keeps the new string alive during the internal call, which is handed
        // only a bare pointer.
        sr::Ref<sr::String> text = sr::String::FromUtf8("Hello, " + name->ToUtf8());
        KolviEngine::InternalCalls::DebugLogHandler_Internal_Log(KolviEngine::LogType(kLogTypeLog), text.Get(), this);
    }
};

KV_REFLECT(Greeter, "Tests", "Greeter", kBridgeTestAssembly)
{
    // The test invokes the method by the text "Greet", so it has to be registered here under that
    // name.
    KV_M(Greet);
}

ScopedAssemblyManager::ScopedAssemblyManager()
{
    sr::RegisterAllClasses();
    SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
}

ScopedAssemblyManager::~ScopedAssemblyManager()
{
    // The slot is read again instead of keeping a pointer from the constructor, so an empty slot
    // leaves nothing to destroy.
    if (Object* manager = GetManagerAt(kAssemblyManagerSlot))
        Object::DestroySingle(manager);
}

BridgeTestEnvironment::BridgeTestEnvironment() : m_ObjectModel(&RegisterScriptingClasses)
{
}

void LoadBridgeTestAssemblies()
{
    // This needs the manager that ScopedAssemblyManager puts in its slot, so the environment must
    // exist before the call.
    GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kBridgeTestAssembly});
}

} // namespace BridgeTestAssembly

namespace {

TEST(ScriptingBridgeRoundTripTest, TheEngineCallsAScriptMethodThatLogsThroughAnInternalCall)
{
    // Declared first and so destroyed last, after the log capture, the pool and the twin reference
    // have gone.
    BridgeTestAssembly::BridgeTestEnvironment environment;
    RegisterAllInternalCalls();
    InstallScriptingTwinBridge();
    BridgeTestAssembly::LoadBridgeTestAssemblies();
    sr::PoolScope pool;
    LogCapture log;

    const sr::ClassInfo* greeterClass = GetAssemblyManager().FindClass("Tests", "Greeter");
    ASSERT_EQ(greeterClass, &BridgeTestAssembly::Greeter::Class());
    Kolvi::GameObject* engineObject = CreateObject<Kolvi::GameObject>(kMemBaseObject);
    // The test keeps its own reference to the twin, which is what allows reading the twin's
    // identifier after the engine object is destroyed.
    sr::Ref<sr::Object> twin = CreateScriptingTwin(*greeterClass, *engineObject);
    ASSERT_NE(twin.Get(), nullptr);
    EXPECT_EQ(engineObject->GetScriptingObject(), reinterpret_cast<ScriptingObjectPtr>(twin.Get()));
    EXPECT_EQ(static_cast<KolviEngine::Object*>(twin.Get())->m_InstanceID, engineObject->GetInstanceID());

    ScriptingInvocation invocation(twin.Get(), "Greet");
    invocation.arguments.AddString("engine");
    sr::Object* exception = nullptr;
    invocation.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(log.CountMessage("Hello, engine"), 1u);

    // The objects go while the twin bridge is still installed, because the engine clears the
    // identifier inside the twin through that bridge. Uninstalling first would leave nothing to
    // write the 0 checked next.
    DestroyAllLiveObjects();
    EXPECT_EQ(static_cast<KolviEngine::Object*>(twin.Get())->m_InstanceID, 0) << "the twin outlives its object as null";
    UninstallScriptingTwinBridge();
}

} // namespace
