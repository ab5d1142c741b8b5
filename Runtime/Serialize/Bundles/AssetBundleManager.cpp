/*
 * Keeps the names and scenes of loaded bundles in two tables under one lock and works out which
 * objects to load for a list of instance IDs. The tables hold raw pointers, so a bundle must be
 * unregistered before it is destroyed. CollectPreloadDependencies sorts the given list as it is
 * when there are no dependencies; otherwise CollectReachable first widens it by asking
 * FindBundleHoldingObject for the holder of each object. That walk takes the lock anew for each
 * object and not once for the whole walk, so bundles must stay alive while it runs.
 */
#include "Runtime/Serialize/Bundles/AssetBundleManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Bundles/AssetBundleFileSystem.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

namespace
{
constexpr int32_t kUserScriptClassID = 115;

constinit RuntimeStatic<AssetBundleManager> g_AssetBundleManager(kMemManager, 16);
// The initializer exists for its side effect: it calls Initialize during static initialization,
// and the comma expression then yields true. The constinit object above is constant-initialized,
// so it is ready before this runs.
[[maybe_unused]] const bool g_AssetBundleManagerListed =
    (g_AssetBundleManager.Initialize("AssetBundle", "AssetBundleManager", kRuntimeStaticConstructAtInitialize, 0), true);

// One object to load, with what orders it.
struct PreloadRecord
{
    int32_t instanceID;
    int32_t serializedFileIndex;
    int64_t localIdentifier;
    // -1 for scripts, so that they sort first.
    int32_t kind;
};

// Objects the persistent manager does not know are kept, with file index and local identifier 0,
// so they sort to the front of their kind. With scriptsOnly, everything that is not a script is
// dropped before its identifier is looked up.
void AddPreloadRecord(PersistentManager& manager, int32_t instanceID, bool scriptsOnly, std::vector<PreloadRecord>& records)
{
    const int32_t kind = manager.GetClassIDFromInstanceID(instanceID) == kUserScriptClassID ? -1 : 0;
    if (kind != -1 && scriptsOnly)
        return;
    const SerializedObjectIdentifier identifier = manager.InstanceIDToSerializedObjectIdentifier(instanceID);
    const bool known = identifier.serializedFileIndex >= 0;
    records.push_back({instanceID, known ? identifier.serializedFileIndex : 0, known ? identifier.localIdentifierInFile : 0,
                       kind});
}
} // namespace

AssetBundleManager& GetAssetBundleManager()
{
    return *g_AssetBundleManager.Get();
}

std::vector<std::string> GetDependencyNames(const AssetBundle& bundle)
{
    std::vector<std::string> names;
    names.reserve(bundle.m_Dependencies.size());
    for (const RefCountedString& name : bundle.m_Dependencies)
        names.emplace_back(name.view());
    return names;
}

std::vector<std::string> AssetBundleManager::GetSceneNames(const AssetBundle& bundle)
{
    std::vector<std::string> names;
    if (!bundle.m_IsStreamedSceneAssetBundle)
        return names;
    // "assets/scenes/lobby.kolvi" gives "lobby": folder and extension are dropped.
    for (const auto& entry : bundle.m_Container)
        names.push_back(RemoveExtension(LastPathComponent(entry.first)));
    return names;
}

// Returns the first entry not less than the name, which may be the end or another name, so callers
// must compare before using it. With "fonts" and "ui" stored, "hud" gives the entry of "ui".
// Inserting at this place keeps the strcmp order that the search relies on.
std::vector<AssetBundleManager::NameEntry>::iterator AssetBundleManager::LowerBound(std::string_view name)
{
    // strcmp needs a terminating zero, which a string_view does not promise, hence the copy.
    const std::string key(name);
    return std::lower_bound(m_BundleNames.begin(), m_BundleNames.end(), key, [](const NameEntry& entry, const std::string& wanted) {
        return std::strcmp(entry.first.c_str(), wanted.c_str()) < 0;
    });
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle& bundle)
{
    const std::vector<std::string> scenes = GetSceneNames(bundle);
    MutexLock hold(m_Lock);
    const std::string_view name = bundle.m_AssetBundleName.view();
    if (!name.empty())
    {
        auto place = LowerBound(name);
        // A missing name gets an entry with a null bundle first, and the line after fills it for
        // both cases, so each name occurs once. The iterator is taken from insert because
        // insertion can invalidate the old one.
        if (place == m_BundleNames.end() || place->first.view() != name)
            place = m_BundleNames.insert(place, NameEntry(bundle.m_AssetBundleName, nullptr));
        place->second = &bundle;
    }
    for (const std::string& scene : scenes)
    {
        // emplace leaves an existing entry alone and reports false, which keeps the first bundle
        // in place.
        if (!m_Scenes.emplace(scene, &bundle).second)
            KV_LOG_WARNING(FormatString("Level '%s' is already registered with another AssetBundle", scene.c_str()));
    }
}

// Finds the entries from the bundle's current name and container, so neither may change between
// registering and unregistering.
void AssetBundleManager::UnregisterAssetBundle(AssetBundle& bundle)
{
    const std::vector<std::string> scenes = GetSceneNames(bundle);
    MutexLock hold(m_Lock);
    const std::string_view name = bundle.m_AssetBundleName.view();
    if (!name.empty())
    {
        const auto place = LowerBound(name);
        if (place != m_BundleNames.end() && place->first.view() == name)
            m_BundleNames.erase(place);
    }
    for (const std::string& scene : scenes)
    {
        const auto found = m_Scenes.find(scene);
        // The pointer check protects a scene of the same name that another bundle registered
        // first.
        if (found != m_Scenes.end() && found->second == &bundle)
            m_Scenes.erase(found);
    }
}

// The caller must hold m_Lock. FindBundleHoldingObject calls this for each dependency while it
// holds the lock itself.
AssetBundle* AssetBundleManager::FindBundleByNameLocked(std::string_view name)
{
    const auto place = LowerBound(name);
    return place != m_BundleNames.end() && place->first.view() == name ? place->second : nullptr;
}

AssetBundle* AssetBundleManager::FindBundleByName(std::string_view name)
{
    MutexLock hold(m_Lock);
    return FindBundleByNameLocked(name);
}

std::string AssetBundleManager::GetScenePath(const std::string& sceneName)
{
    MutexLock hold(m_Lock);
    const auto found = m_Scenes.find(sceneName);
    if (found == m_Scenes.end())
        return std::string();
    const ArchiveStorageReader* archive = found->second->m_ArchiveStorage;
    if (!archive || !archive->IsDirectoryKnown() || archive->GetNodes().empty())
        return std::string();
    // The first node supplies just the archive's prefix; the file name comes from the scene.
    // Whether that file exists is not checked here.
    return JoinPath(GetArchivePathPrefix(archive->GetNodes().front().path), "BuildPlayer-" + sceneName);
}

const AssetBundle* AssetBundleManager::FindBundleHoldingObject(int32_t instanceID, const AssetBundle* bundle,
                                                               const std::vector<std::string>& dependencies,
                                                               std::vector<int32_t>& preload)
{
    MutexLock hold(m_Lock);
    // The given bundle, which may be null, is asked before the dependencies, and these in list
    // order; the first with preload data for the object wins. Names that are not registered are
    // skipped.
    if (bundle && bundle->GetPreloadData(instanceID, preload))
        return bundle;
    for (const std::string& name : dependencies)
    {
        const AssetBundle* dependency = FindBundleByNameLocked(name);
        if (dependency && dependency->GetPreloadData(instanceID, preload))
            return dependency;
    }
    return nullptr;
}

void AssetBundleManager::CollectReachable(const AssetBundle* bundle, const std::vector<std::string>& dependencies,
                                          const std::vector<int32_t>& instanceIDs, std::unordered_set<int32_t>& visited)
{
    // An explicit work list instead of recursion: a chain of references read from a file can be
    // as long as the file likes. Each holding bundle gets its search context once.
    struct SearchContext
    {
        const AssetBundle* bundle;
        std::vector<std::string> dependencies;
    };
    // Context 0 is the caller's bundle and dependency list. Work items refer to contexts by index,
    // since the vector can move its elements when it grows.
    std::vector<SearchContext> contexts{{bundle, dependencies}};
    std::map<const AssetBundle*, size_t> contextOfBundle;
    std::vector<std::pair<size_t, int32_t>> work;
    // Pushed in reverse because work is taken from the back, so the objects are visited in list
    // order.
    for (auto it = instanceIDs.rbegin(); it != instanceIDs.rend(); ++it)
        work.emplace_back(0, *it);
    std::vector<int32_t> preload;
    while (!work.empty())
    {
        const auto [context, instanceID] = work.back();
        work.pop_back();
        // The object enters visited before the second test, so one that is already in memory still
        // appears in the result, but its references are not followed. The visited test also ends
        // reference cycles.
        if (!visited.insert(instanceID).second || InstanceIDToObject(instanceID, kInstanceIDLookupLocked))
            continue;
        preload.clear();
        const AssetBundle* holder =
            FindBundleHoldingObject(instanceID, contexts[context].bundle, contexts[context].dependencies, preload);
        if (!holder || preload.empty())
            continue;
        // The size before the push is the index the new context will get, so the push must follow
        // directly.
        const auto [known, added] = contextOfBundle.emplace(holder, contexts.size());
        if (added)
            contexts.push_back({holder, GetDependencyNames(*holder)});
        // What the holder needs is looked up with the holder's own dependencies, not with those of
        // the bundle that led here.
        for (auto it = preload.rbegin(); it != preload.rend(); ++it)
            work.emplace_back(known->second, *it);
    }
}

void AssetBundleManager::CollectPreloadDependencies(const AssetBundle* bundle, const std::vector<std::string>& dependencies,
                                                    bool scriptsOnly, std::vector<int32_t>& instanceIDs)
{
    if (instanceIDs.empty())
        return;
    PersistentManager& manager = *GetPersistentManager();
    std::vector<PreloadRecord> records;
    if (dependencies.empty())
    {
        for (int32_t instanceID : instanceIDs)
            AddPreloadRecord(manager, instanceID, scriptsOnly, records);
    }
    else
    {
        // Being a set, this lists each object once; the branch above keeps duplicates of the given
        // list.
        std::unordered_set<int32_t> visited;
        CollectReachable(bundle, dependencies, instanceIDs, visited);
        for (int32_t instanceID : visited)
            AddPreloadRecord(manager, instanceID, scriptsOnly, records);
    }
    // visited has no defined order, so the load order comes from this sort alone: a script in file
    // 3 goes before another object in file 1. Records with equal keys, such as unknown objects,
    // may come out in either order.
    std::sort(records.begin(), records.end(), [](const PreloadRecord& a, const PreloadRecord& b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.serializedFileIndex != b.serializedFileIndex)
            return a.serializedFileIndex < b.serializedFileIndex;
        return a.localIdentifier < b.localIdentifier;
    });
    instanceIDs.clear();
    for (const PreloadRecord& record : records)
        instanceIDs.push_back(record.instanceID);
}
