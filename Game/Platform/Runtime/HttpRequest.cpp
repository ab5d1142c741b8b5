#include "Game/Platform/Runtime/HttpRequest.h"

#include <algorithm>
#include <stdexcept>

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

bool HttpRequest::Execute()
{
    http::URLRequest request(Url);
    // The transport's limit is on silence: the read time-out, within the whole request's limit.
    request.timeoutSeconds = std::min(ReadTimeout, Timeout) / 1000.0;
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

    std::optional<http::URLResponse> response;
    std::optional<http::URLError> error;
    std::optional<std::vector<uint8_t>> body = http::URLConnection::SendSynchronousRequest(request, response, error);
    if (error || !response)
    {
        IsError = true;
        const int64_t code = error ? error->code : http::kURLErrorUnknown;
        LogHttpError("transfer of " + Url + " failed (" + std::to_string(code) + "): " + (error ? error->description : ""));
        return code != http::kURLErrorTimedOut;
    }
    if (response->isHTTP && response->statusCode >= 400)
    {
        IsError = true;
        LogHttpError("the server answered " + std::to_string(response->statusCode) + " for " + Url);
        return true;
    }
    if (body && body->size() > kBufferCapacity)
    {
        IsError = true;
        LogHttpError("the answer of " + Url + " holds " + std::to_string(body->size()) + " bytes, more than " +
                     std::to_string(kBufferCapacity));
        return true;
    }
    ResultBytes = body ? std::move(*body) : std::vector<uint8_t>();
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
    m_Key.clear();
    m_Callback = nullptr;
    m_Parameters.reset();
}

} // namespace GamePlatform
