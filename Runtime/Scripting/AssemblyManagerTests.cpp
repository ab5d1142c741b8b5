// The assembly manager as an engine manager: its awake (the unhandled-exception catcher, the log
// hook) and its stored form.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/UserScript.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "ScriptAPI/Core/Logging.h"
#include "Testing/LogCapture.h"

namespace {

// Counts the script side's registrations of its unhandled-exception catcher and can make one fail.
int g_CatcherRegistrations = 0;
bool g_FailCatcherRegistration = false;
// Counts before it throws, so a failed registration is counted like a successful one.
void ProbeCatcherRegistration()
{
    ++g_CatcherRegistrations;
    if (g_FailCatcherRegistration)
        sr::Throw<sr::InvalidOperationException>("catcher failed");
}

class AssemblyManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_CatcherRegistrations = 0;
        g_FailCatcherRegistration = false;
        // The probe is a static pointer that outlives the fixture. It has to be set before the
        // assemblies are loaded, as the awake makes the call, and TearDown clears it so that later
        // tests are not counted here.
        KolviEngine::UnhandledExceptionHandler::registrationProbe = &ProbeCatcherRegistration;
    }
    void TearDown() override { KolviEngine::UnhandledExceptionHandler::registrationProbe = nullptr; }

    BridgeTestAssembly::BridgeTestEnvironment environment;
    LogCapture log;
};

TEST_F(AssemblyManagerTest, TheAwakeCallsTheCatcherOnceAndOnlyLogsItsException)
{
    // Both rounds run in one environment, so the second load follows a complete first one. The
    // counter and the log are reset each time, or the first round's results would be added to the
    // second's.
    for (bool raise : {false, true})
    {
        g_CatcherRegistrations = 0;
        g_FailCatcherRegistration = raise;
        log.Clear();
        BridgeTestAssembly::LoadBridgeTestAssemblies();
        EXPECT_EQ(g_CatcherRegistrations, 1);
        size_t exceptions = 0;
        for (const CapturedLogMessage& entry : log.GetMessages())
            exceptions += entry.type == kLogTypeException;
        EXPECT_EQ(exceptions, raise ? 1u : 0u);
        EXPECT_EQ(log.CountMessage("InvalidOperationException: catcher failed"), raise ? 1u : 0u);
        EXPECT_NE(GetAssemblyManager().GetCommonClasses().int32, nullptr) << "the awake goes on after the exception";
        // The class table is built after the catcher call, so finding the code filed for Single
        // shows that the awake ran on past the exception to that step.
        EXPECT_EQ(GetAssemblyManager().ClassToClassID(GetAssemblyManager().GetCommonClasses().single), 100002);
    }
}

TEST_F(AssemblyManagerTest, AManagerReadFromItsStoredFormKnowsTheScriptsAndAssemblies)
{
    BridgeTestAssembly::LoadBridgeTestAssemblies();
    AssemblyManager& written = GetAssemblyManager();
    // Created after the assemblies are loaded, so the manager is there to list the script; the
    // size check after the read confirms that it was stored.
    UserScript* script = CreateObject<UserScript>(kMemBaseObject);
    script->Init("", "Greeter", "Tests", BridgeTestAssembly::kBridgeTestAssembly, false);

    TypeTree tree;
    GenerateTypeTree(written, tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "AssemblyManager");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    const TypeTreeCursor scripts = tree.Root().FindChildByPath("m_Scripts");
    EXPECT_STREQ(scripts.Type(), "set");
    EXPECT_STREQ(scripts.FindChildByPath("Array.data").Type(), "PPtr<UserScript>");
    EXPECT_STREQ(scripts.FindChildByPath("Array.data.m_PathID").Type(), "SInt64");
    const TypeTreeCursor names = tree.Root().FindChildByPath("m_AssemblyNames");
    EXPECT_STREQ(names.Type(), "vector");
    EXPECT_STREQ(names.FindChildByPath("Array.data").Type(), "string");

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(written, bytes, 0);
    // The first manager goes before the second is read, which leaves slot 5 empty for the second
    // to take when it wakes. The script survives this, since the set refers to it only by
    // identifier.
    Object::DestroySingle(&written);
    AssemblyManager* read = CreateObject<AssemblyManager>(kMemBaseObject);
    // Reading restores only the names and the script set. The images and class tables do not exist
    // until the awake below.
    ReadObjectFromMemory(*read, bytes, 0);
    EXPECT_EQ(read->GetAssemblyNames(),
              (std::vector<std::string>{"KolviEngine.dll", BridgeTestAssembly::kBridgeTestAssembly}));
    ASSERT_EQ(read->GetScripts().entries.size(), 1u);
    EXPECT_EQ(read->GetScripts().entries[0].GetInstanceID(), script->GetInstanceID());

    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(FindAssemblyManager(), read) << "a manager that wakes with slot 5 empty takes it";
    EXPECT_NE(read->FindClass("Tests", "Greeter"), nullptr) << "its awake opened the stored assemblies";
    // The stored names put the test assembly second, so its image has index 1, and looking that
    // image up must lead back to 1.
    EXPECT_EQ(read->GetAssemblyIndex(read->GetAssemblyImage(1)), 1);
    EXPECT_EQ(read->FindScriptByClassName("Greeter"), script);
    Object::DestroySingle(script);
}

} // namespace
