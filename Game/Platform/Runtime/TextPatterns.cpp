/*
 * Widens typed text to one wchar_t per code point and searches it with a fixed pattern, built on
 * the first call and kept.
 */
#include "Game/Platform/Runtime/TextPatterns.h"

#include <regex>
#include <string>

namespace GamePlatform {
namespace {

// The text's code points (surrogate pairs joined), for the wide regular expressions.
std::wstring WideText(std::u16string_view text)
{
    std::wstring wide;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char32_t c = text[i];
        // A high surrogate followed by a low one gives one character: D83D DE00 becomes 10000 +
        // F400 + 200 = 1F600 (hex). An unpaired surrogate passes through as it is.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        wide.push_back(wchar_t(c));
    }
    return wide;
}

bool MatchesPattern(const std::wregex& pattern, std::u16string_view text)
{
    return std::regex_search(WideText(text), pattern);
}

} // namespace

bool TextPatterns::IsMatchA(std::u16string_view text)
{
    static const std::wregex pattern(kPatternA);
    return MatchesPattern(pattern, text);
}

bool TextPatterns::IsMatchB(std::u16string_view text)
{
    static const std::wregex pattern(kPatternB);
    return MatchesPattern(pattern, text);
}

bool TextPatterns::IsMatchC(std::u16string_view text)
{
    static const std::wregex pattern(kPatternC);
    return MatchesPattern(pattern, text);
}

} // namespace GamePlatform
