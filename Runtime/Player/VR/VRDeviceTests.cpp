// The VR devices: the requested type from the settings and the preference, the type names, the
// null device's answers, device requests and refreshes, the stereo eyes' targets and view
// matrices, tracking resets and the splash quad's size.
#include "Runtime/Player/VR/VRDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

namespace
{
// Runs the requested-type logic against a PlayerSettings object that the test owns. The object
// sits in the manager slot from SetUp to TearDown, so a test changes the answer of
// GetRequestedVRDeviceType by writing fields of m_Settings.
class VRRequestedTypeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
        m_Settings->Reset();
        SetManagerAt(kPlayerSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        // The slot is emptied before the object is destroyed, so the manager table never holds a
        // pointer to a dead object.
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        Object::DestroySingle(m_Settings);
    }

    // The preferences are declared before the environment, so they are installed first and outlive
    // it when the fixture is torn down.
    InstalledUserDefaults m_Preferences;
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(VRRequestedTypeTest, TheSettingsAndThePreferenceChooseTheType)
{
    struct RequestCase
    {
        const char* name;
        bool virtualReality;
        bool stereoscopic;
        int32_t preference; // -1: not stored (the absent cases come first)
        int32_t type;
    };
    // Nothing in the loop removes a stored preference, so an absent case placed after a stored one
    // would read the earlier value. An absent preference counts as on: stereoscopic alone gives
    // stereo, and the same setting with a stored 0 gives none. When both settings are on and the
    // preference is 1, stereo wins over oculus.
    const RequestCase cases[] = {
        {"neither", false, false, -1, kVRDeviceNone},
        {"stereoscopic, preference absent", false, true, -1, kVRDeviceStereo},
        {"virtual reality alone", true, false, -1, kVRDeviceOculus},
        {"stereoscopic, preference 0", false, true, 0, kVRDeviceNone},
        {"both, preference 1", true, true, 1, kVRDeviceStereo},
    };
    for (const RequestCase& request : cases)
    {
        SCOPED_TRACE(request.name);
        m_Settings->virtualRealitySupported = request.virtualReality;
        m_Settings->m_Stereoscopic3D = request.stereoscopic;
        // A preference of -1 skips the write, which leaves the key absent.
        if (request.preference >= 0)
            PlayerPrefsSetInt("Screenmanager Stereo 3D", request.preference);
        EXPECT_EQ(GetRequestedVRDeviceType(), request.type);
    }
}

TEST_F(VRRequestedTypeTest, TheNullDeviceOffersNothing)
{
    const std::unique_ptr<IVRDevice> device(CreateVRDevice(GetRequestedVRDeviceType()));
    // A failed cast to a reference throws, so this line also checks that the untouched settings
    // lead to a null device.
    auto& null = dynamic_cast<VRDeviceNull&>(*device);
    EXPECT_FALSE(null.IsDevicePresent());
    EXPECT_FALSE(null.IsStereoEnabled());
    EXPECT_FALSE(null.WantsSplashScreen());
    EXPECT_STREQ(null.GetDeviceName(), "none");

    // The settings can ask for oculus, yet the factory answers that type with the null device
    // rather than a null pointer, so the result can be used without a check.
    const std::unique_ptr<IVRDevice> oculus(CreateVRDevice(kVRDeviceOculus));
    EXPECT_NE(dynamic_cast<VRDeviceNull*>(oculus.get()), nullptr) << "no device of that kind exists";
}

// The switches handed to the VR module.
std::vector<int32_t> g_RequestedTypes;
// The handlers are lambdas without captures, so what they record has to live in globals. SetUp
// clears both, or one test's calls would count in the next.
int32_t g_Refreshes = 0;

// Adds recording handlers and an installed stereo device to the settings fixture. Requests are
// only noted and never carried out, so the current device stays stereo through a whole test.
class VRDeviceRequestTest : public VRRequestedTypeTest
{
protected:
    void SetUp() override
    {
        VRRequestedTypeTest::SetUp();
        g_RequestedTypes.clear();
        g_Refreshes = 0;
        SetVRDeviceRequestHandler([](int32_t type) { g_RequestedTypes.push_back(type); });
        SetVRRefreshHandler([] { ++g_Refreshes; });
        // The device is a member of the fixture and not a heap object. DestroyVRDevice deletes the
        // installed device, so a test on this fixture must not call it.
        SetIVRDevice(&m_Device);
    }
    void TearDown() override
    {
        // Uninstalls the device and the handlers while m_Device still exists, so that no later
        // code reaches a destroyed fixture member.
        SetIVRDevice(nullptr);
        SetVRDeviceRequestHandler(nullptr);
        SetVRRefreshHandler(nullptr);
        VRRequestedTypeTest::TearDown();
    }

    VRDeviceStereo m_Device;
};

TEST_F(VRDeviceRequestTest, WithoutVirtualRealityARecreationOnlyWarns)
{
    LogCapture capture;
    m_Settings->virtualRealitySupported = false;
    // The recreation and the explicit request each meet the disabled setting, so the warning is
    // counted twice and no type reaches the handler.
    m_Device.RecreateDevice();
    RequestVRDevice(kVRDeviceSplit, false);
    EXPECT_TRUE(g_RequestedTypes.empty());
    EXPECT_EQ(capture.CountMessage("Virtual Reality is not supported in this project. Enable Virtual Reality "
                                   "Supported in Player Settings."),
              2u);
    const std::vector<CapturedLogMessage> messages = capture.GetMessages();
    // A fatal check, because the next line reads the first element.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].type, kLogTypeWarning);
}

TEST_F(VRDeviceRequestTest, OnlyATypeOfTheTableThatChangesTheDeviceOrIsForcedIsHandedOver)
{
    m_Settings->virtualRealitySupported = true;
    struct RequestCase
    {
        const char* name;
        int32_t type;
        bool force;
        bool handedOver;
    };
    // The table covers 0 to 5. Type 6 is the first number past it, and both 6 and -1 are refused
    // although they are forced: force overrides only the comparison with the current device's
    // type, not the range check.
    const RequestCase cases[] = {
        {"another type", kVRDeviceSplit, false, true},
        {"the device's own type", kVRDeviceStereo, false, false},
        {"the device's own type, forced", kVRDeviceStereo, true, true},
        {"the last type of the table", kVRDeviceHoloLens, false, true},
        {"above the table, forced", 6, true, false},
        {"negative", -1, true, false},
    };
    for (const RequestCase& request : cases)
    {
        SCOPED_TRACE(request.name);
        // Cleared for each case, so the comparison sees this request alone.
        g_RequestedTypes.clear();
        RequestVRDevice(request.type, request.force);
        EXPECT_EQ(g_RequestedTypes, request.handedOver ? std::vector<int32_t>{request.type} : std::vector<int32_t>{});
    }
    g_RequestedTypes.clear();
    // An unforced request for the device's own type was dropped in the table above, so the arrival
    // of stereo here shows that RecreateDevice forces its request.
    m_Device.RecreateDevice();
    EXPECT_EQ(g_RequestedTypes, std::vector<int32_t>{kVRDeviceStereo}) << "a recreation is forced";
}

TEST_F(VRDeviceRequestTest, ARefreshRequestRaisesTheModulesRequest)
{
    // The device passes on each request without merging them, so two calls count as 2.
    m_Device.RequestRefresh();
    m_Device.RequestRefresh();
    EXPECT_EQ(g_Refreshes, 2);
    EXPECT_TRUE(m_Device.ProcessRefresh()) << "done at once";
    // Without a handler a request is dropped quietly, and the count stays at 2.
    SetVRRefreshHandler(nullptr);
    m_Device.RequestRefresh();
    EXPECT_EQ(g_Refreshes, 2);
}

TEST(VRDeviceHooks, TheDevicesAnswersForTheRenderingHooks)
{
    struct DeviceCase
    {
        int32_t type;
        // The stereo device is present only on a stereoscopic screen, which this platform has not.
        bool present, stereoEnabled, defaultSkybox;
    };
    const DeviceCase cases[] = {
        {kVRDeviceNone, false, false, true},
        {kVRDeviceStereo, false, false, false},
        {kVRDeviceSplit, true, true, false},
    };
    const RenderSurfaceBase surface;
    // The stereo device's presence depends on the screen, so the screen manager has to exist
    // before the first device is asked and until the last one is gone.
    CreateScreenManager();
    for (const DeviceCase& c : cases)
    {
        SCOPED_TRACE(GetVRDeviceTypeName(c.type));
        const std::unique_ptr<IVRDevice> base(CreateVRDevice(c.type));
        auto& device = dynamic_cast<VRDevice&>(*base);
        EXPECT_EQ(device.GetDeviceType(), c.type);
        EXPECT_EQ(device.IsDevicePresent(), c.present);
        EXPECT_EQ(device.IsStereoEnabled(), c.stereoEnabled);
        // Must agree with IsStereoEnabled for each type, or cameras would render in stereo for a
        // device that does not offer it.
        EXPECT_EQ(device.IsStereoRenderingActive(), c.stereoEnabled) << "what a camera asks";
        EXPECT_EQ(device.WantsDefaultSkybox(), c.defaultSkybox);
        // No device has a lens of its own: cameras keep their field of view, aspect and separation.
        float value = 0.0f;
        EXPECT_FALSE(device.GetFieldOfView(value));
        EXPECT_FALSE(device.GetAspect(value));
        EXPECT_FALSE(device.GetEyeSeparation(value));
        VRCullingMatrices culling;
        // Only the null device declines to give culling matrices. The other two answer even though
        // no camera has been set.
        EXPECT_EQ(device.GetCombinedCullingMatrices(culling), c.type != kVRDeviceNone);
        EXPECT_FALSE(device.IsActive()) << "until enabled";
        EXPECT_FALSE(device.HandlesRenderTarget(surface));
        EXPECT_FALSE(device.SkipsFrameWait());
        // Called last, so the answers above are those of a device that has not been initialised.
        EXPECT_TRUE(device.Initialize());
    }
    DestroyScreenManager();
}

// Creates a graphics device through the recording factory, so that the tests can compare the exact
// calls a VR device makes on it.
class VRDeviceEyeTargetTest : public ::testing::Test
{
protected:
    VRDeviceEyeTargetTest()
    {
        // The API choice has to be in place before InitializeGfxDevice runs. m_Factory is a member
        // and therefore already constructed when this body starts.
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return 3; };
        // A fatal assertion cannot be used in a constructor, so a failure here is recorded and the
        // test body still runs.
        EXPECT_TRUE(InitializeGfxDevice(0));
    }
    ~VRDeviceEyeTargetTest() override
    {
        // The device is destroyed in the body, while m_Factory still exists. The platform hooks
        // then go back to their defaults, so the API choice does not leak into other tests.
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
    }
    ScopedRecordingGfxDeviceFactory m_Factory;
};

TEST_F(VRDeviceEyeTargetTest, OnlyTheStereoDeviceSelectsTheGraphicsDevicesStereoTargets)
{
    struct EyeCase
    {
        int32_t type;
        std::vector<RecordedGfxDeviceCall> calls;
    };
    // The stereo device forwards each selection in order, 0, 1, 0, including the return to eye 0.
    // The other two must leave the graphics device untouched.
    const EyeCase cases[] = {
        {kVRDeviceStereo,
         {{GfxDeviceCall::SetStereoTarget, 0}, {GfxDeviceCall::SetStereoTarget, 1}, {GfxDeviceCall::SetStereoTarget, 0}}},
        {kVRDeviceNone, {}},
        // Outside a camera's stereo render it has no eye texture to select.
        {kVRDeviceSplit, {}},
    };
    for (const EyeCase& c : cases)
    {
        SCOPED_TRACE(GetVRDeviceTypeName(c.type));
        const std::unique_ptr<IVRDevice> base(CreateVRDevice(c.type));
        auto& device = dynamic_cast<VRDevice&>(*base);
        // Cleared after the VR device is created, so that neither its construction nor the
        // previous case adds to the recorded calls.
        m_Factory.GetDevice()->ClearCalls();
        // As the camera's stereo rendering drives it: each eye, then eye 0 at the end.
        for (int32_t eye : {0, 1, 0})
            device.SetEyeTarget(eye);
        EXPECT_EQ(m_Factory.GetDevice()->GetCalls(), c.calls);
    }
}

TEST(VRDeviceStereoRender, OnlyTheStereoDeviceWarnsOfACameraInMirrorModeAtEachEnd)
{
    const char* const warning = "StereoMirrorMode not yet supported with Stereo renderer.";
    struct MirrorCase
    {
        int32_t type;
        bool mirror;
        size_t warnings;
    };
    // Each case renders twice. A mirrored camera on the stereo device therefore warns 2 times,
    // which shows that the warning is repeated and not limited to the first render.
    const MirrorCase cases[] = {
        {kVRDeviceStereo, true, 2}, {kVRDeviceStereo, false, 0}, {kVRDeviceSplit, true, 0}, {kVRDeviceNone, true, 0}};
    for (const MirrorCase& c : cases)
    {
        SCOPED_TRACE(std::string(GetVRDeviceTypeName(c.type)) + (c.mirror ? ", mirrored" : ""));
        // A new capture for each case starts its count at zero.
        LogCapture capture;
        const std::unique_ptr<IVRDevice> base(CreateVRDevice(c.type));
        auto& device = dynamic_cast<VRDevice&>(*base);
        VRCameraView camera;
        camera.stereoMirrorMode = c.mirror;
        for (int render = 0; render < 2; ++render)
        {
            device.SetCamera(camera);
            device.EndStereoRender();
        }
        EXPECT_EQ(capture.CountMessage(warning), c.warnings);
    }
}

class VRTrackingTest : public ::testing::Test
{
protected:
    ObjectModelEnvironment m_Environment;
};

TEST_F(VRTrackingTest, AResetPutsTheSavedTransformsBackAndThePosesAtTheOrigin)
{
    Kolvi::GameObject& head = CreateGameObject("Head", {"Transform"});
    Kolvi::GameObject& gone = CreateGameObject("Gone", {"Transform"});
    Transform& transform = *head.QueryTransform();
    transform.SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    auto tracker = std::make_unique<VRInput>();
    // The reference is taken before the tracker is moved into the device. Moving a unique_ptr
    // hands over the pointer and leaves the object where it is, so the reference stays valid while
    // the device keeps the tracker.
    VRInput& input = *tracker;
    input.SaveTransform(transform);
    input.SaveTransform(*gone.QueryTransform());
    input.poses[2].position = Vector3f(4.0f, 5.0f, 6.0f);
    input.poses[2].rotation = Quaternionf(0.0f, 1.0f, 0.0f, 0.0f);
    VRDeviceStereo device;
    device.SetInputTracker(std::move(tracker));

    // The headset moved the transform; the second save keeps the first values.
    transform.SetLocalPosition(Vector3f(7.0f, 8.0f, 9.0f));
    // SetUp of the saved entry happened before any rotation was set, so the entry holds the
    // identity. The reset has to bring back the rotation as well as the position.
    transform.SetLocalRotation(Quaternionf(0.0f, 0.0f, 1.0f, 0.0f));
    input.SaveTransform(transform);
    // One saved transform is destroyed before the reset, so ResetTracking has to cope with an
    // entry whose object no longer exists and still restore the other one.
    DestroyGameObjectHierarchy(gone);
    device.ResetTracking();
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(input.poses[2].position, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(input.poses[2].rotation, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));

    // The table is empty now: a later reset leaves the transform alone.
    transform.SetLocalPosition(Vector3f(7.0f, 8.0f, 9.0f));
    // Enable resets tracking as well. If the first reset had kept its entries, the transform would
    // jump back to (1, 2, 3) here.
    device.Enable();
    EXPECT_TRUE(device.IsActive());
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(7.0f, 8.0f, 9.0f));
    // Enabling and disabling reset tracking too.
    input.SaveTransform(transform);
    // The entry just saved holds (7, 8, 9). Moving to the origin lets the restore done by Disable
    // show.
    transform.SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    device.Disable();
    EXPECT_FALSE(device.IsActive());
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f(7.0f, 8.0f, 9.0f));
    DestroyGameObjectHierarchy(head);
}

TEST(VRDeviceTypeNames, NumbersAboveFiveAreUnknown)
{
    struct NameCase
    {
        int32_t type;
        const char* name;
    };
    // The values 0 to 5 have names, and the numbers on either side of them, including -1, give
    // "unknown". A type number can therefore be logged without a range check first.
    const NameCase cases[] = {{0, "none"},     {1, "stereo"},   {2, "split"},    {3, "oculus"},
                              {4, "morpheus"}, {5, "hololens"}, {6, "unknown"},  {1000, "unknown"},
                              {-1, "unknown"}};
    for (const NameCase& c : cases)
        EXPECT_STREQ(GetVRDeviceTypeName(c.type), c.name) << c.type;
    // Ties the constants to the numbers above, so a renumbered constant fails here.
    EXPECT_STREQ(GetVRDeviceTypeName(kVRDeviceSplit), "split");
    EXPECT_STREQ(GetVRDeviceTypeName(kVRDeviceHoloLens), "hololens");
}

TEST(VRDeviceStereoEyes, EachEyeMovesHalfTheSeparation)
{
    VRCameraView camera;
    camera.worldToCamera.SetIdentity();
    // The camera starts with an x translation of 2, so the test can tell an offset that is added
    // to the view matrix from one that replaces the translation.
    camera.worldToCamera.Get(0, 3) = 2.0f;
    camera.projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    camera.stereoSeparation = 0.064f;
    VRDeviceStereo device;
    device.SetCamera(camera);

    Matrix4x4f left, right, projection;
    device.GetEyeViewMatrix(0, left);
    device.GetEyeViewMatrix(1, right);
    device.GetEyeProjectionMatrix(1, projection);
    // Half of 0.064 is 0.032. A view matrix moves the world opposite to the eye, so the left eye's
    // x becomes 2.032 and the right eye's 1.968.
    EXPECT_NEAR(left.Get(0, 3) - 2.0f, 0.032f, 1e-6f);
    EXPECT_NEAR(right.Get(0, 3) - 2.0f, -0.032f, 1e-6f);
    EXPECT_EQ(left.Get(1, 3), 0.0f);
    // The eye gets the camera's projection unchanged, compared exactly, so only the view matrices
    // separate the eyes.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(projection[i], camera.projection[i]);
    EXPECT_FALSE(device.WantsDefaultSkybox());

    VRCullingMatrices culling;
    EXPECT_TRUE(device.GetCombinedCullingMatrices(culling));
    EXPECT_FLOAT_EQ(culling.separation, -0.064f);
    // d = 0.032 / tan(30°): the apex moves d back (minus z is ahead), where the eyes' frusta meet,
    // and the near plane d further out stays where the eyes have it.
    const float d = 0.032f / std::tan(3.1415927f / 6.0f);
    EXPECT_NEAR(culling.view.Get(2, 3), -d, 1e-6f);
    Matrix4x4f expected;
    // Built from the camera view's field of view and aspect members, which this test leaves at
    // their defaults, and not from the projection set above.
    expected.SetPerspective(camera.fieldOfView, camera.aspect, 0.3f + d, 1000.0f + d);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(culling.projection[i], expected[i], 1e-5f) << "element " << i;
}

TEST(VRSplashScreenQuad, A1024By512ImageGivesItsNormalisedSize)
{
    // The size is divided by the length of its diagonal, so only the proportions count: the
    // diagonal is about 1144.87, 1024 / 1144.87 is 0.894 and 512 / 1144.87 is 0.447.
    const Vector3f size = VRSplashQuadSize(1024.0f, 512.0f);
    EXPECT_NEAR(size.x, 0.894f, 0.0005f);
    EXPECT_NEAR(size.y, 0.447f, 0.0005f);
    EXPECT_EQ(size.z, 1.0f);
}
} // namespace
