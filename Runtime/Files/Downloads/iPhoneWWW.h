#pragma once
// The platform download: one request carried by a handler transfer (WebRequestTransfer.h) over
// the installed connection layer. Its body goes out through an upload handler that turns the
// bytes sent into upload progress; the response lands in a download buffer that feeds the bundle
// stream as it grows. The connection's thread feeds the handlers; the main thread reads progress
// and, once the transfer ended, the data.
#include <atomic>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/Downloads/DownloadHandlerBuffer.h"
#include "Runtime/Files/Downloads/UploadHandlerRaw.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Files/Downloads/WebRequestTransfer.h"

class iPhoneWWW;

// The request body; what the connection reports sent becomes its owner's upload progress.
class iPhoneWWWUploadHandler final : public Networking::UploadHandlerRaw
{
public:
    iPhoneWWWUploadHandler(iPhoneWWW& owner, const void* bytes, uint64_t length);
    // On the connection's thread: total sent / body size.
    void OnBytesSent(uint64_t totalSent) override;

private:
    ~iPhoneWWWUploadHandler() override = default;

    iPhoneWWW& m_Owner;
};

// The response body. On the connection's thread every block marks the response as started,
// is appended under the data lock and then fed to the bundle stream; the end feeds it once more.
class iPhoneWWWDownloadBuffer final : public Networking::DownloadHandlerBuffer
{
public:
    explicit iPhoneWWWDownloadBuffer(iPhoneWWW& owner);

    uint64_t ReceiveData(const void* bytes, uint64_t length) override;
    // An unannounced length (0) is taken from the bundle stream's expected size, when it has one.
    void ReceiveContentLength(uint64_t length) override;
    // The last feed of the bundle stream, then done.
    void CompleteContent() override;
    // The bundle stream ends with what arrived, so an aborted bundle download ends too.
    void OnAbort() override;

    // The announced (or the bundle stream's) length; 0 until one is known.
    uint64_t GetExpectedLength() const { return m_ExpectedLength.load(std::memory_order_relaxed); }
    // Keeps the bytes in place while a reader on another thread looks at them. Recursive: the
    // bundle stream's feed takes it again on the connection's thread.
    void LockData() { m_DataMutex.Lock(); }
    void UnlockData() { m_DataMutex.Unlock(); }

private:
    ~iPhoneWWWDownloadBuffer() override = default;

    iPhoneWWW& m_Owner;
    std::atomic<uint64_t> m_ExpectedLength{0};
    Mutex m_DataMutex;
};

class iPhoneWWW final : public WWW
{
public:
    // Takes a copy of the upload bytes (no upload handler for a length of 0, which goes as a
    // "GET") and of the headers, and the caller's upload handler reference (null for none),
    // released when the download is destroyed; Start starts the transfer.
    iPhoneWWW(const char* url, const void* uploadData, size_t uploadLength, const WebHeaders& headers,
              int32_t cacheFlag, const Hash128& version, uint32_t crc, Networking::UploadHandler* uploadHandler);
    void Start();

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override;
    double GetETA() override;
    void LockPartialData() override;
    void UnlockPartialData() override;
    // Aborts the transfer; a transfer that had not ended reports kDownloadCancelledError.
    void Cancel() override;
    // Never goes back: received / the announced length (else the bundle stream's expected size),
    // 0 while neither is known, 1.0 once done.
    float GetProgress() override;
    // 1.0 once the response began (its announced length or its first data arrived).
    float GetUploadProgress() override;
    // The transfer's error, else the bundle stream's when its load failed.
    std::string GetError() override;
    const char* GetUrl() override { return m_Url.c_str(); }
    // One "name: value\r\n" line a response header, in name order.
    std::string GetResponseHeaders() override;
    bool HasDownloadedData() override { return IsDownloadingDone(); }
    // Waits for the transfer's end; by then the bundle stream has been given every byte.
    void BlockUntilDone() override;
    int32_t GetType() override { return kWWWTypePlatform; }
    bool IsDownloadingDone() override { return m_Transfer.IsDone(); }

    // The handlers' reports, on the connection's thread.
    void MarkResponseStarted() { m_ResponseStarted.store(true, std::memory_order_release); }
    void SetUploadProgress(float progress) { m_UploadProgress.store(progress, std::memory_order_relaxed); }

private:
    ~iPhoneWWW() override;

    uint64_t GetTotalSize() const;

    std::string m_Url;
    ResponseHeaderMap m_RequestHeaders;
    // Null for a request without a body.
    iPhoneWWWUploadHandler* m_UploadHandler = nullptr;
    iPhoneWWWDownloadBuffer* m_DownloadBuffer;
    // The caller's, only kept.
    Networking::UploadHandler* m_KeptUploadHandler;
    // Written by the transfer under its lock, read through it. The queries a reader may make
    // while it holds the data lock (progress, sizes, done) never take the transfer's lock, which
    // the connection's thread holds while it takes the data lock.
    StatusHelper m_Status;
    ResponseHeaderMap m_ResponseHeaders;
    Networking::ResponseTarget m_ResponseTarget{m_Status, m_ResponseHeaders};
    double m_StartTime;
    std::atomic<float> m_UploadProgress{0.0f};
    std::atomic<bool> m_ResponseStarted{false};
    std::atomic<bool> m_Cancelled{false};
    Networking::WebRequestTransfer m_Transfer;
};
