/*
 * Takes a loaded bundle apart in an order that keeps each step's inputs alive. What is needed
 * later is copied out of the bundle first, since the bundle object may vanish midway; objects are
 * dealt with before their streams are closed, and the archive is released after both. Unloading
 * everything at once repeats this for each bundle that still has an archive.
 */
#include "Runtime/Serialize/Bundles/AssetBundleUnloading.h"

#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Bundles/AssetBundleFileSystem.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Bundles/AssetBundleManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"

std::vector<std::string> GetSerializedFilePaths(const ArchiveStorageReader& archive)
{
    std::vector<std::string> paths;
    const ArchiveNodes& nodes = archive.GetNodes();
    // An empty archive has no first node to take the prefix from.
    if (nodes.empty())
        return paths;
    const std::string prefix = GetArchivePathPrefix(nodes.front().path);
    for (const ArchiveNode& node : nodes)
    {
        if (node.flags & kArchiveNodeSerializedFile)
            paths.push_back(JoinPath(prefix, node.path));
    }
    return paths;
}

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects)
{
    GetAssetBundleManager().UnregisterAssetBundle(bundle);
    ArchiveStorageReader* archive = bundle.m_ArchiveStorage;
    if (!archive)
    {
        KV_LOG_ERROR("Resource file has already been unloaded.");
        return;
    }
    // The bundle object lives in its first file and may be destroyed with the file's objects.
    const int32_t bundleID = bundle.GetInstanceID();
    const std::string backingPath = bundle.m_BackingPath;
    const bool backingPathIsCacheEntry = bundle.m_BackingPathIsCacheEntry;
    // Marks the bundle as unloaded, so another unload of it would stop at the error above and not
    // release the archive twice.
    bundle.m_ArchiveStorage = nullptr;

    PersistentManager& manager = *GetPersistentManager();
    const std::vector<std::string> paths = GetSerializedFilePaths(*archive);
    for (const std::string& path : paths)
    {
        if (unloadAllLoadedObjects)
        {
            std::set<int32_t> loaded;
            manager.GetLoadedInstanceIDsAtPath(path, loaded);
            // Held over lookup and destruction together, so the object found cannot be removed in
            // between by another holder of the lock. An ID without a live object is skipped.
            MutexLock hold(GetInstanceIDLock());
            for (int32_t instanceID : loaded)
            {
                if (Object* object = LookUpLiveObject(instanceID))
                    Object::DestroyLocked(object);
            }
        }
        // Runs with either flag value; without the flag the objects stay alive but lose their tie
        // to the file.
        manager.ForgetStreamObjects(path);
    }
    Object::DestroyByInstanceID(bundleID);
    for (const std::string& path : paths)
        manager.UnloadStream(path, true);
    // Removed before the release, so the file system does not keep a reader that may be gone.
    GetAssetBundleFileSystem().RemoveArchive(archive);
    archive->Release();
    if (backingPath.empty())
        return;
    if (backingPathIsCacheEntry)
        GetCachingManager().MarkUnused(backingPath);
    else
        DeleteRecursive(backingPath.c_str());
}

void UnloadAllAssetBundles()
{
    dynamic_array<Object*> bundles(kMemTempAlloc);
    // The list is gathered before any unloading. Passing false spares the objects loaded from a
    // bundle, so the remaining pointers stay usable.
    FindObjectsOfClass(AssetBundle::kClassID, bundles, true);
    for (Object* object : bundles)
    {
        auto& bundle = static_cast<AssetBundle&>(*object);
        if (bundle.m_ArchiveStorage)
            UnloadAssetBundle(bundle, false);
    }
}
