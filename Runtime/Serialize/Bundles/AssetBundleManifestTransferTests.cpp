/*
 * Pins down the stored form of the bundle manifest from three sides: the exact bytes written, the
 * type tree that describes them, and reading back through the plain and the checked reader. One
 * small manifest built by the fixture feeds the byte tests, and the layout test spells out its
 * expected bytes by hand with the two append helpers. Both reading tests write the copy out again
 * and compare it with the first write, so a field lost or moved while reading shows up even where
 * no getter is called.
 */
#include <gtest/gtest.h>

#include "Runtime/Files/Bundles/ManifestTestSupport.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

namespace
{
class AssetBundleManifestTransferTest : public ManifestTest
{
protected:
    // Two bundles, one with a variant, the first depending on the second.
    AssetBundleManifest* MakeFilled()
    {
        AssetBundleManifest* manifest = Make();
        manifest->SetName("bundles");
        // Indices 0 and 2 leave a gap at 1, so a stored key can be told from a position: the
        // second element has to carry key 2.
        manifest->SetAssetBundleName(0, "ab");
        manifest->SetAssetBundleName(2, "ui/icons");
        manifest->AddAssetBundleWithVariant(2);
        Hash128 hash;
        // The bytes 0xA0 to 0xAF all differ, so any two that change places make the layout test
        // fail.
        for (int i = 0; i < 16; ++i)
            reinterpret_cast<uint8_t*>(hash.u64)[i] = uint8_t(0xA0 + i);
        manifest->SetAssetBundleInfo(0, hash, {2});
        manifest->SetAssetBundleInfo(2, Hash128(), {});
        return manifest;
    }
};

// Copies the value in the machine's own byte order, which is what the expected bytes of an
// unswapped write need.
void AppendInt(std::vector<uint8_t>& bytes, int32_t value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// Appends the length, the characters, then zeros up to a multiple of four: "ab" takes 4 + 2 + 2
// bytes, "ui/icons" takes 4 + 8. The padding is measured from the start of the whole vector, so
// the bytes before a string must already add up to a multiple of four.
void AppendString(std::vector<uint8_t>& bytes, const std::string& text)
{
    AppendInt(bytes, int32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}
} // namespace

TEST_F(AssetBundleManifestTransferTest, WrittenLayoutIsNamesThenVariantsThenInfos)
{
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToMemory(*MakeFilled(), data, 0);
    std::vector<uint8_t> expected;
    AppendString(expected, "bundles");
    // A container is its element count followed by its elements in ascending key order; a map
    // element is its key, then its value.
    AppendInt(expected, 2);
    AppendInt(expected, 0);
    AppendString(expected, "ab");
    AppendInt(expected, 2);
    AppendString(expected, "ui/icons");
    AppendInt(expected, 1);
    AppendInt(expected, 2);
    AppendInt(expected, 2);
    AppendInt(expected, 0);
    // The hash is sixteen bare bytes without a count. The dependency set after it is a count of 1
    // and the index 2.
    for (int i = 0; i < 16; ++i)
        expected.push_back(uint8_t(0xA0 + i));
    AppendInt(expected, 1);
    AppendInt(expected, 2);
    AppendInt(expected, 2);
    // A default hash is expected as sixteen zero bytes, and the empty set behind it as a lone
    // count of 0.
    expected.insert(expected.end(), 16, 0);
    AppendInt(expected, 0);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), expected);
}

TEST_F(AssetBundleManifestTransferTest, ReadBackGivesTheSameContainersInTheSameOrder)
{
    AssetBundleManifest* source = MakeFilled();
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToMemory(*source, data, 0);
    AssetBundleManifest* copy = Make();
    ReadObjectFromMemory(*copy, data, 0);
    EXPECT_STREQ(copy->GetName(), "bundles");
    // The copy is asked for "AB" although "ab" was stored, so the lookup has to ignore case for
    // the hashes to agree.
    EXPECT_EQ(copy->GetAssetBundleHash("AB"), source->GetAssetBundleHash("ab"));
    EXPECT_EQ(DependenciesOf(*copy, "ab"), std::vector<std::string>{"ui/icons"});
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToMemory(*copy, again, 0);
    // With both end iterators given, std::equal also fails when the lengths differ.
    EXPECT_TRUE(std::equal(again.begin(), again.end(), data.begin(), data.end()));
}

TEST_F(AssetBundleManifestTransferTest, TypeTreeDescribesTheStoredForm)
{
    TypeTree tree;
    GenerateTypeTree(*Make(), tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "AssetBundleManifest");
    struct Node
    {
        const char* path;
        const char* type;
    };
    // "Array.data" leads to the node describing a container's element. The tree here comes from a
    // manifest without entries, so these nodes must exist even for empty containers.
    const Node nodes[] = {
        {"m_Name", "string"},
        {"AssetBundleNames", "map"},
        {"AssetBundleNames.Array.data", "pair"},
        {"AssetBundleNames.Array.data.first", "int"},
        {"AssetBundleNames.Array.data.second", "string"},
        {"AssetBundlesWithVariant", "set"},
        {"AssetBundlesWithVariant.Array.data", "int"},
        {"AssetBundleInfos", "map"},
        {"AssetBundleInfos.Array.data.second", "AssetBundleInfo"},
        {"AssetBundleInfos.Array.data.second.AssetBundleHash", "Hash128"},
        {"AssetBundleInfos.Array.data.second.AssetBundleHash.bytes[0]", "UInt8"},
        {"AssetBundleInfos.Array.data.second.AssetBundleHash.bytes[15]", "UInt8"},
        {"AssetBundleInfos.Array.data.second.AssetBundleDependencies", "set"},
        {"AssetBundleInfos.Array.data.second.AssetBundleDependencies.Array.data", "int"},
    };
    for (const Node& node : nodes)
    {
        const TypeTreeCursor found = tree.Root().FindChildByPath(node.path);
        // Ends the test on a missing node, before its type is asked for.
        ASSERT_FALSE(found.IsNull()) << node.path;
        EXPECT_STREQ(found.Type(), node.type) << node.path;
    }
    // Finding nodes by path says nothing about their order, so the sibling links check that the
    // containers follow each other as they do in the bytes.
    const TypeTreeCursor names = tree.Root().FindChildByPath("AssetBundleNames");
    EXPECT_STREQ(names.NextSibling().Name(), "AssetBundlesWithVariant");
    EXPECT_STREQ(names.NextSibling().NextSibling().Name(), "AssetBundleInfos");
}

TEST_F(AssetBundleManifestTransferTest, CheckedReadWithTheStoredTreeReadsEveryField)
{
    AssetBundleManifest* source = MakeFilled();
    dynamic_array<uint8_t> data(kMemTempAlloc);
    WriteObjectToMemory(*source, data, 0);
    TypeTree tree;
    GenerateTypeTree(*source, tree, 0);
    AssetBundleManifest* copy = Make();
    MemoryCacheReader provider(data);
    CheckedReadTransfer transfer(0, kMemTempAlloc);
    // The stored tree and the input are both set before the transfer starts. The tree comes from
    // the same class, so this covers the checked path with matching layouts.
    transfer.SetStoredType(tree.Root(), 0);
    transfer.GetCachedReader().InitRead(provider, 0, data.size());
    copy->TransferCheckedReadVirtual(transfer);
    transfer.GetCachedReader().End();
    dynamic_array<uint8_t> again(kMemTempAlloc);
    WriteObjectToMemory(*copy, again, 0);
    EXPECT_TRUE(std::equal(again.begin(), again.end(), data.begin(), data.end()));
    std::vector<std::string> variants;
    copy->GetAllAssetBundlesWithVariant(variants);
    EXPECT_EQ(variants, std::vector<std::string>{"ui/icons"});
}
