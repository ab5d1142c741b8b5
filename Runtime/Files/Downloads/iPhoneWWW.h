#pragma once
// The platform download: a transfer through the installed connection layer into a growing
// buffer. The connection's thread appends each chunk under the buffer's lock and feeds the
// bundle stream; the main thread reads progress and, once the transfer ended, the data.
#include <condition_variable>
#include <memory>
#include <mutex>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Files/Downloads/WWW.h"

class iPhoneWWW final : public WWW, private WebConnectionListener
{
public:
    // Takes a copy of the upload bytes (none for a length of 0) and of the headers, and the
    // upload handler's reference (null for none), released when the download is destroyed;
    // Start opens the connection.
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
    // Stops the transfer and ends it with kDownloadCancelledError.
    void Cancel() override;
    float GetProgress() override;
    float GetUploadProgress() override;
    // The transfer's error, else the bundle stream's when its load failed.
    std::string GetError() override;
    const char* GetUrl() override { return m_Url.c_str(); }
    bool HasDownloadedData() override { return IsDownloadingDone(); }
    // Waits for the transfer's end; by then the bundle stream has been given every byte.
    void BlockUntilDone() override;
    int32_t GetType() override { return kWWWTypePlatform; }
    bool IsDownloadingDone() override { return m_Finished.load(std::memory_order_acquire); }

private:
    ~iPhoneWWW() override;

    void OnResponse(int64_t status, const std::string& headerText, int64_t contentLength) override;
    void OnData(const void* bytes, size_t size) override;
    void OnBodySent(int64_t totalWritten, int64_t totalExpected) override;
    void OnFinished(const std::string& error) override;
    // Records the end once: the error, the last feed of the bundle stream, then the flag.
    void Finish(const std::string& error);
    // The announced length, else the bundle stream's expected size, 0 when unknown.
    uint64_t GetTotalSize() const;

    std::string m_Url;
    WebRequest m_Request;
    std::unique_ptr<WebConnection> m_Connection;
    Networking::UploadHandler* m_UploadHandler;
    // Recursive: the bundle stream's feed locks the data again on the connection's thread.
    Mutex m_DataMutex;
    dynamic_array<uint8_t> m_Data;
    std::atomic<uint64_t> m_Received{0};
    std::atomic<int64_t> m_ContentLength{-1};
    std::atomic<bool> m_ResponseStarted{false};
    std::atomic<float> m_UploadProgress{0.0f};
    double m_StartTime;
    std::string m_TransferError;
    std::mutex m_FinishMutex;
    std::condition_variable m_FinishedCondition;
    bool m_FinishRecorded = false;
    std::atomic<bool> m_Finished{false};
};
