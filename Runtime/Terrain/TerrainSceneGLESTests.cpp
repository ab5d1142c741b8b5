// Terrain scenes drawn by cameras on the OpenGL ES device (Mesa's software rasteriser) with the
// content writer's built-in terrain shaders, each frame against its golden: a 257² terrain of
// hand-built hills, two splats under a hand-built alpha map, a grass layer and fifty trees, from
// a near camera (splats, grass, mesh trees) and a far one (the base map beyond the splat
// distance, billboards from the imposter atlas); and a flat forest of two hundred trees seen
// across before and after a turn, the atlas settling into its mip-mapped copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "Content/PlayerDataFolder.h"
#include "Content/ShaderWriter.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopGLESTestSupport.h"
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Runtime/Terrain/TreeDatabase.h"
#include "Runtime/Terrain/TreeImposterAtlas.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/GoldenImage/GoldenImage.h"

namespace
{
constexpr int32_t kSceneFrameSize = 256;
constexpr float kSceneSide = 200.0f;
constexpr float kSceneHeight = 30.0f;
constexpr float kSceneSplatDistance = 90.0f;
// Grass ends within the strip it grows on: the near frame shows where.
constexpr float kSceneDetailDistance = 25.0f;
constexpr int32_t kSceneAlphaSide = 64;
// Nearer trees are meshes, farther ones billboards.
constexpr float kSceneBillboardDistance = 45.0f;
// The trees' shaders in the shared assets.
constexpr int64_t kTreeImposterShaderIdentifier = 2;
constexpr int64_t kTreeMeshShaderIdentifier = 3;

void RegisterTerrainSceneClasses(ClassRegistry& registry)
{
    forwardtest::RegisterForwardTestClasses(registry);
    RegisterTerrainClasses(registry);
}

// Hills: two round ones on a plain that rises gently towards +z.
int16_t HillHeight(int32_t x, int32_t z)
{
    auto hill = [&](float cx, float cz, float radius, float height) {
        const float dx = (float(x) - cx) / radius, dz = (float(z) - cz) / radius;
        return height * std::exp(-(dx * dx + dz * dz));
    };
    const float h = 0.05f * float(z) / 256.0f + hill(128.0f, 150.0f, 40.0f, 0.6f) + hill(60.0f, 200.0f, 30.0f, 0.4f);
    return int16_t(std::clamp(h, 0.0f, 1.0f) * 32766.0f);
}

class TerrainSceneGLESTest : public forwardtest::ForwardRenderLoopGLESTest
{
protected:
    TerrainSceneGLESTest() : ForwardRenderLoopGLESTest(&RegisterTerrainSceneClasses)
    {
        m_EditPlayerData = &AddTreeShaders;
    }
    int32_t TargetSize() const override { return kSceneFrameSize; }

    void SetUp() override
    {
        ForwardRenderLoopGLESTest::SetUp();
        if (HasFatalFailure())
            return;
        InitializeTerrainModule();
        m_Camera->SetFar(1000.0f);
    }
    void TearDown() override
    {
        if (m_Terrain)
            m_Terrain->SetEnabled(false);
        TerrainData::DestroyAll();
        CleanupTerrainModule();
        ForwardRenderLoopGLESTest::TearDown();
    }

    // A square RGBA texture with mip maps, each level's texel from the pattern, uploaded.
    static Texture2D& NewTexture(int32_t side, ColorRGBA32 (*pattern)(int32_t x, int32_t y, int32_t side))
    {
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        texture.InitTexture(side, side, kTexFormatRGBA32, Texture2D::kMipmapMask);
        std::vector<ColorRGBA32> pixels;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                pixels.push_back(pattern(x, y, side));
        texture.SetPixels32(0, pixels.data(), int32_t(pixels.size()));
        texture.Apply(true, false);
        return texture;
    }

    // Grass splat: a light and a dark green checker of 4-texel squares, one colour from its third
    // mip on (the level the base map blends a 2 m tile at); rock: grey stripes.
    static ColorRGBA32 Grass(int32_t x, int32_t y, int32_t)
    {
        return ((x / 4 + y / 4) & 1) ? ColorRGBA32(60, 140, 40, 255) : ColorRGBA32(110, 190, 70, 255);
    }
    static ColorRGBA32 Rock(int32_t, int32_t y, int32_t)
    {
        return (y / 2) & 1 ? ColorRGBA32(120, 110, 100, 255) : ColorRGBA32(170, 160, 150, 255);
    }
    // Rock round the big hill's top, grass elsewhere, blended over a few texels.
    static ColorRGBA32 Alpha(int32_t x, int32_t y, int32_t side)
    {
        const float dx = (float(x) + 0.5f) / float(side) - 0.5f, dz = (float(y) + 0.5f) / float(side) - 150.0f / 256.0f;
        const float rock = std::clamp((0.12f - std::sqrt(dx * dx + dz * dz)) / 0.04f, 0.0f, 1.0f);
        const uint8_t r = uint8_t(std::lround(rock * 255.0f));
        return ColorRGBA32(uint8_t(255 - r), r, 0, 0);
    }
    // A blade: opaque in a narrowing middle column, clear beside it.
    static ColorRGBA32 Blade(int32_t x, int32_t y, int32_t side)
    {
        const float half = 0.5f * float(side - y) / float(side);
        const bool inside = std::fabs((float(x) + 0.5f) / float(side) - 0.5f) < half * 0.6f;
        return inside ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(255, 255, 255, 0);
    }

    // A tree's own shaders, as its content brings them: its mesh in one colour at the instance's
    // scale, and (its billboard dependency) the same unscaled into the imposter atlas; written to
    // the shared assets, where the mesh shader's dependency resolves after the load.
    static void AddTreeShaders(PlayerDataDescription& description)
    {
        const std::string colour = "#ifdef FRAGMENT\nuniform lowp vec4 _Color;\n"
                                   "void main() { gl_FragColor = vec4(_Color.rgb, 1.0); }\n#endif\n";
        const std::string imposter =
            "Shader \"Test/TreeImposter\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) } SubShader { Pass { " +
            ProgramPair("\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n#endif\n" +
                        colour) +
            " } } }";
        // Fading into its billboard the mesh flattens onto the plane facing the camera.
        const std::string meshProgram =
            "\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
            "uniform vec4 _TreeInstanceScale;\nuniform vec4 _SquashPlaneNormal;\nuniform float _SquashAmount;\n"
            "void main() {\n  vec3 p = _glesVertex.xyz * _TreeInstanceScale.xyz;\n"
            "  p -= _SquashPlaneNormal.xyz * (dot(_SquashPlaneNormal.xyz, p) + _SquashPlaneNormal.w) * "
            "(1.0 - _SquashAmount);\n  gl_Position = glstate_matrix_mvp * vec4(p, 1.0);\n}\n#endif\n" +
            colour;
        const std::string mesh = "Shader \"Test/TreeMesh\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) } "
                                 "SubShader { Pass { " +
                                 ProgramPair(meshProgram) +
                                 " } } Dependency \"BillboardShader\" = \"Test/TreeImposter\" }";
        const auto identifierInFile = [](const std::string& name) -> int64_t {
            return name == "Test/TreeImposter" ? kTreeImposterShaderIdentifier : -1;
        };
        for (const auto& [identifier, text] :
             {std::pair{kTreeImposterShaderIdentifier, imposter}, std::pair{kTreeMeshShaderIdentifier, mesh}})
        {
            PlayerDataObject object;
            ASSERT_EQ(MakeShaderObject("tree shader", text, identifier, object, identifierInFile), "");
            description.sharedAssets.push_back(std::move(object));
        }
    }
    Shader* LoadTreeShader()
    {
        Shader* shader = PPtr<Shader>(GetPersistentManager()->GetInstanceIDFromPathAndFileID(
                                          m_Root + "/Data/" + kFirstSharedAssetsFileName, kTreeMeshShaderIdentifier))
                             .Dereference();
        EXPECT_NE(shader, nullptr);
        return shader;
    }
    // A fir: a thin trunk under a four-sided cone, 7 high, dark green.
    Kolvi::GameObject& NewTreePrefab()
    {
        const Vector3f positions[] = {{-0.2f, 0, -0.2f}, {0.2f, 0, 0.2f}, {-0.2f, 2, -0.2f}, {0.2f, 2, 0.2f},
                                      {-1.6f, 1.5f, 0},  {1.6f, 1.5f, 0}, {0, 1.5f, -1.6f},  {0, 1.5f, 1.6f},
                                      {0, 7, 0}};
        const uint32_t triangles[] = {0, 2, 1, 1, 2, 3, 4, 8, 6, 6, 8, 5, 5, 8, 7, 7, 8, 4, 4, 6, 5, 5, 7, 4};
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        mesh.SetVertices(positions, 9);
        mesh.SetTriangles(triangles, 24, 0);
        Kolvi::GameObject& prefab = CreateGameObject("Fir", {"Transform", "MeshFilter", "MeshRenderer"});
        prefab.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        Renderer& renderer = *prefab.QueryComponent<Renderer>();
        renderer.SetMaterialCount(1);
        Material& material = *Material::CreateMaterial(LoadTreeShader(), 0);
        material.SetColor(PropertyNameToId("_Color"), ColorRGBAf(0.1f, 0.35f, 0.15f, 1.0f));
        renderer.SetMaterialPPtr(0, PPtr<Material>(&material));
        return prefab;
    }

    void BuildScene()
    {
        TerrainDataDescription d;
        SetTerrainHeights(d, 4, &HillHeight);
        d.scale = {kSceneSide / 256.0f, kSceneHeight, kSceneSide / 256.0f};
        TerrainSplatDescription grass, rock;
        grass.texture = {NewTexture(32, &Grass).GetInstanceID(), 0};
        grass.tileSize = {2.0f, 2.0f};
        rock.texture = {NewTexture(32, &Rock).GetInstanceID(), 0};
        rock.tileSize = {6.0f, 6.0f};
        d.splats = {grass, rock};
        Texture2D& alpha = NewTexture(kSceneAlphaSide, &Alpha);
        d.alphaTextures = {{alpha.GetInstanceID(), 0}};
        d.alphamapResolution = kSceneAlphaSide;
        d.baseMapResolution = 256;

        // Grass in the terrain's front strip, where the near camera stands.
        TerrainDetailPrototypeDescription blades;
        blades.prototypeTexture = {NewTexture(16, &Blade).GetInstanceID(), 0};
        blades.renderMode = 2;
        blades.minWidth = 0.6f;
        blades.maxWidth = 0.9f;
        blades.minHeight = 0.5f;
        blades.maxHeight = 0.9f;
        d.detailPrototypes = {blades};
        d.patchCount = 16;
        d.patchSamples = 8;
        for (int32_t z = 0; z < d.patchCount; ++z)
            for (int32_t x = 0; x < d.patchCount; ++x)
            {
                TerrainDetailPatchDescription patch;
                // The stored box of the patch's objects: its square, as high as the terrain.
                const float half = kSceneSide / float(2 * d.patchCount);
                patch.bounds = {half * float(2 * x + 1), kSceneHeight / 2.0f, half * float(2 * z + 1),
                                half, kSceneHeight / 2.0f + 1.0f, half};
                if (z < 3 && x >= 5 && x <= 10)
                {
                    patch.layerIndices = {0};
                    patch.numberOfObjects.assign(size_t(d.patchSamples * d.patchSamples), 1);
                }
                d.patches.push_back(patch);
            }

        // Fifty firs in five columns and ten rows over the plain and the hills.
        d.treePrototypes.push_back({{NewTreePrefab().GetInstanceID(), 0}, 0.5f});
        for (int32_t row = 0; row < 10; ++row)
            for (int32_t column = 0; column < 5; ++column)
            {
                TerrainTreeInstanceDescription tree;
                const float x = 40.0f + 30.0f * float(column) + 7.0f * float(row % 2);
                const float z = 14.0f + 18.0f * float(row);
                // On the ground: the height of the nearest sample, as a fraction of the terrain's.
                const int32_t sampleX = int32_t(std::lround(x / kSceneSide * 256.0f));
                const int32_t sampleZ = int32_t(std::lround(z / kSceneSide * 256.0f));
                tree.position = {x / kSceneSide, float(HillHeight(sampleX, sampleZ)) / 32766.0f, z / kSceneSide};
                tree.widthScale = tree.heightScale = 0.8f + 0.05f * float((row + column) % 5);
                d.treeInstances.push_back(tree);
            }

        m_Data = LoadTerrainData(d);
        m_Data->AwakeFromLoad(kDefaultAwakeFromLoad);
        Kolvi::GameObject& holder = CreateGameObject("Terrain", {"Transform", "Terrain"});
        m_Terrain = holder.QueryComponent<Terrain>();
        m_Terrain->SetSplatMapDistance(kSceneSplatDistance);
        m_Terrain->SetDetailObjectDistance(kSceneDetailDistance);
        m_Terrain->SetTreeBillboardDistance(kSceneBillboardDistance);
        m_Terrain->SetTerrainData(m_Data);
    }

    // A flat terrain of one grass splat with two hundred firs in rows across it, drawn with the
    // scene's billboard distance.
    void BuildForest()
    {
        TerrainDataDescription d;
        SetTerrainHeights(d, 4, [](int32_t, int32_t) { return int16_t(0); });
        d.scale = {kSceneSide / 256.0f, kSceneHeight, kSceneSide / 256.0f};
        TerrainSplatDescription grass;
        grass.texture = {NewTexture(32, &Grass).GetInstanceID(), 0};
        grass.tileSize = {2.0f, 2.0f};
        d.splats = {grass};
        d.treePrototypes.push_back({{NewTreePrefab().GetInstanceID(), 0}, 0.5f});
        for (int32_t i = 0; i < 200; ++i)
        {
            TerrainTreeInstanceDescription tree;
            const int32_t row = i / 20, column = i % 20;
            const float x = 6.0f + 9.5f * float(column) + 3.0f * float(row % 3);
            const float z = 8.0f + 19.0f * float(row) + 2.0f * float(column % 4);
            tree.position = {x / kSceneSide, 0.0f, z / kSceneSide};
            tree.widthScale = tree.heightScale = 0.8f + 0.05f * float((row + column) % 5);
            d.treeInstances.push_back(tree);
        }
        m_Data = LoadTerrainData(d);
        m_Data->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Terrain = CreateGameObject("Terrain", {"Transform", "Terrain"}).QueryComponent<Terrain>();
        m_Terrain->SetTreeBillboardDistance(kSceneBillboardDistance);
        m_Terrain->SetTerrainData(m_Data);
    }

    void Place(const Vector3f& position, float pitch, float yaw)
    {
        Transform& transform = *m_Camera->GetGameObject().QueryTransform();
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(Vector3f(pitch, yaw, 0.0f) * (kPI / 180.0f), kRotationOrderDefault));
    }

    std::vector<uint8_t> RenderFrame()
    {
        m_Camera->StandaloneRender(CameraManager::kManagerRenderFlags);
        RenderTexture::SetActive(m_Target);
        std::vector<uint8_t> rgba(size_t(kSceneFrameSize) * kSceneFrameSize * 4);
        EXPECT_TRUE(Device().CaptureScreenshot(0, 0, kSceneFrameSize, kSceneFrameSize, rgba.data()));
        return FlipRows(rgba.data(), kSceneFrameSize, kSceneFrameSize);
    }

    TerrainData* m_Data = nullptr;
    Terrain* m_Terrain = nullptr;
};

glestest::Pixel PixelOf(const std::vector<uint8_t>& frame, int32_t x, int32_t yFromTop)
{
    const size_t at = (size_t(yFromTop) * kSceneFrameSize + size_t(x)) * 4;
    return {frame[at], frame[at + 1], frame[at + 2], frame[at + 3]};
}

TEST_F(TerrainSceneGLESTest, ANearCameraSeesTheSplatsAndTheGrass)
{
    BuildScene();
    const float height = m_Data->GetHeightmap().GetInterpolatedHeight(0.5f, 4.0f / kSceneSide);
    Place(Vector3f(100.0f, height + 2.0f, 4.0f), 8.0f, 0.0f);
    const std::vector<uint8_t> frame = RenderFrame();
    ExpectMatchesGolden("TerrainSceneNear", frame.data(), kSceneFrameSize, kSceneFrameSize);
}

TEST_F(TerrainSceneGLESTest, AFarCameraSeesTheBaseMapBeyondTheSplatDistance)
{
    BuildScene();
    Place(Vector3f(100.0f, 120.0f, -140.0f), 30.0f, 0.0f);
    const std::vector<uint8_t> frame = RenderFrame();
    ExpectMatchesGolden("TerrainSceneFar", frame.data(), kSceneFrameSize, kSceneFrameSize);

    // A pixel low in the frame shows the grass plain near the terrain's front edge, clear of the
    // trees and all of it
    // farther than the splat distance: drawn from the base map (the grass splat's average there),
    // not from the splat's checker. The texel is the base map's where the pixel's ray meets the
    // ground.
    const Vector2f probe(114.5f, 91.5f);
    const Ray ray = m_Camera->ScreenPointToRay(probe);
    const Vector3f direction = Normalize(ray.m_Direction);
    const Heightmap& heightmap = m_Data->GetHeightmap();
    float along = 0.0f;
    for (int32_t step = 0; step < 4000; ++step, along += 0.1f)
    {
        const Vector3f point = ray.m_Origin + direction * along;
        if (point.y <= heightmap.GetInterpolatedHeight(point.x / kSceneSide, point.z / kSceneSide))
            break;
    }
    const Vector3f ground = ray.m_Origin + direction * along;
    ASSERT_GT(ground.z, 0.0f);
    ASSERT_LT(ground.z, 10.0f) << "the plain before the first row of trees";
    ASSERT_GT(ground.x, 80.0f) << "between two columns of trees";
    ASSERT_LT(ground.x, 95.0f) << "between two columns of trees";
    ASSERT_GT(Magnitude(ground - m_Camera->GetPosition()), kSceneSplatDistance);
    Texture2D* baseMap = m_Data->GetSplatDatabase().GetBaseMap();
    ASSERT_NE(baseMap, nullptr);
    const int32_t side = baseMap->GetDataWidth();
    std::vector<ColorRGBA32> texels(size_t(side) * size_t(baseMap->GetDataHeight()));
    ASSERT_TRUE(baseMap->GetPixels32(0, texels.data(), int32_t(texels.size())));
    const int32_t u = std::clamp(int32_t(ground.x / kSceneSide * float(side)), 0, side - 1);
    const int32_t v = std::clamp(int32_t(ground.z / kSceneSide * float(side)), 0, side - 1);
    const ColorRGBA32 texel = texels[size_t(v) * size_t(side) + size_t(u)];
    // Screen rows count from the bottom; the frame's from the top.
    const glestest::Pixel pixel = PixelOf(frame, int32_t(probe.x), kSceneFrameSize - 1 - int32_t(probe.y));
    EXPECT_NEAR(pixel[0], texel.r, 2);
    EXPECT_NEAR(pixel[1], texel.g, 2);
    EXPECT_NEAR(pixel[2], texel.b, 2);
}

// Two hundred trees on a flat terrain seen across from 1.7 m: meshes near, a band fading from
// mesh to billboard, billboards from the imposter atlas beyond. Turning 5° renders the atlas
// again; after 16 still frames the billboards take its mip-mapped copy.
TEST_F(TerrainSceneGLESTest, AForestSeenAcrossRendersTheAtlasOnATurnAndSettlesIntoItsMipMaps)
{
    BuildForest();
    const Vector3f eye(100.0f, 1.7f, 2.0f);
    Place(eye, 0.0f, 0.0f);
    const std::vector<uint8_t> first = RenderFrame();
    ExpectMatchesGolden("TerrainForest", first.data(), kSceneFrameSize, kSceneFrameSize);
    TerrainCameraRenderers* record = m_Terrain->GetCameraRenderers(*m_Camera, false);
    ASSERT_NE(record, nullptr);
    TreeImposterAtlas* atlas = record->trees->GetAtlas();
    ASSERT_NE(atlas, nullptr);
    ASSERT_TRUE(atlas->IsSupported());
    Material& billboards = *record->trees->GetBillboardMaterial();
    const int32_t mainTexture = PropertyNameToId("_MainTex");
    // Near trees are meshes, those in the band before the billboard distance fade.
    const int32_t squash = PropertyNameToId("_SquashAmount");
    int32_t solid = 0, fading = 0;
    for (const int32_t instance : record->trees->GetNearInstances())
    {
        const ShaderPropertySheet* sheet =
            record->trees->GetSingleMeshRenderer(size_t(instance))->GetCustomProperties();
        ASSERT_NE(sheet, nullptr);
        const float amount = sheet->GetFloat(sheet->FindFloat(squash));
        (amount >= 1.0f ? solid : fading) += 1;
    }
    EXPECT_GT(solid, 0);
    EXPECT_GT(fading, 0);
    const int32_t renders = atlas->GetRenderCount();

    Place(eye, 0.0f, 5.0f);
    const std::vector<uint8_t> turned = RenderFrame();
    ExpectMatchesGolden("TerrainForestTurned", turned.data(), kSceneFrameSize, kSceneFrameSize);
    EXPECT_EQ(atlas->GetRenderCount(), renders + 1) << "the atlas rendered for the turn";
    const Object* moving = billboards.GetTexture(mainTexture);
    EXPECT_EQ(moving, static_cast<const Object*>(atlas->GetTexture()));

    for (int32_t frame = 0; frame < TreeImposterAtlas::kStillUpdatesBeforeMipMaps; ++frame)
        RenderFrame();
    EXPECT_EQ(atlas->GetRenderCount(), renders + 1) << "nothing rendered while still";
    EXPECT_EQ(billboards.GetTexture(mainTexture), moving);
    RenderFrame();
    EXPECT_EQ(atlas->GetRenderCount(), renders + 2) << "the mip-mapped copy rendered once";
    EXPECT_NE(billboards.GetTexture(mainTexture), moving) << "switched to it";
    EXPECT_EQ(billboards.GetTexture(mainTexture), static_cast<const Object*>(atlas->GetTexture()));
}
} // namespace
