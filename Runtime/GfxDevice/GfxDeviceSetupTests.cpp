/*
 * Checks device set-up and teardown by recording what happens around a device and comparing the
 * whole order. The fixture installs platform functions and callbacks that append to g_Events,
 * while recording devices keep the calls made on them, so a test can check both sides of a step.
 * Tests choose the interface through g_SelectedAPI and the device through a replacement factory or
 * the back-end registry. Device, platform, factory and callback lists are process-wide, so each
 * change has to be undone before the next test. The last tests cover the unsupported-GPU text and
 * the frame statistics.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

namespace
{
using Call = GfxDeviceCall;

// What happened around the device, in order: set-up callbacks, factory calls, device events.
std::vector<std::string> g_Events;
int32_t g_SelectedAPI = 3;

// Starts every test with interface 3 selected, an empty event list and fresh platform functions,
// and leaves neither a main device nor a replacement factory behind.
class GfxDeviceSetupTests : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Events.clear();
        g_SelectedAPI = 3;
        GetGfxDevicePlatform() = {};
        // Reads the variable at call time, so a test changes the interface by assigning
        // g_SelectedAPI alone.
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return g_SelectedAPI; };
        GetGfxDevicePlatform().sendPluginDeviceEvent = [](int32_t event, int32_t renderer) {
            g_Events.push_back("event " + std::to_string(event) + " renderer " + std::to_string(renderer));
        };
        GlobalCallbacks::Get().beforeGfxDeviceInitialize.Register(RecordBeforeInitialize);
        GlobalCallbacks::Get().beforeGfxDeviceDestroy.Register(RecordBeforeDestroy);
    }

    void TearDown() override
    {
        // Comes first, while the recorders and platform functions are still installed; it does
        // nothing when the test has already destroyed its device.
        DestroyGfxDevice();
        GlobalCallbacks::Get().beforeGfxDeviceInitialize.Unregister(RecordBeforeInitialize);
        GlobalCallbacks::Get().beforeGfxDeviceDestroy.Unregister(RecordBeforeDestroy);
        GetGfxDevicePlatform() = {};
        // An empty factory puts the registered back ends in charge again.
        SetGfxDeviceFactory({});
    }

    static void RecordBeforeInitialize()
    {
        // The text depends on whether a main device exists at that moment, so comparing the events
        // also proves when the list ran.
        g_Events.push_back(IsGfxDevice() ? "before initialize with a device" : "before initialize");
    }
    static void RecordBeforeDestroy()
    {
        g_Events.push_back(IsGfxDevice() ? "before destroy" : "before destroy without a device");
    }
};

TEST_F(GfxDeviceSetupTests, BeforeInitializeListRunsFirstThenTheDeviceIsCreatedAndAnnounced)
{
    // Interface 3 maps to renderer 11, which is why both the factory entry and the device event
    // carry 11.
    SetGfxDeviceFactory([](GfxDeviceRenderer renderer) -> std::unique_ptr<GfxDevice> {
        g_Events.push_back("factory " + std::to_string(renderer));
        return std::make_unique<RecordingGfxDevice>(renderer);
    });
    ASSERT_TRUE(InitializeGfxDevice(0));
    ASSERT_TRUE(IsGfxDevice());
    EXPECT_EQ(g_Events, (std::vector<std::string>{"before initialize", "factory 11", "event 0 renderer 11"}));
    const auto& device = static_cast<const RecordingGfxDevice&>(GetGfxDevice());
    // Set-up makes no recorded call on the device other than Initialize.
    EXPECT_EQ(device.GetCallSequence(), std::vector<Call>{Call::Initialize});
}

TEST_F(GfxDeviceSetupTests, TheSelectedInterfacePicksTheRendererKind)
{
    struct Case
    {
        int32_t api;
        GfxDeviceRenderer renderer;
    };
    for (const Case& c : {Case{2, kGfxRendererOpenGLES20}, Case{3, kGfxRendererOpenGLES3x}, Case{4, kGfxRendererMetal}})
    {
        SCOPED_TRACE(c.api);
        // A fresh factory for each case, so that the list of requested renderers holds just this
        // case's kind.
        ScopedRecordingGfxDeviceFactory factory;
        g_SelectedAPI = c.api;
        ASSERT_TRUE(InitializeGfxDevice(0));
        ASSERT_NE(factory.GetDevice(), nullptr);
        EXPECT_EQ(GetGfxDevice().GetRenderer(), c.renderer);
        EXPECT_EQ(factory.GetRequestedRenderers(), std::vector<GfxDeviceRenderer>{c.renderer});
        // Without this the next InitializeGfxDevice would return the existing device and never ask
        // the new factory.
        DestroyGfxDevice();
    }
}

TEST_F(GfxDeviceSetupTests, InterfacesWithoutAnAPIDeviceGetTheNullKind)
{
    // Codes on both sides of the known range 2 to 4, a negative one among them, all take the
    // default branch.
    for (int32_t api : {0, 1, 5, -1})
    {
        SCOPED_TRACE(api);
        ScopedRecordingGfxDeviceFactory factory;
        g_SelectedAPI = api;
        ASSERT_TRUE(InitializeGfxDevice(0));
        EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererNull);
        // The null kind goes through the replacement factory like the others, so the built-in null
        // device is not used here.
        EXPECT_EQ(factory.GetRequestedRenderers(), std::vector<GfxDeviceRenderer>{kGfxRendererNull});
        DestroyGfxDevice();
    }
    // No interface selected at all: no device, and the factory is not asked.
    ScopedRecordingGfxDeviceFactory factory;
    GetGfxDevicePlatform().selectedRenderingAPI = nullptr;
    EXPECT_FALSE(InitializeGfxDevice(0));
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_TRUE(factory.GetRequestedRenderers().empty());
}

// The before-initialise list has already run when the factory returns null, so its entry stays,
// but no device event follows.
TEST_F(GfxDeviceSetupTests, AFactoryWithoutADeviceFailsCleanly)
{
    SetGfxDeviceFactory([](GfxDeviceRenderer) -> std::unique_ptr<GfxDevice> { return nullptr; });
    EXPECT_FALSE(InitializeGfxDevice(0));
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(g_Events, std::vector<std::string>{"before initialize"});
}

// The registered back ends stand in for the OpenGL ES library, which this module does not
// link; no back end registers the Metal kind yet.
TEST_F(GfxDeviceSetupTests, TheRegistryMakesTheRegisteredBackEndOfTheSelectedInterface)
{
    // No replacement factory is set in this test, so creation falls through to the registry.
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x})
        RegisterGfxDeviceBackEnd(renderer, [](GfxDeviceRenderer kind) -> std::unique_ptr<GfxDevice> {
            return std::make_unique<RecordingGfxDevice>(kind);
        });
    struct Case
    {
        int32_t api;
        int32_t flags;
        bool made;
        GfxDeviceRenderer renderer;
    };
    // API 0 selects the built-in null device; no back end registers Metal here.
    const Case cases[] = {
        {0, 0, true, kGfxRendererNull},
        {0, kGfxDeviceCreateNotMain, true, kGfxRendererNull},
        {2, 0, true, kGfxRendererOpenGLES20},
        {2, kGfxDeviceCreateNotMain, true, kGfxRendererOpenGLES20},
        {3, 0, true, kGfxRendererOpenGLES3x},
        {3, kGfxDeviceCreateNotMain, true, kGfxRendererOpenGLES3x},
        {4, 0, false, kGfxRendererMetal},
        {4, kGfxDeviceCreateNotMain, false, kGfxRendererMetal},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "api " << c.api << " flags " << c.flags);
        g_SelectedAPI = c.api;
        // Owns a device that was not made the main one; it is destroyed at the end of each pass
        // through the loop.
        std::unique_ptr<GfxDevice> owned;
        GfxDevice* device = InitializeGfxDevice(c.flags);
        if (!c.made)
        {
            // Interface 4 maps to a kind without a back end, so set-up returns null whichever
            // flags were given.
            EXPECT_EQ(device, nullptr);
            EXPECT_FALSE(IsGfxDevice());
            continue;
        }
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetRenderer(), c.renderer);
        // Only flags of 0 make the device the main one; with kGfxDeviceCreateNotMain the caller
        // has to delete it.
        EXPECT_EQ(IsGfxDevice(), c.flags == 0);
        if (c.flags == 0)
            EXPECT_EQ(&GetGfxDevice(), device);
        else
            owned.reset(device);
        // Does nothing for the cases whose device is not the main one.
        DestroyGfxDevice();
    }
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererMetal), nullptr);
    const std::unique_ptr<GfxDevice> null = CreateRealGfxDevice(kGfxRendererNull);
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->GetRenderer(), kGfxRendererNull);
    // The registry outlives the test and TearDown does not touch it, so the recording back ends
    // are replaced by empty factories, which count as no back end.
    for (GfxDeviceRenderer renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x})
        RegisterGfxDeviceBackEnd(renderer, {});
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererOpenGLES3x), nullptr);
}

TEST_F(GfxDeviceSetupTests, TheRealDeviceIsTheMainOneUntilARenderThreadRegistersOne)
{
    ScopedRecordingGfxDeviceFactory factory;
    ASSERT_TRUE(InitializeGfxDevice(0));
    GfxDevice& main = GetGfxDevice();
    EXPECT_EQ(&GetRealGfxDevice(), &main);
    // A plain bool is enough: join makes the other thread's write visible before it is read.
    bool otherThreadIsRealThread = false;
    std::thread([&] { otherThreadIsRealThread = IsRealGfxDeviceThread(); }).join();
    EXPECT_TRUE(otherThreadIsRealThread);
    // With nothing registered this must leave the main device alone.
    DestroyRealGfxDevice();
    EXPECT_EQ(&GetRealGfxDevice(), &main);

    // A render thread registers the real device behind the main one and owns it.
    std::vector<RecordedGfxDeviceCall> destroyed;
    // Receives the device's calls once it is destroyed, so the deletion can be checked without
    // touching the deleted object. SetRealGfxDevice takes over ownership of the raw pointer.
    auto* real = new RecordingGfxDevice(kGfxRendererOpenGLES3x, {}, &destroyed);
    // The registering thread has ended after join, but its id stays recorded as the owner, so the
    // test's own thread is not the owner.
    std::thread([&] { SetRealGfxDevice(real); }).join();
    EXPECT_EQ(&GetRealGfxDevice(), real);
    EXPECT_FALSE(IsRealGfxDeviceThread());
    // Moves only the thread id; the registered device stays the same.
    SetRealGfxDeviceThreadOwnership();
    EXPECT_TRUE(IsRealGfxDeviceThread());
    DestroyRealGfxDevice();
    EXPECT_EQ(destroyed.back().call, GfxDeviceCall::Destroy);
    // Clearing the registration makes the main device the real one again, and every thread counts
    // as its thread.
    EXPECT_EQ(&GetRealGfxDevice(), &main);
    EXPECT_TRUE(IsRealGfxDeviceThread());
}

TEST_F(GfxDeviceSetupTests, TheAfterCreationListRunsOnceTheDeviceIsTheMainOne)
{
    ScopedRecordingGfxDeviceFactory factory;
    const auto record = [] { g_Events.push_back(IsGfxDevice() ? "after creation as main" : "after creation"); };
    // Kept as one function pointer so that Register and Unregister are given the same value.
    void (*const recorder)() = record;
    GlobalCallbacks::Get().afterGfxDeviceCreated.Register(recorder);
    // Made before the main device, because InitializeGfxDevice returns an existing main device
    // instead of making another.
    const std::unique_ptr<GfxDevice> spare(InitializeGfxDevice(kGfxDeviceCreateNotMain));
    ASSERT_NE(spare, nullptr);
    // Had the list run for the spare device, there would be no main device yet and the entry would
    // read exactly this.
    EXPECT_EQ(std::count(g_Events.begin(), g_Events.end(), "after creation"), 0) << "not for a device that is not main";
    ASSERT_TRUE(InitializeGfxDevice(0));
    EXPECT_EQ(g_Events.back(), "after creation as main");
    // TearDown does not know this recorder, and the list lives on after the test.
    GlobalCallbacks::Get().afterGfxDeviceCreated.Unregister(recorder);
}

TEST_F(GfxDeviceSetupTests, TheRenderPathFlagsAreDerivedOnceTheDeviceIsCreated)
{
    // The device claims both paths; set-up keeps the light pre-pass path only where the machine's
    // memory allows it and never offers deferred shading.
    ScopedRecordingGfxDeviceFactory factory({.offersEveryRenderPath = true});
    ASSERT_TRUE(InitializeGfxDevice(0));
    const uint64_t memoryMB = GraphicsCaps::GetPhysicalMemoryMB();
    // 450 MB is enough and 449 is not, while a reading of 0 does not rule the path out.
    EXPECT_EQ(GetGraphicsCaps().allowsRenderPath2, memoryMB >= 450 || memoryMB == 0);
    EXPECT_FALSE(GetGraphicsCaps().allowsRenderPath3);
}

TEST_F(GfxDeviceSetupTests, AFailedInitializationDestroysTheDeviceAndLeavesNone)
{
    ScopedRecordingGfxDeviceFactory factory({.failInitialize = true});
    EXPECT_FALSE(InitializeGfxDevice(0));
    EXPECT_FALSE(IsGfxDevice());
    // The device is destroyed without FinishRendering, since it never became the main device and
    // DestroyGfxDevice never saw it.
    EXPECT_EQ(factory.GetDestroyedDeviceCalls(),
              (std::vector<RecordedGfxDeviceCall>{{Call::Initialize}, {Call::Destroy}}));
    // No initialise event for a device that never came up.
    EXPECT_EQ(g_Events, std::vector<std::string>{"before initialize"});
    // The capabilities are back at their defaults after the failure.
    EXPECT_TRUE(GetGraphicsCaps().rendererName.empty());
}

// The two logs together fix the order: the callback still sees a device, the shutdown event
// follows, and FinishRendering is the last call before the destructor.
TEST_F(GfxDeviceSetupTests, DestroyRunsTheBeforeDestroyListAnnouncesTheShutdownAndWaitsForTheDeviceFirst)
{
    ScopedRecordingGfxDeviceFactory factory;
    g_SelectedAPI = 2;
    ASSERT_TRUE(InitializeGfxDevice(0));
    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(factory.GetDevice(), nullptr);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"before initialize", "event 0 renderer 8", "before destroy",
                                                  "event 1 renderer 8"}));
    EXPECT_EQ(factory.GetDestroyedDeviceCalls(),
              (std::vector<RecordedGfxDeviceCall>{{Call::Initialize}, {Call::FinishRendering}, {Call::Destroy}}));
    // A second call must not run the callback list or send the event again, so the count stays at
    // four.
    DestroyGfxDevice();  // nothing left to destroy
    EXPECT_EQ(g_Events.size(), 4u);
}

TEST_F(GfxDeviceSetupTests, InitializingAgainKeepsTheExistingDevice)
{
    ScopedRecordingGfxDeviceFactory factory;
    ASSERT_TRUE(InitializeGfxDevice(0));
    GfxDevice* first = &GetGfxDevice();
    // Returns the first device before the callback list or the factory is reached, hence the
    // single request below.
    EXPECT_TRUE(InitializeGfxDevice(0));
    EXPECT_EQ(&GetGfxDevice(), first);
    EXPECT_EQ(factory.GetRequestedRenderers().size(), 1u);
}

TEST_F(GfxDeviceSetupTests, ADeviceCanBeCreatedAgainAfterDestruction)
{
    ScopedRecordingGfxDeviceFactory factory;
    ASSERT_TRUE(InitializeGfxDevice(0));
    DestroyGfxDevice();
    g_SelectedAPI = 2;
    ASSERT_TRUE(InitializeGfxDevice(0));
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererOpenGLES20);
    // The second set-up reads the interface anew, so the kinds are 11 and then 8.
    EXPECT_EQ(factory.GetRequestedRenderers(),
              (std::vector<GfxDeviceRenderer>{kGfxRendererOpenGLES3x, kGfxRendererOpenGLES20}));
}

TEST_F(GfxDeviceSetupTests, UploadSettingsReachTheDeviceOnlyWhenOneExists)
{
    // The upload manager is shared by the whole process, so passes are counted relative to this
    // value.
    const uint64_t passes = GetAsyncUploadManager().GetPassCount();
    ApplyAsyncUploadSettings(2, 4);
    // Without a device the settings start no pass.
    EXPECT_EQ(GetAsyncUploadManager().GetPassCount(), passes);

    ScopedRecordingGfxDeviceFactory factory;
    ASSERT_TRUE(InitializeGfxDevice(0));
    ApplyAsyncUploadSettings(3, 8);
    // Both values arrive unchanged and in order as the device's latest call, and exactly one pass
    // is added.
    EXPECT_EQ(factory.GetDevice()->GetCalls().back(), (RecordedGfxDeviceCall{Call::SetAsyncUploadParams, 3, 8}));
    EXPECT_EQ(GetAsyncUploadManager().GetPassCount(), passes + 1);
}

TEST_F(GfxDeviceSetupTests, UnsupportedGPUTextFollowsTheAPILevel)
{
    struct Case
    {
        int32_t api;
        bool unsupported;
        const char* text;
    };
    // The same recording device gives a different text for each interface: 2 names the required
    // and the found version, 3 names only the GPU.
    const Case cases[] = {
        {2, false, ""},
        {3, false, ""},
        {4, false, ""},
        {4, true, ""},  // Metal is always supported
        {2, true, "OpenGL ES 2.0 is required. Your GPU (Recording device) or OpenGL ES drivers only supports OpenGL 0.0"},
        {3, true, "Your GPU (Recording device) or driver doesn't support OpenGL ES 3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.api << " " << c.unsupported);
        ScopedRecordingGfxDeviceFactory factory({.unsupportedGPU = c.unsupported});
        g_SelectedAPI = c.api;
        ASSERT_TRUE(InitializeGfxDevice(0));
        EXPECT_EQ(CheckGPUSupport(GetGraphicsCaps()), c.text);
        DestroyGfxDevice();
    }
    // The last case gave a text, yet once its device is destroyed the answer is empty.
    EXPECT_EQ(CheckGPUSupport(GetGraphicsCaps()), "");
}

// Runs without the fixture, so it installs the interface function itself and clears the platform
// functions at the end.
TEST(GraphicsCapsTests, UnsupportedGPUTextNamesTheVersionTheLevelNeeds)
{
    ScopedRecordingGfxDeviceFactory factory;
    GetGfxDevicePlatform().selectedRenderingAPI = [] { return 3; };
    ASSERT_TRUE(InitializeGfxDevice(0));
    // A local record, so the level and version can be varied without altering the device's own
    // capabilities.
    GraphicsCaps caps;
    caps.rendererName = "GPU";
    struct Case
    {
        int32_t level, major, minor;
        const char* text;
    };
    // Levels 1, 2 and 3 need versions 2.0, 3.0 and 3.1. Each is tried just below and exactly at
    // its limit: 2.9 fails level 2 on the major number, 3.0 fails level 3 on the minor one. Level
    // 0 needs nothing.
    const Case cases[] = {
        {1, 1, 9, "OpenGL ES 2.0 is required. Your GPU (GPU) or OpenGL ES drivers only supports OpenGL 1.9"},
        {1, 2, 0, ""},
        {2, 2, 9, "OpenGL ES 3.0 is required. Your GPU (GPU) or OpenGL ES drivers only supports OpenGL 2.9"},
        {2, 3, 0, ""},
        {3, 3, 0, "OpenGL ES 3.1 is required. Your GPU (GPU) or OpenGL ES drivers only supports OpenGL 3.0"},
        {3, 3, 1, ""},
        {0, 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        caps.gles.glLevel = c.level;
        caps.majorVersion = c.major;
        caps.minorVersion = c.minor;
        EXPECT_EQ(CheckGPUSupport(caps), c.text) << c.level << " " << c.major << "." << c.minor;
    }
    DestroyGfxDevice();
    GetGfxDevicePlatform() = {};
}

TEST(GfxDeviceStatsTests, ScreenMemoryCountsEverySampleOfDepthAndStencil)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.screenBytes, 49152);
    stats.SetScreenParams(1024, 768, 4, 4, 0, 0);
    // 1024 * 768 pixels of 4 colour and 4 depth bytes; the sample count of 0 still counts depth
    // once.
    EXPECT_EQ(stats.screenBytes, 6291456);
    stats.SetScreenParams(100, 100, -1, -1, -1, 4);  // negative counts keep the previous values
    EXPECT_EQ(stats.colorBytes, 4);
    EXPECT_EQ(stats.depthBytes, 4);
    EXPECT_EQ(stats.stencilBytes, 0);
    // With 4 samples the depth bytes count four times and the colour bytes once: 10000 * (4 + 16)
    // = 200000.
    EXPECT_EQ(stats.screenBytes, 100 * 100 * (4 + 4 * 4));
}

TEST(GfxDeviceStatsTests, ResetClearsTheCountersButKeepsTheScreen)
{
    // Used directly on the stack; the statistics need no main device.
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    GfxDeviceStats& stats = device.MutableFrameStats();
    stats.SetScreenParams(320, 200, 4, 0, 0, 1);
    stats.apiDrawCalls = 3;
    stats.batches = 2;
    stats.triangles = 10;
    stats.drawCalls = {1, 2, 3, 4};
    stats.usedTextureBytes = 99;
    // The reset comes inside an open frame, to show that it clears the counters without closing
    // the frame.
    device.BeginFrameStats();
    device.ResetFrameStats();
    const GfxDeviceStats& reset = device.GetFrameStats();
    EXPECT_EQ(reset.apiDrawCalls, 0);
    EXPECT_EQ(reset.batches, 0);
    EXPECT_EQ(reset.triangles, 0);
    EXPECT_EQ(reset.drawCalls.calls, 0);
    EXPECT_EQ(reset.drawCalls.vertices, 0);
    EXPECT_EQ(reset.usedTextureBytes, 0u);
    EXPECT_EQ(reset.screenWidth, 320);
    EXPECT_EQ(reset.screenHeight, 200);
    // The screen size survives the reset: 320 * 200 * 4 = 256000 bytes.
    EXPECT_EQ(reset.screenBytes, 320 * 200 * 4);
    EXPECT_TRUE(reset.insideFrame);
    device.EndFrameStats();
    EXPECT_FALSE(device.GetFrameStats().insideFrame);
    // Only the sign is checked, because so short a frame may measure as zero.
    EXPECT_GE(device.GetFrameStats().frameTime, 0.0f);
}
}  // namespace
