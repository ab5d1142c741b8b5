#pragma once
// A cached download: one asset bundle, named by its address and a version hash, taken from the
// download cache when a matching copy is there, else downloaded through a platform download
// that stores it into the cache on the way (when the cache has read its index), then loaded
// from there. Only the asset bundle can be read from it; every other data accessor refuses.
// Everything runs on the main thread; the inner download and the cache lookup have threads of
// their own.
#include <string>

#include "Runtime/Files/Downloads/WWW.h"

class AssetBundle;
class AssetBundleLoadFromCacheAsyncOperation;

class WWWCached final : public WWW
{
public:
    // Looks in the cache when the caching manager is ready, else downloads without storing.
    WWWCached(const char* url, const Hash128& version, uint32_t crc);

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override {}
    void UnlockPartialData() override {}
    // Cancels the inner download; a bundle the cache load loaded and nobody took is unloaded.
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override { return 0.0f; }
    // Its own error, else the inner download's.
    std::string GetError() override;
    const char* GetUrl() override { return m_Url.c_str(); }
    bool HasDownloadedData() override;
    // Advances the inner download and the loading queue until done.
    void BlockUntilDone() override;
    int32_t GetType() override { return kWWWTypeCached; }
    void SetThreadPriority(int32_t priority) override;
    bool IsDownloadingDone() override { return Poll(); }

    AssetBundle* GetBundle();

    // The pause between the steps of the blocking waits; tests replace it so nothing sleeps.
    using SleepFunction = void (*)(double seconds);
    static void SetSleepFunction(SleepFunction sleep);

private:
    ~WWWCached() override;

    // One step of the state machine; every done query runs it.
    bool Poll();
    bool PollCacheLoad();
    bool PollDownload();
    void StartCacheLoad();
    void StartDownload(bool storeInCache);
    void ReleaseCacheLoad();
    void ReleaseDownload();
    // Ends with the error; the step that records it still answers not done.
    void FailWith(const std::string& error);
    // Waits for the cache load to end, advancing the loading queue.
    void StepWait();
    // The bundle is loaded: from the cache, or after the download stored it.
    bool IsFinished();

    std::string m_Url;
    bool m_AfterDownload = false;
    bool m_Done = false;
    WWW* m_Download = nullptr;
    // The inner download was asked to store its bundle in the cache.
    bool m_DownloadStores = false;
    AssetBundleLoadFromCacheAsyncOperation* m_CacheLoad = nullptr;
    bool m_BundleTaken = false;
};

constexpr const char* kWWWCachedDataError = "WWWCached data can only be accessed using the assetBundle property!";
