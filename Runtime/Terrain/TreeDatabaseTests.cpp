// The painted trees' prototype records: single mesh trees with their material copies and
// measures, level-of-detail trees with their bounds and billboard, the prefab checks and their
// warnings, and the instances' matrices.
#include "Runtime/Terrain/TreeDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/BillboardRenderer.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Adds the shader, renderer and level-of-detail classes to the terrain ones, so the fixture can
// build prefabs from component names such as MeshRenderer and LODGroup.
void RegisterTreeTestClasses(ClassRegistry& registry)
{
    RegisterTerrainTestClasses(registry);
    RegisterShaderClasses(registry);
    RegisterRendererClasses(registry);
    RegisterLODGroupClass(registry);
}

// Builds prefabs in memory, loads them into a terrain data asset as prototypes, and lets each test
// run the refresh itself and inspect the records and the log.
class TreeDatabaseTest : public ::testing::Test
{
protected:
    TreeDatabaseTest()
    {
        // The shaders cover both answers of SetupMaterial: Bark names this one as its billboard
        // dependency, while Plain names none. Bark's default cutoff of 0.25 is what gives the 2
        // expected for the half over cutoff.
        m_Billboard = m_Shaders.AddShader("Test/TreeBillboard", "Properties { _HalfOverCutoff (\"H\", Float) = 1 "
                                                               "_Color (\"C\", Color) = (1, 1, 1, 1) } ");
        m_Bark = m_Shaders.AddShader("Test/Bark",
                                     "Properties { _Color (\"C\", Color) = (1, 1, 1, 1) _Cutoff (\"Cut\", Float) = 0.25 "
                                     "} Dependency \"BillboardShader\" = \"Test/TreeBillboard\" ",
                                     false);
        m_Plain = m_Shaders.AddShader("Test/Plain", "", false);
    }

    // Two opposite corners already fix the bounding box; the third vertex only completes a
    // triangle and lies within it.
    static Mesh& NewBox(const Vector3f& low, const Vector3f& high)
    {
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        const Vector3f corners[] = {low, high, Vector3f(low.x, high.y, low.z)};
        mesh.SetVertices(corners, 3);
        const uint32_t triangle[] = {0, 1, 2};
        mesh.SetTriangles(triangle, 3, 0);
        return mesh;
    }
    static Material& NewMaterial(Shader* shader, const ColorRGBAf& color)
    {
        Material& material = *Material::CreateMaterial(shader, 0);
        material.SetColor(PropertyNameToId("_Color"), color);
        return material;
    }
    // A game object with a mesh filter and a mesh renderer of the materials.
    static Kolvi::GameObject& NewMeshObject(const char* name, Mesh* mesh, const std::vector<Material*>& materials)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "MeshFilter", "MeshRenderer"});
        object.QueryComponent<MeshFilter>()->SetSharedMesh(mesh);
        Renderer& renderer = *object.QueryComponent<Renderer>();
        // The slots must exist before they are filled. A null in the list leaves its slot without
        // a material, which the missing material case uses.
        renderer.SetMaterialCount(int32_t(materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterialPPtr(int32_t(i), PPtr<Material>(materials[i]));
        return object;
    }
    // A level-of-detail prefab: a mesh child, and a billboard child in the level given.
    Kolvi::GameObject& NewLevelOfDetailTree(bool billboardLast)
    {
        Kolvi::GameObject& prefab = CreateGameObject("Oak", {"Transform", "LODGroup"});
        Kolvi::GameObject& trunk =
            NewMeshObject("Trunk", &NewBox({-1, 0, -1}, {1, 4, 1}), {&NewMaterial(m_Bark, {1, 1, 1, 1})});
        trunk.QueryTransform()->SetParent(prefab.QueryTransform());
        // The offset makes the bounds show whether a child's transform was taken into account: the
        // trunk must land at x 9 to 11, not -1 to 1.
        trunk.QueryTransform()->SetLocalPosition(Vector3f(10, 0, 0));
        Kolvi::GameObject& far = CreateGameObject("Far", {"Transform", "BillboardRenderer"});
        far.QueryTransform()->SetParent(prefab.QueryTransform());
        BillboardAsset& asset = *CreateObject<BillboardAsset>(kMemBaseObject);
        far.QueryComponent<BillboardRenderer>()->SetBillboard(PPtr<BillboardAsset>(&asset));
        LODGroup::LOD near;
        near.renderers = {{PPtr<Renderer>(trunk.QueryComponent<Renderer>())}};
        LODGroup::LOD last;
        last.renderers = {{PPtr<Renderer>(far.QueryComponent<Renderer>())}};
        // The flag swaps only the order of the levels. The children stay in the same order under
        // the prefab, with the trunk first.
        prefab.QueryComponent<LODGroup>()->SetLODs(billboardLast ? std::vector<LODGroup::LOD>{near, last}
                                                                 : std::vector<LODGroup::LOD>{last, near});
        return prefab;
    }
    // A null prefab is stored as identifier 0, which stands for a missing one. Each prototype gets
    // a bend factor of 0.5, different from the default of 1.
    static TerrainData& LoadWithPrototypes(const std::vector<Kolvi::GameObject*>& prefabs)
    {
        TerrainDataDescription d;
        SetTerrainHeights(d, 0, [](int32_t, int32_t) { return int16_t(0); });
        for (Kolvi::GameObject* prefab : prefabs)
            d.treePrototypes.push_back({{prefab ? prefab->GetInstanceID() : 0, 0}, 0.5f});
        return *LoadTerrainData(d);
    }
    // Reduces the capture to its texts, so a test can compare the whole list and catch extra
    // messages as well as missing ones.
    static std::vector<std::string> Messages(const LogCapture& capture)
    {
        std::vector<std::string> messages;
        for (const CapturedLogMessage& message : capture.GetMessages())
            messages.push_back(message.message);
        return messages;
    }

    // Members are built in the order of declaration and destroyed in reverse, so the object
    // environment exists before the shaders are added and outlives them.
    ObjectModelEnvironment m_Environment{&RegisterTreeTestClasses};
    TerrainShaderEnvironment m_Shaders;
    Shader* m_Billboard = nullptr;
    Shader* m_Bark = nullptr;
    Shader* m_Plain = nullptr;
};

TEST_F(TreeDatabaseTest, ASingleMeshTreeCopiesItsMaterialsAndMeasuresItsMesh)
{
    // The box is uneven on purpose: x -1 to 3, y -1 to 5, z -2 to 2. A measure taken from the
    // wrong side or axis would give another number.
    Kolvi::GameObject& prefab =
        NewMeshObject("Pine", &NewBox({-1, -1, -2}, {3, 5, 2}), {&NewMaterial(m_Bark, {0.5f, 0.25f, 1, 1})});
    // A different factor on each axis exposes a mix-up of axes, and separates the scaled bounds
    // from the unscaled measures.
    prefab.QueryTransform()->SetLocalScale(Vector3f(2, 3, 4));
    TreeDatabase& trees = LoadWithPrototypes({&prefab}).GetTreeDatabase();
    // Capturing starts after the load, so only what the explicit refresh logs is counted.
    LogCapture capture;
    trees.RefreshPrototypes();
    EXPECT_TRUE(capture.GetMessages().empty());
    ASSERT_EQ(trees.GetPrototypes().size(), 1u);
    const TreeDatabase::Prototype& record = trees.GetPrototypes()[0];
    EXPECT_EQ(record.kind, kTreeSingleMesh);
    EXPECT_EQ(record.prefab, prefab.GetInstanceID());
    EXPECT_EQ(record.mesh, prefab.QueryComponent<MeshFilter>()->GetSharedMeshInstanceID());
    // Unscaled box: centre (1, 2, 0), extents (2, 3, 2).
    EXPECT_FLOAT_EQ(record.height, 6.0f);
    // The centre's 2 plus the extent's 3. The prefab's y scale of 3 is left out here, as it is for
    // the height.
    EXPECT_FLOAT_EQ(record.top, 5.0f);
    // The side at x = 3 lies farthest from the pivot; the box's own half width of 2 would give a
    // smaller billboard.
    EXPECT_FLOAT_EQ(record.billboardWidth, 1.9f * 3.0f);
    EXPECT_FLOAT_EQ(record.widthToHeight, 1.9f * 3.0f / 6.0f);
    EXPECT_EQ(record.bend, 0.5f);
    EXPECT_EQ(record.scale, Vector3f(2, 3, 4));
    // Here the scale does count: centre (1, 2, 0) and extents (2, 3, 2) are multiplied by (2, 3,
    // 4) axis by axis.
    EXPECT_EQ(record.bounds.m_Center, Vector3f(2, 6, 0));
    EXPECT_EQ(record.bounds.m_Extent, Vector3f(4, 9, 8));

    ASSERT_EQ(record.materials.size(), 1u);
    Material* copy = record.materials[0];
    Material* billboard = record.billboardMaterials[0];
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(billboard, nullptr);
    // The plain copy keeps the source's shader; only the billboard copy is switched to the
    // dependency.
    EXPECT_EQ(copy->GetShader(), m_Bark);
    EXPECT_EQ(copy->GetHideFlags(), 61u);
    EXPECT_EQ(billboard->GetShader(), m_Billboard);
    EXPECT_FLOAT_EQ(billboard->GetFloat(PropertyNameToId("_HalfOverCutoff")), 2.0f);
    // Green is 0.25 in the source material and 1 in the shader's defaults, so the value proves
    // that the colour was carried over.
    EXPECT_FLOAT_EQ(billboard->GetColor(PropertyNameToId("_Color")).g, 0.25f);
    EXPECT_FLOAT_EQ(record.halfOverCutoff[0], 2.0f);

    // The identifier is taken while the copy is alive. After Cleanup the pointer may not be used,
    // but the identifier can still be looked up.
    const int32_t copyID = copy->GetInstanceID();
    trees.Cleanup();
    EXPECT_EQ(LookUpLiveObject(copyID), nullptr);
}

TEST_F(TreeDatabaseTest, AShaderWithoutABillboardDependencyStillMakesASingleMeshTree)
{
    Kolvi::GameObject& prefab =
        NewMeshObject("Bush", &NewBox({-1, 0, -1}, {1, 1, 1}), {&NewMaterial(m_Plain, {1, 1, 1, 1})});
    TreeDatabase& trees = LoadWithPrototypes({&prefab}).GetTreeDatabase();
    LogCapture capture;
    trees.RefreshPrototypes();
    // The missing dependency must lead to a warning only, not to an unusable prototype.
    EXPECT_EQ(trees.GetPrototypes()[0].kind, kTreeSingleMesh);
    EXPECT_EQ(trees.GetPrototypes()[0].billboardMaterials[0]->GetShader(), m_Plain) << "the plain copy stays";
    // The prefab has one material, hence one warning; the text is given once for each slot whose
    // shader lacks the dependency.
    EXPECT_EQ(Messages(capture),
              (std::vector<std::string>{"The tree Bush must use the Nature/Soft Occlusion shader. "
                                        "Otherwise billboarding/lighting will not work correctly."}));
}

TEST_F(TreeDatabaseTest, PrefabsThatCannotBeTreesLeaveTheirPrototypeUnusable)
{
    Mesh& box = NewBox({-1, 0, -1}, {1, 1, 1});
    // Having neither a mesh filter nor a renderer, this prefab fails the first check of the single
    // mesh setup.
    Kolvi::GameObject& bare = CreateGameObject("Bare", {"Transform"});
    Kolvi::GameObject& unpainted = NewMeshObject("Unpainted", &box, {});
    // The first slot is filled and the second empty, so the check has to go past slot 0 to find
    // the gap.
    Kolvi::GameObject& lost = NewMeshObject("Lost", &box, {&NewMaterial(m_Bark, {1, 1, 1, 1}), nullptr});
    // Its renderer and material are in order and only the mesh is absent, yet it gets the same
    // message as a prefab with no renderer.
    Kolvi::GameObject& hollow = NewMeshObject("Hollow", nullptr, {&NewMaterial(m_Bark, {1, 1, 1, 1})});
    const struct
    {
        Kolvi::GameObject* prefab;
        const char* message;
    } cases[] = {
        {&bare, "The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer."},
        {&hollow, "The tree Hollow couldn't be instanced because the prefab contains no valid mesh renderer."},
        {&unpainted, "The tree Unpainted couldn't be instanced because it has no material."},
        {&lost, "The tree Lost couldn't be instanced because one of the materials is missing."},
        {nullptr, "A tree couldn't be loaded because the prefab is missing."},
    };
    // Each case loads an asset with a single prototype, so record 0 is the one under test. The
    // null prefab is handled by RefreshPrototypes itself, before any setup.
    for (const auto& c : cases)
    {
        TreeDatabase& trees = LoadWithPrototypes({c.prefab}).GetTreeDatabase();
        LogCapture capture;
        trees.RefreshPrototypes();
        EXPECT_EQ(trees.GetPrototypes()[0].kind, kTreeNotUsable) << c.message;
        // Comparing the whole list also proves that the checks stop after the first failure
        // instead of piling up warnings.
        EXPECT_EQ(Messages(capture), std::vector<std::string>{c.message});
    }
}

TEST_F(TreeDatabaseTest, ALevelOfDetailTreeKeepsItsBillboardInTheLastLevel)
{
    Kolvi::GameObject& prefab = NewLevelOfDetailTree(true);
    TreeDatabase& trees = LoadWithPrototypes({&prefab}).GetTreeDatabase();
    LogCapture capture;
    trees.RefreshPrototypes();
    EXPECT_TRUE(capture.GetMessages().empty());
    const TreeDatabase::Prototype& record = trees.GetPrototypes()[0];
    ASSERT_EQ(record.kind, kTreeLevelOfDetail);
    EXPECT_EQ(record.lodGroup, prefab.QueryComponent<LODGroup>()->GetInstanceID());
    // Child 1 is the billboard because the helper parents the trunk first.
    Kolvi::GameObject& far = prefab.QueryTransform()->GetChild(1).GetGameObject();
    EXPECT_EQ(record.billboardRenderer, far.QueryComponent<BillboardRenderer>()->GetInstanceID());
    // The trunk box (x 9 .. 11 in the group's space) and the billboard's around the group's origin.
    const AABB billboard = CreateObject<BillboardAsset>(kMemBaseObject)->GetBounds();
    // The trunk's far side: its offset of 10 plus the box's 1.
    EXPECT_FLOAT_EQ(record.bounds.m_Center.x + record.bounds.m_Extent.x, 11.0f);
    // The trunk begins at x = 9, so the low side has to come from the billboard. Its bounds are
    // read from a fresh asset, not written as numbers here.
    EXPECT_FLOAT_EQ(record.bounds.m_Center.x - record.bounds.m_Extent.x, billboard.GetMin().x);
    // The trunk is 4 high; the larger of that and the billboard's top must win, as the bounds span
    // both.
    EXPECT_FLOAT_EQ(record.bounds.m_Center.y + record.bounds.m_Extent.y, std::max(4.0f, billboard.GetMax().y));
}

TEST_F(TreeDatabaseTest, ABillboardBeforeTheLastLevelMakesThePrototypeUnusable)
{
    // Puts the billboard at level 0 of two, which the level check rejects before any bounds are
    // gathered.
    Kolvi::GameObject& prefab = NewLevelOfDetailTree(false);
    TreeDatabase& trees = LoadWithPrototypes({&prefab}).GetTreeDatabase();
    LogCapture capture;
    trees.RefreshPrototypes();
    EXPECT_EQ(trees.GetPrototypes()[0].kind, kTreeNotUsable);
    // The only message is the one about the level, so the rejection ends the setup without a
    // further warning about bounds.
    EXPECT_EQ(Messages(capture),
              std::vector<std::string>{
                  "The tree Oak couldn't be instanced because billboard can only appear as the last LOD."});
}

TEST_F(TreeDatabaseTest, OlderDataPlacesTreesWithoutTheirPrefabsScale)
{
    Kolvi::GameObject& prefab =
        NewMeshObject("Elm", &NewBox({-1, 0, -1}, {1, 2, 1}), {&NewMaterial(m_Bark, {1, 1, 1, 1})});
    prefab.QueryTransform()->SetLocalScale(Vector3f(5, 5, 5));
    TreeDatabase& trees = LoadWithPrototypes({&prefab}).GetTreeDatabase();
    // The flag is read while the records are built, so changing it after the load has no effect
    // until the next refresh.
    trees.SetIgnorePrefabScale(true);
    trees.RefreshPrototypes();
    EXPECT_EQ(trees.GetPrototypes()[0].scale, Vector3f(1, 1, 1));
    // The box from (-1, 0, -1) to (1, 2, 1) has extents of 1 on each axis; applying the prefab's
    // scale would have made them 5.
    EXPECT_EQ(trees.GetPrototypes()[0].bounds.m_Extent, Vector3f(1, 1, 1));
}

TEST_F(TreeDatabaseTest, OnlyLevelOfDetailTreesTurn)
{
    // A record filled by hand is enough, since GetInstanceMatrix reads only its kind and scale.
    TreeDatabase::Prototype record;
    record.scale = Vector3f(2, 3, 2);
    TreeInstance instance;
    instance.widthScale = 0.5f;
    instance.heightScale = 2.0f;
    // Half a turn maps x to -x, so a turned tree and an unturned one differ clearly in sign.
    instance.rotation = float(M_PI);
    const Vector3f position(10, 20, 30);
    for (const int32_t kind : {kTreeSingleMesh, kTreeLevelOfDetail})
    {
        record.kind = kind;
        const Matrix4x4f matrix = TreeDatabase::GetInstanceMatrix(record, instance, position);
        // Scaling comes first: 2 * 0.5 = 1 on x and 3 * 2 = 6 on y take the point to (1, 6, 0).
        // Adding the position gives y = 26 for both kinds, and x = 11 unturned or 9 turned.
        const Vector3f tip = matrix.MultiplyPoint3(Vector3f(1, 1, 0));
        const float facing = kind == kTreeLevelOfDetail ? -1.0f : 1.0f;
        EXPECT_NEAR(tip.x, 10.0f + facing * 1.0f, 1e-5f) << kind;
        EXPECT_NEAR(tip.y, 26.0f, 1e-5f) << kind;
        EXPECT_NEAR(tip.z, 30.0f, 1e-5f) << kind;
    }
}

TEST_F(TreeDatabaseTest, EveryLoadTellsUsersTwice)
{
    // With no prototypes there are no prefab warnings or material copies; the notifications must
    // arrive even for an empty list.
    TerrainData& asset = LoadWithPrototypes({});
    Kolvi::GameObject& user = CreateGameObject("User", {"Transform", "GeneralHandlerComponent"});
    // The user joins after the first load, so it hears only the load that is run by hand below.
    asset.AddUser(&user);
    GeneralHandlerComponent::s_Handles = true;
    // The event list is static and may hold entries from creating the user, so it is emptied just
    // before the load being measured.
    RecordingComponent::s_Events.clear();
    asset.AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<int32_t> heard;
    // Other messages can land in the same list, so only the terrain ones are kept, in the order
    // they arrived.
    for (const ComponentEvent& event : RecordingComponent::s_Events)
        if (event.what == "OnTerrainChanged")
            heard.push_back(event.value);
    // A single load has to give exactly two notifications, both with the value 8.
    EXPECT_EQ(heard, (std::vector<int32_t>{8, 8}));
    // Emptied again because the list outlives the test and would otherwise carry these events into
    // the next one.
    RecordingComponent::s_Events.clear();
}
} // namespace
