// The whole player drawing a mesh at once: a module of the test in the overlay hook slot draws a
// mesh over the upper left quarter of the screen with DrawMeshImmediate every frame, in the error
// shader's magenta, while the real shell runs the demo bundle in this process; the layer's last
// presented image shows it there and not elsewhere.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Classes/PresentedFrameTestSupport.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr PresentedPixel kMeshPixel = {255, 0, 255, 255};
constexpr uint64_t kMeshFrames = 30;

// The test's module: its mesh is made on the first frame it draws in.
class MeshOverlayModule
{
public:
    static void Install() { GetPlayerLoopHooks().CanvasRenderOverlays = &Render; }
    static uint64_t DrawnFrames() { return s_Drawn; }

private:
    static void Render(int32_t)
    {
        // The module draws on its own every frame: nothing the player notes, so no frame is held.
        NotePictureChangeFromDrawing();
        Shader* shader = Shader::GetDefault();
        ShaderLang::RuntimeShader* runtime = shader ? shader->GetRuntimeShader() : nullptr;
        PassApplyContext* context = GetGlobalPassApplyContext();
        if (!IsGfxDevice() || !runtime || !context)
            return;
        GfxDevice& device = GetGfxDevice();
        static Mesh* mesh = MakeQuarterMesh();
        const ChannelAssignments* channels =
            runtime->GetSubShader(0).GetPass(0).ApplyPass(device, 0, nullptr, *context, runtime);
        if (!channels)
            return;
        // Over whatever the cameras drew, from either side.
        static const DeviceDepthState* depth = device.CreateDepthState(GfxDepthState{0, kFuncAlways});
        static const DeviceRasterState* raster = device.CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f});
        device.SetDepthState(depth);
        device.SetRasterState(raster);
        const Matrix4x4f projection = device.GetProjectionMatrix();
        device.SetProjectionMatrix(Matrix4x4f::identity);
        DrawMeshImmediate(*channels, *mesh, Matrix4x4f::identity, 0);
        device.SetProjectionMatrix(projection);
        ++s_Drawn;
    }

    // The upper left quarter in normalised device coordinates, in two triangles.
    static Mesh* MakeQuarterMesh()
    {
        Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
        const Vector3f positions[] = {{-1.0f, 0.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                                      {0.0f, 0.0f, 0.0f}};
        mesh->SetVertices(positions, 4);
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, 0);
        return mesh;
    }

    static inline uint64_t s_Drawn = 0;
};

// Exits 0 when the last presented image shows the mesh in the upper left quarter and not in the
// lower right one; the pixels go to standard error either way.
[[noreturn]] void RunDemoWithTheMeshModule()
{
    MeshOverlayModule::Install();
    EAGLPresentedImage last;
    const std::optional<uint64_t> drawn = RunDemoUntilDrawnFrame(kMeshFrames, {}, last);
    if (!drawn)
        std::_Exit(2);
    const uint64_t drawnFrames = *drawn;
    if (last.width <= 0 || last.height <= 0)
        std::_Exit(3);
    const std::string what = "frames " + std::to_string(drawnFrames) + ", meshes " +
                             std::to_string(MeshOverlayModule::DrawnFrames());
    const bool shown = drawnFrames == kMeshFrames && MeshOverlayModule::DrawnFrames() >= kMeshFrames &&
                       ShowsPixelInUpperLeftQuarterOnly(last, kMeshPixel, what);
    std::_Exit(shown ? 0 : 4);
}

TEST(KolviPlayerMeshDrawingDeathTest, AModuleDrawsAMeshAtOnceThatTheLastPresentedFrameShowsInPlace)
{
    EXPECT_EXIT(RunDemoWithTheMeshModule(), testing::ExitedWithCode(0), "frames 30, meshes");
}
} // namespace
