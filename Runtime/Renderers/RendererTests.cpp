// The renderer base: sorting keys, materials and the static-batch sub-mesh map, the scene
// registration through the pending list, visibility notices and the stored form.
#include "Runtime/Renderers/Renderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Records the listener's renderer's scene handle when "OnBecameInvisible" arrives.
class InvisibilityListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(InvisibilityListener, Kolvi::Component, 262, false)
public:
    InvisibilityListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Passed to the class registry as this class's start-up callback; without it the message would
    // have no handler here.
    static void InitializeClass()
    {
        RegisterMessageHandler(kClassID, kOnBecameInvisible, &Heard, kOnBecameInvisible.parameterType);
    }
    // One entry per message, so the size counts the notices and each value shows whether the
    // renderer was still in the scene at that moment.
    std::vector<int32_t> handlesHeard;

protected:
    ~InvisibilityListener() override = default;

private:
    static void Heard(Object& receiver, int32_t, MessageData&)
    {
        // The handler is registered under this class's ID, so the receiver can be cast without a
        // check. The next line expects a renderer on the same game object.
        InvisibilityListener& listener = static_cast<InvisibilityListener&>(receiver);
        listener.handlesHeard.push_back(listener.GetGameObject().QueryComponent<Renderer>()->GetSceneHandle());
    }
};

void RegisterRendererTestClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<InvisibilityListener>(registry, &InvisibilityListener::InitializeClass);
}

// The environment is a plain member here, so the classes are registered before the constructor's
// body starts and stay registered until the destructor's body has ended.
class RendererTest : public ::testing::Test
{
protected:
    RendererTest()
    {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        CreateRendererScene();
        // The pending lists are static and outlive a single test. Both are emptied once the scene
        // exists, so a test starts with nothing queued.
        Renderer::ProcessPendingRegistrations(true);
    }
    ~RendererTest() override
    {
        DestroyAllLiveObjects();
        // The lists are worked off after the objects are gone but before the scene is, because
        // processing them may need the scene.
        Renderer::ProcessPendingRegistrations(true);
        DestroyRendererScene();
        // The sorting test puts a tag manager in this slot. That object has just been destroyed,
        // so the slot must not keep pointing to it.
        SetManagerAt(kTagManagerSlot, nullptr);
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    // Components are added one by one in list order, the transform first and the extra ones last.
    // The returned renderer is queued but not yet in the scene; a test that needs a scene handle
    // has to process the pending list first.
    MeshRenderer& NewRenderer(std::initializer_list<const char*> extra = {})
    {
        std::vector<const char*> names = {"Transform", "MeshRenderer"};
        names.insert(names.end(), extra.begin(), extra.end());
        Kolvi::GameObject& gameObject = CreateGameObject("Statue", {});
        std::string error;
        for (const char* name : names)
            AddComponentByName(gameObject, name, error);
        return *static_cast<MeshRenderer*>(gameObject.QueryComponentExact(MeshRenderer::kClassID));
    }
    // A renderer on no game object, for the stored form.
    MeshRenderer& LooseRenderer() { return *CreateObject<MeshRenderer>(kMemBaseObject); }
    static RendererScene& Scene() { return GetRendererScene(); }

    ObjectModelEnvironment m_Environment{&RegisterRendererTestClasses};
};

// The key holds the layer's value in its upper 16 bits and the order in its lower 16, each raised
// by 0x8000 so that negative numbers sort first as unsigned. The value is the layer's position
// relative to "Default": "Back" is -1 and "Front" is 1. Order 5 on "Front" gives 0x8001 and
// 0x8005, so 0x80018005. Layer ID 77 is not in the list and counts as value 0.
TEST_F(RendererTest, TheSortingKeyOrdersByLayerValueThenOrderAsUnsigned)
{
    TagManager& tags = *CreateObject<TagManager>(kMemBaseObject);
    tags.Reset();
    tags.SetSortingLayers({{"Back", 3}, {"Default", 0}, {"Front", 9}});
    // The manager has to be in its slot before the renderers look up their layers.
    SetManagerAt(kTagManagerSlot, &tags);
    struct KeyCase
    {
        int16_t order;
        int32_t layerID;
        uint32_t key;
    };
    const KeyCase cases[] = {
        {-32768, 0, 0x80000000u}, {32767, 3, 0x7FFFFFFFu}, {0, 0, 0x80008000u}, {5, 9, 0x80018005u}, {1, 77, 0x80008001u}};
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.order);
        MeshRenderer& renderer = LooseRenderer();
        renderer.SetSortingLayerID(c.layerID);
        renderer.AwakeFromLoad(kActivateAwakeFromLoad);
        // Set after the awake, so the key has to follow a changed order without another awake.
        renderer.SetSortingOrder(c.order);
        EXPECT_EQ(renderer.GetSortingKey(), c.key);
    }
    EXPECT_LT(0x7FFFFFFFu, 0x80000000u) << "layer -1 at the top order sorts before layer 0 at the bottom";
}

// Creation alone leaves the material list empty; the single slot comes from the reset. An index
// outside the list answers 0 just as an empty slot does, so only the count tells the two apart.
TEST_F(RendererTest, ANewRendererHasTheStartValuesAndAResetGivesOneEmptySlot)
{
    MeshRenderer& renderer = LooseRenderer();
    EXPECT_EQ(renderer.GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(renderer.GetRendererType(), kRendererMesh);
    EXPECT_EQ(renderer.m_LightProbeUsage, 1u);
    EXPECT_EQ(renderer.m_ReflectionProbeUsage, 1u);
    EXPECT_EQ(renderer.m_LightmapIndex, 0xFFFF);
    EXPECT_EQ(renderer.GetSortingKey(), 0x80008000u);
    EXPECT_EQ(renderer.GetMaterialCount(), 0);
    renderer.ResetHook();
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterialID(0), 0);
    EXPECT_EQ(renderer.GetMaterialID(1), 0) << "past the list";
    EXPECT_EQ(renderer.GetMaterialID(-1), 0);
}

// The map gives each material its sub-mesh and is either empty, meaning material i draws sub-mesh
// i, or as long as the material list. The first set fills it with 0, 1, 2 and so on before
// storing. Growing adds such entries, so [5] raised to three becomes [5, 1, 2]; shrinking cuts the
// end, so [0, 1, 4] cut to one becomes [0].
TEST_F(RendererTest, TheSubMeshMapFollowsTheMaterialCountAndMarksTheBounds)
{
    struct MapCase
    {
        const char* name;
        int32_t materials;
        // Index and sub-mesh pairs, applied in order. An index outside the list stores nothing but
        // still creates the map, which is why index 2 on two materials leaves [0, 1] and not an
        // empty map.
        std::vector<std::pair<int32_t, int32_t>> sets;
        int32_t raisedTo;
        std::vector<uint32_t> map;
    };
    const MapCase cases[] = {
        {"[5] raised to three", 1, {{0, 5}}, 3, {5, 1, 2}},
        {"an empty map stays empty", 1, {}, 3, {}},
        {"(1, 7) on two", 2, {{1, 7}}, 2, {0, 7}},
        {"index 2 on two", 2, {{2, 9}}, 2, {0, 1}},
        {"index -1 on two", 2, {{-1, 9}}, 2, {0, 1}},
        {"cut to one", 3, {{2, 4}}, 1, {0}},
    };
    for (const MapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshRenderer& renderer = NewRenderer();
        renderer.SetMaterialCount(c.materials);
        // The bounds check below reads the renderer's scene node, which exists only after the
        // pending list has been processed.
        Renderer::ProcessPendingRegistrations(true);
        ASSERT_NE(renderer.GetSceneHandle(), kInvalidSceneHandle);
        for (const auto& [index, subMesh] : c.sets)
        {
            AABB box;
            // Brings the transform info and the node's bounds up to date. Otherwise the dirty
            // marks expected below could be left over from before the set.
            renderer.GetWorldAABB(box);
            Scene().UpdateDirtyBounds();
            ASSERT_FALSE(renderer.IsTransformInfoOutOfDate());
            renderer.SetSubsetIndex(index, subMesh);
            // Expected for the indices outside the list as well: each set marks the bounds, even
            // one that stores no entry.
            EXPECT_TRUE(renderer.IsTransformInfoOutOfDate());
            EXPECT_TRUE(Scene().GetNode(renderer.GetSceneHandle()).boundsDirty) << "queued for the next refresh";
        }
        renderer.SetMaterialCount(c.raisedTo);
        EXPECT_EQ(renderer.GetSubsetIndices(), c.map);
        for (int32_t i = 0; i < renderer.GetMaterialCount(); ++i)
            EXPECT_EQ(renderer.GetSubsetIndex(i), c.map.empty() ? i : int32_t(c.map[size_t(i)]));
    }
}

TEST_F(RendererTest, AnInstantiatedMaterialPastTheListGrowsItWithEmptySlots)
{
    MeshRenderer& renderer = NewRenderer();
    Material* stone = Material::CreateMaterial(nullptr, 0);
    renderer.SetMaterialCount(1);
    renderer.SetMaterialPPtr(0, PPtr<Material>(stone));
    // Slot 3 on a list of one: the list grows to four, slots 1 and 2 stay empty, and slot 3 gets a
    // new material although there was none to copy.
    Material* own = renderer.GetInstantiatedMaterial(3);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(renderer.GetMaterialCount(), 4);
    EXPECT_EQ(renderer.GetMaterial(0).Dereference(), stone);
    EXPECT_EQ(renderer.GetMaterialID(1), 0);
    EXPECT_EQ(renderer.GetMaterialID(2), 0);
    EXPECT_EQ(renderer.GetMaterial(3).Dereference(), own);
    // The owner ID marks a material as this renderer's own, which is how a repeated call can
    // return it and not make another copy.
    EXPECT_EQ(own->GetOwnerRendererInstanceID(), renderer.GetInstanceID());
    EXPECT_EQ(renderer.GetInstantiatedMaterial(3), own) << "the renderer's own copy is returned unchanged";
    EXPECT_EQ(renderer.GetMaterialCount(), 4);

    // The shared material belongs to no renderer, so this call makes a copy and puts it in the
    // slot. The shared one itself is left alone.
    Material* copy = renderer.GetInstantiatedMaterial(0);
    EXPECT_NE(copy, stone);
    EXPECT_EQ(renderer.GetMaterial(0).Dereference(), copy) << "the copy takes the shared material's slot";
}

TEST_F(RendererTest, DisablingLeavesAtOnceAndEnablingWaitsForThePendingList)
{
    MeshRenderer& renderer = NewRenderer();
    EXPECT_EQ(renderer.GetSceneHandle(), kInvalidSceneHandle) << "joining waits for the pending list";
    // Passing false is enough for a newly queued renderer; the deferred list is needed only after
    // a refusal.
    Renderer::ProcessPendingRegistrations(false);
    const SceneHandle handle = renderer.GetSceneHandle();
    ASSERT_NE(handle, kInvalidSceneHandle);
    // The node stores the BaseRenderer part of the object, so the pointer is cast to that base
    // before comparing.
    EXPECT_EQ(Scene().GetNode(handle).renderer, static_cast<BaseRenderer*>(&renderer));
    EXPECT_EQ(Scene().GetNode(handle).layer, 0);

    renderer.SetEnabled(false);
    EXPECT_EQ(renderer.GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(Scene().GetNodeCount(), 0);
    // Even with the deferred list included, nothing may bring a disabled renderer back.
    Renderer::ProcessPendingRegistrations(true);
    EXPECT_EQ(renderer.GetSceneHandle(), kInvalidSceneHandle) << "a disabled renderer stays out";

    renderer.SetEnabled(true);
    EXPECT_EQ(renderer.GetSceneHandle(), kInvalidSceneHandle);
    Renderer::ProcessPendingRegistrations(false);
    EXPECT_NE(renderer.GetSceneHandle(), kInvalidSceneHandle);

    // Deactivating the game object has the same effect as disabling the renderer, though its
    // enabled flag is not changed here.
    renderer.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_EQ(renderer.GetSceneHandle(), kInvalidSceneHandle) << "deactivation leaves at once";
    renderer.GetGameObject().Activate();
    Renderer::ProcessPendingRegistrations(false);
    EXPECT_NE(renderer.GetSceneHandle(), kInvalidSceneHandle) << "activation queues it again";
}

// A scene handle is the node's index, so the remaining node has to stay at the index its renderer
// holds. The kept renderer joined first and still has handle 0 after the other one is gone.
TEST_F(RendererTest, ARendererDestroyedWhileInTheSceneTakesItsNodeWithIt)
{
    MeshRenderer& kept = NewRenderer();
    MeshRenderer& destroyed = NewRenderer();
    Renderer::ProcessPendingRegistrations(true);
    ASSERT_EQ(Scene().GetNodeCount(), 2);
    Object::DestroySingle(&destroyed);
    ASSERT_EQ(Scene().GetNodeCount(), 1);
    EXPECT_EQ(Scene().GetNode(0).renderer, static_cast<BaseRenderer*>(&kept));
    EXPECT_EQ(kept.GetSceneHandle(), 0);
}

// A refused renderer moves from the pending list to the deferred one. Passing false works off the
// pending list only, while true takes the deferred list too, so after the lock is lifted the
// renderer joins at the call with true.
TEST_F(RendererTest, ALockedSceneRefusesTheRendererUntilTheDeferredListIsTaken)
{
    MeshRenderer& renderer = NewRenderer();
    Scene().SetLocked(true);
    Renderer::ProcessPendingRegistrations(false);
    EXPECT_EQ(renderer.GetSceneHandle(), kInvalidSceneHandle) << "a locked scene gives -1";
    Renderer::ProcessPendingRegistrations(true);
    EXPECT_EQ(renderer.GetSceneHandle(), kInvalidSceneHandle) << "refused again while the lock holds";
    Scene().SetLocked(false);
    Renderer::ProcessPendingRegistrations(false);
    EXPECT_EQ(renderer.GetSceneHandle(), kInvalidSceneHandle) << "a camera's cull leaves the deferred list";
    Renderer::ProcessPendingRegistrations(true);
    EXPECT_NE(renderer.GetSceneHandle(), kInvalidSceneHandle);
}

TEST_F(RendererTest, AVisibleRendererHearsOnBecameInvisibleAfterItLeftTheScene)
{
    MeshRenderer& renderer = NewRenderer({"InvisibilityListener"});
    auto& listener = *static_cast<InvisibilityListener*>(
        renderer.GetGameObject().QueryComponentExact(InvisibilityListener::kClassID));
    Renderer::ProcessPendingRegistrations(true);
    ASSERT_NE(renderer.GetSceneHandle(), kInvalidSceneHandle);
    // Visibility is set by hand because no camera culls in this test.
    renderer.RendererBecameVisible();
    EXPECT_TRUE(renderer.IsVisible());

    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsVisible());
    // Exactly one notice arrived, and the handle was already invalid, so the renderer leaves the
    // scene before the message is sent. A handler can't rely on the scene node any more.
    EXPECT_EQ(listener.handlesHeard, (std::vector<int32_t>{kInvalidSceneHandle}));

    // The renderer joins again but is never made visible this time, so leaving must add no second
    // entry.
    renderer.SetEnabled(true);
    Renderer::ProcessPendingRegistrations(true);
    renderer.SetEnabled(false);
    EXPECT_EQ(listener.handlesHeard.size(), 1u) << "an invisible renderer leaves without a notice";
}

TEST_F(RendererTest, AStaticallyBatchedRendererWithoutItsRootStandsAtTheOrigin)
{
    MeshRenderer& renderer = NewRenderer();
    // A position away from the origin, so an identity matrix below can't come from the renderer's
    // own transform.
    renderer.GetGameObject().QueryTransform()->SetPosition(Vector3f(4.0f, 5.0f, 6.0f));
    renderer.SetMaterialCount(1);
    EXPECT_EQ(renderer.GetRenderTransform(), renderer.GetGameObject().QueryTransform());
    // Storing sub-mesh 0 for material 0 changes no mapping, but the map is no longer empty, and
    // that alone makes the renderer count as statically batched. No batch root is set, so the
    // fallback transform takes over.
    renderer.SetSubsetIndex(0, 0);
    renderer.SetTransformDirty();
    Transform* fallback = renderer.GetRenderTransform();
    ASSERT_NE(fallback, nullptr);
    EXPECT_NE(fallback, renderer.GetGameObject().QueryTransform());
    EXPECT_EQ(renderer.GetTransformInfo().worldMatrix, Matrix4x4f::identity);
    EXPECT_EQ(fallback->GetGameObject().GetHideFlags(), 61u);
}

// The file holds light probe usage as a bool, so only 1 is stored as on. Usages 2 and 7 are
// written as off and become 0 in the written object as well, so writing is not free of side
// effects.
TEST_F(RendererTest, WritingStoresOnlyLightProbeUsageOneAsOnAndKeepsOtherUsagesOff)
{
    const uint32_t usages[] = {0, 1, 2, 7};
    for (uint32_t usage : usages)
    {
        SCOPED_TRACE(usage);
        MeshRenderer& written = LooseRenderer();
        written.m_LightProbeUsage = usage;
        TreeOf(written);
        EXPECT_EQ(written.m_LightProbeUsage, usage) << "describing the layout changes nothing";
        const std::vector<uint8_t> bytes = WriteObjectBytes(written);
        EXPECT_EQ(written.m_LightProbeUsage, usage == 1 ? 1u : 0u) << "normalised in memory too";
        MeshRenderer& read = LooseRenderer();
        ReadObjectBytes<ReadTransfer>(read, bytes);
        // A new renderer starts with usage 1, so reading 0 proves that the value came from the
        // bytes.
        EXPECT_EQ(read.m_LightProbeUsage, usage == 1 ? 1u : 0u);
    }
}

// Every stored field set away from its start value.
void FillStoredFields(MeshRenderer& renderer, int32_t materialID, int32_t transformID, int32_t meshID)
{
    renderer.SetEnabled(false);
    renderer.m_CastShadows = 2;
    renderer.m_ReceiveShadows = false;
    renderer.m_LightmapIndex = 3;
    renderer.m_LightmapIndexDynamic = 0xFFFE;
    renderer.m_LightmapTilingOffset = Vector4f(0.5f, 0.25f, 0.125f, 2.0f);
    renderer.m_LightmapTilingOffsetDynamic = Vector4f(-1.0f, 3.0f, 4.0f, 5.5f);
    renderer.SetMaterialCount(2);
    // Slot 0 stays empty on purpose, so the round trip covers an empty reference beside a set one.
    renderer.SetMaterialPPtr(1, PPtr<Material>(materialID));
    // Setting entry 1 on an empty map fills entry 0 with its own index, so the stored map is [0,
    // 6].
    renderer.SetSubsetIndex(1, 6);
    renderer.SetStaticBatchRoot(PPtr<Transform>(transformID));
    // Of the usages other than the start value 1, only 0 survives writing unchanged; 2 or 3 would
    // come back as 0.
    renderer.m_LightProbeUsage = 0;
    renderer.m_ReflectionProbeUsage = 3;
    renderer.m_ProbeAnchor = transformID;
    renderer.SetSortingLayerID(1234567);
    renderer.SetSortingOrder(-300);
    renderer.SetAdditionalVertexStreams(PPtr<Mesh>(meshID));
}

void ExpectStoredFields(MeshRenderer& renderer, int32_t materialID, int32_t transformID, int32_t meshID)
{
    EXPECT_FALSE(renderer.GetEnabled());
    EXPECT_EQ(renderer.m_CastShadows, 2);
    EXPECT_FALSE(renderer.m_ReceiveShadows);
    EXPECT_EQ(renderer.m_LightmapIndex, 3);
    EXPECT_EQ(renderer.m_LightmapIndexDynamic, 0xFFFE);
    EXPECT_EQ(renderer.m_LightmapTilingOffset, Vector4f(0.5f, 0.25f, 0.125f, 2.0f));
    EXPECT_EQ(renderer.m_LightmapTilingOffsetDynamic, Vector4f(-1.0f, 3.0f, 4.0f, 5.5f));
    // A fatal failure leaves only this helper; the calling test carries on.
    ASSERT_EQ(renderer.GetMaterialCount(), 2);
    EXPECT_EQ(renderer.GetMaterialID(0), 0);
    EXPECT_EQ(renderer.GetMaterialID(1), materialID);
    EXPECT_EQ(renderer.GetSubsetIndices(), (std::vector<uint32_t>{0, 6}));
    EXPECT_EQ(renderer.m_LightProbeUsage, 0u);
    EXPECT_EQ(renderer.m_ReflectionProbeUsage, 3u);
    EXPECT_EQ(renderer.m_ProbeAnchor, transformID);
    EXPECT_EQ(renderer.GetSortingLayerID(), 1234567);
    EXPECT_EQ(renderer.GetSortingOrder(), -300);
    EXPECT_EQ(renderer.GetAdditionalVertexStreams(), PPtr<Mesh>(meshID).Dereference());
}

TEST_F(RendererTest, TheStoredFieldsRoundTripInEveryByteOrderAndTheCheckedRead)
{
    // Live objects are used so that the references have real instance IDs and the mesh can be
    // dereferenced for the comparison.
    const int32_t materialID = Material::CreateMaterial(nullptr, 0)->GetInstanceID();
    const int32_t transformID = CreateObject<Transform>(kMemBaseObject)->GetInstanceID();
    Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
    MeshRenderer& written = LooseRenderer();
    FillStoredFields(written, materialID, transformID, mesh.GetInstanceID());
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    const TypeTree tree = TreeOf(written);
    {
        MeshRenderer& read = LooseRenderer();
        // The size read must equal the size written; a field missing on one side would shift the
        // rest or leave bytes over.
        EXPECT_EQ(ReadObjectBytes<ReadTransfer>(read, bytes), bytes.size());
        ExpectStoredFields(read, materialID, transformID, mesh.GetInstanceID());
        // Writing the read object again must give the same bytes. This also covers the static
        // batch root, which the field checks don't compare.
        EXPECT_EQ(WriteObjectBytes(read), bytes);
    }
    const std::vector<uint8_t> other = OtherByteOrder(tree, bytes);
    // If both byte orders gave equal bytes, the swapped read below would prove nothing.
    ASSERT_NE(other, bytes);
    {
        MeshRenderer& swapped = LooseRenderer();
        EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(swapped, other), bytes.size());
        ExpectStoredFields(swapped, materialID, transformID, mesh.GetInstanceID());
    }
    {
        MeshRenderer& checked = LooseRenderer();
        // The checked read is given the type tree as well as the swap flag, and starts from the
        // bytes in the other order. Writing afterwards must give the first bytes again.
        ReadObjectBytes<CheckedReadTransfer>(checked, other, kTransferSwapEndian, nullptr, &tree);
        ExpectStoredFields(checked, materialID, transformID, mesh.GetInstanceID());
        EXPECT_EQ(WriteObjectBytes(checked), bytes);
    }
}

// These names, types and flags make up the stored layout, so a change here changes how existing
// data is read. The names may differ from the members: the light probe usage is an unsigned number
// in memory but a bool called "m_UseLightProbes" in the tree.
TEST_F(RendererTest, TheTypeTreeNamesTheFieldsInTheirOrderWithTheirTypes)
{
    const TypeTree tree = TreeOf(LooseRenderer());
    struct FieldCase
    {
        const char* path;
        const char* type;
        uint32_t metaFlags;
    };
    const FieldCase cases[] = {
        {"m_Enabled", "bool", 1 | kMetaAlignAfter},
        {"m_CastShadows", "UInt8", 0},
        {"m_ReceiveShadows", "bool", kMetaAlignAfter},
        {"m_LightmapIndex", "UInt16", 0x800001},
        {"m_LightmapIndexDynamic", "UInt16", 0x800001},
        {"m_LightmapTilingOffset", "Vector4f", 0x800001},
        {"m_LightmapTilingOffsetDynamic", "Vector4f", 0x800001},
        {"m_Materials", "vector", 0},
        {"m_SubsetIndices", "vector", 1},
        {"m_StaticBatchRoot", "PPtr<Transform>", 1},
        {"m_UseLightProbes", "bool", kMetaAlignAfter},
        {"m_ReflectionProbeUsage", "int", 0},
        {"m_ProbeAnchor", "PPtr<Transform>", kMetaAlignAfter},
        {"m_SortingLayerID", "int", 1},
        {"m_SortingOrder", "SInt16", 1 | kMetaAlignAfter},
        {"m_AdditionalVertexStreams", "PPtr<Mesh>", 1},
    };
    for (const FieldCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        const TypeTreeCursor node = tree.Root().FindChildByPath(c.path);
        // A missing path gives a null cursor, so the test stops before reading its type.
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Type(), c.type);
        // The child-alignment flag is masked out, so the table lists only the remaining flags of
        // each field.
        EXPECT_EQ(node.GetNode().m_MetaFlag & ~uint32_t(kMetaChildAligns), c.metaFlags);
    }
    // Looks inside the containers and structures. A reference is stored with a 64-bit path ID,
    // although the code above handles it as a 32-bit instance ID.
    for (const auto& [path, type] : {std::pair{"m_Materials.Array.data", "PPtr<Material>"},
                                     std::pair{"m_SubsetIndices.Array.data", "unsigned int"},
                                     std::pair{"m_LightmapTilingOffset.w", "float"},
                                     std::pair{"m_StaticBatchRoot.m_PathID", "SInt64"}})
    {
        SCOPED_TRACE(path);
        const TypeTreeCursor node = tree.Root().FindChildByPath(path);
        ASSERT_FALSE(node.IsNull());
        EXPECT_STREQ(node.Type(), type);
    }
}
} // namespace
