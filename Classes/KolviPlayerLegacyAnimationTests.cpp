// The whole player playing a legacy animation: the test writes a bundle whose level0 holds a lit
// cube with an Animation that plays its looping clip automatically (x from -1 to 1 over 1 s while
// it turns 90 degrees about y). The real shell runs it in this process with every frame 1/60 s on
// the machine clock; presented frames 15 and 45 match their goldens.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/PresentedFrameTestSupport.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/LegacyAnimationTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/GoldenImage/GoldenImage.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playerlegacyanimationtest
{
using namespace legacyanimation::testing;

// Builds a one-cube level, runs the player on it for a set number of frames under a clock the test
// steps itself, and compares the last picture with a stored image. The run happens in a death
// test's child process, so the parent gets back an exit code, the standard error text and the PNG
// left in the temporary folder. The child first checks roughly that a cube is visible at all; the
// parent's golden comparison then judges its place and turn.
constexpr double kFrameSeconds = 1.0 / 60.0;
// The camera's background (0.2, 0.2, 0.3) in bytes: 0.2 * 255 = 51 and 0.3 * 255 = 76.5, rounded
// up to 77. It must change together with the colour set on the camera.
constexpr PresentedPixel kClear = {51, 51, 77, 255};

// Carries objects from the steps that configure them to the cube's step, which refers to them. The
// lambdas hold it by shared pointer, so it outlives the function's own reference; the mesh and
// clip pointers stay null until their steps have run.
struct LevelAssets
{
    std::shared_ptr<LevelMaterial> material = std::make_shared<LevelMaterial>();
    Mesh* cube = nullptr;
    AnimationClip* clip = nullptr;
};

// Returns an empty string on success and otherwise the error text, either from the material or
// from writing the bundle.
std::string WriteLegacyAnimationBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    PlayerDataDescription description = MinimalPlayerData();
    auto assets = std::make_shared<LevelAssets>();
    std::string error = AddLevelMaterial(description, "LegacyLambert", LambertShaderText(),
                                         ColorRGBAf(0.9f, 0.6f, 0.2f, 1.0f), assets->material);
    if (!error.empty())
        return error;
    description.levelObjects.push_back({"Mesh", 3, [assets](Object& object) {
                                            Mesh& mesh = static_cast<Mesh&>(object);
                                            FillUnitCube(mesh);
                                            assets->cube = &mesh;
                                        }});
    description.levelObjects.push_back({"AnimationClip", 4, [assets](Object& object) {
                                            AnimationClip& clip = static_cast<AnimationClip&>(object);
                                            clip.SetName("Slide");
                                            clip.m_Legacy = true;
                                            clip.m_WrapMode = kWrapLoop;
                                            // Linear from x = -1 at 0 s to x = 1 at 1 s, so a
                                            // quarter of the way through the cube is at -0.5 and
                                            // three quarters through at 0.5.
                                            clip.m_PositionCurves.push_back(LinearVectorCurve(
                                                "", 0, Vector3f(-1, 0, 0), 1, Vector3f(1, 0, 0)));
                                            clip.m_EulerCurves.push_back(LinearVectorCurve(
                                                "", 0, Vector3f(0, 0, 0), 1, Vector3f(0, 90, 0)));
                                            assets->clip = &clip;
                                        }});
    description.levelGameObjects.push_back({10, "Main Camera", {"Transform", "Camera"}, [](Kolvi::GameObject& object) {
                                                object.QueryTransform()->SetPosition(Vector3f(0.0f, 0.6f, -4.0f));
                                                object.QueryComponent<Camera>()->SetBackgroundColor(
                                                    ColorRGBAf(0.2f, 0.2f, 0.3f, 1.0f));
                                            }});
    AddLevelSun(description, 20, 1.0f);
    description.levelGameObjects.push_back(
        {30, "Cube", {"Transform", "MeshFilter", "MeshRenderer", "Animation"}, [assets](Kolvi::GameObject& object) {
             object.QueryComponent<MeshFilter>()->SetSharedMesh(assets->cube);
             Renderer& renderer = *object.QueryComponent<MeshRenderer>();
             // The slot has to exist before material 0 can be put in it.
             renderer.SetMaterialCount(1);
             renderer.SetMaterialPPtr(0, PPtr<Material>(assets->material->material));
             Animation& animation = *object.QueryComponent<Animation>();
             const PPtr<AnimationClip> clip(assets->clip);
             animation.SetClip(clip);
             animation.SetClips({clip});
             // No code in the test starts the clip, so the motion depends on this flag.
             animation.SetPlayAutomatically(true);
         }});
    return WriteTestBundle(description, bundle);
}

// 0 when the bundle ran its frames and the last presented image, written into the folder, shows
// the cube on the clear colour.
int RunLegacyAnimationInFolder(const std::string& folder, uint64_t frames, const std::string& fileName)
{
    // Both clocks are made before the player starts and live until the function returns. The
    // callback below advances this same clock by one step a frame, so 15 frames cover 0.25 s and
    // 45 cover 0.75 s, however long the run really takes.
    FakeClock clock(1.0);
    FakeMachineClock machineClock(clock);
    EAGLPresentedImage last;
    if (const int failed = RunBundleAndWritePresentedImage(
            folder, &WriteLegacyAnimationBundle, frames, [&clock](uint64_t) { clock.Advance(kFrameSeconds); },
            fileName, last))
        return failed;
    int32_t cube = 0;
    for (int32_t y = 0; y < last.height; ++y)
        for (int32_t x = 0; x < last.width; ++x)
            cube += !IsPresentedPixelNear(PresentedPixelAt(last, x, y), kClear);
    std::fprintf(stderr, "%d cube pixels\n", cube);
    // Both conditions are needed: a picture of nothing but background counts no cube pixels, while
    // one filled with some other colour counts plenty but fails at the corner.
    return cube > 0 && IsPresentedPixelNear(PresentedPixelAt(last, 0, 0), kClear) ? 0 : 6;
}

// Leaves at once with the result as exit code, skipping static destructors and exit handlers; the
// locals of the call inside are already destroyed by then.
[[noreturn]] void RunLegacyAnimation(const std::string& folder, uint64_t frames, const std::string& fileName)
{
    std::_Exit(RunLegacyAnimationInFolder(folder, frames, fileName));
}

TEST(KolviPlayerLegacyAnimationDeathTest, ALoopingLegacyClipMovesTheCubeAsTheGoldensShow)
{
    // Each count is a separate run from the start in its own folder, not a continuation of the
    // previous one.
    for (const uint64_t frames : {15u, 45u})
    {
        SCOPED_TRACE(frames);
        TemporaryFolder folder("player-legacy-animation");
        const std::string file = "presented" + std::to_string(frames) + ".png";
        EXPECT_EXIT(RunLegacyAnimation(folder.Path(), frames, file), testing::ExitedWithCode(0),
                    "frames " + std::to_string(frames));
        // The image is read from disk because the child's memory is gone. A failed EXPECT_EXIT
        // doesn't stop the test, so this comparison runs even then.
        ExpectPNGMatchesGolden("PlayerLegacyAnimation" + std::to_string(frames), folder.Path() + "/" + file);
    }
}
} // namespace playerlegacyanimationtest
