// The tree renderer of one terrain for one camera: which prototypes give it work, the renderers it
// makes for level-of-detail trees, and how single mesh trees are split by distance between full
// meshes, fading meshes and billboards, on the OpenGL ES device over Mesa.
#include "Runtime/Terrain/TreeRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Shaders/ShaderLang/GLESSquareDrawing.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeImposterAtlas.h"
#include "Runtime/Terrain/TreeImposterAtlasTestSupport.h"
#include "Runtime/Terrain/TreeTestSupport.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// A flat terrain 160 wide; the camera stands at (80, 1.7, 10) looking along +z.
constexpr float kSpacing = 10.0f;
// Has to agree with the terrain that a spacing of kSpacing gives, because TreeAt divides world
// positions by it; a tree asked for 15 ahead is later checked at world z 25.
constexpr float kTerrainSize = 16.0f * kSpacing;
// The height of 1.7 plays no part in the mesh and billboard split, which goes by XZ distance. With
// z at 10, a tree at distance d stands at z = 10 + d, so distances up to 150 stay on the terrain.
const Vector3f kCameraPosition(80.0f, 1.7f, 10.0f);

// Handed to the suite as a template argument. PlayerSettings is among the classes because the
// colour space test creates one.
void RegisterTreeRendererClasses(ClassRegistry& registry)
{
    RegisterImposterAtlasClasses(registry);
    RegisterLODGroupClass(registry);
    RegisterLightingClasses(registry);
    RegisterClassCallbacksOf<PlayerSettings>(registry);
}

// A tree at world (x, z) of the flat terrain.
TerrainTreeInstanceDescription TreeAt(float x, float z, float widthScale = 1.0f, int32_t prototype = 0)
{
    // Instance positions are stored as fractions of the terrain: world (80, 30) becomes (0.5, 0,
    // 0.1875). A width scale of 0 makes an instance that the renderer is expected to skip.
    TerrainTreeInstanceDescription tree;
    tree.position = {x / kTerrainSize, 0.0f, z / kTerrainSize};
    tree.widthScale = widthScale;
    tree.index = prototype;
    return tree;
}

// A tree straight ahead of the camera at the XZ distance.
TerrainTreeInstanceDescription TreeAhead(float distance)
{
    // The x of the camera is kept, so the XZ distance is exactly the argument: 52 puts the tree at
    // z 62. A negative distance puts it behind the camera.
    return TreeAt(kCameraPosition.x, kCameraPosition.z + distance);
}

// A test builds its renderer with SingleMeshRenderer, calls Draw one or more times, then reads the
// result through the helpers. These look at the state left by the latest draw, so they say nothing
// useful before the first one.
class TreeRendererTest : public ImposterAtlasSuite<&RegisterTreeRendererClasses>
{
protected:
    void SetUp() override
    {
        ImposterAtlasSuite::SetUp();
        // The viewer comes from the base set-up, so it can be placed only after that has run.
        m_Viewer->GetGameObject().QueryComponent<Transform>()->SetPosition(kCameraPosition);
    }
    void TearDown() override
    {
        // The renderer holds a plain pointer to the tree database and owns a material, meshes and
        // an atlas, so its destructor runs before the suite takes its own objects down.
        m_Renderer.reset();
        ImposterAtlasSuite::TearDown();
    }

    // Loads the instances with one prototype and builds the renderer over them. The assignment
    // destroys a previous renderer only after the new one is constructed, so a test that calls
    // this in a loop resets m_Renderer and destroys the old terrain data first.
    TreeRenderer& SingleMeshRenderer(const std::vector<TerrainTreeInstanceDescription>& instances)
    {
        // The shader has to be there before the renderer is constructed, since the billboard
        // material exists before any draw. It is added once per test, however many renderers the
        // test builds.
        if (!m_BillboardShader && m_WithBillboardShader)
            m_BillboardShader = m_Shaders.AddShader("Hidden/TerrainEngine/BillboardTree",
                                                    "Properties { _MainTex (\"T\", 2D) = \"white\" {} }");
        m_Database = &m_Trees->Load({1.0f}, instances, 0, kSpacing);
        m_Renderer = std::make_unique<TreeRenderer>(*m_Database, Vector3f::zero);
        return *m_Renderer;
    }
    // Tree distance T, billboard distance B, cross-fade length C.
    void Draw(float treeDistance, float billboardDistance, float crossFade, std::span<Light* const> lights = {},
              int32_t maximumFullCount = 1000)
    {
        // The layer is fixed at 0; a test that needs another layer calls the renderer directly.
        m_Renderer->Draw(*m_Viewer, lights, maximumFullCount, 0, treeDistance, billboardDistance, crossFade);
    }
    bool IsNear(int32_t instance) const
    {
        // The list holds instance indices, in the order the instances were given to the loader,
        // for trees drawn as full or fading meshes.
        const dynamic_array<int32_t>& near = m_Renderer->GetNearInstances();
        return std::find(near.begin(), near.end(), instance) != near.end();
    }
    bool IsNearBillboard(int32_t instance) const
    {
        const dynamic_array<int32_t>& near = m_Renderer->GetNearBillboards();
        return std::find(near.begin(), near.end(), instance) != near.end();
    }
    float SquashAmount(int32_t instance) const
    {
        // The instance must have a single mesh renderer, as the pointer is used unchecked. A
        // missing sheet or property gives -1, which no expected squash amount equals, so the
        // comparison fails instead of the test crashing.
        const ShaderPropertySheet* sheet = m_Renderer->GetSingleMeshRenderer(size_t(instance))->GetCustomProperties();
        const int32_t offset = sheet ? sheet->FindFloat(PropertyNameToId("_SquashAmount")) : -1;
        return offset >= 0 ? sheet->GetFloat(offset) : -1.0f;
    }

    // Owned by the terrain data, not by the fixture: it dangles once that data is destroyed, and
    // stays null in tests that load their terrain without SingleMeshRenderer.
    TreeDatabase* m_Database = nullptr;
    std::unique_ptr<TreeRenderer> m_Renderer;
    // To be cleared before SingleMeshRenderer is called; afterwards the material has already been
    // made.
    bool m_WithBillboardShader = true;
    Shader* m_BillboardShader = nullptr;
};

TEST_F(TreeRendererTest, ATerrainWithoutUsablePrototypesGetsAnInertRenderer)
{
    TerrainDataDescription d;
    SetTerrainHeights(d, 0, [](int32_t, int32_t) { return int16_t(0); });
    // A prefab without a renderer cannot be a tree.
    d.treePrototypes.push_back({{CreateGameObject("Rock", {"Transform"}).GetInstanceID(), 0}, 1.0f});
    // An instance 20 ahead of the camera, well inside the mesh distance used below, so an empty
    // result comes from the prototype and not from an empty terrain.
    d.treeInstances = {TreeAt(80, 30)};
    TreeDatabase& trees = LoadTerrainData(d)->GetTreeDatabase();
    // The prototype's kind is settled before the renderer is constructed, because the renderer
    // becomes inert when no prototype is a usable kind.
    trees.RefreshPrototypes();
    ASSERT_EQ(trees.GetPrototypes()[0].kind, kTreeNotUsable);

    m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f::zero);
    EXPECT_TRUE(m_Renderer->IsInert());
    EXPECT_EQ(m_Renderer->GetBillboardMaterial(), nullptr);
    EXPECT_EQ(m_Renderer->GetAtlas(), nullptr);
    // An inert renderer has no database, atlas or material, so drawing with it and collecting its
    // nodes must both return without touching them.
    Draw(5000, 50, 5);
    dynamic_array<SceneNode> nodes(kMemTerrain);
    dynamic_array<AABB> bounds(kMemTerrain);
    m_Renderer->AppendRenderNodes(nodes, bounds);
    EXPECT_TRUE(nodes.empty());
    EXPECT_TRUE(m_Renderer->GetNearInstances().empty());
    EXPECT_EQ(m_Viewer->GetIntermediateRenderers().GetCount(), 0u) << "nothing drawn";
}

TEST_F(TreeRendererTest, TheBillboardMaterialSamplesTheAtlas)
{
    SingleMeshRenderer({TreeAhead(20)});
    ASSERT_FALSE(m_Renderer->IsInert());
    Material* material = m_Renderer->GetBillboardMaterial();
    ASSERT_NE(material, nullptr);
    // The billboard meshes are expected to carry the same flags; the teardown test recognises
    // leftover meshes by them.
    EXPECT_EQ(material->GetHideFlags(), kTerrainHideFlags);
    EXPECT_EQ(material->GetShader(), m_BillboardShader);
    ASSERT_NE(m_Renderer->GetAtlas(), nullptr);
    // Checked before any draw: the constructor already binds the atlas texture to the material.
    EXPECT_EQ(material->GetTexture(PropertyNameToId("_MainTex")),
              reinterpret_cast<Object*>(m_Renderer->GetAtlas()->GetTexture()));
}

TEST_F(TreeRendererTest, BillboardsFollowTheAtlasIntoItsMipMappedTextureAfterSixteenStillFrames)
{
    // With billboards from 50 and a fade of 5, the first tree is a billboard and the second a full
    // mesh.
    SingleMeshRenderer({TreeAhead(60), TreeAhead(5)});
    const int32_t mainTexture = PropertyNameToId("_MainTex");
    Material& material = *m_Renderer->GetBillboardMaterial();
    TreeImposterAtlas& atlas = *m_Renderer->GetAtlas();
    Draw(5000, 50, 5);
    // A turned camera makes the atlas render its pictures again. This starts the count of still
    // frames afresh, so the draw after it is the reference for everything below.
    ImposterTrees::Look(*m_Viewer, 0.0f, 5.0f);
    Draw(5000, 50, 5);
    Object* moving = material.GetTexture(mainTexture);
    EXPECT_EQ(moving, reinterpret_cast<Object*>(atlas.GetTexture())) << "the turn's picture";
    // Taken after the turn's own render, so the loop has to leave it unchanged and the draw after
    // the loop has to raise it by exactly one.
    const int32_t renders = atlas.GetRenderCount();
    for (int32_t frame = 0; frame < TreeImposterAtlas::kStillUpdatesBeforeMipMaps; ++frame)
        Draw(5000, 50, 5);
    EXPECT_EQ(atlas.GetRenderCount(), renders) << "nothing rendered while still";
    EXPECT_EQ(material.GetTexture(mainTexture), moving);
    // One draw past the still limit. The atlas moves to a different texture object, so the
    // material must be bound again during the draw; otherwise it would go on sampling the picture
    // made while moving.
    Draw(5000, 50, 5);
    EXPECT_EQ(atlas.GetRenderCount(), renders + 1) << "the mip-mapped copy";
    EXPECT_NE(material.GetTexture(mainTexture), moving);
    EXPECT_EQ(material.GetTexture(mainTexture), reinterpret_cast<Object*>(atlas.GetTexture()));
}

TEST_F(TreeRendererTest, BillboardPropertiesCarryTheAtlasCameraAndTheTreeDistance)
{
    SingleMeshRenderer({TreeAhead(60)});
    ImposterTrees::Look(*m_Viewer, 30.0f, 0.0f);
    // The tree distance of 400 is unlike the 5000 used elsewhere, so its square can be recognised
    // in the distances vector.
    Draw(400, 50, 5);
    const ShaderPropertySheet& sheet = m_Renderer->GetBillboardProperties();
    // Uses EXPECT because ASSERT returns without a value and cannot be used in a lambda that
    // returns one. A missing property is reported by name and read as a zero vector, so the checks
    // that follow still run.
    auto vector = [&](const char* name) {
        const int32_t offset = sheet.FindVector(PropertyNameToId(name));
        EXPECT_GE(offset, 0) << name;
        return offset >= 0 ? sheet.GetVector(offset) : ShaderVector4{};
    };
    // Read after the draw, which brings the atlas up to date for the camera's turn; values taken
    // earlier would belong to the old direction.
    const TreeImposterAtlas::BillboardParams params = m_Renderer->GetAtlas()->GetBillboardParams();
    const Matrix4x4f& camera = m_Renderer->GetAtlas()->GetCameraMatrix();
    const ShaderVector4 up = vector("_TreeBillboardCameraUp");
    // One element is compared per axis: y of up, x of right and z of front, each from the diagonal
    // of the atlas camera's matrix.
    EXPECT_FLOAT_EQ(up.y, camera.Get(1, 1));
    // The spare w components carry the atlas's two billboard parameters: b travels with the up
    // vector and a with the camera position.
    EXPECT_FLOAT_EQ(up.w, params.b);
    EXPECT_FLOAT_EQ(vector("_TreeBillboardCameraRight").x, camera.Get(0, 0));
    EXPECT_FLOAT_EQ(vector("_TreeBillboardCameraFront").z, camera.Get(2, 2));
    const ShaderVector4 position = vector("_TreeBillboardCameraPos");
    EXPECT_FLOAT_EQ(position.x, kCameraPosition.x);
    EXPECT_FLOAT_EQ(position.z, kCameraPosition.z);
    EXPECT_FLOAT_EQ(position.w, params.a);
    // The distance is passed squared: 400 gives 160000.
    EXPECT_FLOAT_EQ(vector("_TreeBillboardDistances").x, 400.0f * 400.0f);
}

TEST_F(TreeRendererTest, SingleMeshTreesSplitByDistanceBetweenMeshesAndBillboards)
{
    struct Case
    {
        const char* name;
        // A cross-fade of -1 switches the band off, so trees change from mesh to billboard at the
        // billboard distance itself.
        float treeDistance, billboardDistance, crossFade;
        float distance;
        bool mesh;
        bool billboard;
        // The fade of a mesh tree, -1 when it is none.
        float fade;
    };
    // The band runs from the billboard distance to that plus the cross-fade, 50 to 55. When the
    // billboard distance lies beyond the tree distance, as with 100 against 60, there are neither
    // billboards nor a fade: a tree at 58 is a full mesh and one at 61 is not drawn.
    const Case cases[] = {
        // Start 50, fade 5: x = (55 - 52) / 5 = 0.6, s = 3x^2 - 2x^3.
        {"inside the fade band", 5000, 50, 5, 52, true, false, 0.648f},
        {"before the band", 5000, 50, 5, 20, true, false, 1.0f},
        {"past the band", 5000, 50, 5, 56, false, true, -1},
        {"no fade: full mesh up to the start", 5000, 50, -1, 49.5f, true, false, 1.0f},
        {"no fade: a billboard from the start", 5000, 50, -1, 50.5f, false, true, -1},
        {"billboards beyond the trees: meshes to the end", 60, 100, 5, 58, true, false, 1.0f},
        {"billboards beyond the trees: nothing past them", 60, 100, 5, 61, false, false, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Instance 0 is the tree under test; instance 1, at 5, is a control that must be a mesh in
        // every case.
        SingleMeshRenderer({TreeAhead(c.distance), TreeAhead(5)});
        Draw(c.treeDistance, c.billboardDistance, c.crossFade);
        EXPECT_EQ(IsNear(0), c.mesh);
        EXPECT_EQ(IsNearBillboard(0), c.billboard);
        EXPECT_TRUE(IsNear(1)) << "a close tree is always a mesh";
        if (c.mesh)
        {
            const float s = c.fade;
            // The fade is not used as it stands: it is remapped so that a tree flattens towards 4
            // percent and not to zero. A fade of 0.648 gives 0.648 + 0.352 * 0.04 = 0.66208, and a
            // fade of 1 stays 1.
            EXPECT_NEAR(SquashAmount(0), s + (1.0f - s) * 0.04f, 1e-4f);
            // A fading tree stops casting shadows as soon as its fade drops below 1, so the tree
            // at 52 casts none while the one at 49.5 still does.
            EXPECT_EQ(m_Renderer->GetSingleMeshRenderer(0)->m_CastShadows, s >= 1.0f ? 1 : 0)
                << "only full trees cast shadows";
        }
        // The near billboard mesh is absent, not merely empty, when the draw put no tree among the
        // near billboards.
        EXPECT_EQ(m_Renderer->GetNearBillboardMesh() != nullptr, c.billboard);
        // The renderer points into the terrain data, so it ends before the data does. The next
        // case then starts with neither.
        m_Renderer.reset();
        TerrainData::DestroyAll();
    }
}

TEST_F(TreeRendererTest, WithoutRenderTexturesTreesEndAtTheBillboardDistance)
{
    // One tree before the band, one inside it and one past it. With render textures these would be
    // a full mesh, a fading mesh and a billboard.
    SingleMeshRenderer({TreeAhead(45), TreeAhead(52), TreeAhead(56)});
    // Switched off after the renderer and its atlas were made, so the draw has to notice the
    // change and replace the atlas. Without an atlas there is no picture to fade into, so the
    // trees from 50 on are left out.
    GetGraphicsCaps().hasRenderToTexture = false;
    Draw(5000, 50, 5);
    EXPECT_FALSE(m_Renderer->GetAtlas()->IsSupported()) << "made again for the device";
    EXPECT_TRUE(IsNear(0));
    EXPECT_NEAR(SquashAmount(0), 1.0f, 1e-6f) << "no fade band";
    EXPECT_FALSE(IsNear(1));
    EXPECT_FALSE(IsNear(2));
    EXPECT_TRUE(m_Renderer->GetNearBillboards().empty());
    EXPECT_TRUE(m_Renderer->GetBillboardLeaves().empty());
}

TEST_F(TreeRendererTest, NearBillboardsAreDrawnFarthestFirst)
{
    // The distances are out of order on purpose: sorting 70, 60 and 80 from the far end gives
    // instances 2, 0, 1, which neither the given order nor its reverse would.
    SingleMeshRenderer({TreeAhead(70), TreeAhead(60), TreeAhead(80), TreeAhead(5)});
    Draw(5000, 50, 5);
    const dynamic_array<int32_t>& billboards = m_Renderer->GetNearBillboards();
    ASSERT_EQ(billboards.size(), 3u);
    EXPECT_EQ(billboards[0], 2);
    EXPECT_EQ(billboards[1], 0);
    EXPECT_EQ(billboards[2], 1);
    std::vector<uint32_t> indices;
    m_Renderer->GetNearBillboardMesh()->GetIndices(indices, 0);
    // Each quad is two triangles sharing the edge between corners 1 and 2. The indices simply
    // count up because the vertices themselves were written in sorted order. A leaf's batch does
    // the opposite: it keeps its vertices in place and reorders the indices.
    EXPECT_EQ(indices, (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7, 8, 9, 10, 10, 9, 11}));
}

// More trees than a leaf holds: a near cluster ahead and a far one 100 beyond the camera.
class TreeRendererLeavesTest : public TreeRendererTest
{
protected:
    // Makes 2 + 249 + 250 = 501 trees, one more than kLeafInstanceLimit, so the root must split.
    // The near cluster covers x 75 to 84 and z 30 to 42, all within 50 of the camera. The far one
    // covers x 70 to 89 and z 110 to 122, with twelve full rows of 20 and a last row of 10. Tests
    // depend on these numbers and on the order of the trees.
    std::vector<TerrainTreeInstanceDescription> TwoClusters()
    {
        // Instances 0 and 1 are the two trees around the fade band, at z 62 and 66. They come
        // first so that tests can name them by index.
        std::vector<TerrainTreeInstanceDescription> trees = {TreeAhead(52), TreeAhead(56)};
        for (int32_t i = 0; i < 249; ++i)
            trees.push_back(TreeAt(75.0f + float(i % 10), 30.0f + float(i / 10) * 0.5f));
        for (int32_t i = 0; i < 250; ++i)
        {
            trees.push_back(TreeAt(70.0f + float(i % 20), 110.0f + float(i / 20)));
            // Every channel differs, so a swapped or wrongly converted one shows. The whole far
            // cluster shares the colour, which makes any corner of its batch as good as the first.
            trees.back().color = {128, 64, 255, 200};
        }
        return trees;
    }
};

// The colour of the far leaf's first billboard corner.
ColorRGBA32 FirstCornerColor(const TreeRenderer& trees)
{
    // Needs a draw that left at least one leaf drawn as billboards; the list is indexed unchecked.
    const Mesh& mesh = *trees.GetBillboardLeaves()[0]->billboardMesh.Dereference();
    // GetColors32 writes one entry per vertex, so the buffer is sized to the vertex count
    // beforehand.
    std::vector<ColorRGBA32> colors(mesh.GetVertexCount());
    mesh.GetColors32(colors.data());
    return colors[0];
}

TEST_F(TreeRendererLeavesTest, AColourSpaceChangeRebuildsTheBillboardsWithConvertedColours)
{
    SetPlayerGraphicsQueries({nullptr, [] { return true; }});
    PlayerSettings& settings = *CreateObject<PlayerSettings>(kMemBaseObject);
    settings.Reset();
    // Installed before the renderer is built, so that the renderer starts out with the colour
    // space of these settings, which is gamma after the reset.
    SetManagerAt(kPlayerSettingsSlot, &settings);

    SingleMeshRenderer(TwoClusters());
    Draw(5000, 50, 5);
    EXPECT_EQ(FirstCornerColor(*m_Renderer), ColorRGBA32(128, 64, 255, 200)) << "gamma: as painted";

    // Changed between two draws of the same renderer. The leaf is drawn in consecutive frames and
    // would normally keep its batch, colours included, so the draw must compare the colour space
    // with the one it remembers and rebuild the meshes.
    settings.m_ActiveColorSpace = 1;
    Draw(5000, 50, 5);
    // By the usual sRGB curve 128 becomes about 55 and 64 about 13. Blue stays 255 because 1 maps
    // to 1, and alpha is not a colour, so it is left at 200.
    EXPECT_EQ(FirstCornerColor(*m_Renderer),
              ColorRGBA32(ColorChannelToByte(GammaToLinearSpace(128.0f / 255.0f)),
                          ColorChannelToByte(GammaToLinearSpace(64.0f / 255.0f)), 255, 200))
        << "linear: red, green and blue converted, alpha kept";

    settings.m_ActiveColorSpace = 0;
    Draw(5000, 50, 5);
    EXPECT_EQ(FirstCornerColor(*m_Renderer), ColorRGBA32(128, 64, 255, 200)) << "back in gamma";
    // The slot and the queries are global, so both are cleared; otherwise a later test would find
    // this test's settings object.
    SetManagerAt(kPlayerSettingsSlot, nullptr);
    SetPlayerGraphicsQueries({});
}

TEST_F(TreeRendererLeavesTest, AFarLeafIsOneBatchSortedBackToFront)
{
    SingleMeshRenderer(TwoClusters());
    const TreeInstanceNode* root = m_Renderer->GetInstanceTree();
    ASSERT_NE(root, nullptr);
    ASSERT_FALSE(root->IsLeaf()) << "501 trees split";
    // The trees spread over 92 units in z but only 19 in x, so the dividing plane faces along z.
    // Its positive side, the far cluster, therefore becomes the left child, which the sorting test
    // relies on.
    EXPECT_EQ(root->splitNormal, Vector3f(0, 0, 1));
    Draw(5000, 50, 5);

    EXPECT_TRUE(IsNear(0)) << "52: a fading mesh";
    EXPECT_NEAR(SquashAmount(0), 0.648f + 0.352f * 0.04f, 1e-4f);
    // The near leaf holds trees on both sides of the band, so its trees are sorted out one by one.
    // The far leaf begins 100 away, past the end of the band at 55, and is taken as a whole.
    EXPECT_TRUE(IsNearBillboard(1)) << "56 in a near leaf: a billboard of its own";
    const dynamic_array<TreeInstanceNode*>& leaves = m_Renderer->GetBillboardLeaves();
    ASSERT_EQ(leaves.size(), 1u);
    const TreeInstanceNode& far = *leaves[0];
    EXPECT_EQ(far.instances.size(), 250u);
    // State 1 means drawn in this frame; a following draw counts it down if the leaf is not drawn
    // again.
    EXPECT_EQ(far.billboardState, 1);
    // Camera x 80 lies between 70 and 89 and gives 1; camera z 10 lies before 110 and gives 6.
    EXPECT_EQ(far.currentSector, 7) << "the camera within the leaf's x range, before its z range";
    ASSERT_NE(far.billboardMesh.Dereference(), nullptr);
    EXPECT_EQ(far.billboardMesh->GetName(), std::string("tree billboard"));
    EXPECT_EQ(m_Viewer->GetIntermediateRenderers().GetCount(), 2u) << "the leaf's batch and the near billboards";

    // Sector 7 sorts by -z: the farthest row (z = 122) first, the nearest (z = 110) last.
    std::vector<uint32_t> indices;
    far.billboardMesh->GetIndices(indices, 0);
    // Six indices for each of the leaf's 250 quads.
    ASSERT_EQ(indices.size(), 250u * 6u);
    // Recovers a tree's row from its vertices: the index divided by 4 is the tree's place in the
    // leaf, and that divided by 20 is its row. Index 960 gives place 240, row 12 and z 122. This
    // holds because the leaf keeps its trees in the order TwoClusters lists them and only the
    // indices are sorted.
    auto zOfQuad = [&](size_t quad) {
        return 110.0f + float(indices[quad * 6] / 4 / 20);
    };
    // Trees of one row share their z, so neighbours may be equal and the order within a row is
    // left open.
    for (size_t quad = 1; quad < 250; ++quad)
        EXPECT_GE(zOfQuad(quad - 1), zOfQuad(quad)) << quad;
    EXPECT_EQ(zOfQuad(0), 122.0f);
}

TEST_F(TreeRendererLeavesTest, ALeafIsSortedAgainOnlyWhenTheCameraChangesSector)
{
    SingleMeshRenderer(TwoClusters());
    Draw(5000, 50, 5);
    // The one sort is that of the freshly made batch.
    EXPECT_EQ(m_Renderer->GetLeafSortCount(), 1);
    Mesh* mesh = m_Renderer->GetBillboardLeaves()[0]->billboardMesh.Dereference();
    // Every draw marks the leaf as drawn again, which keeps its mesh from being destroyed between
    // frames.
    for (int32_t frame = 0; frame < 3; ++frame)
        Draw(5000, 50, 5);
    EXPECT_EQ(m_Renderer->GetLeafSortCount(), 1) << "same sector";
    EXPECT_EQ(m_Renderer->GetBillboardLeaves()[0]->billboardMesh.Dereference(), mesh) << "the batch is kept";

    // Left of the leaf's x range: sector 6.
    m_Viewer->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(60.0f, 1.7f, 10.0f));
    // With x at 60, below the leaf's minimum of 70, the x part falls from 1 to 0 while the z part
    // stays 6. The new order needs one more sort but no new trees in the leaf.
    Draw(5000, 50, 5);
    ASSERT_EQ(m_Renderer->GetBillboardLeaves().size(), 1u);
    EXPECT_EQ(m_Renderer->GetBillboardLeaves()[0]->currentSector, 6);
    EXPECT_EQ(m_Renderer->GetLeafSortCount(), 2);

    // Trees end before the far leaf: its batch goes at the end of that frame.
    Draw(80, 50, 5);
    // The far leaf starts 100 away in z, beyond the tree distance of 80, so the visit does not
    // reach it. Its state goes from 1 to -1 at the start of the frame and, as nothing sets it
    // back, to 0 together with its mesh.
    EXPECT_TRUE(m_Renderer->GetBillboardLeaves().empty());
    // The far cluster is the left child, being on the positive side of the root's plane.
    EXPECT_EQ(m_Renderer->GetInstanceTree()->left->billboardMesh.Dereference(), nullptr);
    EXPECT_EQ(m_Renderer->GetInstanceTree()->left->billboardState, 0);
}

// A teardown that destroys every object in its own order (a scene unload, the fixtures) may take
// the renderer's billboard material and meshes, its atlas's camera and texture and the material
// copies before the data and the renderer end: those are not destroyed again, and what was left
// is still destroyed by its owner.
TEST_F(TreeRendererLeavesTest, ObjectsATeardownDestroyedFirstAreNotDestroyedAgain)
{
    SingleMeshRenderer(TwoClusters());
    Draw(5000, 50, 5);
    ASSERT_EQ(m_Renderer->GetBillboardLeaves().size(), 1u);
    ASSERT_NE(m_Renderer->GetNearBillboardMesh(), nullptr);
    ASSERT_NE(m_Renderer->GetBillboardMaterial(), nullptr);
    ASSERT_NE(m_Renderer->GetAtlas()->GetTexture(), nullptr);
    // Returns the live objects of one class as plain pointers. The list is a snapshot: it is asked
    // for again after the destruction below.
    auto liveOfClass = [](int32_t classID) {
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfClass(classID, objects, false);
        return std::vector<Object*>(objects.begin(), objects.end());
    };
    const std::vector<Object*> cameras = liveOfClass(Camera::kClassID);
    ASSERT_EQ(cameras.size(), 2u) << "the viewer and the atlas's camera";
    // Nothing hands out the atlas's camera, so it is found as the one of the two cameras that is
    // not the viewer.
    Camera& atlasCamera = *static_cast<Camera*>(cameras[0] == m_Viewer ? cameras[1] : cameras[0]);
    // A reference into the database, so it is valid only until the terrain data is destroyed
    // further down.
    const TreeDatabase::Prototype& record = m_Database->GetPrototypes()[0];
    ASSERT_EQ(record.materials.size(), 1u);
    TerrainData& data = *m_Database->GetOwner();

    // All pointers are gathered before the first destruction. Afterwards the getters would look up
    // identifiers whose objects are gone and give null.
    std::vector<Object*> first = {m_Renderer->GetBillboardMaterial(),
                                  m_Renderer->GetNearBillboardMesh(),
                                  m_Renderer->GetBillboardLeaves()[0]->billboardMesh.Dereference(),
                                  reinterpret_cast<Object*>(m_Renderer->GetAtlas()->GetTexture()),
                                  &atlasCamera,
                                  record.materials[0].Dereference(),
                                  record.billboardMaterials[0].Dereference()};
    for (Object* object : first)
    {
        ASSERT_NE(object, nullptr);
        Object::DestroySingle(object);
    }
    // Objects made since may sit where the destroyed ones were; they must outlive the renderer.
    std::vector<int32_t> later;
    // Four of each kind the renderer or its atlas may own. An owner that kept plain pointers could
    // now destroy one of these by mistake; owners that keep identifiers cannot. They are
    // remembered by identifier for the same reason.
    for (int32_t i = 0; i < 4; ++i)
    {
        later.push_back(Material::CreateMaterial(nullptr, 0)->GetInstanceID());
        later.push_back(CreateObject<Mesh>(kMemBaseObject)->GetInstanceID());
        later.push_back(CreateObject<RenderTexture>(kMemBaseObject)->GetInstanceID());
        later.push_back(CreateGameObject("Later", {"Transform", "Camera"}).QueryComponent<Camera>()->GetInstanceID());
    }
    // The data goes before the renderer, the reverse of the order the fixture uses, so the
    // renderer's destructor must manage without its database.
    Object::DestroySingle(&data);
    m_Renderer.reset();
    for (int32_t id : later)
        EXPECT_NE(LookUpLiveObject(id), nullptr) << id;

    // Whatever render textures remain must be among those made above. The atlas has a second
    // texture that was not destroyed by hand, and the atlas itself has to remove it.
    for (Object* texture : liveOfClass(RenderTexture::kClassID))
        EXPECT_NE(std::find(later.begin(), later.end(), texture->GetInstanceID()), later.end())
            << "the atlas's other texture left";
    // Other meshes, such as the tree's own, may still be alive, so the check looks at the flags
    // that mark the billboard meshes.
    for (Object* mesh : liveOfClass(Mesh::kClassID))
        EXPECT_NE(static_cast<Mesh*>(mesh)->GetHideFlags(), kTerrainHideFlags) << "a billboard mesh left";
}

TEST(TreeViewSectorTest, TheCameraAgainstABoxInXAndZ)
{
    const Vector3f low(0, 0, 0), high(10, 5, 10);
    struct Case
    {
        float x, z;
        int32_t sector;
    };
    // The sector is the x part plus the z part. For x before the box, within it or after it that
    // is 0, 1 or 2; for z after, within or before it is 0, 3 or 6. So (11, -1) gives 2 + 6 = 8.
    // Each range leaves out its minimum and includes its maximum: (10, 0) is within in x and
    // before in z, 1 + 6 = 7.
    const Case cases[] = {{-1, 11, 0}, {5, 11, 1}, {11, 11, 2}, {-1, 5, 3}, {5, 5, 4},
                          {11, 5, 5},  {-1, -1, 6}, {5, -1, 7}, {11, -1, 8},
                          // On the edges: x at the minimum is before, z at the maximum within.
                          {0, 10, 3},  {10, 0, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(GetTreeViewSector(Vector3f(c.x, 1, c.z), low, high), c.sector) << c.x << ", " << c.z;
}

TEST_F(TreeRendererTest, UpToFourLightsReachTheTreeShaders)
{
    SingleMeshRenderer({TreeAhead(20)});
    std::vector<Light*> lights;
    // One light more than the shaders have slots for; the fifth must be dropped without harm. Each
    // red value differs, so a light in the wrong slot shows.
    for (int32_t i = 0; i < 5; ++i)
    {
        Light& light = *CreateGameObject("Sun", {"Transform", "Light"}).QueryComponent<Light>();
        light.SetColor(ColorRGBAf(0.1f * float(i + 1), 0.5f, 0.25f, 1.0f));
        lights.push_back(&light);
    }
    const ShaderPropertySheet& globals = GetGlobalPassApplyContext()->globalSheet;
    // Looks the property up on every call, because a draw may change the sheet. An unset property
    // reads as -1, which keeps it apart from a slot that was written as zero.
    auto color = [&](int32_t i) {
        const int32_t offset = globals.FindVector(PropertyNameToId(("_TerrainTreeLightColors" + std::to_string(i)).c_str()));
        return offset >= 0 ? globals.GetVector(offset) : ShaderVector4{-1, -1, -1, -1};
    };
    Draw(5000, 50, 5, lights);
    for (int32_t i = 0; i < 4; ++i)
    {
        const ColorRGBAf expected = lights[size_t(i)]->GetFinalColor();
        EXPECT_FLOAT_EQ(color(i).x, expected.r) << i;
        EXPECT_FLOAT_EQ(color(i).y, expected.g) << i;
    }
    const int32_t direction = globals.FindVector(PropertyNameToId("_TerrainTreeLightDirections0"));
    ASSERT_GE(direction, 0);
    EXPECT_FLOAT_EQ(globals.GetVector(direction).z, -1.0f) << "the light shines along +z: towards it is -z";

    // The sheet is global and keeps its values between draws. With two lights the draw must
    // therefore write zeros into slots 2 and 3, or the colours of the previous draw would still
    // light the trees.
    Draw(5000, 50, 5, std::span<Light* const>(lights.data(), 2));
    EXPECT_FLOAT_EQ(color(1).x, lights[1]->GetFinalColor().r);
    for (int32_t i = 2; i < 4; ++i)
    {
        EXPECT_EQ(color(i).x, 0.0f) << i;
        EXPECT_EQ(color(i).w, 0.0f) << i;
    }
}

TEST_F(TreeRendererTest, TheFullCountLimitsNothing)
{
    SingleMeshRenderer({TreeAhead(5), TreeAhead(10), TreeAhead(20)});
    // A maximum of 0 would remove every mesh if it were honoured; all three trees are closer than
    // 50 and stay meshes.
    Draw(5000, 50, 5, {}, 0);
    EXPECT_EQ(m_Renderer->GetNearInstances().size(), 3u);
}

TEST_F(TreeRendererTest, ATreeScaledToNothingIsNeverDrawn)
{
    // The tree of zero width stands 10 from the camera, near enough to be a mesh, so its scale is
    // the sole reason for leaving it out.
    SingleMeshRenderer({TreeAt(80, 20, 0.0f), TreeAhead(15)});
    Draw(5000, 50, 5);
    dynamic_array<SceneNode> nodes(kMemTerrain);
    dynamic_array<AABB> bounds(kMemTerrain);
    m_Renderer->AppendRenderNodes(nodes, bounds);
    ASSERT_EQ(nodes.size(), 1u);
    // The surviving node belongs to instance 1. Nodes and bounds are parallel lists, so leaving
    // one out must drop it from both; the box at z 25 = 10 + 15 shows that they still match.
    EXPECT_EQ(nodes[0].renderer, m_Renderer->GetSingleMeshRenderer(1));
    EXPECT_FLOAT_EQ(bounds[0].m_Center.z, 25.0f) << "the near tree's box";
}

TEST_F(TreeRendererTest, AMissingBillboardShaderFallsBackWithTheTerrainEngineError)
{
    m_WithBillboardShader = false;
    // Added before the capture starts and before the renderer is built: the fallback is looked up
    // in the constructor, and messages from adding the shader must not be counted.
    Shader* diffuse = m_Shaders.AddShader("Diffuse", "");
    LogCapture capture;
    SingleMeshRenderer({TreeAhead(20)});
    // The error is reported once, during construction, and the renderer still gets a material.
    ASSERT_EQ(capture.GetMessages().size(), 1u);
    EXPECT_EQ(capture.GetMessages()[0].message, "Unable to find shaders used for the terrain engine. Please include "
                                                "Nature/Terrain/Diffuse shader in Graphics settings.");
    ASSERT_NE(m_Renderer->GetBillboardMaterial(), nullptr);
    EXPECT_EQ(m_Renderer->GetBillboardMaterial()->GetShader(), diffuse);
}

// Level-of-detail trees: a trunk in level 0, a crown in levels 0 and 1, a billboard in level 2.
class TreeRendererLevelsTest : public TreeRendererTest
{
protected:
    // Builds a child with a mesh and one material of its own. It is parented to the prefab because
    // the renderers made for an instance take the part's place relative to the prefab's root.
    Kolvi::GameObject& Part(const char* name, Kolvi::GameObject& prefab)
    {
        Kolvi::GameObject& part = CreateGameObject(name, {"Transform", "MeshFilter", "MeshRenderer"});
        part.QueryTransform()->SetParent(prefab.QueryTransform());
        part.QueryComponent<MeshFilter>()->SetSharedMesh(m_Mesh);
        MeshRenderer& renderer = *part.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterialPPtr(0, PPtr<Material>(Material::CreateMaterial(nullptr, 0)));
        // Set explicitly because the probe test expects this value on every renderer copied from
        // the prefab for as long as no baked range covers its instance.
        renderer.m_LightProbeUsage = 1;
        return part;
    }
    // Builds the prefab afresh on each call and points m_Trunk and m_Crown at the newest one. The
    // trunk is in level 0 and gets mask 1, the crown in levels 0 and 1 and gets 1 + 2 = 3, the
    // billboard in level 2 and gets 4.
    Kolvi::GameObject& Prefab()
    {
        Kolvi::GameObject& prefab = CreateGameObject("Oak", {"Transform", "LODGroup"});
        m_Trunk = Part("Trunk", prefab).QueryComponent<MeshRenderer>();
        Kolvi::GameObject& crown = Part("Crown", prefab);
        // The offset of 3 lets a test tell whether a part's local place reaches its world matrix.
        crown.QueryTransform()->SetLocalPosition(Vector3f(0, 3, 0));
        m_Crown = crown.QueryComponent<MeshRenderer>();
        Kolvi::GameObject& far = CreateGameObject("Far", {"Transform", "BillboardRenderer"});
        far.QueryTransform()->SetParent(prefab.QueryTransform());
        BillboardAsset& asset = *CreateObject<BillboardAsset>(kMemBaseObject);
        asset.SetMaterial(PPtr<Material>(Material::CreateMaterial(nullptr, 0)));
        auto& billboard = *far.QueryComponent<BillboardRenderer>();
        billboard.SetBillboard(PPtr<BillboardAsset>(&asset));
        billboard.m_LightProbeUsage = 1;
        std::vector<LODGroup::LOD> levels(3);
        levels[0].renderers = {{PPtr<Renderer>(m_Trunk)}, {PPtr<Renderer>(m_Crown)}};
        levels[1].renderers = {{PPtr<Renderer>(m_Crown)}};
        levels[2].renderers = {{PPtr<Renderer>(&billboard)}};
        prefab.QueryComponent<LODGroup>()->SetLODs(levels);
        return prefab;
    }
    // The counterpart of SingleMeshRenderer for level-of-detail trees. It loads its own terrain
    // and leaves m_Database null.
    TreeRenderer& LevelRenderer(const std::vector<TerrainTreeInstanceDescription>& instances)
    {
        TerrainDataDescription d;
        SetTerrainHeights(d, 0, [](int32_t, int32_t) { return int16_t(0); });
        // Gives the terrain the same width as kTerrainSize, which TreeAhead needs to place the
        // trees correctly.
        d.scale = {kSpacing, 1.0f, kSpacing};
        d.treePrototypes.push_back({{Prefab().GetInstanceID(), 0}, 1.0f});
        d.treeInstances = instances;
        TreeDatabase& trees = LoadTerrainData(d)->GetTreeDatabase();
        trees.RefreshPrototypes();
        // ASSERT cannot be used in a function that returns a value, so a wrong kind is reported
        // and the renderer is built all the same.
        EXPECT_EQ(trees.GetPrototypes()[0].kind, kTreeLevelOfDetail);
        m_Renderer = std::make_unique<TreeRenderer>(trees, Vector3f::zero);
        return *m_Renderer;
    }
    std::vector<TerrainTreeInstanceDescription> FourTrees() const
    {
        return {TreeAhead(10), TreeAhead(20), TreeAhead(30), TreeAhead(40)};
    }

    // Made while the fixture is constructed, which is before SetUp runs, and shared by every part,
    // so trunk and crown have equal bounds apart from their place.
    Mesh* m_Mesh = &NewTreeMesh();
    MeshRenderer* m_Trunk = nullptr;
    MeshRenderer* m_Crown = nullptr;
};

TEST_F(TreeRendererLevelsTest, EachInstanceGetsItsLevelsRenderersAndABillboard)
{
    TreeRenderer& trees = LevelRenderer(FourTrees());
    const dynamic_array<SceneNode>& nodes = trees.GetLODNodes();
    // Read before any draw: the constructor has already built the renderers, three for each of the
    // four instances.
    ASSERT_EQ(nodes.size(), 4u * 3u);
    EXPECT_EQ(trees.GetLODManager().GetRecordCount(), 1 + 4) << "one group per instance after the reserved one";
    for (size_t j = 0; j < 4; ++j)
    {
        SCOPED_TRACE(j);
        // An instance's entry is the index of its first node; the nodes of one instance lie next
        // to each other, so instance 2 begins at 6.
        EXPECT_EQ(trees.GetInstanceEntry(j), int32_t(j * 3));
        const uint32_t masks[] = {1, 3, 4};
        const TreeInstanceKind kinds[] = {kTreeInstanceLevelOfDetail, kTreeInstanceLevelOfDetail,
                                          kTreeInstanceBillboard};
        for (size_t k = 0; k < 3; ++k)
        {
            const SceneNode& node = nodes[j * 3 + k];
            const auto& renderer = static_cast<const TreeIntermediateRenderer&>(*node.renderer);
            EXPECT_EQ(renderer.GetKind(), kinds[k]);
            EXPECT_EQ(renderer.GetInstanceIndex(), int32_t(j));
            EXPECT_EQ(node.lodMask, masks[k]);
            EXPECT_EQ(node.lodSetIndex, trees.GetLODManager().GetManagerIndex());
            // Group 0 is the reserved record, so instance j uses group j + 1. The node's set index
            // names the manager that holds it.
            EXPECT_EQ(node.lodGroupIndex, j + 1);
        }
        const LODGroupRecord& group = trees.GetLODManager().GetRecord(int32_t(j + 1));
        EXPECT_FLOAT_EQ(group.worldReferencePoint.z, kCameraPosition.z + 10.0f * float(j + 1));
    }
    // The crown's world matrix carries its place in the prefab.
    AABB crown;
    // Both nodes belong to instance 0, which has a scale of 1, so the distance between the boxes
    // is exactly the crown's offset.
    nodes[1].renderer->GetWorldAABB(crown);
    AABB trunk;
    nodes[0].renderer->GetWorldAABB(trunk);
    EXPECT_FLOAT_EQ(crown.m_Center.y - trunk.m_Center.y, 3.0f);

    Draw(5000, 50, 5);
    dynamic_array<SceneNode> appended(kMemTerrain);
    dynamic_array<AABB> bounds(kMemTerrain);
    trees.AppendRenderNodes(appended, bounds);
    // The draw does not pick levels. All twelve nodes are handed over, and the camera's cull
    // chooses among them by their masks.
    EXPECT_EQ(appended.size(), 12u) << "every level-of-detail node enters culling";
    EXPECT_TRUE(trees.GetNearInstances().empty());

    // Called directly because the helper uses layer 0. The nodes were built earlier, so a new
    // layer has to be written into the existing ones.
    m_Renderer->Draw(*m_Viewer, {}, 1000, 5, 5000, 50, 5);
    for (const SceneNode& node : trees.GetLODNodes())
        EXPECT_EQ(node.layer, 5) << "the terrain's layer";
}

TEST_F(TreeRendererLevelsTest, TheFirstInstancesTakeTheTerrainsBakedProbes)
{
    TreeRenderer& trees = LevelRenderer(FourTrees());
    for (const SceneNode& node : trees.GetLODNodes())
        EXPECT_EQ(node.renderer->m_LightProbeUsage, 1u) << "blended before any range";
    // Probes 10, 11 and 12 go to instances 0, 1 and 2. Instance 3 lies past the count and stays
    // blended, with -1 as its index.
    trees.SetLightProbeRange(10, 3);
    // Fetches the nodes each time it is called, since the second call looks at renderers that were
    // made anew.
    auto check = [&]() {
        for (const SceneNode& node : trees.GetLODNodes())
        {
            const auto& renderer = static_cast<const TreeIntermediateRenderer&>(*node.renderer);
            const int32_t j = renderer.GetInstanceIndex();
            SCOPED_TRACE(j);
            EXPECT_EQ(renderer.m_LightProbeUsage, j < 3 ? 2u : 1u);
            EXPECT_EQ(renderer.m_LastLightProbeTetIndex, j < 3 ? 10 + j : -1);
        }
    };
    check();
    // Renderers made again after a data change keep the range.
    trees.RebuildTreeData();
    // The rebuild only marks the renderers as out of date; they are made again in the next draw,
    // so without this one the old nodes would be checked.
    Draw(5000, 50, 5);
    ASSERT_EQ(trees.GetLODNodes().size(), 12u);
    check();
}

TEST_F(TreeRendererLevelsTest, ALevelOfDetailTreeScaledToNothingIsSkipped)
{
    std::vector<TerrainTreeInstanceDescription> instances = FourTrees();
    instances[2].widthScale = 0.0f;
    TreeRenderer& trees = LevelRenderer(instances);
    // Instance 2 owns entries 6, 7 and 8, and all three must be marked. The entries remain in the
    // list, so the indices of later instances do not shift.
    for (size_t entry = 0; entry < trees.GetLODNodes().size(); ++entry)
        EXPECT_EQ(trees.IsLODNodeSkipped(entry), entry / 3 == 2) << entry;
    dynamic_array<SceneNode> appended(kMemTerrain);
    dynamic_array<AABB> bounds(kMemTerrain);
    trees.AppendRenderNodes(appended, bounds);
    // Twelve nodes less the three of the skipped instance.
    ASSERT_EQ(appended.size(), 9u);
    for (const SceneNode& node : appended)
        EXPECT_NE(static_cast<const TreeIntermediateRenderer&>(*node.renderer).GetInstanceIndex(), 2);
}

TEST_F(TreeRendererLevelsTest, APrefabWhoseGroupIsGoneLeavesItsInstancesWithoutRenderers)
{
    TreeRenderer& trees = LevelRenderer(FourTrees());
    // Climbs from the trunk to the prefab's root and destroys the whole hierarchy; m_Trunk and
    // m_Crown must not be used after this.
    DestroyGameObjectHierarchy(m_Trunk->GetGameObject().QueryTransform()->GetParent()->GetGameObject());
    trees.RebuildTreeData();
    Draw(5000, 50, 5);
    EXPECT_TRUE(trees.GetLODNodes().empty());
    for (size_t j = 0; j < 4; ++j)
        EXPECT_EQ(trees.GetInstanceEntry(j), -1);
}

// The manager's cull of a terrain of trees: trees are drawn, and their nodes collected for the
// camera's cull, only while the flag, the foliage setting and a tree distance above 0.001 ask.
class TerrainManagerTreeCullTest : public TreeRendererTest
{
protected:
    void SetUp() override
    {
        // The terrain manager exists only between these two module calls, so they enclose the
        // whole life of the base fixture.
        InitializeTerrainModule();
        TreeRendererTest::SetUp();
    }
    void TearDown() override
    {
        TreeRendererTest::TearDown();
        CleanupTerrainModule();
    }
};

TEST_F(TerrainManagerTreeCullTest, TreesAreDrawnAndCollectedOnlyWhileTheTerrainDrawsThem)
{
    struct Case
    {
        const char* name;
        float treeDistance;
        int32_t flags;
        bool foliage;
        bool trees;
    };
    // The distance has to be greater than 0.001: exactly 0.001 already means no trees. Each of the
    // last three conditions is switched off alone, so each is shown to be enough by itself.
    const Case cases[] = {
        {"every default", 5000.0f, Terrain::kDrawAll, true, true},
        {"the trees alone", 5000.0f, Terrain::kDrawTrees, true, true},
        {"a tree distance of 0.001", 0.001f, Terrain::kDrawAll, true, false},
        {"a tree distance of 0", 0.0f, Terrain::kDrawAll, true, false},
        {"without the tree flag", 5000.0f, Terrain::kDrawHeightmap | Terrain::kDrawDetails, true, false},
        {"foliage switched off", 5000.0f, Terrain::kDrawAll, false, false},
    };
    TerrainManager& manager = *GetTerrainManager();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainData& data = *m_Trees->Load({1.0f}, {TreeAhead(5), TreeAhead(20)}, 0, kSpacing).GetOwner();
        Kolvi::GameObject& holder = CreateGameObject("Terrain", {"Transform", "Terrain"});
        Terrain& terrain = *holder.QueryComponent<Terrain>();
        terrain.SetTerrainData(&data);
        terrain.SetTreeDistance(c.treeDistance);
        terrain.SetRenderFlags(c.flags);
        terrain.SetDrawTreesAndFoliage(c.foliage);
        SceneCullingParameters parameters;
        parameters.cullingMask = ~0u;
        manager.CullAllTerrains(*m_Viewer, parameters);
        // The camera's record is there even when no trees are drawn; its tree renderer then has an
        // empty near list.
        TerrainCameraRenderers* record = terrain.GetCameraRenderers(*m_Viewer, false);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->trees->GetNearInstances().size(), c.trees ? 2u : 0u);
        const SceneNode* nodes = nullptr;
        const AABB* bounds = nullptr;
        // Hands out pointers to the manager's nodes and bounds, with one count for both, so they
        // are read in step and before the next cull.
        const int32_t count = manager.CollectTreeRenderNodes(*m_Viewer, nodes, bounds);
        EXPECT_EQ(count, c.trees ? 2 : 0);
        for (int32_t i = 0; i < count; ++i)
        {
            EXPECT_NE(nodes[i].renderer, nullptr);
            EXPECT_GT(bounds[i].m_Extent.y, 0.0f) << i;
        }
        // The camera's queued renderers go first, then the terrain is disabled so that the next
        // round's cull does not meet it, and its data is destroyed last.
        m_Viewer->GetIntermediateRenderers().Clear(0);
        terrain.SetEnabled(false);
        TerrainData::DestroyAll();
    }
}

// A camera's own cull draws the terrain's trees and culls their nodes as its renderer list 4:
// two trees ahead are visible, one behind is not.
TEST_F(TerrainManagerTreeCullTest, ACamerasCullTakesTheTreesNodesAsItsFourthList)
{
    // The third tree stands at z 2, 8 behind the camera. That is near enough to be a mesh, so it
    // enters the list of three, and only the frustum test removes it.
    TerrainData& data =
        *m_Trees->Load({1.0f}, {TreeAhead(5), TreeAhead(20), TreeAhead(-8)}, 0, kSpacing).GetOwner();
    Terrain& terrain = *CreateGameObject("Terrain", {"Transform", "Terrain"}).QueryComponent<Terrain>();
    terrain.SetTerrainData(&data);
    CullResults results;
    // The manager is not called by the test; the camera's own cull has to draw the trees before it
    // can gather their nodes.
    m_Viewer->Cull(results);
    ASSERT_TRUE(results.culled);
    EXPECT_EQ(results.rendererLists[4].count, 3);
    EXPECT_EQ(results.visibleLists[4].count, 2);
    m_Viewer->GetIntermediateRenderers().Clear(0);
    terrain.SetEnabled(false);
}

// The manager hands a camera's cull the level-of-detail trees' nodes and, at its manager index,
// each tree renderer's level-of-detail manager; a terrain that draws no trees hands neither.
class TerrainManagerTreeLevelsTest : public TreeRendererLevelsTest
{
protected:
    void SetUp() override
    {
        InitializeTerrainModule();
        TreeRendererLevelsTest::SetUp();
    }
    void TearDown() override
    {
        TreeRendererLevelsTest::TearDown();
        CleanupTerrainModule();
    }
};

TEST_F(TerrainManagerTreeLevelsTest, TheCullGetsTheLevelOfDetailTreesAndTheirManager)
{
    TerrainDataDescription d;
    SetTerrainHeights(d, 0, [](int32_t, int32_t) { return int16_t(0); });
    d.scale = {kSpacing, 1.0f, kSpacing};
    d.treePrototypes.push_back({{Prefab().GetInstanceID(), 0}, 1.0f});
    d.treeInstances = FourTrees();
    TerrainData& data = *LoadTerrainData(d);
    data.GetTreeDatabase().RefreshPrototypes();
    Terrain& terrain = *CreateGameObject("Terrain", {"Transform", "Terrain"}).QueryComponent<Terrain>();
    terrain.SetTerrainData(&data);
    TerrainManager& manager = *GetTerrainManager();
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0u;
    // Both rounds use the same terrain and camera, so the second also shows that nodes and manager
    // of an earlier draw are not handed out again.
    for (const bool drawsTrees : {true, false})
    {
        SCOPED_TRACE(drawsTrees ? "drawing trees" : "no tree distance");
        terrain.SetTreeDistance(drawsTrees ? 5000.0f : 0.001f);
        manager.CullAllTerrains(*m_Viewer, parameters);
        const TerrainCameraRenderers* record = terrain.GetCameraRenderers(*m_Viewer, false);
        ASSERT_NE(record, nullptr);
        LODManager& own = record->trees->GetLODManager();
        const int32_t index = own.GetManagerIndex();
        ASSERT_GE(index, 0);
        // Just long enough for the tree renderer's manager, which lands in the last element at its
        // own manager index.
        std::vector<LODManager*> managers(size_t(index) + 1, nullptr);
        manager.CollectTreeLODGroups(*m_Viewer, managers.data(), int32_t(managers.size()));
        EXPECT_EQ(managers[size_t(index)], drawsTrees ? &own : nullptr);
        // Too short an array is left alone.
        std::vector<LODManager*> shorter(size_t(index), nullptr);
        manager.CollectTreeLODGroups(*m_Viewer, shorter.data(), int32_t(shorter.size()));
        for (LODManager* entry : shorter)
            EXPECT_EQ(entry, nullptr);

        const SceneNode* nodes = nullptr;
        const AABB* bounds = nullptr;
        const int32_t count = manager.CollectTreeRenderNodes(*m_Viewer, nodes, bounds);
        if (!drawsTrees)
        {
            EXPECT_EQ(count, 0);
            continue;
        }
        // Four instances, each with its trunk, crown and billboard levels' renderers.
        ASSERT_GE(count, 4);
        for (int32_t i = 0; i < count; ++i)
            EXPECT_EQ(nodes[i].lodSetIndex, uint16_t(index)) << i;
        m_Viewer->GetIntermediateRenderers().Clear(0);
    }
    // The tree renderer's atlas goes while the objects it made are alive.
    terrain.SetEnabled(false);
}

// A camera's cull selects each level-of-detail tree's level through its tree renderer's manager:
// with level 0 up to 15 m, level 1 up to 30 m and the billboard up to 60 m, the tree 10 m away
// shows its trunk and crown, the one at 20 m its crown, the two beyond their billboards.
TEST_F(TerrainManagerTreeLevelsTest, ACamerasCullShowsEachTreeTheLevelOfItsDistance)
{
    Kolvi::GameObject& prefab = Prefab();
    LODGroup& group = *prefab.QueryComponent<LODGroup>();
    std::vector<LODGroup::LOD> levels = group.GetLODs();
    ASSERT_EQ(levels.size(), 3u);
    // The visible height at distance 1. The field of view is in degrees, and multiplying it by pi
    // / 360 gives half of it in radians. At 60 degrees the factor is about 1.155, so 15 m away the
    // view is about 17.3 m high.
    const float factor = 2.0f * std::tan(m_Viewer->GetFov() * 3.1415927f / 360.0f);
    const float ends[] = {15.0f, 30.0f, 60.0f};
    // A level ends where the group's size over the visible height falls to its threshold, so the
    // end distance turns into size / (distance * factor). Larger distances give smaller heights,
    // which keeps the levels in falling order.
    for (size_t level = 0; level < levels.size(); ++level)
        levels[level].screenRelativeHeight = group.GetSize() / (ends[level] * factor);
    group.SetLODs(levels);

    TerrainDataDescription d;
    SetTerrainHeights(d, 0, [](int32_t, int32_t) { return int16_t(0); });
    d.scale = {kSpacing, 1.0f, kSpacing};
    d.treePrototypes.push_back({{prefab.GetInstanceID(), 0}, 1.0f});
    d.treeInstances = FourTrees();
    TerrainData& data = *LoadTerrainData(d);
    data.GetTreeDatabase().RefreshPrototypes();
    Terrain& terrain = *CreateGameObject("Terrain", {"Transform", "Terrain"}).QueryComponent<Terrain>();
    terrain.SetTerrainData(&data);

    CullResults results;
    m_Viewer->Cull(results);
    ASSERT_TRUE(results.culled);
    const RendererList& list = results.rendererLists[4];
    ASSERT_EQ(list.count, 12);
    // A set of instance and mask pairs, so the order in which the cull lists the visible nodes
    // does not matter.
    std::set<std::pair<int32_t, uint32_t>> shown;
    const VisibleNodeList& visible = results.visibleLists[4];
    for (int32_t i = 0; i < visible.count; ++i)
    {
        // The visible list holds indices into the renderer list, not nodes.
        const SceneNode& node = list.nodes[visible.indices[i]];
        shown.insert({static_cast<const TreeIntermediateRenderer&>(*node.renderer).GetInstanceIndex(), node.lodMask});
    }
    // Level 0 shows every node with bit 1 in its mask: trunk 1 and crown 3. Level 1 needs bit 2,
    // which only the crown has, and level 2 needs bit 4, the billboard. The tree at 30 m stands at
    // the end of level 1 and is expected as a billboard.
    const std::set<std::pair<int32_t, uint32_t>> expected = {{0, 1u}, {0, 3u}, {1, 3u}, {2, 4u}, {3, 4u}};
    EXPECT_EQ(shown, expected);
    m_Viewer->GetIntermediateRenderers().Clear(0);
    terrain.SetEnabled(false);
}
} // namespace
