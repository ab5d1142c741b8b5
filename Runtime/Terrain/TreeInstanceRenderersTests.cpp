// The renderers of a terrain's painted trees: what each kind takes from its prefab or record, its
// layer from the owner, and the wind the level-of-detail kinds ask of the owner's records.
#include "Runtime/Terrain/TreeInstanceRenderers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/BillboardDrawing.h"
#include "Runtime/Renderers/BillboardAsset.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Wind/TreeWindAsset.h"
#include "Runtime/Wind/WindZone.h"
#include "Runtime/Terrain/TreeTestSupport.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Centred two units above the origin; under the fixture's placement the world centre becomes (10,
// 2, 20).
const AABB kInstanceBox{Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f)};

// Holds one wind asset, one mesh and one owner for the renderers under test. GoogleTest builds a
// new fixture for each test, so a test may destroy the mesh or change the owner's layer without
// affecting the next.
class TreeInstanceRenderersTest : public ::testing::Test
{
protected:
    TreeInstanceRenderersTest()
    {
        // Every oscillator runs at speed 1, so a billboard's wind value moves with time.
        for (auto& row : m_Asset->m_Wind.m_sParams.m_afOscillation)
            for (float& point : row)
                point = 1.0f;
        // Called after the oscillation values are written, so that the load step works on the
        // edited parameters.
        m_Asset->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Placement.SetPosition(Vector3f(10.0f, 0.0f, 20.0f));
    }

    static Material& WindMaterial(float quality) { return NewWindMaterial(quality); }
    // A prefab level: a mesh renderer of the test mesh with the materials.
    MeshRenderer& PrefabRenderer(std::initializer_list<Material*> materials)
    {
        Kolvi::GameObject& object = CreateGameObject("Level", {"Transform", "MeshFilter", "MeshRenderer"});
        object.QueryComponent<MeshFilter>()->SetSharedMesh(m_Mesh);
        auto& renderer = *object.QueryComponent<MeshRenderer>();
        // The slots are made before they are filled one by one. An empty list gives a renderer
        // with no materials, and a null entry gives an empty slot.
        renderer.SetMaterialCount(int32_t(materials.size()));
        int32_t slot = 0;
        for (Material* material : materials)
            renderer.SetMaterialPPtr(slot++, PPtr<Material>(material));
        return renderer;
    }
    // Returns the index that renderers take as their wind index. The sets are prepared after the
    // append, so the new record is included before any UpdateWind asks for it.
    int32_t WindRecord()
    {
        const int32_t index = m_Owner.windRecords.Append(0, kInstanceBox, m_Asset, true, true);
        m_Owner.windRecords.PrepareSets();
        return index;
    }
    // True from the moment a renderer's request flags the shared wind until the manager's next
    // Update, so tests can tell whether UpdateWind asked for an advance.
    bool Advanced() const { return GetTreeWindManager().IsSharedWindFlagged(m_Asset->m_Wind); }
    // Makes a separate asset for each call, with a material but no geometry, which is enough for
    // the wind and size checks. The constructor values 4, 2, 3, 0.5 and 1 are instance index,
    // width, height, rotation and light probe usage.
    std::unique_ptr<BillboardTreeInstanceRenderer> Billboard(int32_t windIndex, Material* material)
    {
        BillboardAsset& picture = *CreateObject<BillboardAsset>(kMemBaseObject);
        picture.SetMaterial(PPtr<Material>(material));
        auto billboard = std::make_unique<BillboardTreeInstanceRenderer>(m_Owner, 4, windIndex, 2.0f, 3.0f, 0.5f, 1);
        billboard->Initialize(m_Placement, kInstanceBox, 0, 0, 0, false);
        billboard->SetBillboardAsset(&picture);
        return billboard;
    }

    // Declared first, so it is constructed before the objects made by the members below and
    // destroyed after those members.
    TreeTestEnvironment m_Environment;
    TreeWindAsset* m_Asset = CreateObject<TreeWindAsset>(kMemBaseObject);
    Mesh* m_Mesh = &NewTreeMesh();
    Matrix4x4f m_Placement = Matrix4x4f::identity;
    TreeInstanceOwner m_Owner;
};

TEST_F(TreeInstanceRenderersTest, ASingleMeshTreeTakesItsRecordsCopiesAndTheOwnersLayer)
{
    Material& copy = *Material::CreateMaterial(nullptr, 0);
    dynamic_array<PPtr<Material>> copies(kMemTerrain);
    copies.push_back(&copy);
    // An empty slot still counts towards GetMaterialCount but reports ID 0, the same answer as an
    // index past the end.
    copies.push_back(nullptr);
    m_Owner.layer = 9;
    LegacyTreeInstanceRenderer tree(m_Owner, 7, m_Mesh, copies, m_Placement, kInstanceBox);
    EXPECT_EQ(tree.GetKind(), kTreeInstanceSingleMesh);
    EXPECT_EQ(tree.GetInstanceIndex(), 7);
    EXPECT_EQ(tree.GetMaterialCount(), 2);
    EXPECT_EQ(tree.GetMaterialID(0), copy.GetInstanceID());
    EXPECT_EQ(tree.GetMaterialID(1), 0) << "an empty copy";
    EXPECT_EQ(tree.GetMaterialID(5), 0);
    EXPECT_EQ(tree.GetSubsetIndex(1), 1);
    EXPECT_EQ(tree.m_CastShadows, 1);
    EXPECT_TRUE(tree.m_ReceiveShadows);
    EXPECT_TRUE(tree.CanRenderMultiple());
    EXPECT_EQ(tree.GetLayer(), 9);
    // Set after construction to show that the layer is read through the owner reference at each
    // call. 33 & 31 is 1, hence the mask 1 << 1.
    m_Owner.layer = 33;
    EXPECT_EQ(tree.GetLayerMask(), 1u << 1) << "the owner's layer, as it is now, within 32";
    AABB world;
    // The local centre has x and z of 0, so the world values are those of the placement, 10 and
    // 20.
    tree.GetWorldAABB(world);
    EXPECT_FLOAT_EQ(world.m_Center.x, 10.0f);
    EXPECT_FLOAT_EQ(world.m_Center.z, 20.0f);

    const dynamic_array<PPtr<Material>> none(kMemTerrain);
    // Starts on an empty array, so the count going from 0 to 2 below can only come from the
    // replaced pointer.
    LegacyTreeInstanceRenderer bare(m_Owner, 0, m_Mesh, none, m_Placement, kInstanceBox);
    EXPECT_EQ(bare.GetMaterialCount(), 0);
    // Records made again: the renderer follows the new copies in place.
    bare.SetMaterialCopies(copies);
    EXPECT_EQ(bare.GetMaterialCount(), 2);
    EXPECT_EQ(bare.GetMaterialID(0), copy.GetInstanceID());
}

// The mesh kinds add a node while their mesh lives, none once it is destroyed.
TEST_F(TreeInstanceRenderersTest, MeshKindsAddANodeOnlyWhileTheirMeshLives)
{
    const dynamic_array<PPtr<Material>> copies(kMemTerrain);
    LegacyTreeInstanceRenderer single(m_Owner, 0, m_Mesh, copies, m_Placement, kInstanceBox);
    // No materials and a wind index of -1: whether a node is added depends on the mesh alone.
    LODTreeInstanceRenderer level(m_Owner, 1, PrefabRenderer({}), m_Placement, -1);
    RenderNodeQueue queue;
    // The return value is the node's index in the queue, so the first renderer gets 0 and the
    // second gets 1.
    EXPECT_EQ(single.AddAsRenderNode(queue, 0, 0, 0), 0);
    EXPECT_EQ(level.AddAsRenderNode(queue, 0, 1, 0), 1);
    EXPECT_EQ(queue.GetNodeCount(), 2u);
    EXPECT_EQ(queue.GetNode(1).renderer, &level);
    // Empties the queue, so the final count of 0 shows that the failed adds left nothing behind.
    queue.Cleanup();

    // Both renderers refer to this one mesh, the level having taken it from its prefab, so a
    // single destruction covers both kinds.
    Object::DestroySingle(m_Mesh);
    EXPECT_EQ(single.GetMesh(), nullptr);
    EXPECT_FALSE(single.CanRenderMultiple());
    EXPECT_EQ(single.AddAsRenderNode(queue, 0, 0, 0), -1);
    EXPECT_EQ(level.AddAsRenderNode(queue, 0, 0, 0), -1);
    EXPECT_EQ(queue.GetNodeCount(), 0u);
}

TEST_F(TreeInstanceRenderersTest, ALevelTakesThePrefabRenderersMeshMaterialsProbesAndShadows)
{
    Material& bark = WindMaterial(2.0f);
    Material& leaves = WindMaterial(2.0f);
    MeshRenderer& prefab = PrefabRenderer({&bark, &leaves});
    // The values differ from one another and from what a single mesh tree gets, so a swapped or
    // skipped field would fail a check below.
    prefab.m_LightProbeUsage = 1;
    prefab.m_ReflectionProbeUsage = 3;
    prefab.m_CastShadows = 2;
    prefab.m_ReceiveShadows = false;
    LODTreeInstanceRenderer level(m_Owner, 5, prefab, m_Placement, 0);
    EXPECT_EQ(level.GetKind(), kTreeInstanceLevelOfDetail);
    EXPECT_EQ(level.GetMesh(), m_Mesh);
    EXPECT_EQ(level.GetMaterialCount(), 2);
    EXPECT_EQ(level.GetMaterialID(1), leaves.GetInstanceID());
    // Index 2 is one past the two materials, so the range test answers 0.
    EXPECT_EQ(level.GetMaterialID(2), 0);
    EXPECT_EQ(level.m_LightProbeUsage, 1u);
    EXPECT_EQ(level.m_ReflectionProbeUsage, 3u);
    EXPECT_EQ(level.m_CastShadows, 2);
    EXPECT_FALSE(level.m_ReceiveShadows);
    // Mesh levels do not override CanRenderMultiple, so this is the base class's answer, whereas
    // the other two kinds override it.
    EXPECT_FALSE(level.CanRenderMultiple());
    EXPECT_FALSE(level.HasNoWindQuality());
    AABB local;
    level.GetLocalAABB(local);
    // The bounds come from the mesh; a mesh level is never given an instance box.
    EXPECT_EQ(local.m_Center, m_Mesh->GetLocalAABB().m_Center);
}

// "_WindQuality" 0, or a first material without it, or none: drawn without wind, the record
// never advanced.
TEST_F(TreeInstanceRenderersTest, ALevelWithoutWindQualityDrawsWithoutWindAndNeverAdvances)
{
    // A wind zone is present, so the missing wind must come from the materials and not from a calm
    // scene.
    AddWindZone(kWindZoneDirectional);
    const int32_t record = WindRecord();
    Material& calm = WindMaterial(0.0f);
    Material& plain = *Material::CreateMaterial(nullptr, 0);
    // Covers a saved 0, a material without the property and an empty slot. The cast gives the null
    // entry the same type as the others, without which the type of the braced list could not be
    // deduced.
    for (Material* first : {&calm, &plain, static_cast<Material*>(nullptr)})
    {
        LODTreeInstanceRenderer level(m_Owner, 0, PrefabRenderer({first}), m_Placement, record);
        EXPECT_TRUE(level.HasNoWindQuality());
        level.UpdateWind();
        EXPECT_EQ(level.GetCustomProperties(), nullptr);
        EXPECT_FALSE(level.HasWind());
    }
    EXPECT_FALSE(Advanced());
    // Flags still at 0 show that the record was never asked for either of its sets, not merely
    // that the manager was left unflagged.
    EXPECT_EQ(m_Owner.windRecords.GetRecord(size_t(record)).flags, 0);
}

// Both mesh levels of one instance visible in one culling: one advance, one sheet.
TEST_F(TreeInstanceRenderersTest, TwoLevelsOfOneInstanceAdvanceOnceAndShareTheMeshSet)
{
    AddWindZone(kWindZoneDirectional);
    const int32_t record = WindRecord();
    Material& material = WindMaterial(3.0f);
    // Both levels carry the same record index, which is what lets them share one sheet.
    LODTreeInstanceRenderer near(m_Owner, 0, PrefabRenderer({&material}), m_Placement, record);
    LODTreeInstanceRenderer far(m_Owner, 0, PrefabRenderer({&material}), m_Placement, record);
    // Clearing the flags begins a new culling, so the next UpdateWind counts as the first request
    // for the record.
    m_Owner.windRecords.ClearFlags();
    near.UpdateWind();
    EXPECT_TRUE(Advanced());
    // Update takes the manager's flag down while no time passes. If the far level asked for
    // another advance, the flag would be up again at the next check.
    GetTreeWindManager().Update(0.0f);
    far.UpdateWind();
    EXPECT_FALSE(Advanced()) << "the second level asks nothing more of the wind";
    EXPECT_TRUE(near.HasWind());
    EXPECT_TRUE(far.HasWind());
    // Two null sheets would compare equal, so the sheet's existence is established before the
    // comparison.
    ASSERT_NE(near.GetCustomProperties(), nullptr);
    EXPECT_EQ(near.GetCustomProperties(), far.GetCustomProperties());
    EXPECT_EQ(near.GetCustomProperties(), m_Owner.windRecords.GetRecord(size_t(record)).meshSet);
}

TEST_F(TreeInstanceRenderersTest, ABillboardTakesItsSizeAndItsWindFromItsMaterial)
{
    AddWindZone(kWindZoneDirectional);
    const int32_t record = WindRecord();
    Material& plain = *Material::CreateMaterial(nullptr, 0);
    Material& calm = WindMaterial(0.0f);
    // The same three cases as for a mesh level, but here the quality is found in UpdateWind, so
    // the flag is checked after that call.
    for (Material* material : {&plain, &calm, static_cast<Material*>(nullptr)})
    {
        const auto billboard = Billboard(record, material);
        billboard->UpdateWind();
        EXPECT_TRUE(billboard->HasNoWindQuality());
        EXPECT_EQ(billboard->GetCustomProperties(), nullptr);
        EXPECT_EQ(billboard->GetBillboardWind(), 0.0f);
    }
    EXPECT_FALSE(Advanced());

    // The smart pointer keeps the renderer alive while the reference below is used. Any quality
    // other than 0 enables wind, so 1 is enough.
    const auto windy = Billboard(record, &WindMaterial(1.0f));
    BillboardTreeInstanceRenderer& billboard = *windy;
    EXPECT_EQ(billboard.GetKind(), kTreeInstanceBillboard);
    EXPECT_EQ(billboard.GetWidth(), 2.0f);
    EXPECT_EQ(billboard.GetHeight(), 3.0f);
    EXPECT_EQ(billboard.GetRotation(), 0.5f);
    EXPECT_EQ(billboard.m_LightProbeUsage, 1u);
    EXPECT_TRUE(billboard.CanRenderMultiple());
    m_Owner.windRecords.ClearFlags();
    billboard.UpdateWind();
    EXPECT_FALSE(billboard.HasNoWindQuality());
    EXPECT_TRUE(Advanced());
    const TreeWindRecord& wind = m_Owner.windRecords.GetRecord(size_t(record));
    EXPECT_EQ(billboard.GetCustomProperties(), wind.billboardSet);
    // The value handed to the billboard is the first of the record's wind times, read after this
    // culling's advance.
    EXPECT_EQ(billboard.GetBillboardWind(), wind.state.times[0]);
}

// Drawing on a recording device: the mesh kinds hand their sheet over as a copy (single mesh) or
// shared (levels); billboards batch under the running renderer's asset.
class TreeInstanceDrawingTest : public TreeInstanceRenderersTest
{
protected:
    TreeInstanceDrawingTest()
    {
        // The device comes before the shader language setup and is destroyed after the shader
        // language cleanup.
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        ShaderLang::InitializeShaderLang();
        m_Picture = CreateObject<BillboardAsset>(kMemBaseObject);
        m_Picture->Reset();
        SharedBillboardData& data = m_Picture->GetWritableData();
        data.width = 2;
        data.height = 4;
        // A quad of four corners and two triangles, x from -0.5 to 0.5 and y from 0 to 1. Each
        // billboard therefore writes four vertices, which the vertex counts and offsets in the
        // batch test rely on.
        const Vector2f corners[] = {{-0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {-0.5f, 1}};
        const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
        data.vertices.assign(std::begin(corners), std::end(corners));
        data.indices.assign(std::begin(indices), std::end(indices));
        data.imageTexCoords.push_back(Vector4f(0, 0, 1, 1));
    }
    ~TreeInstanceDrawingTest() override
    {
        // Teardown order matters: wind sheets and live objects go while shader language and device
        // still exist, and the device goes last.
        m_Owner.windRecords.Release();
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        DestroyGfxDevice();
    }
    RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    static ChannelAssignments Channels()
    {
        ChannelAssignments channels;
        for (int32_t channel : {0, 3, 4})
            channels.Bind(channel, channel);
        return channels;
    }
    // With a wind index of -1 and no UpdateWind call, the tree keeps a null sheet and a wind value
    // of 0, a contrast to a tree with wind in the same batch.
    std::unique_ptr<BillboardTreeInstanceRenderer> Tree(float width, float rotation)
    {
        auto tree = std::make_unique<BillboardTreeInstanceRenderer>(m_Owner, 0, -1, width, 3.0f, rotation, 0);
        tree->Initialize(Matrix4x4f::identity, kInstanceBox, 0, 0, 0, false);
        tree->SetBillboardAsset(m_Picture);
        return tree;
    }
    // The recorded chunk is raw bytes, so the vertex is copied out instead of being read through a
    // cast pointer. Index 4 starts 4 * sizeof(BillboardVertex) bytes in.
    static BillboardVertex ReadVertex(const RecordedDynamicVBOChunk& chunk, uint32_t index)
    {
        BillboardVertex vertex;
        std::memcpy(&vertex, chunk.vertices.data() + size_t(index) * sizeof(vertex), sizeof(vertex));
        return vertex;
    }

    BillboardAsset* m_Picture = nullptr;
};

TEST_F(TreeInstanceDrawingTest, MeshKindsDrawTheirSubMeshWithTheirSheetCopiedOrShared)
{
    const dynamic_array<PPtr<Material>> copies(kMemTerrain);
    LegacyTreeInstanceRenderer single(m_Owner, 0, m_Mesh, copies, m_Placement, kInstanceBox);
    LODTreeInstanceRenderer level(m_Owner, 0, PrefabRenderer({}), m_Placement, -1);
    const ChannelAssignments channels = Channels();
    single.Render(5, channels);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DrawBuffers), 1u) << "a sub-mesh past the mesh's draws the first";
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetShaderPropertiesCopied), 0u) << "no sheet, none set";

    ShaderPropertySheet block(kMemRenderer);
    block.SetFloat(PropertyNameToId("_Glow"), 1.0f);
    // The hash is computed once the values are in, before the block is handed to the renderers.
    block.ComputeHash();
    single.SetPropertyBlock(block);
    level.SetPropertyBlock(block);
    // Drops the calls recorded so far, so the two draws counted below are one from each renderer.
    Device().ClearCalls();
    single.Render(0, channels);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetShaderPropertiesCopied), 1u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetShaderPropertiesShared), 0u);
    level.Render(0, channels);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetShaderPropertiesShared), 1u);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::DrawBuffers), 2u);

    // In the loop the node draws as a mesh renderer's node does.
    RenderNodeQueue queue;
    // An assertion, not an expectation, because the lines below read node 0 and need it to exist.
    ASSERT_EQ(level.AddAsRenderNode(queue, 0, 0, 0), 0);
    EXPECT_EQ(queue.GetNode(0).customDraw, &DrawMeshRenderNode);
    EXPECT_NE(queue.GetNode(0).cleanup, nullptr);
}

TEST_F(TreeInstanceDrawingTest, BillboardsBatchTheirSizesRotationAndWindAtTheirPositions)
{
    AddWindZone(kWindZoneDirectional);
    const int32_t record = WindRecord();
    m_Picture->SetMaterial(PPtr<Material>(&WindMaterial(1.0f)));
    auto first = std::make_unique<BillboardTreeInstanceRenderer>(m_Owner, 0, record, 2.0f, 3.0f, 0.25f, 0);
    first->Initialize(Matrix4x4f::identity, kInstanceBox, 0, 0, 0, false);
    first->SetBillboardAsset(m_Picture);
    // A later culling: the record's oscillators have moved on.
    first->UpdateWind();
    // Advances the wind by half a second. The flags are then cleared so that the second UpdateWind
    // counts as a new culling and picks up the moved oscillators.
    GetTreeWindManager().Update(0.5f);
    m_Owner.windRecords.ClearFlags();
    first->UpdateWind();
    ASSERT_NE(first->GetCustomProperties(), nullptr);
    const float wind = first->GetBillboardWind();
    // The value must differ from 0, or the check that each vertex carries its own tree's wind
    // could not tell the two trees apart.
    EXPECT_NE(wind, 0.0f);
    const auto second = Tree(5.0f, 1.5f);

    std::vector<BatchInstance> instances(2);
    // The batch holds plain pointers, so both smart pointers have to live until the last
    // RenderMultiple call.
    instances[0].renderer = first.get();
    instances[1].renderer = second.get();
    instances[1].worldMatrix.SetTranslate(Vector3f(10.0f, 0.0f, 4.0f));
    BatchDescription batch{instances.data(), 2, true};
    first->RenderMultiple(batch, Channels());
    // The second tree has no sheet, and the whole batch is drawn after this single call.
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetShaderPropertiesShared), 1u) << "the first node's sheet";
    const auto& chunks = Device().GetRecordingDynamicVBO().GetChunks();
    ASSERT_EQ(chunks.size(), 1u);
    // Two billboards of four corners each make 8 vertices in one chunk, so the second tree starts
    // at vertex 4.
    EXPECT_EQ(chunks[0].verticesWritten, 8u);
    const BillboardVertex a = ReadVertex(chunks[0], 0);
    const BillboardVertex b = ReadVertex(chunks[0], 4);
    EXPECT_EQ(a.widthScale, 2.0f);
    EXPECT_EQ(a.heightScale, 3.0f);
    EXPECT_EQ(a.rotation, 0.25f);
    EXPECT_EQ(a.extra, wind);
    EXPECT_EQ(b.position, Vector3f(10.0f, 0.0f, 4.0f));
    EXPECT_EQ(b.widthScale, 5.0f);
    EXPECT_EQ(b.rotation, 1.5f);
    // The second tree keeps its own 0 although it is drawn under the first tree's sheet, since the
    // wind value travels in the vertices.
    EXPECT_EQ(b.extra, 0.0f);

    // Unbatched, each under its node's matrix.
    batch.dynamicBatching = false;
    first->RenderMultiple(batch, Channels());
    // The batched draw left one chunk and each unbatched draw adds another, 1 + 2 = 3, so
    // chunks[2] belongs to the second tree. The variable is a reference and sees the growth.
    ASSERT_EQ(chunks.size(), 3u);
    // The vertex position is zero here because the tree's place is in the world matrix. The device
    // still holds the matrix of the last tree drawn, at (10, 0, 4).
    EXPECT_EQ(ReadVertex(chunks[2], 0).position, Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(ReadVertex(chunks[2], 0).widthScale, 5.0f);
    EXPECT_EQ(Device().GetWorldMatrix().GetPosition(), Vector3f(10.0f, 0.0f, 4.0f));

    // Without its asset a billboard draws nothing.
    second->SetBillboardAsset(nullptr);
    // The missing asset is noticed before any geometry is written, so the chunk count stays at 3.
    second->Render(0, Channels());
    EXPECT_EQ(chunks.size(), 3u);
}
} // namespace
