#pragma once
// The record of an asset bundle that a web request loads while its bytes arrive. The record
// owns the load operation every received chunk is fed into, keeps how far the download got and
// hands out the loaded bundle at the end. Every record is listed in one process-wide download
// list (oldest first) from its construction until the per-frame poll marks it ready or it is
// destroyed; one recursive list mutex guards the list, the records' links and their reference
// counts. The flags and the received bytes are written by Feed (ready by MarkReady) and read
// without the lock.
#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Core/Hashing/Hash128.h"

// What a record needs of the file system's streamed bundle load operation. A new operation
// holds two references (its own and its base's), both of which the record takes over.
class StreamedBundleOperation
{
public:
    virtual void Release() = 0;
    virtual void SetCachePath(const std::string& path) = 0;
    virtual void SetExpectedCRC(uint32_t crc) = 0;
    // The archive is converted on a worker thread while data is fed.
    virtual void SetConvertOnWorkerThread(bool convert) = 0;
    virtual void SetPriority(int32_t priority) = 0;
    // False when the chunk is refused.
    virtual bool FeedStream(const void* data, size_t size) = 0;
    // Ends the stream; false when the bundle could not be finished (a CRC mismatch among others).
    virtual bool FinishStream() = 0;
    virtual bool IsDone() const = 0;
    virtual bool HasCachePath() const = 0;
    virtual std::string GetErrorText() const = 0;
    // The size of the whole archive as its header announces it, 0 before the header arrived.
    virtual uint64_t GetArchiveFileSize() const = 0;
    // The loaded bundle's instance identifier, 0 when there is none.
    virtual int32_t GetAssetBundleInstanceID() const = 0;

protected:
    virtual ~StreamedBundleOperation() = default;
};

// The file system's part, installed at start-up: makes an operation named after the URL, and
// gives the download cache folder of a URL and version.
struct StreamedBundleServices
{
    StreamedBundleOperation* (*createOperation)(const std::string& url) = nullptr;
    std::string (*cacheFolder)(const std::string& url, const Hash128& version) = nullptr;
};
void SetStreamedBundleServices(const StreamedBundleServices& services);

// Links of the circular download list; its head is a bare pair of them.
struct StreamedBundleDownloadLinks
{
    StreamedBundleDownloadLinks* previous = nullptr;
    StreamedBundleDownloadLinks* next = nullptr;
};

class StreamedBundleDownload : private StreamedBundleDownloadLinks
{
public:
    // Allocates the record (label File, alignment 16) and builds it; it is listed at once with a
    // reference count of 0, and the creator takes the first reference. Null when there is no
    // download list, no operation maker or no memory.
    static StreamedBundleDownload* Create(const std::string& url, const Hash128& version, uint32_t expectedCRC,
                                          bool useCache);

    void Retain();
    // At 0 the record is unlisted, destroyed and freed.
    void Release();

    void SetPriority(int32_t priority);
    // One received chunk; done flags non-zero for the request's last one.
    void Feed(const void* data, size_t size, int32_t doneFlags);
    // Takes the record off the download list and sets ready.
    void MarkReady();

    // Failed, or the stream ended and the record is ready.
    bool IsDone() const;
    bool IsCached() const { return m_Cached.load(std::memory_order_acquire); }
    bool IsFailed() const { return m_Failed.load(std::memory_order_acquire); }
    bool IsReady() const { return m_Ready.load(std::memory_order_acquire); }
    bool HasStreamEnded() const { return m_StreamEnded.load(std::memory_order_acquire); }
    int32_t GetReceivedBytes() const { return m_ReceivedBytes.load(std::memory_order_relaxed); }
    // Valid once IsFailed answered true.
    const std::string& GetErrorText() const { return m_ErrorText; }
    bool HoldsOperation() const { return m_Operation != nullptr; }
    // The archive size the load expects, 0 before its header arrived or once the bundle was fetched.
    uint64_t GetExpectedSize() const { return m_Operation ? m_Operation->GetArchiveFileSize() : 0; }
    bool IsListed() const;
    int32_t GetReferenceCount() const;
    // Fetches the bundle once, then lets go of the operation.
    int32_t GetAssetBundleInstanceID();

private:
    friend void DestroyStreamedBundleDownloadList();
    friend void UpdateStreamedBundleDownloads();
    StreamedBundleDownload(StreamedBundleOperation* operation, const std::string& cachePath, uint32_t expectedCRC);
    ~StreamedBundleDownload();
    void Fail();
    void ReleaseOperation();
    // Under the list mutex.
    void Unlist();
    static StreamedBundleDownload* FromLinks(StreamedBundleDownloadLinks* links)
    {
        return static_cast<StreamedBundleDownload*>(links);
    }

    int32_t m_ReferenceCount = 0;
    std::atomic<int32_t> m_ReceivedBytes{0};
    std::atomic<bool> m_Ready{false};
    std::atomic<bool> m_StreamEnded{false};
    std::atomic<bool> m_Failed{false};
    std::atomic<bool> m_Cached{false};
    std::string m_ErrorText;
    StreamedBundleOperation* m_Operation;
    int32_t m_Bundle = 0;
};

// The start-up and clean-up pair of the download list. The clean-up releases one reference of
// every record still listed (as if its web request had gone) and unlists the survivors; web
// requests must be gone by then.
void CreateStreamedBundleDownloadList();
void DestroyStreamedBundleDownloadList();
bool StreamedBundleDownloadListExists();
// The per-frame poll: marks ready every listed record whose stream ended without failure and
// whose operation is done.
void UpdateStreamedBundleDownloads();
