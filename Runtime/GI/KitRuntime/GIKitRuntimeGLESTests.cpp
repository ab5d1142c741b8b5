// Real-time GI on the OpenGL ES device (Mesa's software rasteriser): one system's irradiance,
// solved from a flat white sky, reaches a renderer through its real-time lightmap index; a
// skybox material is captured into the environment's six faces; renderers' albedo and emission
// are drawn through their materials' meta passes and reach the solver with material updates.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <utility>

#include "Host/GIKit/GeoAllocator.h"
#include "Content/BuiltinShaderSet.h"
#include "Runtime/Camera/PooledRenderTextures.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/GI/KitRuntime/GIKitRuntimeManager.h"
#include "Runtime/GI/KitRuntime/GIAlbedoRendering.h"
#include "Runtime/GI/KitRuntime/GIDebugView.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/GI/KitRuntime/Testing/GILightingTestSupport.h"
#include "Runtime/GI/KitRuntime/Testing/GISceneContent.h"
#include "Runtime/Lighting/SkyboxGLESTestSupport.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererAnimationBinding.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Testing/LogCapture.h"

namespace
{
using glestest::ExpectPixelNear;
using glestest::Pixel;

void RegisterClasses(ClassRegistry& registry)
{
    forwardtest::RegisterForwardTestClasses(registry);
    RegisterLightmapSettingsClasses(registry);
    RegisterTerrainClasses(registry);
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

class GIKitRuntimeGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
protected:
    GIKitRuntimeGLESTest() : ForwardRenderLoopGLESTest(&RegisterClasses) {}
    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        gikit::SetGlobalAllocator(&m_Allocator);
        CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
        InitializeTerrainModule();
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
        CleanupTerrainModule();
    }

    // A unit square whose lightmap coordinates (uv1) span 0 .. 1.
    static Mesh& NewLightmappedSquare()
    {
        Mesh& mesh = NewSquare();
        const float uv1[] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f};
        mesh.SetUVs(1, uv1, 2, 4);
        return mesh;
    }
    Shader* MetaShader()
    {
        if (!m_MetaShader)
            m_MetaShader = CompileShader("Shader \"Kolvi/Test/Meta\" {\n SubShader {\n" + GIMetaPassText() + " }\n}\n");
        return m_MetaShader;
    }
    // A meta-pass material of the albedo colour, the emission colour and the lightmap flags.
    Material& MetaMaterial(const ColorRGBAf& albedo, const ColorRGBAf& emission = ColorRGBAf(0, 0, 0, 0),
                           uint32_t lightmapFlags = 1)
    {
        Material& material = NewMaterial(MetaShader(), albedo);
        material.SetColor(PropertyNameToId("_EmissionColor"), emission);
        material.SetLightmapFlags(lightmapFlags);
        return material;
    }
    MeshRenderer& NewMetaRenderer(Material& material)
    {
        return *NewRenderer(NewLightmappedSquare(), material, Vector3f::zero).QueryComponent<MeshRenderer>();
    }
    static GIMetaInstance Instance(const Renderer& renderer, float sx, float sy, float ox, float oy)
    {
        GIMetaInstance instance;
        instance.instanceID = renderer.GetInstanceID();
        const float st[4] = {sx, sy, ox, oy};
        std::copy(std::begin(st), std::end(st), instance.lightmapST);
        return instance;
    }
    static Pixel TexelOf(const std::vector<uint8_t>& image, int32_t width, int32_t x, int32_t y)
    {
        const uint8_t* texel = image.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {texel[0], texel[1], texel[2], texel[3]};
    }

    // The debug view's shaders as the tests write them: a solid "_Color" and "_MainTex" at the quad's
    // texture coordinates.
    void InstallDebugShaders()
    {
        const std::string solid = "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                                  "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n"
                                  "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n";
        const std::string textured =
            "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
            "uniform mat4 glstate_matrix_mvp;\nvarying highp vec2 uv;\n"
            "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesMultiTexCoord0.xy; }\n#endif\n"
            "#ifdef FRAGMENT\nuniform sampler2D _MainTex;\nvarying highp vec2 uv;\n"
            "void main() { gl_FragColor = texture2D(_MainTex, uv); }\n#endif\n";
        const auto shader = [&](const char* name, const std::string& program) {
            Shader* compiled = CompileShader(std::string("Shader \"") + name +
                                             "\" {\n SubShader {\n  Pass { Cull Off ZTest Always ZWrite Off\n  " +
                                             ProgramPair(program) + "  }\n }\n}\n");
            GetScriptMapper()->AddShader(PPtr<Shader>(compiled), name);
        };
        shader("Unlit/Color", solid);
        shader("Hidden/GIDebug/TextureUV", textured);
    }
    // The layout's shader: the lightmap coordinates through the dynamic rectangle, in "_Color".
    void InstallLayoutShader()
    {
        Shader* compiled = CompileShader(
            "Shader \"Hidden/GIDebug/UV1sAsPositions\" {\n SubShader {\n  Pass { Cull Off ZTest Always ZWrite Off\n  " +
            ProgramPair(
               "\n#ifdef VERTEX\nattribute vec4 _glesMultiTexCoord1;\nuniform mat4 glstate_matrix_mvp;\n"
               "uniform vec4 kolvi_DynamicLightmapST;\nvoid main() {\n"
               "  gl_Position = glstate_matrix_mvp * vec4(_glesMultiTexCoord1.xy * kolvi_DynamicLightmapST.xy + "
               "kolvi_DynamicLightmapST.zw, 0.0, 1.0);\n}\n#endif\n"
               "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\nvoid main() { gl_FragColor = _Color; }\n#endif\n") +
            "  }\n }\n}\n");
        GetScriptMapper()->AddShader(PPtr<Shader>(compiled), "Hidden/GIDebug/UV1sAsPositions");
    }

    // The terrains' base-map shader as the tests write it: a meta pass over the lightmap
    // coordinates whose albedo shows "_Color".r and the "_MainTex" scale x and offset x the
    // terrain's chunk placed.
    void InstallTerrainBaseMapShader()
    {
        const std::string program =
            "\n#ifdef VERTEX\nattribute vec4 _glesMultiTexCoord1;\nuniform mat4 glstate_matrix_mvp;\n"
            "uniform vec4 kolvi_DynamicLightmapST;\n"
            "void main() {\n  vec4 st = kolvi_DynamicLightmapST;\n"
            "  gl_Position = glstate_matrix_mvp * vec4(_glesMultiTexCoord1.xy * st.xy + st.zw, 0.0, 1.0);\n}\n#endif\n"
            "#ifdef FRAGMENT\nuniform highp vec4 _Color;\nuniform highp vec4 _MainTex_ST;\n"
            "void main() { gl_FragColor = vec4(_Color.r, _MainTex_ST.x, _MainTex_ST.z, 1.0); }\n#endif\n";
        m_TerrainShader = CompileShader(
            "Shader \"Test/TerrainBaseMap\" {\n Properties {\n  _Color (\"Color\", Color) = (1, 1, 1, 1)\n"
            "  _MainTex (\"Texture\", 2D) = \"white\" {}\n }\n SubShader {\n  Pass { Tags { \"LightMode\" = \"Meta\" } "
            "Cull Off ZWrite Off ZTest Always\n  " +
            ProgramPair(program) + "  }\n }\n}\n");
        ASSERT_NE(m_TerrainShader, nullptr);
        GetScriptMapper()->AddShader(PPtr<Shader>(m_TerrainShader), "Diffuse");
    }
    // A terrain of the custom material type whose template's red is 0.75.
    Terrain& NewTerrain()
    {
        Terrain& terrain =
            *CreateGameObject("Terrain", {"Transform", "Terrain"}).QueryComponent<Terrain>();
        Material& colour = NewMaterial(m_TerrainShader, ColorRGBAf(0.75f, 0.0f, 0.0f, 1.0f));
        terrain.SetMaterialType(Terrain::kCustom);
        terrain.SetMaterialTemplate(&colour);
        return terrain;
    }

    gikit::AnsiAllocator m_Allocator;
    std::unique_ptr<GIKitRuntimeManager> m_Manager;
    Shader* m_TerrainShader = nullptr;
    Shader* m_MetaShader = nullptr;
};

constexpr int32_t kImage = 16;

// Two renderers drawn at their lightmap rectangles, a quarter of the image each; dilation grows
// each by one texel.
TEST_F(GIKitRuntimeGLESTest, RenderersAreDrawnIntoTheAlbedoAtTheirLightmapRectangles)
{
    Material& grey = MetaMaterial(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    const std::vector<GIMetaInstance> instances = {Instance(NewMetaRenderer(grey), 0.25f, 0.25f, 0.0f, 0.0f),
                                                   Instance(NewMetaRenderer(grey), 0.25f, 0.25f, 0.5f, 0.5f)};
    std::vector<uint8_t> image(kImage * kImage * 4, 0xEE);
    ASSERT_TRUE(RenderGIAlbedo(kImage, kImage, instances, image.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
    const Pixel grey128 = {128, 128, 128, 255}, empty = {0, 0, 0, 0};
    for (const auto& [x, y] : {std::pair{0, 0}, {3, 3}, {8, 8}, {11, 11}})
        ExpectPixelNear(TexelOf(image, kImage, x, y), grey128, 1);
    for (const auto& [x, y] : {std::pair{4, 0}, {0, 4}, {7, 7}, {12, 12}, {15, 0}})
        EXPECT_EQ(TexelOf(image, kImage, x, y), empty) << x << ", " << y;

    std::vector<uint8_t> dilated(kImage * kImage * 4, 0xEE);
    ASSERT_TRUE(RenderGIAlbedo(kImage, kImage, instances, dilated.data(), 0, 1, kGIMetaAlbedo, true, nullptr));
    for (const auto& [x, y] : {std::pair{4, 0}, {4, 4}, {7, 7}, {12, 12}})
        ExpectPixelNear(TexelOf(dilated, kImage, x, y), grey128, 1);
    for (const auto& [x, y] : {std::pair{5, 0}, {13, 13}})
        EXPECT_EQ(TexelOf(dilated, kImage, x, y), empty) << x << ", " << y;
    EXPECT_FALSE(Device().GetWireframe());
}

// Emission draws a material only when the flags ask for its kind of emission, and never one whose
// emission is marked black (bit 2).
TEST_F(GIKitRuntimeGLESTest, EmissionDrawsTheMaterialsTheFlagsAskFor)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    const struct
    {
        uint32_t lightmapFlags;
        uint32_t flags;
        bool drawn;
    } cases[] = {
        {2, kGIMetaRealtimeEmission, false},
        {2, kGIMetaRealtimeEmission | kGIMetaBakedEmission, true},
        {1, kGIMetaRealtimeEmission, true},
        {7, kGIMetaRealtimeEmission | kGIMetaBakedEmission, false},
    };
    for (const auto& c : cases)
    {
        Material& material = MetaMaterial(white, white, c.lightmapFlags);
        const std::vector<GIMetaInstance> instances = {Instance(NewMetaRenderer(material), 1.0f, 1.0f, 0.0f, 0.0f)};
        std::vector<uint8_t> image(4 * 4 * 4, 0xEE);
        ASSERT_TRUE(RenderGIEmission(4, 4, instances, image.data(), 0, 0, c.flags, false, nullptr));
        // White in RGBM of range 97: m = 3 / 255, rgb = 1 / (97 m).
        const Pixel expected = c.drawn ? Pixel{223, 223, 223, 3} : Pixel{0, 0, 0, 0};
        ExpectPixelNear(TexelOf(image, 4, 1, 2), expected, 1);
        EXPECT_EQ(TexelOf(image, 4, 1, 2)[3], expected[3])
            << "lightmap flags " << c.lightmapFlags << ", flags " << c.flags;
    }
}

// A material without a meta pass draws with the default material's ("Standard", white).
TEST_F(GIKitRuntimeGLESTest, AMaterialWithoutAMetaPassDrawsWithTheDefaultMaterial)
{
    Material& plain = NewMaterial(CompileShader(std::string(kDynamicLightmapShader) + "  " +
                                                ProgramPair(kDynamicLightmapProgram) + "  }\n }\n}\n"),
                                  ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    ASSERT_EQ(FindMetaPass(plain), -1);
    Material* standard = Material::GetDefaultMaterial();
    ASSERT_NE(standard, nullptr);
    ASSERT_GE(FindMetaPass(*standard), 0);
    const std::vector<GIMetaInstance> instances = {Instance(NewMetaRenderer(plain), 1.0f, 1.0f, 0.0f, 0.0f)};
    std::vector<uint8_t> image(4 * 4 * 4, 0);
    LogCapture capture;
    ASSERT_TRUE(RenderGIAlbedo(4, 4, instances, image.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
    // White capped at 0.97.
    ExpectPixelNear(TexelOf(image, 4, 2, 2), Pixel{247, 247, 247, 255}, 1);
    EXPECT_TRUE(capture.GetConsoleLines().empty());
}

TEST_F(GIKitRuntimeGLESTest, ARendererSamplesItsSystemsIrradianceThroughItsRealtimeLightmapIndex)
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

    m_Manager = std::make_unique<GIKitRuntimeManager>(1);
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
TEST_F(GIKitRuntimeGLESTest, ASkyboxMaterialIsCapturedIntoTheSixEnvironmentFaces)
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
    m_Manager = std::make_unique<GIKitRuntimeManager>(1);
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

// The first test's system with two renderers of albedo 0.5, each covering one of its two points:
// material updates render the albedo, the solver bounces it, and the system's texels follow.
TEST_F(GIKitRuntimeGLESTest, MaterialUpdatesRenderTheAlbedoAndHandItToTheSolver)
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
    RealtimeGISceneMapping& mapping = settings.m_RealtimeGISceneMapping;
    ASSERT_TRUE(MapFacingSystems(mapping, folder, {{input, radiosity, 0, 0, 0}}, 1, 8, 0, written));
    Material& grey = MetaMaterial(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    MeshRenderer& left = NewMetaRenderer(grey);
    MeshRenderer& right = NewMetaRenderer(grey);
    // Points 0 and 1 carry the materials GITestHash(70, 1) and (71, 1).
    mapping.m_Renderers = {{left.GetInstanceID(), {0.5f, 1.0f, 0.0f, 0.0f}, 0, GITestHash(70, 1)},
                           {right.GetInstanceID(), {0.5f, 1.0f, 0.5f, 0.0f}, 0, GITestHash(71, 1)}};
    mapping.m_Systems[0].rendererIndex = 0;
    mapping.m_Systems[0].rendererSize = 2;
    mapping.RebuildRendererMap();

    m_Manager = std::make_unique<GIKitRuntimeManager>(1);
    m_Manager->LoadGIData(folder);
    const auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame)
        {
            m_Manager->GetUpdateManager()->FlushAndWait();
            m_Manager->Update();
            m_Manager->GetUpdateManager()->FlushAndWait();
        }
    };
    const auto texel = [&](int32_t x) {
        Texture2D* atlas = m_Manager->GetSystemAtlasTexture(radiosity, 0);
        ImageReference image;
        EXPECT_TRUE(atlas && atlas->GetWriteImageReference(image, 0, 0));
        return atlas ? Pixel{image.data[x * 4], image.data[x * 4 + 1], image.data[x * 4 + 2], image.data[x * 4 + 3]}
                     : Pixel{};
    };
    frames(3);
    RadiosityData* data = m_Manager->GetDataStore().FindSystemData(radiosity);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->albedoTextureData, nullptr);
    // The 2 x 1 albedo image: both points 128 / 255.
    for (int32_t t = 0; t < 2; ++t)
        ExpectPixelNear(Pixel{data->albedoTextureData[t * 4], data->albedoTextureData[t * 4 + 1],
                              data->albedoTextureData[t * 4 + 2], data->albedoTextureData[t * 4 + 3]},
                        Pixel{128, 128, 128, 255}, 0);
    // I = 1 + 0.5 x 0.50196 in RGBM.
    EXPECT_EQ(texel(0), (Pixel{254, 254, 254, 64}));
    EXPECT_EQ(texel(3), (Pixel{254, 254, 254, 64}));

    // Two renderers of one system scheduled in one frame: one recompute.
    const int32_t updates = m_Manager->GetMaterialUpdateCount();
    EXPECT_TRUE(m_Manager->ScheduleRendererMaterialUpdate(left.GetInstanceID()));
    EXPECT_TRUE(m_Manager->ScheduleRendererMaterialUpdate(right.GetInstanceID()));
    EXPECT_EQ(m_Manager->GetPendingMaterialUpdates().GetCount(), 1u);
    frames(1);
    EXPECT_EQ(m_Manager->GetMaterialUpdateCount(), updates + 1);
    EXPECT_TRUE(m_Manager->GetPendingMaterialUpdates().IsEmpty());

    // With real-time GI off the schedule waits.
    settings.m_GISettings.m_EnableRealtimeLightmaps = false;
    EXPECT_TRUE(m_Manager->ScheduleRendererMaterialUpdate(left.GetInstanceID()));
    frames(1);
    EXPECT_EQ(m_Manager->GetPendingMaterialUpdates().GetCount(), 1u);
    settings.m_GISettings.m_EnableRealtimeLightmaps = true;
    frames(1);
    EXPECT_TRUE(m_Manager->GetPendingMaterialUpdates().IsEmpty());

    // A ready system that lost its buffers is reported and dropped.
    ASSERT_TRUE(m_Manager->UpdateRendererEmissiveColor(left.GetInstanceID(), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(m_Manager->GetReadyAlbedoUpdates().GetCount(), 1u);
    gikit::AlbedoBuffer* albedoBuffer = std::exchange(data->albedoBuffer, nullptr);
    {
        LogCapture capture;
        frames(1);
        const std::vector<CapturedLogMessage> messages = capture.GetMessages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].message, "Failed to issue albedo update.");
    }
    data->albedoBuffer = albedoBuffer;
    EXPECT_TRUE(m_Manager->GetReadyAlbedoUpdates().IsEmpty());

    // An animated emissive colour reaches the solver without re-rendering: the albedo image keeps
    // the grey although the material is black now. Point 1 sees point 0 emit linear (1, 0, 0).
    grey.SetColor(PropertyNameToId("_Color"), ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f));
    left.SetLightmapIndex(3, 1);
    SetIGIKit(m_Manager.get());
    const RendererMaterialAnimationBinding binding;
    for (const auto& [path, value] : {std::pair{"material._EmissionColor.r", 1.0f}, {"material._EmissionColor.b", 0.0f}})
    {
        GenericBinding generic;
        ASSERT_TRUE(binding.GenerateBinding(path, false, generic));
        BoundCurve bound;
        bound.targetObject = &left;
        binding.BindValue(left, generic, bound);
        binding.SetFloatValue(bound, value);
    }
    SetIGIKit(nullptr);
    EXPECT_EQ(m_Manager->GetReadyAlbedoUpdates().GetCount(), 1u) << "handed over when blue was written";
    EXPECT_TRUE(m_Manager->GetPendingMaterialUpdates().IsEmpty()) << "nothing to re-render";
    frames(3);
    EXPECT_EQ(data->albedoTextureData[0], 128);
    EXPECT_EQ(texel(0), (Pixel{254, 254, 254, 64}));
    EXPECT_EQ(texel(3), (Pixel{253, 181, 181, 90}));
    EXPECT_FALSE(m_Manager->UpdateRendererEmissiveColor(0, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f)));

    // Renderers that are gone give black albedo.
    for (RealtimeGIRendererInformation& renderer : mapping.m_Renderers)
        renderer.renderer += 1000000;
    mapping.RebuildRendererMap();
    m_Manager->ScheduleAllMaterialUpdates();
    frames(1);
    for (int32_t b = 0; b < 8; ++b)
        EXPECT_EQ(data->albedoTextureData[b], 0) << "byte " << b;
}

// A terrain draws its base-map material (the template's properties on the base-map shader) over
// its quad at its lightmap rectangle, the texture property placed at the instance's chunk for the
// draw and put back after it; an inactive terrain has no material and draws nothing.
TEST_F(GIKitRuntimeGLESTest, ATerrainIsDrawnWithItsBaseMapMaterialAtItsChunk)
{
    InstallTerrainBaseMapShader();
    Terrain& terrain = NewTerrain();
    Material* baseMap = terrain.GetBaseMapMaterial();
    ASSERT_NE(baseMap, nullptr);
    EXPECT_EQ(baseMap->GetShader(), m_TerrainShader);
    GIMetaInstance instance;
    instance.instanceID = terrain.GetInstanceID();
    const float st[4] = {0.5f, 0.5f, 0.5f, 0.0f};
    std::copy(std::begin(st), std::end(st), instance.lightmapST);
    instance.textureScale[0] = instance.textureScale[1] = 0.5f;
    instance.textureOffset[0] = 0.25f;
    instance.textureOffset[1] = 0.5f;
    std::vector<uint8_t> image(8 * 8 * 4, 0xEE);
    ASSERT_TRUE(RenderGIAlbedo(8, 8, {instance}, image.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
    const Pixel drawn = {191, 128, 64, 255}, empty = {0, 0, 0, 0};
    for (const auto& [x, y] : {std::pair{4, 0}, {7, 3}, {5, 2}})
        ExpectPixelNear(TexelOf(image, 8, x, y), drawn, 1);
    for (const auto& [x, y] : {std::pair{3, 0}, {4, 4}, {0, 7}})
        EXPECT_EQ(TexelOf(image, 8, x, y), empty) << x << ", " << y;
    EXPECT_EQ(baseMap->GetTextureScaleAndOffset(PropertyNameToId("_MainTex")), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));

    terrain.SetEnabled(false);
    EXPECT_EQ(terrain.GetBaseMapMaterial(), nullptr);
    ASSERT_TRUE(RenderGIAlbedo(8, 8, {instance}, image.data(), 0, 0, kGIMetaAlbedo, false, nullptr));
    EXPECT_EQ(TexelOf(image, 8, 5, 2), empty);
}

// The base-map shader follows the material type; a missing one is reported and "Diffuse" (here
// the built-in legacy diffuse) stands in.
TEST_F(GIKitRuntimeGLESTest, ATerrainsBaseMapShaderFollowsItsMaterialType)
{
    Terrain& terrain = *CreateGameObject("Terrain", {"Transform", "Terrain"}).QueryComponent<Terrain>();
    Shader* diffuse = GetScriptMapper()->FindShader("Diffuse");
    ASSERT_NE(diffuse, nullptr);
    ASSERT_NE(terrain.GetBaseMapMaterial(), nullptr);
    EXPECT_EQ(terrain.GetBaseMapMaterial()->GetShader(), diffuse);
    LogCapture capture;
    terrain.SetMaterialType(Terrain::kBuiltInLegacySpecular);
    const std::vector<CapturedLogMessage> messages = capture.GetMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, "Unable to find shaders used for the terrain engine. Please include "
                                   "Nature/Terrain/Diffuse shader in Graphics settings.");
    ASSERT_NE(terrain.GetBaseMapMaterial(), nullptr);
    EXPECT_EQ(terrain.GetBaseMapMaterial()->GetShader(), diffuse);
    EXPECT_EQ(terrain.GetBaseMapMaterial()->GetHideFlags(), 61u);
}

// A terrain split into two systems side by side: each system's material update draws the
// terrain's texture at that system's chunk, through the terrain's own real-time lightmap
// rectangle (here the right half of each system).
TEST_F(GIKitRuntimeGLESTest, MaterialUpdatesPlaceATerrainsChunkInEachOfItsSystems)
{
    InstallTerrainBaseMapShader();
    LightmapSettings& settings = GILightingEnvironment::InstallLightmapSettings();
    GILightingEnvironment::InstallRenderSettings();
    const std::string folder = m_Root + "/Levels/GI/Main";
    std::filesystem::create_directories(folder);
    const Hash128 inputs[] = {GITestHash(1, 1), GITestHash(2, 1)};
    const Hash128 radiosities[] = {GITestHash(101, 1), GITestHash(102, 1)};
    std::set<uint64_t> written;
    RealtimeGISceneMapping& mapping = settings.m_RealtimeGISceneMapping;
    ASSERT_TRUE(MapFacingSystems(mapping, folder,
                                 {{inputs[0], radiosities[0], 0, 0, 0}, {inputs[1], radiosities[1], 0, 4, 0}}, 1, 8,
                                 0, written));
    Terrain& terrain = NewTerrain();
    terrain.SetLightmapST({0.5f, 1.0f, 0.5f, 0.0f}, 1);
    const int32_t id = terrain.GetInstanceID();
    mapping.m_Renderers = {{id, {1.0f, 1.0f, 0.0f, 0.0f}, 0, GITestHash(70, 1)},
                           {id, {1.0f, 1.0f, 0.0f, 0.0f}, 1, GITestHash(71, 1)}};
    for (uint32_t s = 0; s < 2; ++s)
    {
        mapping.m_Systems[s].rendererIndex = s;
        mapping.m_Systems[s].rendererSize = 1;
    }
    mapping.m_TerrainChunks = {{0, 2, 1}};
    mapping.RebuildRendererMap();

    m_Manager = std::make_unique<GIKitRuntimeManager>(1);
    m_Manager->LoadGIData(folder);
    for (int frame = 0; frame < 2; ++frame)
    {
        m_Manager->GetUpdateManager()->FlushAndWait();
        m_Manager->Update();
    }
    for (int32_t s = 0; s < 2; ++s)
    {
        SCOPED_TRACE(s);
        const RadiosityData* data = m_Manager->GetDataStore().FindSystemData(radiosities[s]);
        ASSERT_NE(data, nullptr);
        ASSERT_NE(data->albedoTextureData, nullptr);
        // The 2 x 1 image: the chunk's scale x 0.5 and offset x 0 or 0.5 on the right texel; the left
        // one averages the dilated column with an empty one.
        const uint8_t blue = s == 0 ? 0 : 128;
        const uint8_t* texels = data->albedoTextureData;
        ExpectPixelNear(Pixel{texels[4], texels[5], texels[6], texels[7]}, Pixel{191, 128, blue, 255}, 1);
        ExpectPixelNear(Pixel{texels[0], texels[1], texels[2], texels[3]}, Pixel{95, 64, uint8_t(blue / 2), 127}, 1);
    }
}

// The overlay over a 64 x 64 picture: a 2 x 1 texture fitted at scale 1 into 54 x 27 texels at
// (5, 5), in a white frame one texel around it.
TEST_F(GIKitRuntimeGLESTest, TheDebugOverlayDrawsTheTextureInItsFrame)
{
    InstallDebugShaders();
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    ASSERT_TRUE(texture.InitTexture(2, 1, kTexFormatRGBA32, 0));
    const ColorRGBA32 texels[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)};
    texture.SetPixels32(0, texels, 2);
    texture.SetFilterMode(0); // point
    texture.Apply(false, false);

    RenderTexture::SetActive(m_Target);
    const float background[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Device().Clear(kGfxClearAll, background, 1.0f, 0);
    DrawGIDebugTexture(texture, GIDebugLayout::kDynamic, nullptr, kGIDebugAlbedo, 1.0f, forwardtest::kTarget,
                       forwardtest::kTarget);
    const Pixel white = {255, 255, 255, 255}, blue = {0, 0, 255, 255};
    ExpectPixelNear(At(4, 4), white, 1);
    ExpectPixelNear(At(59, 32), white, 1);
    ExpectPixelNear(At(10, 10), Pixel{255, 0, 0, 255}, 1);
    ExpectPixelNear(At(50, 30), Pixel{0, 255, 0, 255}, 1);
    ExpectPixelNear(At(3, 3), blue, 1);
    ExpectPixelNear(At(10, 34), blue, 1);
}

// A selected terrain's layout is its quad at its rectangle in its system (the right half here),
// drawn over the texture in the layout colour.
TEST_F(GIKitRuntimeGLESTest, TheDebugOverlayDrawsATerrainsLayoutOverTheTexture)
{
    LightmapSettings& settings = GILightingEnvironment::InstallLightmapSettings();
    InstallDebugShaders();
    InstallLayoutShader();
    InstallTerrainBaseMapShader();
    Terrain& terrain = NewTerrain();
    RealtimeGISceneMapping& mapping = settings.m_RealtimeGISceneMapping;
    mapping.m_Renderers = {{terrain.GetInstanceID(), {0.5f, 1.0f, 0.5f, 0.0f}, 0, GITestHash(70, 1)}};
    mapping.RebuildRendererMap();
    Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
    texture.Reset();
    ASSERT_TRUE(texture.InitTexture(2, 1, kTexFormatRGBA32, 0));
    const ColorRGBA32 red[] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)};
    texture.SetPixels32(0, red, 2);
    texture.Apply(false, false);

    RenderTexture::SetActive(m_Target);
    const float background[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Device().Clear(kGfxClearAll, background, 1.0f, 0);
    DrawGIDebugTexture(texture, GIDebugLayout::kDynamic, &terrain, kGIDebugAlbedo, 1.0f, forwardtest::kTarget,
                       forwardtest::kTarget);
    // The texture spans x 5 .. 58; its right half is covered by the layout.
    ExpectPixelNear(At(10, 15), Pixel{255, 0, 0, 255}, 1);
    ExpectPixelNear(At(28, 15), Pixel{255, 0, 0, 255}, 1);
    ExpectPixelNear(At(36, 15), Pixel{125, 176, 250, 95}, 1);
    ExpectPixelNear(At(56, 25), Pixel{125, 176, 250, 95}, 1);
    EXPECT_FALSE(Device().GetWireframe());
}

// After a camera has rendered, the runtime draws the overlay of the selected renderer's system:
// here its albedo image of 128 grey, fitted into the 64 x 64 target.
TEST_F(GIKitRuntimeGLESTest, TheCameraDrawsTheDebugOverlayOfTheSelectedRenderer)
{
    LightmapSettings& settings = GILightingEnvironment::InstallLightmapSettings();
    GILightingEnvironment::InstallRenderSettings();
    const std::string folder = m_Root + "/Levels/GI/Main";
    std::filesystem::create_directories(folder);
    const Hash128 input = GITestHash(1, 1), radiosity = GITestHash(101, 1);
    std::set<uint64_t> written;
    RealtimeGISceneMapping& mapping = settings.m_RealtimeGISceneMapping;
    ASSERT_TRUE(MapFacingSystems(mapping, folder, {{input, radiosity, 0, 0, 0}}, 1, 8, 0, written));
    MeshRenderer& renderer = NewMetaRenderer(MetaMaterial(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f)));
    mapping.m_Renderers = {{renderer.GetInstanceID(), {1.0f, 1.0f, 0.0f, 0.0f}, 0, GITestHash(70, 1)}};
    mapping.m_Systems[0].rendererSize = 1;
    mapping.RebuildRendererMap();
    m_Manager = std::make_unique<GIKitRuntimeManager>(1);
    m_Manager->LoadGIData(folder);
    m_Manager->GetUpdateManager()->FlushAndWait();
    m_Manager->Update();
    InstallDebugShaders();
    CreateGIDebugViewState();
    GIDebugViewState& state = *GetGIDebugViewState();
    state.textureType = kGIDebugAlbedo;
    SetIGIKit(m_Manager.get());
    // Nothing selected: the picture is the camera's alone.
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    ExpectPixelNear(At(10, 10), Pixel{64, 128, 191, 255}, 1);
    SelectGIDebugSystem(state, 0);
    ASSERT_EQ(state.renderer, renderer.GetInstanceID());
    m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
    SetIGIKit(nullptr);
    ASSERT_NE(state.texture, nullptr);
    EXPECT_EQ(state.texture->GetFilterMode(), 0) << "the texture's own filter mode is put back";
    ExpectPixelNear(At(10, 10), Pixel{128, 128, 128, 255}, 1);
    ExpectPixelNear(At(4, 4), Pixel{255, 255, 255, 255}, 1);
    DestroyGIDebugViewState();
}
} // namespace
