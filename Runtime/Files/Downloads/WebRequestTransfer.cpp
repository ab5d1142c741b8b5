/*
 * Carries one request from its upload handler's bytes to its download handler's completion. Start
 * copies the body, publishes the handlers and the target, then opens the connection, whose reports
 * arrive through OnResponse, OnData, OnBodySent and OnFinished on another thread. m_Mutex guards
 * the state both threads touch, and m_Done marks the end, set by End, Refuse or Abort. An object
 * serves a single Start, and an Abort beforehand uses it up as well.
 */
#include "Runtime/Files/Downloads/WebRequestTransfer.h"

#include <vector>

#include "Runtime/Files/Downloads/DownloadHandler.h"
#include "Runtime/Files/Downloads/UploadHandler.h"

namespace Networking
{
std::string WebRequestVerb(uint32_t method, const std::string& customMethod)
{
    switch (method)
    {
    case kWebRequestMethodGet: return "GET";
    case kWebRequestMethodPost: return "POST";
    case kWebRequestMethodPut: return "PUT";
    case kWebRequestMethodHead: return "HEAD";
    // An empty custom text is passed on as it is; the connection layer then sends POST with a body
    // and GET without.
    case kWebRequestMethodCustom: return customMethod;
    default: return "unknown";
    }
}

WebRequestTransfer::~WebRequestTransfer()
{
    // No report may run into the handlers once they go.
    if (m_Connection)
        m_Connection->Cancel();
    m_Connection.reset();
    if (m_UploadHandler)
        m_UploadHandler->Release();
    // m_DownloadHandler may be null by now, so the reference taken in Start is dropped through
    // this second pointer.
    if (m_DownloadReference)
        m_DownloadReference->Release();
}

int32_t WebRequestTransfer::Start(const std::string& url, int64_t completionMode, uint32_t method,
                                  const std::string& customMethod, const ResponseHeaderMap* requestHeaders,
                                  UploadHandler* uploadHandler, DownloadHandler* downloadHandler,
                                  ResponseTarget* target, bool wait)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Aborted || m_Started)
            return kWebErrorAborted;
        m_Started = true;
    }
    WebRequest request;
    request.url = url;
    request.method = WebRequestVerb(method, customMethod);
    if (requestHeaders)
        request.headers.insert(requestHeaders->begin(), requestHeaders->end());

    if (uploadHandler)
    {
        uploadHandler->Retain();
        m_UploadHandler = uploadHandler;
        // Read in full here; a body that will not read, or that the connection could not
        // announce (its length is 32-bit), starts nothing.
        const uint64_t size = uploadHandler->GetRemaining();
        // Checked before the buffer is sized: 4294967295 bytes still pass, 4294967296 are refused
        // without allocating.
        if (size > kMaxRequestBodySize)
            return Refuse(kRequestBodyTooLargeError);
        request.body.resize(size_t(size));
        uint64_t got = 0;
        // A read may give less than asked. Ten bytes at three a read arrive as 3, 3, 3 and 1; a
        // read of 0 ends the loop early and the resize below cuts the body to what came.
        while (got < size)
        {
            const uint64_t read = uploadHandler->Read(request.body.data() + got, 1, size - got);
            if (read == kUploadReadFailed)
                return Refuse(kRequestBodyUnreadableError);
            if (read == 0)
                break;
            got += read;
        }
        request.body.resize(size_t(got));
    }
    if (downloadHandler)
        downloadHandler->Retain();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Target = target;
        m_DownloadHandler = downloadHandler;
        m_DownloadReference = downloadHandler;
        // Pending implies a non-null m_DownloadHandler, which End relies on when it calls
        // CompleteContent. Code that clears the handler must clear this flag with it, as Abort and
        // OnData do.
        m_CompletionPending = completionMode == kCompleteContentOnFinish && downloadHandler;
    }
    // Opened only after the target and handlers are set, and without m_Mutex held, because reports
    // may arrive on the connection's thread before this call returns.
    m_Connection = OpenWebConnection(request, *this);
    if (!m_Connection)
        End(kNoConnectionLayerError);
    else if (wait)
        Wait();
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ErrorCode;
}

int32_t WebRequestTransfer::Refuse(const char* error)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ErrorText = error;
    m_ErrorCode = kWebErrorAborted;
    m_Done.store(true, std::memory_order_release);
    return kWebErrorAborted;
}

bool WebRequestTransfer::Abort()
{
    // Once Cancel returned no report runs; an aborted transfer never completes its handler.
    Cancel();
    // The lock is taken only after Cancel: a report still running may be waiting for m_Mutex, and
    // Cancel does not return until that report is over.
    DownloadHandler* handler = nullptr;
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Read before m_Done is set below, so a second Abort answers false.
        stopped = !m_Done.load(std::memory_order_relaxed);
        m_Aborted = true;
        m_ErrorCode = kWebErrorAborted;
        m_CompletionPending = false;
        handler = m_DownloadHandler;
        m_DownloadHandler = nullptr;
        m_Done.store(true, std::memory_order_release);
    }
    if (handler)
        handler->OnAbort();
    m_Ended.notify_all();
    return stopped;
}

void WebRequestTransfer::Cancel()
{
    if (m_Connection)
        m_Connection->Cancel();
}

void WebRequestTransfer::Wait()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    // The predicate lets a Wait after the end return at once and ignores spurious wakeups.
    m_Ended.wait(lock, [this] { return m_Done.load(std::memory_order_relaxed); });
}

// Without the lock: an owner may ask while it holds a lock its handler takes under the transfer's.
bool WebRequestTransfer::IsDone() const
{
    // Acquire pairs with the release stores of m_Done: a caller that sees true also sees what was
    // written before it.
    return m_Done.load(std::memory_order_acquire);
}

std::string WebRequestTransfer::GetErrorText() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ErrorText;
}

int32_t WebRequestTransfer::GetErrorCode() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ErrorCode;
}

std::string WebRequestTransfer::GetResponseHeaderText() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ResponseHeaderText;
}

void WebRequestTransfer::OnResponse(int64_t status, const std::string& headerText, int64_t contentLength)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Aborted)
        return;
    m_ResponseHeaderText = headerText;
    if (m_Target)
    {
        ParseResponseHeaders(headerText.c_str(), m_Target->headers);
        m_Target->status.Set(status);
    }
    // An unknown length, -1, is kept as 0, so the cast to unsigned below and in OnData cannot turn
    // it into a huge size.
    m_ContentLength = contentLength > 0 ? contentLength : 0;
    if (m_DownloadHandler && m_ContentLength > 0)
        m_DownloadHandler->ReceiveContentLength(uint64_t(m_ContentLength));
}

void WebRequestTransfer::OnData(const void* bytes, size_t size)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // The body of a redirect is not the answer.
    if (m_Aborted || (m_Target && m_Target->status.IsRedirect()) || !m_DownloadHandler)
        return;
    m_DownloadHandler->ReceiveContentLength(uint64_t(m_ContentLength));
    if (m_DownloadHandler->ReceiveData(bytes, size) == size)
        return;
    // The handler could not hold the block: the body it has is not the answer, so it is neither
    // fed nor completed any more and the transfer ends in error instead of success.
    m_ErrorText = kResponseBodyNotHeldError;
    // The first error code stays. A later OnFinished with an empty text leaves this error in
    // place, so the transfer does not turn into a success.
    if (m_ErrorCode == 0)
        m_ErrorCode = 2;
    m_CompletionPending = false;
    m_DownloadHandler = nullptr;
}

void WebRequestTransfer::OnBodySent(int64_t totalWritten, int64_t)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A negative total would become a huge number in the unsigned cast.
    if (!m_Aborted && m_UploadHandler && totalWritten >= 0)
        m_UploadHandler->OnBytesSent(uint64_t(totalWritten));
}

void WebRequestTransfer::OnFinished(const std::string& error)
{
    End(error);
}

void WebRequestTransfer::End(const std::string& error)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // A second finish, or one after Abort, stops here, so the handler is completed at most
        // once.
        if (m_Done.load(std::memory_order_relaxed))
            return;
        if (!error.empty())
        {
            m_ErrorText = error;
            // The layer reports failures as text; their finer kinds do not come through it.
            if (m_ErrorCode == 0)
                m_ErrorCode = 2;
        }
        // Runs before m_Done is set, so whoever sees the transfer done finds the handler
        // completed. The lock is held during CompleteContent, so a handler must not call the
        // locking getters from there; IsDone takes no lock.
        if (m_CompletionPending)
        {
            m_CompletionPending = false;
            m_DownloadHandler->CompleteContent();
        }
        m_DownloadHandler = nullptr;
        m_Done.store(true, std::memory_order_release);
    }
    m_Ended.notify_all();
}
} // namespace Networking
