// The terrain component's settings, its data reference and user entry, its world bounds, and the
// renderers it keeps per camera: made for a camera that sees its layer while the data is loaded,
// dropped after 100 unused frames, on reloaded data and on a new data reference, and told the
// collected changes and the lightmaps.
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Testing/TimeManagerStandIn.h"

namespace
{
// The cameras are needed beside the terrain classes because renderers are kept per camera.
void RegisterTerrainComponentTestClasses(ClassRegistry& registry)
{
    RegisterTerrainTestClasses(registry);
    RegisterCameraClasses(registry);
}

class TerrainComponentTest : public ::testing::Test
{
protected:
    TerrainComponentTest() { InitializeTerrainModule(); }
    ~TerrainComponentTest() override
    {
        // Active terrains are listed with the manager, so they have to go before the module is
        // cleaned up.
        DestroyAllLiveObjects();
        CleanupTerrainModule();
    }
    // 33 x 33 samples of scale (1, 600, 1) rising along x: two levels of 16-wide patches.
    static TerrainData& Data()
    {
        TerrainDataDescription description;
        // Sample 32 is 3200, which is 3200 / 32766 * 600, or about 58.6 high. The slope gives the
        // patches bounds that are not flat.
        SetTerrainHeights(description, 1, [](int32_t x, int32_t) { return int16_t(x * 100); });
        description.scale = {1.0f, 600.0f, 1.0f};
        TerrainData& data = *LoadTerrainData(description);
        data.AwakeFromLoad(kDefaultAwakeFromLoad);
        return data;
    }
    // The object is active from the start, so a terrain given data here is at once a user of it.
    // Null leaves the terrain listed but without data.
    static Terrain& NewTerrain(TerrainData* data, const Vector3f& position = Vector3f::zero)
    {
        Kolvi::GameObject& holder = CreateGameObject("Terrain", {"Transform", "Terrain"});
        holder.QueryTransform()->SetPosition(position);
        Terrain& terrain = *holder.QueryComponent<Terrain>();
        terrain.SetTerrainData(data);
        return terrain;
    }
    static Camera& NewCamera()
    {
        return *CreateGameObject("Camera", {"Transform", "Camera"}).QueryComponent<Camera>();
    }

    ObjectModelEnvironment m_Environment{&RegisterTerrainComponentTestClasses};
    // Tests set its frame count by hand, and the terrain measures the age of its renderer records
    // against it.
    TimeManagerStandIn m_Time;
};

TEST_F(TerrainComponentTest, ANewTerrainHoldsTheDefaultsAndResetRestoresThem)
{
    Terrain& terrain = NewTerrain(nullptr);
    Terrain& other = NewTerrain(nullptr);
    // Run on a fresh terrain and again after the reset, so both are held to the same list of
    // values.
    const auto expectDefaults = [](const Terrain& t) {
        EXPECT_EQ(t.GetTerrainData(), nullptr);
        EXPECT_FLOAT_EQ(t.GetHeightmapPixelError(), 5.0f);
        EXPECT_EQ(t.GetHeightmapMaximumLOD(), 0);
        EXPECT_FLOAT_EQ(t.GetSplatMapDistance(), 1000.0f);
        EXPECT_FLOAT_EQ(t.GetTreeDistance(), 5000.0f);
        EXPECT_FLOAT_EQ(t.GetTreeBillboardDistance(), 50.0f);
        EXPECT_FLOAT_EQ(t.GetTreeCrossFadeLength(), 5.0f);
        EXPECT_EQ(t.GetTreeMaximumFullLODCount(), 50);
        EXPECT_FLOAT_EQ(t.GetDetailObjectDistance(), 80.0f);
        EXPECT_FLOAT_EQ(t.GetDetailObjectDensity(), 1.0f);
        EXPECT_TRUE(t.GetCastShadows());
        EXPECT_TRUE(t.GetDrawHeightmap());
        EXPECT_TRUE(t.GetDrawTreesAndFoliage());
        EXPECT_TRUE(t.GetDetailWindow());
        EXPECT_EQ(t.GetReflectionProbeUsage(), 1);
        EXPECT_EQ(t.GetMaterialType(), Terrain::kBuiltInStandard);
        // Two 16-bit lightmap indices packed into one value, both 0xFFFF, which stands for no
        // lightmap.
        EXPECT_EQ(t.GetLightmapIndices(), 0xFFFFFFFFu);
        EXPECT_EQ(t.GetLightmapST(0), Vector4f(1, 1, 0, 0));
        EXPECT_EQ(t.GetLightmapST(1), Vector4f(1, 1, 0, 0));
        EXPECT_TRUE(t.GetBakeLightProbesForTrees());
        EXPECT_EQ(t.GetRenderFlags(), 7);
        for (int32_t side = 0; side < 4; ++side)
            EXPECT_EQ(t.GetNeighbour(Terrain::Neighbour(side)), nullptr);
    };
    expectDefaults(terrain);

    terrain.SetHeightmapPixelError(1.0f);
    terrain.SetTreeDistance(10.0f);
    terrain.SetCastShadows(false);
    terrain.SetDetailWindow(false);
    terrain.SetRenderFlags(1);
    terrain.SetReflectionProbeUsage(0);
    terrain.SetBakeLightProbesForTrees(false);
    terrain.SetLightmapIndex(3, 0);
    // The second terrain serves as the neighbour on all four sides, so the reset has to clear each
    // of them.
    terrain.SetNeighbours(&other, &other, &other, &other);
    // Shows that the neighbours were really set. Without this, finding null after the reset would
    // prove nothing.
    EXPECT_EQ(terrain.GetNeighbour(Terrain::kTop), &other);
    terrain.ResetDefaults();
    expectDefaults(terrain);
}

TEST_F(TerrainComponentTest, TheBoundsAreTheHeightFieldsBoxAtThePositionOrAZeroBoxWithoutData)
{
    TerrainData& data = Data();
    const AABB field = data.GetHeightmap().GetBounds();
    const AABB bounds = NewTerrain(&data, {100, 5, -20}).GetWorldBounds();
    // The terrain's position moves only the centre. The extent is the height field's own.
    EXPECT_EQ(bounds.m_Center, field.m_Center + Vector3f(100, 5, -20));
    EXPECT_EQ(bounds.m_Extent, field.m_Extent);
    // 33 samples 1 apart span 32, so the half width is 16. This rules out two empty boxes
    // comparing equal above.
    EXPECT_GT(bounds.m_Extent.x, 15.9f);

    const AABB none = NewTerrain(nullptr, {3, 4, 5}).GetWorldBounds();
    EXPECT_EQ(none.m_Center, Vector3f(3, 4, 5));
    EXPECT_EQ(none.m_Extent, Vector3f::zero);
}

TEST_F(TerrainComponentTest, AListedTerrainIsAUserOfItsDataAndMovesTheEntryWithANewReference)
{
    TerrainData& first = Data();
    TerrainData& second = Data();
    Terrain& terrain = NewTerrain(&first);
    // The data lists the terrain's game object as its user, not the component.
    Kolvi::GameObject* holder = terrain.GetGameObjectPtr();
    ASSERT_TRUE(terrain.IsRegistered());
    EXPECT_TRUE(first.HasUser(holder));
    Camera& camera = NewCamera();
    // Makes a record first, so that keeping it for the same data and dropping it for new data can
    // both be seen.
    ASSERT_NE(terrain.GetCameraRenderers(camera, true), nullptr);

    terrain.SetTerrainData(&first);
    EXPECT_EQ(terrain.GetRendererRecords().size(), 1u) << "the same data keeps the renderers";

    // One call moves the user entry from the old data to the new and drops the renderers, which
    // were built from the old data.
    terrain.SetTerrainData(&second);
    EXPECT_FALSE(first.HasUser(holder));
    EXPECT_TRUE(second.HasUser(holder));
    EXPECT_TRUE(terrain.GetRendererRecords().empty());

    holder->SetActive(false);
    EXPECT_FALSE(terrain.IsRegistered());
    EXPECT_FALSE(second.HasUser(holder));
    // The reference is stored while the object is inactive, but the user entry waits until the
    // terrain is listed again.
    terrain.SetTerrainData(&first);
    EXPECT_FALSE(first.HasUser(holder)) << "an unlisted terrain is no user";
    // Becoming active adds the entry for the data the terrain refers to now, not the data it had
    // when it was switched off.
    holder->SetActive(true);
    EXPECT_TRUE(first.HasUser(holder));
}

TEST_F(TerrainComponentTest, ACameraGetsOneRecordWhileItSeesTheLayerAndTheDataIsLoaded)
{
    TerrainData& data = Data();
    Terrain& terrain = NewTerrain(&data, {10, 0, 10});
    Camera& camera = NewCamera();
    EXPECT_EQ(terrain.GetCameraRenderers(camera, false), nullptr) << "none made unless asked";
    TerrainCameraRenderers* record = terrain.GetCameraRenderers(camera, true);
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->terrain, nullptr);
    EXPECT_NE(record->trees, nullptr);
    // Asking to make a record returns the one already there, so a camera does not gather
    // duplicates.
    EXPECT_EQ(terrain.GetCameraRenderers(camera, true), record);
    EXPECT_EQ(terrain.GetCameraRenderers(camera, false), record);
    EXPECT_EQ(terrain.GetRendererRecords().size(), 1u);
    // A record belongs to one camera, so another camera adds a second.
    ASSERT_NE(terrain.GetCameraRenderers(NewCamera(), true), nullptr);
    EXPECT_EQ(terrain.GetRendererRecords().size(), 2u);

    Camera& blind = NewCamera();
    // Clears only the bit of the terrain's layer, so the camera still sees the others. On layer 0
    // the mask becomes ~1.
    blind.SetCullingMask(~(1u << terrain.GetGameObjectPtr()->GetLayer()));
    EXPECT_EQ(terrain.GetCameraRenderers(blind, true), nullptr);

    // A camera that sees the layer still gets no record when there is no data to draw.
    Terrain& empty = NewTerrain(nullptr);
    EXPECT_EQ(empty.GetCameraRenderers(camera, true), nullptr);
}

TEST_F(TerrainComponentTest, ARecordUnusedForMoreThanOneHundredFramesIsDropped)
{
    TerrainData& data = Data();
    Terrain& terrain = NewTerrain(&data);
    Camera& kept = NewCamera();
    Camera& dropped = NewCamera();
    Camera& vanished = NewCamera();
    // Asking for a record marks it with the current frame. At frame 111 the records asked for at
    // 10 are 101 frames old and go, while the one asked for at 11 is exactly 100 old and stays, so
    // the limit itself is still kept.
    m_Time.frameCount = 10;
    terrain.GetCameraRenderers(dropped, true);
    terrain.GetCameraRenderers(vanished, true);
    m_Time.frameCount = 11;
    terrain.GetCameraRenderers(kept, true);
    m_Time.frameCount = 111;
    terrain.CollectUnusedRenderers();
    ASSERT_EQ(terrain.GetRendererRecords().size(), 1u);
    EXPECT_EQ(terrain.GetRendererRecords()[0].camera, PPtr<Camera>(&kept)) << "asked 100 frames ago";

    terrain.GetCameraRenderers(vanished, true);
    // The record was used in this very frame, yet it goes with the next collection because its
    // camera no longer exists. Age is not the only reason for dropping one.
    DestroyGameObjectHierarchy(*vanished.GetGameObjectPtr());
    terrain.CollectUnusedRenderers();
    ASSERT_EQ(terrain.GetRendererRecords().size(), 1u);
    EXPECT_EQ(terrain.GetRendererRecords()[0].camera, PPtr<Camera>(&kept));
}

TEST_F(TerrainComponentTest, ReloadedDataFlushesAtOnceAndOtherChangesWaitForTheNextCull)
{
    TerrainData& data = Data();
    Terrain& terrain = NewTerrain(&data);
    Camera& camera = NewCamera();
    // Held by reference across the changes below. That works only while the record is kept, so it
    // may not be used after the flush at the end of the test.
    TerrainRenderer& renderer = *terrain.GetCameraRenderers(camera, true)->terrain;
    QuadTreeNode& patch = *renderer.FindPatch(1, 0, 0);
    const float error = patch.precomputedError;
    const AABB bounds = patch.localBounds;

    data.NotifyUsers(kTerrainChangedDetailsHeightsAndTrees | kTerrainChangedPatchErrors);
    // The two flags are combined into one value, 1 | 4 = 5, and wait there until
    // ApplyPendingChanges.
    EXPECT_EQ(terrain.GetPendingTerrainChanges(), 5);
    // Values the data does not hold. If they are gone after the cull's step, the patch was really
    // loaded again.
    patch.precomputedError = -1.0f;
    patch.localBounds = AABB{};
    EXPECT_EQ(&*terrain.GetCameraRenderers(camera, false)->terrain, &renderer) << "kept until the cull";
    // Reloads the patches inside the existing renderer instead of replacing it, then clears the
    // collected flags.
    terrain.ApplyPendingChanges();
    EXPECT_EQ(terrain.GetPendingTerrainChanges(), 0);
    ASSERT_EQ(terrain.GetRendererRecords().size(), 1u);
    const QuadTreeNode& reloaded = *renderer.FindPatch(1, 0, 0);
    EXPECT_FLOAT_EQ(reloaded.precomputedError, error);
    EXPECT_EQ(reloaded.localBounds.m_Center, bounds.m_Center);
    EXPECT_EQ(reloaded.localBounds.m_Extent, bounds.m_Extent);

    // The notice that the data is about to go does not drop the renderers by itself, unlike the
    // reload below.
    terrain.OnTerrainDataChanged(kTerrainChangedWillBeDestroyed);
    EXPECT_EQ(terrain.GetPendingTerrainChanges(), 256) << "only collected";
    EXPECT_EQ(terrain.GetRendererRecords().size(), 1u);

    // Handled on arrival: the records go without waiting for ApplyPendingChanges. The 256
    // collected before stays pending.
    terrain.OnTerrainDataChanged(kTerrainChangedDataReloaded);
    EXPECT_TRUE(terrain.GetRendererRecords().empty());
    EXPECT_EQ(terrain.GetPendingTerrainChanges(), 256) << "the reload bit is not collected";
}

TEST_F(TerrainComponentTest, RenderersOfMissingDataAreFlushedAtTheNextCull)
{
    Terrain& terrain = NewTerrain(&Data());
    Camera& camera = NewCamera();
    ASSERT_NE(terrain.GetCameraRenderers(camera, true), nullptr);
    // The terrain still refers to the destroyed data, but the reference no longer resolves.
    // ApplyPendingChanges finds no data and drops the records, although no reload was announced.
    Object::DestroySingle(terrain.GetTerrainData());
    terrain.ApplyPendingChanges();
    EXPECT_TRUE(terrain.GetRendererRecords().empty());
    EXPECT_EQ(terrain.GetCameraRenderers(camera, true), nullptr);
}

TEST_F(TerrainComponentTest, TheRenderersCarryTheLightmapsMadeAndChanged)
{
    TerrainData& data = Data();
    Terrain& terrain = NewTerrain(&data);
    // Set before the camera has a renderer, so these values have to be handed over when it is
    // made.
    terrain.SetLightmapIndex(2, 0);
    terrain.SetLightmapST({0.5f, 0.5f, 0.25f, 0.0f}, 0);
    Camera& camera = NewCamera();
    TerrainRenderer& renderer = *terrain.GetCameraRenderers(camera, true)->terrain;
    EXPECT_EQ(renderer.GetLightmapIndex(0), 2);
    EXPECT_EQ(renderer.GetLightmapScaleOffset(0), Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
    // The renderer keeps the index as a signed 16-bit number, so the terrain's 0xFFFF for none is
    // compared as -1.
    EXPECT_EQ(renderer.GetLightmapIndex(1), int16_t(0xFFFF));

    // From here on the renderer exists, so the setters themselves have to pass the new values on.
    terrain.SetLightmapIndex(7, 1);
    terrain.SetDynamicUVST({0.5f, 0.5f, 0.1f, 0.2f});
    terrain.SetLightmapST({2, 2, 0.5f, 0.5f}, 1);
    EXPECT_EQ(renderer.GetLightmapIndex(1), 7);
    // The second lightmap's transform is applied after the terrain's dynamic one. The scales
    // multiply, 0.5 * 2 = 1, and the offsets go through the outer scale: 0.1 * 2 + 0.5 = 0.7 and
    // 0.2 * 2 + 0.5 = 0.9.
    const Vector4f st = renderer.GetLightmapScaleOffset(1);
    EXPECT_FLOAT_EQ(st.x, 1.0f);
    EXPECT_FLOAT_EQ(st.z, 0.7f);
    EXPECT_FLOAT_EQ(st.w, 0.9f);
}

TEST_F(TerrainComponentTest, TheStoredFormListsItsFieldsInOrderAndReadsBackEverySetting)
{
    Terrain& written = NewTerrain(&Data());
    // The settings below differ from a new terrain's defaults, so a value that is not read back
    // shows up as the default.
    Material& material = *CreateObject<Material>(kMemBaseObject);
    written.SetMaterialTemplate(&material);
    written.SetMaterialType(Terrain::kCustom);
    written.SetTreeDistance(321.0f);
    written.SetHeightmapMaximumLOD(2);
    written.SetCastShadows(false);
    written.SetReflectionProbeUsage(0);
    written.SetLegacySpecular(ColorRGBA32(1, 2, 3, 4));
    written.SetLightmapIndex(9, 1);
    written.SetDynamicUVST({0.5f, 0.5f, 0.1f, 0.2f});
    written.SetBakeLightProbesForTrees(false);

    const TypeTree tree = TreeOf(written);
    const TypeTreeCursor root = tree.Root();
    EXPECT_STREQ(root.Type(), "Terrain");
    EXPECT_EQ(root.GetNode().m_Version, 3);
    const std::vector<std::string> fields = {
        "m_TerrainData", "m_TreeDistance", "m_TreeBillboardDistance", "m_TreeCrossFadeLength",
        "m_TreeMaximumFullLODCount", "m_DetailObjectDistance", "m_DetailObjectDensity", "m_HeightmapPixelError",
        "m_SplatMapDistance", "m_HeightmapMaximumLOD", "m_CastShadows", "m_DrawHeightmap", "m_DrawTreesAndFoliage",
        "m_ReflectionProbeUsage", "m_MaterialType", "m_LegacySpecular", "m_LegacyShininess", "m_MaterialTemplate",
        "m_LightmapIndex", "m_LightmapIndexDynamic", "m_LightmapTilingOffset", "m_LightmapTilingOffsetDynamic",
        "m_BakeLightProbesForTrees", "m_DynamicUVST", "m_ChunkDynamicUVST"};
    std::vector<std::string> own;
    bool afterBehaviour = false;
    for (TypeTreeCursor child = root.FirstChild(); child; child = child.NextSibling())
    {
        // Stays true from the first field of the terrain's own onward, which leaves out the fields
        // of its base classes stored before it.
        afterBehaviour = afterBehaviour || std::string(child.Name()) == "m_TerrainData";
        if (afterBehaviour)
            own.push_back(child.Name());
    }
    // Compared as a list, so a field that is moved, added or dropped fails as well as a renamed
    // one. The order is that of the stored bytes.
    EXPECT_EQ(own, fields);
    EXPECT_STREQ(root.FindChildByPath("m_TerrainData").Type(), "PPtr<TerrainData>");
    EXPECT_STREQ(root.FindChildByPath("m_LegacySpecular").Type(), "ColorRGBA");
    EXPECT_STREQ(root.FindChildByPath("m_LightmapIndex").Type(), "UInt16");
    // Masked to the two bits in question, so other flags on the field do not matter.
    EXPECT_EQ(root.FindChildByPath("m_LightmapIndex").GetNode().m_MetaFlag & 0x800001u, 0x800001u);
    EXPECT_STREQ(root.FindChildByPath("m_DynamicUVST").Type(), "Vector4f");

    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    // Starts without data but active and listed, which is what lets the check at the end see the
    // user entry appear during the read.
    Terrain& read = NewTerrain(nullptr);
    ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &tree);
    EXPECT_EQ(read.GetTerrainData(), written.GetTerrainData());
    EXPECT_EQ(read.GetMaterialTemplate(), &material);
    EXPECT_EQ(read.GetMaterialType(), Terrain::kCustom);
    EXPECT_FLOAT_EQ(read.GetTreeDistance(), 321.0f);
    EXPECT_EQ(read.GetHeightmapMaximumLOD(), 2);
    EXPECT_FALSE(read.GetCastShadows());
    EXPECT_EQ(read.GetReflectionProbeUsage(), 0);
    EXPECT_EQ(read.GetLightmapIndex(1), 9);
    EXPECT_EQ(read.GetDynamicUVST(), Vector4f(0.5f, 0.5f, 0.1f, 0.2f));
    EXPECT_FALSE(read.GetBakeLightProbesForTrees());
    EXPECT_TRUE(read.GetTerrainData()->HasUser(read.GetGameObjectPtr())) << "read through the setter";
}

TEST_F(TerrainComponentTest, AStoredTerrainOfTheSecondFormTakesItsMaterialTypeFromTheTemplate)
{
    Material& material = *CreateObject<Material>(kMemBaseObject);
    // One pass with a template and one without. The cast gives the null the same type as the other
    // list element.
    for (Material* stored : {&material, static_cast<Material*>(nullptr)})
    {
        Terrain& written = NewTerrain(nullptr);
        written.SetMaterialTemplate(stored);
        TypeTree tree = TreeOf(written);
        // Only the version in the tree is lowered; the bytes keep the current layout. The stored
        // type is still the default kBuiltInStandard, and neither expected result equals it, so a
        // type read straight from the bytes would fail.
        tree.GetNode(tree.Root()).m_Version = 2;
        const std::vector<uint8_t> bytes = WriteObjectBytes(written);
        Terrain& read = NewTerrain(nullptr);
        ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &tree);
        EXPECT_EQ(read.GetMaterialType(), stored ? Terrain::kCustom : Terrain::kBuiltInLegacyDiffuse);
    }
}

TEST_F(TerrainComponentTest, ClearingLightmapsReachesEveryLoadedTerrainActiveOrNotButStoredOnes)
{
    Terrain& active = NewTerrain(&Data());
    Terrain& disabled = NewTerrain(nullptr);
    // A disabled terrain has to be cleared too, so walking only the active terrains would not be
    // enough.
    disabled.SetEnabled(false);
    Terrain& stored = NewTerrain(nullptr);
    stored.SetPersistent(true);
    // Packs two different indices, 3 and 6, so that clearing either half would be seen.
    stored.SetLightmapIndices(3u | 6u << 16);
    for (Terrain* terrain : {&active, &disabled})
        for (int32_t which = 0; which < 2; ++which)
        {
            // Gives the two lightmaps different values, 4 and 5, none of them equal to the cleared
            // state.
            terrain->SetLightmapIndex(4 + which, which);
            terrain->SetLightmapST({0.5f, 0.25f, 0.1f, 0.2f}, which);
        }
    GetTerrainManager()->ClearLightmapIndices();
    for (Terrain* terrain : {&active, &disabled})
        for (int32_t which = 0; which < 2; ++which)
        {
            EXPECT_EQ(terrain->GetLightmapIndex(which), 0xFFFF) << which;
            EXPECT_EQ(terrain->GetLightmapST(which), Vector4f(1.0f, 1.0f, 0.0f, 0.0f)) << which;
        }
    EXPECT_EQ(stored.GetLightmapIndices(), 3u | 6u << 16) << "a stored asset keeps its lightmaps";
    // Made an ordinary object again before the fixture destroys what is still alive.
    stored.SetPersistent(false);
}

TEST_F(TerrainComponentTest, ReleasingTerrainGraphicsEmptiesEveryCamerasBufferPool)
{
    // The buffers below are made on this device, and its record of calls is what the test counts.
    // DestroyGfxDevice ends it.
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
    TerrainData& data = Data();
    Terrain& terrain = NewTerrain(&data);
    std::vector<TerrainRenderer*> renderers;
    for (Camera* camera : {&NewCamera(), &NewCamera()})
    {
        TerrainRenderer& renderer = *terrain.GetCameraRenderers(*camera, true)->terrain;
        int32_t count = 0, stride = 0;
        // A buffer handed back is kept in the renderer's pool and not deleted, so each camera's
        // renderer now holds one idle buffer.
        renderer.ReturnVertexBuffer(renderer.GetVertexBuffer(0, 0, 0, count, stride));
        ASSERT_EQ(renderer.GetVertexBufferPool().size(), 1u);
        renderers.push_back(&renderer);
    }
    auto& device = static_cast<RecordingGfxDevice&>(GetGfxDevice());
    // Drops the calls made while setting up, so only the deletions of the release are counted: two
    // cameras with one buffer each.
    device.ClearCalls();
    GetTerrainManager()->ReleaseTerrainGraphics();
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::DeleteBuffer), 2u);
    for (const TerrainRenderer* renderer : renderers)
        EXPECT_TRUE(renderer->GetVertexBufferPool().empty());
    // The fixture destroys the terrain only after the test body, when the device is gone. The
    // renderers are therefore dropped here, while it still exists.
    terrain.FlushRenderers();
    DestroyGfxDevice();
}

TEST_F(TerrainComponentTest, WithoutTerrainPhysicsTheManagersTerrainGameObjectHasNoCollider)
{
    TerrainData& data = Data();
    Kolvi::GameObject& made = GetTerrainManager()->CreateTerrainGameObject(&data);
    EXPECT_EQ(made.GetName(), std::string("Terrain"));
    ASSERT_NE(made.QueryComponent<Terrain>(), nullptr);
    EXPECT_EQ(made.QueryComponent<Terrain>()->GetTerrainData(), &data);
    EXPECT_TRUE(data.HasUser(&made));
    // The Transform and the Terrain. Nothing else is added, because this fixture does not start
    // the terrain physics module.
    EXPECT_EQ(made.GetComponentCount(), 2);
}

TEST_F(TerrainComponentTest, TerrainsMissingFromTheirDatasUsersAreRegisteredAgain)
{
    TerrainData& data = Data();
    Terrain& lost = NewTerrain(&data);
    Terrain& kept = NewTerrain(&data);
    // Removes the entry behind the terrain's back, so the terrain is still listed with the manager
    // while its data no longer knows it.
    data.RemoveUser(lost.GetGameObjectPtr());
    ASSERT_FALSE(data.HasUser(lost.GetGameObjectPtr()));
    GetTerrainManager()->ReregisterTerrains();
    EXPECT_TRUE(data.HasUser(lost.GetGameObjectPtr()));
    EXPECT_TRUE(data.HasUser(kept.GetGameObjectPtr()));
    // Registered again at the end of the list.
    EXPECT_EQ(GetTerrainManager()->GetActiveTerrains(), (std::vector<Terrain*>{&kept, &lost}));
}

// The manager's cull draws a height field only while its flag and setting ask for it, with the
// splat materials everywhere when nothing but the height field is drawn, else only within the
// splat distance; a terrain outside the cull's layers is left alone.
TEST_F(TerrainComponentTest, TheCullDrawsTheHeightFieldWithSplatsEverywhereWhenItDrawsNothingElse)
{
    // Culling prepares height-field patches for drawing, so a device has to be in place before the
    // first cull.
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
    struct Case
    {
        const char* name;
        int32_t flags;
        bool drawHeightmap;
        uint32_t cullingMask;
        bool drawn;
        bool splatsEverywhere;
    };
    const Case cases[] = {
        {"the height field alone", Terrain::kDrawHeightmap, true, ~0u, true, true},
        {"everything", Terrain::kDrawAll, true, ~0u, true, false},
        {"with trees", Terrain::kDrawHeightmap | Terrain::kDrawTrees, true, ~0u, true, false},
        {"without the height-field flag", Terrain::kDrawTrees | Terrain::kDrawDetails, true, ~0u, false, false},
        {"the height field switched off", Terrain::kDrawHeightmap, false, ~0u, false, false},
        {"outside the cull's layers", Terrain::kDrawHeightmap, true, ~1u, false, false},
    };
    Camera& camera = NewCamera();
    // Far above the highest ground, at about 58.6, and outside the terrain's edge at z 0, so no
    // patch is near the camera.
    camera.GetGameObject().QueryTransform()->SetPosition({16.0f, 700.0f, -40.0f});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Terrain& terrain = NewTerrain(&Data());
        // With a distance of 0 no patch counts as near enough for splats. The splat flag on a
        // drawn patch can then come only from the rule for drawing the height field alone.
        terrain.SetSplatMapDistance(0.0f);
        terrain.SetRenderFlags(c.flags);
        terrain.SetDrawHeightmap(c.drawHeightmap);
        SceneCullingParameters parameters;
        // The layers are limited in the cull's parameters and not on the camera, which sees the
        // terrain in each case.
        parameters.cullingMask = c.cullingMask;
        GetTerrainManager()->CullAllTerrains(camera, parameters);
        TerrainCameraRenderers* record = terrain.GetCameraRenderers(camera, false);
        // The cull makes the record whenever it handles the terrain, even if the flags let it draw
        // nothing. Only the case outside the layers leaves none.
        ASSERT_EQ(record != nullptr, c.cullingMask == ~0u);
        int32_t drawn = 0, withSplats = 0;
        if (record)
            for (const QuadTreeNode& patch : record->terrain->GetPatches())
                if (patch.state == kPatchDrawn)
                {
                    ++drawn;
                    withSplats += (patch.flags & kPatchWithinSplatDistance) != 0;
                }
        EXPECT_EQ(drawn > 0, c.drawn);
        EXPECT_EQ(withSplats, c.splatsEverywhere ? drawn : 0);
        // What the cull left with the camera is cleared before the terrain is switched off.
        // Disabling the terrain then keeps it out of the next case's cull.
        camera.GetIntermediateRenderers().Clear(0);
        terrain.SetEnabled(false);
    }
    DestroyGfxDevice();
}

// A terrain that moved since the last cull drops its renderers before drawing again: a buffer
// handed back to the height field's pool stays there while the terrain stays, and is gone with
// the renderer once it moves.
TEST_F(TerrainComponentTest, ATerrainMovedSinceTheLastCullStartsItsRenderersAfresh)
{
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
    Camera& camera = NewCamera();
    Terrain& terrain = NewTerrain(&Data());
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0u;
    // Clears what the last cull left with the camera, culls again and returns the renderer in use
    // now. The return type is spelled out because a lambda would otherwise deduce a value and not
    // a reference.
    const auto cull = [&]() -> TerrainRenderer& {
        camera.GetIntermediateRenderers().Clear(0);
        GetTerrainManager()->CullAllTerrains(camera, parameters);
        return *terrain.GetCameraRenderers(camera, false)->terrain;
    };
    TerrainRenderer& first = cull();
    int32_t count = 0, stride = 0;
    // The pooled buffer marks this renderer. Comparing addresses would not do, since a new
    // renderer can be given the memory of the one just freed.
    first.ReturnVertexBuffer(first.GetVertexBuffer(0, 0, 0, count, stride));
    EXPECT_EQ(cull().GetVertexBufferPool().size(), 1u);
    terrain.GetGameObject().QueryTransform()->SetPosition({5.0f, 0.0f, 0.0f});
    // The move drops the old renderer, so first is no longer valid from here on.
    EXPECT_TRUE(cull().GetVertexBufferPool().empty());
    EXPECT_EQ(terrain.GetLastPosition(), Vector3f(5.0f, 0.0f, 0.0f));
    // The record is replaced, not joined by a second one for the same camera.
    EXPECT_EQ(terrain.GetRendererRecords().size(), 1u);
    camera.GetIntermediateRenderers().Clear(0);
    // The order matters: the camera's leftovers are cleared, then the renderers go, and the device
    // they used goes last.
    terrain.FlushRenderers();
    DestroyGfxDevice();
}
} // namespace
