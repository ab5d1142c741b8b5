// The running player's pause, focus and quit through the shell's entry points, on a bundle
// written for the test and the recording device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"
#include "Runtime/Player/Initialization/PlayerInitialization.h"
#include "Runtime/Player/Initialization/PlayerPause.h"
#include "Runtime/Player/Initialization/RuntimeInitialize.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/Input/TouchTestSupport.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/PlatformCallbacks.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Scenes/LoadSceneOperation.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Runtime/Video/WebCamTexture.h"
#include "Testing/AudioModuleDouble.h"
#include "Testing/FakeShell/FakeShellCamera.h"
#include "Testing/LogCapture.h"
#include "Host/AVFoundation/Capture.h"

namespace
{
// Records the application messages it receives; may clear the quit request when told to.
class ApplicationMessageListener : public Kolvi::Component
{
    // Takes the explicit class ID 39, since the class joins the registry from the fixture's SetUp;
    // the "Listener" game object then asks for it by its class name.
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ApplicationMessageListener, Kolvi::Component, 39, false)
public:
    ApplicationMessageListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Given to the registry as the class's initialiser. One handler serves all three messages, and
    // each registration declares the parameter type that Record later finds in the message data.
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnApplicationPause, &Record, kMessageParameterBool);
        RegisterMessageHandler(kClassID, kOnApplicationFocus, &Record, kMessageParameterBool);
        RegisterMessageHandler(kClassID, kOnApplicationQuit, &Record, kMessageParameterNone);
    }

    // Static, because Record is a static handler and the tests never hold the listener instance.
    // It therefore outlives each engine, and SetUp has to empty it.
    static inline std::vector<std::string> s_Received;
    static inline bool s_CancelQuit = false;

protected:
    ~ApplicationMessageListener() override = default;

private:
    // Turns one message into one text entry in order of arrival: a pause carrying true becomes
    // "OnApplicationPause true", a quit becomes "OnApplicationQuit", with " forced" added when the
    // scripts' call says so.
    static void Record(Object&, int32_t messageID, MessageData& data)
    {
        std::string entry = GetMessageTable()->GetMessageName(messageID);
        if (data.type == kMessageParameterBool)
            entry += data.GetBool() ? " true" : " false";
        // What the scripts read of the quit through their call.
        if (messageID == kOnApplicationQuit.messageID && ICALL_Application_get_isQuitForced())
            entry += " forced";
        // Stored before the flag is touched, so a quit that the listener cancels still shows up in
        // the list.
        s_Received.push_back(entry);
        if (messageID == kOnApplicationQuit.messageID && s_CancelQuit)
            GetInputManager().SetShouldQuit(false);
    }
};

// Pause notices from the global callback, kept apart from the script messages so that a test can
// see one arrive without the other. It is at file level because the callback is registered as a
// plain function.
std::vector<bool> g_PauseChanges;
void RecordPauseChange(bool paused)
{
    g_PauseChanges.push_back(paused);
}

class RunningPlayerTest : public ::testing::Test
{
protected:
    // Order matters here: the bundle, preferences and shell state are ready before the engine
    // starts, and the recorders attach after the first scene has loaded. A test thus sees only
    // what it causes itself.
    void SetUp() override
    {
        // An empty string means the bundle was written. On failure the test body is skipped but
        // TearDown still runs, which is one reason it asks whether the runtime was initialised.
        ASSERT_EQ(WriteBundleData(MinimalPlayerData(), m_Bundle.Path()), "");
        m_Preferences = std::make_unique<InstalledUserDefaults>();
        FakeShell::Get().Reset();
        // The shell's screen state outlives an engine; each test starts from a new device's.
        GetIPhoneScreenState() = IPhoneScreenState();
        ApplicationMessageListener::s_Received.clear();
        ApplicationMessageListener::s_CancelQuit = false;
        g_PauseChanges.clear();

        // Static: the engine keeps the argument list, as it keeps a program's own.

        static const char* arguments[] = {"kolvi-player"};
        AppParseCommandLine(1, arguments);
        // The listener's class joins the engine's classes, in a class system a test before may have ended.
        InitializeClassSystem();
        // Has to come before AppInitNoGraphics, because engine start-up runs the classes' static
        // initialisation and the listener's handlers are registered there.
        RegisterClassCallbacksOf<ApplicationMessageListener>(*GetClassRegistry(),
                                                             &ApplicationMessageListener::InitializeClass);
        AppInitNoGraphics(m_Bundle.Path().c_str());
        AppInitGraphics();
        AppLoadFirstScene();
        // Registered by function address, and TearDown unregisters the same address, since the
        // callback list is global and not tied to one engine.
        GlobalCallbacks::Get().playerPauseChanged.Register(&RecordPauseChange);
        CreateGameObject("Listener", {"Transform", "ApplicationMessageListener"});
        // Drops the shell calls made during start-up, so counts begin at zero and a test can
        // compare the whole list of call names.
        FakeShell::Get().ClearCalls();
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().playerPauseChanged.Unregister(&RecordPauseChange);
        // Some tests shut the engine down themselves, through AppCleanup or a raised quit; for
        // those there is nothing left to clean up.
        if (IsRuntimeInitialized())
        {
            // A platform event raised but not yet delivered would reach the next test's engine.
            DeliverPlatformCallbacks();
            AppCleanup();
        }
        // Released only after AppCleanup, so the installed preferences stay in place for as long
        // as the engine runs.
        m_Preferences.reset();
    }

    TemporaryFolder m_Bundle{"running-player"};
    // As a member it exists before SetUp starts the graphics and is destroyed after TearDown has
    // shut the engine down, so it covers the device's whole life.
    ScopedRecordingGfxDeviceFactory m_Devices;
    std::unique_ptr<InstalledUserDefaults> m_Preferences;
};

TEST_F(RunningPlayerTest, AScriptThatClearsTheQuitRequestCancelsAnUnforcedQuitOnly)
{
    ApplicationMessageListener::s_CancelQuit = true;

    // The flag is set, the message is sent, the listener clears the flag, and the cleanup gives up
    // before any shutdown step.
    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning) << "a cancelled quit leaves the player running";
    EXPECT_FALSE(GetInputManager().ShouldQuit());
    // A further step shows that no request is left pending: with the flag still set, this step
    // would shut down and call "ShellQuit", as the next test shows.
    AppPlayerLoopStep(1);
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellQuit"), 0u);
    EXPECT_TRUE(IsRuntimeInitialized());

    // The listener still clears the flag here, but a forced quit ignores that. RequestQuit does
    // not shut the engine down, so TearDown does.
    EXPECT_TRUE(RequestQuit(true));
    EXPECT_EQ(ApplicationMessageListener::s_Received,
              (std::vector<std::string>{"OnApplicationQuit", "OnApplicationQuit forced"}));
    EXPECT_FALSE(ICALL_Application_get_isQuitForced()) << "only the forced quit's message reads it";
}

TEST_F(RunningPlayerTest, ARaisedQuitRequestShutsDownAndCallsTheShellInTheSameStep)
{
    // Only the flag is raised, with no call to RequestQuit; the player loop step has to notice it
    // and carry out the quit.
    GetInputManager().SetShouldQuit(true);
    AppPlayerLoopStep(1);

    EXPECT_FALSE(IsRuntimeInitialized());
    // Being last in the list, the shell's quit call follows every other shell call made during the
    // shutdown.
    EXPECT_EQ(FakeShell::Get().GetCallNames().back(), "ShellQuit");
    // The quit asked for is carried out: its message can hold nothing back.
    EXPECT_EQ(ApplicationMessageListener::s_Received, (std::vector<std::string>{"OnApplicationQuit forced"}));
}

TEST_F(RunningPlayerTest, TheDevicePauseNeverReplacesTheApplicationPauseAndNotifiesNobody)
{
    // Of the first four changes only two give a notice: the application pause (true) and the
    // return to running (false). The device pause is ignored in the first pair and stored silently
    // in the second.
    SetPlayerPause(kPlayerPausedByApplication, true);
    SetPlayerPause(kPlayerPausedByVRDevice, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByApplication);
    EXPECT_TRUE(AppIsPaused());

    SetPlayerPause(kPlayerRunning, true);
    SetPlayerPause(kPlayerPausedByVRDevice, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByVRDevice);
    // The device pause is the current state, yet the shell is told the player is not paused;
    // AppIsPaused answers true for the application pause just above.
    EXPECT_FALSE(AppIsPaused());
    EXPECT_EQ(g_PauseChanges, (std::vector<bool>{true, false}));

    SetPlayerPause(kPlayerRunning, false);
    EXPECT_EQ(g_PauseChanges.size(), 2u) << "no notice without notify";
}

TEST_F(RunningPlayerTest, AnAnnouncedPauseSendsNoPauseMessageOnce)
{
    // The announcement holds back the script message of the next pause only. The pause itself
    // still happens, and the global callback still reports it.
    AppWillPause();
    AppPause(1);
    EXPECT_TRUE(ApplicationMessageListener::s_Received.empty());
    EXPECT_TRUE(AppIsPaused());

    AppPause(0);
    AppPause(1);
    EXPECT_EQ(ApplicationMessageListener::s_Received,
              (std::vector<std::string>{"OnApplicationPause false", "OnApplicationPause true"}));
    // Three changes against two script messages: the extra leading true is the announced pause,
    // which the scripts did not hear.
    EXPECT_EQ(g_PauseChanges, (std::vector<bool>{true, false, true}));
}

TEST_F(RunningPlayerTest, FocusChangesReachTheScripts)
{
    // The shell passes integers, and the scripts receive them as bools: 0 arrives as false and 1
    // as true, one message for each call.
    AppSetPlayerFocus(0);
    AppSetPlayerFocus(1);
    EXPECT_EQ(ApplicationMessageListener::s_Received,
              (std::vector<std::string>{"OnApplicationFocus false", "OnApplicationFocus true"}));
}

TEST_F(RunningPlayerTest, InputIsNotReadWhilePaused)
{
    AppPause(1);
    AppInputProcess();
    // "ShellReadMotion" serves as the probe: an input step that runs calls it once, so zero calls
    // means the paused step read nothing.
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellReadMotion"), 0u);

    AppPause(0);
    AppInputProcess();
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellReadMotion"), 1u);
}

TEST_F(RunningPlayerTest, AShellTouchIsListedAndPressesTheMouseAtTheNextInputStep)
{
    // The size has to be known before the touch arrives, because its height is used to turn the
    // shell's y round.
    AppSetScreenSize(640, 960, 1);
    const AppTouch touch = touchtest::MakeTouch(touchtest::Finger(0), Touch::kBegan, Vector2f(0, 0));
    const void* eventTouches[] = {touch.touch};
    AppTouchesBegan(&touch, 1, eventTouches, 1);
    AppInputProcess();

    Touch listed;
    ASSERT_TRUE(GetTouchInput().GetTouch(0, listed));
    // The shell's y is measured from the opposite edge: y 0 on a screen 960 high becomes 960 - 0 =
    // 960, while x stays 0.
    EXPECT_EQ(Vector2f(0, 960), listed.position);
    EXPECT_TRUE(GetInputManager().GetMouseButton(0));
    EXPECT_EQ(FakeShell::Get().GetCallNames(),
              (std::vector<std::string>{"ShellReadMotion", "ShellPollGameControllers"}));

    // The touch was never ended, so this shows that the shutdown itself empties the touch list.
    AppCleanup();
    EXPECT_EQ(GetTouchInput().GetTouchCount(), 0u);
}

TEST_F(RunningPlayerTest, AnAntiAliasingChangeRequestsTheScreenAgain)
{
    AppSetScreenSize(1136, 640, 3);
    ScreenManager& screen = GetScreenManager();
    // Precondition: nothing is requested yet, so the values read below can only come from the
    // anti-aliasing change.
    ASSERT_EQ(screen.GetRequestedWidth(), ScreenManager::kNotRequested);
    QualitySettings& quality = GetQualitySettings();

    // Picks a value that differs from the current one whatever the build's quality level holds: 4
    // becomes 2, anything else becomes 4.
    quality.SetAntiAliasing(quality.GetCurrent().antiAliasing == 4 ? 2 : 4);

    EXPECT_EQ(screen.GetRequestedWidth(), 1136);
    EXPECT_EQ(screen.GetRequestedHeight(), 640);
}

TEST_F(RunningPlayerTest, TheTimeSinceLevelLoadRestartsWhenASceneReplacesTheWorld)
{
    // Moves the clock off zero; otherwise a restarted time could not be told from one that never
    // advanced.
    for (int frame = 0; frame < 3; ++frame)
        AppPlayerLoopStep(1);
    const double before = GetTimeManager().GetCurTime();
    ASSERT_GT(before, 0.0);
    ASSERT_EQ(GetTimeManager().GetTimeSinceLevelLoad(), before);

    LoadSceneOperation* operation = GetRuntimeSceneManager()->LoadSceneByNameOrIndex("", 0, false, true);
    ASSERT_NE(operation, nullptr);
    // Finishes the load here without running a player frame, which is why the current time can be
    // compared for exact equality afterwards.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // The caller holds a reference to the returned operation and gives it up once the load is
    // done.
    operation->Release();
    EXPECT_EQ(GetTimeManager().GetCurTime(), before);
    EXPECT_EQ(GetTimeManager().GetTimeSinceLevelLoad(), 0.0);
}

TEST_F(RunningPlayerTest, LoadingTheFirstSceneAgainForgetsWhatWasKeptAcrossLoads)
{
    Kolvi::GameObject& kept = CreateGameObject("Kept", {"Transform"});
    // Taken before the load, because the reference to the object is no longer valid once the
    // object is destroyed.
    const int32_t keptID = kept.GetInstanceID();
    ASSERT_TRUE(GetRuntimeSceneManager()->DontDestroyOnLoad(kept));
    // The synchronous load returns null and has replaced the world by the time it returns, so the
    // lookup can follow at once.
    EXPECT_EQ(PlayerLoadFirstScene(false), nullptr);
    EXPECT_EQ(InstanceIDToObject(keptID, kInstanceIDLookupLocked), nullptr);
}

TEST_F(RunningPlayerTest, GraphicsStartASecondTimeDoesNothing)
{
    LogCapture capture;
    EXPECT_TRUE(InitializeEngineGraphics());
    // The first start printed the engine version line; an empty console shows that the second call
    // returned true without repeating the work.
    EXPECT_TRUE(capture.GetConsoleLines().empty());
}

TEST_F(RunningPlayerTest, TheEnginesAnimationBindingsAreRegisteredAndALightCurveDrivesItsLight)
{
    PropertyBindingCache* cache = GetPropertyBindingCache();
    ASSERT_NE(cache, nullptr);
    ASSERT_NE(GetIAnimation(), nullptr);
    for (int32_t customType : {20, 21, 22, 23, 24, 25})
        EXPECT_NE(cache->GetCustomBinding(customType), nullptr) << customType;

    Kolvi::GameObject& lamp = CreateGameObject("Lamp", {"Transform", "Light"});
    GenericBinding binding;
    // The attribute name on the light class is resolved to custom type 25, one of the six bindings
    // checked above, and not to a generic one.
    cache->CreateGenericBinding("", kClassID_Light, 0, "m_Color.g", false, binding);
    EXPECT_EQ(binding.customType, 25);
    CurveTarget target;
    ASSERT_EQ(cache->BindFloatCurve(binding, *lamp.QueryTransform(), target), kFloatValueClass);
    // Written through the bound target, then read both from the light and back through the target.
    // 0.25 has an exact float value, so plain equality holds.
    WriteFloatValue(target, 0.25f);
    EXPECT_EQ(lamp.QueryComponent<Light>()->GetColor().g, 0.25f);
    EXPECT_EQ(ReadFloatValue(target), 0.25f);
}

TEST_F(RunningPlayerTest, PluginsHearTheDeviceAtRegistrationAndWhenItShutsDown)
{
    // Static, because a lambda passed as a plain function pointer cannot capture; it is cleared
    // since it would keep its entries if the test were repeated.
    static std::vector<std::pair<int32_t, int32_t>> events;
    events.clear();
    // The device already exists, so the plugin is told at once with event 0; the cleanup below
    // adds event 1.
    AppRegisterRenderingPlugin([](int32_t event, int32_t renderer) { events.emplace_back(event, renderer); },
                               nullptr);
    AppCleanup();
    // Empties the plugin list after the shutdown, so this test's function is not called for the
    // device of a later test.
    ClearRenderingPlugins();

    const int32_t renderer = RendererForRenderingAPI(kKolviRenderingAPIOpenGLES3);
    EXPECT_EQ(events, (std::vector<std::pair<int32_t, int32_t>>{{0, renderer}, {1, renderer}}));
}

struct RenderingAPICase
{
    const char* name;
    std::vector<int32_t> buildInterfaces;
    int32_t capacity;
    std::vector<int32_t> expected;
};

// Needs no running player: each case builds a small object environment that holds just the build
// settings.
class RenderingAPIs : public ::testing::TestWithParam<RenderingAPICase>
{
};

TEST_P(RenderingAPIs, FollowTheBuildSettingsList)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    InitializeManagerClassIDs();
    auto* settings = CreateObject<BuildSettings>(kMemBaseObject);
    settings->m_GraphicsAPIs = GetParam().buildInterfaces;
    SetManagerAt(kBuildSettingsSlot, settings);

    // Filled with -1 so that a returned count larger than what was written shows up as a mismatch.
    // Four entries cover the largest capacity used.
    std::vector<int32_t> written(4, -1);
    const int32_t count = AppGetRenderingAPIs(GetParam().capacity, written.data());
    written.resize(size_t(count));
    EXPECT_EQ(written, GetParam().expected);

    // The table is reset right after the object is destroyed, so no slot keeps a pointer to it for
    // the next case.
    Object::DestroySingle(settings);
    GetManagerTable() = ManagerTable();
}

// Known codes map as 16 to 4, 11 to 3 and 8 to 2, in list order. When the entries looked at give
// nothing, the answer is a single 2: {5, 16} with capacity 1 stops before 16. Capacity 0
// suppresses even that.
INSTANTIATE_TEST_SUITE_P(
    Shell, RenderingAPIs,
    ::testing::Values(RenderingAPICase{"AllThree", {16, 11, 8}, 4, {4, 3, 2}},
                      RenderingAPICase{"UnknownCodesAreSkipped", {5, 11, 99}, 4, {3}},
                      RenderingAPICase{"OnlyUnknownCodesGiveES2", {5, 99}, 4, {2}},
                      RenderingAPICase{"EmptyListGivesES2", {}, 4, {2}},
                      RenderingAPICase{"CapacityStopsTheWalk", {16, 11, 8}, 2, {4, 3}},
                      RenderingAPICase{"EntriesPastTheCapacityAreNotLookedAt", {5, 16}, 1, {2}},
                      RenderingAPICase{"NoCapacityWritesNothing", {16}, 0, {}}),
    [](const ::testing::TestParamInfo<RenderingAPICase>& info) { return std::string(info.param.name); });
} // namespace

TEST_F(RunningPlayerTest, ThePlayersPauseReachesTheAudioModule)
{
    std::vector<std::string> trace;
    AudioModuleDouble audio(trace);
    IAudio* engineAudio = GetIAudio();
    ASSERT_NE(engineAudio, nullptr);
    SetIAudio(&audio);
    SetPlayerPause(kPlayerPausedByApplication, true);
    SetPlayerPause(kPlayerRunning, true);
    // The engine's own module goes back before the local double is destroyed and before TearDown
    // cleans up, so the engine never holds a pointer to a dead object.
    SetIAudio(engineAudio);
    EXPECT_EQ(trace, (std::vector<std::string>{"Audio.SetPause true", "Audio.SetPause false"}));
}

TEST_F(RunningPlayerTest, ASceneChangePausesAndTheQuitStopsEveryVideoTexture)
{
    auto camera = std::make_shared<av::CaptureDevice>();
    camera->localizedName = "Back Camera";
    av::SetCaptureDevicesForTests({camera});
    FakeShellCamera::Get().Reset();
    WebCamTexture* texture = CreateObject<WebCamTexture>(kMemTexture);
    // Kept through the scene load's unused-asset pass, as a script holding it would keep it.
    constexpr uint32_t kDontUnloadUnusedAssetHideFlag = 32;
    texture->SetHideFlags(kDontUnloadUnusedAssetHideFlag);
    // The object is created in code and not read from a file, so the test makes the load-time call
    // itself before playing.
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    texture->Play();
    ASSERT_TRUE(texture->IsCreated());

    LoadSceneOperation* operation = GetRuntimeSceneManager()->LoadSceneByNameOrIndex("", 0, false, true);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_TRUE(texture->IsCreated()) << "a pause keeps the capture";
    EXPECT_EQ(FakeShellCamera::Get().pauses, 1);

    // Resumes the paused capture, so the quit meets a playing texture. Unlike the scene change,
    // the quit also gives the capture up, leaving no open one.
    texture->Play();
    EXPECT_TRUE(RequestQuit(true));
    EXPECT_FALSE(texture->IsPlaying());
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(FakeShellCamera::Get().openCaptures, 0);

    AppCleanup();
    EXPECT_EQ(GetIAudio(), nullptr) << "no module interface after shut-down";
    // The device list is global; clearing it keeps the fake camera out of later tests.
    av::SetCaptureDevicesForTests({});
}
