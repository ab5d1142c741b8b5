#pragma once
// Loading the assets of a bundle by name: synchronously, or as an operation on the loading queue
// that first collects the objects each passing asset needs (through the bundle's preload data
// and the bundles it depends on) and loads them in order. Assets are filtered by an engine class:
// an entry passes when its class derives from the requested one; script behaviours (whose real
// class is known only once loaded) pass collection and are tested after loading.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Persistent/LoadOperation.h"

class AssetBundleLoadAssetOperation : public LoadOperation
{
public:
    // Collects on the calling (main) thread; Start queues the load, or completes at once when
    // everything needed is in memory already.
    AssetBundleLoadAssetOperation(AssetBundle& bundle, const std::string& assetName, int32_t requestedClassID, bool loadAll);
    void Start();

    void Perform() override;

    // The first loaded asset of the requested class, or null; null until done.
    Object* GetLoadedAsset();
    // Every loaded asset of the requested class, in container order; nothing until done.
    void GetLoadedAssets(std::vector<Object*>& assets);

private:
    // Stops at the first kept asset when firstOnly is set.
    void CollectResults(std::vector<Object*>& assets, bool firstOnly);

    AssetBundle* m_Bundle;
    int32_t m_RequestedClassID;
    AssetBundle::AssetMap m_Found;
};

// The asynchronous load of one asset by name; the caller holds one reference.
AssetBundleLoadAssetOperation* LoadAssetAsync(AssetBundle& bundle, const std::string& assetName, int32_t requestedClassID);

// The first asset of the name whose class derives from the requested one, with its scripts
// loaded before it and its other preload objects after; null when there is none.
Object* LoadAssetSync(AssetBundle& bundle, const std::string& assetName, int32_t requestedClassID);
