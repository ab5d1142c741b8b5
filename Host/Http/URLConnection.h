#pragma once
// One URL transfer and the delegate that hears about it. The bytes move on the transfer
// engine's thread (one libcurl multi handle for the process); every delegate call runs on the
// thread that runs the connection (`Run`), normally a worker of an operation queue, which
// stays with the transfer until it ends. Redirects and authentication challenges are put to
// the delegate; server trust is always evaluated by the TLS library (peer and host name
// verified), and a certificate it does not trust fails the transfer.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "Host/Http/URLRequest.h"

namespace http
{
class URLConnection;
struct Transfer;

struct AuthenticationChallenge
{
    // "Basic" or whatever scheme the server's first challenge names.
    std::string authenticationMethod;
    std::string realm;
    // Challenges of this transfer answered before this one.
    int previousFailureCount = 0;
    URLResponse failureResponse;
};

enum class ChallengeDisposition
{
    UseCredential,
    // Go on without a credential: the challenging response is delivered as it is.
    PerformDefaultHandling,
    // Fails the transfer with kURLErrorUserCancelledAuthentication.
    Cancel,
};

struct ChallengeAnswer
{
    ChallengeAnswer() = default;
    ChallengeAnswer(ChallengeDisposition answer, std::string answerUser = {}, std::string answerPassword = {})
        : disposition(answer), user(std::move(answerUser)), password(std::move(answerPassword))
    {
    }

    ChallengeDisposition disposition = ChallengeDisposition::PerformDefaultHandling;
    std::string user;
    std::string password;
};

class URLConnectionDelegate
{
public:
    virtual ~URLConnectionDelegate() = default;
    // A redirect: the request to send instead, or none to take the redirect response as the
    // final one.
    virtual std::optional<URLRequest> WillSendRequest(URLConnection&, const URLRequest& request,
                                                      const URLResponse& redirectResponse)
    {
        (void)redirectResponse;
        return request;
    }
    virtual ChallengeAnswer WillSendRequestForAuthenticationChallenge(URLConnection&, const AuthenticationChallenge&)
    {
        return {};
    }
    virtual void DidReceiveResponse(URLConnection&, const URLResponse&) {}
    virtual void DidReceiveData(URLConnection&, const uint8_t* bytes, size_t length)
    {
        (void)bytes;
        (void)length;
    }
    virtual void DidSendBodyData(URLConnection&, int64_t bytesWritten, int64_t totalBytesWritten,
                                 int64_t totalBytesExpectedToWrite)
    {
        (void)bytesWritten;
        (void)totalBytesWritten;
        (void)totalBytesExpectedToWrite;
    }
    // The end of a failed transfer; no other call follows.
    virtual void DidFailWithError(URLConnection&, const URLError&) {}
    // The end of a transfer that delivered its whole response.
    virtual void DidFinishLoading(URLConnection&) {}
};

class URLConnection
{
public:
    // The connection keeps the delegate while it lives.
    URLConnection(URLRequest request, std::shared_ptr<URLConnectionDelegate> delegate);
    ~URLConnection();
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    // Starts the transfer and delivers its delegate calls on the calling thread until it
    // finished, failed or was cancelled.
    void Run();
    // The same in steps, for a caller that pulls the transfer: Begin starts it, and each
    // DeliverNext waits for the next delegate call and makes it on the calling thread, false
    // once the transfer has ended and no call follows. The request's time limits are kept here:
    // past one, the transfer is cancelled and the delegate's last call is DidFailWithError with
    // kURLErrorTimedOut (Run keeps them the same way).
    void Begin();
    bool DeliverNext();
    // From any thread, also from inside a delegate call: stops the transfer; no delegate call
    // begins afterwards, and Run returns.
    void Cancel();
    bool IsCancelled() const;
    const URLRequest& GetCurrentRequest() const { return m_Request; }
    // The most response bytes the connection held at once: body pieces waiting for the delegate,
    // or the body of a redirect or challenge waiting for its decision.
    size_t GetPeakHeldBytes() const;

    // Runs a transfer on the calling thread and answers its body, or none when it failed
    // (the error then says why). Redirects are followed; challenges get the default handling.
    static std::optional<std::vector<uint8_t>> SendSynchronousRequest(const URLRequest& request,
                                                                      std::optional<URLResponse>& response,
                                                                      std::optional<URLError>& error);

private:
    // What the connection does after a response it held back (a redirect or a challenge).
    enum class HeldResponseOutcome
    {
        Restarted,
        Delivered,
        Ended,
    };
    HeldResponseOutcome HandleHeldResponse(const URLResponse& response, std::vector<uint8_t>& body);
    void Fail(int64_t code, const std::string& description);
    void Start();
    // When the current wait for the transfer runs out of time; none without a limit.
    std::optional<std::chrono::steady_clock::time_point> Deadline() const;

    URLRequest m_Request;
    std::shared_ptr<URLConnectionDelegate> m_Delegate;
    std::shared_ptr<Transfer> m_Transfer;
    int m_Redirects = 0;
    int m_Challenges = 0;
    bool m_Ended = false;
    bool m_HeadDelivered = false;
    std::chrono::steady_clock::time_point m_Began;
    std::chrono::steady_clock::time_point m_LastProgress;
};
} // namespace http
