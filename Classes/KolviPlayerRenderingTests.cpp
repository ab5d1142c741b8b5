// The whole player drawing for real: a module of the test joins the player loop's rendering step
// through its overlay hook slot and draws a coloured quad through the OpenGL ES device every
// frame, while the real shell runs the demo bundle in this process; what the layer shows last
// (its read-back of the presented frame) has the quad in its place and colour, and so has the
// screenshot a script asks for in the middle of the run, which the shell's present path captures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Classes/PresentedFrameTestSupport.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Screenshots/Screenshot.h"
#include "Runtime/Player/Screenshots/ScreenshotTestSupport.h"

namespace
{
using namespace glesdrawtest;

// The quad covers the upper left quarter of the screen in normalised device coordinates.
const std::vector<float> kUpperLeftQuarter = {-1, 0, 0, -1, 1, 0, 0, 0, 0, 0, 1, 0};
constexpr Vector4Values kQuadColour = {1.0f, 0.5f, 0.0f, 1.0f};
constexpr Pixel kQuadPixel = {255, 128, 0, 255};
constexpr uint64_t kFrames = 60;
constexpr uint64_t kScreenshotFrame = 30;

// Property values whose every vector is the quad's colour: the colour program's one vector, by
// whatever identifier the running engine gave its name.
class QuadColourValues final : public ShaderPropertyValues
{
public:
    bool FindFloat(int32_t, float&) const override { return false; }
    bool FindVector(int32_t, Vector4Values& value) const override
    {
        value = kQuadColour;
        return true;
    }
    bool FindMatrix(int32_t, Matrix4x4f&) const override { return false; }
    bool FindTexture(int32_t, ShaderTextureValue&) const override { return false; }
    bool FindBuffer(int32_t, int32_t&) const override { return false; }
};

// The test's module: made on the first frame it draws in, on the device the player started.
class QuadOverlayModule
{
public:
    static void Install() { GetPlayerLoopHooks().CanvasRenderOverlays = &Render; }
    static uint64_t DrawnFrames() { return s_Drawn; }

private:
    static void Render(int32_t)
    {
        // The module draws on its own every frame: nothing the player notes, so no frame is held.
        NotePictureChangeFromDrawing();
        GfxDeviceGLES* device = GetGfxDeviceGLES();
        if (!device)
            return;
        static QuadOverlayModule module(*device);
        module.Draw(*device);
    }

    explicit QuadOverlayModule(GfxDeviceGLES& device)
        : m_Quad(device, kUpperLeftQuarter), m_Declaration(device.GetVertexDeclaration(PositionLayout()))
    {
        m_Program.output.shaderName = "quad overlay";
        m_Program.program = device.CreateGlslGpuProgram(4, glestest::kMvpColourShader, m_Program.output);
        if (m_Program.program && m_Program.program->IsSupported())
            m_Program.Prepare(device, m_Colour);
        m_States.depth = device.CreateDepthState(GfxDepthState{0, kFuncAlways});
        m_States.raster = device.CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f});
        m_States.blend = device.CreateBlendState(GfxBlendState{});
    }

    void Draw(GfxDeviceGLES& device)
    {
        if (!m_Program.program || !m_Program.program->IsSupported())
            return;
        device.SetWorldMatrix(Matrix4x4f::identity);
        device.SetViewMatrix(Matrix4x4f::identity);
        device.SetProjectionMatrix(Matrix4x4f::identity);
        device.SetDepthState(m_States.depth);
        device.SetRasterState(m_States.raster);
        device.SetBlendState(m_States.blend);
        m_Program.Apply(device);
        device.SetShaderPropertiesCopied(m_Colour);
        const VertexStream stream{m_Quad.buffer, 3 * sizeof(float)};
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        device.DrawBuffers(nullptr, &stream, 1, &range, 1, m_Declaration, *m_Program.output.channels);
        ++s_Drawn;
    }

    struct States
    {
        const DeviceDepthState* depth = nullptr;
        const DeviceRasterState* raster = nullptr;
        const DeviceBlendState* blend = nullptr;
    };
    QuadColourValues m_Colour;
    TestProgram m_Program;
    TestVertexBuffer m_Quad;
    VertexDeclaration* m_Declaration;
    States m_States;
    static inline uint64_t s_Drawn = 0;
};

// Runs the demo for the frames and exits 0 when the last presented image shows the quad in the
// upper left quarter and not in the lower right one, and the screenshot asked for after the
// screenshot frame is a PNG of the same size that shows it alike, complete once the player has
// shut down; the pixels go to standard error either way.
[[noreturn]] void RunDemoWithTheQuadModule()
{
    QuadOverlayModule::Install();
    const std::string screenshot =
        (std::filesystem::temp_directory_path() / ("kolvi-shell-screenshot-" + std::to_string(::getpid()) + ".png")).string();
    EAGLPresentedImage last;
    const std::optional<uint64_t> drawn = RunDemoUntilDrawnFrame(
        kFrames, [&screenshot](uint64_t frame) {
            if (frame == kScreenshotFrame)
                RequestScreenshot(screenshot, 1);
        },
        last);
    if (!drawn)
        std::_Exit(2);
    const uint64_t drawnFrames = *drawn;
    if (last.width <= 0 || last.height <= 0)
        std::_Exit(3);
    const std::string what = "frames " + std::to_string(drawnFrames) + ", quads " +
                             std::to_string(QuadOverlayModule::DrawnFrames());
    const bool shown = drawnFrames == kFrames && QuadOverlayModule::DrawnFrames() >= kFrames &&
                       ShowsPixelInUpperLeftQuarterOnly(last, kQuadPixel, what);
    const screenshottest::DecodedPNG picture = screenshottest::DecodePNG(screenshot);
    std::filesystem::remove(screenshot);
    if (!picture.valid || int32_t(picture.width) != last.width || int32_t(picture.height) != last.height)
    {
        std::fprintf(stderr, "screenshot %s: valid %d, %u x %u\n", screenshot.c_str(), int(picture.valid),
                     picture.width, picture.height);
        std::_Exit(5);
    }
    const bool captured = IsPresentedPixelNear(picture.At(picture.height / 4, picture.width / 4), kQuadPixel) &&
                          !IsPresentedPixelNear(picture.At(picture.height * 3 / 4, picture.width * 3 / 4), kQuadPixel);
    std::_Exit(!shown ? 4 : captured ? 0 : 6);
}

TEST(KolviPlayerRenderingDeathTest, AModuleInTheRenderingStepDrawsAQuadThatTheLastPresentedFrameShows)
{
    EXPECT_EXIT(RunDemoWithTheQuadModule(), testing::ExitedWithCode(0), "frames 60, quads");
}
}  // namespace
