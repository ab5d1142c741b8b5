#pragma once
// The connection layer under the platform download: one HTTP or file transfer, delivered to a
// listener on the connection's own thread. The shell installs the layer it has; without one a
// download fails at once, so nothing reaches the network by accident.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using WebHeaders = std::map<std::string, std::string>;

struct WebRequest
{
    std::string url;
    // The HTTP verb; empty sends "POST" with a body and "GET" without.
    std::string method;
    // Sent as the request body when not empty.
    std::vector<uint8_t> body;
    WebHeaders headers;
};

class WebConnectionListener
{
public:
    // The response head: the status the connection layer read (200 for a transfer without one,
    // such as a file), the header text as received and the announced length, -1 when the server
    // sent none. The status is never taken from the header text, where a server may name its own.
    virtual void OnResponse(int64_t status, const std::string& headerText, int64_t contentLength) = 0;
    virtual void OnData(const void* bytes, size_t size) = 0;
    // Progress of the request body's upload.
    virtual void OnBodySent(int64_t totalWritten, int64_t totalExpected)
    {
        (void)totalWritten;
        (void)totalExpected;
    }
    // Once, at the end of the transfer; the error text is empty on success.
    virtual void OnFinished(const std::string& error) = 0;

protected:
    ~WebConnectionListener() = default;
};

class WebConnection
{
public:
    virtual ~WebConnection() = default;
    // Stops the transfer. When it returns no listener call runs any more and none will come,
    // OnFinished included.
    virtual void Cancel() = 0;
};

using WebConnectionFactory =
    std::function<std::unique_ptr<WebConnection>(const WebRequest& request, WebConnectionListener& listener)>;

// Null removes the layer.
void SetWebConnectionFactory(WebConnectionFactory factory);
// A started connection, or null when no layer is installed or it refused the request.
std::unique_ptr<WebConnection> OpenWebConnection(const WebRequest& request, WebConnectionListener& listener);

constexpr const char* kNoConnectionLayerError = "No connection layer is installed for downloads.";
constexpr const char* kDownloadCancelledError = "The download was cancelled.";
