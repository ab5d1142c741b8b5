/*
 * Runs the OpenGL ES device against a real driver and checks both what it reports and what GL
 * holds, by reading pixels and bindings back. Most tests build a device on the stack, initialise
 * it, then set a clear colour, begin a frame, read a pixel and end the frame; others go through
 * the global device, which is created from the interface the platform selects. The platform record
 * is shared by all of them, so the fixture resets it around each test and hooks have to be
 * installed before Initialize. Surface tests work on records that wrap GL names, and pairs of such
 * records lead to a framebuffer once registered. The later tests cover the mapping of renderer
 * kinds to API levels and the GL calls that cached state saves.
 */
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Testing/LogCapture.h"

namespace
{
using glestest::Pixel;
using glestest::ReadPixel;
using glestest::ShellFramebuffer;

// Written by the presentFrame hook, which captures nothing and so needs them at namespace scope.
// SetUp zeroes both, as they would otherwise carry over from test to test.
int32_t g_Presents = 0;
int32_t g_PresentedScreenWidth = 0;

// The driver runs as GLESTestSupport.h sets it up for the program: software, surfaceless.
class GfxDeviceGLESTests : public testing::Test
{
protected:
    void SetUp() override
    {
        g_Presents = 0;
        g_PresentedScreenWidth = 0;
        // Runs before every test of the fixture, so registering has to bear repetition within one
        // program.
        RegisterGfxDeviceGLES();
        // Has to come before the hook is set, since assigning a fresh platform would wipe it.
        GetGfxDevicePlatform() = {};
        GetGfxDevicePlatform().presentFrame = [](const GfxDevice& device) {
            ++g_Presents;
            g_PresentedScreenWidth = device.GetFrameStats().screenWidth;
        };
    }

    void TearDown() override
    {
        // Also reached when a test made no global device or has destroyed it already. After a
        // failed assertion it is what removes the device left behind.
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
    }
};

TEST_F(GfxDeviceGLESTests, BeginFrameClearsTheBackBufferToTheClearColour)
{
    struct Case
    {
        GfxDeviceRenderer asked;
        int32_t contextMajor;
    };
    // The device lives for one pass of the loop, so the second kind starts with a context of its
    // own.
    for (const Case& c : {Case{kGfxRendererOpenGLES3x, 3}, Case{kGfxRendererOpenGLES20, 2}})
    {
        SCOPED_TRACE(c.asked);
        GfxDeviceGLES device(c.asked);
        ASSERT_TRUE(device.Initialize());
        EXPECT_EQ(device.GetApiMajorVersion(), c.contextMajor);
        EXPECT_EQ(device.GetRenderer(), c.asked);
        // No size was given to the constructor, so this is the default of 64 by 64.
        EXPECT_EQ(device.GetBackBufferWidth(), 64);
        EXPECT_EQ(device.GetBackBufferHeight(), 64);

        device.SetClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        device.BeginFrame();
        EXPECT_TRUE(device.IsInsideFrame());
        // Opposite corners are read to show that the clear covers the whole buffer.
        EXPECT_EQ(ReadPixel(0, 0), (Pixel{255, 0, 255, 255}));
        EXPECT_EQ(ReadPixel(63, 63), (Pixel{255, 0, 255, 255}));
        device.EndFrame();
        EXPECT_FALSE(device.IsInsideFrame());

        // Differs from the first colour in every channel, alpha included, so pixels left from the
        // previous frame could not pass.
        device.SetClearColor(0.0f, 1.0f, 0.0f, 0.0f);
        device.BeginFrame();
        EXPECT_EQ(ReadPixel(31, 17), (Pixel{0, 255, 0, 0}));
        device.EndFrame();
        EXPECT_EQ(device.GetFrameCount(), 2u);
    }
}

TEST_F(GfxDeviceGLESTests, TheDefaultDisplayWithAPbufferServesWhereSurfacelessIsMissing)
{
    for (bool useDefaultDisplay : {false, true})
    {
        SCOPED_TRACE(useDefaultDisplay);
        GfxDeviceGLES device(kGfxRendererOpenGLES3x);
        // Chosen before Initialize, where the display is opened and the need for a pbuffer is
        // settled.
        device.SetUseDefaultDisplay(useDefaultDisplay);
        ASSERT_TRUE(device.Initialize());
        // Mesa's surfaceless display makes contexts current without any surface.
        EXPECT_EQ(device.UsesPbuffer(), useDefaultDisplay);
        device.SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        device.BeginFrame();
        EXPECT_EQ(ReadPixel(10, 10), (Pixel{0, 0, 255, 255}));
        device.EndFrame();
    }
}

TEST_F(GfxDeviceGLESTests, PresentsAreCountedAndReachThePlatform)
{
    GfxDeviceGLES device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    for (int frame = 0; frame < 3; ++frame)
    {
        device.BeginFrame();
        device.EndFrame();
        device.PresentFrame(nullptr);
    }
    // The device's own counter and the hook's have to agree: three frames, each presented once.
    EXPECT_EQ(device.GetPresentCount(), 3u);
    EXPECT_EQ(g_Presents, 3);
    // The hook reads the width from the device it is handed, so the frame statistics have to be
    // filled in by the time of the present.
    EXPECT_EQ(g_PresentedScreenWidth, 64);
    device.FinishRendering();
}

TEST_F(GfxDeviceGLESTests, TheBackBufferCanBeResized)
{
    GfxDeviceGLES device(kGfxRendererOpenGLES3x, 16, 8);
    ASSERT_TRUE(device.Initialize());
    EXPECT_EQ(device.GetFrameStats().screenWidth, 16);
    EXPECT_EQ(device.GetFrameStats().screenHeight, 8);
    ASSERT_TRUE(device.SetBackBufferSize(100, 50));
    // Four bytes a pixel: 100 * 50 * 4 = 20000.
    EXPECT_EQ(device.GetFrameStats().screenBytes, 100 * 50 * 4);
    device.SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    device.BeginFrame();
    // The last pixel of the new size lies outside the old 16 by 8, so it can be read only if the
    // storage itself has grown, not just the reported size.
    EXPECT_EQ(ReadPixel(99, 49), (Pixel{0, 0, 255, 255}));
    device.EndFrame();

    // A zero side and a side one above the driver's limit are both refused, and the refusal leaves
    // the 100 by 50 buffer as it was.
    EXPECT_FALSE(device.SetBackBufferSize(0, 10));
    EXPECT_FALSE(device.SetBackBufferSize(GetGraphicsCaps().maxRenderTextureSize + 1, 10));
    EXPECT_EQ(device.GetBackBufferWidth(), 100);
    EXPECT_EQ(device.GetBackBufferHeight(), 50);
}

TEST_F(GfxDeviceGLESTests, InitializeFillsTheCapabilitiesOfTheLevelInUse)
{
    struct Case
    {
        GfxDeviceRenderer asked;
        // Bounds, both inclusive. For the OpenGL ES 2 kind they coincide, so its level has to be
        // exactly 1, while the other kind may end at 2, 3 or 4.
        int32_t minimumLevel;
        int32_t maximumLevel;
        bool gpuSkinning;
    };
    // Without a selected interface the OpenGL ES 3 kind asks for ES 3.1 with the extension pack,
    // which the driver may lower.
    for (const Case& c : {Case{kGfxRendererOpenGLES3x, 2, 4, true}, Case{kGfxRendererOpenGLES20, 1, 1, false}})
    {
        SCOPED_TRACE(c.asked);
        GfxDeviceGLES device(c.asked);
        ASSERT_TRUE(device.Initialize());
        // The capabilities are global and describe the device initialised last, so they are
        // compared with the device of the same pass.
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_EQ(caps.gles.glLevel, device.GetApiLevel());
        EXPECT_FALSE(caps.rendererName.empty());
        EXPECT_GE(caps.majorVersion, device.GetApiMajorVersion());
        EXPECT_GE(caps.gles.glLevel, c.minimumLevel);
        EXPECT_LE(caps.gles.glLevel, c.maximumLevel);
        EXPECT_EQ(caps.hasGPUSkinning, c.gpuSkinning);
        EXPECT_FALSE(caps.hasSRGBReadWrite);
        // A back buffer of the default 64 by 64 has to fit within the limit.
        EXPECT_GE(caps.maxRenderTextureSize, 64);
    }
}

TEST_F(GfxDeviceGLESTests, TheDefaultFactoryMakesItAndItCanBeCreatedAgainAfterDestruction)
{
    // Static so that the hook, which captures nothing, can read it. Its value has to be set before
    // InitializeGfxDevice, which asks the hook for the interface.
    static int32_t api;
    GetGfxDevicePlatform().selectedRenderingAPI = [] { return api; };
    // Going back to 3 after 2 shows that a destroyed device leaves nothing behind that would
    // settle the next one's version.
    for (int32_t selected : {3, 2, 3})
    {
        SCOPED_TRACE(selected);
        api = selected;
        ASSERT_TRUE(InitializeGfxDevice(0));
        // A cast to a reference throws if another kind of device was made, which fails the test at
        // once.
        auto& device = dynamic_cast<GfxDeviceGLES&>(GetGfxDevice());
        EXPECT_EQ(device.GetApiMajorVersion(), selected);
        EXPECT_TRUE(CheckGPUSupport(GetGraphicsCaps()).empty());
        device.SetClearColor(1.0f, 1.0f, 0.0f, 1.0f);
        device.BeginFrame();
        EXPECT_EQ(ReadPixel(5, 5), (Pixel{255, 255, 0, 255}));
        device.EndFrame();
        device.PresentFrame(nullptr);
        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDevice());
    }
    // One present in each of the three passes. The hook belongs to the platform, so it survives
    // the destruction of the devices.
    EXPECT_EQ(g_Presents, 3);
}

TEST_F(GfxDeviceGLESTests, WrappedSurfacesAreUpdatedInPlaceAndKeepTheirTextureIdentifier)
{
    GfxDeviceGLES device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    const RenderSurfaceDesc desc{32, 16, 4};
    // A null surface asks for a new record. The names 21, 5 and 6 belong to no GL object made
    // here: only the bookkeeping is tested, nothing is drawn.
    RenderSurfaceBase* surface = device.WrapSurface(nullptr, true, 0, 21, GL_RGBA8, desc);
    ASSERT_NE(surface, nullptr);
    auto* gles = static_cast<RenderSurfaceGLES*>(surface);
    EXPECT_EQ(gles->renderbuffer, 21u);
    EXPECT_EQ(gles->format, uint32_t(GL_RGBA8));
    EXPECT_EQ(surface->textureID, 0);
    EXPECT_EQ(surface->width, 32);
    EXPECT_EQ(surface->height, 16);
    EXPECT_EQ(surface->samples, 4);
    EXPECT_EQ(surface->colorSurface, 1);
    EXPECT_EQ(surface->backBuffer, 0);
    EXPECT_EQ(surface->flags & kRenderSurfaceNoStorage, 0u);

    // Over a texture now: the texture is registered under the surface's identifier.
    EXPECT_EQ(device.WrapSurface(surface, true, 5, 0, GL_RGBA8, {8, 8, 1}), surface);
    // Kept to compare after the next wrap: whoever holds this identifier should then reach texture
    // 6 without being told of the change.
    const TextureID id = surface->textureID;
    ASSERT_NE(id, 0);
    ASSERT_NE(device.GetNativeTextureMap().Find(id), nullptr);
    EXPECT_EQ(device.GetNativeTextureMap().Find(id)->name, 5u);
    // A surface is backed by one or the other, so taking a texture has to clear the old name 21.
    EXPECT_EQ(gles->renderbuffer, 0u);
    // Another texture keeps the identifier and updates the map.
    EXPECT_EQ(device.WrapSurface(surface, true, 6, 0, GL_RGBA8, {8, 8, 1}), surface);
    EXPECT_EQ(surface->textureID, id);
    EXPECT_EQ(device.GetNativeTextureMap().Find(id)->name, 6u);
    // Still one entry: texture 6 replaced texture 5 instead of being added beside it.
    EXPECT_EQ(device.GetNativeTextureMap().Size(), 1u);

    // A packed depth-stencil renderbuffer is the surface's stencil buffer too.
    RenderSurfaceBase* depth = device.WrapSurface(nullptr, false, 0, 22, GL_DEPTH24_STENCIL8, desc);
    EXPECT_EQ(depth->colorSurface, 0);
    EXPECT_EQ(static_cast<RenderSurfaceGLES*>(depth)->stencilRenderbuffer, 22u);
    // Wrapped again with a format that has no stencil, the same record has to drop 22; otherwise
    // it would go on naming a stencil buffer it no longer has.
    EXPECT_EQ(static_cast<RenderSurfaceGLES*>(device.WrapSurface(depth, false, 0, 23, GL_DEPTH_COMPONENT24, desc))
                  ->stencilRenderbuffer,
              0u);
}

TEST_F(GfxDeviceGLESTests, PlaceholdersHaveNoStorageAndReleasingForgetsTheTexture)
{
    GfxDeviceGLES device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    RenderSurfaceBase* placeholder = device.CreatePlaceholderSurface(nullptr, false, {64, 32, 4});
    EXPECT_NE(placeholder->flags & kRenderSurfaceNoStorage, 0u);
    EXPECT_EQ(placeholder->colorSurface, 0);
    EXPECT_EQ(placeholder->width, 64);
    // Four samples were asked for, but a placeholder records one whatever the request.
    EXPECT_EQ(placeholder->samples, 1);

    // A textured surface turned into a placeholder loses its texture but stays the same record.
    RenderSurfaceBase* surface = device.WrapSurface(nullptr, true, 9, 0, GL_RGBA8, {16, 16, 1});
    // Saved first, because the conversion sets the record's own identifier to 0 and the map could
    // not be searched for it afterwards.
    const TextureID id = surface->textureID;
    EXPECT_EQ(device.CreatePlaceholderSurface(surface, true, {20, 10, 2}), surface);
    EXPECT_EQ(surface->textureID, 0);
    EXPECT_EQ(device.GetNativeTextureMap().Find(id), nullptr);
    EXPECT_EQ(surface->width, 20);
    EXPECT_EQ(surface->samples, 1);

    RenderSurfaceBase* textured = device.WrapSurface(nullptr, true, 10, 0, GL_RGBA8, {16, 16, 1});
    // Copied before the release, after which the record must not be read.
    const TextureID texturedID = textured->textureID;
    device.DeallocRenderSurface(textured);
    EXPECT_EQ(device.GetNativeTextureMap().Find(texturedID), nullptr);
    // Unknown records, null and the back buffer are left alone.
    RenderSurfaceGLES stranger;
    device.DeallocRenderSurface(&stranger);
    device.DeallocRenderSurface(nullptr);
    device.DeallocRenderSurface(device.GetBackBufferColorSurface());
    EXPECT_EQ(device.GetBackBufferColorSurface()->width, 64);
    // A surface the device does not know is never written to: a new record comes back.
    RenderSurfaceBase* fresh = device.WrapSurface(&stranger, true, 0, 3, GL_RGBA8, {4, 4, 1});
    EXPECT_NE(fresh, &stranger);
    EXPECT_EQ(stranger.width, 0);
}

TEST_F(GfxDeviceGLESTests, BeginFrameClearsTheFramebufferRegisteredForTheTargetPair)
{
    GfxDeviceGLES device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    ShellFramebuffer shell(24, 12);
    RenderSurfaceBase* color = device.WrapSurface(nullptr, true, 0, shell.renderbuffer, GL_RGBA8, {24, 12, 1});
    // Has no storage and serves only as the depth half of the pair under which the framebuffer is
    // looked up.
    RenderSurfaceBase* depth = device.CreatePlaceholderSurface(nullptr, false, {24, 12, 1});
    // An unregistered pair leaves the target as it is.
    EXPECT_FALSE(device.SetRenderTarget(color, depth));
    EXPECT_EQ(device.GetRenderTargetColor(), device.GetBackBufferColorSurface());

    // The pair of surfaces is the key: from here on SetRenderTarget accepts exactly the
    // combination it refused above.
    device.RegisterSurfaceFramebuffer(color, depth, shell.framebuffer);
    EXPECT_EQ(device.FindSurfaceFramebuffer(color, depth), shell.framebuffer);
    ASSERT_TRUE(device.SetRenderTarget(color, depth));
    // The active-target list follows the single target too.
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), depth);
    EXPECT_EQ(device.GetActiveRenderTargetCount(), 1);
    device.SetClearColor(0.0f, 1.0f, 1.0f, 1.0f);
    device.BeginFrame();
    GLint bound = 0;
    // Asks GL itself and not the device, whose cached binding could differ from the real one.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), shell.framebuffer);
    // The far corner of the 24 by 12 framebuffer, which shows that the clear is not limited to a
    // part of it.
    EXPECT_EQ(ReadPixel(23, 11), (Pixel{0, 255, 255, 255}));
    device.EndFrame();

    // Releasing a surface of the target drops the pair and the target with it.
    device.DeallocRenderSurface(depth);
    EXPECT_EQ(device.FindSurfaceFramebuffer(color, depth), 0u);
    // The target becomes null and does not fall back to the back buffer by itself; the test has to
    // set that pair again, which works without registering it.
    EXPECT_EQ(device.GetRenderTargetColor(), nullptr);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), nullptr);
    EXPECT_TRUE(device.SetRenderTarget(device.GetBackBufferColorSurface(), device.GetBackBufferDepthSurface()));
    EXPECT_EQ(device.GetActiveRenderColorSurface(0), device.GetBackBufferColorSurface());
}

TEST_F(GfxDeviceGLESTests, CachedFramebufferBindsSkipTheCallUntilTheStateIsInvalidated)
{
    GfxDeviceGLES device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    ShellFramebuffer shell(4, 4);
    // Making it bound it behind the device's back.
    device.InvalidateState();
    const GLuint own = device.GetBackBufferFramebuffer();
    // The two targets get different framebuffers, so that a bind of one which disturbed the other
    // would show in the queries.
    device.BindFramebuffer(kFramebufferTargetDraw, shell.framebuffer);
    device.BindFramebuffer(kFramebufferTargetRead, own);
    GLint draw = 0;
    GLint read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    EXPECT_EQ(GLuint(draw), shell.framebuffer);
    EXPECT_EQ(GLuint(read), own);

    // Bound behind the device's back: a bind of what the cache holds does not reach GL...
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    device.BindFramebuffer(kFramebufferTargetDraw, shell.framebuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    // The 0 from the direct GL call is still there, which proves that the device's bind was
    // skipped.
    EXPECT_EQ(draw, 0);
    // ...until the cached state is forgotten.
    device.InvalidateState();
    device.BindFramebuffer(kFramebufferTargetDraw, shell.framebuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    EXPECT_EQ(GLuint(draw), shell.framebuffer);

    EXPECT_EQ(GfxDeviceGLES::FramebufferTargetFor(kFramebufferTargetDraw, 3), uint32_t(GL_DRAW_FRAMEBUFFER));
    EXPECT_EQ(GfxDeviceGLES::FramebufferTargetFor(kFramebufferTargetRead, 3), uint32_t(GL_READ_FRAMEBUFFER));
    // OpenGL ES 2 has a single framebuffer target, so reading maps to it as well; from version 3
    // on reading and drawing are separate. The unknown target 7 gives 0.
    EXPECT_EQ(GfxDeviceGLES::FramebufferTargetFor(kFramebufferTargetRead, 2), uint32_t(GL_FRAMEBUFFER));
    EXPECT_EQ(GfxDeviceGLES::FramebufferTargetFor(kFramebufferTargetDrawAndRead, 3), uint32_t(GL_FRAMEBUFFER));
    EXPECT_EQ(GfxDeviceGLES::FramebufferTargetFor(7, 3), 0u);
}

TEST_F(GfxDeviceGLESTests, ExtensionsAreMatchedAsWholeNames)
{
    GfxDeviceGLES device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    // Needs a current context, hence after Initialize. The driver returns one string of names
    // separated by spaces; with a single name the cut below takes all of it.
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const std::string first = extensions.substr(0, extensions.find(' '));
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(device.HasExtension(first.c_str()));
    // The name without its last character still occurs inside the string, so a plain substring
    // search would wrongly report it.
    EXPECT_FALSE(device.HasExtension(first.substr(0, first.size() - 1).c_str()));
    EXPECT_FALSE(device.HasExtension(nullptr));
}

TEST_F(GfxDeviceGLESTests, OnAPlatformContextTheDeviceMakesNoContextOrBackBufferOfItsOwn)
{
    // Declared before the device and so destroyed after it, which keeps the context alive as long
    // as the device uses it.
    glestest::PlatformContext platformContext;
    ASSERT_TRUE(platformContext.IsValid());
    platformContext.Install(GetGfxDevicePlatform());
    GfxDeviceGLES device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    EXPECT_EQ(platformContext.GetCreateCalls(), 1);
    EXPECT_TRUE(device.UsesPlatformContext());
    EXPECT_EQ(device.GetBackBufferFramebuffer(), 0u);
    EXPECT_EQ(device.GetBackBufferColorSurface(), nullptr);
    EXPECT_EQ(device.GetRenderTargetColor(), nullptr);
    EXPECT_EQ(device.GetApiMajorVersion(), 3);
    // There is no buffer of its own to resize: here the size comes from the surfaces handed over
    // below.
    EXPECT_FALSE(device.SetBackBufferSize(32, 32));
    EXPECT_FALSE(GetGraphicsCaps().rendererName.empty());
    // The GL objects it binds are the platform context's.
    ShellFramebuffer shell(8, 8);
    RenderSurfaceBase* color = device.WrapSurface(nullptr, true, 0, shell.renderbuffer, GL_RGBA8, {8, 8, 1});
    RenderSurfaceBase* depth = device.CreatePlaceholderSurface(nullptr, false, {8, 8, 1});
    // Done before the surfaces become the back buffer, so that BeginFrame can find the framebuffer
    // to clear for this pair.
    device.RegisterSurfaceFramebuffer(color, depth, shell.framebuffer);
    ASSERT_TRUE(device.SetBackBufferSurfaces(color, depth));
    EXPECT_EQ(device.GetFrameStats().screenWidth, 8);
    device.SetClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    device.BeginFrame();
    EXPECT_EQ(ReadPixel(7, 7), (Pixel{255, 0, 0, 255}));
    device.EndFrame();

    device.ReleaseThreadOwnership();
    EXPECT_TRUE(device.AcquireThreadOwnership());
    // This query needs a current context that knows the framebuffer, so it confirms that the
    // platform's context is current again after the release.
    EXPECT_TRUE(glIsFramebuffer(shell.framebuffer));
}

TEST_F(GfxDeviceGLESTests, APlatformWithoutAContextLeavesTheDeviceOnItsOwn)
{
    glestest::PlatformContext platformContext;
    // The hook is installed but yields no context. The device asks once, as the count shows, and
    // then makes its own context and back buffer.
    platformContext.Install(GetGfxDevicePlatform(), false);
    GfxDeviceGLES device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    EXPECT_EQ(platformContext.GetCreateCalls(), 1);
    EXPECT_FALSE(device.UsesPlatformContext());
    EXPECT_NE(device.GetBackBufferFramebuffer(), 0u);
    device.SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    device.BeginFrame();
    EXPECT_EQ(ReadPixel(1, 1), (Pixel{0, 0, 255, 255}));
    device.EndFrame();
}
}  // namespace

TEST(GfxDeviceGLESLevels, RendererKindsMapToApiLevelsAndBack)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        int32_t selected;
        int32_t level;
    };
    // The ES 2 kind stays at kGLApiES20 even with 3 selected. For the ES 3 kind 2, 3, 4 and 5 pick
    // rising levels, and a value outside that range, such as 0 or 6, gives the highest one.
    for (const Case& c : {Case{kGfxRendererOpenGLES20, 3, kGLApiES20}, Case{kGfxRendererOpenGLES3x, 2, kGLApiES20},
                          Case{kGfxRendererOpenGLES3x, 3, kGLApiES30}, Case{kGfxRendererOpenGLES3x, 4, kGLApiES31},
                          Case{kGfxRendererOpenGLES3x, 5, kGLApiES31AEP}, Case{kGfxRendererOpenGLES3x, 0, kGLApiES31AEP},
                          Case{kGfxRendererOpenGLES3x, 6, kGLApiES31AEP}, Case{kGfxRendererOpenGLCore, 3, kGLApiCore45},
                          Case{kGfxRendererMetal, 3, kGLApiNone}, Case{kGfxRendererNull, 3, kGLApiNone}})
    {
        SCOPED_TRACE(testing::Message() << c.renderer << " " << c.selected);
        EXPECT_EQ(GLApiLevelForRenderer(c.renderer, c.selected), c.level);
    }
    // Several levels share a kind, so the way back is not an exact inverse: the ES 3 kind with 2
    // selected gives kGLApiES20, which maps to the ES 2 kind. The Metal fallback would show if a
    // known level were not recognised.
    for (const auto& [level, renderer] : {std::pair{kGLApiES20, kGfxRendererOpenGLES20},
                                          std::pair{kGLApiES30, kGfxRendererOpenGLES3x},
                                          std::pair{kGLApiES31AEP, kGfxRendererOpenGLES3x},
                                          std::pair{kGLApiCore32, kGfxRendererOpenGLCore},
                                          std::pair{kGLApiCore45, kGfxRendererOpenGLCore}})
        EXPECT_EQ(RendererForGLApiLevel(level, kGfxRendererMetal), renderer);
    // Levels 0 and 5 (never produced) keep the kind the device had.
    EXPECT_EQ(RendererForGLApiLevel(kGLApiNone, kGfxRendererOpenGLES3x), kGfxRendererOpenGLES3x);
    EXPECT_EQ(RendererForGLApiLevel(5, kGfxRendererOpenGLES20), kGfxRendererOpenGLES20);

    // Kinds that are not OpenGL yield no device at all, whereas the core kind below yields one
    // that fails only when it is initialised.
    EXPECT_EQ(CreateGfxDeviceGLES(kGfxRendererMetal), nullptr);
    EXPECT_EQ(CreateGfxDeviceGLES(kGfxRendererNull), nullptr);
    const std::unique_ptr<GfxDevice> core = CreateGfxDeviceGLES(kGfxRendererOpenGLCore);
    ASSERT_NE(core, nullptr);
    // A desktop core level has no context on this platform.
    LogCapture log;
    EXPECT_FALSE(core->Initialize());
}

TEST_F(GfxDeviceGLESTests, TheRegistryCreatesTheDeviceOfTheSelectedInterfaceAtItsLevel)
{
    static int32_t api;
    GetGfxDevicePlatform().selectedRenderingAPI = [] { return api; };
    struct Case
    {
        int32_t selected;
        GfxDeviceRenderer renderer;
        int32_t level;
        // The version printed is not the level: with 3 selected the line names 3.2 while the level
        // stays kGLApiES30.
        const char* line;
    };
    for (const Case& c : {Case{3, kGfxRendererOpenGLES3x, kGLApiES30, "OPENGL LOG: Creating OpenGL ES 3.2 graphics device\n"},
                          Case{2, kGfxRendererOpenGLES20, kGLApiES20, "OPENGL LOG: Creating OpenGL ES 2.0 graphics device\n"}})
    {
        SCOPED_TRACE(c.selected);
        api = c.selected;
        // Made anew in each pass and before the device, so it holds the creation line of this
        // device only.
        LogCapture log;
        ASSERT_TRUE(InitializeGfxDevice(0));
        auto& device = dynamic_cast<GfxDeviceGLES&>(GetGfxDevice());
        EXPECT_EQ(device.GetRenderer(), c.renderer);
        EXPECT_EQ(device.GetApiLevel(), c.level);
        EXPECT_EQ(GetGraphicsCaps().gles.glLevel, c.level);
        int32_t creationLines = 0;
        // Adds 1 for each line that equals the expected text in full, line break included, so a
        // line logged twice fails as a missing one does.
        for (const CapturedConsoleLine& line : log.GetConsoleLines())
            creationLines += line.text == c.line;
        EXPECT_EQ(creationLines, 1);

        // A frame's clear reaches the back buffer.
        device.SetBackBufferSize(16, 16);
        device.SetClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        device.BeginFrame();
        device.EndFrame();
        const Pixel centre = ReadPixel(8, 8);
        // 0.25 * 255 = 63.75, 0.5 * 255 = 127.5 and 0.75 * 255 = 191.25. The driver may round
        // 127.5 either way, hence the tolerance of 1; alpha 1 is exact.
        EXPECT_NEAR(centre[0], 64, 1);
        EXPECT_NEAR(centre[1], 128, 1);
        EXPECT_NEAR(centre[2], 191, 1);
        EXPECT_EQ(centre[3], 255);
        DestroyGfxDevice();
    }
    // No rendering interface: the null device, not an OpenGL ES one.
    api = 0;
    ASSERT_TRUE(InitializeGfxDevice(0));
    EXPECT_EQ(GetGfxDevice().GetRenderer(), kGfxRendererNull);
    // The pointer form of the cast gives null for another type where the reference form would
    // throw.
    EXPECT_EQ(dynamic_cast<GfxDeviceGLES*>(&GetGfxDevice()), nullptr);
    DestroyGfxDevice();
}

TEST_F(GfxDeviceGLESTests, TheDeviceCallsGLThroughItsWrapperWhoseCacheSkipsRepeatedState)
{
    GfxDeviceGLES device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    // This first frame fills the cache, and the counter is made only afterwards, so the binds of
    // the start are not counted.
    device.BeginFrame();
    device.EndFrame();
    GLCallCounterGLES counter(device.GetGLWrapper());

    // The target is bound already: the next frame clears without binding it again.
    device.BeginFrame();
    device.EndFrame();
    EXPECT_EQ(counter.Count(kGLFunction_glBindFramebuffer), 0u);
    // One call for the whole frame, so whatever buffers are cleared are cleared together.
    EXPECT_EQ(counter.Count(kGLFunction_glClear), 1u);

    // Forgetting the state resets GL through the wrapper; the next frame binds again.
    device.InvalidateState();
    // Reset after the invalidation, whose own calls go through the wrapper and would otherwise be
    // counted with the frame's.
    counter.Reset();
    device.BeginFrame();
    device.EndFrame();
    EXPECT_EQ(counter.Count(kGLFunction_glBindFramebuffer), 1u);
    device.PresentFrame(nullptr);
    // Counted since the reset, so the frame before the present has flushed nothing itself.
    EXPECT_EQ(counter.Count(kGLFunction_glFlush), 1u);
}
