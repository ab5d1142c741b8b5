#include "Runtime/Files/Downloads/iPhoneWWW.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Services/DownloadTimeEstimate.h"
#include "Runtime/Core/Services/StreamedBundleDownload.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Files/Downloads/DownloadHandlerBuffer.h"
#include "Runtime/Files/Downloads/UploadHandler.h"

namespace
{
constexpr const char* kOutOfMemoryError = "Not enough memory for the downloaded data.";
}

iPhoneWWW::iPhoneWWW(const char* url, const void* uploadData, size_t uploadLength, const WebHeaders& headers,
                     int32_t cacheFlag, const Hash128& version, uint32_t crc,
                     Networking::UploadHandler* uploadHandler)
    : WWW(cacheFlag, version, crc),
      m_Url(url),
      m_UploadHandler(uploadHandler),
      m_Data(kMemWebRequest),
      m_StartTime(GetTimeSinceStartup())
{
    m_Request.url = m_Url;
    if (uploadData && uploadLength > 0)
    {
        const uint8_t* upload = static_cast<const uint8_t*>(uploadData);
        m_Request.body.assign(upload, upload + uploadLength);
    }
    m_Request.headers = headers;
}

iPhoneWWW::~iPhoneWWW()
{
    // No callback may run into the buffer once it goes.
    if (m_Connection)
        m_Connection->Cancel();
    if (m_UploadHandler)
        m_UploadHandler->Release();
}

void iPhoneWWW::Start()
{
    m_Connection = OpenWebConnection(m_Request, *this);
    if (!m_Connection)
        Finish(kNoConnectionLayerError);
}

// The status reaches the download through the transport's own record.
void iPhoneWWW::OnResponse(int64_t, const std::string& headerText, int64_t contentLength)
{
    SetResponseHeaders(headerText);
    if (contentLength > 0 && uint64_t(contentLength) <= Networking::kMaxReservedContentLength)
    {
        MutexLock lock(m_DataMutex);
        // Never shrinks; without the memory the buffer grows as the data arrives.
        if (size_t(contentLength) > m_Data.capacity())
            m_Data.reserve(size_t(contentLength));
    }
    m_ContentLength.store(contentLength, std::memory_order_relaxed);
    m_ResponseStarted.store(true, std::memory_order_release);
}

void iPhoneWWW::OnData(const void* bytes, size_t size)
{
    {
        MutexLock lock(m_DataMutex);
        if (!m_TransferError.empty())
            return;
        const size_t needed = m_Data.size() + size;
        if (needed > m_Data.capacity() && !m_Data.reserve(std::max(needed, m_Data.capacity() * 2)))
        {
            // Kept until the end, which reports it in place of the connection's answer.
            m_TransferError = kOutOfMemoryError;
            return;
        }
        const size_t start = m_Data.size();
        m_Data.resize_uninitialized(needed);
        std::memcpy(m_Data.data() + start, bytes, size);
        m_Received.store(needed, std::memory_order_release);
    }
    FeedBundleStream(false);
}

void iPhoneWWW::OnBodySent(int64_t totalWritten, int64_t)
{
    if (!m_Request.body.empty())
        m_UploadProgress.store(float(totalWritten) / float(m_Request.body.size()), std::memory_order_relaxed);
}

void iPhoneWWW::OnFinished(const std::string& error)
{
    Finish(error);
}

void iPhoneWWW::Finish(const std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(m_FinishMutex);
        if (m_FinishRecorded)
            return;
        m_FinishRecorded = true;
    }
    {
        MutexLock lock(m_DataMutex);
        if (m_TransferError.empty())
            m_TransferError = error;
    }
    FeedBundleStream(true);
    {
        std::lock_guard<std::mutex> lock(m_FinishMutex);
        m_Finished.store(true, std::memory_order_release);
    }
    m_FinishedCondition.notify_all();
}

void iPhoneWWW::Cancel()
{
    if (m_Connection)
        m_Connection->Cancel();
    Finish(kDownloadCancelledError);
}

void iPhoneWWW::BlockUntilDone()
{
    std::unique_lock<std::mutex> lock(m_FinishMutex);
    m_FinishedCondition.wait(lock, [this] { return m_Finished.load(std::memory_order_acquire); });
}

const uint8_t* iPhoneWWW::GetData()
{
    return GetPartialData();
}

const uint8_t* iPhoneWWW::GetPartialData()
{
    MutexLock lock(m_DataMutex);
    return m_Data.data();
}

size_t iPhoneWWW::GetSize()
{
    return GetPartialSize();
}

size_t iPhoneWWW::GetPartialSize()
{
    return size_t(m_Received.load(std::memory_order_acquire));
}

void iPhoneWWW::LockPartialData()
{
    m_DataMutex.Lock();
}

void iPhoneWWW::UnlockPartialData()
{
    m_DataMutex.Unlock();
}

uint64_t iPhoneWWW::GetTotalSize() const
{
    const int64_t announced = m_ContentLength.load(std::memory_order_relaxed);
    return announced >= 0 ? uint64_t(announced) : GetExpectedBundleSize();
}

float iPhoneWWW::GetProgress()
{
    if (IsDownloadingDone())
        return 1.0f;
    const uint64_t total = GetTotalSize();
    if (total == 0)
        return 0.0f;
    return float(std::min(1.0, double(m_Received.load(std::memory_order_acquire)) / double(total)));
}

float iPhoneWWW::GetUploadProgress()
{
    if (m_Request.body.empty() || m_ResponseStarted.load(std::memory_order_acquire) || IsDownloadingDone())
        return 1.0f;
    return m_UploadProgress.load(std::memory_order_relaxed);
}

double iPhoneWWW::GetETA()
{
    const uint64_t total = GetTotalSize();
    if (IsDownloadingDone() || total == 0)
        return 0.0;
    const uint64_t received = m_Received.load(std::memory_order_acquire);
    return EstimateRemainingSeconds(int32_t(std::min<uint64_t>(received, INT32_MAX)),
                                    int32_t(std::min<uint64_t>(total, INT32_MAX)), m_StartTime, GetTimeSinceStartup())
        .remainingSeconds;
}

std::string iPhoneWWW::GetError()
{
    if (IsDownloadingDone())
    {
        MutexLock lock(m_DataMutex);
        if (!m_TransferError.empty())
            return m_TransferError;
    }
    // A failed bundle load ends the download at once, before its transfer does.
    StreamedBundleDownload* stream = GetBundleStream();
    return stream && stream->IsFailed() ? stream->GetErrorText() : std::string();
}
