#pragma once
// One engine HTTP request carried by handlers: its body read from an upload handler, its
// response status and headers written to the owner's target, its body given to a download
// handler. Start, Abort, Wait and the destructor run on the owner's (main) thread; the
// connection layer reports on its own thread. The shell's side of the bridge is the web
// transport (WebTransport.h).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "Runtime/Files/Downloads/WebConnection.h"
#include "Runtime/Files/Downloads/WebTransport.h"

namespace Networking
{
class DownloadHandler;
class UploadHandler;

// The status and header map a request's owner keeps for its response.
struct ResponseTarget
{
    StatusHelper& status;
    ResponseHeaderMap& headers;
};

enum WebRequestMethod : uint32_t
{
    kWebRequestMethodGet = 0,
    kWebRequestMethodPost = 1,
    kWebRequestMethodPut = 2,
    kWebRequestMethodHead = 3,
    kWebRequestMethodCustom = 4,
};

// The verb of a method index; the custom text for kWebRequestMethodCustom, "unknown" past it.
std::string WebRequestVerb(uint32_t method, const std::string& customMethod);

// The connection announces a body's length in 32 bits.
constexpr uint64_t kMaxRequestBodySize = UINT32_MAX;
constexpr const char* kRequestBodyTooLargeError = "The request body is too large to send.";
constexpr const char* kRequestBodyUnreadableError = "The request body could not be read.";
constexpr const char* kResponseBodyNotHeldError = "The response body could not be held.";

// The completion mode under which the end of the transfer completes the download handler.
constexpr int64_t kCompleteContentOnFinish = -1;

class WebRequestTransfer final : private WebConnectionListener
{
public:
    WebRequestTransfer() = default;
    // Cancels a running transfer and drops the references to the handlers.
    ~WebRequestTransfer();
    WebRequestTransfer(const WebRequestTransfer&) = delete;
    WebRequestTransfer& operator=(const WebRequestTransfer&) = delete;

    // Reads the whole body from the upload handler and opens the connection; with wait, returns
    // when the transfer has ended. The handlers are retained; the target must outlive the
    // transfer. Answers the request error number: kWebErrorAborted after Abort or when the body
    // cannot be read (nothing is opened then), else the error recorded so far.
    int32_t Start(const std::string& url, int64_t completionMode, uint32_t method, const std::string& customMethod,
                  const ResponseHeaderMap* requestHeaders, UploadHandler* uploadHandler,
                  DownloadHandler* downloadHandler, ResponseTarget* target, bool wait);
    // Stops the transfer for good: no report reaches the handlers afterwards; error 17. True when
    // it stopped a transfer that had not ended yet.
    bool Abort();
    // Stops the connection without marking the transfer aborted; its owner does so before it
    // lets its handlers go.
    void Cancel();
    void Wait();
    bool IsDone() const;
    std::string GetErrorText() const;
    int32_t GetErrorCode() const;
    // The response's header text as the connection reported it (its status line and every
    // header as they came: what the platform download has always handed its readers), read under
    // the lock the connection's reports write it under; empty before the response.
    std::string GetResponseHeaderText() const;

private:
    void OnResponse(int64_t status, const std::string& headerText, int64_t contentLength) override;
    void OnData(const void* bytes, size_t size) override;
    void OnBodySent(int64_t totalWritten, int64_t totalExpected) override;
    void OnFinished(const std::string& error) override;
    // Ends a request that never opened: the error text, error 17, done.
    int32_t Refuse(const char* error);
    // Completes the download handler when pending and lets it go; wakes the waiters.
    void End(const std::string& error);

    std::unique_ptr<WebConnection> m_Connection;
    UploadHandler* m_UploadHandler = nullptr;
    ResponseTarget* m_Target = nullptr;
    // Guards everything below, shared by the owner's thread and the connection's.
    mutable std::mutex m_Mutex;
    std::condition_variable m_Ended;
    // Where data go until the end; the reference itself is dropped by the destructor.
    DownloadHandler* m_DownloadHandler = nullptr;
    DownloadHandler* m_DownloadReference = nullptr;
    int64_t m_ContentLength = 0;
    std::string m_ErrorText;
    std::string m_ResponseHeaderText;
    int32_t m_ErrorCode = 0;
    bool m_Aborted = false;
    bool m_CompletionPending = false;
    bool m_Started = false;
    // Written under the lock, read without it too.
    std::atomic<bool> m_Done{false};
};
} // namespace Networking
