// Real-time GI on the OpenGL ES device (Mesa's software rasteriser): one system's irradiance,
// solved from a flat white sky, reaches a renderer through its real-time lightmap index.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/Testing/GILightingTestSupport.h"
#include "Runtime/GI/Enlighten/Testing/GISceneContent.h"
#include "Runtime/Renderers/Renderer.h"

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
    }
    void TearDown() override
    {
        m_Manager.reset();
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
    BindRendererLightmaps(settings, uint32_t(renderer.GetLightmapIndex(1)) << 16 | renderer.GetLightmapIndex(0));
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    ExpectPixelNear(At(forwardtest::kTarget / 2, forwardtest::kTarget / 2), Pixel{255, 255, 255, 51}, 2);
}
} // namespace
