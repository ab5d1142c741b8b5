/*
 * Converts between UTF-16 and code page 936 through one Encode and one Decode template, each of
 * which writes to a sink. The array calls pass an ArrayWriter and the count calls a Counter, so a
 * count follows the same path as the conversion it predicts. Ranges are checked before a subspan
 * is taken, because std::span does not promise to check them. Gbk936Decoder runs a loop of its
 * own, since it carries a lead byte from call to call, but shares IsLead and DecodePair.
 */
#include "Game/Platform/Text/Gbk936Encoding.h"

#include "Host/ScriptRuntime/Core/Exception.h"

namespace GamePlatform {
namespace {

constexpr uint8_t kReplacement = '?';

void CheckRange(size_t size, int index, int count)
{
    // The order matters: index is known to lie within size before size - index is taken, so that
    // cannot wrap. With size 2, index 1 and count 2 fail (2 > 1), while index 2 and count 0 pass.
    if (index < 0 || count < 0 || static_cast<size_t>(index) > size || static_cast<size_t>(count) > size - index)
        sr::Throw<sr::ArgumentOutOfRangeException>("Index and count must refer to a location within the array");
}

void CheckOutputIndex(size_t size, int index)
{
    // An index equal to the size passes: a conversion that writes nothing then succeeds, and any
    // other fails at its first Put.
    if (index < 0 || static_cast<size_t>(index) > size)
        sr::Throw<sr::ArgumentOutOfRangeException>("Index must refer to a location within the array");
}

// Writes into an output array from an index on; running out of room is an argument error.
template <class T>
class ArrayWriter
{
public:
    ArrayWriter(std::span<T> out, int index) : m_Out(out), m_Position(index) {}
    void Put(T value)
    {
        // Checked per element, so what was put before the room ran out stays in the caller's
        // array.
        if (m_Position >= m_Out.size())
            sr::Throw<sr::ArgumentException>("The output array is too small");
        m_Out[m_Position++] = value;
    }
    size_t Written(int index) const { return m_Position - index; }

private:
    std::span<T> m_Out;
    size_t m_Position;
};

// Counts what would be written.
template <class T>
struct Counter
{
    void Put(T) { ++count; }
    size_t count = 0;
};

template <class Sink>
void Encode(const GbkTables& tables, std::span<const char16_t> chars, Sink& sink)
{
    for (char16_t unit : chars)
    {
        // These units bypass the tables and become one byte of the same value. 0x80 and 0xFF do
        // not come back: Decode turns those bytes into '?'.
        if (unit <= 0x80 || unit == 0xFF)
        {
            sink.Put(static_cast<uint8_t>(unit));
            continue;
        }
        // Each unit is looked up alone, so a surrogate pair counts as two characters. 0 means no
        // mapping; otherwise the high byte goes out first, 0xD2BB as D2 BB.
        const uint16_t doubleByte = tables.Encode(unit);
        if (doubleByte == 0)
        {
            sink.Put(kReplacement);
            continue;
        }
        sink.Put(static_cast<uint8_t>(doubleByte >> 8));
        sink.Put(static_cast<uint8_t>(doubleByte));
    }
}

// A byte that starts a double byte (which may still turn out invalid).
bool IsLead(uint8_t byte)
{
    // Being a lead decides whether the next byte is consumed too: A1 41 gives a single '?', but
    // 0x81 is no lead, so 81 41 gives '?' and 'A'.
    return (byte >= 0xA1 && byte <= 0xFE) || byte == 0x8E || byte == 0x8F;
}

char16_t DecodePair(const GbkTables& tables, uint8_t lead, uint8_t trail)
{
    const char16_t unit = tables.Decode(lead, trail);
    return unit != 0 ? unit : kReplacement;
}

template <class Sink>
void Decode(const GbkTables& tables, std::span<const uint8_t> bytes, Sink& sink)
{
    // A lead that is the last byte of the span has no trail to take and becomes '?'; nothing is
    // kept for a later call.
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        const uint8_t byte = bytes[i];
        if (byte < 0x80)
            sink.Put(byte);
        else if (IsLead(byte) && i + 1 < bytes.size())
            sink.Put(DecodePair(tables, byte, bytes[++i]));
        else
            sink.Put(kReplacement);
    }
}

} // namespace

Gbk936Encoding::Gbk936Encoding() : m_Tables(GbkTables::Get()) {}

Gbk936Encoding::Gbk936Encoding(std::shared_ptr<const GbkTables> tables) : m_Tables(std::move(tables)) {}

int Gbk936Encoding::GetBytes(std::span<const char16_t> chars, int charIndex, int charCount, std::span<uint8_t> bytes,
                             int byteIndex) const
{
    CheckRange(chars.size(), charIndex, charCount);
    CheckOutputIndex(bytes.size(), byteIndex);
    ArrayWriter<uint8_t> writer(bytes, byteIndex);
    Encode(*m_Tables, chars.subspan(charIndex, charCount), writer);
    return static_cast<int>(writer.Written(byteIndex));
}

int Gbk936Encoding::GetByteCount(std::span<const char16_t> chars, int index, int count) const
{
    CheckRange(chars.size(), index, count);
    Counter<uint8_t> counter;
    Encode(*m_Tables, chars.subspan(index, count), counter);
    return static_cast<int>(counter.count);
}

int Gbk936Encoding::GetChars(std::span<const uint8_t> bytes, int byteIndex, int byteCount, std::span<char16_t> chars,
                             int charIndex) const
{
    CheckRange(bytes.size(), byteIndex, byteCount);
    CheckOutputIndex(chars.size(), charIndex);
    ArrayWriter<char16_t> writer(chars, charIndex);
    Decode(*m_Tables, bytes.subspan(byteIndex, byteCount), writer);
    return static_cast<int>(writer.Written(charIndex));
}

int Gbk936Encoding::GetCharCount(std::span<const uint8_t> bytes, int index, int count) const
{
    CheckRange(bytes.size(), index, count);
    Counter<char16_t> counter;
    Decode(*m_Tables, bytes.subspan(index, count), counter);
    return static_cast<int>(counter.count);
}

int Gbk936Encoding::GetMaxByteCount(int charCount) const
{
    if (charCount < 0)
        sr::Throw<sr::ArgumentOutOfRangeException>("The count must not be negative");
    // No unit yields more than two bytes.
    return 2 * charCount;
}

int Gbk936Encoding::GetMaxCharCount(int byteCount) const
{
    if (byteCount < 0)
        sr::Throw<sr::ArgumentOutOfRangeException>("The count must not be negative");
    // Each character uses up at least one byte. The bound also holds for a Gbk936Decoder call that
    // starts with a held lead, which yields a character only together with a new byte.
    return byteCount;
}

Gbk936Decoder Gbk936Encoding::GetDecoder() const
{
    // The decoder shares ownership of the tables, so it may outlive this encoding.
    return Gbk936Decoder(m_Tables);
}

std::vector<uint8_t> Gbk936Encoding::GetBytes(std::u16string_view text) const
{
    std::span<const char16_t> chars(text.data(), text.size());
    // Sized for the worst case, then cut to the count the conversion returns.
    std::vector<uint8_t> bytes(GetMaxByteCount(static_cast<int>(text.size())));
    bytes.resize(GetBytes(chars, 0, static_cast<int>(chars.size()), bytes, 0));
    return bytes;
}

std::u16string Gbk936Encoding::GetString(std::span<const uint8_t> bytes) const
{
    std::u16string text(bytes.size(), u'\0');
    std::span<char16_t> chars(text.data(), text.size());
    text.resize(GetChars(bytes, 0, static_cast<int>(bytes.size()), chars, 0));
    return text;
}

int Gbk936Decoder::GetChars(std::span<const uint8_t> bytes, int byteIndex, int byteCount, std::span<char16_t> chars,
                            int charIndex)
{
    CheckRange(bytes.size(), byteIndex, byteCount);
    CheckOutputIndex(chars.size(), charIndex);
    ArrayWriter<char16_t> writer(chars, charIndex);
    for (uint8_t byte : bytes.subspan(byteIndex, byteCount))
    {
        // Tested before the byte's own value, so whatever follows a held lead is taken as its
        // trail, even ASCII. 0 can mean "none held" because IsLead accepts no zero byte.
        if (m_PendingLead != 0)
        {
            writer.Put(DecodePair(*m_Tables, m_PendingLead, byte));
            m_PendingLead = 0;
        }
        else if (byte < 0x80)
            writer.Put(byte);
        else if (IsLead(byte))
            m_PendingLead = byte;
        else
            writer.Put(kReplacement);
    }
    // A lead still held here is not counted and puts no '?'; it waits for the next call that
    // brings a byte.
    return static_cast<int>(writer.Written(charIndex));
}

} // namespace GamePlatform
