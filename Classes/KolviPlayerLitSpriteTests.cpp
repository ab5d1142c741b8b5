// The whole player drawing a lit mesh and a sprite: the test writes a bundle whose level0 holds a
// camera at the origin looking along +z and clearing to black, a white directional light of
// intensity 0.6, flat ambient light of 0.2, a quad at z 5 in the test's own Lambert-with-ambient
// shader tinted (1, 0.6, 0.2) and, beside it at z 4, a white 64 x 64 sprite tinted (0.5, 0.5, 1)
// in the default sprite material. The real shell runs it in this process: after 30 frames the
// quad and the sprite show their colours on black; a script then lowers the light's intensity to
// 0.2, which the next frame shows, and disables the quad's renderer, which the frame after shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Classes/PresentedFrameTestSupport.h"
#include "Content/Demo/DemoScriptScene.h"
#include "Content/ShaderWriter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture2D.h"
#include "ScriptAPI/ScriptTypes.h"

// A named namespace: the shell's tests compile in batches beside the other whole-player tests.
namespace playerlitspritetest
{
constexpr uint64_t kFrames = 32;
constexpr uint64_t kLitFrame = 30;
constexpr int32_t kSpriteSide = 64;
const Vector3f kQuadCentre(-1.0f, 0.0f, 5.0f);
const Vector3f kSpriteCentre(0.8f, 0.0f, 4.0f);

// "Kolvi/Test/LambertAmbient": one base pass, _Color times the main light's Lambert term plus the
// flat ambient colour.
std::string LambertAmbientShaderText()
{
    const std::string program =
        std::string("\n#ifdef VERTEX\n") + kLambertVertex +
        "#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nuniform highp vec4 _WorldSpaceLightPos0;\n"
        "uniform lowp vec4 _LightColor0;\nuniform lowp vec4 kolvi_AmbientSky;\n"
        "varying highp vec3 xlv_NORMAL;\nvarying highp vec3 xlv_WORLD;\n"
        "void main() {\n  highp vec3 n = normalize(xlv_NORMAL);\n"
        "  lowp vec3 light = _LightColor0.rgb * max(0.0, dot(n, _WorldSpaceLightPos0.xyz)) + kolvi_AmbientSky.rgb;\n"
        "  gl_FragColor = vec4(_Color.rgb * light, _Color.a);\n}\n#endif\n";
    return "Shader \"Kolvi/Test/LambertAmbient\" {\n Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) }\n"
           " SubShader {\n  Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off\n  " +
           ProgramPair(program) + "  }\n }\n}\n";
}

std::string WriteLitSpriteBundle(const std::string& bundle)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    ScopedScriptContentWriting scripts;
    PlayerDataDescription description = MinimalPlayerData();
    // The engine's script assembly, so the scripts' calls find the twins of the scene's objects.
    description.GlobalManager("AssemblyManager").AddConfigureStep([](Object& object) {
        static_cast<AssemblyManager&>(object).SetAssemblyNames({kEngineScriptAssembly});
    });
    auto assets = std::make_shared<LevelQuadAndSprite>();

    std::string error = AddLevelMaterial(description, "LambertAmbient", LambertAmbientShaderText(),
                                         ColorRGBAf(1.0f, 0.6f, 0.2f, 1.0f), assets);
    if (!error.empty())
        return error;
    description.levelObjects.push_back({"Mesh", 3, [assets](Object& object) {
                                            assets->quad = &static_cast<Mesh&>(object);
                                            FillFacingQuad(*assets->quad);
                                        }});
    AddLevelWhiteSprite(description, 4, 5, kSpriteSide, assets->white);
    description.levelObjects.push_back({"RenderSettings", 6, [](Object& object) {
                                            RenderSettings& settings = static_cast<RenderSettings&>(object);
                                            settings.m_AmbientMode = RenderSettings::kAmbientFlat;
                                            settings.m_AmbientSkyColor = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
                                        }});
    AddLevelCameraQuadAndSprite(description, assets, kQuadCentre, kSpriteCentre, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f));
    AddLevelSun(description, 40, 0.6f);
    return WriteTestBundle(description, bundle);
}

// The frame's colours at the quad's centre, the sprite's centre and a corner, to standard error;
// true when they are the expected ones.
bool ShowsColours(const EAGLPresentedImage& image, const char* what, const PresentedPixel& quad,
                  const PresentedPixel& sprite)
{
    if (image.width <= 2 || image.height <= 2)
        return false;
    bool shown = true;
    const std::pair<int32_t, int32_t> corner{0, 0};
    for (const auto& [where, expected] : {std::pair{PresentedPixelOfPoint(image, kQuadCentre), quad},
                                          std::pair{PresentedPixelOfPoint(image, kSpriteCentre), sprite},
                                          std::pair{corner, PresentedPixel{0, 0, 0, 255}}})
    {
        const PresentedPixel actual = PresentedPixelAt(image, where.first, where.second);
        std::fprintf(stderr, "%s at %d, %d: %d %d %d\n", what, where.first, where.second, actual[0], actual[1],
                     actual[2]);
        for (size_t channel = 0; channel < 3; ++channel)
            shown = shown && std::abs(int(actual[channel]) - int(expected[channel])) <= 1;
    }
    return shown;
}

int RunLitSpriteInFolder(const std::string& folder)
{
    const std::string bundle = folder + "/Bundle";
    if (const std::string error = WriteLitSpriteBundle(bundle); !error.empty())
    {
        std::fprintf(stderr, "bundle: %s\n", error.c_str());
        return 2;
    }
    EAGLPresentedImage lit, dimmed, last;
    const auto eachFrame = [&](uint64_t frame) {
        if (frame == kLitFrame)
        {
            lit = MainDisplayPresentedImage();
            dynamic_array<Object*> lights(kMemTempAlloc);
            FindObjectsOfClass(kClassID_Light, lights, false);
            if (!lights.empty())
                static_cast<KolviEngine::Light*>(ToScriptObject(lights[0]))->set_intensity(0.2f);
        }
        else if (frame == kLitFrame + 1)
        {
            dimmed = MainDisplayPresentedImage();
            dynamic_array<Object*> renderers(kMemTempAlloc);
            FindObjectsOfClass(kClassID_MeshRenderer, renderers, false);
            if (!renderers.empty())
                static_cast<KolviEngine::Renderer*>(ToScriptObject(renderers[0]))->set_enabled(false);
        }
    };
    const std::optional<uint64_t> drawn = RunBundleUntilDrawnFrame(bundle, kFrames, eachFrame, last);
    if (!drawn || *drawn != kFrames)
        return 3;
    std::fprintf(stderr, "frames %llu\n", (unsigned long long)*drawn);
    if (!ShowsColours(lit, "lit", {204, 122, 41, 255}, {128, 128, 255, 255}))
        return 4;
    if (!ShowsColours(dimmed, "dimmed", {102, 61, 20, 255}, {128, 128, 255, 255}))
        return 5;
    if (!ShowsColours(last, "quad disabled", {0, 0, 0, 255}, {128, 128, 255, 255}))
        return 6;
    return 0;
}

[[noreturn]] void RunLitSprite(const std::string& folder)
{
    std::_Exit(RunLitSpriteInFolder(folder));
}

TEST(KolviPlayerLitSpriteDeathTest, TheLitQuadAndTheTintedSpriteShowAndFollowTheScripts)
{
    TemporaryFolder folder("player-lit-sprite");
    EXPECT_EXIT(RunLitSprite(folder.Path()), testing::ExitedWithCode(0), "frames 32");
}
} // namespace playerlitspritetest
