/*
 * Tests the bundle object by itself, without an archive: its defaults, its lookups by name and by
 * asset, and its stored form. Most tests fill the container through the fixture, which rebuilds
 * the lookups after each insertion, and compare query results as plain lists of key and instance
 * ID. The round trip sends one written bundle through three readers. Old data is produced by a
 * small stand-alone class that writes the first layout, whose bytes and type tree are then read
 * into a current bundle.
 */
#include "Runtime/Serialize/Bundles/AssetBundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace
{
// The first stored layout: a container of plain references and a reference as main asset.
class FirstLayoutBundle : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(FirstLayoutBundle, NamedObject, 70, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    FirstLayoutBundle(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Takes the shape of a map element in the type tree: a "pair" with "first" and "second". Its
    // second part is a bare reference, where the current bundle holds an AssetInfo with a preload
    // range.
    struct Entry
    {
        std::string first;
        PPtr<Object> second;
        static const char* GetTypeString() { return "pair"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    // A sequence stored in the form of a map, so the field has the same outer shape as the current
    // container.
    SerializedSequence<Entry, SerializedMapForm> m_Container;
    PPtr<Object> m_MainAsset;

protected:
    ~FirstLayoutBundle() override = default;
};

template <class TransferFunction>
void FirstLayoutBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The version separates this layout from the current one, which the round trip test expects to
    // be 3.
    transfer.SetVersion(1);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
}
} // namespace
KV_IMPLEMENT_OBJECT_TRANSFER(FirstLayoutBundle)

namespace
{
using EntryList = std::vector<std::pair<std::string, int32_t>>;

class AssetBundleTest : public ::testing::Test
{
protected:
    // Classes are registered before InitializeClasses, and objects are created after it.
    // FirstLayoutBundle is registered as well because one test creates it like any other object.
    void SetUp() override
    {
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        AssetBundle::RegisterClass(*GetClassRegistry());
        RegisterClassCallbacksOf<FirstLayoutBundle>(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
        m_Bundle = Make();
    }
    // The objects go first, while their classes still exist. Whatever is in m_Made is destroyed
    // here, so a test must not destroy such an object itself.
    void TearDown() override
    {
        for (Object* object : m_Made)
            Object::DestroySingle(object);
        CleanupClassSystem();
    }

    AssetBundle* Make()
    {
        AssetBundle* bundle = CreateObject<AssetBundle>(kMemBaseObject);
        m_Made.push_back(bundle);
        return bundle;
    }

    // Inserts into the container directly, so the lookups have to be rebuilt before the next
    // query. A path may be added twice: both entries stay, in the order of insertion.
    void Add(const std::string& path, int32_t asset, int32_t preloadIndex = 0, int32_t preloadSize = 0)
    {
        m_Bundle->m_Container.emplace(path, AssetInfo{preloadIndex, preloadSize, PPtr<Object>(asset)});
        m_Bundle->RebuildLookups();
    }

    // Flattens a half-open range for comparison. The first part is the key of whichever index
    // answered, so a short name query gives "icon" and not the full path.
    static EntryList Entries(AssetBundle::Range range)
    {
        EntryList entries;
        for (auto it = range.first; it != range.second; ++it)
            entries.emplace_back(it->first, it->second.asset.GetInstanceID());
        return entries;
    }

    AssetBundle* m_Bundle = nullptr;
    std::vector<Object*> m_Made;
};

} // namespace

TEST_F(AssetBundleTest, ConstructedForTheCurrentLayoutAndHidden)
{
    // A bundle made in code starts at 1; data in the first layout brings this down to 0 when read.
    EXPECT_EQ(m_Bundle->m_RuntimeCompatibility, 1u);
    EXPECT_EQ(m_Bundle->GetHideFlags(), 61u);
    EXPECT_EQ(m_Bundle->GetClassID(), 142);
    EXPECT_TRUE(m_Bundle->ShouldIgnoreInGarbageDependencyTracking());
    EXPECT_EQ(m_Bundle->m_ArchiveStorage, nullptr);
    EXPECT_TRUE(m_Bundle->m_AssetBundleName.view().empty());
}

TEST_F(AssetBundleTest, NameQueriesFollowPathFileNameAndShortName)
{
    Add("assets/ui/icon.png", 10);
    Add("assets/ui/icon.prefab", 11);
    Add("assets/z/icon.png", 12);
    Add("assets/ui/icon.png", 13);
    Add("Assets/Upper.png", 14);

    // The query is lowered and its backslashes turned into slashes, giving "assets/ui/icon.png".
    EXPECT_EQ(Entries(m_Bundle->GetPathRange("Assets\\UI\\Icon.PNG")),
              (EntryList{{"assets/ui/icon.png", 10}, {"assets/ui/icon.png", 13}}))
        << "both entries of one path, in the order read";
    // Asset 12 also sits under a file called icon.png, but "assets/ui/" sorts before "assets/z/",
    // so the first path takes the whole answer.
    EXPECT_EQ(Entries(m_Bundle->GetPathRange("icon.png")), (EntryList{{"assets/ui/icon.png", 10}, {"assets/ui/icon.png", 13}}))
        << "only the first path ending in the file name";
    // "icon.png" sorts before "icon.prefab" because 'n' comes before 'r', hence 10 and 13, then
    // 11, and 12 from the later folder.
    EXPECT_EQ(Entries(m_Bundle->GetPathRange("ICON")),
              (EntryList{{"icon", 10}, {"icon", 13}, {"icon", 11}, {"icon", 12}}))
        << "every path with the short name, in the order of the full paths";
    EXPECT_TRUE(Entries(m_Bundle->GetPathRange("ui/icon")).empty()) << "a path without exact match finds nothing";
    // The query becomes "assets/upper.png", which does not equal the stored key with its capitals.
    EXPECT_TRUE(Entries(m_Bundle->GetPathRange("Assets/Upper.png")).empty()) << "stored upper case is never found";
    EXPECT_TRUE(Entries(m_Bundle->GetPathRange("upper")).empty());
    EXPECT_EQ(Entries(m_Bundle->GetAll()).size(), 5u);
    // Capitals sort before small letters, so this key leads although it was added last.
    EXPECT_EQ(Entries(m_Bundle->GetAll()).front().first, "Assets/Upper.png");
}

TEST_F(AssetBundleTest, PreloadDataComesFromTheFirstEntryOfAnAsset)
{
    m_Bundle->m_PreloadTable.push_back(PPtr<Object>(100));
    m_Bundle->m_PreloadTable.push_back(PPtr<Object>(101));
    m_Bundle->m_PreloadTable.push_back(PPtr<Object>(102));
    // Asset 20 is listed twice. "a/first" has the lower key, so its range, index 1 and size 2, is
    // used even though it was added second: 101 and 102.
    Add("b/second", 20, 0, 1);
    Add("a/first", 20, 1, 2);
    Add("c/empty", 21, 0, 0);
    // A null asset gets no preload data, whatever range its entry carries.
    Add("d/null", 0, 0, 3);
    // Index 2 with size 50 reaches far beyond the three table entries, leaving just entry 2, which
    // is 102.
    Add("e/damaged", 22, 2, 50);

    // The 7 already in the list must survive: results are appended, not assigned.
    std::vector<int32_t> out{7};
    EXPECT_TRUE(m_Bundle->GetPreloadData(20, out));
    EXPECT_EQ(out, (std::vector<int32_t>{7, 101, 102})) << "the lower key's range";
    out.clear();
    // True means that the asset is known, not that it has anything to preload.
    EXPECT_TRUE(m_Bundle->GetPreloadData(21, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(m_Bundle->GetPreloadData(0, out));
    EXPECT_FALSE(m_Bundle->GetPreloadData(99, out));
    EXPECT_TRUE(m_Bundle->GetPreloadData(22, out));
    EXPECT_EQ(out, (std::vector<int32_t>{102})) << "a range past the table is cut at its end";
}

TEST_F(AssetBundleTest, WrittenBundleReadsBackWithEveryReadingKind)
{
    m_Bundle->SetName("ui");
    m_Bundle->m_PreloadTable.push_back(PPtr<Object>(30));
    // Added out of key order, so the expected list a, a, b shows the container's sorting. The two
    // entries of "assets/a.png" must keep 30 before 32 through writing and reading.
    Add("assets/b.png", 31, 0, 1);
    Add("assets/a.png", 30, 0, 0);
    Add("assets/a.png", 32, 0, 1);
    m_Bundle->m_MainAsset = AssetInfo{0, 1, PPtr<Object>(31)};
    m_Bundle->m_AssetBundleName.Assign("ui", kMemString);
    m_Bundle->m_Dependencies.emplace_back().Assign("shared", kMemString);
    m_Bundle->m_Dependencies.emplace_back().Assign("fonts/main", kMemString);
    m_Bundle->m_IsStreamedSceneAssetBundle = true;
    // Differs from the constructor's 1, so a reader that skipped the field would be noticed.
    m_Bundle->m_RuntimeCompatibility = 7;

    const std::vector<uint8_t> bytes = WriteObjectBytes(*m_Bundle);
    const TypeTree tree = TreeOf(*m_Bundle);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 3);
    // Kind 0 reads the bytes as written, kind 1 a copy in the other byte order, and kind 2 goes by
    // the type tree. Each starts from a fresh bundle, so no value can be left over from the pass
    // before.
    for (int kind = 0; kind < 3; ++kind)
    {
        AssetBundle* read = Make();
        if (kind == 0)
            EXPECT_EQ(ReadObjectBytes<ReadTransfer>(*read, bytes), bytes.size());
        else if (kind == 1)
            ReadObjectBytes<SwappedReadTransfer>(*read, OtherByteOrder(tree, bytes), kTransferSwapEndian);
        else
            ReadObjectBytes<CheckedReadTransfer>(*read, bytes, 0, nullptr, &tree);
        EXPECT_STREQ(read->GetName(), "ui") << kind;
        EXPECT_EQ(read->m_RuntimeCompatibility, 7u) << kind;
        EXPECT_EQ(Entries(read->GetAll()), (EntryList{{"assets/a.png", 30}, {"assets/a.png", 32}, {"assets/b.png", 31}}))
            << kind;
        EXPECT_EQ(read->m_MainAsset.asset.GetInstanceID(), 31) << kind;
        EXPECT_EQ(read->m_MainAsset.preloadSize, 1) << kind;
        ASSERT_EQ(read->m_PreloadTable.size(), 1u) << kind;
        EXPECT_EQ(read->m_PreloadTable[0].GetInstanceID(), 30) << kind;
        EXPECT_EQ(read->m_AssetBundleName.view(), "ui") << kind;
        ASSERT_EQ(read->m_Dependencies.size(), 2u) << kind;
        EXPECT_EQ(read->m_Dependencies[1].view(), "fonts/main") << kind;
        EXPECT_TRUE(read->m_IsStreamedSceneAssetBundle) << kind;
        std::vector<int32_t> preload;
        // Asset 31 belongs to "assets/b.png". The query works without a call to RebuildLookups
        // here, so reading has to do that itself.
        EXPECT_TRUE(read->GetPreloadData(31, preload)) << "lookups are rebuilt after reading";
        EXPECT_EQ(Entries(read->GetPathRange("a")).size(), 2u) << kind;
    }
}

TEST_F(AssetBundleTest, FirstLayoutReadsWithEmptyPreloadRangesAndOldCompatibility)
{
    FirstLayoutBundle* old = CreateObject<FirstLayoutBundle>(kMemBaseObject);
    m_Made.push_back(old);
    old->m_Container.elements = {{"assets/a.png", PPtr<Object>(40)}, {"assets/b.png", PPtr<Object>(41)}};
    old->m_MainAsset = PPtr<Object>(41);
    const std::vector<uint8_t> bytes = WriteObjectBytes(*old);
    const TypeTree tree = TreeOf(*old);

    // The tree describes the old class, so the checked reader has to turn each bare reference into
    // an AssetInfo.
    ReadObjectBytes<CheckedReadTransfer>(*m_Bundle, bytes, 0, nullptr, &tree);
    // The field is absent from the old data, yet the constructor's 1 must not remain.
    EXPECT_EQ(m_Bundle->m_RuntimeCompatibility, 0u);
    EXPECT_EQ(Entries(m_Bundle->GetAll()), (EntryList{{"assets/a.png", 40}, {"assets/b.png", 41}}));
    for (auto it = m_Bundle->GetAll().first; it != m_Bundle->GetAll().second; ++it)
        EXPECT_EQ(it->second.preloadSize, 0);
    EXPECT_EQ(m_Bundle->m_MainAsset.asset.GetInstanceID(), 41);
    EXPECT_TRUE(m_Bundle->m_PreloadTable.empty());
    EXPECT_TRUE(m_Bundle->m_AssetBundleName.view().empty());
    EXPECT_TRUE(m_Bundle->m_Dependencies.empty());
    std::vector<int32_t> preload;
    // The asset is found through its converted entry, whose empty range adds nothing.
    EXPECT_TRUE(m_Bundle->GetPreloadData(40, preload));
    EXPECT_TRUE(preload.empty());
}
