#include "Runtime/Serialize/Bundles/AssetBundle.h"

#include <algorithm>
#include <type_traits>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"

namespace
{
// One m_Container entry as stored: "pair" of "first" (path) and "second" (AssetInfo).
struct StoredAssetEntry
{
    std::string first;
    AssetInfo second;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// The entry of the first layout, which had no preload ranges.
struct StoredOldAssetEntry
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

// The first layout, and the second, which had no m_RuntimeCompatibility.
constexpr int32_t kOldLayoutVersion = 1;
constexpr int32_t kNoCompatibilityVersion = 2;
} // namespace

template <class TransferFunction>
void AssetInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(preloadIndex, "preloadIndex");
    transfer.Transfer(preloadSize, "preloadSize");
    transfer.Transfer(asset, "asset");
}

AssetBundle::AssetBundle(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetHideFlags(kHideFlags);
}

void AssetBundle::RegisterClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<AssetBundle>(registry);
}

template <class TransferFunction>
void AssetBundle::TransferOldLayout(TransferFunction& transfer)
{
    SerializedSequence<StoredOldAssetEntry, SerializedMapForm> entries;
    PPtr<Object> mainAsset;
    transfer.Transfer(entries, "m_Container");
    transfer.Transfer(mainAsset, "m_MainAsset");
    m_Container.clear();
    for (const StoredOldAssetEntry& entry : entries.elements)
        m_Container.emplace(entry.first, AssetInfo{0, 0, entry.second});
    m_MainAsset = AssetInfo{0, 0, mainAsset};
}

template <class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kTransferVersion);
    // Only the checked read knows the stored version; every other kind has the current layout.
    constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
    if constexpr (TransferFunction::kIsReading)
        m_RuntimeCompatibility = 0;
    if constexpr (kChecked)
    {
        if (transfer.IsVersion(kOldLayoutVersion))
        {
            TransferOldLayout(transfer);
            RebuildLookups();
            return;
        }
    }

    transfer.Transfer(m_PreloadTable, "m_PreloadTable");

    // The container travels as a sequence of pairs in key order; equal keys keep their order.
    SerializedSequence<StoredAssetEntry, SerializedMapForm> entries;
    entries.elements.reserve(m_Container.size());
    for (const auto& [path, info] : m_Container)
        entries.elements.push_back({path, info});
    transfer.Transfer(entries, "m_Container");
    m_Container.clear();
    for (StoredAssetEntry& entry : entries.elements)
        m_Container.emplace(std::move(entry.first), entry.second);

    transfer.Transfer(m_MainAsset, "m_MainAsset");
    bool storesCompatibility = true;
    if constexpr (kChecked)
        storesCompatibility = !transfer.IsVersion(kNoCompatibilityVersion);
    if (storesCompatibility)
        transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");

    // Names travel through plain strings and are shared once read.
    std::string bundleName(m_AssetBundleName.view());
    transfer.Transfer(bundleName, "m_AssetBundleName");
    std::vector<std::string> dependencies;
    dependencies.reserve(m_Dependencies.size());
    for (const RefCountedString& dependency : m_Dependencies)
        dependencies.emplace_back(dependency.view());
    transfer.Transfer(dependencies, "m_Dependencies");
    if constexpr (TransferFunction::kIsReading)
    {
        m_AssetBundleName.Assign(bundleName, kMemString);
        m_Dependencies.resize(dependencies.size());
        for (size_t i = 0; i < dependencies.size(); ++i)
            m_Dependencies[i].Assign(dependencies[i], kMemString);
    }

    transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
    transfer.Align();
    RebuildLookups();
}
KV_IMPLEMENT_OBJECT_TRANSFER(AssetBundle)

void AssetBundle::RebuildLookups()
{
    m_NameLookup.clear();
    m_AssetLookup = HashTable<int32_t, const AssetInfo*, AssetLookupKeys>(kMemBaseObject);
    for (const auto& [path, info] : m_Container)
    {
        m_NameLookup.emplace(RemoveExtension(LastPathComponent(path)), info);
        // The first entry of an asset (in key order) keeps it.
        m_AssetLookup.Insert(info.asset.GetInstanceID(), &info);
    }
}

AssetBundle::Range AssetBundle::GetPathRange(std::string_view name) const
{
    std::string query = ToAssetLookupName(name);
    Range exact = m_Container.equal_range(query);
    if (exact.first != exact.second || query.find('/') != std::string::npos)
        return exact;
    if (!GetExtension(query).empty())
    {
        const auto found = std::find_if(m_Container.begin(), m_Container.end(),
                                        [&](const auto& entry) { return LastPathComponent(entry.first) == query; });
        return found == m_Container.end() ? exact : m_Container.equal_range(found->first);
    }
    return m_NameLookup.equal_range(query);
}

void AssetBundle::AppendPreloadRange(const AssetInfo& info, std::vector<int32_t>& out) const
{
    const size_t tableSize = m_PreloadTable.size();
    const size_t begin = std::min(size_t(std::max(info.preloadIndex, 0)), tableSize);
    const size_t end = std::min(begin + size_t(std::max(info.preloadSize, 0)), tableSize);
    for (size_t i = begin; i < end; ++i)
        out.push_back(m_PreloadTable[i].GetInstanceID());
}

bool AssetBundle::GetPreloadData(int32_t instanceID, std::vector<int32_t>& out) const
{
    const AssetInfo* const* info = m_AssetLookup.Find(instanceID);
    if (!info)
        return false;
    AppendPreloadRange(**info, out);
    return true;
}
