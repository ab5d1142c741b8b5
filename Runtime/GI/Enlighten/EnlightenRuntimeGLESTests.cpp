// Real-time GI on the OpenGL ES device (Mesa's software rasteriser): one system's irradiance,
// solved from a flat white sky, reaches a renderer through its real-time lightmap index, and a
// skybox material is captured into the environment's six faces.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Camera/PooledRenderTextures.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/Testing/GILightingTestSupport.h"
#include "Runtime/GI/Enlighten/Testing/GISceneContent.h"
#include "Runtime/Lighting/SkyboxGLESTestSupport.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;

void RegisterClasses(ClassRegistry& registry)
{
    forwardtest::RegisterForwardTestClasses(registry);
    RegisterLightmapSettingsClasses(registry);
}

// The real-time lightmap's RGBM sample decoded with the range 5 of the output; its alpha passes
// through, so a white or black stand-in texture would show.
const char* const kDynamicLightmapShader =
    "Shader \"Test/DynamicLightmap\" {\n SubShader {\n  Pass { Tags { \"LightMode\" = \"ForwardBase\" } Cull Off\n";
const char* const kDynamicLightmapProgram =
    "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
    "void main() {\n  gl_Position = glstate_matrix_mvp * _glesVertex;\n}\n#endif\n"
    "#ifdef FRAGMENT\nuniform sampler2D kolvi_DynamicLightmap;\n"
    "void main() {\n  lowp vec4 c = texture2D(kolvi_DynamicLightmap, vec2(0.25, 0.125));\n"
    "  gl_FragColor = vec4(c.rgb * 5.0 * c.a, c.a);\n}\n#endif\n";

class EnlightenRuntimeGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
protected:
    EnlightenRuntimeGLESTest() : ForwardRenderLoopGLESTest(&RegisterClasses) {}
    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        gikit::SetGlobalAllocator(&m_Allocator);
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
    }
    void TearDown() override
    {
        m_Manager.reset();
        if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        {
            pool->DestroyAll();
            DestroyTemporaryRenderTexturePool();
        }
        gikit::SetGlobalAllocator(nullptr);
        ForwardRenderLoopGLESTest::TearDown();
    }

    gikit::AnsiAllocator m_Allocator;
    std::unique_ptr<EnlightenRuntimeManager> m_Manager;
};

TEST_F(EnlightenRuntimeGLESTest, ARendererSamplesItsSystemsIrradianceThroughItsRealtimeLightmapIndex)
{
    LightmapSettings& settings = GILightingEnvironment::InstallLightmapSettings();
    RenderSettings& render = GILightingEnvironment::InstallRenderSettings();
    render.m_AmbientMode = RenderSettings::kAmbientFlat;
    render.m_AmbientSkyColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    render.m_AmbientIntensity = 1.0f;
    const std::string folder = m_Root + "/Levels/GI/Main";
    std::filesystem::create_directories(folder);
    const Hash128 input = GITestHash(1, 1), radiosity = GITestHash(101, 1);
    std::set<uint64_t> written;
    ASSERT_TRUE(MapFacingSystems(settings.m_RealtimeGISceneMapping, folder, {{input, radiosity, 0, 0, 0}}, 1, 8, 0,
                                 written));

    m_Manager = std::make_unique<EnlightenRuntimeManager>(1);
    m_Manager->LoadGIData(folder);
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Manager->GetUpdateManager()->FlushAndWait();
        m_Manager->Update();
    }
    Texture2D* atlas = m_Manager->GetSystemAtlasTexture(radiosity, 0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(settings.GetRealtimeLightmapTextures(0)[0], atlas->GetTextureID());
    ImageReference image;
    ASSERT_TRUE(atlas->GetWriteImageReference(image, 0, 0));
    EXPECT_EQ(Pixel({image.data[0], image.data[1], image.data[2], image.data[3]}), (Pixel{255, 255, 255, 51}));

    Shader* shader = CompileShader(std::string(kDynamicLightmapShader) + "  " + ProgramPair(kDynamicLightmapProgram) +
                                   "  }\n }\n}\n");
    ASSERT_NE(shader, nullptr);
    Material& material = NewMaterial(shader, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    Kolvi::GameObject& quad = NewRenderer(NewSquare(), material, Vector3f::zero);
    quad.QueryTransform()->SetLocalScale(Vector3f(8.0f, 8.0f, 1.0f));
    MeshRenderer& renderer = *quad.QueryComponent<MeshRenderer>();
    renderer.SetLightmapIndex(0, 1);
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    ExpectPixelNear(At(forwardtest::kTarget / 2, forwardtest::kTarget / 2), Pixel{255, 255, 255, 51}, 2);
}

// Each cube face (+X, -X, +Y, -Y, +Z, -Z) shows the six-sided sky's pass for that direction,
// scaled by the ambient intensity before linearising; any other sky covers every face.
TEST_F(EnlightenRuntimeGLESTest, ASkyboxMaterialIsCapturedIntoTheSixEnvironmentFaces)
{
    GILightingEnvironment::InstallLightmapSettings();
    RenderSettings& render = GILightingEnvironment::InstallRenderSettings();
    render.m_AmbientMode = RenderSettings::kAmbientSkybox;
    render.m_AmbientIntensity = 0.5f;
    std::vector<std::string> sixPasses, onePass = {skyboxtest::ColorPass(skyboxtest::kFaceColors[3])};
    for (const Pixel& color : skyboxtest::kFaceColors)
        sixPasses.push_back(skyboxtest::ColorPass(color));
    Material& sixSided = *Material::CreateMaterial(CompileShader(skyboxtest::SkyShaderText(sixPasses)), 0);
    Material& sphere = *Material::CreateMaterial(CompileShader(skyboxtest::SkyShaderText(onePass)), 0);
    m_Manager = std::make_unique<EnlightenRuntimeManager>(1);
    const bool insideFrame = Device().IsInsideFrame();

    const int32_t texelsPerFace = kGIEnvironmentResolution * kGIEnvironmentResolution;
    std::vector<float> texels(size_t(texelsPerFace) * 6 * 4, -1.0f);
    const float half = GammaToLinearSpace(0.5f);
    const struct
    {
        Material* sky;
        int32_t facePass[6];
    } cases[] = {{&sixSided, {2, 3, 4, 5, 0, 1}}, {&sphere, {3, 3, 3, 3, 3, 3}}};
    for (const auto& c : cases)
    {
        render.m_SkyboxMaterial = c.sky->GetInstanceID();
        ASSERT_TRUE(m_Manager->CaptureEnvironment(kGIEnvironmentResolution, texels.data()));
        for (int32_t face = 0; face < 6; ++face)
        {
            const Pixel& expected = skyboxtest::kFaceColors[c.facePass[face]];
            for (int32_t t : {0, texelsPerFace / 2 + 3, texelsPerFace - 1})
            {
                const float* texel = &texels[(size_t(face) * texelsPerFace + size_t(t)) * 4];
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(texel[channel], expected[channel] ? half : 0.0f, 0.01f)
                        << "face " << face << " texel " << t << " channel " << channel;
                EXPECT_EQ(texel[3], 1.0f);
            }
        }
    }
    EXPECT_EQ(Device().IsInsideFrame(), insideFrame) << "a frame begun for the capture is ended";
    EXPECT_FALSE(Device().GetInvertCulling());
}
} // namespace
