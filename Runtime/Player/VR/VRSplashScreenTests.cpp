// The headset's splash: its camera and quad, the minimum showing time even with the scene ready,
// the two phases of the asynchronous first-scene load, the synchronous hand-over, a device that
// shows the image itself, and the frame hook that advances the splash and frees it.
#include "Runtime/Player/VR/VRSplashScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Initialization/PlayerInitialization.h"
#include "Runtime/Player/Initialization/PlayerPause.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/VR/VRDevice.h"
#include "Runtime/Player/VR/VRModule.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Persistent/AsyncOperation.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/PixelLayout.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// CreateGameObject names its components by string, so their classes must be registered before the
// fixture or a splash creates anything.
void RegisterSplashClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterCameraClasses(registry);
}

// The first scene's load as the splash sees it: the test moves it through the loading queue's
// states and watches the activation switch.
class ScriptedSceneLoad final : public PreloadManagerOperation
{
public:
    // The flag is static because a test asks about it after the splash has released the operation
    // and the pointer is no longer valid. It serves one load at a time.
    ScriptedSceneLoad() { alive = true; }
    ~ScriptedSceneLoad() override { alive = false; }
    // Does no work: the status moves only when a test calls SetStatus.
    void Perform() override {}
    bool GetAllowSceneActivation() const override { return allowActivation; }
    void SetAllowSceneActivation(bool allow) override
    {
        allowActivation = allow;
        ++activationChanges;
    }

    // Starts out true, so a false reading proves that the splash switched activation off.
    bool allowActivation = true;
    // Counts calls, not changes of value: the splash repeats the call on each frame it waits for
    // activation.
    int activationChanges = 0;
    static inline bool alive = false;
};

// What the scripted loader was asked for. The load pointer does not own: it dangles once the
// splash releases the operation, so tests read through it only before that.
struct LoaderRecord
{
    std::vector<bool> calls; // the asynchronous flag of each call
    ScriptedSceneLoad* load = nullptr;
};
// Global because the loader is a plain function pointer and carries no context of its own.
LoaderRecord g_Loader;

// Stands in for the player's load. The asynchronous operation passes to the splash, whose Release
// deletes it; a synchronous call gives null, which the splash has to accept.
AsyncOperation* ScriptedLoader(bool asynchronous)
{
    g_Loader.calls.push_back(asynchronous);
    if (!asynchronous)
        return nullptr;
    g_Loader.load = new ScriptedSceneLoad;
    return g_Loader.load;
}

// A device that may show the image itself and records the splash's calls to it.
class SplashDevice final : public VRDeviceStereo
{
public:
    bool IsDevicePresent() const override { return true; }
    bool PlaceSplashScreen(Texture& texture, const Vector3f& position, const Quaternionf& rotation,
                           const Vector3f& scale) override
    {
        ++placements;
        placedTexture = texture.GetInstanceID();
        placedPosition = position;
        placedRotation = rotation;
        placedScale = scale;
        // The answer decides whether the splash camera keeps its target eye.
        return showsImageItself;
    }
    void SplashScreenFinished() override { ++finished; }

    bool showsImageItself = false;
    int placements = 0;
    int32_t placedTexture = 0;
    Vector3f placedPosition;
    Quaternionf placedRotation;
    Vector3f placedScale;
    int finished = 0;
};

// Gives a SplashDevice whatever kind is asked for, which lets the module test cast the current
// device back and read its records.
IVRDevice* MakeSplashDevice(int32_t)
{
    return new SplashDevice;
}

Kolvi::GameObject* FindObject(int32_t instanceID)
{
    return PPtr<Kolvi::GameObject>(instanceID).Dereference();
}

// Duplicates stay in the list, so that a second splash shows up as a count of 2.
std::vector<std::string> LiveGameObjectNames()
{
    std::vector<int32_t> world;
    CollectWorldGameObjects(world);
    std::vector<std::string> names;
    for (const int32_t instanceID : world)
        if (Kolvi::GameObject* object = FindObject(instanceID))
            names.emplace_back(object->GetName());
    return names;
}

size_t CountNamed(const std::vector<std::string>& names, const std::string& name)
{
    size_t count = 0;
    for (const std::string& entry : names)
        count += entry == name ? 1 : 0;
    return count;
}

// Compares with a tolerance since the values have passed through float transform arithmetic.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Supplies settings with a splash image, a scripted loader, a device and a clock that moves only
// when told. Tests either build a splash on the stack, which they advance themselves, or let the
// device own one.
class VRSplashTest : public ::testing::Test
{
protected:
    VRSplashTest()
    {
        m_Player = CreateObject<PlayerSettings>(kMemBaseObject);
        m_Player->Reset();
        SetManagerAt(kPlayerSettingsSlot, m_Player);
        m_Image = CreateObject<Texture2D>(kMemBaseObject);
        // Twice as wide as high, so width and height swapped in the quad's size would be noticed.
        m_Image->InitTexture(1024, 512, kTexFormatRGBA32, 0);
        m_Player->m_VirtualRealitySplashScreen.instanceID = m_Image->GetInstanceID();
        // The record outlives each test, so the previous test's calls are cleared here.
        g_Loader = LoaderRecord{};
        SetVRSplashSceneLoader(&ScriptedLoader);
        m_Device.emplace();
    }
    ~VRSplashTest() override
    {
        // The device goes first: it may own a splash, whose destructor still looks up its objects
        // and releases the load. Destroying all live objects comes last.
        m_Device.reset();
        SetVRSplashSceneLoader(nullptr);
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        DestroyAllLiveObjects();
    }

    // Frames of the splash until it ends or the time passes; the clock moves by the step first.
    void RunFor(VRSplashScreen& splash, double seconds, double step = 0.25)
    {
        // Ten seconds at the default step make 40 frames. The step 0.25 is exact in binary, so the
        // sum does not drift. Update's result is not looked at, and frames go on past the end of
        // the splash.
        for (double passed = 0.0; passed < seconds; passed += step)
        {
            m_Clock.Advance(step);
            splash.Update();
        }
    }

    static Transform* TransformOf(int32_t instanceID)
    {
        Kolvi::GameObject* object = FindObject(instanceID);
        return object ? object->QueryTransform() : nullptr;
    }

    // Declaration order matters: the machine clock is built on this clock, and the environment
    // must stand before the constructor body creates objects. Destruction runs the other way.
    FakeClock m_Clock{50.0};
    FakeMachineClock m_MachineClock{m_Clock};
    ObjectModelEnvironment m_Environment{&RegisterSplashClasses};
    PlayerSettings* m_Player = nullptr;
    Texture2D* m_Image = nullptr;
    std::optional<SplashDevice> m_Device;
};

TEST_F(VRSplashTest, ConstructionMakesAClearedCameraActivatesTheDeviceAndPlacesTheRoot)
{
    // Built directly on the device, not through ShowVRSplashScreen, so the device does not own it
    // and the test may inspect it freely.
    VRSplashScreen splash(*m_Device, true, Vector3f(1.0f, 2.0f, 0.0f), kVRSplashDurationSeconds, 2.0f);
    EXPECT_TRUE(m_Device->IsActive());
    Kolvi::GameObject* cameraObject = FindObject(splash.GetCameraObject());
    ASSERT_NE(cameraObject, nullptr);
    EXPECT_STREQ(cameraObject->GetName(), "camera");
    Camera* camera = cameraObject->QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    const ColorRGBAf background = camera->GetBackgroundColor();
    EXPECT_EQ(background.r + background.g + background.b + background.a, 0.0f);

    Kolvi::GameObject* root = FindObject(splash.GetRootObject());
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "SplashRootObject");
    Transform* rootTransform = root->QueryTransform();
    EXPECT_EQ(rootTransform->GetParent(), nullptr) << "detached from the camera again";
    // The camera stands at the origin unrotated: the camera's frame is the world's.
    ExpectNear(rootTransform->GetLocalPosition(), Vector3f(1.0f, 2.0f, 0.0f));
    // The scale 2 reaches width and height only; depth stays 1.
    ExpectNear(rootTransform->GetLocalScale(), Vector3f(2.0f, 2.0f, 1.0f));
    EXPECT_FALSE(splash.IsStarted());
    EXPECT_EQ(splash.GetQuadObject(), 0) << "the quad waits for the first frame";
    EXPECT_TRUE(g_Loader.calls.empty());
}

// The device is asked first with the quad's size times the root's scale; the quad itself stands
// 3 in front of the root, scaled to the image; a device that shows the image itself leaves the
// splash camera drawing no eye.
TEST_F(VRSplashTest, TheFirstFrameBuildsTheQuadAndAsksTheDeviceToPlaceTheImage)
{
    // The first case leaves the camera alone and expects its own target eye, 3; the second has the
    // device show the image and expects 0.
    struct Case
    {
        float scale;
        bool deviceShowsImage;
        int32_t targetEye;
    };
    for (const Case& c : {Case{1.0f, false, 3}, Case{2.0f, true, 0}})
    {
        SCOPED_TRACE(c.scale);
        // A fresh device starts its counts at zero. The splash of the turn before has already been
        // destroyed at the end of the loop body, so it does not outlive the device it refers to.
        m_Device.emplace();
        m_Device->showsImageItself = c.deviceShowsImage;
        VRSplashScreen splash(*m_Device, true, Vector3f(0.0f, 0.0f, 0.0f), kVRSplashDurationSeconds, c.scale);
        EXPECT_TRUE(splash.Update());
        EXPECT_TRUE(splash.IsStarted());

        const Vector3f size = VRSplashQuadSize(1024.0f, 512.0f);
        EXPECT_EQ(m_Device->placements, 1);
        EXPECT_EQ(m_Device->placedTexture, m_Image->GetInstanceID());
        ExpectNear(m_Device->placedPosition, Vector3f(0.0f, 0.0f, 3.0f));
        EXPECT_EQ(m_Device->placedRotation, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
        // At scale 2 the device gets twice the quad's width and height, with the depth unchanged.
        ExpectNear(m_Device->placedScale, Vector3f(size.x * c.scale, size.y * c.scale, 1.0f));

        Kolvi::GameObject* quad = FindObject(splash.GetQuadObject());
        ASSERT_NE(quad, nullptr);
        EXPECT_STREQ(quad->GetName(), "Quad");
        EXPECT_NE(quad->QueryComponent<MeshRenderer>(), nullptr);
        Transform* quadTransform = quad->QueryTransform();
        EXPECT_EQ(quadTransform->GetParent(), TransformOf(splash.GetRootObject()));
        ExpectNear(quadTransform->GetLocalPosition(), Vector3f(0.0f, 0.0f, 3.0f));
        // The quad's own scale stays free of the root's factor, which it inherits as a child; with
        // the factor here too, scale 2 would show the image four times as wide.
        ExpectNear(quadTransform->GetLocalScale(), size);

        Camera* camera = FindObject(splash.GetCameraObject())->QueryComponent<Camera>();
        EXPECT_EQ(camera->GetTargetEye(), c.targetEye);
        // The first scene starts loading behind the splash, not yet allowed to activate.
        ASSERT_EQ(g_Loader.calls, std::vector<bool>{true});
        ASSERT_NE(g_Loader.load, nullptr);
        EXPECT_FALSE(g_Loader.load->allowActivation);
        // Without this the second turn would find two calls recorded, and the load pointer would
        // refer to an operation released with this turn's splash.
        g_Loader = LoaderRecord{};
    }
}

TEST_F(VRSplashTest, TheSplashShowsForItsWholeDurationEvenWhenTheSceneIsReadyAtOnce)
{
    m_Device->ShowVRSplashScreen();
    VRSplashScreen* splash = m_Device->GetSplashScreen();
    ASSERT_NE(splash, nullptr);
    // Copied now, because the splash is freed before the last lookups.
    const int32_t cameraObject = splash->GetCameraObject();
    const int32_t root = splash->GetRootObject();
    m_Device->UpdateSplashScreen();
    ASSERT_NE(g_Loader.load, nullptr);
    // Done from the first frame on, so nothing but the clock can hold the splash back.
    g_Loader.load->SetStatus(kPreloadOperationDone);

    // 4.4 is below 4.5, so the update returns before it looks at the load.
    m_Clock.Advance(4.4);
    m_Device->UpdateSplashScreen();
    EXPECT_TRUE(splash->IsInFirstPhase());
    EXPECT_TRUE(FindObject(root)->IsActive());
    EXPECT_FALSE(g_Loader.load->allowActivation);

    // 4.5 s: the image goes and the first phase ends; the scene may activate at the next frame.
    m_Clock.Advance(0.1);
    m_Device->UpdateSplashScreen();
    EXPECT_FALSE(splash->IsInFirstPhase());
    EXPECT_FALSE(FindObject(root)->IsActive());
    EXPECT_EQ(m_Device->finished, 0);

    // Tracking starts afresh once the scene is in.
    auto tracker = std::make_unique<VRInput>();
    // Ownership moves to the device on the next line; this reference keeps the tracker readable
    // afterwards.
    VRInput& input = *tracker;
    m_Device->SetInputTracker(std::move(tracker));
    // A pose away from zero, so that the reset can be seen.
    input.poses[1].position = Vector3f(1.0f, 1.0f, 1.0f);
    // This single update allows activation, finds the load done, resets tracking and reports the
    // end.
    m_Device->UpdateSplashScreen();
    EXPECT_EQ(m_Device->GetSplashScreen(), nullptr) << "the splash has ended and is freed";
    EXPECT_EQ(m_Device->finished, 1);
    EXPECT_FALSE(ScriptedSceneLoad::alive) << "the load operation is released";
    EXPECT_EQ(input.poses[1].position, Vector3f(0.0f, 0.0f, 0.0f));
    // The first scene's load replaces the world; the splash only lets go of its objects.
    EXPECT_NE(FindObject(cameraObject), nullptr);
    // The scripted load replaces no world, so both objects survive; had the splash destroyed them
    // itself, these lookups would give null.
    EXPECT_NE(FindObject(root), nullptr);
    // With no splash left, a further update must not report the end again.
    m_Device->UpdateSplashScreen();
    EXPECT_EQ(m_Device->finished, 1);
}

TEST_F(VRSplashTest, TheImageWaitsForTheLoadingThreadAndTheEndForTheSceneActivation)
{
    VRSplashScreen splash(*m_Device, true, Vector3f(0.0f, 0.0f, 0.0f), kVRSplashDurationSeconds, 1.0f);
    splash.Update();
    // Valid until the update that ends the splash, which releases the operation; nothing below
    // reads it after that.
    ScriptedSceneLoad& load = *g_Loader.load;
    // More than twice the duration, so only the load's status still holds the first phase.
    RunFor(splash, 10.0);
    EXPECT_TRUE(splash.IsInFirstPhase()) << "the loading thread has not read the scene";
    EXPECT_TRUE(FindObject(splash.GetRootObject())->IsActive());

    // Read but not activated: enough to end the first phase, not the second. The clock need not
    // move, since the duration is long past.
    load.SetStatus(kPreloadOperationPerformed);
    EXPECT_TRUE(splash.Update());
    EXPECT_FALSE(splash.IsInFirstPhase());
    EXPECT_FALSE(FindObject(splash.GetRootObject())->IsActive());

    // Activation is allowed, but the scene is not in yet.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(splash.Update());
    EXPECT_TRUE(load.allowActivation);
    EXPECT_EQ(m_Device->finished, 0);
    // The last use of the load: the next update sees it done and releases it.
    load.SetStatus(kPreloadOperationDone);
    EXPECT_FALSE(splash.Update());
    EXPECT_EQ(m_Device->finished, 1);
    EXPECT_EQ(splash.GetCameraObject(), 0);
    EXPECT_EQ(splash.GetRootObject(), 0);
}

TEST_F(VRSplashTest, ASynchronousSplashReplacesTheWorldAndLoadsTheFirstSceneAtItsEnd)
{
    // An object from before the splash, to show when the world is destroyed.
    Kolvi::GameObject& old = CreateGameObject("Old", {"Transform"});
    const int32_t oldObject = old.GetInstanceID();
    VRSplashScreen splash(*m_Device, false, Vector3f(0.0f, 0.0f, 0.0f), 1.0, 1.0f);
    splash.Update();
    EXPECT_TRUE(g_Loader.calls.empty()) << "nothing loads behind a synchronous splash";
    // Four frames of 0.25 s. The fourth reaches exactly 1.0, which is no longer below the
    // duration, so it ends the first phase; the hand-over is left to the next update.
    RunFor(splash, 1.0);
    EXPECT_FALSE(splash.IsInFirstPhase()) << "no load to wait for";
    EXPECT_NE(FindObject(oldObject), nullptr);

    LogCapture capture;
    EXPECT_FALSE(splash.Update());
    EXPECT_EQ(FindObject(oldObject), nullptr) << "the world is destroyed first";
    // The splash has only forgotten its camera; it is the destruction of the world that removes
    // it.
    EXPECT_EQ(CountNamed(LiveGameObjectNames(), "camera"), 0u);
    // One call in all, and a synchronous one.
    EXPECT_EQ(g_Loader.calls, std::vector<bool>{false});
    EXPECT_EQ(m_Device->finished, 1);
}

TEST_F(VRSplashTest, ShowingTwiceKeepsOneSplash)
{
    m_Device->ShowVRSplashScreen();
    VRSplashScreen* first = m_Device->GetSplashScreen();
    m_Device->ShowVRSplashScreen();
    EXPECT_EQ(m_Device->GetSplashScreen(), first);
    // The counts catch a second camera or root left in the world even if the device kept its first
    // splash.
    EXPECT_EQ(CountNamed(LiveGameObjectNames(), "camera"), 1u);
    EXPECT_EQ(CountNamed(LiveGameObjectNames(), "SplashRootObject"), 1u);
}

TEST_F(VRSplashTest, ADeviceGoneBeforeTheEndTakesItsSplashObjectsAndLoadAlong)
{
    m_Device->ShowVRSplashScreen();
    // One frame is enough to build the quad and start the load, so the teardown has everything to
    // take along.
    m_Device->UpdateSplashScreen();
    ASSERT_TRUE(ScriptedSceneLoad::alive);
    EXPECT_EQ(CountNamed(LiveGameObjectNames(), "Quad"), 1u);
    // The device owns the splash, whose destructor removes both hierarchies and releases the
    // unfinished load.
    m_Device.reset();
    const std::vector<std::string> names = LiveGameObjectNames();
    EXPECT_EQ(CountNamed(names, "camera"), 0u);
    EXPECT_EQ(CountNamed(names, "SplashRootObject"), 0u);
    EXPECT_EQ(CountNamed(names, "Quad"), 0u);
    EXPECT_FALSE(ScriptedSceneLoad::alive);
}

TEST_F(VRSplashTest, WithoutItsImageTheSplashShowsNoQuadButStillLoadsTheScene)
{
    // Identifier 0 finds no texture, so the quad is never built and the device is not asked to
    // place anything.
    m_Player->m_VirtualRealitySplashScreen.instanceID = 0;
    EXPECT_FALSE(m_Device->WantsSplashScreen());
    VRSplashScreen splash(*m_Device, true, Vector3f(0.0f, 0.0f, 0.0f), 1.0, 1.0f);
    splash.Update();
    EXPECT_EQ(splash.GetQuadObject(), 0);
    EXPECT_EQ(m_Device->placements, 0);
    // Set after the first update, which creates the load.
    g_Loader.load->SetStatus(kPreloadOperationDone);
    // Eight frames of 0.25 s against a duration of 1 s: the fourth ends the first phase, the fifth
    // ends the splash, and three more find it ended.
    RunFor(splash, 2.0); // frames go on after the end
    EXPECT_TRUE(splash.HasEnded());
    EXPECT_FALSE(splash.Update());
    EXPECT_EQ(m_Device->finished, 1) << "the device hears of the end once";
    EXPECT_EQ(g_Loader.calls.size(), 1u);
}

// The first-scene entry hands the load to a device that wants its splash; the module's frame
// hook advances the splash and frees it at its end.
class VRSplashModuleTest : public VRSplashTest
{
protected:
    // The base constructor has already installed the settings and the loader. The hooks are
    // emptied before the module starts, so a hook found later was put there by its initialization.
    VRSplashModuleTest()
    {
        GetPlayerLoopHooks() = PlayerLoopHooks{};
        SetVRDeviceFactory(&MakeSplashDevice);
        InitializeVRModule();
    }
    ~VRSplashModuleTest() override
    {
        // Runs ahead of the base destructor, so the module is cleaned up while the objects are
        // still alive.
        CleanupVRModule();
        SetVRDeviceFactory(nullptr);
        GetPlayerLoopHooks() = PlayerLoopHooks{};
        // The pause state and the hooks are global and are put back for the test that follows.
        SetPlayerPauseStateDirectly(kPlayerRunning);
    }
};

TEST_F(VRSplashModuleTest, TheFirstSceneLoadsBehindTheSplashOfTheFrameHook)
{
    // The device under test comes from the factory; the fixture's own device takes no part here.
    CreateCurrentVRDevice(kVRDeviceStereo);
    auto* device = dynamic_cast<SplashDevice*>(GetIVRDevice());
    ASSERT_NE(device, nullptr);
    // Null because the device takes over: its splash will start the load and hold the operation.
    EXPECT_EQ(LoadFirstSceneOrDeviceScene(), nullptr);
    ASSERT_NE(device->GetSplashScreen(), nullptr);
    EXPECT_TRUE(g_Loader.calls.empty()) << "the load starts at the splash's first frame";

    ASSERT_NE(GetPlayerLoopHooks().VRFrameStart, nullptr);
    // The first frame goes through the installed hook, which shows that the module has connected
    // it; the loop below calls the frame function directly.
    GetPlayerLoopHooks().VRFrameStart();
    ASSERT_EQ(g_Loader.calls, std::vector<bool>{true});
    g_Loader.load->SetStatus(kPreloadOperationDone);
    int frames = 0;
    // The limit turns a splash that never ends into a failed expectation instead of an endless
    // loop.
    while (device->GetSplashScreen() && frames < 100)
    {
        m_Clock.Advance(0.1);
        VRFrameHook();
        ++frames;
    }
    EXPECT_EQ(device->GetSplashScreen(), nullptr);
    EXPECT_EQ(device->finished, 1);
    // 45 frames of 0.1 s reach the duration; one ends the first phase, one the second.
    EXPECT_GE(frames, 45);
    // 46 frames follow from the count above. The 47th allows for rounding: 0.1 is not exact in
    // binary, and 45 additions of it may fall just short of 4.5.
    EXPECT_LE(frames, 47);
}

} // namespace
