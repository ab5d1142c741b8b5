#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"

#include <algorithm>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Serialize/Bundles/AssetBundleManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"

namespace
{
Object* LoadedAssetOfClass(const AssetInfo& info, int32_t requestedClassID)
{
    Object* object = PPtrToObject(info.asset.GetInstanceID());
    return object && IsDerivedFrom(object->GetClassID(), requestedClassID) ? object : nullptr;
}

// Loads the objects of one entry's preload range and what they reach in other bundles.
void LoadPreloadRange(const AssetBundle& bundle, const AssetInfo& info, bool scriptsOnly)
{
    std::vector<int32_t> instanceIDs;
    bundle.AppendPreloadRange(info, instanceIDs);
    GetAssetBundleManager().CollectPreloadDependencies(&bundle, GetDependencyNames(bundle), scriptsOnly, instanceIDs);
    for (int32_t instanceID : instanceIDs)
        PPtrToObject(instanceID);
}
} // namespace

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(AssetBundle& bundle, const std::string& assetName,
                                                             int32_t requestedClassID, bool loadAll)
    : LoadOperation({}), m_Bundle(&bundle), m_RequestedClassID(requestedClassID)
{
    PersistentManager& manager = *GetPersistentManager();
    const AssetBundle::Range range = assetName.empty() ? bundle.GetAll() : bundle.GetPathRange(assetName);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        const int32_t assetID = entry->second.asset.GetInstanceID();
        const int32_t classID = manager.GetClassIDFromInstanceID(assetID);
        if (classID < 0)
            continue;
        const bool ofRequestedClass = IsDerivedFrom(classID, requestedClassID);
        if (!ofRequestedClass && classID != kClassID_UserBehaviour)
            continue;
        m_Found.emplace(entry->first, entry->second);
        if (!InstanceIDToObject(assetID, kInstanceIDLookupLocked))
            bundle.AppendPreloadRange(entry->second, m_InstanceIDs);
        if (ofRequestedClass && !loadAll)
            break;
    }
    std::sort(m_InstanceIDs.begin(), m_InstanceIDs.end());
    m_InstanceIDs.erase(std::unique(m_InstanceIDs.begin(), m_InstanceIDs.end()), m_InstanceIDs.end());
}

void AssetBundleLoadAssetOperation::Start()
{
    if (!m_InstanceIDs.empty())
    {
        GetPreloadManager().AddToQueue(*this);
        return;
    }
    SetProgress(1.0f);
    SetStatus(kPreloadOperationDone);
}

void AssetBundleLoadAssetOperation::Perform()
{
    GetAssetBundleManager().CollectPreloadDependencies(m_Bundle, GetDependencyNames(*m_Bundle), false, m_InstanceIDs);
    LoadOperation::Perform();
}

void AssetBundleLoadAssetOperation::CollectResults(std::vector<Object*>& assets, bool firstOnly)
{
    if (!IsDone())
        return;
    for (const auto& entry : m_Found)
    {
        if (Object* asset = LoadedAssetOfClass(entry.second, m_RequestedClassID))
        {
            assets.push_back(asset);
            if (firstOnly)
                return;
        }
    }
}

Object* AssetBundleLoadAssetOperation::GetLoadedAsset()
{
    std::vector<Object*> assets;
    CollectResults(assets, true);
    return assets.empty() ? nullptr : assets.front();
}

void AssetBundleLoadAssetOperation::GetLoadedAssets(std::vector<Object*>& assets)
{
    CollectResults(assets, false);
}

AssetBundleLoadAssetOperation* LoadAssetAsync(AssetBundle& bundle, const std::string& assetName, int32_t requestedClassID)
{
    auto* operation = new AssetBundleLoadAssetOperation(bundle, assetName, requestedClassID, false);
    operation->Start();
    return operation;
}

Object* LoadAssetSync(AssetBundle& bundle, const std::string& assetName, int32_t requestedClassID)
{
    const AssetBundle::Range range = bundle.GetPathRange(assetName);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        LoadPreloadRange(bundle, entry->second, true);
        if (Object* asset = LoadedAssetOfClass(entry->second, requestedClassID))
        {
            LoadPreloadRange(bundle, entry->second, false);
            return asset;
        }
    }
    return nullptr;
}
