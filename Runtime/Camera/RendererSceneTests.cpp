// The renderer scene: adding and removing nodes (moves, deferred removals while locked), the
// became-visible and became-invisible notices, the occlusion data's static slots; the renderer
// base's lightmap indices and the render nodes it appends.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Occlusion/OcclusionTestSupport.h"
#include "Runtime/Camera/Occlusion/SceneSettings.h"
#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// A renderer of its own bounds and materials that records the notices it hears.
class TestRenderer : public BaseRenderer
{
public:
    explicit TestRenderer(float x = 0.0f, uint8_t type = 3) : BaseRenderer(type) { m_Position = x; }

    void Render(int32_t, const ChannelAssignments&) override {}
    int32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return int32_t(m_Materials.size()); }
    int32_t GetMaterialID(int32_t index) const override { return m_Materials[size_t(index)]; }
    // The offset of 10 tells a sub-mesh index from a slot number, so slot 1 must show up as 11 in
    // a node.
    int32_t GetSubsetIndex(int32_t index) const override { return index + 10; }
    void UpdateTransformInfo() override
    {
        // Counts refreshes, which lets a test tell cached bounds from recomputed ones.
        ++m_Updates;
        m_TransformInfo.worldAABB = AABB{Vector3f(m_Position, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)};
        m_TransformInfo.worldMatrix = Matrix4x4f::identity;
        m_TransformInfo.worldMatrix.SetPosition(Vector3f(m_Position, 0.0f, 0.0f));
        m_TransformInfo.transformType = 1;
    }
    void RendererBecameVisible() override
    {
        // The base version still runs, because tests also check IsVisibleInScene; the override
        // adds only the count.
        BaseRenderer::RendererBecameVisible();
        ++m_BecameVisible;
    }
    void RendererBecameInvisible() override
    {
        BaseRenderer::RendererBecameInvisible();
        ++m_BecameInvisible;
    }

    float m_Position = 0.0f;
    int32_t m_Layer = 5;
    std::vector<int32_t> m_Materials;
    int32_t m_Updates = 0;
    int32_t m_BecameVisible = 0;
    int32_t m_BecameInvisible = 0;
};

// Fills a scene with renderers whose handles follow their nodes.
class SceneFixture : public ::testing::Test
{
protected:
    // Stores the handle itself, as the scene sets it only on later moves. The unique_ptrs keep
    // each renderer's address fixed while the vector grows, which matters because the scene holds
    // plain pointers.
    TestRenderer& Add(float x)
    {
        m_Renderers.push_back(std::make_unique<TestRenderer>(x));
        TestRenderer& renderer = *m_Renderers.back();
        renderer.SetSceneHandle(m_Scene.AddRenderer(renderer));
        return renderer;
    }
    // Reads the scene's bounds array and not the renderers, so a bounds entry that failed to move
    // along with its node would show.
    std::vector<float> Positions() const
    {
        std::vector<float> positions;
        for (int32_t i = 0; i < m_Scene.GetNodeCount(); ++i)
            positions.push_back(m_Scene.GetBounds()[i].m_Center.x);
        return positions;
    }

    RendererScene m_Scene;
    std::vector<std::unique_ptr<TestRenderer>> m_Renderers;
};

TEST_F(SceneFixture, RemovingTheLastNodeOnlyShrinks)
{
    for (int i = 0; i < 3; ++i)
        Add(float(i));
    // Handle 2 is the last slot, so nothing moves in and the other two handles stay as they were.
    EXPECT_EQ(m_Scene.RemoveRenderer(2), m_Renderers[2].get());
    EXPECT_EQ(Positions(), (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(m_Renderers[0]->GetSceneHandle(), 0);
    EXPECT_EQ(m_Renderers[1]->GetSceneHandle(), 1);
}

TEST_F(SceneFixture, RemovingAMiddleNodeMovesTheLastIntoItsSlot)
{
    for (int i = 0; i < 10; ++i)
        Add(float(i));
    // Node 9 is dirty when the removal moves it to slot 3, so index 3 is queued as well. The old
    // entry 9 then lies past the nine remaining nodes and is skipped.
    m_Scene.SetBoundsDirty(9);
    EXPECT_EQ(m_Scene.RemoveRenderer(3), m_Renderers[3].get());
    ASSERT_EQ(m_Scene.GetNodeCount(), 9);
    EXPECT_EQ(m_Scene.GetNodes()[3].renderer, m_Renderers[9].get());
    EXPECT_EQ(m_Scene.GetBounds()[3].m_Center.x, 9.0f);
    EXPECT_EQ(m_Renderers[9]->GetSceneHandle(), 3) << "the moved renderer hears its new handle";
    // The moved node's pending bounds refresh follows it to its new slot.
    m_Renderers[9]->m_Position = 42.0f;
    // The renderer cached its bounds at 9 when it was added, so a new position alone would not be
    // picked up; its own bounds have to be marked as well.
    m_Renderers[9]->SetBoundsDirty();
    m_Scene.UpdateDirtyBounds();
    EXPECT_EQ(m_Scene.GetBounds()[3].m_Center.x, 42.0f);
    EXPECT_FALSE(m_Scene.GetNodes()[3].boundsDirty);
}

TEST_F(SceneFixture, WhileLockedRemovalsWaitAndAdditionsFail)
{
    for (int i = 0; i < 10; ++i)
        Add(float(i));
    m_Scene.SetLocked(true);
    EXPECT_EQ(m_Scene.RemoveRenderer(7), m_Renderers[7].get());
    // The requests arrive as 7 then 2, so the queue is out of order until ApplyDeferredRemovals
    // sorts it.
    EXPECT_EQ(m_Scene.RemoveRenderer(2), m_Renderers[2].get());
    EXPECT_EQ(m_Scene.GetNodeCount(), 10) << "the nodes stay until the lock goes";
    EXPECT_TRUE(m_Scene.GetNodes()[2].pendingRemoval);
    // Never becomes a node, so it can live on the stack of this test.
    TestRenderer late(99.0f);
    EXPECT_EQ(m_Scene.AddRenderer(late), kInvalidSceneHandle);
    EXPECT_EQ(m_Scene.GetNodeCount(), 10);
    m_Scene.SetLocked(false);
    // Unlocking only lowers the count; the queued removals need this separate call.
    m_Scene.ApplyDeferredRemovals();
    // 7 goes first (9 moves into 7, then 8 into 2); the other way round 7 would have moved into 2.
    EXPECT_EQ(Positions(), (std::vector<float>{0, 1, 8, 3, 4, 5, 6, 9}));
    EXPECT_EQ(m_Renderers[8]->GetSceneHandle(), 2);
    EXPECT_EQ(m_Renderers[9]->GetSceneHandle(), 7);
    EXPECT_EQ(m_Scene.GetPendingRemovalCount(), 0u);
}

TEST_F(SceneFixture, HandlesOutsideTheNodesAreRefused)
{
    Add(0.0f);
    LogCapture log;
    // With one node, 0 is the only valid handle; -1 and 1 are its neighbours on either side, and
    // each must log once.
    EXPECT_EQ(m_Scene.RemoveRenderer(-1), nullptr);
    EXPECT_EQ(m_Scene.RemoveRenderer(1), nullptr);
    EXPECT_EQ(log.CountMessage("Invalid SceneHandle"), 2u);
    EXPECT_EQ(m_Scene.GetNodeCount(), 1);
}

TEST_F(SceneFixture, VisibilityNoticesComeOnceAndInvisibilityTwoFramesLater)
{
    TestRenderer& seen = Add(0.0f);
    TestRenderer& unseen = Add(1.0f);
    // An index into the dynamic nodes. Without occlusion data there are no static slots, so it is
    // also node 0.
    const int32_t visible[] = {0};
    // Frame N: two cameras see it; one notice.
    m_Scene.NotifyBecameInvisible();
    m_Scene.OnSceneCulled(nullptr, 0, visible, 1);
    // The first cull took the flags from 0 to 1 and, after the notice, to 5. This one finds 5 and
    // stays silent.
    m_Scene.OnSceneCulled(nullptr, 0, visible, 1);
    EXPECT_EQ(seen.m_BecameVisible, 1);
    EXPECT_TRUE(seen.IsVisibleInScene());
    // Frame N + 1: nobody sees it.
    m_Scene.NotifyBecameInvisible();
    // The call turned the flags from 5 into 2, and the notice needs them to be 2 on entry.
    EXPECT_EQ(seen.m_BecameInvisible, 0) << "it was seen in the frame before";
    // Start of frame N + 2.
    m_Scene.NotifyBecameInvisible();
    // Entered with 2 and no cull in between: the notice goes out and the flags drop to 0.
    EXPECT_EQ(seen.m_BecameInvisible, 1);
    EXPECT_FALSE(seen.IsVisibleInScene());
    // Flags of 0 match nothing, so a renderer that stays hidden is not told again.
    m_Scene.NotifyBecameInvisible();
    EXPECT_EQ(seen.m_BecameInvisible, 1) << "once";
    // The second renderer's flags stay 0 throughout, and neither notice fires from there.
    EXPECT_EQ(unseen.m_BecameVisible + unseen.m_BecameInvisible, 0);
}

TEST_F(SceneFixture, ARendererSeenInConsecutiveFramesHearsNothingNew)
{
    TestRenderer& seen = Add(0.0f);
    const int32_t visible[] = {0};
    for (int frame = 0; frame < 4; ++frame)
    {
        m_Scene.NotifyBecameInvisible();
        // Frame 0 goes from 0 to 1, gives the notice and ends at 5. In later frames the start
        // leaves 2 and the cull makes 3, which is not the bare this-frame bit, so no second notice
        // follows.
        m_Scene.OnSceneCulled(nullptr, 0, visible, 1);
    }
    EXPECT_EQ(seen.m_BecameVisible, 1);
    EXPECT_EQ(seen.m_BecameInvisible, 0);
}

TEST(BaseRenderer, LightmapIndicesKeepSixteenBits)
{
    struct Case
    {
        int32_t value;
        uint16_t stored;
        size_t errors;
    };
    // 70000 does not fit in 16 bits: it must be stored as 0xFFFF with an error, not cut down to
    // 70000 - 65536 = 4464. Both 65535 and -1 give the same 0xFFFF without an error.
    const Case cases[] = {{70000, 0xFFFF, 1}, {65535, 0xFFFF, 0}, {-1, 0xFFFF, 0}, {0, 0, 0}, {12, 12, 0}};
    for (const Case& c : cases)
    {
        TestRenderer renderer;
        // A fresh capture for each case, so that the expected count covers one SetLightmapIndex
        // call.
        LogCapture log;
        renderer.SetLightmapIndex(c.value, 1);
        EXPECT_EQ(renderer.GetLightmapIndex(1), c.stored) << c.value;
        EXPECT_EQ(renderer.GetLightmapIndex(0), 0xFFFF) << "the baked index is untouched";
        EXPECT_EQ(log.CountMessage("Lightmap index must be less than 65535"), c.errors) << c.value;
    }
}

TEST(BaseRenderer, BoundsRefreshOnlyWhenDirty)
{
    TestRenderer renderer(4.0f);
    AABB bounds;
    renderer.GetWorldAABB(bounds);
    // The second query is answered from the cache, which leaves the update count at 1.
    renderer.GetWorldAABB(bounds);
    EXPECT_EQ(renderer.m_Updates, 1);
    EXPECT_EQ(bounds.m_Center.x, 4.0f);
    renderer.SetTransformDirty();
    // Asking for the local bounds triggers the refresh too; it is not tied to the world bounds.
    renderer.GetLocalAABB(bounds);
    EXPECT_EQ(renderer.m_Updates, 2);
}

TEST(BaseRenderer, LightProbesNeedAnUnlightmappedObject)
{
    TestRenderer renderer;
    renderer.m_LightProbeUsage = 1;
    // In these cases usage 1 follows the first argument and usage 2 the second.
    EXPECT_TRUE(renderer.UsesLightProbes(1, 0));
    EXPECT_FALSE(renderer.UsesLightProbes(0, 0));
    renderer.m_LightProbeUsage = 2;
    EXPECT_TRUE(renderer.UsesLightProbes(0, 1));
    EXPECT_FALSE(renderer.UsesLightProbes(1, 0));
    renderer.SetLightmapIndex(0xFFFE, 0);
    EXPECT_TRUE(renderer.UsesLightProbes(0, 1)) << "0xFFFE counts as not lightmapped";
    renderer.SetLightmapIndex(3, 0);
    // Usage and arguments are the same as in the check before; only the lightmap index changed,
    // from 0xFFFE to a real one.
    EXPECT_FALSE(renderer.UsesLightProbes(0, 1));

    // Without probe data the ambient values are taken.
    float ambient[kSphericalHarmonicsValueCount];
    // Starts at zero and the ambient values equal their indices, so reading 26 at index 26 shows
    // that the copy reached that far.
    float out[kSphericalHarmonicsValueCount] = {};
    for (int i = 0; i < kSphericalHarmonicsValueCount; ++i)
        ambient[i] = float(i);
    SelectLightProbeCoefficients(renderer, ambient, true, out);
    EXPECT_EQ(out[26], 26.0f);
}

// Registers the shader classes, which the tests need in order to create a Material and to use the
// empty one.
class RenderNodeTest : public ::testing::Test
{
protected:
    ObjectModelEnvironment m_Environment{&RegisterShaderClasses};
};

TEST_F(RenderNodeTest, NodesCarryThePlacementMaterialsAndSettings)
{
    Material& material = *CreateObject<Material>(kMemBaseObject);
    const int32_t tag = ShaderLang::GetTagId("RenderType");
    TestRenderer renderer(2.0f, 7);
    // The second slot has instance ID 0, which names no material and leads to the empty-material
    // case checked below.
    renderer.m_Materials = {material.GetInstanceID(), 0};
    renderer.SetLightmapIndex(3, 0);
    renderer.SetLightmapIndex(9, 1);
    renderer.m_CastShadows = 2;
    renderer.m_ReceiveShadows = true;
    // The test keeps its own reference next to the renderer's and gives it back in the last line.
    ShaderPropertySheet* sheet = KV_NEW(ShaderPropertySheet, kMemRenderer, kMemRenderer);
    renderer.SetCustomProperties(sheet);

    SharedMaterialData& shared = material.GetSharedMaterialData();
    // The counts are taken after the renderer is set up and before it is added, so the differences
    // below come from the queue alone.
    const int32_t sharedBefore = shared.GetRefCount();
    SharedMaterialData& empty = Material::GetEmptyMaterial()->GetSharedMaterialData();
    const int32_t emptyBefore = empty.GetRefCount();
    const int32_t sheetBefore = sheet->GetRefCount();

    RenderNodeQueue queue;
    EXPECT_EQ(renderer.AddAsRenderNode(queue, 1, 4, tag), 0);
    ASSERT_EQ(queue.GetNodeCount(), 1u);
    const RenderNode& node = queue.GetNode(0);
    EXPECT_EQ(node.rendererList, 1);
    EXPECT_EQ(node.visibleIndex, 4);
    EXPECT_EQ(node.worldMatrix.GetPosition().x, 2.0f);
    EXPECT_EQ(node.transformType, 1);
    // Baked index 3 in the low half and real-time index 9 in the high half: 3 + 9 * 65536 =
    // 589827.
    EXPECT_EQ(node.lightmapIndices, 3u | (9u << 16));
    // Two-sided shadows come from m_CastShadows = 2. The comparison is exact, so
    // kRenderNodeCanRenderMultiple must be clear.
    EXPECT_EQ(node.flags, kRenderNodeTwoSidedShadows | kRenderNodeReceiveShadows);
    EXPECT_EQ(node.batchKey, 7u) << "the renderer type";
    EXPECT_EQ(node.customDataOffset, -1);
    EXPECT_EQ(node.probeAnchorValue, -1) << "no reflection probe anchors it";
    EXPECT_EQ(node.propertySheet, sheet);
    EXPECT_EQ(node.renderer, &renderer) << "the batch renderer draws through it";

    RenderNodeMaterial* materials = queue.GetMaterials(node);
    EXPECT_EQ(materials[0].sharedData, &shared);
    EXPECT_EQ(materials[0].tagValue, -1) << "the material has no value for the tag";
    EXPECT_EQ(materials[1].sharedData, &empty) << "an empty slot takes the empty material";
    EXPECT_EQ(materials[1].tagValue, -1);
    EXPECT_EQ(queue.GetSubsetIndices(node)[1], 11);
    EXPECT_EQ(shared.GetRefCount(), sharedBefore + 1);
    EXPECT_EQ(empty.GetRefCount(), emptyBefore + 1);
    EXPECT_EQ(sheet->GetRefCount(), sheetBefore + 1);

    // Called explicitly so the counts can be compared while the queue still exists; its destructor
    // then finds nothing left to release. The node reference and the materials pointer are not to
    // be used after this.
    queue.Cleanup();
    EXPECT_EQ(queue.GetNodeCount(), 0u);
    EXPECT_EQ(shared.GetRefCount(), sharedBefore);
    EXPECT_EQ(empty.GetRefCount(), emptyBefore);
    EXPECT_EQ(sheet->GetRefCount(), sheetBefore);
    // The renderer lets go of its reference first, then the test releases its own.
    renderer.SetCustomProperties(nullptr);
    sheet->Release(kMemRenderer);
}

TEST_F(RenderNodeTest, CleanupCallbacksSeeTheirNodes)
{
    // Static because the clean-up callback is a plain function pointer: a lambda that captured a
    // local vector would not convert to one.
    static std::vector<int32_t> s_Cleaned;
    // A static outlives the test, so entries from an earlier run in the same process have to go.
    s_Cleaned.clear();
    TestRenderer renderer;
    RenderNodeQueue queue;
    for (int i = 0; i < 3; ++i)
    {
        const int32_t index = renderer.AddAsRenderNode(queue, 0, i, -1);
        // Reaches the node by index each time; a reference kept from an earlier pass could dangle
        // once the node array grows.
        queue.GetNode(size_t(index)).cleanup = [](RenderNodeQueue&, int32_t node) { s_Cleaned.push_back(node); };
    }
    queue.Cleanup();
    EXPECT_EQ(s_Cleaned, (std::vector<int32_t>{0, 1, 2}));
}

// A scene renderer component placed at m_Position on the x axis.
class OccluderRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(OccluderRenderer, Renderer, 261, false)
public:
    OccluderRenderer(MemoryLabel label, ObjectCreationMode mode) : Renderer(label, mode, 3) {}
    void Render(int32_t, const ChannelAssignments&) override {}
    // Fills in the bounds only, which is what the scene reads from a renderer here.
    void UpdateTransformInfo() override
    {
        m_TransformInfo.worldAABB = AABB{Vector3f(m_Position, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)};
    }
    float m_Position = 0.0f;

protected:
    // Protected, so code outside the class cannot delete an instance directly; the tests go
    // through Object::DestroySingle.
    ~OccluderRenderer() override = default;
};

// SceneSettings is registered along with the renderers because the fixture creates one through
// CreateObject.
void RegisterOcclusionTestClasses(ClassRegistry& registry)
{
    RegisterRendererClasses(registry);
    RegisterSceneSettingsClass(registry);
    RegisterClassCallbacksOf<OccluderRenderer>(registry);
}

// Supplies what SetupOcclusion looks up globally, the module and the scene settings, and takes
// both away afterwards.
class OcclusionSetupTest : public ::testing::Test
{
protected:
    OcclusionSetupTest()
    {
        SetIOcclusionCulling(&m_OcclusionModule);
        m_Settings = CreateObject<SceneSettings>(kMemBaseObject);
        SetManagerAt(kSceneSettingsSlot, m_Settings);
        // Any non-null address will do: the scene only compares the data pointer with null and
        // hands it to the module, which is the test's own double.
        m_Settings->SetOcclusionData(reinterpret_cast<OcclusionData*>(&m_DataStandIn));
    }
    ~OcclusionSetupTest() override
    {
        // The scene drops its data pointer and portal states while the module they came from is
        // still set.
        m_Scene.ClearOcclusion();
        SetManagerAt(kSceneSettingsSlot, nullptr);
        // The module pointer is global and would otherwise outlive m_OcclusionModule, a member of
        // this fixture.
        SetIOcclusionCulling(nullptr);
    }
    OccluderRenderer& AddOccluder(float x)
    {
        OccluderRenderer& renderer = *CreateObject<OccluderRenderer>(kMemBaseObject);
        // Set before AddRenderer, which reads the bounds straight away.
        renderer.m_Position = x;
        renderer.SetSceneHandle(m_Scene.AddRenderer(renderer));
        return renderer;
    }

    ObjectModelEnvironment m_Environment{&RegisterOcclusionTestClasses};
    OcclusionDouble m_OcclusionModule;
    int m_DataStandIn = 0;
    SceneSettings* m_Settings = nullptr;
    RendererScene m_Scene;
};

TEST_F(OcclusionSetupTest, StaticObjectsTakeTheFirstSlotsInTheDataOrder)
{
    OccluderRenderer& dynamic = AddOccluder(0.0f);
    OccluderRenderer& a = AddOccluder(1.0f);
    OccluderRenderer& b = AddOccluder(2.0f);
    OccluderRenderer& c = AddOccluder(3.0f);
    // Table entries by user identifier; the data's objects 0, 1, 2 are users 2, 0, 1: c, a, b.
    m_Settings->GetPVSObjects() = dynamic_array<int32_t>{a.GetInstanceID(), b.GetInstanceID(), c.GetInstanceID()};
    m_OcclusionModule.userIDs = {2, 0, 1};
    // Before the swaps the slots hold dynamic, a, b, c with object indices -1, 1, 2, 0. Only slot
    // 3 is out of place, and swapping it with slot 0 settles everything.
    m_Scene.SetupOcclusion();
    ASSERT_EQ(m_Scene.GetNodeCount(), 4);
    EXPECT_EQ(m_Scene.GetStaticCount(), 3);
    EXPECT_EQ(m_Scene.GetNodes()[0].renderer, static_cast<BaseRenderer*>(&c));
    EXPECT_EQ(m_Scene.GetNodes()[1].renderer, static_cast<BaseRenderer*>(&a));
    EXPECT_EQ(m_Scene.GetNodes()[2].renderer, static_cast<BaseRenderer*>(&b));
    EXPECT_EQ(m_Scene.GetNodes()[3].renderer, static_cast<BaseRenderer*>(&dynamic));
    // The swap must tell both renderers their new handles: c goes from 3 to 0 and dynamic from 0
    // to 3.
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_EQ(a.GetSceneHandle(), 1);
    EXPECT_EQ(b.GetSceneHandle(), 2);
    EXPECT_EQ(dynamic.GetSceneHandle(), 3);
    EXPECT_EQ(m_Scene.GetNodes()[1].occlusionObjectIndex, 1);
    EXPECT_EQ(m_Scene.GetDynamicCount(), 1);

    // A static slot empties in place.
    EXPECT_EQ(m_Scene.RemoveRenderer(1), static_cast<BaseRenderer*>(&a));
    // Handle 1 is below the static count of 3, so the last node is not moved in and the count
    // stays at 4.
    EXPECT_EQ(m_Scene.GetNodeCount(), 4);
    EXPECT_EQ(m_Scene.GetNodes()[1].renderer, nullptr);
    EXPECT_EQ(m_Scene.GetNodes()[3].renderer, static_cast<BaseRenderer*>(&dynamic));

    m_Scene.SetPortalState(5, true);
    ASSERT_EQ(m_OcclusionModule.portalCalls.size(), 1u);
    // The scene passes its data pointer on, which is set because SetupOcclusion ran to its end.
    EXPECT_TRUE(m_OcclusionModule.portalCalls[0].hadData);
    EXPECT_EQ(m_OcclusionModule.portalCalls[0].index, 5u);
}

TEST_F(OcclusionSetupTest, AVanishedRendererLeavesAPlaceholder)
{
    OccluderRenderer& a = AddOccluder(1.0f);
    OccluderRenderer& gone = *CreateObject<OccluderRenderer>(kMemBaseObject);
    // Read before the object is destroyed; afterwards the number is all that is left to put in the
    // table.
    const int32_t goneID = gone.GetInstanceID();
    Object::DestroySingle(&gone);
    m_Settings->GetPVSObjects() = dynamic_array<int32_t>{goneID, a.GetInstanceID()};
    m_OcclusionModule.userIDs = {0, 1, 7};
    // The renderer a starts in slot 0 with object index 1, and the placeholder is appended in slot
    // 1 with index 0. One swap puts both in place.
    m_Scene.SetupOcclusion();
    // Object 0's renderer is gone: a placeholder keeps slot 0; user 7 is outside the table.
    ASSERT_EQ(m_Scene.GetNodeCount(), 2);
    EXPECT_EQ(m_Scene.GetNodes()[0].renderer, nullptr);
    EXPECT_EQ(m_Scene.GetNodes()[0].occlusionObjectIndex, 0);
    EXPECT_EQ(m_Scene.GetNodes()[1].renderer, static_cast<BaseRenderer*>(&a));
    EXPECT_EQ(a.GetSceneHandle(), 1);

    // Dropping the set-up removes the placeholders again.
    m_Scene.InvalidateOcclusion();
    EXPECT_EQ(m_Scene.GetNodeCount(), 1);
    // Clearing removed the empty slot 0 by moving a down from slot 1, and a was told its new
    // handle.
    EXPECT_EQ(a.GetSceneHandle(), 0);
    EXPECT_EQ(m_Scene.GetStaticCount(), 0);
    // Runs the set-up that InvalidateOcclusion requested. The table still names the destroyed
    // renderer, so the placeholder comes back and the count is 2 again.
    m_Scene.ApplyPendingOcclusion();
    EXPECT_EQ(m_Scene.GetNodeCount(), 2) << "the pending set-up runs once";
}

} // namespace
