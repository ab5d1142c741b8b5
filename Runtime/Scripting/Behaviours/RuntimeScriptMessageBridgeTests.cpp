// The script-message bridge the runtime serves: the values, searches and static calls the engine
// asks of it, checked on the script objects they make.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Behaviours/ScriptMessageBridge.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Testing/LogCapture.h"

namespace MessageBridgeScripts {

// Both the KV_REFLECT entries below and the fixture's LoadAssemblies call use this name, which
// ties the test classes to an assembly the fixture loads.
constexpr const char* kMessageBridgeTestAssembly = "MessageBridgeTestAssembly.dll";
// Shared by the whole process, so the fixture's constructor sets it back to 0; otherwise a count
// from one test would carry into the next.
int g_StaticCalls = 0;

// Supplies one method for each behaviour under test: an instance method with one parameter for
// searches by parameter count, a static one whose run can be counted, and a static one that
// raises.
class Announcer : public KolviEngine::UserBehaviour
{
    KV_CLASS(Announcer, KolviEngine::UserBehaviour)
public:
    void Announce(sr::Object*) {}
    static void Count() { ++g_StaticCalls; }
    static void Fail() { sr::Throw<sr::InvalidOperationException>("failed on purpose"); }
};

// Declares no methods, so a search that finds Announce here must have looked into the parent.
class QuietAnnouncer : public Announcer
{
    KV_CLASS(QuietAnnouncer, Announcer)
};

KV_REFLECT(Announcer, "Tests", "Announcer", kMessageBridgeTestAssembly)
{
    KV_M(Announce);
    KV_M(Count);
    KV_M(Fail);
}
KV_REFLECT(QuietAnnouncer, "Tests", "QuietAnnouncer", kMessageBridgeTestAssembly) {}

} // namespace MessageBridgeScripts

namespace {

namespace BridgeScripts = MessageBridgeScripts;

// A class handle is the address of the ClassInfo itself, so comparing two handles compares class
// identity.
ScriptingClassPtr ClassHandle(const sr::ClassInfo& scriptClass)
{
    return reinterpret_cast<ScriptingClassPtr>(&scriptClass);
}
sr::Object* AsScriptValue(ScriptingObjectPtr object)
{
    return reinterpret_cast<sr::Object*>(object);
}

class RuntimeScriptMessageBridgeTest : public ::testing::Test
{
protected:
    // Classes are registered before the assemblies that list them are loaded, and the bridge is
    // fetched only after the install, so m_Bridge is the one the runtime serves.
    RuntimeScriptMessageBridgeTest()
    {
        RegisterAllInternalCalls();
        sr::RegisterAllClasses();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, BridgeScripts::kMessageBridgeTestAssembly});
        InstallScriptMessageBridge();
        m_Bridge = GetScriptMessageBridge();
        BridgeScripts::g_StaticCalls = 0;
    }
    // The body runs before the members are destroyed, so the environment, the pool and the log
    // capture still exist while the bridge is uninstalled.
    ~RuntimeScriptMessageBridgeTest() override { UninstallScriptMessageBridge(); }

    // Members are built in this order and destroyed in reverse, so the environment outlives the
    // pool and the log capture.
    BridgeTestAssembly::BridgeTestEnvironment m_Environment;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
    ScriptMessageBridge* m_Bridge = nullptr;
};

TEST_F(RuntimeScriptMessageBridgeTest, NewValuesAreScriptObjectsTheCallerOwns)
{
    ASSERT_NE(m_Bridge, nullptr);
    // Five characters in seven UTF-8 bytes, two of them taking two bytes each. The literal is
    // split before the e because e is a hex digit and would otherwise join the last escape.
    const std::string text = "gr\xC3\xBC\xC3\x9F" "e";
    // The length passed is in bytes, 7 here; a count of characters would cut the text short.
    ScriptingObjectReference string(m_Bridge->NewString(text.data(), int32_t(text.size())));
    ASSERT_EQ(AsScriptValue(string.Get())->GetClass(), &sr::String::Class());
    EXPECT_EQ(static_cast<sr::String*>(AsScriptValue(string.Get()))->ToUtf8(), text);

    ScriptingObjectReference integer(m_Bridge->BoxInt32(-42));
    EXPECT_EQ(sr::Unbox<int32_t>(AsScriptValue(integer.Get())), -42);
    ScriptingObjectReference real(m_Bridge->BoxFloat(2.5f));
    EXPECT_EQ(sr::Unbox<float>(AsScriptValue(real.Get())), 2.5f);

    // The same four stores run on both arrays, and only the element class decides which values
    // stay.
    struct ArrayCase
    {
        const char* name;
        ScriptingObjectPtr array;
        const sr::ClassInfo* elementClass;
        // What a string and a boxed integer stored at 0 and 1 leave there.
        bool keepsString;
        bool keepsInteger;
    };
    ScriptingObjectReference objects(m_Bridge->NewObjectArray(3));
    ScriptingObjectReference strings(m_Bridge->NewStringArray(3));
    const ArrayCase cases[] = {
        {"objects", objects.Get(), &sr::Object::Class(), true, true},
        {"strings", strings.Get(), &sr::String::Class(), true, false},
    };
    for (const ArrayCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& array = *static_cast<sr::RefArray*>(AsScriptValue(c.array));
        ASSERT_EQ(array.Length(), 3u);
        EXPECT_EQ(&array.ElementClass(), c.elementClass);
        m_Bridge->SetArrayElement(c.array, 0, string.Get());
        m_Bridge->SetArrayElement(c.array, 1, integer.Get());
        // With a length of 3 the valid indices are 0 to 2, so 3 and -1 lie just outside at either
        // end. Both stores must be ignored, leaving the three slots as checked below.
        m_Bridge->SetArrayElement(c.array, 3, string.Get());
        m_Bridge->SetArrayElement(c.array, -1, string.Get());
        EXPECT_EQ(array.Slots()[0], c.keepsString ? AsScriptValue(string.Get()) : nullptr);
        EXPECT_EQ(array.Slots()[1], c.keepsInteger ? AsScriptValue(integer.Get()) : nullptr);
        EXPECT_EQ(array.Slots()[2], nullptr);
    }
    // A negative length gives null instead of an array.
    EXPECT_EQ(m_Bridge->NewObjectArray(-1), nullptr);
}

TEST_F(RuntimeScriptMessageBridgeTest, ClassesAndMethodsAreFoundAsTheEngineAsksForThem)
{
    EXPECT_EQ(m_Bridge->FindClass("KolviEngine.dll", "KolviEngine", "GameObject"), ClassHandle(KolviEngine::GameObject::Class()));
    EXPECT_EQ(m_Bridge->FindClass("Other.dll", "Tests", "Announcer"), ClassHandle(BridgeScripts::Announcer::Class()))
        << "the assembly name does not narrow the search";
    EXPECT_EQ(m_Bridge->FindClass("", "Tests", "Missing"), nullptr);
    EXPECT_EQ(m_Bridge->GetParentClass(ClassHandle(BridgeScripts::QuietAnnouncer::Class())), ClassHandle(BridgeScripts::Announcer::Class()));
    EXPECT_EQ(m_Bridge->GetParentClass(nullptr), nullptr);

    // Announce takes one parameter, so a count of 1 matches, -1 accepts whatever the method takes,
    // and 0 finds nothing.
    EXPECT_NE(m_Bridge->FindMethodInClass(ClassHandle(BridgeScripts::Announcer::Class()), "Announce", 1, kSearchAnyMethod), nullptr);
    EXPECT_NE(m_Bridge->FindMethodInClass(ClassHandle(BridgeScripts::Announcer::Class()), "Announce", -1, kSearchAnyMethod), nullptr);
    EXPECT_EQ(m_Bridge->FindMethodInClass(ClassHandle(BridgeScripts::Announcer::Class()), "Announce", 0, kSearchAnyMethod), nullptr);
    EXPECT_EQ(m_Bridge->FindMethodInClass(ClassHandle(BridgeScripts::QuietAnnouncer::Class()), "Announce", -1, kSearchAnyMethod),
              nullptr)
        << "a class's own methods only; the engine walks the parents itself";
}

TEST_F(RuntimeScriptMessageBridgeTest, StaticCallsReportWhetherTheyRaised)
{
    ScriptingMethodPtr count = m_Bridge->FindMethodInClass(ClassHandle(BridgeScripts::Announcer::Class()), "Count", 0, 0);
    ScriptingMethodPtr fail = m_Bridge->FindMethodInClass(ClassHandle(BridgeScripts::Announcer::Class()), "Fail", 0, 0);
    ASSERT_NE(count, nullptr);
    ASSERT_NE(fail, nullptr);
    EXPECT_TRUE(m_Bridge->InvokeStaticMethod(count));
    EXPECT_EQ(BridgeScripts::g_StaticCalls, 1);
    // The exception must not reach the engine as a C++ throw: the call returns false and the text
    // is left in the log, which the loop below searches for.
    EXPECT_FALSE(m_Bridge->InvokeStaticMethod(fail));
    bool logged = false;
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        logged |= message.message.find("failed on purpose") != std::string::npos;
    EXPECT_TRUE(logged) << "the bridge logs the exception";
    // A method that was not found can be passed on as null and counts as a failed call.
    EXPECT_FALSE(m_Bridge->InvokeStaticMethod(nullptr));
}

} // namespace
