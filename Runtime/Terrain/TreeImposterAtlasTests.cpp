// The imposter atlas of a terrain's tree prototypes: its strip layout, the billboard blend values
// from the camera's pitch, and when it renders and which of its two textures it draws into.
#include "Runtime/Terrain/TreeImposterAtlas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Content/ShaderWriter.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLoops/LambertShaderTestSupport.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/GLESSquareDrawing.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderTestSupport.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterAtlasTestClasses(ClassRegistry& registry)
{
    RegisterTerrainTestClasses(registry);
    RegisterShaderClasses(registry);
    RegisterRendererClasses(registry);
    RegisterCameraClasses(registry);
}

// The global pass context the atlas renders with lives between the start-up and clean-up passes:
// first made, last gone.
struct StartUpPasses
{
    StartUpPasses() { RunInitCallbacks(); }
    ~StartUpPasses() { RunCleanupCallbacks(); }
};

const glestest::Pixel kRed = {255, 0, 0, 255};
// The atlas's background, (0.2, 0.2, 0.2, 0).
const glestest::Pixel kBackground = {51, 51, 51, 0};

// On the OpenGL ES device (Mesa's software rasteriser), whose render textures are real.
class TreeImposterAtlasTest : public glestest::PlatformContextSuite<>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Drawing.Start(*s_Context));
        m_SavedCaps = GetGraphicsCaps();
        // One red colour, both faces: what the strip shows of a tree.
        CompiledShader compiled;
        ASSERT_EQ(CompileShaderText("Shader \"Test/TreeBillboard\" { Properties { _Color (\"C\", Color) = "
                                    "(1, 1, 1, 1) } SubShader { Pass { Cull Off ZTest Always " +
                                        ProgramPair(glestest::kMvpColourShader) + "} } }",
                                    compiled),
                  "");
        m_Billboard = ReadBackStoredShader(compiled.text, compiled.compressedPrograms, compiled.programsSize);
        m_Shaders.MapShader(*m_Billboard, "Test/TreeBillboard");
        m_Bark = m_Shaders.AddShader("Test/Bark",
                                     "Properties { _Color (\"C\", Color) = (1, 1, 1, 1) } "
                                     "Dependency \"BillboardShader\" = \"Test/TreeBillboard\" ",
                                     false);
        Kolvi::GameObject& viewer = CreateGameObject("Viewer", {"Transform", "Camera"});
        m_Viewer = viewer.QueryComponent<Camera>();
    }
    void TearDown() override
    {
        // The terrain data before the objects its material copies are made of, as at shutdown.
        TerrainData::DestroyAll();
        DestroyAllLiveObjects();
        GetGraphicsCaps() = m_SavedCaps;
        m_Drawing.Stop();
        GLESSquareDrawing::DestroyDevice();
    }

    // A single mesh tree whose billboard is `ratio` times as wide as it is high (4 high).
    Kolvi::GameObject& NewTree(float ratio)
    {
        const float half = ratio * 4.0f / 1.9f;
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        const Vector3f corners[] = {{-half, 0, -half}, {half, 4, half}, {-half, 4, half}};
        mesh.SetVertices(corners, 3);
        const uint32_t triangle[] = {0, 1, 2};
        mesh.SetTriangles(triangle, 3, 0);
        Kolvi::GameObject& object = CreateGameObject("Tree", {"Transform", "MeshFilter", "MeshRenderer"});
        object.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        Renderer& renderer = *object.QueryComponent<Renderer>();
        renderer.SetMaterialCount(1);
        Material& bark = *Material::CreateMaterial(m_Bark, 0);
        bark.SetColor(PropertyNameToId("_Color"), ColorRGBAf(1, 0, 0, 1));
        renderer.SetMaterialPPtr(0, PPtr<Material>(&bark));
        return object;
    }
    TreeDatabase& Trees(const std::vector<float>& ratios)
    {
        TerrainDataDescription d;
        SetTerrainHeights(d, 0, [](int32_t, int32_t) { return int16_t(0); });
        for (float ratio : ratios)
            d.treePrototypes.push_back({{NewTree(ratio).GetInstanceID(), 0}, 0.5f});
        TreeDatabase& trees = LoadTerrainData(d)->GetTreeDatabase();
        trees.RefreshPrototypes();
        return trees;
    }
    // The viewer turned to the pitch and yaw, in degrees.
    void Look(float pitch, float yaw)
    {
        m_Viewer->GetGameObject().QueryComponent<Transform>()->SetRotation(
            EulerToQuaternion(Vector3f(pitch, yaw, 0.0f) * (kPI / 180.0f), kRotationOrderDefault));
    }

    GraphicsCaps m_SavedCaps;
    StartUpPasses m_Passes;
    GLESSquareDrawing m_Drawing;
    ObjectModelEnvironment m_Environment{&RegisterAtlasTestClasses};
    TerrainShaderEnvironment m_Shaders;
    Shader* m_Billboard = nullptr;
    Shader* m_Bark = nullptr;
    Camera* m_Viewer = nullptr;
};

TEST_F(TreeImposterAtlasTest, StripsShareTheWidthOfTheNearerPowerOfTwo)
{
    struct Case
    {
        std::vector<float> ratios;
        int32_t width;
        std::vector<float> strips;  // each prototype's share of the sum
    };
    const Case cases[] = {
        // 129 + 257 = 386: 386 - 256 is not below 512 - 386.
        {{0.5f, 2.0f}, 512, {128.0f / 386.0f, 256.0f / 386.0f}},
        // 257: 257 - 256 is below 512 - 257.
        {{1.0f}, 256, {256.0f / 257.0f}},
    };
    for (const Case& c : cases)
    {
        TreeImposterAtlas atlas(Trees(c.ratios));
        ASSERT_TRUE(atlas.IsSupported());
        EXPECT_EQ(atlas.GetWidth(), c.width);
        ASSERT_EQ(atlas.GetRectangles().size(), c.strips.size());
        const float texel = 1.0f / float(c.width);
        float start = 0.0f;
        for (size_t i = 0; i < c.strips.size(); ++i)
        {
            const Rectf& strip = atlas.GetRectangles()[i];
            EXPECT_NEAR(strip.x, start + texel, 1e-4f);
            EXPECT_NEAR(strip.width, c.strips[i] - 2.0f * texel, 1e-4f);
            EXPECT_EQ(strip.y, 0.0f);
            EXPECT_EQ(strip.height, 1.0f);
            start += c.strips[i];
        }
        RenderTexture* texture = atlas.GetTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.width);
        EXPECT_EQ(texture->GetHeight(), 256);
        EXPECT_STREQ(texture->GetName(), "Tree Imposter Texture");
        EXPECT_EQ(texture->GetHideFlags(), 61u);
    }
}

TEST_F(TreeImposterAtlasTest, BillboardBlendFollowsThePitchOfTheLastRender)
{
    struct Case
    {
        float pitch;
        float s;
        float b;
    };
    const Case cases[] = {{30.0f, 0.0f, 0.1f}, {65.0f, 0.5f, 0.5f}, {-65.0f, 0.5f, 0.5f}, {90.0f, 1.0f, 1.0f}};
    TreeImposterAtlas atlas(Trees({1.0f}));
    for (const Case& c : cases)
    {
        Look(c.pitch, 0.0f);
        atlas.Update(*m_Viewer);
        const TreeImposterAtlas::BillboardParams params = atlas.GetBillboardParams();
        EXPECT_NEAR(params.s, c.s, 1e-4f) << c.pitch;
        EXPECT_NEAR(params.b, c.b, 1e-4f) << c.pitch;
        EXPECT_NEAR(params.a, 1.0f - std::cos(c.pitch * kPI / 180.0f), 1e-4f) << c.pitch;
    }
}

TEST_F(TreeImposterAtlasTest, RendersOnlyWhenTheViewTurnsAndMovesToMipMapsWhenStill)
{
    TreeImposterAtlas atlas(Trees({1.0f}));
    RenderTexture* still = atlas.GetTexture();
    ASSERT_TRUE(still->GetMipMap());
    Look(10.0f, 20.0f);
    // The first update renders into the still texture, which is already the target.
    EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 1);
    EXPECT_TRUE(still->IsCreated());
    // The same view: counted as still, never switched while the still texture is the target.
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 1);
    EXPECT_EQ(atlas.GetTexture(), still);

    // Less than 0.1 degree is no turn.
    Look(10.05f, 20.05f);
    EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 1);

    // A turn renders into the moving texture.
    Look(12.0f, 20.0f);
    EXPECT_TRUE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 2);
    RenderTexture* moving = atlas.GetTexture();
    EXPECT_NE(moving, still);
    EXPECT_FALSE(moving->GetMipMap());
    for (int32_t i = 0; i < TreeImposterAtlas::kStillUpdatesBeforeMipMaps; ++i)
        EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 2);
    // The 17th still update renders the mip-mapped copy once.
    EXPECT_TRUE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 3);
    EXPECT_EQ(atlas.GetTexture(), still);
    EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 3);

    // A yaw across the wrap at 360 degrees by less than 0.1 is still no turn.
    Look(12.0f, 359.97f);
    atlas.Update(*m_Viewer);
    const int32_t renders = atlas.GetRenderCount();
    Look(12.0f, 0.03f);
    EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), renders);
}

TEST_F(TreeImposterAtlasTest, ARenderDrawsEachPrototypeIntoItsStrip)
{
    // Two trees 4 high, 2 and 8 wide: strips of 128 and 256 of the 512 pixels.
    TreeImposterAtlas atlas(Trees({0.5f, 2.0f}));
    Look(0.0f, 0.0f);
    atlas.Update(*m_Viewer);
    RenderTexture& texture = *atlas.GetTexture();
    ASSERT_EQ(texture.GetWidth(), 512);
    std::vector<uint8_t> texels(size_t(512) * 256 * 4);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    ASSERT_TRUE(GetGfxDevice().ReadbackImage(ImageReference(kTexFormatARGB32, 512, 256, 512 * 4, texels.data()), 0,
                                             0, 512, 256, 0, 0));
    RenderTexture::SetActive(nullptr);
    // Rows bottom-up, texels A, R, G, B.
    const auto pixel = [&](int32_t x, int32_t y) {
        const uint8_t* texel = &texels[(size_t(y) * 512 + size_t(x)) * 4];
        return glestest::Pixel{texel[1], texel[2], texel[3], texel[0]};
    };
    // Each tree is the triangle over its upper left half, seen from the front; the wide one's
    // view is as high as it is wide (8), its tree in the middle half.
    const int32_t strips[][2] = {{0, 128}, {129, 256}};
    for (const auto& strip : strips)
    {
        const int32_t left = strip[0];
        const int32_t width = strip[1];
        SCOPED_TRACE(left);
        glestest::ExpectPixelNear(pixel(left + width / 4, 150), kRed, 2);
        glestest::ExpectPixelNear(pixel(left + width * 3 / 4, 50), kBackground, 2);
    }
    // Beyond the strips only the clear colour.
    glestest::ExpectPixelNear(pixel(500, 200), kBackground, 2);
    // The imposter camera looks along the viewer's direction.
    const Vector3f forward = atlas.GetCameraMatrix().MultiplyVector3(Vector3f(0, 0, -1));
    EXPECT_NEAR(forward.z, 1.0f, 1e-4f);
}

TEST_F(TreeImposterAtlasTest, WithoutRenderTexturesTheAtlasStaysEmpty)
{
    GetGraphicsCaps().hasRenderToTexture = false;
    TreeImposterAtlas atlas(Trees({1.0f}));
    EXPECT_FALSE(atlas.IsSupported());
    EXPECT_EQ(atlas.GetTexture(), nullptr);
    EXPECT_TRUE(atlas.GetRectangles().empty());
    EXPECT_FALSE(atlas.Update(*m_Viewer));
    EXPECT_EQ(atlas.GetRenderCount(), 0);
}
}  // namespace
