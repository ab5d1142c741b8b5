/*
 * Checks the clear-only device against a real OpenGL ES driver by reading pixels back after
 * BeginFrame and comparing them with the clear colour. The fixture chooses software rendering
 * without a window system and installs a platform hook that counts presents and records the screen
 * width. Most tests build a device on the stack; the last goes through the global factory, which
 * is why TearDown destroys the global device as well. The cases cover both context versions, both
 * display paths, resizing, caps and repeated creation.
 */
#include "Runtime/GfxDevice/GLES/ClearOnlyGfxDeviceGLES.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
using Pixel = std::array<uint8_t, 4>;

// Reads from the framebuffer bound at the time, so it must follow a BeginFrame, which binds the
// back buffer. Coordinates count from the lower left corner.
Pixel ReadPixel(int32_t x, int32_t y)
{
    Pixel pixel = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

// Written by the presentFrame hook and reset in SetUp, so counts do not carry over from one test
// to the next.
int32_t g_Presents = 0;
int32_t g_PresentedScreenWidth = 0;

class ClearOnlyGfxDeviceGLESTests : public testing::Test
{
protected:
    // The variables have to be set before the first test opens a display. The last argument 0
    // keeps a value already present in the environment, so a machine can choose another driver.
    static void SetUpTestSuite()
    {
        // Headless machines have no GPU: render with Mesa's software rasteriser.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Without a window system the default display can only be the surfaceless platform too.
        setenv("EGL_PLATFORM", "surfaceless", 0);
    }

    void SetUp() override
    {
        g_Presents = 0;
        g_PresentedScreenWidth = 0;
        GetGfxDevicePlatform() = {};
        GetGfxDevicePlatform().presentFrame = [](const GfxDevice& device) {
            ++g_Presents;
            g_PresentedScreenWidth = device.GetFrameStats().screenWidth;
        };
    }

    // Also runs after a failed ASSERT, so a global device left by an aborted test does not reach
    // the next one. The hooks are cleared after the device is gone.
    void TearDown() override
    {
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
    }
};

// Two opposite corners show that the viewport and clear cover all 64 by 64 pixels. The second
// frame uses another colour with alpha 0, which proves that the clear happens on each frame and
// that the alpha channel is stored too.
TEST_F(ClearOnlyGfxDeviceGLESTests, BeginFrameClearsTheBackBufferToTheClearColour)
{
    struct Case
    {
        GfxDeviceRenderer asked;
        int32_t contextMajor;
    };
    for (const Case& c : {Case{kGfxRendererOpenGLES3x, 3}, Case{kGfxRendererOpenGLES20, 2}})
    {
        SCOPED_TRACE(c.asked);
        ClearOnlyGfxDeviceGLES device(c.asked);
        ASSERT_TRUE(device.Initialize());
        EXPECT_EQ(device.GetApiMajorVersion(), c.contextMajor);
        EXPECT_EQ(device.GetRenderer(), c.asked);
        EXPECT_EQ(device.GetBackBufferWidth(), 64);
        EXPECT_EQ(device.GetBackBufferHeight(), 64);

        device.SetClearColor(1.0f, 0.0f, 1.0f, 1.0f);
        device.BeginFrame();
        EXPECT_TRUE(device.IsInsideFrame());
        EXPECT_EQ(ReadPixel(0, 0), (Pixel{255, 0, 255, 255}));
        EXPECT_EQ(ReadPixel(63, 63), (Pixel{255, 0, 255, 255}));
        device.EndFrame();
        EXPECT_FALSE(device.IsInsideFrame());

        device.SetClearColor(0.0f, 1.0f, 0.0f, 0.0f);
        device.BeginFrame();
        EXPECT_EQ(ReadPixel(31, 17), (Pixel{0, 255, 0, 0}));
        device.EndFrame();
        EXPECT_EQ(device.GetFrameCount(), 2u);
    }
}

TEST_F(ClearOnlyGfxDeviceGLESTests, TheDefaultDisplayWithAPbufferServesWhereSurfacelessIsMissing)
{
    for (bool useDefaultDisplay : {false, true})
    {
        SCOPED_TRACE(useDefaultDisplay);
        ClearOnlyGfxDeviceGLES device(kGfxRendererOpenGLES3x);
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

// PresentFrame is the base class entry point; the test shows that it reaches both the device's own
// counter and the platform hook, once per frame.
TEST_F(ClearOnlyGfxDeviceGLESTests, PresentsAreCountedAndReachThePlatform)
{
    ClearOnlyGfxDeviceGLES device(kGfxRendererOpenGLES3x);
    ASSERT_TRUE(device.Initialize());
    for (int frame = 0; frame < 3; ++frame)
    {
        device.BeginFrame();
        device.EndFrame();
        device.PresentFrame(nullptr);
    }
    EXPECT_EQ(device.GetPresentCount(), 3u);
    EXPECT_EQ(g_Presents, 3);
    EXPECT_EQ(g_PresentedScreenWidth, 64);
    device.FinishRendering();
}

// Starts from a size other than the default to show that the constructor's arguments are used.
// Pixel (99, 49) exists only after the growth to 100 by 50, so reading it checks the new storage
// and viewport.
TEST_F(ClearOnlyGfxDeviceGLESTests, TheBackBufferCanBeResized)
{
    ClearOnlyGfxDeviceGLES device(kGfxRendererOpenGLES3x, 16, 8);
    ASSERT_TRUE(device.Initialize());
    EXPECT_EQ(device.GetFrameStats().screenWidth, 16);
    EXPECT_EQ(device.GetFrameStats().screenHeight, 8);
    ASSERT_TRUE(device.SetBackBufferSize(100, 50));
    EXPECT_EQ(device.GetFrameStats().screenBytes, 100 * 50 * 4);
    device.SetClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    device.BeginFrame();
    EXPECT_EQ(ReadPixel(99, 49), (Pixel{0, 0, 255, 255}));
    device.EndFrame();

    // A zero width and a width one above the driver's limit are both refused, and the size stays
    // 100 by 50.
    EXPECT_FALSE(device.SetBackBufferSize(0, 10));
    EXPECT_FALSE(device.SetBackBufferSize(GetGraphicsCaps().maxRenderTextureSize + 1, 10));
    EXPECT_EQ(device.GetBackBufferWidth(), 100);
    EXPECT_EQ(device.GetBackBufferHeight(), 50);
}

// The level is a range for version 3 because it depends on the driver's minor version: 3.0 gives
// 2, later ones give 3. Version 2 has exactly one level.
TEST_F(ClearOnlyGfxDeviceGLESTests, InitializeFillsTheCapabilitiesOfTheLevelInUse)
{
    struct Case
    {
        GfxDeviceRenderer asked;
        int32_t minimumLevel;
        int32_t maximumLevel;
        bool gpuSkinning;
    };
    for (const Case& c : {Case{kGfxRendererOpenGLES3x, 2, 3, true}, Case{kGfxRendererOpenGLES20, 1, 1, false}})
    {
        SCOPED_TRACE(c.asked);
        ClearOnlyGfxDeviceGLES device(c.asked);
        ASSERT_TRUE(device.Initialize());
        const GraphicsCaps& caps = GetGraphicsCaps();
        EXPECT_FALSE(caps.rendererName.empty());
        // The driver may report a later version than the one asked for, hence not an equality.
        EXPECT_GE(caps.majorVersion, device.GetApiMajorVersion());
        EXPECT_GE(caps.glLevel, c.minimumLevel);
        EXPECT_LE(caps.glLevel, c.maximumLevel);
        EXPECT_EQ(caps.hasGPUSkinning, c.gpuSkinning);
        EXPECT_FALSE(caps.hasSRGBReadWrite);
        EXPECT_GE(caps.maxRenderTextureSize, 64);
    }
}

TEST_F(ClearOnlyGfxDeviceGLESTests, TheDefaultFactoryMakesItAndItCanBeCreatedAgainAfterDestruction)
{
    // Static storage lets the lambda read the variable without capturing it.
    static int32_t api;
    GetGfxDevicePlatform().selectedRenderingAPI = [] { return api; };
    for (int32_t selected : {3, 2, 3})
    {
        SCOPED_TRACE(selected);
        api = selected;
        ASSERT_TRUE(InitializeGfxDevice(0));
        auto& device = dynamic_cast<ClearOnlyGfxDeviceGLES&>(GetGfxDevice());
        EXPECT_EQ(device.GetApiMajorVersion(), selected);
        EXPECT_TRUE(GetUnsupportedGPUText(GetGraphicsCaps()).empty());
        device.SetClearColor(1.0f, 1.0f, 0.0f, 1.0f);
        device.BeginFrame();
        EXPECT_EQ(ReadPixel(5, 5), (Pixel{255, 255, 0, 255}));
        device.EndFrame();
        device.PresentFrame(nullptr);
        // Destroyed inside the loop so that the next InitializeGfxDevice has to build a device for
        // the newly selected version.
        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDevice());
    }
    EXPECT_EQ(g_Presents, 3);
}
}  // namespace
