#pragma once
// The platform library's one-shot HTTP client for the game's web server. A caller makes a
// request (Post, Get or CreateWithBody), optionally sets its key and parameters, and starts it
// (a GET carries its parameters in the address's query, a POST as its form body). It runs on a
// background thread of its own, makes up to three attempts (an empty answer or a
// time-out is tried again), holds the whole answer in memory and calls the callback on that same
// thread. While a request runs, another one with the same address and key is refused.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Game/Platform/Threads/ManagedThread.h"

namespace GamePlatform {

class HttpRequest;
using HttpCallback = std::function<void(HttpRequest& request)>;

class HttpRequest : public std::enable_shared_from_this<HttpRequest>
{
public:
    static constexpr const char* kTag = "Http";
    static constexpr const char* kDefaultContentType = "text/plain; charset=utf-8";
    static constexpr const char* kBodyContentType = "application/x-www-form-urlencoded";
    static constexpr const char* kMethodWithoutBody = "GET";
    static constexpr const char* kMethodWithBody = "POST";
    static constexpr const char* kParameterSeparator = "=";
    static constexpr const char* kParameterJoiner = "&";
    // The most an answer may hold; a larger one ends the attempt as an error.
    static constexpr size_t kBufferCapacity = 0x80000;
    static constexpr int kMaxRetries = 2;

    // A POST whose parameters are its form body (sent with its length, 0 included). Null (and a
    // log line) when a request for the address with the empty key is running.
    static std::shared_ptr<HttpRequest> Post(const std::string& url, HttpCallback callback);
    // The same for a GET without body: its parameters follow the address as its query.
    static std::shared_ptr<HttpRequest> Get(const std::string& url, HttpCallback callback);
    // A GET (as `Get`) with its own content type.
    static std::shared_ptr<HttpRequest> CreateWithBody(const std::string& url, HttpCallback callback,
                                                       const std::string& contentType);
    static bool IsRunning(const std::string& url, const std::string& key);
    // Refused (logged) when an equal request is running.
    static void AddToRunning(const std::shared_ptr<HttpRequest>& request);

    // Adding a name twice raises std::invalid_argument, as a dictionary does.
    void AddParameter(const std::string& name, const std::string& value);
    // The key is part of a listed request's identity: both under the running list's lock.
    void set_Key(const std::string& key);
    std::string get_Key() const;
    void set_ContentType(const std::string& contentType) { m_ContentType = contentType; }
    // Starts the background thread; the callback runs on it once the request ends.
    void StartThread();
    std::string get_Text() const;
    // The parameters as name=value pairs joined by "&", unescaped (callers escape what needs it);
    // empty without parameters.
    std::string BuildQuery() const;
    bool operator==(const HttpRequest& other) const { return Url == other.Url && m_Key == other.m_Key; }

    std::string Url;
    bool IsError = false;
    // The last answer read to its end; none until then.
    std::optional<std::vector<uint8_t>> ResultBytes;
    std::any CallerObject;
    // The whole exchange of one attempt, in milliseconds.
    int32_t Timeout = 10000;
    // The longest pause between the answer's bytes once its head is in, in milliseconds.
    int32_t ReadTimeout = 1000;
    const std::shared_ptr<ManagedThread>& RequestThread() const { return m_Thread; }
    bool WithoutBody() const { return m_WithoutBody; }
    const std::string& ContentType() const { return m_ContentType; }

    HttpRequest(std::string url, HttpCallback callback, bool withoutBody);

private:
    static std::shared_ptr<HttpRequest> Create(const std::string& url, HttpCallback callback, bool withoutBody);
    void Run();
    // True when the attempt finished (no retry wanted).
    bool Execute();
    void Finish();
    void Clear();
    // The parameter text with every value hidden, for the log (values may be secrets).
    std::string LoggedQuery() const;

    std::string m_ContentType = kDefaultContentType;
    HttpCallback m_Callback;
    std::shared_ptr<ManagedThread> m_Thread;
    bool m_WithoutBody;
    std::string m_Key;
    // Name and value pairs in the order they were added (the body's order); made on first use.
    std::optional<std::vector<std::pair<std::string, std::string>>> m_Parameters;

    // Never destroyed: a request thread may still finish while the process exits.
    static std::mutex& s_RunningLock;
    static std::vector<std::shared_ptr<HttpRequest>>& s_Running;
};

} // namespace GamePlatform
