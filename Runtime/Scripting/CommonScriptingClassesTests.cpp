// The callback registry, the common classes, the class codes and the routines beside the bindings.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Bindings/BindingRoutines.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/SetupCoroutine.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Records.h"
#include "Testing/LogCapture.h"

namespace {

// Loads the test assemblies anew for each test. The members are constructed before SetUp runs, so
// the log capture already listens during that load and holds the messages of the build it causes.
class CommonScriptingClassesTest : public ::testing::Test
{
protected:
    void SetUp() override { BridgeTestAssembly::LoadBridgeTestAssemblies(); }
    BridgeTestAssembly::BridgeTestEnvironment environment;
    LogCapture log;
};

TEST_F(CommonScriptingClassesTest, EveryLoggedEntryIsAClassOrMethodOfTheScriptAPI)
{
    // Covers the lookups made during SetUp's load, for the registry as well as for the common
    // class table.
    for (const CapturedLogMessage& message : log.GetMessages())
        EXPECT_EQ(message.message.find("Unable to find"), std::string::npos) << message.message;
    const ManagedCallbackRegistry& registry = GetManagedCallbackRegistry();
    // The classes are compared by address, so a class of the same name from another place would
    // not pass.
    EXPECT_EQ(registry.hostData, &KolviEngine::HostData::Class());
    EXPECT_EQ(registry.hideInInspector, &KolviEngine::HideInInspector::Class());
    EXPECT_EQ(registry.bitStream, &KolviEngine::BitStream::Class());
    EXPECT_EQ(registry.asyncOperation, &KolviEngine::AsyncOperation::Class());
    EXPECT_EQ(registry.object, &KolviEngine::Object::Class());
    EXPECT_EQ(registry.userBehaviour, &KolviEngine::UserBehaviour::Class());
    EXPECT_EQ(registry.waitForSeconds, &KolviEngine::WaitForSeconds::Class());
    EXPECT_EQ(registry.waitForEndOfFrame, &KolviEngine::WaitForEndOfFrame::Class());
    EXPECT_EQ(registry.waitForFixedUpdate, &KolviEngine::WaitForFixedUpdate::Class());
    EXPECT_EQ(registry.coroutine, &KolviEngine::Coroutine::Class());
    EXPECT_EQ(registry.kolviException, &KolviEngine::KolviException::Class());
    EXPECT_EQ(registry.rpc, &KolviEngine::RPC::Class());
    EXPECT_EQ(registry.serializeField, &KolviEngine::SerializeField::Class());
    EXPECT_EQ(registry.serializePrivateVariables, &KolviEngine::SerializePrivateVariables::Class());
    EXPECT_EQ(registry.formerlySerializedAsAttribute, &KolviEngine::FormerlySerializedAsAttribute::Class());
    EXPECT_EQ(registry.iSerializationCallbackReceiver, &KolviEngine::ISerializationCallbackReceiver::Class());
    EXPECT_EQ(registry.setupCoroutine, &KolviEngine::SetupCoroutine::Class());
    // The methods are compared by name, which catches an entry of the list whose field and method
    // name do not belong together.
    const std::pair<const sr::MethodInfo*, const char*> methods[] = {
        {registry.invokeMember, "InvokeMember"},
        {registry.invokeMoveNext, "InvokeMoveNext"},
        {registry.onBeforeSerialize, "OnBeforeSerialize"},
        {registry.onAfterDeserialize, "OnAfterDeserialize"},
        {registry.sendReapplyDrivenProperties, "SendReapplyDrivenProperties"},
        {registry.doSendMouseEvents, "DoSendMouseEvents"},
        {registry.setMouseMoved, "SetMouseMoved"},
    };
    for (const auto& [method, name] : methods)
    {
        // Has to stop the test here, because the next check reads the name through the pointer.
        ASSERT_NE(method, nullptr) << name;
        EXPECT_STREQ(method->name, name);
    }
    // Holds because no build happens between the two calls; a build would put a new record in
    // place.
    EXPECT_EQ(&GetManagedCallbackRegistry(), &registry) << "asking again gives the same record";
}

TEST_F(CommonScriptingClassesTest, AClassTheLoadedAssembliesLackIsLoggedOnceAndLeftEmpty)
{
    // Starts after SetUp's load, so the counts below cover just the load that leaves the engine
    // assembly out.
    LogCapture withoutEngine;
    GetAssemblyManager().LoadAssemblies({BridgeTestAssembly::kBridgeTestAssembly});
    // SetUp's load has already created the registry and registered its rebuild. This load
    // therefore builds it once, through the callback, and the later read inside the build finds it
    // ready: one lookup, one message.
    EXPECT_EQ(withoutEngine.CountMessage("Unable to find type [KolviEngine.dll]KolviEngine.WaitForSeconds"), 1u);
    EXPECT_EQ(GetManagedCallbackRegistry().waitForSeconds, nullptr);
    EXPECT_EQ(withoutEngine.CountMessage("Unable to find type [KolviEngine.dll]KolviEngine.Animator"), 0u)
        << "silent lookups log nothing";
    // The registry is fetched again after this load, since the record read above has been
    // replaced.
    BridgeTestAssembly::LoadBridgeTestAssemblies();
    EXPECT_EQ(GetManagedCallbackRegistry().waitForSeconds, &KolviEngine::WaitForSeconds::Class())
        << "building the common classes again rebuilds the registry";
}

TEST_F(CommonScriptingClassesTest, ACallbackRegisteredBeforeTheBuildRunsOncePerBuild)
{
    // Static because the callback is a plain function pointer, for which a lambda may not capture
    // anything. Nothing here unregisters the callback, so later builds still call it and the
    // counter has to outlive the test.
    static int buildCount = 0;
    // The initialiser above runs once per process, so a repeated run needs the count set back
    // here.
    buildCount = 0;
    RegisterScriptingCacheCallbacks([] { ++buildCount; }, [] {});
    // A table of the test's own: the build fills whichever table it is given, and the callbacks
    // run all the same.
    CommonScriptingClassTable table;
    BuildCommonScriptingClasses(table);
    EXPECT_EQ(buildCount, 1);
    EXPECT_EQ(table.engineImage, KolviEngine::Object::Class().image);
    EXPECT_EQ(table.single, &sr::ClassOf<float>());
    EXPECT_EQ(table.singleArray, &sr::GetArrayClass(sr::ClassOf<float>()));
    EXPECT_NE(table.iEnumeratorMoveNext, nullptr);
}

TEST_F(CommonScriptingClassesTest, ClassToClassIDGivesTheMessageArgumentCodes)
{
    const AssemblyManager& manager = GetAssemblyManager();
    const struct
    {
        const sr::ClassInfo* scriptClass;
        // The string class and null both expect -1, so a caller cannot tell a null class from one
        // like string by the code alone.
        int32_t expected;
    } cases[] = {
        {manager.GetCommonClasses().single, 100002},
        {manager.GetCommonClasses().int32, 100000},
        {manager.GetCommonClasses().boolean, 100001},
        {manager.FindClass("KolviEngine", "Collision"), 100004},
        {manager.GetCommonClasses().string, -1},
        {nullptr, -1},
    };
    for (const auto& c : cases)
    {
        // A failed lookup would hand null to ClassToClassID and show up as a wrong code of -1;
        // this check reports the real cause instead.
        if (c.expected == 100004)
        {
            ASSERT_NE(c.scriptClass, nullptr) << "the test assembly's Collision is found";
        }
        EXPECT_EQ(manager.ClassToClassID(c.scriptClass), c.expected)
            << (c.scriptClass ? c.scriptClass->name : "null");
    }
}

TEST(BindingRoutinesTest, ToColor32ClampsAndRoundsEachChannel)
{
    // The first channel is clamped up to 0 and the last down to 1, which gives 255. The second is
    // 0.5 * 255 = 127.5 and rounds to 128, where cutting off the fraction would give 127.
    EXPECT_EQ(ToColor32(ColorRGBAf(-0.5f, 0.5f, 1.0f, 2.0f)), ColorRGBA32(0, 128, 255, 255));
}

TEST(BindingRoutinesTest, FloatToHalfFlushesTinyValuesAndSaturatesLargeOnes)
{
    const struct
    {
        float value;
        // A half has a sign bit, five exponent bits with a bias of 15 and ten fraction bits, so
        // 1.0 is 15 << 10 = 0x3C00. 65536 lies above the largest finite half, 65504, and becomes
        // infinity; negative zero keeps its sign bit; 1e-10 is below the smallest subnormal, about
        // 6e-8, and becomes zero.
        uint16_t half;
    } cases[] = {{1.0f, 0x3C00}, {65536.0f, 0x7C00}, {-0.0f, 0x8000}, {1e-10f, 0x0000}};
    for (const auto& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;
}

TEST(BindingRoutinesTest, ToScriptingStringArrayKeepsTheOrderAndTheBytes)
{
    sr::PoolScope pool;
    // The last string ends in a character of two UTF-8 bytes, so the test also covers text outside
    // ASCII on the way into a script string and back.
    auto array = ToScriptingStringArray({"first", "", "dritte \xC3\xA4"});
    ASSERT_EQ(array->Length(), 3u);
    EXPECT_EQ((*array)[0]->ToUtf8(), "first");
    EXPECT_EQ((*array)[1]->ToUtf8(), "");
    EXPECT_EQ((*array)[2]->ToUtf8(), "dritte \xC3\xA4");
    // An empty list gives an array of length zero, not null, so callers can read the length
    // unchecked.
    EXPECT_EQ(ToScriptingStringArray({})->Length(), 0u);
}

TEST_F(CommonScriptingClassesTest, EveryUnloadOfTheSceneManagerReachesTheScriptsSceneEventOnce)
{
    using KolviEngine::SceneManagement::Scene;
    using KolviEngine::SceneManagement::SceneManager;
    using KolviEngine::SceneManagement::SceneUnloadedDelegate;
    // The registry accepts any parameter count, while this lookup asks for exactly one parameter
    // and skips instance methods. Both must arrive at the same method.
    EXPECT_EQ(GetManagedCallbackRegistry().sceneUnloaded,
              sr::FindMethod(&SceneManager::Class(), "Internal_SceneUnloaded", 1, sr::kFindSkipInstance));
    std::vector<int32_t> unloaded;
    // The delegate is kept in a variable because the same one is needed to remove it. It refers to
    // the vector above, so it must be removed before the test returns.
    const sr::Ref<SceneUnloadedDelegate> handler =
        SceneUnloadedDelegate::FromLambda([&unloaded](Scene scene) { unloaded.push_back(scene.m_Handle); });
    SceneManager::add_sceneUnloaded(handler);
    InstallScriptMessageBridge();
    InstallScriptMessageBridge(); // installing again forwards each unload once still
    GlobalCallbacks::Get().sceneUnloaded.Invoke(-42);
    GlobalCallbacks::Get().sceneUnloaded.Invoke(-44);
    UninstallScriptMessageBridge();
    // The handler is still subscribed here, but without the bridge nothing carries -46 to the
    // scripts.
    GlobalCallbacks::Get().sceneUnloaded.Invoke(-46);
    // The opposite case: the bridge is back and the handler is removed, so -48 finds no listener.
    // Together the two show that delivery needs both.
    InstallScriptMessageBridge();
    SceneManager::remove_sceneUnloaded(handler);
    GlobalCallbacks::Get().sceneUnloaded.Invoke(-48);
    UninstallScriptMessageBridge();
    EXPECT_EQ(unloaded, (std::vector<int32_t>{-42, -44})) << "nothing once the bridge or the handler is gone";
    EXPECT_EQ(log.CountMessage("Unable to find method Internal_SceneUnloaded"), 0u);
}

} // namespace
