/*
 * Runs the unused-asset pass against a small set of assets on disk and checks which objects are
 * still alive afterwards. The fixture writes and loads the assets and then wires the two materials
 * to their textures and shader in memory; a test adds a root such as a renderer, a flag or a held
 * script twin, runs the pass and asks for the survivors by identifier. Identifiers are used
 * because the pass deletes objects, which leaves pointers to them dangling. The last two tests
 * leave the pass aside and check batch deletion on its own.
 */
#include "Runtime/Serialize/Unloading/UnloadUnusedAssets.h"

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Resources/AssetTestSupport.h"
#include "Runtime/Core/BatchDelete/BatchDeleteObjects.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ScriptingTwinDouble.h"

namespace
{
// A hide-flag value, not the record bit 31 that stands for it during a pass.
constexpr uint32_t kDontUnloadUnusedAsset = 32;

// The shared assets hold: 2 a texture used by the scene's renderer through material 4, 3 a
// texture used only by material 5, which nothing uses, and 6 a shader both materials use.
class UnloadUnusedAssetsTest : public AssetTest
{
protected:
    void SetUp() override
    {
        AssetTest::SetUp();
        PlayerDataDescription description;
        description.sharedAssets = {{"Texture2D", 2, Named("used")},
                                    {"Texture2D", 3, Named("unused")},
                                    {"Material", 4, nullptr},
                                    {"Material", 5, nullptr},
                                    {"Shader", 6, nullptr}};
        WriteData(description);
        // Everything is loaded before the references are set, because Loaded needs live objects.
        // The materials are described without content, so their references to textures and shader
        // exist only in memory and are gone once a material is deleted and loaded again.
        for (int64_t localIdentifier = 2; localIdentifier <= 6; ++localIdentifier)
            ASSERT_NE(DereferenceInstanceID(Asset(localIdentifier)), nullptr);
        Material& used = Loaded<Material>(4);
        used.m_Textures = {PPtr<StandIn::Texture>(Asset(2))};
        used.m_Shader = PPtr<Shader>(Asset(6));
        Material& unused = Loaded<Material>(5);
        unused.m_Textures = {PPtr<StandIn::Texture>(Asset(3))};
        unused.m_Shader = PPtr<Shader>(Asset(6));
    }

    // The identifier follows from the file and the local identifier, not from a live object, so it
    // can still be asked for after the asset has been deleted.
    int32_t Asset(int64_t localIdentifier) const
    {
        return InstanceIDOf(DataFolder() + kFirstSharedAssetsFileName, localIdentifier);
    }
    // The asset must be live and of class T, since the result of the cast is dereferenced as it
    // is.
    template <class T>
    T& Loaded(int64_t localIdentifier) const
    {
        return *dynamic_cast<T*>(InstanceIDToObject(Asset(localIdentifier), kInstanceIDLookupLocked));
    }

    // A scene object rendering with the material.
    StandIn::Assets::MeshRenderer& AddRenderer(int32_t materialID)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Rendered", {"Transform", "MeshRenderer"});
        auto& renderer = *static_cast<StandIn::Assets::MeshRenderer*>(gameObject.QueryComponentExact(kClassID_MeshRenderer));
        renderer.m_Materials = {PPtr<Material>(materialID)};
        return renderer;
    }

    // Declared before the machine clock, which is built on it; members are constructed in this
    // order.
    FakeClock m_Time;
    FakeMachineClock m_MachineClock{m_Time};
};
} // namespace

// The chain followed from the scene is renderer, material 4, then texture 2 and shader 6. Material
// 5 and texture 3 lie off it, hence the count of 2; that material 5 also names shader 6 changes
// nothing.
TEST_F(UnloadUnusedAssetsTest, AnUnusedMaterialGoesWithItsTextureAndTheRendersAssetsStay)
{
    AddRenderer(Asset(4));
    const UnloadUnusedAssetsReport report = UnloadUnusedAssets(1);

    EXPECT_FALSE(IsAlive(Asset(5)));
    EXPECT_FALSE(IsAlive(Asset(3)));
    EXPECT_TRUE(IsAlive(Asset(4)));
    EXPECT_TRUE(IsAlive(Asset(2)));
    EXPECT_TRUE(IsAlive(Asset(6)));
    EXPECT_EQ(report.deletedCount, 2);
    // The loaded count is the number of objects left after the deletions, so the map is read after
    // the pass.
    EXPECT_EQ(report.loadedCount, int32_t(GetInstanceIDMap()->Size()));
}

// With no renderer in the scene nothing reaches texture 3. The name checked at the end has to come
// from the file, as the first object is gone.
TEST_F(UnloadUnusedAssetsTest, ADeletedAssetLoadsAgainFromItsFile)
{
    UnloadUnusedAssets(0);
    ASSERT_FALSE(IsAlive(Asset(3)));
    Object* again = DereferenceInstanceID(Asset(3));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "unused");
}

// The flag makes material 5 a root without a scene object. Shader 6 is named by both materials and
// survives through the flagged one alone.
TEST_F(UnloadUnusedAssetsTest, AnAssetWithHideFlag32StaysWithEverythingItReferences)
{
    Loaded<Material>(5).SetHideFlags(kDontUnloadUnusedAsset);
    UnloadUnusedAssets(1);
    EXPECT_TRUE(IsAlive(Asset(5)));
    EXPECT_TRUE(IsAlive(Asset(3)));
    EXPECT_TRUE(IsAlive(Asset(6)));
    // Nothing keeps the other material and its texture.
    EXPECT_FALSE(IsAlive(Asset(4)));
    EXPECT_FALSE(IsAlive(Asset(2)));
}

// A material only a script holds (a field or a local keeping its twin) stays with what it
// references when script references count; a twin nobody holds keeps nothing.
TEST_F(UnloadUnusedAssetsTest, AnAssetAScriptHoldsStaysInTheModeThatCountsScriptReferences)
{
    ScriptingTwinDouble twins;
    // Mode 0 deletes all five assets, so the second round starts by loading them again.
    for (int32_t mode : {0, 1})
    {
        SCOPED_TRACE(mode);
        for (int64_t localIdentifier = 2; localIdentifier <= 6; ++localIdentifier)
            ASSERT_NE(DereferenceInstanceID(Asset(localIdentifier)), nullptr);
        // A reloaded material no longer has the references SetUp gave it, so they are set anew in
        // each round.
        Material& held = Loaded<Material>(5);
        held.m_Textures = {PPtr<StandIn::Texture>(Asset(3))};
        held.m_Shader = PPtr<Shader>(Asset(6));
        held.SetScriptingObject(twins.CreateTwin(&held, held.GetInstanceID()));
        twins.SetHeldByScripts(held.GetScriptingObject(), true);
        Material& idle = Loaded<Material>(4);
        idle.SetScriptingObject(twins.CreateTwin(&idle, idle.GetInstanceID()));
        UnloadUnusedAssets(mode);
        EXPECT_EQ(IsAlive(Asset(5)), mode == 1);
        EXPECT_EQ(IsAlive(Asset(3)), mode == 1);
        EXPECT_EQ(IsAlive(Asset(6)), mode == 1);
        EXPECT_FALSE(IsAlive(Asset(4)));
        // Mode 0 disregards what scripts hold, so this clears the assets mode 1 kept while the
        // twin double still exists.
        UnloadUnusedAssets(0);
    }
}

// Assets created at run time have no file to come back from, yet the same rule applies: one no
// renderer names is deleted, one a renderer names is kept.
TEST_F(UnloadUnusedAssetsTest, RunTimeAssetsNobodyUsesAreDeletedAndSceneObjectsStay)
{
    Material* created = CreateObject<Material>(kMemBaseObject);
    // Taken before the pass, since the pointer leads to a deleted object afterwards.
    const int32_t createdID = created->GetInstanceID();
    Material* kept = CreateObject<Material>(kMemBaseObject);
    StandIn::Assets::MeshRenderer& renderer = AddRenderer(kept->GetInstanceID());
    // Nothing refers to this game object; it stays because scene objects are roots themselves.
    Kolvi::GameObject& detachedOwner = CreateGameObject("Empty", {"Transform"});

    UnloadUnusedAssets(1);
    EXPECT_FALSE(IsAlive(createdID));
    EXPECT_TRUE(IsAlive(kept->GetInstanceID()));
    EXPECT_TRUE(IsAlive(renderer.GetInstanceID()));
    EXPECT_TRUE(IsAlive(renderer.GetGameObject().GetInstanceID()));
    EXPECT_TRUE(IsAlive(detachedOwner.GetInstanceID()));
}

// The material in the manager table is kept for its place there, not for its class, and keeps
// texture 3. The listener marks material 4, which keeps texture 2. Material 5 still goes although
// it names the surviving texture 3, because references are followed in one direction only.
TEST_F(UnloadUnusedAssetsTest, ManagersAndTheRootListenersKeepWhatTheyName)
{
    Material* manager = CreateObject<Material>(kMemBaseObject);
    manager->m_Textures = {PPtr<StandIn::Texture>(Asset(3))};
    SetManagerAt(kSceneSettingsSlot - 1, manager);
    static int32_t s_ListenerRoot = 0;
    // The lambda captures nothing, so the identifier reaches it through a static.
    s_ListenerRoot = Asset(4);
    auto markListenerRoot = [](GenericSlowGarbageCollector& marker) { MarkReachableInstanceID(s_ListenerRoot, marker); };
    GlobalCallbacks::Get().markGarbageCollectorRoots.Register(markListenerRoot);

    UnloadUnusedAssets(1);
    // The callback list and the manager table are global and outlive the test; left in place, both
    // entries would act as roots in the passes of later tests.
    GlobalCallbacks::Get().markGarbageCollectorRoots.Unregister(markListenerRoot);
    SetManagerAt(kSceneSettingsSlot - 1, nullptr);
    EXPECT_TRUE(IsAlive(manager->GetInstanceID()));
    EXPECT_TRUE(IsAlive(Asset(3)));
    EXPECT_TRUE(IsAlive(Asset(4)));
    EXPECT_TRUE(IsAlive(Asset(2)));
    EXPECT_FALSE(IsAlive(Asset(5)));
}

// The capture starts after the scene is built, so the two lines are the pass's own. The times are
// exactly zero because the machine clock is a fake one that the test does not advance.
TEST_F(UnloadUnusedAssetsTest, TheReportNamesTheCountsAndThePhaseTimes)
{
    AddRenderer(Asset(4));
    LogCapture capture;
    UnloadUnusedAssets(1);
    const auto lines = capture.GetConsoleLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: " +
                                 std::to_string(GetInstanceIDMap()->Size()) + ".\n");
    EXPECT_EQ(lines[1].text, "Total: 0.000000 ms (FindLiveObjects: 0.000000 ms CreateObjectMapping: 0.000000 ms "
                             "MarkObjects: 0.000000 ms  DeleteObjects: 0.000000 ms)\n\n");
}

// A leaf class is kept without following its references, so a class listed by mistake would let
// the assets it references be deleted. The second list guards classes that have to be opened.
TEST_F(UnloadUnusedAssetsTest, TheLeafClassesAreTheListedOnes)
{
    for (const int32_t leaf : {27, 28, 43, 78, 84, 89, 115, 117, 142, 147, 149, 150, 158, 171})
        EXPECT_TRUE(IsGarbageCollectionLeafClass(leaf)) << leaf;
    for (const int32_t other : {1, 4, 21, 23, 48, 114})
        EXPECT_FALSE(IsGarbageCollectionLeafClass(other)) << other;
}

// The capacity is the request capped at 256: 600 gives 256, and 88 is what remains of 600 after
// two full batches.
TEST_F(UnloadUnusedAssetsTest, BatchesHoldAtMost256Objects)
{
    struct Case
    {
        int32_t requested;
        int32_t capacity;
    };
    for (const Case c : {Case{1, 1}, Case{88, 88}, Case{256, 256}, Case{600, 256}})
    {
        DeleteBatch batch = BeginDeleteBatch(c.requested);
        EXPECT_EQ(batch.capacity, c.capacity);
        EXPECT_EQ(batch.length, 0);
        EndDeleteBatch(batch);
    }
}

// The indices 0, 100, 200, 300, 400 and 500 get an identifier that names no object, so 600 - 6 =
// 594 objects are deleted. The list is also longer than one batch of 256.
TEST_F(UnloadUnusedAssetsTest, SixHundredDeletionsSkipUnknownIdentifiers)
{
    std::vector<int32_t> ids;
    for (int32_t index = 0; index < 600; ++index)
        ids.push_back(index % 100 == 0 ? 424242 : CreateObject<Material>(kMemBaseObject)->GetInstanceID());
    // Counted after the objects are created, so the difference shows the deletions alone.
    const uint32_t liveBefore = GetInstanceIDMap()->Size();
    BatchDeleteObjects(ids.data(), int32_t(ids.size()));
    EXPECT_EQ(GetInstanceIDMap()->Size(), liveBefore - 594);
}
