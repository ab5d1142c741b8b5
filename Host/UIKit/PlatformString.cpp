/*
 * Converts strictly between UTF-8 bytes and UTF-16 units: malformed input in either direction
 * gives no value instead of a replacement character. FromUTF8 takes a length from the lead byte,
 * checks the sequence and only then decodes it, since the decoder relies on a length of 1 to 4.
 * UTF8 joins surrogate pairs before encoding.
 */
#include "Host/UIKit/PlatformString.h"

namespace uikit
{

int32_t UTF8SequenceLength(uint8_t lead)
{
    // Stray continuation bytes also count as 1; IsLegalUTF8Sequence rejects them, as it does
    // lengths 5 and 6.
    if (lead < 0xC0)
        return 1;
    if (lead < 0xE0)
        return 2;
    if (lead < 0xF0)
        return 3;
    if (lead < 0xF8)
        return 4;
    return lead < 0xFC ? 5 : 6;
}

bool IsLegalUTF8Sequence(const uint8_t* bytes, int32_t length)
{
    if (length < 1 || length > 4)
        return false;
    for (int32_t i = 1; i < length; ++i)
    {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return false;
    }
    if (length > 1)
    {
        const uint8_t second = bytes[1];
        // These leads narrow the second byte: E0 and F0 would allow overlong forms, ED surrogates,
        // and F4 values above 0x10FFFF.
        switch (bytes[0])
        {
        case 0xE0: if (second < 0xA0) return false; break;
        case 0xED: if (second > 0x9F) return false; break;
        case 0xF0: if (second < 0x90) return false; break;
        case 0xF4: if (second > 0x8F) return false; break;
        default: break;
        }
    }
    // Rejects a lone continuation byte, the leads C0 and C1, which could only start overlong
    // forms, and leads above F4.
    return !(bytes[0] >= 0x80 && bytes[0] <= 0xC1) && bytes[0] <= 0xF4;
}

char32_t DecodeUTF8Sequence(const uint8_t* bytes, int32_t length)
{
    // Indexed by sequence length. E2 82 AC keeps 2, 02 and 2C, which join to 0x20AC.
    static constexpr uint8_t kLeadMasks[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t codePoint = bytes[0] & kLeadMasks[length];
    for (int32_t i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (bytes[i] & 0x3F);
    return codePoint;
}

int32_t EncodeUTF8(char32_t codePoint, uint8_t* out)
{
    if (codePoint < 0x80)
    {
        out[0] = uint8_t(codePoint);
        return 1;
    }
    // 0x20AC needs two trailing bytes and becomes E2 82 AC. The output needs room for up to four
    // bytes.
    const int32_t trailing = codePoint < 0x800 ? 1 : codePoint < 0x10000 ? 2 : 3;
    static constexpr uint8_t kLeadMarks[] = {0, 0xC0, 0xE0, 0xF0};
    out[0] = uint8_t(kLeadMarks[trailing] | (codePoint >> (6 * trailing)));
    for (int32_t i = 1; i <= trailing; ++i)
        out[i] = uint8_t(0x80 | ((codePoint >> (6 * (trailing - i))) & 0x3F));
    return trailing + 1;
}

std::optional<String> String::FromUTF8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    std::u16string units;
    // Enough for any input, as no sequence yields more units than it has bytes.
    units.reserve(size);
    size_t index = 0;
    while (index < size)
    {
        const int32_t length = UTF8SequenceLength(bytes[index]);
        // The length test comes first so that the legality check never reads past the end.
        if (size_t(length) > size - index || !IsLegalUTF8Sequence(bytes + index, length))
            return std::nullopt;
        char32_t codePoint = DecodeUTF8Sequence(bytes + index, length);
        if (codePoint >= 0x10000)
        {
            // 0x1F600 leaves 0xF600, which splits into D83D and DE00.
            codePoint -= 0x10000;
            units.push_back(char16_t(0xD800 + (codePoint >> 10)));
            units.push_back(char16_t(0xDC00 + (codePoint & 0x3FF)));
        }
        else
        {
            units.push_back(char16_t(codePoint));
        }
        index += size_t(length);
    }
    return String(std::move(units));
}

std::optional<std::string> String::UTF8() const
{
    std::string bytes;
    // The worst case is three bytes per unit; a surrogate pair needs four for its two units.
    bytes.reserve(m_Units.size() * 3);
    for (size_t i = 0; i < m_Units.size(); ++i)
    {
        char32_t codePoint = m_Units[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        {
            // A high surrogate must be followed by a low one; a low one on its own fails the first
            // test.
            const bool paired = codePoint <= 0xDBFF && i + 1 < m_Units.size() && m_Units[i + 1] >= 0xDC00 &&
                                m_Units[i + 1] <= 0xDFFF;
            if (!paired)
                return std::nullopt;
            // Also steps over the low half, so the loop does not meet it again.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (m_Units[++i] - 0xDC00);
        }
        uint8_t encoded[4];
        bytes.append(reinterpret_cast<const char*>(encoded), size_t(EncodeUTF8(codePoint, encoded)));
    }
    return bytes;
}

const String* MutableDictionary::ObjectForKey(const String& key) const
{
    auto it = m_Entries.find(key);
    // Points at the dictionary's own entry, not a copy; null when the key is absent.
    return it == m_Entries.end() ? nullptr : &it->second;
}

} // namespace uikit
