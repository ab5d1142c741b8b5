/*
 * Turns a download into a loaded AssetBundle, either by converting its stream or by opening an
 * item that is already in the cache. Download objects reach the stream load through the services
 * installed here: a factory for the record that feeds the operation, and a function that names
 * cache items. The cache load names its item in the same way, so it looks where an earlier stream
 * was stored. GetWWWAssetBundle is the last step and finishes a streamed load on the thread that
 * asks.
 */
#include "Runtime/Serialize/Bundles/BundleDownloadOperations.h"

#include <atomic>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Services/StreamedBundleDownload.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Files/Bundles/BackgroundWorkers.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Bundles/WWWCached.h"

AssetBundleLoadFromDownloadAsyncOperation::AssetBundleLoadFromDownloadAsyncOperation(std::string url)
    : AssetBundleLoadFromStreamAsyncOperation(std::move(url))
{
}

AssetBundleLoadFromDownloadAsyncOperation::~AssetBundleLoadFromDownloadAsyncOperation()
{
    DestroyConverter();
}

bool AssetBundleLoadFromDownloadAsyncOperation::PrepareCacheTarget(ArchiveStorageConverter& converter)
{
    if (m_CacheEntryName.empty())
        return false;
    m_CacheWriter.emplace(m_CacheEntryName);
    if (!m_CacheWriter->Prepare(converter.GetUncompressedArchiveSize()))
        return false;
    // A temporary folder counts as the cache's: if the load fails before the commit it is only
    // let go, and the next start-up removes it.
    SetBackingPath(m_CacheWriter->GetFolder(), true);
    return true;
}

// Without an entry name there is nothing to store, which counts as success so that a load into
// memory can go on. A failed commit becomes the load's result, with the writer's message as its
// text.
bool AssetBundleLoadFromDownloadAsyncOperation::CommitToCache()
{
    if (m_CacheEntryName.empty())
        return true;
    if (!m_CacheWriter->Commit(m_SourceName, m_LockFile))
    {
        SetResult(kAssetBundleLoadCacheFailed, &m_CacheWriter->GetMessage());
        return false;
    }
    // The commit takes the item out of its temporary folder, so the path set while preparing is
    // replaced by the final one.
    SetBackingPath(m_CacheWriter->GetFolder(), true);
    return true;
}

// The base class is initialized before the members, so it gets a copy of the address and only
// m_Url may take the string by move.
AssetBundleLoadFromCacheAsyncOperation::AssetBundleLoadFromCacheAsyncOperation(std::string url, const Hash128& version)
    : AssetBundleLoadFromStreamAsyncOperation(url), m_VersionHash(version), m_Url(std::move(url))
{
    m_ThreadedConversion = true;
}

void AssetBundleLoadFromCacheAsyncOperation::BeginLoadFromCache()
{
    // The name must be set before the job is scheduled, because the worker reads it without any
    // lock.
    m_CacheEntryName = Cache::GetEntryName(m_Url, m_VersionHash);
    GetBackgroundWorkers().ScheduleJob(&LoadInBackground, this);
}

// A cancelled operation skips the lookup but is still queued, so every path ends through
// integration. The lookup's return value is dropped on purpose: a miss shows later as a load
// without a bundle.
void AssetBundleLoadFromCacheAsyncOperation::LoadInBackground(void* data)
{
    auto* operation = static_cast<AssetBundleLoadFromCacheAsyncOperation*>(data);
    if (operation->GetResult() != kAssetBundleLoadCancelled)
        operation->TryLoadFromCache();
    operation->QueueForIntegration();
}

bool AssetBundleLoadFromCacheAsyncOperation::TryLoadFromCache()
{
    // The callback decides whether an item is usable: an archive that opens in any way other than
    // in place is refused, and the entry then comes back empty.
    const std::string entry = OpenCacheEntry(m_CacheEntryName, [this](const std::string& dataPath) {
        return OpenArchive(dataPath, 0) == kAssetBundleOpenInPlace;
    });
    if (entry.empty())
        return false;
    SetBackingPath(entry, true);
    return true;
}

namespace
{
// The stream record's view of a download's bundle load. The record holds two references (as
// the operation's creator and for its pending work); the work reference is the one that
// finishing the load on the asking thread gives up.
class StreamedBundleLoad final : public StreamedBundleOperation
{
public:
    explicit StreamedBundleLoad(const std::string& url) : m_Operation(new AssetBundleLoadFromDownloadAsyncOperation(url))
    {
    }

    // If the bundle was never asked for, nothing has used up the work reference, so the last call
    // releases the operation twice; after GetAssetBundleInstanceID it does so once. The count is a
    // plain int, so calls must not overlap.
    void Release() override
    {
        if (--m_References > 0)
            return;
        if (!m_Completed)
            m_Operation->Release();
        m_Operation->Release();
        delete this;
    }
    void SetCachePath(const std::string& entryName) override { m_Operation->SetCacheEntryName(entryName); }
    void SetExpectedCRC(uint32_t crc) override { m_Operation->SetExpectedCRC(crc); }
    void SetConvertOnWorkerThread(bool convert) override { m_Operation->SetThreadedConversion(convert); }
    void SetPriority(int32_t priority) override { m_Operation->SetPriority(priority); }
    bool FeedStream(const void* data, size_t size) override { return m_Operation->FeedStream(data, size); }
    bool FinishStream() override
    {
        const bool finished = m_Operation->FinishStream();
        // Set even when finishing failed, since done means ended and not succeeded. The release
        // store pairs with the acquire load in IsDone, so a thread that sees true also sees what
        // FinishStream wrote.
        m_StreamFinished.store(true, std::memory_order_release);
        return finished;
    }
    bool IsDone() const override { return m_StreamFinished.load(std::memory_order_acquire); }
    bool HasCachePath() const override { return m_Operation->IsCaching(); }
    std::string GetErrorText() const override { return m_Operation->GetResultMessage(); }
    uint64_t GetArchiveFileSize() const override { return m_Operation->GetArchiveFileSize(); }
    int32_t GetAssetBundleInstanceID() const override
    {
        if (!m_Completed)
        {
            // Marked before CompleteNow runs, so the load is completed once and Release knows that
            // the work reference is gone.
            m_Completed = true;
            m_Operation->CompleteNow();
        }
        return m_Operation->GetAssetBundleInstanceID();
    }

private:
    ~StreamedBundleLoad() override = default;

    AssetBundleLoadFromDownloadAsyncOperation* m_Operation;
    int32_t m_References = 2;
    std::atomic<bool> m_StreamFinished{false};
    mutable bool m_Completed = false;
};

[[maybe_unused]] const int g_ServicesRegistration = RegisterInitCleanupCallbacksStatic(
    0, [](void*) { InstallBundleDownloadServices(); }, [](void*) { SetStreamedBundleServices({}); }, 0, nullptr);
} // namespace

void InstallBundleDownloadServices()
{
    // A new record starts with two references, so whoever receives it has to call Release twice.
    SetStreamedBundleServices({[](const std::string& url) -> StreamedBundleOperation* { return new StreamedBundleLoad(url); },
                               [](const std::string& url, const Hash128& version) {
                                   return Cache::GetEntryName(url, version);
                               }});
}

AssetBundle* GetWWWAssetBundle(WWW& download)
{
    // A download that failed stops here, before any wait or bundle lookup.
    if (!download.HasDownloadedData())
        return nullptr;
    download.BlockUntilDone();
    // The type value is what makes the downcast valid; a cached download keeps its own bundle and
    // has to be handled before the stream is asked for.
    if (download.GetType() == kWWWTypeCached)
        return static_cast<WWWCached&>(download).GetBundle();
    StreamedBundleDownload* stream = download.GetBundleStream();
    if (!stream)
        return nullptr;
    return PPtr<AssetBundle>(stream->GetAssetBundleInstanceID()).Dereference();
}
