// The VR module: creating the configured device (and the null device after a failed start),
// switches applied at the next frame, destruction, the device's own pause and the scene-load
// modes.
#include "Runtime/Player/VR/VRModule.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Null/GfxDeviceNull.h"
#include "Runtime/Player/Initialization/PlayerPause.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/VR/VRDevice.h"
#include "Runtime/Serialize/Scenes/RuntimeScene.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// A stereo device that is always present and can fail its start or lose focus.
class ScriptedStereoDevice final : public VRDeviceStereo
{
public:
    bool IsDevicePresent() const override { return present; }
    // Returning false sends CreateCurrentVRDevice down its failure path.
    bool Initialize() override { return !failsToStart; }
    bool HasFocus() override { return inFocus; }
    // Reports the type given by the factory, so this one class can play the split device as well.
    int32_t GetDeviceType() const override { return type; }
    // The counters replace the base behaviour. Enable and Disable are not overridden, so IsActive
    // still reports the real state.
    void Startup() override { ++startups; }
    void Shutdown() override { ++shutdowns; }
    void AudioConfigurationChanged() override { ++audioChanges; }
    bool ProcessRefresh() override
    {
        ++refreshes;
        return true;
    }

    // Static, because the module creates the devices itself and a test has to set their behaviour
    // before it has a pointer to one. The fixture resets these values for each test.
    static inline bool failsToStart = false;
    static inline bool inFocus = true;
    static inline bool present = true;
    // Counts over all instances, so it shows a re-creation even after the earlier device is gone.
    static inline int created = 0;
    int32_t type = kVRDeviceStereo;
    // Counted per instance, so a replacement starts at zero and shows only the calls it received
    // itself.
    int startups = 0;
    int shutdowns = 0;
    int audioChanges = 0;
    int refreshes = 0;
};

// Matches VRDeviceFactory. The module takes ownership of the device and deletes it.
IVRDevice* MakeScriptedDevice(int32_t type)
{
    auto* device = new ScriptedStereoDevice;
    device->type = type;
    ++ScriptedStereoDevice::created;
    return device;
}

// Runs the real module against player and build settings held in the manager slots, with the
// scripted device's statics and the loop hooks reset. No VR device exists until a test creates
// one.
class VRModuleTest : public ::testing::Test
{
protected:
    VRModuleTest()
    {
        m_Player = CreateObject<PlayerSettings>(kMemBaseObject);
        m_Player->Reset();
        SetManagerAt(kPlayerSettingsSlot, m_Player);
        m_Build = CreateObject<BuildSettings>(kMemBaseObject);
        SetManagerAt(kBuildSettingsSlot, m_Build);
        // Cleared before InitializeVRModule, which then installs its frame hook in an empty table.
        GetPlayerLoopHooks() = PlayerLoopHooks{};
        ScriptedStereoDevice::failsToStart = false;
        ScriptedStereoDevice::inFocus = true;
        ScriptedStereoDevice::present = true;
        ScriptedStereoDevice::created = 0;
        InitializeVRModule();
    }
    ~VRModuleTest() override
    {
        // The module goes first, while the settings are still in their slots, because destroying a
        // paused device asks whether the project runs in the background.
        CleanupVRModule();
        // CleanupVRModule returns early if a test has already called it, and then it does not
        // clear a factory that was set afterwards.
        SetVRDeviceFactory(nullptr);
        // A test may end with the player paused or the cameras suspended. Both are global, so they
        // are put back for the next test.
        SetPlayerPauseStateDirectly(kPlayerRunning);
        GetCameraManager().SetRenderingSuspended(false);
        GetPlayerLoopHooks() = PlayerLoopHooks{};
        SetManagerAt(kBuildSettingsSlot, nullptr);
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        DestroyAllLiveObjects();
    }

    int32_t CurrentType() const
    {
        const auto* device = dynamic_cast<const VRDevice*>(GetIVRDevice());
        // -1 stands for no VRDevice at all, which keeps that apart from the null device's type 0.
        return device ? device->GetDeviceType() : -1;
    }

    InstalledUserDefaults m_Preferences;
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    PlayerSettings* m_Player = nullptr;
    BuildSettings* m_Build = nullptr;
};

TEST_F(VRModuleTest, TheSplitDeviceIsCreatedAndAnnouncedAndCleanupDestroysIt)
{
    LogCapture capture;
    CreateCurrentVRDevice(kVRDeviceSplit);
    EXPECT_EQ(CurrentType(), kVRDeviceSplit);
    const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
    // Exactly one line: the successful start is announced once, and nothing else is printed.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "[VRDevice] Successfully created device split.\n");
    // The fixture's destructor calls this again, and that second call does nothing.
    CleanupVRModule();
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_EQ(GetPlayerLoopHooks().VRFrameStart, nullptr);
}

// A graphics device that notes whether a VR device was still installed when the renderer was
// fenced and waited for.
struct FenceRecord
{
    uint32_t fences = 0;
    // Fence numbers start at 1, so 0 here means that no wait took place.
    uint32_t waitedFence = 0;
    // Starts as true, so a false afterwards proves that a fence was inserted while no device was
    // installed.
    bool deviceInstalledAtFence = true;
};

// Writes to a record outside itself, so a test can read the results whatever happens to the
// graphics device.
class FenceRecordingGfxDevice final : public GfxDeviceNull
{
public:
    explicit FenceRecordingGfxDevice(FenceRecord& record) : m_Record(record) {}
    uint32_t InsertCPUFence() override
    {
        // Samples the installed device at the moment of the fence, which is how the order inside
        // DestroyVRDevice becomes visible.
        m_Record.deviceInstalledAtFence = GetIVRDevice() != nullptr;
        return ++m_Record.fences;
    }
    void WaitOnCPUFence(uint32_t fence) override { m_Record.waitedFence = fence; }

private:
    FenceRecord& m_Record;
};

TEST_F(VRModuleTest, DestroyingUninstallsTheDeviceThenWaitsForTheRenderer)
{
    FenceRecord record;
    SetGfxDevice(new FenceRecordingGfxDevice(record)); // owned by the registry
    // Creating a device first destroys the current one, but none is installed yet. That call
    // returns before the fence, so the count below is 1 and not 2.
    CreateCurrentVRDevice(kVRDeviceSplit);
    ASSERT_NE(GetIVRDevice(), nullptr);
    DestroyVRDevice();
    EXPECT_EQ(GetIVRDevice(), nullptr);
    EXPECT_EQ(record.fences, 1u);
    EXPECT_EQ(record.waitedFence, 1u) << "the wait is on the fence just inserted";
    EXPECT_FALSE(record.deviceInstalledAtFence) << "the cameras stopped asking the device first";
    // Nothing to destroy: no fence.
    DestroyVRDevice();
    EXPECT_EQ(record.fences, 1u);
    // Releases the graphics device before the record it refers to goes out of scope.
    SetGfxDevice(nullptr);
}

TEST_F(VRModuleTest, TypesWithoutADeviceOfTheirOwnGetTheNullDevice)
{
    // 0 is the null device's own type, 3 to 5 have names but no device, and 9 lies outside the
    // table.
    for (const int32_t type : {0, 3, 4, 5, 9})
    {
        CreateCurrentVRDevice(type);
        EXPECT_EQ(CurrentType(), kVRDeviceNone) << type;
    }
}

TEST_F(VRModuleTest, ADeviceThatFailsToStartIsReplacedByTheNullDevice)
{
    SetVRDeviceFactory(&MakeScriptedDevice);
    // Set before the creation, because the module calls Initialize as soon as the factory returns.
    ScriptedStereoDevice::failsToStart = true;
    LogCapture capture;
    CreateCurrentVRDevice(kVRDeviceStereo);
    EXPECT_EQ(capture.CountMessage("[VRDevice] Initialization of device stereo failed.\n"), 1u);
    EXPECT_EQ(CurrentType(), kVRDeviceNone);
}

TEST_F(VRModuleTest, TheGraphicsStartCreatesTheConfiguredDeviceAndTheShutdownStopsIt)
{
    SetVRDeviceFactory(&MakeScriptedDevice);
    m_Player->m_Stereoscopic3D = true; // configures "stereo"
    GlobalCallbacks::Get().beforeGfxDeviceInitialize.Invoke();
    ASSERT_EQ(CurrentType(), kVRDeviceStereo);
    const auto* device = dynamic_cast<const ScriptedStereoDevice*>(GetIVRDevice());
    // Creation comes before the graphics device exists, so Startup must wait for the later
    // callback.
    EXPECT_EQ(device->startups, 0);
    GlobalCallbacks::Get().afterGraphicsInitialized.Invoke();
    EXPECT_EQ(device->startups, 1);
    // Quitting shuts the device down without destroying it, so the pointer can still be read
    // below.
    GlobalCallbacks::Get().playerQuit.Invoke();
    EXPECT_EQ(device->shutdowns, 1);
}

TEST_F(VRModuleTest, AChangeRequestIsAppliedAtTheNextFrame)
{
    SetVRDeviceFactory(&MakeScriptedDevice);
    // Without this setting RequestVRDevice only warns and never reaches the module's handler.
    m_Player->virtualRealitySupported = true;
    CreateCurrentVRDevice(kVRDeviceStereo);
    RequestVRDevice(kVRDeviceSplit, false); // through the handler the module installed
    EXPECT_TRUE(IsVRDeviceChangePending());
    // The request has only set a flag, so the old device is still in place.
    EXPECT_EQ(CurrentType(), kVRDeviceStereo);
    ASSERT_NE(GetPlayerLoopHooks().VRFrameStart, nullptr);
    GetPlayerLoopHooks().VRFrameStart();
    EXPECT_FALSE(IsVRDeviceChangePending());
    ASSERT_EQ(CurrentType(), kVRDeviceSplit);
    // Fetched after the frame, because the switch deleted the earlier device.
    const auto* device = dynamic_cast<const ScriptedStereoDevice*>(GetIVRDevice());
    EXPECT_EQ(device->startups, 1);
    EXPECT_TRUE(device->IsActive());
}

TEST_F(VRModuleTest, AChangeWaitsWhileThePlayerIsPaused)
{
    CreateCurrentVRDevice(kVRDeviceNone);
    // Calls the module directly, which skips the check of the virtual reality setting in
    // RequestVRDevice.
    RequestVRDeviceChange(kVRDeviceSplit);
    SetPlayerPauseStateDirectly(kPlayerPausedByApplication);
    VRFrameHook();
    // The paused frame must keep the request, or the type would never change once the player
    // resumes.
    EXPECT_TRUE(IsVRDeviceChangePending());
    SetPlayerPauseStateDirectly(kPlayerRunning);
    VRFrameHook();
    EXPECT_EQ(CurrentType(), kVRDeviceSplit);
}

TEST_F(VRModuleTest, ADeviceOutOfUsePausesThePlayerUntilItIsInUseAgain)
{
    SetVRDeviceFactory(&MakeScriptedDevice);
    CreateCurrentVRDevice(kVRDeviceStereo);
    // The next frame sees a device without focus that has not paused yet, so it marks the device
    // and pauses the player.
    ScriptedStereoDevice::inFocus = false;
    VRFrameHook();
    EXPECT_TRUE(GetIVRDevice()->IsPausedByDevice());
    EXPECT_NE(GetPlayerPause(), kPlayerRunning);
    ScriptedStereoDevice::inFocus = true;
    VRFrameHook();
    EXPECT_FALSE(GetIVRDevice()->IsPausedByDevice());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
}

TEST_F(VRModuleTest, AProjectRunningInTheBackgroundKeepsThePlayerRunningAndStopsOnlyTheCameras)
{
    struct Case
    {
        bool runInBackground;
        bool playerPausedOutOfFocus;
        bool camerasSuspendedOutOfFocus;
    };
    // The two cases are exclusive: the player pauses and the cameras keep their state, or the
    // cameras stop and the player keeps running.
    for (const Case& c : {Case{false, true, false}, Case{true, false, true}})
    {
        SCOPED_TRACE(c.runInBackground ? "runInBackground" : "pauses");
        m_Player->runInBackground = c.runInBackground;
        SetVRDeviceFactory(&MakeScriptedDevice);
        // Each case gets a new device, whose pause flag starts clear. The previous case ended in
        // focus, so no pause or suspension carries over.
        CreateCurrentVRDevice(kVRDeviceStereo);
        ScriptedStereoDevice::inFocus = false;
        VRFrameHook();
        EXPECT_TRUE(GetIVRDevice()->IsPausedByDevice());
        EXPECT_EQ(GetPlayerPause() != kPlayerRunning, c.playerPausedOutOfFocus);
        EXPECT_EQ(GetCameraManager().IsRenderingSuspended(), c.camerasSuspendedOutOfFocus);
        VRFrameHook();
        EXPECT_EQ(GetCameraManager().IsRenderingSuspended(), c.camerasSuspendedOutOfFocus) << "a second frame changes nothing";
        ScriptedStereoDevice::inFocus = true;
        VRFrameHook();
        EXPECT_FALSE(GetIVRDevice()->IsPausedByDevice());
        EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
        EXPECT_FALSE(GetCameraManager().IsRenderingSuspended());
    }
}

TEST_F(VRModuleTest, ReplacingAHeadsetThatStoppedTheCamerasLetsThemRenderAgain)
{
    // With this setting the loss of focus suspends the cameras and leaves the player running,
    // which a pending change needs in order to be applied.
    m_Player->runInBackground = true;
    SetVRDeviceFactory(&MakeScriptedDevice);
    CreateCurrentVRDevice(kVRDeviceStereo);
    ScriptedStereoDevice::inFocus = false;
    VRFrameHook();
    ASSERT_TRUE(GetCameraManager().IsRenderingSuspended());
    ScriptedStereoDevice::inFocus = true;
    RequestVRDeviceChange(kVRDeviceSplit);
    VRFrameHook(); // the player runs, so the change applies in this frame
    EXPECT_EQ(CurrentType(), kVRDeviceSplit);
    EXPECT_FALSE(GetIVRDevice()->IsPausedByDevice());
    EXPECT_FALSE(GetCameraManager().IsRenderingSuspended());
}

TEST_F(VRModuleTest, SceneLoadModes)
{
    SetVRDeviceFactory(&MakeScriptedDevice);
    CreateCurrentVRDevice(kVRDeviceStereo);
    // Kept to compare identity later: the modes that leave the device alone must return this same
    // object.
    auto* device = dynamic_cast<ScriptedStereoDevice*>(GetIVRDevice());
    // A newly created device is not active, so it is enabled first to make the deactivation by
    // mode 3 visible.
    device->Enable();
    VRSceneLoaded(1);
    EXPECT_TRUE(device->IsActive()) << "mode 1 does nothing";
    VRSceneLoaded(3);
    EXPECT_FALSE(device->IsActive()) << "mode 3 deactivates";
    VRSceneLoaded(0); // refreshes: the device stays
    // A mode outside 0 to 4 is ignored before the device is touched.
    VRSceneLoaded(7);
    EXPECT_EQ(GetIVRDevice(), device);
    // The configured type is "none" here: a replacing load switches to it at once.
    RequestVRDeviceReload();
    // The device is stereo and the settings ask for none, so the types differ and the switch
    // happens inside this call because the player runs. The old device is deleted here, and its
    // pointer must not be used afterwards.
    VRSceneLoaded(2);
    EXPECT_EQ(CurrentType(), kVRDeviceNone);
    EXPECT_FALSE(IsVRDeviceChangePending());
    // Same type as configured: the device is activated.
    CreateCurrentVRDevice(kVRDeviceNone);
    // Type 0 matches the configured 0, so the load goes straight to Enable.
    VRSceneLoaded(4);
    EXPECT_TRUE(dynamic_cast<VRDevice*>(GetIVRDevice())->IsActive());
}

// A replacing load with the configured device in place: a headset the project supports that is
// not present is created again; one that is present, or one the project does not support, is
// activated.
TEST_F(VRModuleTest, AReplacingLoadLooksAgainForASupportedHeadsetThatIsNotPresent)
{
    struct Case
    {
        const char* name;
        bool supported;
        bool present;
        bool createdAgain;
    };
    const Case cases[] = {
        {"supported, not present", true, false, true},
        {"supported, present", true, true, false},
        {"not supported, not present", false, false, false},
    };
    SetVRDeviceFactory(&MakeScriptedDevice);
    m_Player->m_Stereoscopic3D = true; // the configured type is stereo
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Player->virtualRealitySupported = test.supported;
        ScriptedStereoDevice::present = test.present;
        // A new device for each case starts inactive, so the final check shows what the load did.
        CreateCurrentVRDevice(kVRDeviceStereo);
        // The configured type equals the current one, which leaves the missing headset as the only
        // reason to create a device again.
        ASSERT_EQ(GetRequestedVRDeviceType(), kVRDeviceStereo);
        // Read after the setup's own creation, so the difference counts only what the load
        // creates.
        const int before = ScriptedStereoDevice::created;
        VRSceneLoaded(2);
        EXPECT_EQ(ScriptedStereoDevice::created - before, test.createdAgain ? 1 : 0);
        EXPECT_EQ(CurrentType(), kVRDeviceStereo);
        // Holds on both paths: a re-created device is enabled by the switch, and a kept one is
        // enabled directly.
        EXPECT_TRUE(dynamic_cast<VRDevice*>(GetIVRDevice())->IsActive());
    }
}

TEST_F(VRModuleTest, AudioChangesAndSceneLoadsReachTheDeviceThroughTheEngineCallbacks)
{
    SetVRDeviceFactory(&MakeScriptedDevice);
    CreateCurrentVRDevice(kVRDeviceStereo);
    auto* device = dynamic_cast<ScriptedStereoDevice*>(GetIVRDevice());
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.audioConfigurationChanged.Invoke();
    EXPECT_EQ(device->audioChanges, 1);

    device->Enable();
    // The module's callback passes on only the load mode. The scene number and the null queue are
    // never read.
    callbacks.afterSceneAwake.Invoke(-2, nullptr, kSceneLoadSingle);
    EXPECT_EQ(device->refreshes, 1) << "a single load refreshes the device";
    callbacks.afterSceneAwake.Invoke(-4, nullptr, kSceneLoadAdditive);
    EXPECT_EQ(GetIVRDevice(), device);
    EXPECT_TRUE(device->IsActive()) << "an additive load leaves the device alone";
    // The configured type is "none" here: the first scene's load switches to it at once.
    callbacks.afterSceneAwake.Invoke(-6, nullptr, kSceneLoadFirstScene);
    EXPECT_EQ(CurrentType(), kVRDeviceNone);

    // Once the module is gone the engine's events reach no device.
    CleanupVRModule();
    // The cleanup also cleared the factory, so it has to be set again. Creating a device works
    // without the module's callbacks being registered.
    SetVRDeviceFactory(&MakeScriptedDevice);
    CreateCurrentVRDevice(kVRDeviceStereo);
    device = dynamic_cast<ScriptedStereoDevice*>(GetIVRDevice());
    callbacks.audioConfigurationChanged.Invoke();
    callbacks.afterSceneAwake.Invoke(-8, nullptr, kSceneLoadSingle);
    // Both counters belong to the new device, so zero means that neither event reached it.
    EXPECT_EQ(device->audioChanges, 0);
    EXPECT_EQ(device->refreshes, 0);
    // Destroyed by hand, because the fixture's cleanup returns early once the module is no longer
    // initialised and would leave this device installed.
    DestroyVRDevice();
}
} // namespace
