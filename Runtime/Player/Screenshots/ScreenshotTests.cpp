// Screenshots on the OpenGL ES device at 640 x 480 on the software rasteriser: the PNG file a
// plain and a super-size capture write (decoded with libpng; the super-size tiles' interleaving
// also shows the file's rows run top first), the state a super-size capture restores, the tile
// offsets and a read-back that fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Files/FileSystem.h"
// The software rasteriser on a surfaceless display.
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Screen/ScreenManagerIPhone.h"
#include "Runtime/Player/Screenshots/Screenshot.h"
#include "Runtime/Player/Screenshots/ScreenshotTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Testing/ThreadCreationRefused.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;

using screenshottest::DecodedPNG;
using screenshottest::DecodePNG;
using screenshottest::Rgba;

// Stands in for the render loops: every tile clears the screen to the colour of the tile that
// the camera's projection offset names, and records the state the steps leave.
class TileColourRendering : public ScreenshotRendering
{
public:
    // Distinct for the four tiles of factor 2: red is 40 or 140 by row, green 30 or 180 by column.
    // Larger columns would wrap in a byte.
    static Rgba ColourOf(int32_t row, int32_t column)
    {
        return {uint8_t(40 + 100 * row), uint8_t(30 + 150 * column), 200, 255};
    }

    Matrix4x4f ResetProjectionMatrix(Camera& camera) override
    {
        // Set here and cleared by SetProjectionMatrix, so the value left at the end tells whether
        // the capture finished by resetting the camera.
        automatic[camera.GetInstanceID()] = true;
        // With this as the starting matrix, the tile offset is all that the later matrix holds in
        // its skew, which lets RenderCameras decode it.
        return Matrix4x4f{};
    }
    void SetProjectionMatrix(Camera& camera, const Matrix4x4f& projection) override
    {
        automatic[camera.GetInstanceID()] = false;
        last = &camera;
        lastProjection = projection;
    }
    void RenderCameras(int32_t display) override
    {
        // Fails when no camera was given a projection since the start or since the last
        // destruction, so a test using this class needs at least one live camera.
        ASSERT_NE(last, nullptr);
        displays.push_back(display);
        // The offset back to the tile: dx = (j / n - 0.5) / (vw / 2) on a zero matrix.
        const Rectf viewport = last->GetScreenViewportRect();
        // Undoes the perspective offset for factor 2 only, as the final 2.0f is that factor.
        // Column 0 in a 640-pixel viewport: -0.0015625 * 640 * 0.5 + 0.5 = 0; column 1: 0 + 0.5,
        // doubled, gives 1. Rounding absorbs the float error.
        const int32_t column = int32_t(std::lround((lastProjection.Get(0, 2) * viewport.width * 0.5f + 0.5f) * 2.0f));
        const int32_t row = int32_t(std::lround((lastProjection.Get(1, 2) * viewport.height * 0.5f + 0.5f) * 2.0f));
        tiles.push_back({row, column});
        const Rgba colour = ColourOf(row, column);
        const float clear[4] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f};
        GetGfxDevice().Clear(kGfxClearColor, clear, 1.0f, 0);
        // A render loop may move viewports; the capture puts them back.
        last->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.25f, 0.25f));
        if (destroyAtFirstRender)
        {
            // Happens after the first tile has drawn, so the remaining tiles and the final restore
            // meet an ID whose camera is gone. The last pointer is cleared too, since it may name
            // the destroyed camera; the next tile sets it again.
            DestroyGameObjectHierarchy(*destroyAtFirstRender);
            destroyAtFirstRender = nullptr;
            last = nullptr;
        }
    }
    // Samples the device state at the moment of the repaint, which the state after the capture
    // could not show.
    void RepaintGUI(int32_t) override { sRGBDuringGUI.push_back(GetGfxDevice().GetSRGBWrite()); }
    void RenderOverlays(int32_t) override { ++overlays; }

    // Keyed by instance ID, so its size is also the number of different cameras the capture
    // reached.
    std::map<int32_t, bool> automatic;
    Kolvi::GameObject* destroyAtFirstRender = nullptr;
    Camera* last = nullptr;
    Matrix4x4f lastProjection;
    std::vector<int32_t> displays;
    std::vector<std::array<int32_t, 2>> tiles;
    std::vector<bool> sRGBDuringGUI;
    int32_t overlays = 0;
};

// Runs each test against a freshly created file system, screen manager and device, and takes them
// down again afterwards. Derived fixtures choose another device by calling StartDevice from their
// own SetUp.
class ScreenshotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartDevice([](GfxDeviceRenderer renderer) -> std::unique_ptr<GfxDevice> {
            return std::make_unique<GfxDeviceGLES>(renderer, kScreenWidth, kScreenHeight);
        });
    }
    void StartDevice(GfxDeviceFactory factory)
    {
        // The writer writes through the engine's file system.
        CreateFileSystem();
        CreateScreenManager();
        // The capture takes its size from the screen manager, so this must agree with the size the
        // device is created with.
        static_cast<ScreenManagerIPhone&>(GetScreenManager()).SetCurrentRenderingSize(kScreenWidth, kScreenHeight);
        GetCameraManager().SetDisplaySize(Vector2f(float(kScreenWidth), float(kScreenHeight)));
        GetGfxDevicePlatform() = {};
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return int32_t(3); };
        // The factory has to be in place before the device is initialised.
        SetGfxDeviceFactory(std::move(factory));
        // A fatal failure here also keeps the test body from running, because googletest checks
        // for one after SetUp.
        ASSERT_TRUE(InitializeGfxDevice(0));
        // Drops whatever start-up logged, so that the tests can count messages exactly.
        m_Log.Clear();
    }
    void TearDown() override
    {
        // Comes first: a writer still running needs the file system that is destroyed below.
        WaitForScreenshotWriter();
        // The tests install a rendering object that lives on their own stack and is already gone
        // by now, so the pointer is dropped before anything else is torn down.
        SetScreenshotRendering(nullptr);
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        SetGfxDeviceFactory({});
        GetGfxDevicePlatform() = {};
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        DestroyScreenManager();
        DestroyFileSystem();
        for (const std::string& path : m_Files)
            std::remove(path.c_str());
    }
    std::string TempPath(const std::string& name)
    {
        // Named after the process too: two test runs on one machine must not share a file.
        m_Files.push_back(testing::TempDir() + "kolvi_screenshot_" + std::to_string(::getpid()) + "_" + name +
                          ".png");
        // Removes a leftover file, so a capture that writes nothing cannot pass by decoding an old
        // picture.
        std::remove(m_Files.back().c_str());
        return m_Files.back();
    }
    void ClearScreen(const Rgba& colour)
    {
        const float clear[4] = {colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1.0f};
        GetGfxDevice().Clear(kGfxClearColor, clear, 1.0f, 0);
    }
    // Checks that the request is pending before the capture and cleared after it, then joins the
    // writer so the file is complete before it is decoded. When nothing was written the result has
    // valid set to false.
    DecodedPNG CaptureToFile(const std::string& path, int32_t factor)
    {
        RequestScreenshot(path, factor);
        EXPECT_TRUE(IsScreenshotRequested());
        CaptureRequestedScreenshot();
        EXPECT_FALSE(IsScreenshotRequested());
        WaitForScreenshotWriter();
        return DecodePNG(path);
    }

    // Declared first, so it is built before the log capture and the file list and destroyed after
    // them.
    ObjectModelEnvironment m_Environment{&RegisterCameraClasses};
    LogCapture m_Log;
    std::vector<std::string> m_Files;
};

TEST_F(ScreenshotTest, AFactorBelowTwoWritesAPNGOfTheScreensSizeAndPixels)
{
    // 1, 0 and -3 cover the whole range below 2: one, zero and negative.
    for (int32_t factor : {1, 0, -3})
    {
        SCOPED_TRACE(factor);
        // Every capture a colour of its own: the file holds this frame's pixels.
        const Rgba colour = {uint8_t(60 + 40 * factor), 120, uint8_t(200 - 20 * factor), 255};
        // The casts wrap for -3: red 60 - 120 = -60 becomes 196 and blue 200 + 60 = 260 becomes 4.
        // Factor 1 gives (100, 120, 180) and factor 0 gives (60, 120, 200), so the three colours
        // differ.
        ClearScreen(colour);
        const DecodedPNG png = CaptureToFile(TempPath("plain" + std::to_string(factor)), factor);
        ASSERT_TRUE(png.valid);
        EXPECT_EQ(png.width, uint32_t(kScreenWidth));
        EXPECT_EQ(png.height, uint32_t(kScreenHeight));
        // Counting mismatches gives one number on failure instead of up to 307,200 messages.
        size_t wrong = 0;
        for (uint32_t row = 0; row < png.height; ++row)
            for (uint32_t column = 0; column < png.width; ++column)
                wrong += png.At(row, column) != colour;
        EXPECT_EQ(wrong, 0u);
    }
    // Checked after the loop, so it covers all three captures.
    EXPECT_EQ(m_Log.GetMessages().size(), 0u);
}

TEST_F(ScreenshotTest, FactorTwoInterleavesFourTilesIntoATwiceAsLargePNG)
{
    TileColourRendering rendering;
    SetScreenshotRendering(&rendering);
    // The rendering decodes its tile from a camera's projection, so one camera must exist.
    CreateGameObject("Camera", {"Transform", "Camera"});

    const DecodedPNG png = CaptureToFile(TempPath("supersize"), 2);
    ASSERT_TRUE(png.valid);
    ASSERT_EQ(png.width, uint32_t(2 * kScreenWidth));
    ASSERT_EQ(png.height, uint32_t(2 * kScreenHeight));
    // The column runs fastest, as in the capture's nested loops.
    const std::vector<std::array<int32_t, 2>> tileOrder = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    EXPECT_EQ(rendering.tiles, tileOrder);
    EXPECT_EQ(rendering.displays, std::vector<int32_t>(4, 0));
    EXPECT_EQ(rendering.overlays, 4);
    // Picture row 2k + i (bottom row first) and column 2l + j hold tile (i, j).
    size_t wrong = 0;
    for (uint32_t fileRow = 0; fileRow < png.height; ++fileRow)
        for (uint32_t column = 0; column < png.width; ++column)
        {
            // The file runs top first and the picture bottom first: file row 0 of 960 is picture
            // row 959, which is odd and so belongs to tile row 1. A picture stored upside down
            // would swap the two row colours.
            const uint32_t row = png.height - 1 - fileRow;
            wrong += png.At(fileRow, column) != TileColourRendering::ColourOf(int32_t(row % 2), int32_t(column % 2));
        }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(m_Log.GetMessages().size(), 0u);
}

// Sets each piece of state to something other than what the tiles leave behind, so a missing
// restore shows up.
TEST_F(ScreenshotTest, ASuperSizeCaptureRestoresViewportsMatricesAndTheSRGBWriteState)
{
    TileColourRendering rendering;
    SetScreenshotRendering(&rendering);
    Camera& camera = *CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>();
    const Rectf viewport(0.1f, 0.2f, 0.5f, 0.6f);
    camera.SetNormalizedViewportRect(viewport);
    // An explicit matrix, so that the check for an implicit one below proves the reset took place.
    camera.SetWorldToCameraMatrix(Matrix4x4f{});
    // On before the capture, so that both the switch to off for the GUI and the return to on can
    // be seen.
    GetGfxDevice().SetSRGBWrite(true);

    CaptureToFile(TempPath("restore"), 2);

    const Rectf restored = camera.GetNormalizedViewportRect();
    // Exact comparison is right here: the rectangle is saved and put back without arithmetic. The
    // rendering had replaced it with a quarter-size one.
    EXPECT_EQ(restored.x, viewport.x);
    EXPECT_EQ(restored.y, viewport.y);
    EXPECT_EQ(restored.width, viewport.width);
    EXPECT_EQ(restored.height, viewport.height);
    EXPECT_TRUE(camera.IsWorldToCameraMatrixImplicit());
    EXPECT_TRUE(rendering.automatic.at(camera.GetInstanceID()));
    EXPECT_TRUE(GetGfxDevice().GetSRGBWrite());
    // The GUI repaints of the four tiles ran with sRGB writes off.
    EXPECT_EQ(rendering.sRGBDuringGUI, std::vector<bool>(4, false));
}

TEST_F(ScreenshotTest, ACameraDestroyedDuringASuperSizeCaptureIsSkipped)
{
    TileColourRendering rendering;
    SetScreenshotRendering(&rendering);
    Camera& kept = *CreateGameObject("Kept", {"Transform", "Camera"}).QueryComponent<Camera>();
    // The rendering destroys this object after drawing the first tile, when the capture has
    // already recorded its camera.
    rendering.destroyAtFirstRender = &CreateGameObject("Destroyed", {"Transform", "Camera"});

    const DecodedPNG png = CaptureToFile(TempPath("destroyed"), 2);
    ASSERT_TRUE(png.valid);
    // Losing a camera must not cut the capture short: all four tiles are still drawn.
    EXPECT_EQ(rendering.tiles.size(), 4u);
    // Both cameras were prepared for the first tile before one of them was destroyed.
    EXPECT_EQ(rendering.automatic.size(), 2u);
    // In the later tiles the kept camera is the one whose viewport the rendering shrinks to 0.25,
    // so a width of 1 shows that it was restored.
    EXPECT_EQ(kept.GetNormalizedViewportRect().width, 1.0f);
    EXPECT_TRUE(rendering.automatic.at(kept.GetInstanceID()));
    EXPECT_EQ(m_Log.GetMessages().size(), 0u);
}

// No wait stands between the two captures, so the second has to join the first writer itself
// before starting its own.
TEST_F(ScreenshotTest, RequestsOfConsecutiveFramesBothWriteTheirFiles)
{
    const Rgba first = {10, 20, 30, 255};
    const Rgba second = {200, 100, 50, 255};
    const std::string firstPath = TempPath("first");
    const std::string secondPath = TempPath("second");
    ClearScreen(first);
    RequestScreenshot(firstPath, 1);
    CaptureRequestedScreenshot();
    // The next frame's capture starts its writer only after the first one has ended.
    ClearScreen(second);
    RequestScreenshot(secondPath, 1);
    CaptureRequestedScreenshot();
    WaitForScreenshotWriter();
    const DecodedPNG firstPNG = DecodePNG(firstPath);
    const DecodedPNG secondPNG = DecodePNG(secondPath);
    ASSERT_TRUE(firstPNG.valid);
    ASSERT_TRUE(secondPNG.valid);
    // One pixel is enough to tell the files apart, as each frame was cleared to a single colour.
    EXPECT_EQ(firstPNG.At(0, 0), first);
    EXPECT_EQ(secondPNG.At(kScreenHeight - 1, kScreenWidth - 1), second);
    EXPECT_FALSE(IsScreenshotRequested());
}

TEST_F(ScreenshotTest, AWriterThatCannotStartLeavesThePictureStoredByTheCapture)
{
    const Rgba colour = {30, 60, 90, 255};
    ClearScreen(colour);
    const std::string path = TempPath("refused");
    RequestScreenshot(path, 1);
    {
        // Confined to this block, so that thread creation is refused for the capture alone.
        ThreadCreationRefused refused;
        CaptureRequestedScreenshot();
    }
    // Stored before the capture returned: no writer is waited for.
    const DecodedPNG png = DecodePNG(path);
    ASSERT_TRUE(png.valid);
    EXPECT_EQ(png.At(0, 0), colour);
    // Waiting must also return when no writer was started.
    WaitForScreenshotWriter();
    // The refused thread accounts for the one message; neither the capture nor the storing reports
    // a failure.
    EXPECT_EQ(m_Log.CountMessage("Error creating thread 'ScreenshotWriter': " + std::to_string(EAGAIN)), 1u);
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenIsLoggedByTheWriter)
{
    ClearScreen({1, 2, 3, 255});
    // Built without TempPath, as no file comes into being that would need removing.
    const std::string path = testing::TempDir() + "kolvi_screenshot_missing_folder/shot.png";
    EXPECT_FALSE(CaptureToFile(path, 1).valid);
    // The read-back worked and the request was handed over, so the failure belongs to the storing
    // step. The log can be read here because CaptureToFile has joined the writer.
    EXPECT_EQ(m_Log.CountMessage("Failed to store screen shot"), 1u);
    EXPECT_EQ(m_Log.CountMessage("Failed to capture screen shot"), 0u);
}

// Needs no device or fixture: the function works on the matrix it is given.
TEST(ScreenshotTileOffsetTest, OrthographicMatricesMoveTheirTranslationPerspectiveOnesTheirSkew)
{
    struct Case
    {
        bool orthographic;
        int32_t row, column, factor;
        float x, y;
    };
    // dx = (column / factor - 0.5) / (640 / 2), dy = (row / factor - 0.5) / (480 / 2).
    const Case cases[] = {
        {false, 0, 0, 2, -0.5f / 320.0f, -0.5f / 240.0f},
        {false, 1, 1, 2, 0.0f, 0.0f},
        {false, 0, 3, 4, 0.25f / 320.0f, -0.5f / 240.0f},
        {true, 0, 0, 2, 0.5f / 320.0f, 0.5f / 240.0f},
        {true, 2, 1, 3, (0.5f - 1.0f / 3.0f) / 320.0f, (0.5f - 2.0f / 3.0f) / 240.0f},
    };
    // Orthographic expectations carry the opposite sign, as the offset is subtracted. For row 2,
    // column 1 of factor 3, the x offset (1/3 - 1/2) / 320 is negative and so raises the entry by
    // (1/6) / 320, while y drops by (1/6) / 240.
    for (const Case& c : cases)
    {
        Matrix4x4f projection;
        // Nonzero starting values show that the offset is added to the entry rather than replacing
        // it; 1 and 2 differ so that swapped rows are noticed.
        projection.Get(0, 2) = projection.Get(0, 3) = 1.0f;
        projection.Get(1, 2) = projection.Get(1, 3) = 2.0f;
        OffsetProjectionForTile(projection, c.orthographic, c.row, c.column, c.factor, 640.0f, 480.0f);
        const int moved = c.orthographic ? 3 : 2;
        const int kept = c.orthographic ? 2 : 3;
        EXPECT_FLOAT_EQ(projection.Get(0, moved), 1.0f + c.x) << c.orthographic << c.row << c.column;
        EXPECT_FLOAT_EQ(projection.Get(1, moved), 2.0f + c.y) << c.orthographic << c.row << c.column;
        // The other column must be untouched, hence the exact comparison.
        EXPECT_EQ(projection.Get(0, kept), 1.0f);
        EXPECT_EQ(projection.Get(1, kept), 2.0f);
    }
}

// The recording device cannot read the screen back.
class FailedReadbackTest : public ScreenshotTest
{
protected:
    // Replaces the base SetUp instead of extending it, so that just the recording device is
    // started; TearDown is inherited.
    void SetUp() override
    {
        StartDevice([](GfxDeviceRenderer renderer) -> std::unique_ptr<GfxDevice> {
            return std::make_unique<RecordingGfxDevice>(renderer);
        });
    }
};

TEST_F(ScreenshotTest, AFactorTooLargeForAPictureFailsTheCaptureAndClearsTheRequest)
{
    // 640 x 480 x 4 bytes times factor^2 cannot be held.
    for (int32_t factor : {100000, INT32_MAX})
    {
        // Each pass expects exactly one failure message of its own.
        m_Log.Clear();
        // For 100000 the size is 1,228,800 * 10^10 bytes, far above INT32_MAX. The capture refuses
        // before it multiplies width by factor, which would overflow an int32 for both values.
        EXPECT_FALSE(CaptureToFile(TempPath("huge" + std::to_string(factor)), factor).valid);
        EXPECT_EQ(m_Log.CountMessage("Failed to capture screen shot"), 1u) << factor;
    }
}

TEST_F(FailedReadbackTest, AFailedReadBackLogsOnceWritesNothingAndClearsTheRequest)
{
    // 1 takes the plain path and 2 the tiled one, which stops at its first failed tile.
    for (int32_t factor : {1, 2})
    {
        SCOPED_TRACE(factor);
        m_Log.Clear();
        const std::string path = TempPath("failed" + std::to_string(factor));
        EXPECT_FALSE(CaptureToFile(path, factor).valid);
        EXPECT_EQ(m_Log.CountMessage("Failed to capture screen shot"), 1u);
        // TempPath removed any earlier file, so a missing file means this capture wrote none.
        EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
        // Nothing is pending for the next frame.
        CaptureRequestedScreenshot();
        // Still the one message from the failed capture: without a request, the second call
        // returns before it can log.
        EXPECT_EQ(m_Log.GetMessages().size(), 1u);
    }
}
} // namespace
