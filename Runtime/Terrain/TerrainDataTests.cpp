// The terrain data asset: its class, its stored form in every transfer kind, its users and their
// notification, and the repair of stored trees and details that do not fit.
#include "Runtime/Terrain/TerrainData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Each test gets its own object environment with the terrain test classes registered. The handler
// switch and the event list are static, so the constructor and destructor set them up and clear
// them around every test.
class TerrainDataTest : public ::testing::Test
{
protected:
    TerrainDataTest() { GeneralHandlerComponent::s_Handles = true; }
    ~TerrainDataTest() override
    {
        // As the engine's shutdown does: the assets go (telling their users) before the rest.
        TerrainData::DestroyAll();
        DestroyAllLiveObjects();
        // Cleared last, because destroying the assets and objects above can itself record events,
        // which would otherwise show up in the next test.
        RecordingComponent::s_Events.clear();
    }

    static TerrainData& NewAsset() { return *CreateObject<TerrainData>(kMemTerrain); }
    // A game object that hears "OnTerrainChanged" (every message reaches its handler component).
    static Kolvi::GameObject& NewListener(const char* name)
    {
        return CreateGameObject(name, {"Transform", "GeneralHandlerComponent"});
    }
    // Picks the flag values out of the shared event list in the order they were recorded. Events
    // are matched by owner name, so listeners in one test need different names.
    static std::vector<int32_t> TerrainChangesHeardBy(const std::string& name)
    {
        std::vector<int32_t> flags;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            if (event.what == "OnTerrainChanged" && event.owner == name)
                flags.push_back(event.value);
        return flags;
    }

    ObjectModelEnvironment m_Environment{&RegisterTerrainTestClasses};
};

TerrainReference Ref(int32_t id)
{
    return {id, 0};
}

// A description with a value in every field, different from its default.
TerrainDataDescription FullDescription()
{
    TerrainDataDescription d;
    d.name = "Valley";
    // The second splat has a null reference and empty value braces, so the stored form is tried
    // with a partly filled element as well as a full one.
    d.splats = {{Ref(11), Ref(12), {4, 5}, {0.5f, 0.25f}, {0.1f, 0.2f, 0.3f, 0.4f}, 0.6f},
                {Ref(13), Ref(0), {8, 8}, {}, {}, 0.1f}};
    d.alphaTextures = {Ref(14)};
    d.alphamapResolution = 256;
    d.baseMapResolution = 1024;
    d.colorSpace = 1;
    d.materialRequiresMetallic = false;
    d.materialRequiresSmoothness = true;
    // One patch a side with two samples a side: a layer needs 2 * 2 = 4 counts, which is why the
    // single patch lists one layer index and four counts.
    d.patchCount = 1;
    d.patchSamples = 2;
    d.patches = {{{1, 2, 3, 4, 5, 6}, {0}, {1, 2, 3, 4}}};
    TerrainDetailPrototypeDescription grass;
    grass.prototype = Ref(21);
    grass.prototypeTexture = Ref(22);
    grass.minWidth = 0.5f;
    grass.noiseSpread = 3;
    grass.renderMode = 0;
    grass.usePrototypeMesh = 1;
    grass.dryColor = {0.1f, 0.2f, 0.3f, 0.4f};
    d.detailPrototypes = {grass};
    d.randomRotations = {{0.1f, 0.2f, 0.3f}, {1, 2, 3}};
    d.wavingGrassTint = {0.2f, 0.3f, 0.4f, 0.5f};
    d.wavingGrassStrength = 0.7f;
    d.wavingGrassAmount = 0.8f;
    d.wavingGrassSpeed = 0.9f;
    // The two colours use different bytes, 1 to 4 and 5 to 8, so a swap of colour and lightmap
    // colour would be seen. Prototype index 0 names the single tree prototype below.
    d.treeInstances = {{{0.25f, 0.5f, 0.75f}, 1.5f, 2.5f, 3.0f, {1, 2, 3, 4}, {5, 6, 7, 8}, 0}};
    d.treePrototypes = {{Ref(31), 0.75f}};
    // The same identifier as the grass texture, which lets the remap test show that a repeated
    // reference is visited each time.
    d.preloadTextureAtlasData = {Ref(22)};
    // Each height encodes its own coordinates, so one sample is enough to show which axis runs
    // fastest: x = 2, z = 1 gives 2 * 300 + 7 = 607.
    SetTerrainHeights(d, 1, [](int32_t x, int32_t z) { return int16_t(x * 300 + z * 7); });
    d.precomputedError.assign(5, 0.5f);
    d.minMaxPatchHeights.assign(10, 0.25f);
    d.thickness = 2.5f;
    d.scale = {2, 600, 3};
    return d;
}

// Records each reference a remap asks about, together with its flags, and answers with a
// recognisable new identifier.
class RecordingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        visits.push_back({instanceID, metaFlags});
        // Null stays null, and anything else moves by 1000, so a reference that was written back
        // is told at once from one that was not: 31 becomes 1031.
        return instanceID ? instanceID + 1000 : 0;
    }
    std::vector<std::pair<int32_t, uint32_t>> visits;
};

TEST_F(TerrainDataTest, RegisteredAsClass156UnderNamedObject)
{
    // The literal 156 is used instead of kClassID because stored files name the class by this
    // number; a changed constant has to fail here.
    const ClassRecord* record = FindClassRecord(156);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "TerrainData");
    EXPECT_EQ(record->base->classID, kClassID_NamedObject);
    EXPECT_FALSE(record->isAbstract);
    Object* produced = GetClassRegistry()->ProduceObject(156, 0, kMemTerrain, kCreateObjectDefault);
    ASSERT_NE(produced, nullptr);
    // The object made through the registry must lie on a 16-byte boundary, so the remainder has to
    // be zero.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(produced) % 16, 0u);
    EXPECT_EQ(produced->GetClassID(), 156);
    Object::DestroySingle(produced);
}

TEST_F(TerrainDataTest, AFreshAssetHoldsTheDefaults)
{
    TerrainData& asset = NewAsset();
    const SplatDatabase& splats = asset.GetSplatDatabase();
    EXPECT_EQ(splats.GetAlphamapResolution(), 512);
    EXPECT_EQ(splats.GetBaseMapResolution(), 512);
    EXPECT_EQ(splats.GetColorSpace(), -1);
    EXPECT_TRUE(splats.GetMaterialRequiresMetallic());
    EXPECT_TRUE(splats.GetMaterialRequiresSmoothness());
    const DetailDatabase& details = asset.GetDetailDatabase();
    EXPECT_EQ(details.GetPatchSamples(), 8);
    EXPECT_FLOAT_EQ(details.GetWavingGrassTint().r, 0.7f);
    EXPECT_EQ(details.GetWavingGrassSpeed(), 0.5f);
    // Prototype defaults are checked on a plain value, since they belong to the element type and
    // not to the asset.
    const DetailPrototype prototype;
    EXPECT_FLOAT_EQ(prototype.healthyColor.g, 249.0f / 255.0f);
    EXPECT_EQ(prototype.renderMode, kDetailMeshGrass);
    const Heightmap& map = asset.GetHeightmap();
    EXPECT_EQ(map.GetThickness(), 1.0f);
    EXPECT_EQ(map.GetScale(), Vector3f(1, 1, 1));
    const SplatPrototype splat;
    EXPECT_EQ(splat.tileSize, Vector2f(15, 15));
}

// Reads the same content through the plain, checked, swapped and swapped checked kinds, and writes
// each result back. Comparing the written bytes covers every stored field at once; the single
// field checks show that values also landed in the right members.
TEST_F(TerrainDataTest, TheContentWritersAssetRoundTripsInEveryKind)
{
    const std::vector<uint8_t> bytes = EncodeTerrainData(FullDescription());
    TerrainData& plain = NewAsset();
    // The returned count must equal the input size: a read that stops early or runs past the end
    // would give another number.
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(plain, bytes), bytes.size());
    EXPECT_EQ(WriteObjectBytes(plain), bytes) << "the write kind lays out what the content writer does";
    EXPECT_STREQ(plain.GetName(), "Valley");
    EXPECT_EQ(plain.GetSplatDatabase().GetSplatPrototypes()[0].tileOffset, Vector2f(0.5f, 0.25f));
    EXPECT_EQ(plain.GetDetailDatabase().GetPatches()[0].numberOfObjects[3], 4);
    EXPECT_EQ(plain.GetDetailDatabase().GetRandomRotations()[1], Vector3f(1, 2, 3));
    const TreeInstance& tree = plain.GetTreeDatabase().GetInstances()[0];
    EXPECT_EQ(tree.lightmapColor.g, 6);
    EXPECT_EQ(tree.color.r, 1);
    EXPECT_EQ(plain.GetTreeDatabase().GetTreePrototypes()[0].prefab.GetInstanceID(), 31);
    // Row 2, column 1 of rows 33 samples long, which is index 67. The value 607 is 2 * 300 + 1 *
    // 7, so x picks the row and z the place within it.
    EXPECT_EQ(plain.GetHeightmap().GetHeights()[33 * 2 + 1], 607);
    EXPECT_EQ(plain.GetHeightmap().GetThickness(), 2.5f);

    const TypeTree tree2 = TreeOf(plain);
    TerrainData& checked = NewAsset();
    ReadObjectBytes<CheckedReadTransfer>(checked, bytes, 0, nullptr, &tree2);
    EXPECT_EQ(WriteObjectBytes(checked), bytes) << "checked read";

    // Reversing the byte order needs the type tree, because only the width of each field tells
    // which bytes belong together.
    const std::vector<uint8_t> bigEndian = OtherByteOrder(tree2, bytes);
    // Guards the swapped reads below: if the conversion had changed nothing, they would prove
    // nothing.
    ASSERT_NE(bigEndian, bytes);
    TerrainData& swapped = NewAsset();
    EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(swapped, bigEndian), bytes.size());
    EXPECT_EQ(WriteObjectBytes(swapped), bytes) << "swapped read";
    EXPECT_EQ(swapped.GetHeightmap().GetHeights()[33 * 2 + 1], 607);
    // The colour was written as 1, 2, 3, 4. Were it swapped as one 32-bit value, alpha would come
    // out as 1 instead of 4.
    EXPECT_EQ(swapped.GetTreeDatabase().GetInstances()[0].color.a, 4) << "colour bytes keep their order";

    TerrainData& swappedChecked = NewAsset();
    // The checked kind learns of the foreign byte order from a transfer flag, while the swapped
    // kind above has it built into its type.
    ReadObjectBytes<CheckedReadTransfer>(swappedChecked, bigEndian, kTransferSwapEndian, nullptr, &tree2);
    EXPECT_EQ(WriteObjectBytes(swappedChecked), bytes) << "swapped checked read";
}

TEST_F(TerrainDataTest, TheTypeTreeNamesEveryNodeInStoredOrder)
{
    TerrainData& asset = NewAsset();
    const TypeTree tree = TreeOf(asset);
    const TypeTreeCursor root = tree.Root();
    EXPECT_STREQ(root.Type(), "TerrainData");
    // Each row gives a path from the root, the stored type name and the exact flags expected.
    // These names are part of the stored form, so renaming a field or a type has to show up here.
    const struct
    {
        const char* path;
        const char* type;
        uint32_t flags;
    } nodes[] = {
        {"m_SplatDatabase", "SplatDatabase", 1},
        {"m_SplatDatabase.m_Splats.Array.data.tileSize", "Vector2f", 0x200001},
        {"m_SplatDatabase.m_Splats.Array.data.texture", "PPtr<Texture2D>", 1},
        {"m_SplatDatabase.m_MaterialRequiresSmoothness", "bool", 0x4001},
        {"m_DetailDatabase", "DetailDatabase", 1},
        {"m_DetailDatabase.m_Patches.Array.data.bounds", "AABB", 1},
        {"m_DetailDatabase.m_DetailPrototypes.Array.data.prototype", "PPtr<GameObject>", 1},
        {"m_DetailDatabase.m_DetailPrototypes.Array.data.healthyColor", "ColorRGBA", 0x200001},
        {"m_DetailDatabase.WavingGrassTint", "ColorRGBA", 0x200001},
        {"m_DetailDatabase.m_TreeInstances.Array.data.color", "ColorRGBA", 1},
        {"m_DetailDatabase.m_TreePrototypes.Array.data.prefab", "PPtr<GameObject>", 1},
        {"m_DetailDatabase.m_PreloadTextureAtlasData", "vector", 1},
        {"m_Heightmap", "Heightmap", 1},
        {"m_Heightmap.m_Heights.Array.data", "SInt16", 1},
        {"m_Heightmap.m_Scale", "Vector3f", 0x200001},
    };
    for (const auto& n : nodes)
    {
        const TypeTreeCursor node = root.FindChildByPath(n.path);
        ASSERT_FALSE(node.IsNull()) << n.path;
        EXPECT_STREQ(node.Type(), n.type) << n.path;
        // The child alignment bit is masked out so that the table holds only the remaining flags;
        // alignment is checked separately on two arrays below.
        EXPECT_EQ(node.GetNode().m_MetaFlag & ~uint32_t(kMetaChildAligns), n.flags) << n.path;
    }
    // The detail block and its prototypes both carry version 2. The older forms further down
    // declare version 1, and the conversions tested there depend on that difference.
    EXPECT_EQ(root.FindChildByPath("m_DetailDatabase").GetNode().m_Version, 2);
    EXPECT_EQ(root.FindChildByPath("m_DetailDatabase.m_DetailPrototypes.Array.data").GetNode().m_Version, 2);
    EXPECT_NE(root.FindChildByPath("m_Heightmap.m_Heights").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_NE(root.FindChildByPath("m_DetailDatabase.m_Patches.Array.data.layerIndices.Array").GetNode().m_MetaFlag &
                  kMetaAlignAfter,
              0u);
    // The trees sit between the waving grass and the preload list; thickness comes before levels.
    const std::vector<std::string> detailOrder = {"m_WavingGrassSpeed", "m_TreeInstances", "m_TreePrototypes",
                                                  "m_PreloadTextureAtlasData"};
    std::vector<std::string> names;
    for (TypeTreeCursor child = root.FindChildByPath("m_DetailDatabase").FirstChild(); !child.IsNull();
         child = child.NextSibling())
        names.emplace_back(child.Name());
    // Must be an ASSERT: the next line steps back four names from the end, which is not valid on a
    // shorter list.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()), detailOrder);
    names.clear();
    for (TypeTreeCursor child = root.FindChildByPath("m_Heightmap").FirstChild(); !child.IsNull();
         child = child.NextSibling())
        names.emplace_back(child.Name());
    // The heightmap's children are compared as a whole list, so an added, missing or moved field
    // fails, not only the place of the thickness.
    EXPECT_EQ(names, (std::vector<std::string>{"m_Heights", "m_PrecomputedError", "m_MinMaxPatchHeights", "m_Width",
                                               "m_Height", "m_Thickness", "m_Levels", "m_Scale"}));
}

TEST_F(TerrainDataTest, TheRemapVisitsEveryReferenceInStoredOrder)
{
    TerrainData& asset = NewAsset();
    ReadObjectBytes<ReadTransfer>(asset, EncodeTerrainData(FullDescription()));
    RecordingRemap remap;
    RemapTransfer walk(0, &remap, true);
    asset.TransferRemapVirtual(walk);
    // Splats come first (11, 12, then 13 and a null), then the alpha texture 14, the detail
    // prototype's 21 and 22, the tree prefab 31 and the preload list's 22. Null references and
    // repeats are visited like any other.
    EXPECT_EQ(remap.visits, (std::vector<std::pair<int32_t, uint32_t>>{
                                {11, 1}, {12, 1}, {13, 1}, {0, 1}, {14, 1}, {21, 1}, {22, 1}, {31, 1}, {22, 1}}));
    // The walk also stores the answers: each reference now holds its old identifier plus 1000.
    EXPECT_EQ(asset.GetTreeDatabase().GetTreePrototypes()[0].prefab.GetInstanceID(), 1031);
    EXPECT_EQ(asset.GetSplatDatabase().GetAlphaTextures()[0].GetInstanceID(), 1014);
}

TEST_F(TerrainDataTest, AnOddNumberOfHeightsIsPaddedBeforeTheErrors)
{
    // After the heights: the error count and its one error, the empty range list, width,
    // height, thickness, levels and the scale: 40 bytes.
    constexpr size_t kTail = 4 + 4 + 4 + 4 * 4 + 12;
    // Heights take two bytes each. Three of them fill 6 bytes and need 2 of padding to reach a
    // multiple of four; four fill 8 and need none.
    for (const size_t count : {size_t(3), size_t(4)})
    {
        TerrainDataDescription d;
        // A height of -1 is stored as two 0xFF bytes, which cannot be mistaken for zero padding.
        d.heights.assign(count, int16_t(-1));
        d.precomputedError = {1.5f};
        TerrainData& asset = NewAsset();
        ReadObjectBytes<ReadTransfer>(asset, EncodeTerrainData(d));
        const std::vector<uint8_t> bytes = WriteObjectBytes(asset);
        // Counted back from the end, since the tail has a fixed size while the length of what
        // precedes the heights does not matter here.
        const size_t errorCount = bytes.size() - kTail;
        int32_t storedErrors = 0;
        // Copied byte by byte into an integer, because the byte buffer promises no int32_t object
        // at that place.
        std::memcpy(&storedErrors, &bytes[errorCount], 4);
        EXPECT_EQ(storedErrors, 1) << count;
        const size_t heightsEnd = errorCount - (count % 2 == 1 ? 2 : 0);
        EXPECT_EQ(bytes[heightsEnd - 1], 0xFF) << count;
        // Runs twice for three heights and not at all for four, where heightsEnd equals
        // errorCount.
        for (size_t i = heightsEnd; i < errorCount; ++i)
            EXPECT_EQ(bytes[i], 0) << count;
    }
}

// A splat block of an older form: no colour space and no material switches.
struct OlderSplatDatabase
{
    // Differs from the default of 512, so finding 1024 after the read proves that the value came
    // from the file.
    int32_t m_AlphamapResolution = 1024;
    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    }
};
// A prototype of a form that stored neither field: the elements the read adds keep theirs.
struct OlderTreePrototype
{
    // Gives the element something to store, so that the list has real contents although it lacks
    // the prefab and the bend factor.
    int32_t m_Tag = 5;
    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Tag, "m_Tag");
    }
};
// Stores only the game object reference, under version 1, which is what the read goes by when it
// has to work out the missing mesh switch.
struct OlderDetailPrototype
{
    TestReference prototype;
    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(prototype, "prototype");
    }
};
struct OlderDetailDatabase
{
    std::vector<OlderDetailPrototype> m_DetailPrototypes;
    std::vector<OlderTreePrototype> m_TreePrototypes;
    static const char* GetTypeString() { return "DetailDatabase"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 1 of the block, where the current one is 2; the test expects the asset to ignore
        // prefab scale after reading it.
        transfer.SetVersion(1);
        transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
        transfer.Transfer(m_TreePrototypes, "m_TreePrototypes");
    }
};
// Stands in for the asset's root when older bytes are written. It gives the same class name and
// field names as the current asset, but has no heightmap at all.
struct OlderTerrainData
{
    static constexpr const char* kClassName = "TerrainData";
    std::string m_Name = "Old";
    OlderSplatDatabase m_SplatDatabase;
    OlderDetailDatabase m_DetailDatabase;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_SplatDatabase, "m_SplatDatabase");
        transfer.Transfer(m_DetailDatabase, "m_DetailDatabase");
    }
};

TEST_F(TerrainDataTest, FieldsAnOlderFileLacksKeepTheirDefaults)
{
    // A real, living game object, so the reference in the second detail prototype resolves; the
    // first prototype keeps a null one.
    Kolvi::GameObject& grass = CreateGameObject("Grass", {"Transform"});
    OlderTerrainData older;
    older.m_DetailDatabase.m_DetailPrototypes.resize(2);
    older.m_DetailDatabase.m_DetailPrototypes[1].prototype.instanceID = grass.GetInstanceID();
    older.m_DetailDatabase.m_TreePrototypes.resize(2);
    // Describes the older layout, not the current one. The checked read needs it to tell which
    // fields the bytes hold and which are absent.
    const TypeTree tree = StoredTypeTree(older);
    TerrainData& asset = NewAsset();
    ReadObjectBytes<CheckedReadTransfer>(asset, WriteRootToBytes(older), 0, nullptr, &tree);

    const SplatDatabase& splats = asset.GetSplatDatabase();
    EXPECT_EQ(splats.GetAlphamapResolution(), 1024) << "what was stored is read";
    EXPECT_EQ(splats.GetColorSpace(), -1);
    EXPECT_TRUE(splats.GetMaterialRequiresMetallic());
    EXPECT_TRUE(splats.GetMaterialRequiresSmoothness());
    // The first prototypes had no mesh switch: a game object made one a mesh prototype.
    const dynamic_array<DetailPrototype>& details = asset.GetDetailDatabase().GetDetailPrototypes();
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0].usePrototypeMesh, 0);
    EXPECT_EQ(details[1].usePrototypeMesh, 1);
    // A list grown by two: null prefabs, the bend of a new prototype.
    const dynamic_array<TreePrototype>& prototypes = asset.GetTreeDatabase().GetTreePrototypes();
    ASSERT_EQ(prototypes.size(), 2u);
    for (const TreePrototype& prototype : prototypes)
    {
        EXPECT_EQ(prototype.prefab.GetInstanceID(), 0);
        EXPECT_EQ(prototype.bendFactor, 1.0f);
    }
    EXPECT_TRUE(asset.GetTreeDatabase().GetIgnorePrefabScale()) << "the older block placed trees unscaled";

    // The counterpart: an asset written and read in the current layout must not have the flag set,
    // so it comes from the older block and not from the checked read itself.
    TerrainData& current = NewAsset();
    const TypeTree currentTree = TreeOf(current);
    ReadObjectBytes<CheckedReadTransfer>(current, WriteObjectBytes(current), 0, nullptr, &currentTree);
    EXPECT_FALSE(current.GetTreeDatabase().GetIgnorePrefabScale());
}

// Covers the sorted list behind the three user methods, including repeated adds, repeated removals
// and the null user.
TEST_F(TerrainDataTest, UsersAreKeptSortedAndOnce)
{
    TerrainData& asset = NewAsset();
    Kolvi::GameObject& first = NewListener("First");
    Kolvi::GameObject& second = NewListener("Second");
    // The object created later is added first, so that the order of adding alone does not decide
    // the order of the list.
    EXPECT_TRUE(asset.AddUser(&second));
    EXPECT_TRUE(asset.AddUser(&first));
    EXPECT_FALSE(asset.AddUser(&second));
    EXPECT_TRUE(asset.AddUser(nullptr));
    const std::vector<int32_t> users(asset.GetUsers().begin(), asset.GetUsers().end());
    std::vector<int32_t> expected = {0, first.GetInstanceID(), second.GetInstanceID()};
    // The expected list is sorted too, so the test assumes nothing about how the identifiers
    // compare with each other or with the 0 of the null user.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(users, expected);
    EXPECT_TRUE(asset.HasUser(nullptr));
    EXPECT_TRUE(asset.HasUser(&first));

    Kolvi::GameObject& stranger = NewListener("Stranger");
    // Removing an object that never joined must report false and leave the three entries alone,
    // even when the search stops at a neighbour.
    EXPECT_FALSE(asset.RemoveUser(&stranger));
    EXPECT_EQ(asset.GetUsers().size(), 3u);
    EXPECT_TRUE(asset.RemoveUser(&first));
    EXPECT_FALSE(asset.HasUser(&first));
    EXPECT_FALSE(asset.RemoveUser(&first));
    // The null user and the second object remain; the failed second removal took nothing else with
    // it.
    EXPECT_EQ(asset.GetUsers().size(), 2u);
}

TEST_F(TerrainDataTest, UsersHearEveryChangeAndVanishedOnesAreSkipped)
{
    TerrainData& asset = NewAsset();
    Kolvi::GameObject& listener = NewListener("Listener");
    Kolvi::GameObject& gone = NewListener("Gone");
    asset.AddUser(&listener);
    asset.AddUser(&gone);
    // Destroyed without RemoveUser, so its identifier stays in the list and no longer resolves
    // when the notices go out.
    DestroyObjectChecked(&gone);
    for (const int32_t flags : {1, 2, 4, 0x10})
        asset.NotifyUsers(flags);
    EXPECT_EQ(TerrainChangesHeardBy("Listener"), (std::vector<int32_t>{1, 2, 4, 0x10}));
    EXPECT_EQ(asset.GetUsers().size(), 2u) << "a user that went stays until its terrain leaves";
}

// Checks what a terrain component keeps from each notice when its game object is a user.
TEST_F(TerrainDataTest, ATerrainUserCollectsChangesButActsOnReloadsAtOnce)
{
    TerrainData& asset = NewAsset();
    Kolvi::GameObject& holder = CreateGameObject("Ground", {"Transform", "Terrain"});
    asset.AddUser(&holder);
    Terrain& terrain = *holder.QueryComponent<Terrain>();
    asset.NotifyUsers(kTerrainChangedTrees);
    asset.NotifyUsers(kTerrainChangedDataReloaded);
    // A notice that mixes bits, 4 | 8 = 12. Patch errors that arrive together with a reload must
    // not be left pending.
    asset.NotifyUsers(kTerrainChangedPatchErrors | kTerrainChangedDataReloaded);
    asset.NotifyUsers(kTerrainChangedDirtyDetailPatches);
    // Only the notices without the reload bit remain, 2 | 0x10 = 18. The trees bit sent first also
    // survives both reloads.
    EXPECT_EQ(terrain.GetPendingTerrainChanges(), kTerrainChangedTrees | kTerrainChangedDirtyDetailPatches);
}

TEST_F(TerrainDataTest, DestroyingTheAssetTellsItsUsersFirst)
{
    TerrainData& asset = NewAsset();
    Kolvi::GameObject& listener = NewListener("Listener");
    asset.AddUser(&listener);
    Object::DestroySingle(&asset);
    // Exactly one notice, with the literal value 256. It can be checked after the asset is gone
    // because the events are kept in the static list.
    EXPECT_EQ(TerrainChangesHeardBy("Listener"), (std::vector<int32_t>{256}));
}

TEST_F(TerrainDataTest, TheShutdownPassDestroysEveryAssetStillAlive)
{
    // Only identifiers are kept, since references to the assets would dangle once the callback has
    // run.
    const int32_t first = NewAsset().GetInstanceID();
    const int32_t second = NewAsset().GetInstanceID();
    // Invoked directly, which also shows that registering the class connected DestroyAll to this
    // callback.
    GlobalCallbacks::Get().beforeCleanupAllObjects.Invoke();
    EXPECT_EQ(LookUpLiveObject(first), nullptr);
    EXPECT_EQ(LookUpLiveObject(second), nullptr);
}

TEST_F(TerrainDataTest, TreesNamingNoPrototypeAreRemovedAndReportedOnceEach)
{
    const struct
    {
        std::vector<int32_t> indices;
        size_t prototypes;
        std::vector<int32_t> kept;
        std::vector<std::string> messages;
    } cases[] = {
        {{0, 1, 0}, 0, {}, {"Tree removed: invalid prototype 0", "Tree removed: invalid prototype 1"}},
        {{7, 1, 3, 7, 0}, 2, {1, 0}, {"Tree removed: invalid prototype 3", "Tree removed: invalid prototype 7"}},
        {{-4, 1}, 2, {1}, {"Tree removed: invalid prototype -4"}},
        {{1, 0}, 2, {1, 0}, {}},
    };
    for (const auto& c : cases)
    {
        TerrainDataDescription d;
        d.treePrototypes.resize(c.prototypes);
        // The positions stay within 0 to 1 (z reaches 0.4 at most), so clamping plays no part and
        // only the index decides.
        for (size_t i = 0; i < c.indices.size(); ++i)
            d.treeInstances.push_back({{0.5f, 0.5f, float(i) * 0.1f}, 1, 1, 0, {}, {}, c.indices[i]});
        // Must exist before the load, because the repair and its messages happen while the asset
        // is loaded.
        LogCapture capture;
        TerrainData* asset = LoadTerrainData(d);
        std::vector<int32_t> kept;
        for (const TreeInstance& tree : asset->GetTreeDatabase().GetInstances())
            kept.push_back(tree.index);
        EXPECT_EQ(kept, c.kept);
        std::vector<std::string> messages;
        for (const CapturedLogMessage& message : capture.GetMessages())
            messages.push_back(message.message);
        EXPECT_EQ(messages, c.messages);
    }
}

TEST_F(TerrainDataTest, TreePositionsAreClampedIntoTheTerrain)
{
    TerrainDataDescription d;
    d.treePrototypes.resize(1);
    // One coordinate below the range, two above it and one that is not a number. Low values and
    // NaN become 0 and high ones 1, while 0.5 and 0.25 pass unchanged.
    d.treeInstances = {{{-0.5f, 0.5f, 1.5f}}, {{std::nanf(""), 2.0f, 0.25f}}};
    const TerrainData* asset = LoadTerrainData(d);
    // The cast is needed because GetTreeDatabase has no const form.
    const dynamic_array<TreeInstance>& trees = const_cast<TerrainData*>(asset)->GetTreeDatabase().GetInstances();
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0].position, Vector3f(0.0f, 0.5f, 1.0f));
    EXPECT_EQ(trees[1].position, Vector3f(0.0f, 1.0f, 0.25f));
}

TEST_F(TerrainDataTest, DetailLayersNamingNoPrototypeLeaveTheirPatches)
{
    TerrainDataDescription d;
    d.detailPrototypes.resize(2);
    d.patchCount = 2;
    d.patchSamples = 1;
    // Two patches a side make four, and one sample a side means one count per layer. With two
    // prototypes, layers 7 and 9 are invalid. A removed layer must take its own count along: patch
    // 0 loses 7 and 70 and keeps 10 for layer 0 and 11 for layer 1.
    d.patches = {{{}, {0, 7, 1}, {10, 70, 11}}, {{}, {9}, {90}}, {{}, {7, 9}, {71, 91}}, {{}, {1}, {12}}};
    LogCapture capture;
    TerrainData* asset = LoadTerrainData(d);
    const dynamic_array<DetailPatch>& patches = asset->GetDetailDatabase().GetPatches();
    ASSERT_EQ(patches.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(patches[0].layerIndices.begin(), patches[0].layerIndices.end()),
              (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(std::vector<uint8_t>(patches[0].numberOfObjects.begin(), patches[0].numberOfObjects.end()),
              (std::vector<uint8_t>{10, 11}));
    // The second and third patches held only invalid layers, so both end up empty but stay in the
    // grid; the last keeps its valid layer.
    EXPECT_TRUE(asset->GetDetailDatabase().IsPatchEmpty(1, 0));
    EXPECT_TRUE(asset->GetDetailDatabase().IsPatchEmpty(0, 1));
    EXPECT_FALSE(asset->GetDetailDatabase().IsPatchEmpty(1, 1));
    // Layers 7 and 9 each occur in two patches, yet each is reported once for the whole asset.
    ASSERT_EQ(capture.GetMessages().size(), 2u);
    EXPECT_EQ(capture.GetMessages()[0].message, "Detail removed: invalid detail layer 7");
    EXPECT_EQ(capture.GetMessages()[1].message, "Detail removed: invalid detail layer 9");
}

TEST_F(TerrainDataTest, DetailGridsThatDoNotMatchTheirArraysEmptyTheDetails)
{
    const struct
    {
        const char* what;
        int32_t patchCount;
        int32_t patchSamples;
        size_t patches;
        // The number of object counts given to each patch. Every patch has one layer, so
        // patchSamples squared is the number needed.
        size_t counts;
    } cases[] = {
        {"more patches than the side holds", 1, 2, 2, 4},
        {"fewer counts than the layers need", 1, 2, 1, 3},
        {"a side whose square overflows 32 bits", 65536, 2, 0, 4},
        {"negative samples", 1, -2, 1, 4},
        {"negative side", -1, 2, 1, 4},
    };
    for (const auto& c : cases)
    {
        TerrainDataDescription d;
        d.detailPrototypes.resize(1);
        d.patchCount = c.patchCount;
        d.patchSamples = c.patchSamples;
        d.patches.assign(c.patches, {{}, {0}, std::vector<uint8_t>(c.counts, 1)});
        LogCapture capture;
        TerrainData* asset = LoadTerrainData(d);
        EXPECT_TRUE(asset->GetDetailDatabase().GetPatches().empty()) << c.what;
        // The side is reset along with the array, so that the patch count never describes patches
        // that are no longer there.
        EXPECT_EQ(asset->GetDetailDatabase().GetPatchCount(), 0) << c.what;
        ASSERT_EQ(capture.GetMessages().size(), 1u) << c.what;
        // Matches only part of the text, leaving the rest of the message free; the count above
        // already requires a single message per load.
        EXPECT_NE(capture.GetMessages()[0].message.find("detail patches do not match"), std::string::npos) << c.what;
    }
}
} // namespace
