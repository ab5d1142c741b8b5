// The whole player drawing its first scene: the test writes a bundle whose level0 holds a camera at
// (0, 0, -5) clearing to (0.25, 0.5, 0.75), a unit cube in the test Lambert shader tinted red and a
// white directional light along +z, with no ambient light; the cube is turned so three faces meet
// the light at different angles. The real shell runs it in this process for 60 frames. The last
// presented image shows three red faces of different brightness and the clear colour in the
// corners, and matches its golden.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "Classes/PresentedFrameTestSupport.h"
#include "Content/ShaderWriter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/GoldenImage/GoldenImage.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playerlevelzerotest
{
constexpr uint64_t kFrames = 60;
// A face shows as at least this many pixels of one red level, the faces this far apart.
constexpr int32_t kFacePixels = 200;
constexpr int32_t kFaceLevelGap = 8;
constexpr PresentedPixel kClear = {64, 128, 191, 255};
constexpr const char* kPresentedFileName = "presented.png";
constexpr float kCubeYaw = 0.6f;
constexpr float kCubePitch = 0.45f;

// The level's assets as their configure steps make them, for the game objects' steps after them.
struct LevelAssets : LevelMaterial
{
    Mesh* cube = nullptr;
};

std::string WriteLevelZeroBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    PlayerDataDescription description = MinimalPlayerData();
    auto assets = std::make_shared<LevelAssets>();

    std::string error = AddLevelMaterial(description, "Lambert", LambertShaderText(), ColorRGBAf(1, 0, 0, 1), assets);
    if (!error.empty())
        return error;
    description.levelObjects.push_back({"Mesh", 3, [assets](Object& object) {
                                            assets->cube = &static_cast<Mesh&>(object);
                                            FillUnitCube(*assets->cube);
                                        }});
    description.levelGameObjects.push_back({10, "Main Camera", {"Transform", "Camera"}, [](Kolvi::GameObject& object) {
                                                object.QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
                                                object.QueryComponent<Camera>()->SetBackgroundColor(
                                                    ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
                                            }});
    description.levelGameObjects.push_back(
        {20, "Cube", {"Transform", "MeshFilter", "MeshRenderer"}, [assets](Kolvi::GameObject& object) {
             // Turned so that three faces at different angles to the light show: lit differs from unlit.
             object.QueryTransform()->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), kCubeYaw) *
                                                       AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), kCubePitch));
             object.QueryComponent<MeshFilter>()->SetSharedMesh(assets->cube);
             MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
             renderer.SetMaterialCount(1);
             renderer.SetMaterialPPtr(0, PPtr<Material>(assets->material));
         }});
    AddLevelSun(description, 30, 1.0f);
    return WriteTestBundle(description, bundle);
}

// 0 when the bundle ran its frames and the last presented image, written into the folder, shows
// three red faces of different brightness and the clear colour in the four corners.
int RunLevelZeroInFolder(const std::string& folder)
{
    EAGLPresentedImage last;
    if (const int failed =
            RunBundleAndWritePresentedImage(folder, &WriteLevelZeroBundle, kFrames, nullptr, kPresentedFileName, last))
        return failed;
    // Pure reds by their red level: each face lit at its own angle is one level.
    std::map<int32_t, int32_t> reds;
    for (int32_t y = 0; y < last.height; ++y)
        for (int32_t x = 0; x < last.width; ++x)
        {
            const PresentedPixel pixel = PresentedPixelAt(last, x, y);
            if (pixel[0] > 8 && pixel[1] <= 1 && pixel[2] <= 1)
                ++reds[pixel[0]];
        }
    int32_t faces = 0;
    int32_t lastFace = -kFaceLevelGap;
    for (const auto& [level, count] : reds)
        if (count >= kFacePixels && level - lastFace >= kFaceLevelGap)
        {
            ++faces;
            lastFace = level;
            std::fprintf(stderr, "face red %d, %d pixels\n", level, count);
        }
    bool shown = faces >= 3;
    std::fprintf(stderr, "%d faces\n", faces);
    for (const auto& [x, y] : {std::pair{0, 0}, {last.width - 1, 0}, {0, last.height - 1}, {last.width - 1, last.height - 1}})
    {
        const PresentedPixel corner = PresentedPixelAt(last, x, y);
        std::fprintf(stderr, "corner %d, %d: %d %d %d %d\n", x, y, corner[0], corner[1], corner[2], corner[3]);
        shown = shown && IsPresentedPixelNear(corner, kClear);
    }
    return shown ? 0 : 6;
}

[[noreturn]] void RunLevelZero(const std::string& folder)
{
    std::_Exit(RunLevelZeroInFolder(folder));
}

TEST(KolviPlayerLevelZeroDeathTest, TheTurnedRedLambertCubeOfLevelZeroShowsThreeShadesAndMatchesItsGolden)
{
    TemporaryFolder folder("player-level0");
    EXPECT_EXIT(RunLevelZero(folder.Path()), testing::ExitedWithCode(0), "frames 60");
    ExpectPNGMatchesGolden("PlayerLevelZero", folder.Path() + "/" + kPresentedFileName);
}
} // namespace playerlevelzerotest
