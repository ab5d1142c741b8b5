#include "Game/Platform/Runtime/HttpRequest.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <stdexcept>
#include <thread>

#include "Game/Platform/Threads/PlatformLog.h"
#include "Host/Http/URLConnection.h"

namespace GamePlatform {
namespace {

void LogHttp(const std::string& text)
{
    WriteLog(LogLevel::Info, HttpRequest::kTag, text);
}
void LogHttpError(const std::string& text)
{
    WriteLog(LogLevel::Error, HttpRequest::kTag, text);
}

} // namespace

std::mutex HttpRequest::s_RunningLock;
std::vector<std::shared_ptr<HttpRequest>> HttpRequest::s_Running;

HttpRequest::HttpRequest(std::string url, HttpCallback callback, bool withoutBody)
    : Url(std::move(url)), m_Callback(std::move(callback)), m_WithoutBody(withoutBody)
{
}

std::shared_ptr<HttpRequest> HttpRequest::Create(const std::string& url, HttpCallback callback, bool withoutBody)
{
    std::lock_guard lock(s_RunningLock);
    for (const auto& running : s_Running)
        if (running && running->Url == url && running->m_Key.empty())
        {
            LogHttp(url + " is already being requested");
            return nullptr;
        }
    auto request = std::make_shared<HttpRequest>(url, std::move(callback), withoutBody);
    s_Running.push_back(request);
    return request;
}

std::shared_ptr<HttpRequest> HttpRequest::Post(const std::string& url, HttpCallback callback)
{
    return Create(url, std::move(callback), true);
}

std::shared_ptr<HttpRequest> HttpRequest::Get(const std::string& url, HttpCallback callback)
{
    return Create(url, std::move(callback), false);
}

std::shared_ptr<HttpRequest> HttpRequest::CreateWithBody(const std::string& url, HttpCallback callback,
                                                         const std::string& contentType)
{
    std::shared_ptr<HttpRequest> request = Post(url, std::move(callback));
    if (request)
        request->set_ContentType(contentType);
    return request;
}

bool HttpRequest::IsRunning(const std::string& url, const std::string& key)
{
    std::lock_guard lock(s_RunningLock);
    return std::ranges::any_of(s_Running, [&](const auto& running) {
        return running && running->Url == url && running->m_Key == key;
    });
}

void HttpRequest::AddToRunning(const std::shared_ptr<HttpRequest>& request)
{
    std::lock_guard lock(s_RunningLock);
    if (std::ranges::any_of(s_Running, [&](const auto& running) { return running && *running == *request; }))
    {
        LogHttp(request->Url + " is already being requested");
        return;
    }
    s_Running.push_back(request);
}

void HttpRequest::set_Key(const std::string& key)
{
    // Other threads compare every listed request's key under this lock.
    std::lock_guard lock(s_RunningLock);
    m_Key = key;
}

std::string HttpRequest::get_Key() const
{
    std::lock_guard lock(s_RunningLock);
    return m_Key;
}

void HttpRequest::AddParameter(const std::string& name, const std::string& value)
{
    if (!m_Parameters)
        m_Parameters.emplace();
    if (std::ranges::any_of(*m_Parameters, [&](const auto& pair) { return pair.first == name; }))
        throw std::invalid_argument("An item with the same key has already been added: " + name);
    m_Parameters->emplace_back(name, value);
}

std::string HttpRequest::BuildQuery() const
{
    std::string query;
    if (m_Parameters)
        for (const auto& [name, value] : *m_Parameters)
            query.append(name).append(kParameterSeparator).append(value).append(kParameterJoiner);
    if (!query.empty())
        query.pop_back();
    return query;
}

std::string HttpRequest::LoggedQuery() const
{
    std::string query;
    if (m_Parameters)
        for (const auto& pair : *m_Parameters)
            query.append(query.empty() ? "" : kParameterJoiner).append(pair.first).append(kParameterSeparator).append("***");
    return query;
}

std::string HttpRequest::get_Text() const
{
    return ResultBytes ? std::string(ResultBytes->begin(), ResultBytes->end()) : std::string();
}

void HttpRequest::StartThread()
{
    m_Thread = std::make_shared<ManagedThread>("HttpRequest", ThreadPriority::Normal);
    m_Thread->Start([self = shared_from_this()] { self->Run(); });
}

void HttpRequest::Run()
{
    try
    {
        LogHttp("request " + Url + " as " + m_ContentType);
        if (!m_WithoutBody)
            LogHttp("parameters " + LoggedQuery());
        for (int retries = 0;;)
        {
            if (Execute() || retries >= kMaxRetries)
                break;
            IsError = false;
            ++retries;
            LogHttp("retry " + std::to_string(retries));
        }
        Finish();
        Clear();
    }
    catch (const std::exception& error)
    {
        LogHttpError(std::string(error.what()) + " ended the request of " + Url);
    }
}

namespace {

// One attempt's transfer: the head, the body up to the answer limit, and the two time limits. The
// whole exchange ends at the request's limit; once the head is in, a pause between body bytes
// longer than the read limit ends it too. A watchdog thread cancels the connection at either.
class TimedExchange final : public http::URLConnectionDelegate
{
public:
    enum class Outcome
    {
        Finished,
        Failed,
        TimedOut,
        TooLarge,
    };

    TimedExchange(int32_t timeoutMs, int32_t readTimeoutMs, size_t bodyLimit)
        : m_Timeout(std::chrono::milliseconds(std::max(timeoutMs, 1))),
          m_ReadTimeout(std::chrono::milliseconds(std::max(readTimeoutMs, 1))), m_BodyLimit(bodyLimit)
    {
    }

    void Run(http::URLRequest request)
    {
        // The transport's own limit on silence never ends the exchange before the request's limit.
        request.timeoutSeconds = std::chrono::duration<double>(m_Timeout).count();
        http::URLConnection connection(std::move(request), shared_from_delegate());
        const Clock::time_point start = Clock::now();
        {
            std::lock_guard lock(m_Mutex);
            m_LastProgress = start;
        }
        std::thread watchdog([this, &connection, start] { Watch(connection, start); });
        connection.Run();
        {
            std::lock_guard lock(m_Mutex);
            m_Done = true;
        }
        m_Changed.notify_all();
        watchdog.join();
    }

    void DidReceiveResponse(http::URLConnection&, const http::URLResponse& head) override
    {
        {
            std::lock_guard lock(m_Mutex);
            response = head;
            body.clear();
            m_LastProgress = Clock::now();
        }
        m_Changed.notify_all(); // the read limit applies from now on
    }
    void DidReceiveData(http::URLConnection& connection, const uint8_t* bytes, size_t length) override
    {
        std::lock_guard lock(m_Mutex);
        m_LastProgress = Clock::now();
        if (body.size() + length > m_BodyLimit)
        {
            outcome = Outcome::TooLarge;
            connection.Cancel();
            return;
        }
        body.insert(body.end(), bytes, bytes + length);
    }
    void DidFailWithError(http::URLConnection&, const http::URLError& failure) override
    {
        std::lock_guard lock(m_Mutex);
        if (outcome != Outcome::Finished)
            return; // the watchdog or the answer limit ended it and said why
        outcome = failure.code == http::kURLErrorTimedOut ? Outcome::TimedOut : Outcome::Failed;
        error = failure;
    }

    // Read after Run returned.
    Outcome outcome = Outcome::Finished;
    std::optional<http::URLResponse> response;
    std::vector<uint8_t> body;
    http::URLError error;

    // The delegate lives in the caller's frame; the connection only borrows it.
    std::shared_ptr<http::URLConnectionDelegate> shared_from_delegate()
    {
        return std::shared_ptr<http::URLConnectionDelegate>(std::shared_ptr<void>(), this);
    }

private:
    using Clock = std::chrono::steady_clock;

    void Watch(http::URLConnection& connection, Clock::time_point start)
    {
        std::unique_lock lock(m_Mutex);
        while (!m_Done)
        {
            Clock::time_point deadline = start + m_Timeout;
            if (response)
                deadline = std::min(deadline, m_LastProgress + m_ReadTimeout);
            if (Clock::now() >= deadline)
            {
                if (outcome == Outcome::Finished)
                    outcome = Outcome::TimedOut;
                error = {http::kURLErrorTimedOut, response ? "the answer stopped" : "no answer in time"};
                lock.unlock();
                connection.Cancel();
                return;
            }
            m_Changed.wait_until(lock, deadline);
        }
    }

    const Clock::duration m_Timeout;
    const Clock::duration m_ReadTimeout;
    const size_t m_BodyLimit;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    Clock::time_point m_LastProgress;
    bool m_Done = false;
};

} // namespace

bool HttpRequest::Execute()
{
    http::URLRequest request(Url);
    request.SetValueForHeaderField("no-cache", "Cache-Control");
    if (m_WithoutBody)
    {
        request.method = kMethodWithoutBody;
        request.SetValueForHeaderField(m_ContentType, "Content-Type");
    }
    else
    {
        request.method = kMethodWithBody;
        const std::string query = BuildQuery();
        request.body.assign(query.begin(), query.end());
        request.SetValueForHeaderField(kBodyContentType, "Content-Type");
        // Sent even for an empty body, so the server sees a length of 0.
        request.SetValueForHeaderField(std::to_string(request.body.size()), "Content-Length");
    }

    TimedExchange exchange(Timeout, ReadTimeout, kBufferCapacity);
    exchange.Run(std::move(request));
    switch (exchange.outcome)
    {
    case TimedExchange::Outcome::TooLarge:
        IsError = true;
        LogHttpError("the answer of " + Url + " holds more than " + std::to_string(kBufferCapacity) + " bytes");
        return true;
    case TimedExchange::Outcome::TimedOut:
    case TimedExchange::Outcome::Failed:
        IsError = true;
        LogHttpError("transfer of " + Url + " failed (" + std::to_string(exchange.error.code) +
                     "): " + exchange.error.description);
        return exchange.outcome != TimedExchange::Outcome::TimedOut;
    case TimedExchange::Outcome::Finished:
        break;
    }
    if (!exchange.response)
    {
        IsError = true;
        LogHttpError("transfer of " + Url + " ended without an answer");
        return true;
    }
    if (exchange.response->isHTTP && exchange.response->statusCode >= 400)
    {
        IsError = true;
        LogHttpError("the server answered " + std::to_string(exchange.response->statusCode) + " for " + Url);
        return true;
    }
    ResultBytes = std::move(exchange.body);
    LogHttp("read " + std::to_string(ResultBytes->size()) + " bytes");
    if (ResultBytes->empty())
    {
        IsError = true;
        LogHttpError("the answer of " + Url + " is empty");
        return false;
    }
    IsError = false;
    return true;
}

void HttpRequest::Finish()
{
    // The request leaves the running list even when its callback throws (the thread logs what
    // it threw); left listed, it would refuse every later request for its address.
    const auto leaveRunning = [this] {
        std::lock_guard lock(s_RunningLock);
        const auto found = std::ranges::find_if(s_Running, [&](const auto& running) { return running && *running == *this; });
        if (found != s_Running.end())
            s_Running.erase(found);
    };
    try
    {
        if (m_Callback)
            m_Callback(*this);
    }
    catch (...)
    {
        leaveRunning();
        throw;
    }
    leaveRunning();
    LogHttp(Url + " finished");
}

void HttpRequest::Clear()
{
    Url.clear();
    m_ContentType.clear();
    set_Key({});
    m_Callback = nullptr;
    m_Parameters.reset();
}

} // namespace GamePlatform
