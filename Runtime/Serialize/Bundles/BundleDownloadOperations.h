#pragma once
// The bundle loads of downloads. A download's bundle stream converts into a new download-cache
// item when it was asked to cache (and the cache can take the item), else into memory; the
// streamed bundle load that the stream record drives is the same operation either way. A cache
// load opens an item that is already in the cache, on a background worker, and integrates
// through the loading queue; when the item is missing or unusable it ends without a bundle and
// without a message, and the cached download downloads instead.
#include <optional>
#include <string>

#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Files/Downloads/CacheEntryWriter.h"
#include "Runtime/Serialize/Bundles/AssetBundleLoadOperations.h"

class AssetBundle;
class WWW;

class AssetBundleLoadFromDownloadAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit AssetBundleLoadFromDownloadAsyncOperation(std::string url);

    // Whether the archive is being (or was) written into a cache item rather than into memory.
    bool IsCaching() const { return !m_CacheEntryName.empty(); }

protected:
    // The converter's thread calls this class's cache hooks: it is stopped before the cache
    // writer goes, not in the base destructor, by which time the writer is gone and a hook
    // still running would write into it.
    ~AssetBundleLoadFromDownloadAsyncOperation() override;

    bool PrepareCacheTarget(ArchiveStorageConverter& converter) override;
    bool CommitToCache() override;

private:
    std::optional<CacheEntryWriter> m_CacheWriter;
};

class AssetBundleLoadFromCacheAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    AssetBundleLoadFromCacheAsyncOperation(std::string url, const Hash128& version);

    // Main thread: the item's name from the address and version, then the lookup on a
    // background worker, which queues the integration.
    void BeginLoadFromCache();
    // Opens the item in place; false (the item deleted) when it is missing or unusable.
    bool TryLoadFromCache();

private:
    static void LoadInBackground(void* operation);

    Hash128 m_VersionHash;
    std::string m_Url;
};

// Installs the stream loads the download objects' bundle streams make (each an
// AssetBundleLoadFromDownloadAsyncOperation) and the cache item names they write. Done at
// start-up; tests call it themselves.
void InstallBundleDownloadServices();

// The bundle of a finished download: none without downloaded data; the cached download's own
// bundle; else the bundle its stream loaded (finished on this thread the first time).
AssetBundle* GetWWWAssetBundle(WWW& download);
