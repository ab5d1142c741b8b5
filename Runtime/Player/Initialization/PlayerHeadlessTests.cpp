// The player from start to quit, headless on the OpenGL ES device with its own context, in the
// shell's order of entry points, on a fresh copy of the generated demo bundle and fresh
// preferences.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Initialization/RuntimeInitialize.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Scripting/Behaviours/DefaultGUISkin.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr int32_t kRenderedFrames = 60;
constexpr int32_t kBatchFrames = 60;
// The new-and-delete label: the test process's own containers live there when the operators
// are replaced.
constexpr MemoryLabel kNewDeleteLabel = 8;

// The live allocations of one allocator the memory manager routes labels to. The test process's
// own new and delete go through one of them unless a sanitizer replaced the operators; that
// allocator is marked.
struct AllocatorLiveCount
{
    std::string name;
    int32_t allocations;
    bool servesGlobalNew;
};

// Set in the fresh process that runs the test's body.
constexpr const char* kFreshProcessVariable = "KOLVI_HEADLESS_FRESH_PROCESS";

// Live allocations per allocator at the runtime's start and end.
std::vector<AllocatorLiveCount> g_AtStart;
std::vector<AllocatorLiveCount> g_AtEnd;

void RecordLiveAllocations(bool starting)
{
    MemoryManager& manager = GetMemoryManager();
    const BaseAllocator* newDelete = manager.GetAllocator(kNewDeleteLabel);
    const int32_t before = newDelete->GetNumberOfAllocations();
    int* probe = new int(0);
    const bool servesGlobalNew = newDelete->GetNumberOfAllocations() != before;
    delete probe;
    std::vector<AllocatorLiveCount>& counts = starting ? g_AtStart : g_AtEnd;
    for (int i = 0; i < manager.GetRegisteredAllocatorCount(); ++i)
    {
        const BaseAllocator* allocator = manager.GetRegisteredAllocator(i);
        counts.push_back({allocator->GetName(), allocator->GetNumberOfAllocations(),
                          servesGlobalNew && allocator == newDelete});
    }
}

std::vector<std::string> ExpectedShellCalls()
{
    // The demo's player settings allow the two landscape orientations: each one enabled asks the
    // shell to rotate.
    // The recording shell gives no OpenGL ES context: the device asks for one, then renders on its own.
    std::vector<std::string> calls = {"ShellAttemptAutorotation", "ShellAttemptAutorotation",
                                      "ShellInitMainDisplayRendering", "ShellGfxInited", "ShellStartSensors"};
    for (int32_t frame = 0; frame < kRenderedFrames; ++frame)
        calls.insert(calls.end(),
                     {"ShellReadMotion", "ShellPollGameControllers", "ShellStartFrameRendering", "ShellPresent"});
    calls.push_back("ShellQuit");
    return calls;
}

// The shell's actions; its queries (selected interface, displays, orientation, density, contexts) are
// answered wherever the engine needs them.
std::vector<std::string> RecordedShellActions()
{
    std::vector<std::string> actions;
    for (const std::string& name : FakeShell::Get().GetCallNames())
        if (name.rfind("Shell", 0) == 0 && name != "ShellDisplayCount" && name != "ShellDisplayAvailable" &&
            name != "ShellDeviceDpi" && name != "ShellEAGLContext" && name != "ShellMainContextGLES" &&
            name != "ShellRenderContextGLES")
            actions.push_back(name);
    return actions;
}
} // namespace

// The memory manager sets up its allocators once per process, so the run that counts them is
// the process's first: the test runs itself again, alone, in a new process.
TEST(PlayerHeadless, StartsRunsFramesAndQuitsCleanly)
{
    if (!InFreshProcess(kFreshProcessVariable, "PlayerHeadless.StartsRunsFramesAndQuitsCleanly"))
        return;

    TemporaryFolder bundle("headless");
    std::filesystem::copy(KOLVI_DEMO_BUNDLE_PATH, bundle.Path(), std::filesystem::copy_options::recursive);
    InstalledUserDefaults preferences;
    FakeShell::Get().Reset();
    LogCapture capture;
    // The message identifier list is made once per process and kept (label "Permanent"), and so
    // are the script classes with their immortal attribute objects.
    GetMessageIdentifierList();
    sr::RegisterAllClasses();
    SetRuntimeMemoryObserver(&RecordLiveAllocations);

    // Static: the engine keeps the argument list, as it keeps a program's own.
    static const char* arguments[] = {"kolvi-player"};
    AppParseCommandLine(1, arguments);
    AppInitNoGraphics(bundle.Path().c_str());
    int32_t interfaces[4] = {};
    const int32_t interfaceCount = AppGetRenderingAPIs(4, interfaces);
    EXPECT_EQ(std::vector<int32_t>(interfaces, interfaces + interfaceCount),
              GetBuildSettings().GetShellRenderingAPIs(4));
    FakeShell::Get().SetSelectedRenderingAPI(interfaces[0]);
    AppInitGraphics();
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_EQ(GetGfxDevice().GetRenderer(), RendererForRenderingAPI(interfaces[0]));
    AppLoadFirstScene();
    ASSERT_NE(GetRuntimeSceneManager()->GetActiveScene(), nullptr);
    // The demo's built-in resources bring the default GUI skin with the default font.
    auto* skin = static_cast<KolviEngine::GUISkin*>(GetDefaultGUISkin());
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(EngineObjectOrNull<::Object>(skin->get_font().Get()),
              GetBuiltinResources()->GetResource(kClassID_Font, "Arial.ttf"));

    for (int32_t frame = 0; frame < kRenderedFrames; ++frame)
    {
        AppInputProcess();
        AppStartFrameRendering(nullptr, nullptr);
        AppPlayerLoop();
    }
    for (int32_t frame = 0; frame < kBatchFrames; ++frame)
        AppPlayerLoopStep(1);
    EXPECT_EQ(GetTimeManager().GetFrameCount(), kRenderedFrames + kBatchFrames);

    GetInputManager().SetShouldQuit(true);
    AppPlayerLoopStep(1);
    SetRuntimeMemoryObserver(nullptr);

    EXPECT_FALSE(IsRuntimeInitialized());
    EXPECT_EQ(RecordedShellActions(), ExpectedShellCalls());
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellPresent"), size_t(kRenderedFrames));
    size_t versionLines = 0;
    for (const CapturedConsoleLine& line : capture.GetConsoleLines())
        versionLines += line.text.rfind("Initialize engine version: ", 0) == 0;
    EXPECT_EQ(versionLines, 1u);
    for (const CapturedLogMessage& message : capture.GetMessages())
        EXPECT_TRUE(message.type == kLogTypeLog || message.type == kLogTypeWarning) << message.message;
    // Only what the memory set-up itself made (the main thread's stack) is left at the end.
    ASSERT_FALSE(g_AtStart.empty());
    ASSERT_EQ(g_AtEnd.size(), g_AtStart.size());
    for (size_t i = 0; i < g_AtEnd.size(); ++i)
    {
        if (!g_AtEnd[i].servesGlobalNew)
        {
            EXPECT_EQ(g_AtEnd[i].allocations, g_AtStart[i].allocations) << g_AtEnd[i].name;
        }
    }
}
