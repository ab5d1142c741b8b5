#pragma once
// The operations that turn the bytes of a bundle archive into a loaded, registered AssetBundle.
// Whatever the source, the last step is the same (LoadArchive, on the main thread as the loading
// queue's integration, or on the caller's thread through CompleteNow): the archive's serialized
// files are published under "archive:/" and opened, the checks run, the bundle object is found
// (or made), takes the archive and the backing folder over and is registered.
//
// The stream family converts an archive that arrives in pieces into an archive file the reader
// opens in place: into a folder of the memory file system, or into a download-cache entry when a
// subclass supplies that target. A memory load is a stream load fed at once and finished on a
// background worker.
//
// Reference counting: a new operation holds two references, one for its creator and one for the
// pending work, released once the operation was handed to the loading queue or completed.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/Bundles/ArchiveStorageConverter.h"
#include "Runtime/Files/File.h"
#include "Runtime/Serialize/Persistent/AsyncOperation.h"

class ArchiveStorageReader;

enum AssetBundleLoadResult : int32_t
{
    kAssetBundleLoadNone = 0,
    kAssetBundleLoadCancelled = 1,
    kAssetBundleLoadCRCMismatch = 2,
    kAssetBundleLoadCacheFailed = 3,
    kAssetBundleLoadNotAnAssetBundle = 4,
    kAssetBundleLoadNoSerializedData = 5,
    kAssetBundleLoadIncompatible = 6,
    kAssetBundleLoadFilesAlreadyLoaded = 7,
    kAssetBundleLoadReadFailed = 8,
    kAssetBundleLoadDecompressFailed = 9,
};

// The answers of OpenArchive.
enum AssetBundleOpenResult : int32_t
{
    kAssetBundleOpenFailed = -1,
    kAssetBundleOpenInPlace = 0,
    // Readable, but not in place (streamed blocks or an unknown directory); nothing recorded.
    kAssetBundleOpenNotInPlace = 1,
};

class AssetBundleLoadFromAsyncOperation : public PreloadManagerOperation
{
public:
    // What the messages call the bundle: "Memory", or the download address.
    explicit AssetBundleLoadFromAsyncOperation(std::string sourceName);

    // Nothing happens on the loading thread; the integration loads the archive.
    void Perform() override {}
    void IntegrateMainThread() override;

    // The first nonzero result stays; without a message the result's own text is kept.
    void SetResult(int32_t code, const std::string* message = nullptr);
    int32_t GetResult() const { return m_Result.load(); }
    std::string GetResultText(int32_t code) const;
    std::string GetResultMessage();
    // Logs the message as an error, except for no result and cancellation.
    void LogResult();

    // Opens the archive file for this load and checks its CRC when one is expected.
    int OpenArchive(const std::string& path, uint64_t offset);
    // The final step; false on failure (the result says why) and for nothing to load.
    bool LoadArchive();
    // Hands the operation to the loading queue and drops the work reference.
    void QueueForIntegration();
    // The final step on the calling thread, then drops the work reference (downloads).
    void CompleteNow();

    // 0 until the bundle is loaded and registered.
    int32_t GetAssetBundleInstanceID() const { return m_AssetBundleInstanceID.load(); }
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }
    // Only before the integration runs.
    void DisableCompatibilityChecks() { m_CompatibilityChecksEnabled = false; }
    const std::string& GetSourceName() const { return m_SourceName; }
    // The folder that holds the archive; a cache entry is unmarked when released, any other
    // folder deleted.
    void SetBackingPath(const std::string& path, bool isCacheEntry);
    const std::string& GetBackingPath() const { return m_BackingPath; }

protected:
    ~AssetBundleLoadFromAsyncOperation() override;

    // Reads the whole archive through one buffer and compares the CRC-32 of its data.
    bool VerifyCRC();
    bool CreateAssetBundle(const std::string& firstPath);
    void DropArchive();

    std::string m_BackingPath;
    bool m_BackingPathIsCacheEntry = false;
    ArchiveStorageReader* m_ArchiveStorage = nullptr;
    std::atomic<int32_t> m_AssetBundleInstanceID{0};
    uint32_t m_ExpectedCRC = 0;
    std::atomic<int32_t> m_Result{kAssetBundleLoadNone};
    std::string m_ResultMessage;
    Mutex m_ResultMutex;
    std::string m_SourceName;
    bool m_CompatibilityChecksEnabled = true;
};

class AssetBundleLoadFromStreamAsyncOperation : public AssetBundleLoadFromAsyncOperation,
                                                public IArchiveStorageConverterListener
{
public:
    static constexpr uint32_t kOutputBlockSize = 131072;

    explicit AssetBundleLoadFromStreamAsyncOperation(std::string sourceName);

    // The converter's processed fraction while it exists, else 0.
    float GetProgress() const override;
    void SetPriority(int32_t priority) override;

    // The delivering thread: one piece of the archive; false once the load failed.
    bool FeedStream(const void* bytes, uint64_t size);
    // After the last piece: finishes the conversion and opens the written archive.
    bool FinishStream();
    uint64_t GetArchiveFileSize() const;

    // A download-cache entry to write the archive into (empty: convert into memory).
    void SetCacheEntryName(const std::string& name) { m_CacheEntryName = name; }
    void SetThreadedConversion(bool threaded) { m_ThreadedConversion = threaded; }

    bool OnArchiveHeaderParsed(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;
    bool OnArchiveDirectoryParsed(ArchiveStorageConverter& converter, ArchiveStorageReader& reader) override;

protected:
    ~AssetBundleLoadFromStreamAsyncOperation() override;

    // The download cache's target: chooses the folder the archive is written to, or answers
    // false so that it goes into memory. This class writes nothing into the cache.
    virtual bool PrepareCacheTarget(ArchiveStorageConverter& converter);
    // Moves a finished cache target into place; true for a memory target.
    virtual bool CommitToCache();

    bool PrepareMemoryTarget(ArchiveStorageConverter& converter);
    bool FinishConversion();
    void DestroyConverter();

    ArchiveStorageConverter* m_Converter = nullptr;
    // Guards the converter pointer against readers of the progress while it is destroyed.
    mutable Mutex m_ConverterLock;
    File m_LockFile;
    std::string m_CacheEntryName;
    bool m_ThreadedConversion = false;
};

class AssetBundleLoadFromMemoryAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    AssetBundleLoadFromMemoryAsyncOperation();

    // Main thread: the bytes go to the converter at once (the caller may free them afterwards);
    // a background worker finishes the conversion and queues the integration.
    void BeginLoadFromMemory(const void* bytes, uint64_t size);

private:
    static void FinishInBackground(void* operation);
};

// The script call's work: a new memory load of the bytes, started; the caller owns one reference.
AssetBundleLoadFromMemoryAsyncOperation* LoadAssetBundleFromMemoryAsync(const void* bytes, uint64_t size, uint32_t crc);
