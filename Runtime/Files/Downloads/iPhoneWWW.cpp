#include "Runtime/Files/Downloads/iPhoneWWW.h"

#include <algorithm>

#include "Runtime/Core/Services/DownloadTimeEstimate.h"
#include "Runtime/Core/Services/StreamedBundleDownload.h"
#include "Runtime/Core/Threads/MachineClock.h"

iPhoneWWWUploadHandler::iPhoneWWWUploadHandler(iPhoneWWW& owner, const void* bytes, uint64_t length)
    : UploadHandlerRaw(bytes, length), m_Owner(owner)
{
}

void iPhoneWWWUploadHandler::OnBytesSent(uint64_t totalSent)
{
    if (GetSize() > 0)
        m_Owner.SetUploadProgress(float(totalSent) / float(GetSize()));
}

iPhoneWWWDownloadBuffer::iPhoneWWWDownloadBuffer(iPhoneWWW& owner) : m_Owner(owner) {}

uint64_t iPhoneWWWDownloadBuffer::ReceiveData(const void* bytes, uint64_t length)
{
    m_Owner.MarkResponseStarted();
    uint64_t taken = 0;
    {
        MutexLock lock(m_DataMutex);
        taken = DownloadHandlerBuffer::ReceiveData(bytes, length);
    }
    // A block the buffer could not hold ends the transfer's feeding; the bundle stream ends with it
    // rather than waiting for bytes that will not come.
    m_Owner.FeedBundleStream(taken != length);
    return taken;
}

void iPhoneWWWDownloadBuffer::ReceiveContentLength(uint64_t length)
{
    // An announced length comes with the response's head.
    if (length > 0)
        m_Owner.MarkResponseStarted();
    if (length == 0)
        length = uint32_t(m_Owner.GetExpectedBundleSize());
    if (length == 0)
        return;
    m_ExpectedLength.store(length, std::memory_order_relaxed);
    MutexLock lock(m_DataMutex);
    DownloadHandlerBuffer::ReceiveContentLength(length);
}

void iPhoneWWWDownloadBuffer::CompleteContent()
{
    m_Owner.FeedBundleStream(true);
    DownloadHandlerBuffer::CompleteContent();
}

void iPhoneWWWDownloadBuffer::OnAbort()
{
    m_Owner.FeedBundleStream(true);
}

iPhoneWWW::iPhoneWWW(const char* url, const void* uploadData, size_t uploadLength, const WebHeaders& headers,
                     int32_t cacheFlag, const Hash128& version, uint32_t crc,
                     Networking::UploadHandler* uploadHandler)
    : WWW(cacheFlag, version, crc),
      m_Url(url),
      m_RequestHeaders(headers.begin(), headers.end()),
      m_DownloadBuffer(Networking::NewDownloadHandler<iPhoneWWWDownloadBuffer>(*this)),
      m_KeptUploadHandler(uploadHandler),
      m_StartTime(GetTimeSinceStartup())
{
    if (uploadData && uploadLength > 0)
        m_UploadHandler = Networking::NewUploadHandler<iPhoneWWWUploadHandler>(*this, uploadData, uploadLength);
}

iPhoneWWW::~iPhoneWWW()
{
    // No report may reach the handlers once this goes.
    m_Transfer.Cancel();
    if (m_UploadHandler)
        m_UploadHandler->Release();
    m_DownloadBuffer->Release();
    if (m_KeptUploadHandler)
        m_KeptUploadHandler->Release();
}

void iPhoneWWW::Start()
{
    // A start that fails leaves its error in the transfer, which has ended then.
    m_Transfer.Start(m_Url, Networking::kCompleteContentOnFinish,
                     m_UploadHandler ? Networking::kWebRequestMethodPost : Networking::kWebRequestMethodGet,
                     std::string(), &m_RequestHeaders, m_UploadHandler, m_DownloadBuffer, &m_ResponseTarget, false);
}

void iPhoneWWW::Cancel()
{
    if (m_Transfer.Abort())
        m_Cancelled.store(true, std::memory_order_release);
}

void iPhoneWWW::BlockUntilDone()
{
    m_Transfer.Wait();
}

const uint8_t* iPhoneWWW::GetData()
{
    return GetPartialData();
}

// Stays in place while the caller holds LockPartialData, and once the transfer ended.
const uint8_t* iPhoneWWW::GetPartialData()
{
    return m_DownloadBuffer->GetData();
}

size_t iPhoneWWW::GetSize()
{
    return GetPartialSize();
}

size_t iPhoneWWW::GetPartialSize()
{
    return size_t(m_DownloadBuffer->GetDataLength());
}

void iPhoneWWW::LockPartialData()
{
    m_DownloadBuffer->LockData();
}

void iPhoneWWW::UnlockPartialData()
{
    m_DownloadBuffer->UnlockData();
}

uint64_t iPhoneWWW::GetTotalSize() const
{
    const uint64_t expected = m_DownloadBuffer->GetExpectedLength();
    return expected > 0 ? expected : GetExpectedBundleSize();
}

float iPhoneWWW::GetProgress()
{
    if (IsDownloadingDone())
        return 1.0f;
    const uint64_t total = GetTotalSize();
    if (total == 0)
        return 0.0f;
    return float(std::min(1.0, double(m_DownloadBuffer->GetReceived()) / double(total)));
}

float iPhoneWWW::GetUploadProgress()
{
    if (!m_UploadHandler || m_ResponseStarted.load(std::memory_order_acquire) || IsDownloadingDone())
        return 1.0f;
    return m_UploadProgress.load(std::memory_order_relaxed);
}

double iPhoneWWW::GetETA()
{
    const uint64_t total = GetTotalSize();
    if (IsDownloadingDone() || total == 0)
        return 0.0;
    const uint64_t received = m_DownloadBuffer->GetReceived();
    return EstimateRemainingSeconds(int32_t(std::min<uint64_t>(received, INT32_MAX)),
                                    int32_t(std::min<uint64_t>(total, INT32_MAX)), m_StartTime, GetTimeSinceStartup())
        .remainingSeconds;
}

std::string iPhoneWWW::GetError()
{
    if (IsDownloadingDone())
    {
        if (m_Cancelled.load(std::memory_order_acquire))
            return kDownloadCancelledError;
        std::string error = m_Transfer.GetErrorText();
        if (!error.empty())
            return error;
    }
    // A failed bundle load ends the download at once, before its transfer does.
    StreamedBundleDownload* stream = GetBundleStream();
    return stream && stream->IsFailed() ? stream->GetErrorText() : std::string();
}

std::string iPhoneWWW::GetResponseHeaders()
{
    return m_Transfer.GetResponseHeaderText();
}
