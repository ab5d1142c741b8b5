#include "Game/Platform/Runtime/HttpRequest.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

#include "Game/Platform/Threads/PlatformLog.h"
#include "ScriptAPI/Platform/WebRequests.h"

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

// The query as an address can carry it: spaces, control bytes, UTF-8 and the characters that
// would end or break the address are percent-encoded; everything else stays as the caller wrote
// it, so escapes the caller made ("%2B") and the pairs' "=" and "&" keep their meaning.
std::string AddressSafe(const std::string& query)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    static constexpr std::string_view kUnsafe = "\"#<>\\^`{|}";
    std::string safe;
    safe.reserve(query.size());
    for (const char c : query)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f || kUnsafe.find(c) != std::string_view::npos)
            safe.append({'%', kHex[byte >> 4], kHex[byte & 0xf]});
        else
            safe.push_back(c);
    }
    return safe;
}

} // namespace

std::mutex& HttpRequest::s_RunningLock = *new std::mutex;
std::vector<std::shared_ptr<HttpRequest>>& HttpRequest::s_Running = *new std::vector<std::shared_ptr<HttpRequest>>;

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
    return Create(url, std::move(callback), false);
}

std::shared_ptr<HttpRequest> HttpRequest::Get(const std::string& url, HttpCallback callback)
{
    return Create(url, std::move(callback), true);
}

std::shared_ptr<HttpRequest> HttpRequest::CreateWithBody(const std::string& url, HttpCallback callback,
                                                         const std::string& contentType)
{
    std::shared_ptr<HttpRequest> request = Get(url, std::move(callback));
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
        if (m_Parameters && !m_Parameters->empty())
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
    KolviEngine::WebTransfer::HeaderPairs headers = {{"Cache-Control", "no-cache"}};
    std::string method = kMethodWithoutBody;
    std::string target = Url;
    std::string body;
    if (m_WithoutBody)
    {
        headers.emplace_back("Content-Type", m_ContentType);
        if (const std::string query = BuildQuery(); !query.empty())
        {
            const bool opened = target.find('?') != std::string::npos;
            if (!opened)
                target += '?';
            else if (target.back() != '?' && target.back() != '&')
                target += kParameterJoiner;
            target += AddressSafe(query);
        }
    }
    else
    {
        method = kMethodWithBody;
        body = BuildQuery();
        headers.emplace_back("Content-Type", kBodyContentType);
        // Sent even for an empty body, so the server sees a length of 0.
        headers.emplace_back("Content-Length", std::to_string(body.size()));
    }

    // Both limits always hold: one of 0 or less is the shortest there is, not none.
    KolviEngine::WebTransfer transfer(target, method, headers,
                                      {reinterpret_cast<const uint8_t*>(body.data()), body.size()},
                                      std::max(Timeout, 1), std::max(ReadTimeout, 1));
    const sr::Ref<sr::String> head = transfer.ReadHead();
    std::vector<uint8_t> answer;
    if (head)
        while (const sr::Ref<sr::Array<uint8_t>> piece = transfer.ReadBodyChunk())
        {
            if (answer.size() + piece->Length() > kBufferCapacity)
            {
                transfer.Cancel();
                IsError = true;
                LogHttpError("the answer of " + Url + " holds more than " + std::to_string(kBufferCapacity) + " bytes");
                return true;
            }
            answer.insert(answer.end(), piece->begin(), piece->end());
        }
    if (const std::optional<KolviEngine::WebTransfer::Failure> failure = transfer.Error())
    {
        IsError = true;
        LogHttpError("transfer of " + Url + " failed (" + std::to_string(failure->code) + "): " + failure->description);
        return failure->code != KolviEngine::WebTransfer::kTimedOut;
    }
    if (!head)
    {
        IsError = true;
        LogHttpError("transfer of " + Url + " ended without an answer");
        return true;
    }
    const int32_t status = KolviEngine::WWWHeaders::StatusCode(KolviEngine::WWWHeaders::ParseHeaderText(head.Get()));
    if (status >= 400)
    {
        IsError = true;
        LogHttpError("the server answered " + std::to_string(status) + " for " + Url);
        return true;
    }
    ResultBytes = std::move(answer);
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
