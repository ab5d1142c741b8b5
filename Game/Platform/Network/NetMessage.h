#pragma once
// One framed message: a 20-byte header of five little-endian 32-bit fields followed by the byte
// image of one fixed-layout record (or nothing), and the serializer that turns records into
// bytes and back. Records are packed, trivially copyable structures of little-endian numbers
// and fixed-length arrays; on this little-endian host their memory is their byte image.
#include "Game/Platform/Network/WireConstants.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace GamePlatform
{
#pragma pack(push, 1)
struct MessageHeader
{
    int32_t Size = 0;
    int32_t MainId = 0;
    int32_t SubId = 0;
    int32_t Param = 0;
    int32_t ClientTag = 0;
};
#pragma pack(pop)
static_assert(sizeof(MessageHeader) == Wire::kHeaderSize &&
              Wire::kHeaderSize == Wire::kHeaderFieldCount * Wire::kHeaderFieldBytes,
              "the header layout disagrees with the wire constants");

template<typename T>
concept WireRecord = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>;

using Bytes = std::vector<uint8_t>;

// The one converter between records and bytes. Every operation may run on any thread.
namespace MessageSerializer
{
// Writes a failed conversion's two lines: the sizes involved, then the failure.
void LogConversionFailure(bool toEngineErrorLog, size_t length, const char* typeName, size_t recordSize,
                          const char* failure);
void LogSizeMismatch(int32_t received, size_t expected, const char* typeName);
void LogArrayLengthMismatch(size_t length, size_t recordSize, const char* typeName);

template<WireRecord T>
constexpr int32_t SizeOf()
{
    return static_cast<int32_t>(sizeof(T));
}

// A record's byte image is its memory on this little-endian host.
template<WireRecord T>
std::span<const uint8_t> RecordImage(const T& record)
{
    return std::span(reinterpret_cast<const uint8_t*>(&record), sizeof(T));
}

template<WireRecord T>
Bytes StructToBytes(const T& record)
{
    const std::span<const uint8_t> image = RecordImage(record);
    return Bytes(image.begin(), image.end());
}

// Reads a record from `sizeof(T)` bytes at `offset`; bytes beyond are ignored. Failures are
// logged (to the engine error log with `toEngineErrorLog`) and give nothing.
template<WireRecord T>
std::optional<T> BytesToStructAt(std::span<const uint8_t> bytes, size_t offset, bool toEngineErrorLog = true)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
    {
        LogConversionFailure(toEngineErrorLog, bytes.size(), typeid(T).name(), sizeof(T),
                             "the bytes end before the record does");
        return std::nullopt;
    }
    T record;
    std::memcpy(&record, bytes.data() + offset, sizeof(T));
    return record;
}

template<WireRecord T>
std::optional<T> BytesToStruct(std::span<const uint8_t> bytes)
{
    return BytesToStructAt<T>(bytes, 0, false);
}

// Consecutive records; nothing (and an error line) when the length is not a whole multiple of
// the record's size.
template<WireRecord T>
std::optional<std::vector<T>> BytesToStructArray(std::span<const uint8_t> bytes)
{
    if (bytes.size() % sizeof(T) != 0)
    {
        LogArrayLengthMismatch(bytes.size(), sizeof(T), typeid(T).name());
        return std::nullopt;
    }
    std::vector<T> records(bytes.size() / sizeof(T));
    if (!records.empty())
        std::memcpy(records.data(), bytes.data(), bytes.size());
    return records;
}

template<WireRecord T>
bool CheckMessageSize(int32_t received)
{
    if (received == SizeOf<T>())
        return true;
    LogSizeMismatch(received, sizeof(T), typeid(T).name());
    return false;
}

// A fixed array field of a packed record, copied out into aligned storage: a pointer into a
// packed record may be misaligned, so the field's bytes are copied from the record's image.
template<class T, size_t N, WireRecord R>
std::array<T, N> ArrayField(const R& record, size_t offset)
{
    static_assert(std::is_trivially_copyable_v<T>);
    std::array<T, N> values;
    std::memcpy(values.data(), reinterpret_cast<const uint8_t*>(&record) + offset, sizeof values);
    return values;
}

// Copies the source into the destination, element by element (converting, so int32 widens to
// int64), when the destination is at least as long; otherwise leaves it as it was: false.
template<class T, class S>
bool CopyArray(std::span<T> destination, std::span<const S> source)
{
    if (destination.size() < source.size())
        return false;
    for (size_t i = 0; i < source.size(); ++i)
        destination[i] = static_cast<T>(source[i]);
    return true;
}

void LogArrayCopyMismatch(size_t rows, size_t columns, size_t length);

// The two-dimensional form: element i of a source of rows x columns goes to [i / columns][i %
// columns]; a source of any other length logs both sizes and copies nothing.
template<class T, size_t Rows, size_t Columns, class S>
bool CopyArray(T (&destination)[Rows][Columns], std::span<const S> source)
{
    if (source.size() != Rows * Columns)
    {
        LogArrayCopyMismatch(Rows, Columns, source.size());
        return false;
    }
    for (size_t i = 0; i < source.size(); ++i)
        destination[i / Columns][i % Columns] = static_cast<T>(source[i]);
    return true;
}

// Every @ becomes a line break; each piece, empty ones too, ends with one.
std::string FormatText(std::string_view text);
// A record's fixed text field: its code page 936 bytes before the first zero byte (all of them
// when it holds none), decoded.
std::u16string BytesToString(std::span<const int8_t> field);
// The text's code page 936 bytes, exactly as many as it encodes to: no terminating zero and no
// padding. Callers copy them into the record's zero-filled field.
std::vector<int8_t> StringToBytes(std::u16string_view text);
// The four bytes in network order; -1 (and a log line) for any other length. The bytes are
// reversed in place, as callers of this conversion have always seen them left.
int32_t BigEndianToInt32(std::span<uint8_t> bytes);
} // namespace MessageSerializer

class NetMessage
{
public:
    static constexpr int32_t HeaderSize = Wire::kHeaderSize;

    NetMessage() = default;
    // Frames `payload` behind `header`, whose Size becomes payload length + 20.
    NetMessage(const MessageHeader& header, std::span<const uint8_t> payload);
    template<WireRecord T>
    NetMessage(int32_t mainId, int32_t subId, int32_t param, int32_t clientTag, const T& record)
        : NetMessage(MessageHeader{0, mainId, subId, param, clientTag},
                     MessageSerializer::RecordImage(record))
    {
    }

    // Takes the bytes of one whole received message. Nothing when fewer than a header's bytes are
    // given; a length that differs from the header's Size logs a line and leaves no payload.
    static std::optional<NetMessage> Parse(Bytes bytes);
    // The same for a frame whose header was read already, as a reader that cut the frame by its
    // Size has it: no second look at the header, and no log line (the caller checks the length).
    static NetMessage FromFrame(const MessageHeader& header, Bytes&& frame)
    {
        const bool hasPayload = static_cast<int32_t>(frame.size()) == header.Size && header.Size > HeaderSize;
        return NetMessage(std::move(frame), header, hasPayload);
    }

    int32_t MainId() const { return m_Header.MainId; }
    int32_t SubId() const { return m_Header.SubId; }
    int32_t Param() const { return m_Header.Param; }
    const MessageHeader& Header() const { return m_Header; }

    int32_t BufferLength() const { return static_cast<int32_t>(m_Buffer.size()); }
    const Bytes& Buffer() const { return m_Buffer; }
    Bytes TakeBuffer() { return std::move(m_Buffer); }
    bool HasPayload() const { return m_HasPayload; }
    // The bytes after the header; empty when there is no payload.
    std::span<const uint8_t> Payload() const;
    // -1 when there is no payload.
    int32_t PayloadLength() const { return m_HasPayload ? BufferLength() - HeaderSize : -1; }

private:
    // The buffer is moved straight into place: no empty one is made first and swapped away.
    NetMessage(Bytes&& buffer, const MessageHeader& header, bool hasPayload)
        : m_Buffer(std::move(buffer)), m_Header(header), m_HasPayload(hasPayload)
    {
    }

    Bytes m_Buffer;
    MessageHeader m_Header;
    bool m_HasPayload = false;
};
} // namespace GamePlatform
