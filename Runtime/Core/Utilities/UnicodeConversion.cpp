/*
 * Decodes UTF-8 one sequence at a time and writes each code point as one or two UTF-16 units. The
 * lead byte sets the sequence length, its first payload bits and the smallest value allowed, then
 * the continuation bytes are merged in and the result is range-checked.
 */
#include "Runtime/Core/Utilities/UnicodeConversion.h"

#include <cstdint>

namespace
{
// The payload bits of the lead byte, and the lowest code point that needs this length; a lower
// result is an overlong form.
struct SequenceForm
{
    size_t length;
    uint32_t leadBits;
    uint32_t smallest;
};

// The lead bytes 0xC0, 0xC1 and 0xF5-0xFF can only begin overlong or out-of-range forms.
bool ClassifyLeadByte(uint8_t lead, SequenceForm& form)
{
    if (lead < 0x80)
        form = {1, lead, 0};
    else if (lead >= 0xC2 && lead <= 0xDF)
        form = {2, lead & 0x1Fu, 0x80};
    else if (lead >= 0xE0 && lead <= 0xEF)
        form = {3, lead & 0x0Fu, 0x800};
    else if (lead >= 0xF0 && lead <= 0xF4)
        form = {4, lead & 0x07u, 0x10000};
    else
        return false;
    return true;
}
} // namespace

bool ConvertUTF8toUTF16(const char* text, size_t length, char16_t* out, size_t& outCount)
{
    outCount = 0;
    if (length == 0)
        return true;
    if (!text || !out)
        return false;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    size_t produced = 0;
    for (size_t i = 0; i < length;)
    {
        SequenceForm form;
        // Since i is below length the subtraction cannot wrap, and a sequence cut off by the end
        // is refused before its bytes are read.
        if (!ClassifyLeadByte(bytes[i], form) || length - i < form.length)
            return false;
        uint32_t codePoint = form.leadBits;
        for (size_t k = 1; k < form.length; ++k)
        {
            const uint8_t continuation = bytes[i + k];
            if ((continuation & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: 0xE2 0x82 0xAC goes from 0x2 to 0x82 to
            // 0x20AC.
            codePoint = (codePoint << 6) | (continuation & 0x3Fu);
        }
        if (codePoint < form.smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        if (codePoint >= 0x10000)
        {
            // U+1F600 leaves 0xF600, whose upper bits 0x3D give 0xD83D and lower ten bits 0x200
            // give 0xDE00.
            codePoint -= 0x10000;
            out[produced++] = char16_t(0xD800 + (codePoint >> 10));
            out[produced++] = char16_t(0xDC00 + (codePoint & 0x3FF));
        }
        else
        {
            out[produced++] = char16_t(codePoint);
        }
        i += form.length;
    }
    // Set only on success; after a failure out may hold units already converted, but the count
    // stays 0.
    outCount = produced;
    return true;
}
