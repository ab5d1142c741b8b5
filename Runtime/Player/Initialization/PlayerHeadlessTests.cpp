// The player from start to quit, headless on the clear-only OpenGL ES device, in the shell's
// order of entry points, on a fresh copy of the generated demo bundle and fresh preferences.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Initialization/RuntimeInitialize.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr int32_t kRenderedFrames = 60;
constexpr int32_t kBatchFrames = 60;
// The new-and-delete label: the test process's own containers live there when the operators
// are replaced.
constexpr MemoryLabel kNewDeleteLabel = 8;

std::vector<AllocatorLiveCount> g_LiveCounts;

void RecordLiveAllocations()
{
    MemoryManager& manager = GetMemoryManager();
    const BaseAllocator* newDelete = manager.GetAllocator(kNewDeleteLabel);
    const int32_t before = newDelete->GetNumberOfAllocations();
    int* probe = new int(0);
    const bool servesGlobalNew = newDelete->GetNumberOfAllocations() != before;
    delete probe;
    for (int i = 0; i < manager.GetRegisteredAllocatorCount(); ++i)
    {
        const BaseAllocator* allocator = manager.GetRegisteredAllocator(i);
        g_LiveCounts.push_back({allocator->GetName(), allocator->GetNumberOfAllocations(),
                                servesGlobalNew && allocator == newDelete});
    }
}

std::vector<std::string> ExpectedShellCalls()
{
    std::vector<std::string> calls = {"ShellGfxInited", "ShellStartSensors"};
    for (int32_t frame = 0; frame < kRenderedFrames; ++frame)
        calls.insert(calls.end(), {"ShellReadMotion", "ShellStartFrameRendering", "ShellPresent"});
    calls.push_back("ShellQuit");
    return calls;
}

// The shell's actions; its queries (selected interface, displays, orientation, density) are
// answered wherever the engine needs them.
std::vector<std::string> RecordedShellActions()
{
    std::vector<std::string> actions;
    for (const std::string& name : FakeShell::Get().GetCallNames())
        if (name.rfind("Shell", 0) == 0 && name != "ShellDisplayCount" && name != "ShellDisplayAvailable" &&
            name != "ShellDeviceDpi")
            actions.push_back(name);
    return actions;
}
} // namespace

TEST(PlayerHeadless, StartsRunsFramesAndQuitsCleanly)
{
    TemporaryFolder bundle("headless");
    std::filesystem::copy(KOLVI_DEMO_BUNDLE, bundle.Path(), std::filesystem::copy_options::recursive);
    InstalledUserDefaults preferences;
    FakeShell::Get().Reset();
    LogCapture capture;
    g_LiveCounts.clear();
    SetRuntimeCleanupObserver(&RecordLiveAllocations);

    const char* arguments[] = {"kolvi-player"};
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
    SetRuntimeCleanupObserver(nullptr);

    EXPECT_FALSE(IsRuntimeInitialized());
    EXPECT_EQ(RecordedShellActions(), ExpectedShellCalls());
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellPresent"), size_t(kRenderedFrames));
    size_t versionLines = 0;
    for (const CapturedConsoleLine& line : capture.GetConsoleLines())
        versionLines += line.text.rfind("Initialize engine version: ", 0) == 0;
    EXPECT_EQ(versionLines, 1u);
    for (const CapturedLogMessage& message : capture.GetMessages())
        EXPECT_TRUE(message.type == kLogTypeLog || message.type == kLogTypeWarning) << message.message;
    ASSERT_FALSE(g_LiveCounts.empty());
    for (const AllocatorLiveCount& allocator : g_LiveCounts)
        if (!allocator.servesGlobalNew)
            EXPECT_EQ(allocator.allocations, 0) << allocator.name;
}
