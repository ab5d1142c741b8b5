#include "Classes/Kolvi/WWWConnection.h"

#include <strings.h>

#include <cstdio>

#include "Classes/ShellAssert.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Files/Downloads/WebTransport.h"

const char* g_WWWDelegateClassName = "KolviWWWConnectionDelegate";
const char* g_WWWRequestProviderClassName = "KolviWWWRequestDefaultProvider";

namespace
{
constexpr const char* kPlainHttpWarning =
    "You are using download over http. Currently kolvi adds NSAllowsArbitraryLoads to Info.plist to simplify "
    "transition, but it will be removed soon. Please consider updating to https.";

std::unique_ptr<http::URLRequest> DefaultRequest(const std::string& method, const std::string& url,
                                                 const WWWHeaderDictionary* headers)
{
    auto request = std::make_unique<http::URLRequest>(url);
    request->method = method;
    if (headers)
        for (const auto& [name, value] : *headers)
            request->SetValueForHeaderField(value, name);
    return request;
}

struct ClassTables
{
    std::mutex mutex;
    std::map<std::string, WWWDelegateFactory> delegates{
        {"KolviWWWConnectionDelegate", [] { return std::make_shared<KolviWWWConnectionDelegate>(); }}};
    std::map<std::string, WWWRequestProvider> providers{{"KolviWWWRequestDefaultProvider", DefaultRequest}};
};

ClassTables& Tables()
{
    static ClassTables tables;
    return tables;
}

// The transport and the keeper that lives as long as the delegate may call into it.
class ShellWebConnection : public WebConnection
{
public:
    ShellWebConnection(const WebRequest& webRequest, WebConnectionListener& listener)
        : m_Transport(std::make_shared<WebTransport>(listener))
    {
        const char* method = !webRequest.method.empty() ? webRequest.method.c_str()
                             : webRequest.body.empty()    ? "GET"
                                                          : "POST";
        m_Delegate = ShellWWWCreateConnection(m_Transport.get(), method, &webRequest.headers, webRequest.url.c_str());
        m_Delegate->udataKeeper = m_Transport;
        m_Transport->shellConnection = m_Delegate;
        ShellWWWStartConnection(m_Delegate, webRequest.body.data(), uint32_t(webRequest.body.size()), false);
    }
    ~ShellWebConnection() override
    {
        Cancel();
        ShellWWWDestroyConnection(m_Delegate);
    }
    void Cancel() override
    {
        WebTransportMarkAborted(m_Transport.get());
        ShellWWWAbortConnection(m_Delegate);
    }

private:
    std::shared_ptr<WebTransport> m_Transport;
    KolviWWWConnectionDelegate* m_Delegate = nullptr;
};
} // namespace

void RegisterWWWDelegateClass(const std::string& name, WWWDelegateFactory factory)
{
    std::lock_guard<std::mutex> lock(Tables().mutex);
    Tables().delegates[name] = std::move(factory);
}

void RegisterWWWRequestProvider(const std::string& name, WWWRequestProvider provider)
{
    std::lock_guard<std::mutex> lock(Tables().mutex);
    Tables().providers[name] = std::move(provider);
}

std::shared_ptr<KolviWWWConnectionDelegate> KolviWWWConnectionDelegate::NewDelegateWithCStringURL(const char* url,
                                                                                                  WebTransport* udata)
{
    WWWDelegateFactory factory;
    {
        std::lock_guard<std::mutex> lock(Tables().mutex);
        auto found = Tables().delegates.find(g_WWWDelegateClassName);
        if (found != Tables().delegates.end())
            factory = found->second;
    }
    SHELL_ASSERT(factory, "+[KolviWWWConnectionDelegate newDelegateWithURL:udata:]",
                 "You MUST subclass KolviWWWConnectionDelegate");
    std::shared_ptr<KolviWWWConnectionDelegate> delegate =
        factory ? factory() : std::make_shared<KolviWWWConnectionDelegate>();
    delegate->InitWithURL(url, udata);
    return delegate;
}

std::unique_ptr<http::URLRequest> KolviWWWConnectionDelegate::NewRequestForHTTPMethod(
    const std::string& method, const std::string& url, const WWWHeaderDictionary* headers)
{
    WWWRequestProvider provider;
    {
        std::lock_guard<std::mutex> lock(Tables().mutex);
        auto found = Tables().providers.find(g_WWWRequestProviderClassName);
        if (found != Tables().providers.end())
            provider = found->second;
    }
    SHELL_ASSERT(provider, "+[KolviWWWConnectionDelegate newRequestForHTTPMethod:url:headers:]",
                 "You MUST implement KolviWWWRequestProvider protocol");
    return provider ? provider(method, url, headers) : DefaultRequest(method, url, headers);
}

void KolviWWWConnectionDelegate::InitWithURL(const std::string& address, WebTransport* transport)
{
    retryCount = 0;
    http::URLParts parts;
    const bool parsed = http::ParseURL(address, parts);
    url = parsed && parts.hasUser ? ExtractUserPassFromUrl(address) : address;
    udata = transport;
    if (parsed && strcasecmp(parts.scheme.c_str(), "http") == 0)
        std::fprintf(stderr, "%s\n", kPlainHttpWarning);
}

std::string KolviWWWConnectionDelegate::ExtractUserPassFromUrl(const std::string& address)
{
    http::URLParts parts;
    if (!http::ParseURL(address, parts))
        return address;
    user = parts.user;
    password = parts.password;
    return parts.scheme + "://" + parts.host + (parts.port.empty() ? "" : ":" + parts.port) + parts.path +
           (parts.hasFragment ? "#" + parts.fragment : "");
}

void KolviWWWConnectionDelegate::EndTransfer()
{
    std::shared_ptr<Condition> ended;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ended = std::move(condition);
        request.reset();
    }
    if (!ended)
        return;
    {
        std::lock_guard<std::mutex> lock(ended->mutex);
        ended->ended = true;
    }
    ended->signal.notify_all();
}

void KolviWWWConnectionDelegate::Cleanup()
{
    std::shared_ptr<http::URLConnection> running;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        running = std::move(connection);
    }
    if (running)
        running->Cancel();
    EndTransfer();
}

bool KolviWWWConnectionDelegate::IsDone()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return !request;
}

void KolviWWWConnectionDelegate::Wait()
{
    std::shared_ptr<Condition> waitOn;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        waitOn = condition;
    }
    if (!waitOn)
        return;
    std::unique_lock<std::mutex> lock(waitOn->mutex);
    waitOn->signal.wait(lock, [&] { return waitOn->ended; });
}

void KolviWWWConnectionDelegate::Abort()
{
    shouldAbort = true;
    Cleanup();
}

void KolviWWWConnectionDelegate::RunTransfer()
{
    std::shared_ptr<http::URLConnection> running;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!request || shouldAbort)
            return;
        connection = std::make_shared<http::URLConnection>(*request, shared_from_this());
        running = connection;
    }
    running->Run();
    // The connection keeps this delegate; the cycle ends with the transfer.
    std::lock_guard<std::mutex> lock(m_Mutex);
    connection.reset();
}

std::optional<http::URLRequest> KolviWWWConnectionDelegate::WillSendRequest(http::URLConnection& running,
                                                                            const http::URLRequest& next,
                                                                            const http::URLResponse& redirectResponse)
{
    if (!manuallyHandleRedirect)
        return next;
    http::URLResponse reported = redirectResponse;
    if (reported.isHTTP)
    {
        http::URLRequest withLocation;
        withLocation.headers = reported.headers;
        withLocation.SetValueForHeaderField(next.url, "Location");
        reported.headers = withLocation.headers;
    }
    HandleResponse(running, reported);
    EndTransfer();
    running.Cancel();
    return std::nullopt;
}

http::ChallengeAnswer KolviWWWConnectionDelegate::WillSendRequestForAuthenticationChallenge(
    http::URLConnection& running, const http::AuthenticationChallenge& challenge)
{
    // Server trust never comes here: the TLS library evaluates it with verification on.
    http::ChallengeAnswer answer;
    if (HandleAuthenticationChallenge(running, challenge, answer))
        return answer;
    if (retryCount++ == 0 && user && password && !user->empty() && !password->empty())
        return http::ChallengeAnswer(http::ChallengeDisposition::UseCredential, *user, *password);
    return http::ChallengeAnswer(http::ChallengeDisposition::Cancel);
}

void KolviWWWConnectionDelegate::DidReceiveResponse(http::URLConnection& running, const http::URLResponse& response)
{
    HandleResponse(running, response);
}

void KolviWWWConnectionDelegate::HandleResponse(http::URLConnection& running, const http::URLResponse& response)
{
    if (shouldAbort)
    {
        EndTransfer();
        running.Cancel();
        return;
    }
    status = 200;
    if (response.isHTTP)
    {
        status = response.statusCode;
        const std::string statusText = http::LocalizedStringForStatusCode(status);
        responseHeader = http::ResponseHeaderText(response);
        estimatedLength = response.expectedContentLength >= 1 && (status < 300 || status > 399)
                              ? uint64_t(response.expectedContentLength)
                              : 0;
        if (status >= 400)
            WebTransportOnError(udata, status, statusText.c_str());
    }
    WebTransportOnResponse(udata, status, estimatedLength, responseHeader ? responseHeader->c_str() : nullptr);
}

void KolviWWWConnectionDelegate::DidReceiveData(http::URLConnection& running, const uint8_t* bytes, size_t length)
{
    if (shouldAbort)
    {
        EndTransfer();
        running.Cancel();
        return;
    }
    WebTransportOnData(udata, bytes, length, uint32_t(estimatedLength));
}

void KolviWWWConnectionDelegate::DidSendBodyData(http::URLConnection&, int64_t, int64_t totalWritten,
                                                 int64_t totalExpected)
{
    WebTransportOnBodySent(udata, totalWritten, totalExpected);
}

void KolviWWWConnectionDelegate::DidFailWithError(http::URLConnection&, const http::URLError& error)
{
    WebTransportOnError(udata, error.code, error.description.c_str());
    WebTransportOnFinished(udata);
    EndTransfer();
}

void KolviWWWConnectionDelegate::DidFinishLoading(http::URLConnection&)
{
    WebTransportOnFinished(udata);
    EndTransfer();
}

http::OperationQueue& ShellWWWWebQueue()
{
    static http::OperationQueue* queue =
        new http::OperationQueue("com.kolvi.WebOperationQueue", 5 * GetProcessorCount());
    return *queue;
}

http::OperationQueue& ShellWWWFileQueue()
{
    static http::OperationQueue* queue = new http::OperationQueue("com.kolvi.FileOperationQueue", GetProcessorCount());
    return *queue;
}

KolviWWWConnectionDelegate* ShellWWWCreateConnection(WebTransport* transport, const char* method,
                                                     const WWWHeaderDictionary* headers, const char* url)
{
    std::shared_ptr<KolviWWWConnectionDelegate> delegate =
        KolviWWWConnectionDelegate::NewDelegateWithCStringURL(url, transport);
    delegate->request = KolviWWWConnectionDelegate::NewRequestForHTTPMethod(method, delegate->url, headers);
    delegate->condition = std::make_shared<KolviWWWConnectionDelegate::Condition>();
    delegate->callerReference = delegate;
    return delegate.get();
}

void ShellWWWStartConnection(KolviWWWConnectionDelegate* delegate, const void* body, uint32_t length, bool wait)
{
    bool isFile = false;
    {
        // Before the operation is queued nothing else touches the request.
        http::URLRequest& request = *delegate->request;
        if (body && length != 0)
        {
            const uint8_t* bytes = static_cast<const uint8_t*>(body);
            request.body.assign(bytes, bytes + length);
            request.SetValueForHeaderField(std::to_string(length), "Content-Length");
        }
        isFile = http::IsFileURL(request.url);
    }
    if (wait)
        delegate->manuallyHandleRedirect = true;
    http::OperationQueue& queue = isFile ? ShellWWWFileQueue() : ShellWWWWebQueue();
    queue.AddOperation([keep = delegate->shared_from_this()] { keep->RunTransfer(); });
    if (wait)
        delegate->Wait();
}

bool ShellWWWIsConnectionDone(KolviWWWConnectionDelegate* delegate)
{
    return delegate->IsDone();
}

void ShellWWWWaitForConnection(KolviWWWConnectionDelegate* delegate)
{
    delegate->Wait();
}

void ShellWWWAbortConnection(KolviWWWConnectionDelegate* delegate)
{
    delegate->Abort();
}

void ShellWWWDestroyConnection(KolviWWWConnectionDelegate* delegate)
{
    delegate->Cleanup();
    delegate->callerReference.reset();
}

void InstallShellWebConnections()
{
    SetWebConnectionFactory([](const WebRequest& request, WebConnectionListener& listener) {
        return std::unique_ptr<WebConnection>(new ShellWebConnection(request, listener));
    });
}
