#pragma once
// The shell's HTTP and file transfers for the engine's downloads: one connection delegate per
// transfer, run on a worker of one of two operation queues (web and file), reporting into the
// engine's web transport (`Runtime/Files/Downloads/WebTransport.h`) on that worker thread. The
// six ShellWWW… functions are what the engine side calls; `InstallShellWebConnections` makes
// them the connection layer of every download.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Host/Http/OperationQueue.h"
#include "Host/Http/URLConnection.h"

struct WebTransport;

using WWWHeaderDictionary = std::map<std::string, std::string>;

class KolviWWWConnectionDelegate : public http::URLConnectionDelegate,
                                   public std::enable_shared_from_this<KolviWWWConnectionDelegate>
{
public:
    // The class named by the delegate class setting, made for the address (UTF-8).
    static std::shared_ptr<KolviWWWConnectionDelegate> NewDelegateWithCStringURL(const char* url, WebTransport* udata);
    // A request from the provider named by the provider class setting.
    static std::unique_ptr<http::URLRequest> NewRequestForHTTPMethod(const std::string& method, const std::string& url,
                                                                     const WWWHeaderDictionary* headers);

    KolviWWWConnectionDelegate() = default;
    // Stores the address without its user and password (which it keeps for a challenge).
    void InitWithURL(const std::string& url, WebTransport* udata);
    // The address rebuilt from scheme, host, port, path and fragment; user and password stored.
    std::string ExtractUserPassFromUrl(const std::string& url);

    // The queue operation's work, on the worker thread.
    void RunTransfer();
    // Ends the transfer: the request and the condition go, waiters wake.
    void EndTransfer();
    void Cleanup();
    bool IsDone();
    void Wait();
    void Abort();
    // A subclass answers a challenge itself by returning true.
    virtual bool HandleAuthenticationChallenge(http::URLConnection&, const http::AuthenticationChallenge&,
                                               http::ChallengeAnswer&)
    {
        return false;
    }

    std::optional<http::URLRequest> WillSendRequest(http::URLConnection& connection, const http::URLRequest& request,
                                                    const http::URLResponse& redirectResponse) override;
    http::ChallengeAnswer WillSendRequestForAuthenticationChallenge(
        http::URLConnection& connection, const http::AuthenticationChallenge& challenge) override;
    void DidReceiveResponse(http::URLConnection& connection, const http::URLResponse& response) override;
    void DidReceiveData(http::URLConnection& connection, const uint8_t* bytes, size_t length) override;
    void DidSendBodyData(http::URLConnection&, int64_t, int64_t totalWritten, int64_t totalExpected) override;
    void DidFailWithError(http::URLConnection&, const http::URLError& error) override;
    void DidFinishLoading(http::URLConnection&) override;

    WebTransport* udata = nullptr;
    // Present until the transfer ends.
    std::unique_ptr<http::URLRequest> request;
    std::shared_ptr<http::URLConnection> connection;
    std::string url;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> responseHeader;
    int64_t status = 0;
    uint64_t estimatedLength = 0;
    int32_t retryCount = 0;
    std::atomic<bool> shouldAbort{false};
    bool manuallyHandleRedirect = false;
    struct Condition
    {
        std::mutex mutex;
        std::condition_variable signal;
        bool ended = false;
    };
    std::shared_ptr<Condition> condition;
    // Keeps what udata points at alive while this delegate may still call into it.
    std::shared_ptr<void> udataKeeper;
    // The caller's reference, from ShellWWWCreateConnection to ShellWWWDestroyConnection.
    std::shared_ptr<KolviWWWConnectionDelegate> callerReference;

private:
    void HandleResponse(http::URLConnection& connection, const http::URLResponse& response);
    // Guards request, connection and condition, which the engine's threads and the worker share.
    std::mutex m_Mutex;
};

using WWWDelegateFactory = std::function<std::shared_ptr<KolviWWWConnectionDelegate>()>;
using WWWRequestProvider = std::function<std::unique_ptr<http::URLRequest>(
    const std::string& method, const std::string& url, const WWWHeaderDictionary* headers)>;
// Delegate classes and request providers by class name; the shell's own are registered first.
void RegisterWWWDelegateClass(const std::string& name, WWWDelegateFactory factory);
void RegisterWWWRequestProvider(const std::string& name, WWWRequestProvider provider);
// The settings read on every creation.
extern const char* g_WWWDelegateClassName;
extern const char* g_WWWRequestProviderClassName;

KolviWWWConnectionDelegate* ShellWWWCreateConnection(WebTransport* transport, const char* method,
                                                     const WWWHeaderDictionary* headers, const char* url);
void ShellWWWStartConnection(KolviWWWConnectionDelegate* delegate, const void* body, uint32_t length, bool wait);
bool ShellWWWIsConnectionDone(KolviWWWConnectionDelegate* delegate);
void ShellWWWWaitForConnection(KolviWWWConnectionDelegate* delegate);
void ShellWWWAbortConnection(KolviWWWConnectionDelegate* delegate);
void ShellWWWDestroyConnection(KolviWWWConnectionDelegate* delegate);

// The two queues, made at the first start and kept for the process's life.
http::OperationQueue& ShellWWWWebQueue();
http::OperationQueue& ShellWWWFileQueue();

// Makes the shell's connections the connection layer of the engine's downloads.
void InstallShellWebConnections();
