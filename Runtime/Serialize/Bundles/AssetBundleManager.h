#pragma once
// The registry of loaded bundles: by bundle name (one sorted array, binary search) and by the
// scenes of streamed-scene bundles (an ordered map). When assets load it follows references from
// one bundle into the bundles it depends on and orders the objects to load: scripts first, then
// by serialized file and local identifier. Bundles are not owned here.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Runtime/Core/Objects/RefCountedString.h"
#include "Runtime/Core/Threads/Mutex.h"

class AssetBundle;

class AssetBundleManager
{
public:
    AssetBundleManager() = default;
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // A second bundle of a registered name takes the name over; a scene already registered stays
    // with its first bundle (with a warning).
    void RegisterAssetBundle(AssetBundle& bundle);
    // Removes the bundle's name entry (whichever bundle it points to) and its own scenes.
    void UnregisterAssetBundle(AssetBundle& bundle);
    AssetBundle* FindBundleByName(std::string_view name);
    // The path of the scene's serialized file inside its bundle; empty when unknown.
    std::string GetScenePath(const std::string& sceneName);

    // Replaces the list by the objects to load for it: with dependencies, every object reached
    // through the preload data of the bundle and of the named bundles it depends on (each
    // expanded once); ordered scripts first, then by file and local identifier. scriptsOnly keeps
    // only scripts.
    void CollectPreloadDependencies(const AssetBundle* bundle, const std::vector<std::string>& dependencies,
                                    bool scriptsOnly, std::vector<int32_t>& instanceIDs);

    // The scene names of a streamed-scene bundle, in key order; none for other bundles.
    static std::vector<std::string> GetSceneNames(const AssetBundle& bundle);

private:
    using NameEntry = std::pair<RefCountedString, AssetBundle*>;

    std::vector<NameEntry>::iterator LowerBound(std::string_view name);
    AssetBundle* FindBundleByNameLocked(std::string_view name);
    const AssetBundle* FindBundleHoldingObject(int32_t instanceID, const AssetBundle* bundle,
                                               const std::vector<std::string>& dependencies,
                                               std::vector<int32_t>& preload);
    // Every object reached from the list through the preload data of the bundles that hold them.
    void CollectReachable(const AssetBundle* bundle, const std::vector<std::string>& dependencies,
                          const std::vector<int32_t>& instanceIDs, std::unordered_set<int32_t>& visited);

    std::vector<NameEntry> m_BundleNames;
    std::map<std::string, AssetBundle*> m_Scenes;
    Mutex m_Lock;
};

// The process-wide registry, made by the runtime's start-up list.
AssetBundleManager& GetAssetBundleManager();

// The bundle's dependency names as plain strings.
std::vector<std::string> GetDependencyNames(const AssetBundle& bundle);
