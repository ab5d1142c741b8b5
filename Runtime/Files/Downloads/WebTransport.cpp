/*
 * Turns the shell's transfer callbacks into listener reports and holds the header and status rules
 * they use. A response sets the status and merges its headers, data pass only under a final
 * status, and an error is just recorded until the finish report delivers its text. The callbacks
 * call the listener with the transport's mutex held, so once WebTransportMarkAborted returns, no
 * report is running and no new one gets through.
 */
#include "Runtime/Files/Downloads/WebTransport.h"

#include <strings.h>

#include <cstring>

bool StatusHelper::IsFinal() const
{
    // Interim answers; the body that counts is still to come.
    if (m_Code == 100 || m_Code == 101)
        return false;
    return !((m_Code >= 300 && m_Code <= 303) || m_Code == 305 || m_Code == 307);
}

bool StatusHelper::IsRedirect() const
{
    // 304 and 306 lie in the range but are no redirects, so their bodies are kept; 302 is one and
    // 308 is not.
    return m_Code >= 300 && m_Code <= 307 && m_Code != 304 && m_Code != 306;
}

bool CaseInsensitiveLess::operator()(const std::string& left, const std::string& right) const
{
    return strcasecmp(left.c_str(), right.c_str()) < 0;
}

void ParseResponseHeaders(const char* text, ResponseHeaderMap& headers)
{
    const char* position = text;
    while (*position)
    {
        // Lines end at CR, LF or a run of them, so blank lines vanish and a last line needs no
        // terminator.
        const size_t length = std::strcspn(position, "\r\n");
        const std::string line(position, length);
        position += length;
        while (*position == '\r' || *position == '\n')
            ++position;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const size_t valueStart = line.find_first_not_of(" \t", colon + 1);
        const std::string name = line.substr(0, colon);
        const std::string value = valueStart == std::string::npos ? std::string() : line.substr(valueStart);
        auto found = headers.find(name);
        // The lookup ignores case, so a repeated header replaces the value while the first
        // spelling of the name stays.
        if (found != headers.end())
            found->second = value;
        else
            headers.emplace(name, value);
    }
}

std::string FormatResponseHeaders(const ResponseHeaderMap& headers)
{
    std::string text;
    for (const auto& [name, value] : headers)
        text += name + ": " + value + "\r\n";
    return text;
}

int32_t WebTransportErrorCode(int64_t code)
{
    switch (code)
    {
    case 300: return 20;
    case 303: return 32;
    case 305: return 5;
    case 306: return 6;
    case -999: return kWebErrorAborted;
    case -1003: return 7;
    case -1004: return 8;
    case -1007: return 18;
    case -1009: return 38;
    case -1010: return 30;
    case -1015:
    case -1016: return 26;
    case -1102: return 12;
    case -1200: return 16;
    case -3003: return 11;
    case -72007: return 14;
    case 122: return 27;
    default: break;
    }
    // Reached only by codes the switch does not list: -1203 gives 23, while -1200 has already
    // returned 16. Anything else becomes the general error 2.
    if (code >= -1206 && code <= -1201)
        return 23;
    return 2;
}

void WebTransportOnResponse(WebTransport* transport, int64_t status, uint64_t expectedLength, const char* headerText)
{
    std::lock_guard<std::mutex> lock(transport->mutex);
    if (transport->aborted)
        return;
    transport->status.Set(status);
    if (headerText)
        ParseResponseHeaders(headerText, transport->headers);
    // A length of 0 is passed on as -1, the listener's mark for an unannounced length. The text is
    // rebuilt from the merged map, so it also carries headers from earlier responses of this
    // transport.
    transport->listener->OnResponse(status, FormatResponseHeaders(transport->headers),
                                    expectedLength != 0 ? int64_t(expectedLength) : -1);
}

void WebTransportOnError(WebTransport* transport, int64_t code, const char* message)
{
    std::lock_guard<std::mutex> lock(transport->mutex);
    transport->status.Set(code);
    transport->errorText = message ? message : "";
    // Does not end the transfer; the listener learns of the error when WebTransportOnFinished
    // passes errorText on.
    transport->errorCode = WebTransportErrorCode(code);
}

void WebTransportOnData(WebTransport* transport, const void* bytes, size_t length, uint32_t)
{
    std::lock_guard<std::mutex> lock(transport->mutex);
    if (transport->aborted || !transport->status.IsFinal())
        return;
    transport->listener->OnData(bytes, length);
}

void WebTransportOnFinished(WebTransport* transport)
{
    std::lock_guard<std::mutex> lock(transport->mutex);
    if (transport->aborted || transport->finished)
        return;
    // Set before the report, so a repeated finish callback is dropped.
    transport->finished = true;
    transport->listener->OnFinished(transport->errorText);
}

void WebTransportOnBodySent(WebTransport* transport, int64_t totalWritten, int64_t totalExpected)
{
    std::lock_guard<std::mutex> lock(transport->mutex);
    if (!transport->aborted)
        transport->listener->OnBodySent(totalWritten, totalExpected);
}

void WebTransportMarkAborted(WebTransport* transport)
{
    std::lock_guard<std::mutex> lock(transport->mutex);
    transport->aborted = true;
    transport->errorCode = kWebErrorAborted;
}
