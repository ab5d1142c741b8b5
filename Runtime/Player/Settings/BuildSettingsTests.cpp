/*
 * Checks the build settings from their defaults through the derived names and number, the lookups
 * and the stored form. The fixture gives each of its tests a fresh settings object in an
 * environment that knows this one class. Tests fill the public fields directly, then call
 * AwakeFromLoad where they need the values derived from them. The storage tests write an object to
 * bytes, read these into a second object and compare the two, and the last test puts a bare hash
 * through several kinds of reader.
 */
#include <gtest/gtest.h>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterBuildSettings(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<BuildSettings>(registry);
}

// The first argument fills u64[0] and the second u64[1], so two keys can differ in just one half.
Hash128 MakeHash(uint64_t low, uint64_t high)
{
    Hash128 hash;
    hash.u64[0] = low;
    hash.u64[1] = high;
    return hash;
}

// A root holding one hash in its stored form.
struct HashRoot
{
    static constexpr const char* kClassName = "HashRoot";
    Hash128 hash;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The wrapper is a local, yet the reading tests find the result in the member, so it has
        // to refer to the hash and not hold a copy.
        SerializedHash128 stored{hash};
        transfer.Transfer(stored, "hash");
    }
};

class BuildSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Settings = CreateObject<BuildSettings>(kMemBaseObject); }
    void TearDown() override { Object::DestroySingle(m_Settings); }

    // Being a member, the environment is built before SetUp and destroyed after TearDown, so the
    // class is registered for the whole life of the settings object.
    ObjectModelEnvironment m_Environment{&RegisterBuildSettings};
    BuildSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(BuildSettingsTest, DefaultsAreThoseOfANewBuild)
{
    EXPECT_TRUE(m_Settings->scenes.empty());
    EXPECT_TRUE(m_Settings->enableDynamicBatching);
    EXPECT_TRUE(m_Settings->isDebugBuild);
    EXPECT_TRUE(m_Settings->usesOnMouseEvents);
    EXPECT_EQ(m_Settings->m_Version, "1.6.0");
    // The test calls no AwakeFromLoad itself: the number has to match the default version text as
    // soon as the object is created.
    EXPECT_EQ(m_Settings->GetNumericVersion(), VersionStringToNumber("1.6.0"));
}

TEST_F(BuildSettingsTest, LevelNamesFollowTheScenesInBuildOrder)
{
    m_Settings->scenes = {"Assets/A.scene", "Assets/B.scene", "Assets/C.scene"};
    m_Settings->m_Version = "5.3.4f1";
    // Assigning the fields computes nothing; the level names and the numeric version follow only
    // with this call.
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(m_Settings->GetLevelNames(), (std::vector<std::string>{"level0", "level1", "level2"}));
    EXPECT_EQ(m_Settings->GetLevelName(1), "level1");
    // With three scenes the valid indices are 0 to 2, so 3 is the first one past the end and -1
    // the first one below.
    EXPECT_EQ(m_Settings->GetLevelName(3), "");
    EXPECT_EQ(m_Settings->GetLevelName(-1), "");
    EXPECT_EQ(m_Settings->GetNumericVersion(), VersionStringToNumber("5.3.4f1"));
}

TEST_F(BuildSettingsTest, SceneIndexMatchesFileNameOrPathBelowTheFirstFolder)
{
    // Two scenes share the file name Lobby, so "lobby" matches both and the earlier one, 0, wins,
    // while "other/lobby" picks out 1. "Cards.v2" has a dot of its own: only the last extension
    // comes off. "Top" has neither folder nor extension and is matched as it stands.
    m_Settings->scenes = {"Assets/Scenes/Lobby.scene", "Assets/Other/Lobby.scene", "Assets/Games/Cards.v2.scene", "Top"};
    struct Case
    {
        const char* name;
        int32_t index;
    };
    const Case cases[] = {
        {"lobby", 0},           {"LOBBY", 0},         {"Scenes/Lobby", 0},   {"other/lobby", 1},
        {"Assets/Scenes/Lobby", -1}, {"Lobby.scene", -1}, {"Cards.v2", 2},    {"Games/Cards.v2", 2},
        {"top", 3},             {"Missing", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_Settings->GetSceneIndex(c.name), c.index) << c.name;

    m_Settings->scenes.clear();
    EXPECT_EQ(m_Settings->GetSceneIndex("lobby"), -1);
}

TEST_F(BuildSettingsTest, HashLookupsFindRecordedKeysAndGiveZeroOtherwise)
{
    // The keys are given out of order and one is negative; -2 at the front shows that they are
    // sorted as signed numbers.
    m_Settings->SetClassHashes({{114, MakeHash(3, 4)}, {-2, MakeHash(9, 9)}, {1, MakeHash(1, 2)}});
    EXPECT_EQ(m_Settings->GetClassHashes().front().first, -2);
    EXPECT_EQ(m_Settings->GetClassHash(114), MakeHash(3, 4));
    EXPECT_EQ(m_Settings->GetClassHash(-2), MakeHash(9, 9));
    // 2 falls between the recorded keys 1 and 114, and 500 lies behind the last one: a search that
    // stops at the nearest entry must still compare the key and check for the end.
    EXPECT_EQ(m_Settings->GetClassHash(2), Hash128{});
    EXPECT_FALSE(m_Settings->GetClassHash(500).IsValid());

    // Two keys have the same first half, 5, and come with the second halves 1 and 0 in the wrong
    // order, so sorting and searching must both take the second half into account. The last
    // lookup, (1, 8), differs from a recorded key in that half alone.
    m_Settings->SetScriptHashes({{MakeHash(5, 1), MakeHash(50, 1)}, {MakeHash(5, 0), MakeHash(50, 0)}, {MakeHash(1, 7), MakeHash(10, 7)}});
    EXPECT_EQ(m_Settings->GetScriptHash(MakeHash(5, 0)), MakeHash(50, 0));
    EXPECT_EQ(m_Settings->GetScriptHash(MakeHash(5, 1)), MakeHash(50, 1));
    EXPECT_EQ(m_Settings->GetScriptHash(MakeHash(1, 7)), MakeHash(10, 7));
    EXPECT_EQ(m_Settings->GetScriptHash(MakeHash(1, 8)), Hash128{});
}

TEST_F(BuildSettingsTest, InterfaceListMapsToTheShellsCodes)
{
    struct Case
    {
        std::vector<int32_t> devices;
        int32_t capacity;
        std::vector<int32_t> expected;
    };
    // 16, 11 and 8 become 4, 3 and 2 in list order. In the second case 21 has no code and is
    // dropped without ending the walk. An empty list and a list of unknown numbers both give the
    // single 2. In the fifth case the skipped entries use up the capacity of 3, so the 16 behind
    // them is not reached; in the last, capacity 1 cuts off the 16.
    const Case cases[] = {
        {{16, 11, 8}, 3, {4, 3, 2}},
        {{8, 21, 16}, 3, {2, 4}},
        {{}, 3, {2}},
        {{4, 21}, 3, {2}},
        // Only the first entries the shell has room for are walked.
        {{21, 21, 21, 16}, 3, {2}},
        {{11, 16}, 1, {3}},
    };
    for (const Case& c : cases)
    {
        m_Settings->m_GraphicsAPIs = c.devices;
        EXPECT_EQ(m_Settings->GetShellRenderingAPIs(c.capacity), c.expected);
    }
}

TEST_F(BuildSettingsTest, StoredFormRoundTripsWithItsStreamLayout)
{
    // The text lengths are not multiples of four, so the padding after each string shows in the
    // size.
    m_Settings->scenes = {"Assets/A.scene", "Assets/B.scene"};
    m_Settings->preloadedPlugins = {"libfoo"};
    m_Settings->isDebugBuild = false;
    m_Settings->m_Version = "2.0.1";
    m_Settings->m_AuthToken = "token";
    m_Settings->m_GraphicsAPIs = {16, 8};
    m_Settings->SetClassHashes({{1, MakeHash(1, 2)}, {4, MakeHash(3, 4)}});
    m_Settings->SetScriptHashes({{MakeHash(7, 7), MakeHash(8, 8)}});

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The sum below is 180 bytes. The three switches take one byte each and the Align behind them
    // adds the fourth; a class hash entry is a 4-byte key and a 16-byte hash, a script hash entry
    // two hashes.
    WriteObjectToMemory(*m_Settings, bytes, 0);
    // scenes 4+2x(4+14+2), plugins 4+6+2, switches 4, version 4+5+3, token 4+5+3, class
    // hashes 4+2x20, script hashes 4+32, interfaces 4+8.
    EXPECT_EQ(bytes.size(), 44u + 16u + 4u + 12u + 12u + 44u + 36u + 12u);

    BuildSettings* copy = CreateObject<BuildSettings>(kMemBaseObject);
    ReadObjectFromMemory(*copy, bytes, 0);
    // Level names and numeric version are not part of the stream, so the copy has to derive them
    // before they are compared below.
    copy->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(copy->scenes, m_Settings->scenes);
    EXPECT_EQ(copy->preloadedPlugins, m_Settings->preloadedPlugins);
    // A new object has this switch on, so false can only have come from the stream.
    EXPECT_FALSE(copy->isDebugBuild);
    EXPECT_TRUE(copy->usesOnMouseEvents);
    EXPECT_EQ(copy->m_Version, "2.0.1");
    EXPECT_EQ(copy->m_AuthToken, "token");
    EXPECT_EQ(copy->m_GraphicsAPIs, m_Settings->m_GraphicsAPIs);
    // Reading does not sort the tables; the lookup works because the original was written in key
    // order.
    EXPECT_EQ(copy->GetClassHash(4), MakeHash(3, 4));
    EXPECT_EQ(copy->GetScriptHash(MakeHash(7, 7)), MakeHash(8, 8));
    EXPECT_EQ(copy->GetLevelName(1), "level1");
    EXPECT_EQ(copy->GetNumericVersion(), VersionStringToNumber("2.0.1"));
    // TearDown destroys only m_Settings, so the copy is released here.
    Object::DestroySingle(copy);
}

TEST_F(BuildSettingsTest, TypeTreeNamesEveryStoredField)
{
    TypeTree tree;
    // The lists of this object are empty, yet the tree must describe their elements: it depends on
    // the types, not on the contents.
    GenerateTypeTree(*m_Settings, tree, 0);
    const TypeTreeCursor root = tree.Root();
    EXPECT_STREQ(root.Type(), "BuildSettings");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    struct Field
    {
        const char* path;
        const char* type;
    };
    // The paths go down through the containers: a table is a map whose Array.data is a pair, and
    // bytes[15] is the last byte of a hash.
    const Field fields[] = {
        {"scenes", "vector"},
        {"scenes.Array.data", "string"},
        {"preloadedPlugins", "vector"},
        {"enableDynamicBatching", "bool"},
        {"isDebugBuild", "bool"},
        {"usesOnMouseEvents", "bool"},
        {"m_Version", "string"},
        {"m_AuthToken", "string"},
        {"runtimeClassHashes", "map"},
        {"runtimeClassHashes.Array.data", "pair"},
        {"runtimeClassHashes.Array.data.first", "int"},
        {"runtimeClassHashes.Array.data.second", "Hash128"},
        {"scriptHashes.Array.data.first", "Hash128"},
        {"scriptHashes.Array.data.second.bytes[15]", "UInt8"},
        {"m_GraphicsAPIs.Array.data", "int"},
    };
    for (const Field& field : fields)
    {
        const TypeTreeCursor node = root.FindChildByPath(field.path);
        // An assertion and not an expectation, since the lines below use the node.
        ASSERT_FALSE(node.IsNull()) << field.path;
        EXPECT_STREQ(node.Type(), field.type) << field.path;
        EXPECT_EQ(node.GetNode().m_MetaFlag & 0x800u, 0u) << field.path;
    }
}

TEST_F(BuildSettingsTest, CheckedReadTakesTheStoredTables)
{
    m_Settings->scenes = {"Assets/Level.scene"};
    m_Settings->SetClassHashes({{28, MakeHash(0xAB, 0xCD)}});
    // The lambda is called at once so that the tree can be const although GenerateTypeTree fills
    // it through a reference.
    const TypeTree tree = [&] {
        TypeTree generated;
        GenerateTypeTree(*m_Settings, generated, 0);
        return generated;
    }();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Settings, bytes, 0);

    BuildSettings* copy = CreateObject<BuildSettings>(kMemBaseObject);
    MemoryCacheReader provider(bytes);
    CheckedReadTransfer transfer(0, kMemTempAlloc);
    // The stored type and the reader's range must both be set before the object is transferred,
    // and End closes the read after it.
    transfer.SetStoredType(tree.Root(), 0);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    copy->TransferCheckedReadVirtual(transfer);
    transfer.GetCachedReader().End();
    EXPECT_EQ(copy->scenes, m_Settings->scenes);
    // No AwakeFromLoad has run on the copy: the hash lookup needs nothing but the stored table.
    EXPECT_EQ(copy->GetClassHash(28), MakeHash(0xAB, 0xCD));
    Object::DestroySingle(copy);
}

TEST(Hash128StoredForm, EveryReadingKindKeepsTheByteOrder)
{
    HashRoot written;
    // The pattern gives 1, 18, 35 and so on up to 239, and 15 * 17 + 1 = 256 wraps to 0 in the
    // last byte. All sixteen values differ, so any change of order would show.
    for (int index = 0; index < 16; ++index)
        reinterpret_cast<uint8_t*>(written.hash.u64)[index] = uint8_t(index * 17 + 1);
    const std::vector<uint8_t> bytes = WriteRootToBytes(written);
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(std::memcmp(bytes.data(), written.hash.u64, 16), 0);

    HashRoot plain;
    ReadRootFromBytes<ReadTransfer>(plain, bytes);
    EXPECT_EQ(plain.hash, written.hash);
    HashRoot swapped;
    // The swapping reader gets the same bytes as the plain one and must give the same hash, which
    // holds because the hash is stored as single bytes; two 64-bit numbers would come out
    // reversed.
    ReadRootFromBytes<SwappedReadTransfer>(swapped, bytes);
    EXPECT_EQ(swapped.hash, written.hash);
    HashRoot checked;
    ReadCheckedFromStored(written, [&](CheckedReadTransfer& transfer) { transfer.TransferRoot(checked); });
    EXPECT_EQ(checked.hash, written.hash);

    const TypeTree tree = StoredTypeTree(written);
    const TypeTreeCursor hash = tree.Root().FindChildByPath("hash");
    EXPECT_STREQ(hash.Type(), "Hash128");
    for (int index = 0; index < 16; ++index)
    {
        const TypeTreeCursor byte = hash.FindChildByPath(FormatString("bytes[%d]", index).c_str());
        ASSERT_FALSE(byte.IsNull()) << index;
        EXPECT_STREQ(byte.Type(), "UInt8");
    }
}
