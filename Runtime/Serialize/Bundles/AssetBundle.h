#pragma once
// The table of contents of one loaded asset bundle: which assets it holds under which paths,
// which objects must be loaded before each asset (the preload table), which bundles its assets
// reference, whether it holds scenes, and whether this runtime may use it. It lives in the
// first serialized file of the bundle's archive; after every transfer it rebuilds a lookup by
// short asset name and one by asset instance identifier. A bundle ends only by being unloaded
// (UnloadAssetBundle), which also releases the archive and the folder behind it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/HashTable.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/RefCountedString.h"

class ArchiveStorageReader;
class ClassRegistry;

struct AssetInfo
{
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    PPtr<Object> asset;

    static const char* GetTypeString() { return "AssetInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Asset identifiers as hash keys: 0 (no asset) is never stored.
struct AssetLookupKeys
{
    static constexpr int32_t kEmptyKey = 0;
    static constexpr int32_t kDeletedKey = -1;
    static uint32_t Hash(int32_t key) { return JenkinsHash32(uint32_t(key)); }
};

class AssetBundle : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(AssetBundle, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr uint32_t kHideFlags = 61;
    static constexpr int32_t kTransferVersion = 3;

    // Byte-wise ordered; one path may carry several entries, kept in the order they were added.
    using AssetMap = std::multimap<std::string, AssetInfo>;
    using Range = std::pair<AssetMap::const_iterator, AssetMap::const_iterator>;

    AssetBundle(MemoryLabel label, ObjectCreationMode mode);

    static void RegisterClass(ClassRegistry& registry);

    // The asset walk of unloading unused assets never follows a bundle's references.
    bool ShouldIgnoreInGarbageDependencyTracking() const override { return true; }

    // Entries for a name: the exact path (after ASCII lower case and "\" to "/"); for a file name
    // with an extension, the entries of the first path ending in that name; for a bare name, every
    // path whose last component without extension is that name. Empty when nothing matches.
    Range GetPathRange(std::string_view name) const;
    // Every entry, in key order.
    Range GetAll() const { return {m_Container.begin(), m_Container.end()}; }
    // Appends the preload identifiers of one of this bundle's assets; false, appending nothing,
    // for an identifier that is not an asset of this bundle.
    bool GetPreloadData(int32_t instanceID, std::vector<int32_t>& out) const;
    // The preload identifiers of one entry's range; a range reaching past the preload table
    // (a damaged file) is cut at the table's end.
    void AppendPreloadRange(const AssetInfo& info, std::vector<int32_t>& out) const;

    // The name and asset lookups, from m_Container (transfers end with it; code that fills the
    // fields itself calls it).
    void RebuildLookups();

    uint32_t m_RuntimeCompatibility = 1;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable{kMemDynamicArray};
    AssetMap m_Container;
    ArchiveStorageReader* m_ArchiveStorage = nullptr;
    std::string m_BackingPath;
    bool m_BackingPathIsCacheEntry = false;
    RefCountedString m_AssetBundleName;
    std::vector<RefCountedString> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;

protected:
    // Leaves m_ArchiveStorage alone: only unloading releases it.
    ~AssetBundle() override = default;

private:
    template <class TransferFunction>
    void TransferOldLayout(TransferFunction& transfer);

    AssetMap m_NameLookup;
    HashTable<int32_t, const AssetInfo*, AssetLookupKeys> m_AssetLookup{kMemBaseObject};
};
