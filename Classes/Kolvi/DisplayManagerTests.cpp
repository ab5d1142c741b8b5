/*
 * Checks the display list and surface rebuilding against real GL object names and simulated
 * screens. Most tests build the main display through recreateSurface, change one input or connect
 * an external screen, and then look at which names, sizes or records changed. Connecting and
 * disconnecting go through the notifications the manager observes, so the tests never register a
 * screen themselves. The last two tests need no fixture.
 */
#include "Classes/Kolvi/DisplayManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Classes/Kolvi/DisplayTestSupport.h"
#include "Classes/ShellAssert.h"
#include "Runtime/Player/Screen/DisplayRenderingTable.h"

namespace
{

using DisplayManagerTest = DisplayTestFixture;

// Each row builds the main surface with one set of parameters, rebuilds it with another and states
// which pieces must get new GL names. A piece that keeps its names was not rebuilt.
TEST_F(DisplayManagerTest, RebuildRule)
{
    struct Case
    {
        const char* name;
        bool msaaSupported;
        // Both parameter sets are listed in the order sample count, render width, render height,
        // sRGB, no depth or stencil, video cache.
        RenderingSurfaceParams before;
        RenderingSurfaceParams params;
        uikit::Size viewSize;
        bool systemRebuilt;
        bool targetsRebuilt;
        bool depthRebuilt;
        uint32_t renderWidth;
        uint32_t renderHeight;
        int32_t sampleCount;
    };
    const RenderingSurfaceParams start{0, -1, -1, 0, 0, 0};
    const uikit::Size same{kWidth, kHeight};
    // Two rows show why the old system size matters. Going back from 32 by 24 to -1 compares 32
    // with the old 64 and rebuilds, while a request of 0 on a 64 by 48 surface compares 64 with 64
    // and keeps everything. In the rotation row the requested 32 by 24 is unchanged, yet the new
    // view size alone forces all three pieces to be rebuilt.
    const Case cases[] = {
        {"unchanged", true, start, start, same, false, false, false, 64, 48, 0},
        {"only noDepthStencil", true, start, {0, -1, -1, 0, 1, 0}, same, false, false, true, 64, 48, 0},
        {"only useVideoTextureCache", true, start, {0, -1, -1, 0, 0, 1}, same, false, true, false, 64, 48, 0},
        {"sample count with multisampling", true, start, {4, -1, -1, 0, 0, 0}, same, false, true, true, 64, 48, 4},
        {"sample count without multisampling", false, start, {4, -1, -1, 0, 0, 0}, same, false, false, false, 64, 48, 0},
        {"render size", true, start, {0, 32, 24, 0, 0, 0}, same, false, true, true, 32, 24, 0},
        {"render size 0 is the system size", true, start, {0, 0, 0, 0, 0, 0}, same, false, false, false, 64, 48, 0},
        {"render size back to the system size", true, {0, 32, 24, 0, 0, 0}, start, same, false, true, true, 64, 48, 0},
        {"rotation", true, {0, 32, 24, 0, 0, 0}, {0, 32, 24, 0, 0, 0}, {kHeight, kWidth}, true, true, true, 32, 24, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts every row from a fresh fixture, so that names and options from the previous row
        // cannot influence the comparison.
        TearDown();
        SetUp();
        // Has to be set before the first build, because the support flag affects both the stored
        // sample count and the later comparison with it.
        GetShellState().msaaSupported = c.msaaSupported;
        main->recreateSurface(c.before);
        const SurfaceNames before = SurfaceNames::Of(mainSurface());
        // Guards the comparisons below: if the first build had produced nothing, equal zeros would
        // pass for a piece that was kept.
        ASSERT_NE(before.system[0], 0u);
        ASSERT_NE(before.depth, 0u);

        // Changing the bounds does not rebuild anything by itself; the next recreateSurface reads
        // them.
        mainView->SetBounds({{}, c.viewSize});
        main->recreateSurface(c.params);
        const SurfaceNames after = SurfaceNames::Of(mainSurface());
        EXPECT_EQ(after.system != before.system, c.systemRebuilt);
        EXPECT_EQ(after.targets != before.targets, c.targetsRebuilt);
        EXPECT_EQ(after.depth != before.depth, c.depthRebuilt);
        EXPECT_EQ(mainSurface().renderWidth, c.renderWidth);
        EXPECT_EQ(mainSurface().renderHeight, c.renderHeight);
        EXPECT_EQ(mainSurface().sampleCount, c.sampleCount);
        EXPECT_EQ(main->screenSize(), c.viewSize);
        EXPECT_EQ(mainSurface().noDepthStencil, c.params.noDepthStencil);
        EXPECT_EQ(mainSurface().useVideoTextureCache, c.params.useVideoTextureCache);
        // A depth buffer that stays is attached where the engine renders.
        if (mainSurface().depthRenderbuffer)
        {
            // The attachment query works on the current context, so the surface's own context is
            // made current first. It matters most for the video cache row, where the target is new
            // but the depth buffer is the old one and has to be attached again.
            EAGLContextScope scope(&mainSurface());
            glBindFramebuffer(GL_FRAMEBUFFER, renderFramebuffer(mainSurface()));
            GLint attached = 0;
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
            EXPECT_EQ(static_cast<uint32_t>(attached), mainSurface().depthRenderbuffer);
        }
    }
}

TEST_F(DisplayManagerTest, RequestedResolutionIsAppliedAfterThePresent)
{
    main->recreateSurface({0, -1, -1, 0, 0, 0});
    // The request alone leaves the surface at 64 pixels wide; the rebuild to 32 by 24 happens
    // inside present.
    main->requestRenderingResolution({32.0, 24.0});
    EXPECT_EQ(mainSurface().renderWidth, 64u);
    main->present();
    EXPECT_FALSE(main->needRecreateSurface());
    EXPECT_EQ(mainSurface().renderWidth, 32u);
    EXPECT_EQ(mainSurface().renderHeight, 24u);
    EXPECT_EQ(main->requestedRenderingSize(), (uikit::Size{32.0, 24.0}));
    // 32 by 24 differs from the displayed 64 by 48, so rendering now goes to an off-screen target.
    EXPECT_NE(mainSurface().targetFramebuffer, 0u);
}

TEST_F(DisplayManagerTest, ScreenConnectRegistersAndDisconnectReleases)
{
    EXPECT_EQ(DisplayManager::Instance().displayCount(), 1u);
    // 32 by 24 points at scale 2: the preferred mode, and so the expected screen size, is 64 by 48
    // pixels.
    auto external = std::make_shared<uikit::Screen>(uikit::Size{32.0, 24.0}, 2.0);
    uikit::Screen::Connect(external);
    ASSERT_EQ(DisplayManager::Instance().displayCount(), 2u);
    DisplayConnection* connection = DisplayManager::Instance().display(external.get());
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(ShellDisplayAvailable(external.get()));
    EXPECT_EQ(ShellDisplayCount(), 2);
    // The connection takes the preferred mode without overscan compensation.
    EXPECT_EQ(connection->screenSize(), (uikit::Size{64.0, 48.0}));
    EXPECT_EQ(external->GetOverscanCompensation(), uikit::OverscanCompensation::None);

    int32_t width = 0;
    int32_t height = 0;
    // Connecting creates only the connection; this query is what builds the window, view and
    // surface whose release is checked below.
    ASSERT_TRUE(ShellDisplayRenderingSize(external.get(), &width, &height));
    // Framebuffer objects are not shared between contexts, and the query above left the main
    // display's context current, so the external display's own context is needed for the
    // glIsFramebuffer checks.
    EAGLContextScope scope(connection->surfaceGLES()->context.get());
    const uint32_t framebuffer = connection->surfaceGLES()->systemFramebuffer;
    ASSERT_TRUE(glIsFramebuffer(framebuffer));

    uikit::Screen::Disconnect(external.get());
    EXPECT_EQ(DisplayManager::Instance().displayCount(), 1u);
    EXPECT_EQ(DisplayManager::Instance().display(&uikit::Screen::Main()), main);
    // The test still holds the screen, so the framebuffer is gone because the connection was
    // destroyed, not because the screen was.
    EXPECT_FALSE(glIsFramebuffer(framebuffer));
}

TEST_F(DisplayManagerTest, DisplaysWithoutSurfaceAreSkipped)
{
    // This screen is connected but never queried, so its connection has neither a view nor a
    // surface.
    auto external = std::make_shared<uikit::Screen>(uikit::Size{32.0, 24.0}, 1.0);
    uikit::Screen::Connect(external);
    std::vector<const DisplayConnection*> visited;
    DisplayManager::Instance().enumerateDisplaysWithBlock(
        [&](DisplayConnection& connection) { visited.push_back(&connection); });
    EXPECT_EQ(visited, std::vector<const DisplayConnection*>{main});

    // Frame start, end and present walk the same list: the external display stays untouched.
    main->recreateSurface({0, -1, -1, 0, 0, 0});
    DisplayManager::Instance().startFrameRendering();
    DisplayManager::Instance().present();
    DisplayManager::Instance().endFrameRendering();
    EXPECT_EQ(mainSurface().layer->GetPresentCount(), 1u);
    // Still null after a whole frame: walking the list must not create surfaces as a side effect.
    EXPECT_EQ(DisplayManager::Instance().display(external.get())->surface(), nullptr);
    EXPECT_EQ(DisplayManager::Instance().display(external.get())->view(), nullptr);
}

TEST_F(DisplayManagerTest, SizeQueryPreparesAnExternalDisplayOnce)
{
    // Gives the main display a built surface, since preparing the external one ends by starting a
    // frame on the main display.
    main->recreateSurface({0, -1, -1, 0, 0, 0});
    auto external = std::make_shared<uikit::Screen>(uikit::Size{40.0, 30.0}, 2.0);
    uikit::Screen::Connect(external);
    DisplayConnection* connection = DisplayManager::Instance().display(external.get());

    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(ShellDisplayRenderingSize(external.get(), &width, &height));
    // 40 by 30 points at scale 2 give 80 by 60 pixels, as no other render size is requested.
    EXPECT_EQ(width, 80);
    EXPECT_EQ(height, 60);
    ASSERT_NE(connection->view(), nullptr);
    EXPECT_EQ(connection->view()->Superview(), connection->window());
    EXPECT_EQ(external->AssignedWindow(), connection->window());
    EXPECT_EQ(connection->view()->ContentScaleFactor(), 2.0);
    // The main display's context is current again afterwards.
    EXPECT_EQ(CurrentEAGLContext(), ShellMainContextGLES());
    EXPECT_EQ(ShellRenderContextGLES(), ShellMainContextGLES());

    const SurfaceNames built = SurfaceNames::Of(*connection->surfaceGLES());
    // The second query finds a framebuffer and returns early; a rebuild would show up as different
    // names.
    ASSERT_TRUE(ShellDisplayRenderingSize(external.get(), &width, &height));
    EXPECT_EQ(SurfaceNames::Of(*connection->surfaceGLES()), built);
}

TEST_F(DisplayManagerTest, DisplayRenderingRecords)
{
    main->recreateSurface({0, 32, 24, 0, 0, 0});
    const DisplayRenderingRecord* record = GetDisplayRenderingRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->renderingWidth, 32);
    EXPECT_EQ(record->renderingHeight, 24);
    // One screen: display 1 does not exist.
    EXPECT_EQ(GetDisplayRenderingRecord(1), nullptr);

    std::vector<std::shared_ptr<uikit::Screen>> externals;
    // Together with the main screen this makes nine, one more than there are records: index 7 has
    // a record, while index 8 has none although its screen exists.
    for (int i = 0; i < 8; ++i)
    {
        externals.push_back(std::make_shared<uikit::Screen>(uikit::Size{8.0, 8.0}, 1.0));
        uikit::Screen::Connect(externals.back());
    }
    EXPECT_EQ(ShellScreenCount(), 9);
    EXPECT_EQ(GetDisplayRenderingRecord(8), nullptr);
    ASSERT_NE(GetDisplayRenderingRecord(7), nullptr);
    EXPECT_EQ(GetDisplayRenderingRecord(7)->renderingWidth, 8);
    // With nine screens the last valid index is 8, so 9 is the first one past the end.
    EXPECT_EQ(ShellScreenAtIndex(9), nullptr);
}

TEST_F(DisplayManagerTest, MisuseRaisesTheAssertions)
{
    // Collects the assertions so that the test can go on after each one and also check what the
    // misused call returns.
    ShellAssertionRecorder recorder;
    // The fixture already uses the manager, so this call comes too late: it raises the assertion
    // and the existing instance, with its main display, stays.
    DisplayManager::Initialize();
    EXPECT_EQ(main, DisplayManager::Instance().mainDisplay());
    main->createView(true);
    EXPECT_EQ(main->surfaceMTL(), nullptr);
    int notAScreen = 0;
    EXPECT_EQ(DisplayManager::Instance().display(&notAScreen), nullptr);
    // The messages are compared in order, so the calls above must keep their sequence.
    EXPECT_EQ(recorder.Messages(), (std::vector<std::string>{
                                       "[DisplayManager Initialize] called after creating handler",
                                       "DisplayConnection for mainScreen should be created with createWithWindow:andView:",
                                       "_surface->api == apiMetal",
                                       "DisplayManager allows only UIScreen as subscript",
                                   }));
    EXPECT_NE(recorder.Failures()[0].file.find("Classes/Kolvi/DisplayManager"), std::string::npos);
    EXPECT_EQ(main->view(), mainView.get());
}

TEST(ScreenScaleFactorTest, NativeScaleWhenThereIsOne)
{
    uikit::Screen screen({10.0, 10.0}, 2.0);
    EXPECT_EQ(ScreenScaleFactor(screen), 2.0f);
    screen.SetNativeScale(2.5);
    EXPECT_EQ(ScreenScaleFactor(screen), 2.5f);
    // A native scale that is not a number gives 1, not the ordinary scale of 2 the screen was
    // created with.
    screen.SetNativeScale(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(ScreenScaleFactor(screen), 1.0f);
}

TEST(InitRenderingMTLTest, SetsMultisampling)
{
    // The shell state is global: resetting it first ensures the flag is set by the call under
    // test, and resetting it afterwards keeps it from reaching other tests.
    ResetShellState();
    InitRenderingMTL();
    EXPECT_TRUE(GetShellState().msaaSupported);
    ResetShellState();
}

} // namespace
