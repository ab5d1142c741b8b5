// The whole player drawing a particle system: the test writes a bundle whose level0 holds a camera
// looking from the side at a system that bursts 20 particles at time 0 (start speeds between 1
// and 3, colours between red and yellow, seed 7, lifetime 1,000 s) along its z axis, drawn with a
// vertex-colour shader. The real shell runs it in this process with every frame 1/60 s long on
// the machine clock; the 60th presented frame shows the particles spread along z and matches its
// golden.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Classes/PresentedFrameTestSupport.h"
#include "Content/ParticleSystemWriter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/GoldenImage/GoldenImage.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playerparticlestest
{
constexpr uint64_t kFrames = 60;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr PresentedPixel kClear = {0, 0, 0, 255};
constexpr const char* kPresentedFileName = "presented.png";

const std::string kVertexColourShader =
    "Shader \"Test/ParticleVertexColour\" {\n SubShader {\n  Pass { ZWrite Off Cull Off\n  " +
    ProgramPair("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesColor;\n"
                "uniform mat4 glstate_matrix_mvp;\nvarying lowp vec4 xlv_COLOR;\n"
                "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n  xlv_COLOR = _glesColor;\n}\n"
                "#endif\n#ifdef FRAGMENT\nvarying lowp vec4 xlv_COLOR;\n"
                "void main() {\n  gl_FragColor = xlv_COLOR;\n}\n#endif\n") +
    "  }\n }\n}\n";

std::string WriteParticlesBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    PlayerDataDescription description = MinimalPlayerData();
    auto assets = std::make_shared<LevelMaterial>();
    std::string error =
        AddLevelMaterial(description, "ParticleVertexColour", kVertexColourShader, ColorRGBAf(1, 1, 1, 1), assets);
    if (!error.empty())
        return error;
    // From the side: at x = -6 looking along +x, level with the middle of the spread.
    description.levelGameObjects.push_back({10, "Main Camera", {"Transform", "Camera"}, [](Kolvi::GameObject& object) {
                                                object.QueryTransform()->SetPositionAndRotation(
                                                    Vector3f(-6.0f, 0.0f, 1.5f),
                                                    AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 1.5707964f));
                                                object.QueryComponent<Camera>()->SetBackgroundColor(
                                                    ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
                                            }});
    description.levelGameObjects.push_back(ParticleSystemGameObject(
        20, "Sparks", [assets](Kolvi::GameObject&, ParticleSystem& system, ParticleSystemRenderer& renderer) {
            ParticleMainSettings& main = system.GetMainSettings();
            main.randomSeed = 7;
            main.looping = false;
            ParticleSystemModules& modules = system.GetModules();
            modules.initial.startLifetime.SetScalar(1000.0f);
            modules.initial.startSpeed.SetTwoScalars(1.0f, 3.0f);
            modules.initial.startSize.SetScalar(0.2f);
            modules.initial.startColor.SetTwoColors(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 255, 0, 255));
            // Along the emitter's z from its origin.
            modules.shape.enabled = false;
            AddEmissionBurst(modules.emission, 0.0f, 20);
            renderer.SetMaterialCount(1);
            renderer.SetMaterialPPtr(0, PPtr<Material>(assets->material));
        }));
    return WriteTestBundle(description, bundle);
}

// 0 when the bundle ran its frames and the last presented image, written into the folder, shows
// particles on the clear colour.
int RunParticlesInFolder(const std::string& folder)
{
    FakeClock clock(1.0);
    FakeMachineClock machineClock(clock);
    EAGLPresentedImage last;
    if (const int failed = RunBundleAndWritePresentedImage(
            folder, &WriteParticlesBundle, kFrames, [&clock](uint64_t) { clock.Advance(kFrameSeconds); },
            kPresentedFileName, last))
        return failed;
    int32_t lit = 0;
    for (int32_t y = 0; y < last.height; ++y)
        for (int32_t x = 0; x < last.width; ++x)
            lit += PresentedPixelAt(last, x, y)[0] > 128;
    const bool cleared = IsPresentedPixelNear(PresentedPixelAt(last, 0, 0), kClear);
    std::fprintf(stderr, "%d particle pixels\n", lit);
    return lit > 0 && cleared ? 0 : 6;
}

[[noreturn]] void RunParticles(const std::string& folder)
{
    std::_Exit(RunParticlesInFolder(folder));
}

TEST(KolviPlayerParticlesDeathTest, ABurstOfParticlesSpreadAlongItsZAxisMatchesItsGoldenAfterOneSecond)
{
    TemporaryFolder folder("player-particles");
    EXPECT_EXIT(RunParticles(folder.Path()), testing::ExitedWithCode(0), "frames 60");
    ExpectPNGMatchesGolden("PlayerParticles", folder.Path() + "/" + kPresentedFileName);
}
} // namespace playerparticlestest
