#pragma once
// The record that carries one transfer between a download's connection listener and the
// shell's URL connection. The shell reports into it on its worker thread through the
// WebTransportOn… calls; it keeps the status, the response header map, the error text and code,
// and passes the response, the data and the end on to the listener.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "Runtime/Files/Downloads/WebConnection.h"

// One HTTP status code.
class StatusHelper
{
public:
    int64_t Get() const { return m_Code; }
    void Set(int64_t code) { m_Code = code; }
    bool IsError() const { return m_Code >= 400; }
    // Not an interim status, and not a redirect the transfer is following.
    bool IsFinal() const;
    // 300-307 apart from 304 and 306.
    bool IsRedirect() const;

private:
    int64_t m_Code = 0;
};

struct CaseInsensitiveLess
{
    bool operator()(const std::string& left, const std::string& right) const;
};
// Response header fields by name, compared without regard to letter case.
using ResponseHeaderMap = std::map<std::string, std::string, CaseInsensitiveLess>;

// Lines split at carriage return or line feed, the name up to the first ':', leading white
// space of the value skipped; a name already present gets the new value.
void ParseResponseHeaders(const char* text, ResponseHeaderMap& headers);
// One "name: value\r\n" line an entry, in key order.
std::string FormatResponseHeaders(const ResponseHeaderMap& headers);

// The download error code of a platform error or an HTTP status (17: cancelled).
int32_t WebTransportErrorCode(int64_t code);
constexpr int32_t kWebErrorAborted = 17;

struct WebTransport
{
    explicit WebTransport(WebConnectionListener& transportListener) : listener(&transportListener) {}

    WebConnectionListener* listener;
    StatusHelper status;
    ResponseHeaderMap headers;
    std::string errorText;
    // The shell's connection delegate.
    void* shellConnection = nullptr;
    bool aborted = false;
    bool finished = false;
    int32_t errorCode = 0;
    // Held by every call into the listener and by the abort, so that once the abort returned
    // no listener call runs.
    std::mutex mutex;
};

void WebTransportOnResponse(WebTransport* transport, int64_t status, uint64_t expectedLength, const char* headerText);
void WebTransportOnError(WebTransport* transport, int64_t code, const char* message);
// Ignored once aborted and while a redirect is being followed.
void WebTransportOnData(WebTransport* transport, const void* bytes, size_t length, uint32_t expectedLength);
// Hands the listener the end with the error text (empty after success); once.
void WebTransportOnFinished(WebTransport* transport);
void WebTransportOnBodySent(WebTransport* transport, int64_t totalWritten, int64_t totalExpected);
// Marks the transport aborted (error code 17); no listener call begins afterwards.
void WebTransportMarkAborted(WebTransport* transport);
