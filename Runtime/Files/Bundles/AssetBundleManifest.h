#pragma once
// The asset describing a set of bundles built together: every bundle's name, the bundles that
// have variants, each bundle's hash and the bundles each depends on directly. Inside the
// manifest a bundle is an index; names appear only in queries and results. Both index tables
// are kept in ascending index order, as they are stored, and searched by binary search.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Objects/NamedObject.h"

class ClassRegistry;

// The query form of an asset path or bundle name: ASCII lower case with "\" as "/". Stored
// paths and names are compared with it byte for byte.
std::string ToAssetLookupName(std::string_view name);

// A container stored under the type name of its serialized form ("map" or "set") with its
// elements as one "Array".
template <class Element, class Form>
struct SerializedSequence
{
    std::vector<Element> elements;

    static const char* GetTypeString() { return Form::kTypeName; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferArray(elements);
    }
};
struct SerializedMapForm
{
    static constexpr const char* kTypeName = "map";
};
struct SerializedSetForm
{
    static constexpr const char* kTypeName = "set";
};

using AssetBundleIndexSet = SerializedSequence<int32_t, SerializedSetForm>;

// A hash as its sixteen bytes "bytes[0]" to "bytes[15]", in memory order.
struct SerializedHash128
{
    Hash128& hash;

    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kByteNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",
                                                   "bytes[4]", "bytes[5]", "bytes[6]",  "bytes[7]",
                                                   "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]",
                                                   "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        uint8_t* bytes = reinterpret_cast<uint8_t*>(hash.u64);
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kByteNames[i]);
    }
};

struct AssetBundleInfo
{
    Hash128 AssetBundleHash;
    AssetBundleIndexSet AssetBundleDependencies;

    static const char* GetTypeString() { return "AssetBundleInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        SerializedHash128 hash{AssetBundleHash};
        transfer.Transfer(hash, "AssetBundleHash");
        transfer.Transfer(AssetBundleDependencies, "AssetBundleDependencies");
    }
};

// One (index, value) pair of the manifest's index tables.
template <class Value>
struct AssetBundleIndexPair
{
    int32_t first = 0;
    Value second{};

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class AssetBundleManifest : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(AssetBundleManifest, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr uint32_t kHideFlags = 61;

    AssetBundleManifest(MemoryLabel label, ObjectCreationMode mode);

    // Enters the class (and NamedObject before it) into a registry's start-up list.
    static void RegisterClass(ClassRegistry& registry);

    // The index of the first bundle whose name equals the query turned into ASCII lower case
    // with "\" as "/"; -1 when there is none.
    int32_t GetAssetBundleIndex(std::string_view name) const;
    // All zero, with a warning, for an unknown name; all zero for a bundle without info.
    Hash128 GetAssetBundleHash(std::string_view name) const;
    // Names sorted byte-wise.
    void GetAllAssetBundlesWithVariant(std::vector<std::string>& out) const;
    // Every bundle the named one needs, directly or through others, itself excluded; sorted
    // byte-wise; empty for an unknown name.
    void GetAllDependencies(std::string_view name, std::vector<std::string>& out) const;

    // Building a manifest (tools and tests); indices are kept in ascending order.
    void SetAssetBundleName(int32_t index, std::string_view name);
    void SetAssetBundleInfo(int32_t index, const Hash128& hash, const std::vector<int32_t>& dependencies);
    void AddAssetBundleWithVariant(int32_t index);

protected:
    ~AssetBundleManifest() override = default;

private:
    // Empty when the index has no name.
    std::string_view NameOf(int32_t index) const;
    // Null when the index has no info.
    const AssetBundleInfo* InfoOf(int32_t index) const;

    SerializedSequence<AssetBundleIndexPair<AssetBundleInfo>, SerializedMapForm> m_AssetBundleInfos;
    SerializedSequence<AssetBundleIndexPair<RefCountedString>, SerializedMapForm> m_AssetBundleNames;
    AssetBundleIndexSet m_AssetBundlesWithVariant;
};
