/*
 * Frames outgoing payloads, parses received ones, and converts text and numbers between their wire
 * form and the host's. The log functions serve the header's templates, which pass in sizes and
 * type names once a check has failed; they only write lines, and the template then returns the
 * failure. A message keeps one buffer holding header and payload together, beside a decoded header
 * copy and a flag that decides whether the payload may be read.
 */
#include "Game/Platform/Network/NetMessage.h"

#include "Game/Platform/Text/Gbk936Encoding.h"
#include "Game/Platform/Threads/PlatformLog.h"

#include <algorithm>

namespace GamePlatform
{
namespace
{
constexpr std::string_view kSerializerTag = "MessageSerializer";
}

namespace MessageSerializer
{
void LogConversionFailure(bool toEngineErrorLog, size_t length, const char* typeName, size_t recordSize,
                          const char* failure)
{
    // BytesToStruct passes false, so a short message is logged as Info, while BytesToStructAt logs
    // an Error by default.
    const LogLevel level = toEngineErrorLog ? LogLevel::Error : LogLevel::Info;
    WriteLog(level, kSerializerTag,
             "cannot read " + std::to_string(length) + " bytes as " + typeName + " of " + std::to_string(recordSize) + " bytes");
    WriteLog(level, kSerializerTag, failure);
}

void LogSizeMismatch(int32_t received, size_t expected, const char* typeName)
{
    WriteLog(LogLevel::Info, kSerializerTag,
             "message length " + std::to_string(received) + " differs from " + std::to_string(expected) + " of " + typeName);
}

void LogArrayLengthMismatch(size_t length, size_t recordSize, const char* typeName)
{
    WriteLog(LogLevel::Error, kSerializerTag,
             std::to_string(length) + " bytes are no whole number of records of " + std::to_string(recordSize) +
                 " bytes (" + typeName + ")");
}

void LogArrayCopyMismatch(size_t rows, size_t columns, size_t length)
{
    WriteLog(LogLevel::Error, kSerializerTag,
             "an array of " + std::to_string(length) + " values does not fill " + std::to_string(rows) + " x " +
                 std::to_string(columns) + ": nothing copied");
}

std::string FormatText(std::string_view text)
{
    std::string result;
    // Each character maps to one, plus the final break: "a@b" gives "a\nb\n", and empty text gives
    // "\n".
    result.reserve(text.size() + 1);
    for (char c : text)
        result += c == '@' ? '\n' : c;
    result += '\n';
    return result;
}

std::u16string BytesToString(std::span<const int8_t> field)
{
    // Without a zero byte find returns the end, so a completely filled field is read whole and
    // never past its bound.
    const auto text = std::span(field.begin(), std::find(field.begin(), field.end(), int8_t{0}));
    // The same bits read as unsigned bytes.
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return Gbk936Encoding().GetString(bytes);
}

std::vector<int8_t> StringToBytes(std::u16string_view text)
{
    const std::vector<uint8_t> bytes = Gbk936Encoding().GetBytes(text);
    return std::vector<int8_t>(bytes.begin(), bytes.end());
}

int32_t BigEndianToInt32(std::span<uint8_t> bytes)
{
    if (bytes.size() != 4)
    {
        WriteLog(LogLevel::Info, kSerializerTag, "a 32-bit number needs 4 bytes, not " + std::to_string(bytes.size()));
        return -1;
    }
    // 00 00 01 02 becomes 02 01 00 00, which the little-endian host reads as 258. A second call on
    // the same bytes would swap them back.
    std::reverse(bytes.begin(), bytes.end());
    int32_t value;
    std::memcpy(&value, bytes.data(), 4);
    return value;
}
} // namespace MessageSerializer

NetMessage::NetMessage(const MessageHeader& header, std::span<const uint8_t> payload)
    : m_Buffer(HeaderSize + payload.size()), m_Header(header), m_HasPayload(!payload.empty())
{
    // Set before the copy below, so the buffer's header image and Header() agree: an 8-byte
    // payload gives 28.
    m_Header.Size = static_cast<int32_t>(m_Buffer.size());
    std::memcpy(m_Buffer.data(), &m_Header, HeaderSize);
    if (!payload.empty())
        std::memcpy(m_Buffer.data() + HeaderSize, payload.data(), payload.size());
}

std::optional<NetMessage> NetMessage::Parse(Bytes bytes)
{
    auto header = MessageSerializer::BytesToStruct<MessageHeader>(bytes);
    if (!header)
        return std::nullopt;
    // The header is already a copy, so it stays valid after the bytes are moved away.
    NetMessage message = FromFrame(*header, std::move(bytes));
    if (message.BufferLength() != header->Size)
        WriteLog(LogLevel::Info, "NetMessage",
                 "header size " + std::to_string(header->Size) + " differs from the " +
                     std::to_string(message.BufferLength()) + " bytes received");
    return message;
}

std::span<const uint8_t> NetMessage::Payload() const
{
    // A default-made message has an empty buffer, where skipping the header would run past the
    // end.
    if (!m_HasPayload)
        return {};
    return std::span<const uint8_t>(m_Buffer).subspan(HeaderSize);
}
} // namespace GamePlatform
