#pragma once
// What one URL transfer asks for and what it answers: the request, the response head, the
// error of a failed transfer, and the parts of an address.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace http
{
// Header fields in the order they were set or received.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// The value of the first field of that name, compared without regard to letter case; null
// when there is none.
const std::string* FindHeaderField(const HeaderFields& fields, const std::string& name);

struct URLRequest
{
    URLRequest() = default;
    explicit URLRequest(std::string address) : url(std::move(address)) {}

    std::string url;
    std::string method = "GET";
    HeaderFields headers;
    // Sent as the request body when not empty.
    std::vector<uint8_t> body;
    // A transfer that makes no progress for this long fails with kURLErrorTimedOut.
    double timeoutSeconds = 60.0;
    // When above 0: the whole exchange (redirects and challenges included) fails with
    // kURLErrorTimedOut once it took this long.
    double totalTimeoutSeconds = 0;
    // When above 0: once the final response head is in, a pause this long between its body's
    // pieces fails the transfer with kURLErrorTimedOut.
    double readTimeoutSeconds = 0;

    // Replaces a field of that name (any letter case) or adds one.
    void SetValueForHeaderField(const std::string& value, const std::string& name);
};

struct URLResponse
{
    // The address that answered (after redirects the transfer followed).
    std::string url;
    // HTTP and HTTPS responses carry a status and header fields; file responses do not.
    bool isHTTP = false;
    int64_t statusCode = 0;
    HeaderFields headers;
    // -1 when the response announced no length.
    int64_t expectedContentLength = -1;
};

// Error codes of failed transfers, as the platform's URL loading reports them.
enum URLErrorCode : int64_t
{
    kURLErrorUnknown = -1,
    kURLErrorCancelled = -999,
    kURLErrorBadURL = -1000,
    kURLErrorTimedOut = -1001,
    kURLErrorUnsupportedURL = -1002,
    kURLErrorCannotFindHost = -1003,
    kURLErrorCannotConnectToHost = -1004,
    kURLErrorNetworkConnectionLost = -1005,
    kURLErrorHTTPTooManyRedirects = -1007,
    kURLErrorBadServerResponse = -1011,
    kURLErrorUserCancelledAuthentication = -1012,
    kURLErrorCannotDecodeContentData = -1016,
    kURLErrorFileDoesNotExist = -1100,
    kURLErrorSecureConnectionFailed = -1200,
    kURLErrorServerCertificateUntrusted = -1202,
};

struct URLError
{
    int64_t code = kURLErrorUnknown;
    std::string description;
};

struct URLParts
{
    std::string scheme;
    std::string user;
    std::string password;
    std::string host;
    // Empty when the address gives none.
    std::string port;
    std::string path;
    std::string query;
    std::string fragment;
    bool hasUser = false;
    bool hasFragment = false;
};

// False for text that is not an absolute address.
bool ParseURL(const std::string& url, URLParts& parts);
bool IsFileURL(const std::string& url);
// The address that a redirect's location (absolute or relative) names from base; empty when
// it names none.
std::string ResolveURL(const std::string& base, const std::string& location);

// The platform's short description of an HTTP status, such as "not found" for 404.
std::string LocalizedStringForStatusCode(int64_t statusCode);

// The head as the engine's downloads report it to scripts: "Status: HTTP/1.1 <code> <text>"
// and one "Name: value" line a field, each ended by a line feed; empty for a response that is
// not HTTP.
std::string ResponseHeaderText(const URLResponse& response);
} // namespace http
