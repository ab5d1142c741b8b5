// The shell's display-list update reaches the scripts: the screens that have a display become
// the script display list, and the update event follows with the next frame's callbacks.
#include <gtest/gtest.h>

#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Player/Screen/DisplayRenderingTable.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/PlatformCallbacks.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "ScriptAPI/Core/Display.h"
#include "Testing/FakeShell/FakeShell.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using KolviEngine::Display;

class ScriptDisplayListTest : public ::testing::Test
{
protected:
    ScriptDisplayListTest()
    {
        DeliverPlatformCallbacks(); // nothing an earlier test raised stays pending
        FakeShell::Get().Reset();
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        Display::ResetDisplayList();
    }
    ~ScriptDisplayListTest() override
    {
        Display::ResetDisplayList();
        DestroyAllLiveObjects();
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
        FakeShell::Get().Reset();
    }

    ObjectModelEnvironment m_Environment{&RegisterScriptingClasses};
    sr::PoolScope m_Pool;
    LogCapture m_Log;
};

TEST_F(ScriptDisplayListTest, TheScreensWithADisplayBecomeTheListAndTheEventFollowsWithTheFrame)
{
    int updates = 0;
    Display::add_onDisplaysUpdated(KolviEngine::DisplaysUpdatedDelegate::FromLambda([&updates] { ++updates; }));
    FakeShell::Get().SetDisplayCount(3);
    AppUpdateDisplayList(nullptr);

    const sr::Ref<sr::Array<sr::Ref<Display>>> displays = Display::get_displays();
    ASSERT_EQ(displays->Length(), 3u);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ((*displays)[uintptr_t(i)]->m_NativeDisplay, sr::IntPtr(reinterpret_cast<intptr_t>(ShellScreenAtIndex(i))));
    EXPECT_EQ(Display::get_main().Get(), (*displays)[0].Get());
    EXPECT_EQ(updates, 0);
    DeliverPlatformCallbacks();
    EXPECT_EQ(updates, 1);
}

TEST_F(ScriptDisplayListTest, WithoutAnAvailableScreenTheScriptsErrorIsLoggedAndTheMainDisplayStays)
{
    const sr::Ref<Display> main = Display::get_main();
    FakeShell::Get().SetDisplayAvailable(false);
    AppUpdateDisplayList(nullptr);
    EXPECT_EQ(Display::get_displays()->Length(), 0u);
    EXPECT_EQ(Display::get_main().Get(), main.Get());
    size_t raised = 0;
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        raised += message.type == kLogTypeException;
    EXPECT_EQ(raised, 1u);
}

} // namespace
