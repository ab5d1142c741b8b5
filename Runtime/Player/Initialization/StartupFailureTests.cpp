// The start-up entries end the process with status 1 after one console line; each case runs
// the shell's start-up order in a child process against a bundle written for it.
#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/EngineVersion.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/iOS/EntryPoints.h"

namespace
{
// Compared character for character with the child's output, so the carriage returns are part of
// the expectation.
const std::string kSettingsLoadFailure =
    "PlayerInitEngineNoGraphics settings: Failed to load BuildSettings (internal index #10).\r\nMost likely data "
    "file is corrupted, or built with mismatching\r\neditor and platform support versions.\n";

// One row of the test table: how the bundle is prepared, whether the device fails, and what the
// child must print.
struct StartupFailureCase
{
    // Becomes the suffix of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    // Writes the bundle's data folder; null writes none.
    void (*prepare)(const std::string& bundle);
    // The device fails its initialisation.
    bool failDevice;
    // The whole output of the child, not an excerpt: one additional printed line fails the case.
    std::string output;
};

void WriteMinimalData(const std::string& bundle)
{
    ASSERT_EQ(WriteBundleData(MinimalPlayerData(), bundle), "");
}

// Fills the BuildSettings slot with an object of another class, so the slot is occupied but its
// content cannot serve as build settings.
void WriteWrongClassInBuildSettingsSlot(const std::string& bundle)
{
    PlayerDataDescription description = MinimalPlayerData();
    // Taken by reference, so that the assignment below changes the description that is written.
    PlayerDataObject& slot = description.GlobalManager("BuildSettings");
    slot = {"TagManager", kBuildSettingsSlot + 1, nullptr};
    ASSERT_EQ(WriteBundleData(description, bundle), "");
}

// Writes a complete bundle first and then puts an assets file built from an empty object list at
// its path; in the other order the complete data could replace it.
void WriteAssetsWithoutPreloadData(const std::string& bundle)
{
    WriteMinimalData(bundle);
    // Created only after WriteMinimalData returns, because that call sets up and tears down an
    // environment of its own.
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    const PlayerDataFiles assets = BuildObjectFile(SerializedFileLayout(), kGlobalGameManagerAssetsFileName, {}, false);
    ASSERT_EQ(assets.error, "");
    WriteDiskFile(bundle + "/Data/" + kGlobalGameManagerAssetsFileName, assets.files.at(kGlobalGameManagerAssetsFileName));
}

class StartupFailures : public ::testing::TestWithParam<StartupFailureCase>
{
};

TEST_P(StartupFailures, PrintOneLineAndExitWithStatusOne)
{
    const StartupFailureCase& failure = GetParam();
    TemporaryFolder bundle("startup-failure");
    if (failure.prepare)
        failure.prepare(bundle.Path());
    const std::string bundlePath = bundle.Path();

    // The failing start-up leaves through std::exit, which does not destroy stack objects, so the
    // child leaves the bundle folder alone and the parent removes it at the end of the test.
    const ChildResult result = RunInChildProcess([&] {
        InstalledUserDefaults preferences;
        FakeShell::Get().Reset();
        RecordingGfxDeviceConfig device;
        device.failInitialize = failure.failDevice;
        ScopedRecordingGfxDeviceFactory devices(device);
        // Static: the engine keeps the argument list, as it keeps a program's own.
        static const char* arguments[] = {"kolvi-player", "-batchmode"};
        AppParseCommandLine(2, arguments);
        AppInitNoGraphics(bundlePath.c_str());
        AppInitGraphics();
    });

    // A start-up that wrongly succeeds returns from the body and gives 0, and a crash gives a
    // negative number, so 1 stands for the deliberate exit.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, failure.output);
}

// The failing device's output has no engine version line while the missing preload data's has one:
// the device failure must end the process before that line is printed.
INSTANTIATE_TEST_SUITE_P(
    Startup, StartupFailures,
    ::testing::Values(
        StartupFailureCase{"NoGlobalGameManagers", nullptr, false,
                           "No GlobalGameManagers file was found, quitting player!\n   engine intialization failed\n"},
        StartupFailureCase{"WrongClassInBuildSettingsSlot", &WriteWrongClassInBuildSettingsSlot, false,
                           kSettingsLoadFailure + "   engine intialization failed\n"},
        StartupFailureCase{"AssetsWithoutPreloadData", &WriteAssetsWithoutPreloadData, false,
                           "Initialize engine version: " + std::string(kEngineVersion) +
                               "\nPlayerInitEngineGraphics: PreloadData is missing. It should always be there.\n"
                               "   gfx intialization failed\n"},
        StartupFailureCase{"FailingDevice", &WriteMinimalData, true, "   gfx device intialization failed\n"}),
    [](const ::testing::TestParamInfo<StartupFailureCase>& info) { return std::string(info.param.name); });
} // namespace
