#pragma once
// A download object: one HTTP or file transfer started by scripts or by the engine. It reports
// progress, errors and response headers, holds the received bytes and, when they turn out to
// be an asset bundle archive, streams them into a bundle load while they arrive. Reference
// counted: creation gives one reference, every keeper adds one, the last release destroys it
// on whichever thread it happens. Two kinds: the platform download (kind 1) and the cached
// download (kind 2).
#include <atomic>
#include <cstdint>
#include <string>

#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/Downloads/WebConnection.h"

class StreamedBundleDownload;
namespace Networking
{
class UploadHandler;
}

constexpr const char* kKolviVersionHeader = "X-Kolvi-Version";
constexpr int32_t kDefaultDownloadPriority = 2;

enum WWWType : int32_t
{
    kWWWTypePlatform = 1,
    kWWWTypeCached = 2,
};

class WWW
{
public:
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;

    void Retain();
    // The release that reaches 0 destroys the object.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    // Keeps the received bytes in place while they are read.
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    virtual void Cancel() = 0;
    // A bundle download is done when its stream failed or its bundle load finished; any other
    // when its transfer ended.
    virtual bool IsDone();
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    // Empty when there is none.
    virtual std::string GetError() = 0;
    virtual void SetError(const std::string& error);
    virtual const char* GetUrl() = 0;
    // Empty for a download that keeps no response of its own (a cached one).
    virtual std::string GetResponseHeaders();
    virtual bool HasDownloadedData() = 0;
    virtual void BlockUntilDone() = 0;
    virtual int32_t GetCrossDomainPolicy() { return 1; }
    virtual int32_t GetType() = 0;
    StreamedBundleDownload* GetBundleStream() const { return m_BundleStream.load(std::memory_order_acquire); }
    // With a bundle stream: whether its load put the bundle into the download cache; otherwise
    // whether the download was asked to.
    virtual bool IsStoredInCache();
    virtual int32_t GetThreadPriority() { return m_Priority.load(std::memory_order_relaxed); }
    virtual void SetThreadPriority(int32_t priority);
    virtual bool IsDownloadingDone() = 0;

    // After every received chunk (final false) and once when the transfer ended (final true):
    // recognises a bundle archive and hands the bytes that arrived since the last call to its
    // stream. Runs on the transfer's thread.
    void FeedBundleStream(bool final);
    // The archive size the bundle stream's load expects, 0 without a stream.
    uint64_t GetExpectedBundleSize() const;

    uint32_t GetExpectedCRC() const { return m_CRC; }
    const Hash128& GetVersion() const { return m_Version; }
    bool GetCacheFlag() const { return m_CacheFlag != 0; }

protected:
    WWW(int32_t cacheFlag, const Hash128& version, uint32_t crc);
    // Drops the bundle stream's reference.
    virtual ~WWW();

    // Guards the error text.
    Mutex m_ErrorMutex;
    std::string m_Error;

private:
    // What the received bytes say so far.
    enum class Sniff
    {
        Undecided,
        Archive,
        NotArchive,
    };
    static Sniff SniffArchive(const uint8_t* bytes, size_t size, bool final);

    std::atomic<StreamedBundleDownload*> m_BundleStream{nullptr};
    bool m_Sniffed = false;
    size_t m_BytesFed = 0;
    int32_t m_CacheFlag;
    Hash128 m_Version;
    uint32_t m_CRC;
    std::atomic<int32_t> m_Priority{kDefaultDownloadPriority};
    std::atomic<int32_t> m_ReferenceCount{1};
};

// A new, started platform download with one reference. Addresses of the http and https schemes
// carry "X-Kolvi-Version" with the engine release, replacing any value the caller gave. A given
// upload handler's reference passes to the download, which drops it when it is destroyed.
WWW* CreateWWW(const char* url, const void* uploadData, size_t uploadLength, const WebHeaders& headers,
               int32_t cacheFlag, const Hash128& version, uint32_t crc,
               Networking::UploadHandler* uploadHandler = nullptr);
