#include "Game/Platform/Runtime/JsonTokenizer.h"

#include <charconv>
#include <cstdlib>

#include "Host/ScriptRuntime/Core/Exception.h"

namespace GamePlatform {
namespace {

int HexDigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

char16_t JsonSimpleEscape(char16_t c)
{
    switch (c)
    {
    case u'"': case u'\\': case u'/':
        return c;
    case u'b':
        return u'\b';
    case u'f':
        return u'\f';
    case u'n':
        return u'\n';
    case u'r':
        return u'\r';
    case u't':
        return u'\t';
    default:
        return 0;
    }
}

char16_t DecodeJsonUnicodeEscape(std::u16string_view text, size_t& position)
{
    // `position` must not exceed the size, or the unsigned difference wraps around.
    if (text.size() - position < 4)
        sr::Throw<sr::FormatException>("The \\u escape runs past the end of the text.");
    char16_t unit = 0;
    for (int i = 0; i < 4; ++i)
    {
        const int digit = HexDigitValue(text[position++]);
        if (digit < 0)
            sr::Throw<sr::FormatException>("The \\u escape is not four hexadecimal digits.");
        unit = char16_t(unit * 16 + digit);
    }
    return unit;
}

std::string JsonAsciiWord(std::u16string_view word)
{
    std::string ascii;
    ascii.reserve(word.size());
    for (char16_t c : word)
    {
        // Narrowing alone would turn U+0131 into 0x31, the digit 1.
        if (c > 0x7F)
            return {};
        ascii.push_back(char(c));
    }
    return ascii;
}

bool ParseJsonDouble(std::string_view text, double& value)
{
    // The conversion takes no plus sign: one is skipped unless a minus follows it.
    const char* first = text.data();
    const char* const last = first + text.size();
    if (first != last && *first == '+' && ++first != last && *first == '-')
        return false;
    const auto [end, error] = std::from_chars(first, last, value);
    // "1.5.2" stops at its second point. An empty text does end at `last`, so it needs its own
    // test.
    if (first == last || end != last)
        return false;
    // from_chars leaves `value` unset here; strtod gives infinity for "1e999" and negative zero
    // for "-1e-999", and needs a terminated copy.
    if (error == std::errc::result_out_of_range)
        value = std::strtod(std::string(text).c_str(), nullptr);
    return error == std::errc() || error == std::errc::result_out_of_range;
}

} // namespace GamePlatform
