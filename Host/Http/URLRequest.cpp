/*
 * Turns addresses and response heads into plain values for the rest of the program. Address work
 * goes through libcurl's URL handles: each call makes its own handle, sets the text on it and
 * reads parts back as strings, so no state is shared between calls. Header fields live in an
 * ordered list searched without regard to case, and the response text is built from that list and
 * the status table.
 */
#include "Host/Http/URLRequest.h"

#include <curl/curl.h>
#include <strings.h>

#include <memory>

namespace http
{
// The pointer refers into fields, so it holds only until that list is changed or destroyed.
const std::string* FindHeaderField(const HeaderFields& fields, const std::string& name)
{
    for (const auto& field : fields)
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
            return &field.second;
    return nullptr;
}

void URLRequest::SetValueForHeaderField(const std::string& value, const std::string& name)
{
    for (auto& field : headers)
        if (strcasecmp(field.first.c_str(), name.c_str()) == 0)
        {
            // Only the first match changes, and it keeps its stored spelling: setting
            // "content-type" over "Content-Type" leaves the name "Content-Type".
            field.second = value;
            return;
        }
    headers.emplace_back(name, value);
}

namespace
{
struct CurlUrlDeleter
{
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// One part of a parsed address; false when the address has none.
bool ReadUrlPart(CURLU* handle, CURLUPart part, std::string& out)
{
    char* text = nullptr;
    // Single parts are percent-decoded ("a%20b" reads as "a b"), but a whole address must stay
    // encoded to remain a valid address. On failure out keeps its old value.
    if (curl_url_get(handle, part, &text, part == CURLUPART_URL ? 0 : CURLU_URLDECODE) != CURLUE_OK)
        return false;
    out = text;
    // libcurl allocated the text, so it goes back through curl_free once copied.
    curl_free(text);
    return true;
}
} // namespace

bool ParseURL(const std::string& url, URLParts& parts)
{
    CurlUrl handle(curl_url());
    // The flag lets addresses parse whose scheme libcurl itself cannot transfer.
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    // Cleared only after a successful parse, so a failure leaves the caller's parts alone. Without
    // it, parts this address lacks would keep old values.
    parts = URLParts();
    ReadUrlPart(handle.get(), CURLUPART_SCHEME, parts.scheme);
    parts.hasUser = ReadUrlPart(handle.get(), CURLUPART_USER, parts.user);
    ReadUrlPart(handle.get(), CURLUPART_PASSWORD, parts.password);
    ReadUrlPart(handle.get(), CURLUPART_HOST, parts.host);
    ReadUrlPart(handle.get(), CURLUPART_PORT, parts.port);
    ReadUrlPart(handle.get(), CURLUPART_PATH, parts.path);
    ReadUrlPart(handle.get(), CURLUPART_QUERY, parts.query);
    parts.hasFragment = ReadUrlPart(handle.get(), CURLUPART_FRAGMENT, parts.fragment);
    return true;
}

bool IsFileURL(const std::string& url)
{
    URLParts parts;
    return ParseURL(url, parts) && strcasecmp(parts.scheme.c_str(), "file") == 0;
}

std::string ResolveURL(const std::string& base, const std::string& location)
{
    CurlUrl handle(curl_url());
    std::string resolved;
    if (handle && curl_url_set(handle.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
        curl_url_set(handle.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK)
        ReadUrlPart(handle.get(), CURLUPART_URL, resolved);
    return resolved;
}

std::string LocalizedStringForStatusCode(int64_t statusCode)
{
    struct Text
    {
        int64_t code;
        const char* text;
    };
    static const Text kTexts[] = {
        {100, "continue"},
        {101, "switching protocols"},
        {200, "no error"},
        {201, "created"},
        {202, "accepted"},
        {203, "non-authoritative information"},
        {204, "no content"},
        {205, "reset content"},
        {206, "partial content"},
        {300, "multiple choices"},
        {301, "moved permanently"},
        {302, "found"},
        {303, "see other"},
        {304, "not modified"},
        {305, "needs proxy"},
        {307, "temporarily redirected"},
        {308, "permanently redirected"},
        {400, "bad request"},
        {401, "unauthorized"},
        {402, "payment required"},
        {403, "forbidden"},
        {404, "not found"},
        {405, "method not allowed"},
        {406, "unacceptable"},
        {407, "proxy authentication required"},
        {408, "request timed out"},
        {409, "conflict"},
        {410, "no longer exists"},
        {411, "length required"},
        {412, "precondition failed"},
        {413, "request too large"},
        {414, "requested URL too long"},
        {415, "unsupported media type"},
        {416, "requested range not satisfiable"},
        {417, "expectation failed"},
        {429, "too many requests"},
        {500, "internal server error"},
        {501, "unimplemented"},
        {502, "bad gateway"},
        {503, "service unavailable"},
        {504, "gateway timed out"},
        {505, "unsupported version"},
    };
    // An exact entry wins; other codes fall to their hundred, so 418 gives "client error".
    // Whatever lies outside 100 to 499, 0 included, ends at the last return.
    for (const Text& entry : kTexts)
        if (entry.code == statusCode)
            return entry.text;
    if (statusCode >= 100 && statusCode < 200)
        return "informational";
    if (statusCode >= 200 && statusCode < 300)
        return "success";
    if (statusCode >= 300 && statusCode < 400)
        return "redirected";
    if (statusCode >= 400 && statusCode < 500)
        return "client error";
    return "server error";
}

std::string ResponseHeaderText(const URLResponse& response)
{
    std::string text;
    if (!response.isHTTP)
        return text;
    text.reserve(1024);
    text += "Status: HTTP/1.1 " + std::to_string(response.statusCode) + " " +
            LocalizedStringForStatusCode(response.statusCode) + "\n";
    // Repeated names each get their own line, in list order.
    for (const auto& [name, value] : response.headers)
        text += name + ": " + value + "\n";
    return text;
}
} // namespace http
