/*
 * Converts between UTF-8 and UTF-16 one character at a time into buffers the caller owns. The
 * count is set to 0 first and to its real value only on success. The two string functions allocate
 * for the worst case, run the same loops and trim the result to the count.
 */
#include "Runtime/Player/iOS/TextConversion.h"

#include "Host/UIKit/PlatformString.h"

bool UTF8ToUTF16(const char* text, int32_t length, uint16_t* units, int32_t capacity, int32_t* unitCount)
{
    *unitCount = 0;
    // Null pointers are refused only when there is something to convert, so an empty text succeeds
    // without buffers.
    if (length < 0 || (length > 0 && (!text || !units)))
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    int32_t written = 0;
    int32_t index = 0;
    while (index < length)
    {
        const int32_t sequenceLength = uikit::UTF8SequenceLength(bytes[index]);
        // An unfinished sequence at the end is dropped; what came before is the result.
        if (index + sequenceLength - 1 >= length)
            break;
        // Units stored before a failure stay in the buffer, so callers must go by the count, which
        // is still 0.
        if (!uikit::IsLegalUTF8Sequence(bytes + index, sequenceLength) || written >= capacity)
            return false;
        const char32_t codePoint = uikit::DecodeUTF8Sequence(bytes + index, sequenceLength);
        units[written++] = codePoint > 0xFFFF ? uint16_t(0xFFFD) : uint16_t(codePoint);
        index += sequenceLength;
    }
    *unitCount = written;
    return true;
}

bool UTF16ToUTF8(const uint16_t* units, int32_t count, char* bytes, int32_t capacity, int32_t* byteCount)
{
    *byteCount = 0;
    if (count < 0 || (count > 0 && (!units || !bytes)))
        return false;
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        char32_t codePoint = units[i];
        // The bound is tested before the next unit is read. For D83D DE00 the sum is 3D * 400 +
        // 200 + 10000 = 1F600 in hex, and the ++i skips the low half already used.
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
            codePoint = (codePoint - 0xD800) * 0x400 + (units[++i] - 0xDC00) + 0x10000;
        uint8_t encoded[4];
        const int32_t size = uikit::EncodeUTF8(codePoint, encoded);
        // Checked before the first byte is stored, so a character is never cut in half at the end
        // of the buffer.
        if (size > capacity - written)
            return false;
        for (int32_t b = 0; b < size; ++b)
            bytes[written++] = char(encoded[b]);
    }
    *byteCount = written;
    return true;
}

std::u16string UTF8ToUTF16String(const std::string& text)
{
    std::u16string units(text.size(), u'\0');
    int32_t count = 0;
    if (!UTF8ToUTF16(text.data(), int32_t(text.size()), reinterpret_cast<uint16_t*>(units.data()),
                     int32_t(units.size()), &count))
        return {};
    units.resize(size_t(count));
    return units;
}

std::string UTF16ToUTF8String(const std::u16string& units)
{
    std::string bytes(units.size() * 4, '\0');
    int32_t count = 0;
    UTF16ToUTF8(reinterpret_cast<const uint16_t*>(units.data()), int32_t(units.size()), bytes.data(),
                int32_t(bytes.size()), &count);
    bytes.resize(size_t(count));
    return bytes;
}
