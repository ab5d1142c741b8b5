// The detail layers' prototype meshes and atlas, and the patch meshes built from their counts:
// the dither, the seeded placement, the noise-driven colours, the vertex limit and its cap.
#include "Runtime/Terrain/DetailDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/PerlinNoise.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// The shader and renderer classes come on top of the terrain ones because MeshLayer creates
// shaders, materials, mesh filters and mesh renderers; a test with a mesh layer could not create
// its objects without them.
void RegisterDetailTestClasses(ClassRegistry& registry)
{
    RegisterTerrainTestClasses(registry);
    RegisterShaderClasses(registry);
    RegisterRendererClasses(registry);
}

// Every value from 1 to 64 appears exactly once, so a full 8 x 8 patch meets each threshold one
// time and exactly half of its samples, 32, have a value above 32.
constexpr uint8_t kDitherTable[8][8] = {{1, 49, 13, 61, 4, 52, 16, 64}, {33, 17, 45, 29, 36, 20, 48, 32},
                                        {9, 57, 5, 53, 12, 60, 8, 56},  {41, 25, 37, 21, 44, 28, 40, 24},
                                        {3, 51, 15, 63, 2, 50, 14, 62}, {35, 19, 47, 31, 34, 18, 46, 30},
                                        {11, 59, 7, 55, 10, 58, 6, 54}, {43, 27, 39, 23, 42, 26, 38, 22}};

// Sets up the object model and shader system for each test and offers builders for layers, a
// one-patch terrain and the loaded asset. What the builders create is not freed by the tests; it
// lives until the destructor destroys all remaining objects.
class DetailDatabaseTest : public ::testing::Test
{
protected:
    DetailDatabaseTest()
    {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
    }
    ~DetailDatabaseTest() override
    {
        // Terrain data goes before the general sweep, while the objects it refers to still exist.
        // The two shader steps then undo the constructor's in reverse order, and only after no
        // object is left that could use them.
        TerrainData::DestroyAll();
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }

    static Texture2D& NewTexture()
    {
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        // The 8 x 8 size fixes the number of pixels at 64; the vector and the count passed to
        // SetPixels32 must change with it.
        texture.InitTexture(8, 8, kTexFormatRGBA32, Texture2D::kMipmapMask);
        const std::vector<ColorRGBA32> pixels(64, ColorRGBA32(90, 180, 30, 255));
        texture.SetPixels32(0, pixels.data(), 64);
        return texture;
    }
    // A texture layer of the render mode; its game object field names something unrelated.
    static TerrainDetailPrototypeDescription TextureLayer(int32_t renderMode, Object* other = nullptr)
    {
        TerrainDetailPrototypeDescription layer;
        layer.prototypeTexture = {NewTexture().GetInstanceID(), 0};
        // With no other object the reference is instance ID 0, a layer with a texture alone. The
        // prototype mesh switch is left at its default, so it is the texture that makes the layer.
        layer.prototype = {other ? other->GetInstanceID() : 0, 0};
        layer.renderMode = renderMode;
        // The billboard test multiplies positions by this same 0.3 to work out the expected noise,
        // so the two must be changed together.
        layer.noiseSpread = 0.3f;
        return layer;
    }
    // A mesh layer: a game object with a mesh of `vertices` vertices and one triangle, drawn with
    // `materials` materials.
    static TerrainDetailPrototypeDescription MeshLayer(int32_t renderMode, uint32_t vertices, int32_t materials)
    {
        // The mesh gets positions and uvs but no normals or colours, which lets a test see the
        // defaults filled in for them. At least 3 vertices are needed, since the one triangle uses
        // indices 0, 1 and 2.
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        std::vector<Vector3f> positions(vertices);
        // Two floats per vertex, all 0.5, so a prototype uv of 0 cannot have been copied unchanged
        // from the mesh.
        std::vector<float> uvs(2 * vertices, 0.5f);
        for (uint32_t i = 0; i < vertices; ++i)
            positions[i] = Vector3f(float(i % 7) * 0.1f, float(i % 3) * 0.2f, 0.0f);
        mesh.SetVertices(positions.data(), vertices);
        mesh.SetUVs(0, uvs.data(), 2, vertices);
        const uint32_t triangle[] = {0, 1, 2};
        mesh.SetTriangles(triangle, 3, 0);
        Kolvi::GameObject& object = CreateGameObject("Grass", {"Transform", "MeshFilter", "MeshRenderer"});
        object.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
        Shader* shader = CreateObject<Shader>(kMemShader);
        // The shader declares no properties, so its materials bring no main texture for the atlas.
        shader->SetText("Shader \"Test/Detail\" { SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } "
                        "Program \"fp\" { SubProgram { \"\" } } } } }");
        Renderer& renderer = *object.QueryComponent<Renderer>();
        // Each slot gets a material of its own from the one shader. The number of slots is what a
        // test varies: with 1 the prototype can be set up, with 2 it is refused.
        renderer.SetMaterialCount(materials);
        for (int32_t i = 0; i < materials; ++i)
            renderer.SetMaterialPPtr(i, PPtr<Material>(Material::CreateMaterial(shader, 0)));
        TerrainDetailPrototypeDescription layer;
        layer.prototype = {object.GetInstanceID(), 0};
        layer.usePrototypeMesh = 1;
        layer.renderMode = renderMode;
        return layer;
    }
    // One patch of S x S samples whose slots hold the counts given per slot (one count for all
    // samples).
    static TerrainDataDescription OnePatch(int32_t samples,
                                           const std::vector<TerrainDetailPrototypeDescription>& layers,
                                           const std::vector<uint8_t>& countPerSlot)
    {
        TerrainDataDescription d;
        // The ground rises along both axes, at different rates, so an object given the height of
        // another spot, or of swapped coordinates, does not match the expected height.
        SetTerrainHeights(d, 0, [](int32_t x, int32_t z) { return int16_t(x * 100 + z * 50); });
        d.scale = {2.0f, 100.0f, 2.0f};
        d.detailPrototypes = layers;
        d.patchCount = 1;
        d.patchSamples = samples;
        TerrainDetailPatchDescription patch;
        // Slot numbers double as prototype indices, so there must not be more counts than layers.
        // Each slot's samples follow those of the slot before: with 2 x 2 samples and counts {3,
        // 5} the array is 3, 3, 3, 3, 5, 5, 5, 5.
        for (size_t slot = 0; slot < countPerSlot.size(); ++slot)
        {
            patch.layerIndices.push_back(uint8_t(slot));
            patch.numberOfObjects.insert(patch.numberOfObjects.end(), size_t(samples * samples), countPerSlot[slot]);
        }
        d.patches = {patch};
        return d;
    }
    // Loading alone is not enough for these tests: they read the prototype meshes and the atlas
    // straight after this call, and those are never stored but built by the refresh on awake.
    static TerrainData& Awake(const TerrainDataDescription& d)
    {
        TerrainData* asset = LoadTerrainData(d);
        asset->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *asset;
    }

    // As a member it is built before the fixture's constructor body and destroyed after its
    // destructor body, so the classes stay registered for as long as the fixture creates or
    // destroys objects.
    ObjectModelEnvironment m_Environment{&RegisterDetailTestClasses};
};

// Pins the four state words that seed 0 produces. They form a chain in which each word is the one
// before times 1812433253 plus 1, in 32 bits: 0 gives 1, and 1 gives 0x6C078966.
TEST_F(DetailDatabaseTest, ThePlacementGeneratorStartsSeededWithZero)
{
    TerrainData& asset = *CreateObject<TerrainData>(kMemTerrain);
    const Rand& random = asset.GetDetailDatabase().GetRandom();
    EXPECT_EQ(random.x, 0u);
    EXPECT_EQ(random.y, 1u);
    EXPECT_EQ(random.z, 0x6C078966u);
    EXPECT_EQ(random.w, 0x714ACB3Fu);
}

TEST_F(DetailDatabaseTest, ATexturePrototypeIsAQuadWhateverItsGameObjectField)
{
    Kolvi::GameObject& unrelated = CreateGameObject("Unrelated", {"Transform"});
    // The count is 0, so the patch itself draws nothing; the prototype's mesh is built all the
    // same, because it depends on the layer and not on the counts.
    TerrainData& asset = Awake(OnePatch(1, {TextureLayer(kDetailBillboard, &unrelated)}, {0}));
    const DetailPrototype& prototype = asset.GetDetailDatabase().GetDetailPrototypes()[0];
    ASSERT_EQ(prototype.vertices.size(), 4u);
    EXPECT_EQ(prototype.vertices[1], Vector3f(-0.5f, 1.0f, 0.0f));
    // Corners 0 and 3 are the bottom of the quad and 1 and 2 the top. The alpha of 0 below and 255
    // above tells the two ends of a blade apart, and the grey darkens its foot.
    EXPECT_EQ(prototype.colors[0], ColorRGBA32(160, 160, 160, 0));
    EXPECT_EQ(prototype.colors[3], ColorRGBA32(160, 160, 160, 0));
    EXPECT_EQ(prototype.colors[1], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(prototype.colors[2], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(std::vector<uint16_t>(prototype.triangles.begin(), prototype.triangles.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(prototype.normals[2], Vector3f(0.0f, 1.0f, 0.0f));
    // Its texture is the only one in the atlas: its uvs span all of it.
    Texture2D* atlas = asset.GetDetailDatabase().GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetHideFlags(), 61u);
    EXPECT_EQ(prototype.uvs[2], Vector2f(1.0f, 1.0f));
    EXPECT_EQ(prototype.uvs[0], Vector2f(0.0f, 0.0f));
}

// A teardown that destroys every object may reach the atlas before its data: the data then
// neither destroys it again nor draws with it, and makes a new one when it refreshes.
TEST_F(DetailDatabaseTest, AnAtlasDestroyedBeforeItsDataIsNotDestroyedAgain)
{
    TerrainData& asset = Awake(OnePatch(1, {TextureLayer(kDetailBillboard)}, {0}));
    DetailDatabase& details = asset.GetDetailDatabase();
    Texture2D* atlas = details.GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    const int32_t atlasId = atlas->GetInstanceID();
    Object::DestroySingle(atlas);
    // The database refers to the atlas through a PPtr, which finds nothing once the object is
    // destroyed, so the getter gives null and not a dangling pointer.
    EXPECT_EQ(details.GetAtlasTexture(), nullptr);
    details.RefreshPrototypes();
    ASSERT_NE(details.GetAtlasTexture(), nullptr);
    // A different instance ID proves that the refresh made a new object.
    EXPECT_NE(details.GetAtlasTexture()->GetInstanceID(), atlasId);
    EXPECT_EQ(details.GetAtlasTexture()->GetHideFlags(), 61u);
    // Destroying the data after its atlas is what crashed.
    Object::DestroySingle(details.GetAtlasTexture());
    // Destroyed here and not left to the fixture, so that the data's own teardown runs at a point
    // where its atlas is known to be gone.
    Object::DestroySingle(&asset);
}

// The two layers differ only in their number of materials, so the second is the control: it shows
// that the refusal comes from the second material and that one refused layer does not stop the
// next from being set up.
TEST_F(DetailDatabaseTest, AMeshPrototypeWithTwoMaterialsGetsNoMesh)
{
    TerrainData& asset = Awake(OnePatch(1, {MeshLayer(kDetailMeshLit, 5, 2), MeshLayer(kDetailMeshLit, 5, 1)}, {1, 1}));
    const dynamic_array<DetailPrototype>& prototypes = asset.GetDetailDatabase().GetDetailPrototypes();
    EXPECT_TRUE(prototypes[0].vertices.empty());
    EXPECT_TRUE(prototypes[0].triangles.empty());
    ASSERT_EQ(prototypes[1].vertices.size(), 5u);
    EXPECT_EQ(prototypes[1].colors[4], ColorRGBA32(255, 255, 255, 255)) << "no colours: white";
    EXPECT_EQ(prototypes[1].normals[4], Vector3f(0.0f, 1.0f, 0.0f)) << "no normals: up";
    // Without a texture of its own its uvs collapse to the atlas origin.
    EXPECT_EQ(prototypes[1].uvs[0], Vector2f(0.0f, 0.0f));
}

TEST_F(DetailDatabaseTest, TheDitherDecidesWhichSamplesOfCountOneHoldAnObject)
{
    // With 8 x 8 samples of count 1 each sample meets its own dither value, which makes the number
    // of objects at a density predictable from the table.
    TerrainData& asset = Awake(OnePatch(8, {TextureLayer(kDetailBillboard)}, {1}));
    DetailDatabase& details = asset.GetDetailDatabase();
    int32_t above = 0;
    for (const auto& column : kDitherTable)
        for (const uint8_t value : column)
            above += value > 32 ? 1 : 0;
    // At density 1 all 64 samples keep their object, giving 256 vertices and 384 indices. At 0.5
    // the samples with a value above 32 keep theirs, giving 128 vertices and 192 indices.
    const struct
    {
        float density;
        int32_t objects;
    } cases[] = {{1.0f, 64}, {0.5f, above}};
    for (const auto& c : cases)
    {
        Mesh* mesh = details.BuildPatchMesh(0, 0, asset.GetHeightmap().GetSize(), kDetailBillboard, c.density);
        ASSERT_NE(mesh, nullptr) << c.density;
        EXPECT_EQ(mesh->GetVertexCount(), uint32_t(4 * c.objects)) << c.density;
        EXPECT_EQ(mesh->GetHideFlags(), 61u);
        std::vector<uint32_t> indices;
        mesh->GetTriangles(indices);
        EXPECT_EQ(indices.size(), size_t(6 * c.objects)) << c.density;
        Object::DestroySingle(mesh);
    }
    // Checks the table itself: a mistyped entry could shift the expectation along with the sum
    // above, and this fixed number would show it.
    EXPECT_EQ(above, 32);
}

TEST_F(DetailDatabaseTest, NothingToDrawBuildsNoMeshAndLeavesTheGenerator)
{
    // Layer 0 is present with only zero counts and layer 1 has objects, so the three calls below
    // fail for three different reasons. The grid is one patch wide, which puts x = 1 outside it.
    TerrainData& asset = Awake(OnePatch(4, {TextureLayer(kDetailBillboard), TextureLayer(kDetailMeshGrass)}, {0, 3}));
    DetailDatabase& details = asset.GetDetailDatabase();
    const Vector3f size = asset.GetHeightmap().GetSize();
    EXPECT_EQ(details.BuildPatchMesh(0, 0, size, kDetailBillboard, 1.0f), nullptr) << "all its counts are 0";
    EXPECT_EQ(details.BuildPatchMesh(0, 0, size, kDetailMeshLit, 1.0f), nullptr) << "no layer of that mode";
    EXPECT_EQ(details.BuildPatchMesh(1, 0, size, kDetailMeshGrass, 1.0f), nullptr) << "no such patch";
    // These are still the words of seed 0: the calls returned before any sample seeded the
    // generator.
    EXPECT_EQ(details.GetRandom().x, 0u);
    EXPECT_EQ(details.GetRandom().w, 0x714ACB3Fu);
}

TEST_F(DetailDatabaseTest, APatchBuildsTheSameMeshEveryTime)
{
    // A quad layer and a mesh layer share the render mode, so both ways of making a prototype go
    // into the one mesh being compared.
    TerrainData& asset =
        Awake(OnePatch(4, {TextureLayer(kDetailMeshGrass), MeshLayer(kDetailMeshGrass, 6, 1)}, {3, 2}));
    DetailDatabase& details = asset.GetDetailDatabase();
    const Vector3f size = asset.GetHeightmap().GetSize();
    Mesh* first = details.BuildPatchMesh(0, 0, size, kDetailMeshGrass, 0.8f);
    // Another build in between changes nothing: every sample seeds the generator.
    Object::DestroySingle(details.BuildPatchMesh(0, 0, size, kDetailMeshGrass, 0.3f));
    Mesh* second = details.BuildPatchMesh(0, 0, size, kDetailMeshGrass, 0.8f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const uint32_t count = first->GetVertexCount();
    ASSERT_GT(count, 0u);
    // Must be an ASSERT: the buffers below are sized by the first mesh's count, and a larger
    // second mesh would write past them.
    ASSERT_EQ(second->GetVertexCount(), count);
    std::vector<Vector3f> a(count), b(count);
    first->GetVertices(a.data());
    second->GetVertices(b.data());
    EXPECT_EQ(a, b);
    first->GetNormals(a.data());
    second->GetNormals(b.data());
    EXPECT_EQ(a, b);
    std::vector<ColorRGBA32> ca(count), cb(count);
    first->GetColors32(ca.data());
    second->GetColors32(cb.data());
    EXPECT_EQ(ca, cb);
    // The second uv channel holds two floats per vertex, the object's place on the terrain.
    std::vector<float> ua(2 * count), ub(2 * count);
    first->GetUVs(1, ua.data(), 2);
    second->GetUVs(1, ub.data(), 2);
    EXPECT_EQ(ua, ub);
    std::vector<uint32_t> ia, ib;
    first->GetTriangles(ia);
    second->GetTriangles(ib);
    EXPECT_EQ(ia, ib);
}

TEST_F(DetailDatabaseTest, BillboardsSitOnTheTerrainWithTheirCornersInTheTangents)
{
    TerrainDetailPrototypeDescription layer = TextureLayer(kDetailBillboard);
    // The ranges are chosen so that the size follows simply from the noise: the width is 1 to 3
    // and the height 2 to 4.
    layer.minWidth = 1.0f;
    layer.maxWidth = 3.0f;
    layer.minHeight = 2.0f;
    layer.maxHeight = 4.0f;
    TerrainData& asset = Awake(OnePatch(2, {layer}, {1}));
    const Heightmap& heightmap = asset.GetHeightmap();
    Mesh* mesh = asset.GetDetailDatabase().BuildPatchMesh(0, 0, heightmap.GetSize(), kDetailBillboard, 1.0f);
    ASSERT_NE(mesh, nullptr);
    // 2 x 2 samples with one object each and 4 vertices per object.
    ASSERT_EQ(mesh->GetVertexCount(), 16u);
    std::vector<Vector3f> positions(16);
    std::vector<Vector4f> tangents(16);
    std::vector<float> placements(32);
    std::vector<ColorRGBA32> colors(16);
    mesh->GetVertices(positions.data());
    mesh->GetTangents(tangents.data());
    mesh->GetUVs(1, placements.data(), 2);
    mesh->GetColors32(colors.data());
    const DetailPrototype& prototype = asset.GetDetailDatabase().GetDetailPrototypes()[0];
    for (size_t object = 0; object < 4; ++object)
    {
        const Vector3f base = positions[4 * object];
        // The place is a fraction of the terrain, the same for an object's 4 vertices, so 8 floats
        // separate two objects. A place of (0.7, 0.2) falls in column 1 and row 0, which is cell 1
        // and must be object 1.
        const float u = placements[8 * object];
        const float v = placements[8 * object + 1];
        // Each object lies in its own sample cell, on the terrain.
        EXPECT_EQ(int32_t(u * 2.0f) + 2 * int32_t(v * 2.0f), int32_t(object)) << object;
        EXPECT_FLOAT_EQ(base.x, u * 32.0f);
        EXPECT_FLOAT_EQ(base.y, heightmap.GetInterpolatedHeight(u, v));
        // The noise is taken at the object's position times the layer's spread, and the one value
        // drives width, height and colour alike. At 0.5 the width is 2, so half of it is 1, and
        // the height is 3.
        const float healthy = PerlinNoise::NoiseNormalized(base.x * 0.3f, base.z * 0.3f);
        const float halfWidth = 0.5f + healthy;
        const float height = 2.0f + 2.0f * healthy;
        // All four vertices sit on the object's base point; the tangents carry the offsets of the
        // corners instead.
        for (size_t corner = 0; corner < 4; ++corner)
            EXPECT_EQ(positions[4 * object + corner], base);
        EXPECT_FLOAT_EQ(tangents[4 * object + 1].x, -halfWidth);
        EXPECT_FLOAT_EQ(tangents[4 * object + 1].y, height);
        EXPECT_FLOAT_EQ(tangents[4 * object + 3].x, halfWidth);
        EXPECT_EQ(tangents[4 * object + 3].y, 0.0f);
        // Top corners take the object's colour, bottom ones its scaled grey with alpha 0.
        const ColorRGBAf blend(prototype.healthyColor.r * healthy + prototype.dryColor.r * (1.0f - healthy),
                               prototype.healthyColor.g * healthy + prototype.dryColor.g * (1.0f - healthy),
                               prototype.healthyColor.b * healthy + prototype.dryColor.b * (1.0f - healthy), 1.0f);
        const ColorRGBA32 tint = ToColor32(blend);
        // The prototype's white top corner multiplies the tint by 255 in 8-bit steps, which leaves
        // it as it was: a tint of 200 gives 201 * 255 >> 8 = 200.
        EXPECT_EQ(colors[4 * object + 1].g, uint8_t(((tint.g + 1) * 255) >> 8)) << object;
        EXPECT_EQ(colors[4 * object].a, 0) << object;
    }
    // The box makes room for the quads the vertex shader opens.
    EXPECT_GE(mesh->GetLocalAABB().GetMax().y, 2.0f);
}

TEST_F(DetailDatabaseTest, MoreThan65000VerticesInAPatchAreCutWithAWarning)
{
    // 64 samples of 255 objects make 16,320 quads, or 65,280 vertices. The limit leaves room for
    // 16,250 quads, which fill the 65,000 exactly.
    TerrainData& asset = Awake(OnePatch(8, {TextureLayer(kDetailMeshGrass)}, {255}));
    // Begins after the asset is awake, so only the messages of the build are counted.
    LogCapture capture;
    Mesh* mesh = asset.GetDetailDatabase().BuildPatchMesh(0, 0, asset.GetHeightmap().GetSize(), kDetailMeshGrass, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetVertexCount(), 65000u);
    ASSERT_EQ(capture.GetMessages().size(), 1u);
    EXPECT_EQ(capture.GetMessages()[0].message,
              "The combined number of detail object vertices in one single patch is exceeding the limit (65k). Try "
              "decreasing detail density or detail resolution per patch.");
    EXPECT_EQ(capture.GetMessages()[0].type, kLogTypeWarning);
}

TEST_F(DetailDatabaseTest, GenerationNeverWritesPastWhatTheCountReserved)
{
    // The count lets the 1,000-vertex layer fill the patch (65 objects) and leaves the quads
    // none; generating, the big layer places only half as many, which would leave room for the
    // quads' 127 objects and their indices beyond the reservation. The counts are the cap.
    TerrainData& asset =
        Awake(OnePatch(1, {MeshLayer(kDetailMeshGrass, 1000, 1), TextureLayer(kDetailMeshGrass)}, {255, 255}));
    LogCapture capture;
    Mesh* mesh = asset.GetDetailDatabase().BuildPatchMesh(0, 0, asset.GetHeightmap().GetSize(), kDetailMeshGrass, 0.5f);
    ASSERT_NE(mesh, nullptr);
    // Half of the 65 reserved objects, rounded down, is 32, each with 1,000 vertices and one
    // triangle: 32,000 vertices and 96 indices, with nothing from the quads.
    EXPECT_EQ(mesh->GetVertexCount(), 32000u);
    std::vector<uint32_t> indices;
    mesh->GetTriangles(indices);
    EXPECT_EQ(indices.size(), 96u);
    for (const uint32_t index : indices)
        ASSERT_LT(index, 32000u);
    // At density 0.5 the first layer asks for about 127,000 vertices and the second finds no room
    // left; this single build is expected to warn twice.
    EXPECT_EQ(capture.CountMessage("The combined number of detail object vertices in one single patch is exceeding "
                                   "the limit (65k). Try decreasing detail density or detail resolution per patch."),
              2u);
}
} // namespace
