// The player from start to quit on the null device: a shell that selects no rendering
// interface runs its frames without a graphics API, on a fresh copy of the generated demo
// bundle and fresh preferences.
#include <gtest/gtest.h>

#include <filesystem>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/Initialization/RuntimeInitialize.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr int32_t kNullDeviceFrames = 30;
constexpr const char* kNullDeviceProcessVariable = "KOLVI_NULL_DEVICE_FRESH_PROCESS";
} // namespace

TEST(PlayerNullDevice, RunsItsFramesWithoutARenderingInterface)
{
    if (!InFreshProcess(kNullDeviceProcessVariable, "PlayerNullDevice.*"))
        return;

    TemporaryFolder bundle("null-device");
    std::filesystem::copy(KOLVI_DEMO_BUNDLE_PATH, bundle.Path(), std::filesystem::copy_options::recursive);
    InstalledUserDefaults preferences;
    FakeShell::Get().Reset();
    LogCapture capture;

    static const char* arguments[] = {"kolvi-player"};
    AppParseCommandLine(1, arguments);
    AppInitNoGraphics(bundle.Path().c_str());
    FakeShell::Get().SetSelectedRenderingAPI(kKolviRenderingAPINone);
    AppInitGraphics();
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererNull);
    EXPECT_EQ(GetGraphicsCaps().rendererName, "Null device");
    AppLoadFirstScene();
    ASSERT_NE(GetRuntimeSceneManager()->GetActiveScene(), nullptr);

    for (int32_t frame = 0; frame < kNullDeviceFrames; ++frame)
    {
        AppInputProcess();
        AppStartFrameRendering(nullptr, nullptr);
        AppPlayerLoop();
    }
    EXPECT_EQ(GetTimeManager().GetFrameCount(), kNullDeviceFrames);
    // Every frame reached the shell's present, as on a real device.
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellPresent"), size_t(kNullDeviceFrames));

    GetInputManager().SetShouldQuit(true);
    AppPlayerLoopStep(1);
    EXPECT_FALSE(IsRuntimeInitialized());
    EXPECT_FALSE(IsGfxDevice());
    for (const CapturedLogMessage& message : capture.GetMessages())
        EXPECT_TRUE(message.type == kLogTypeLog || message.type == kLogTypeWarning) << message.message;
}
