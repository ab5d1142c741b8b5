#pragma once
// The three fixed checks the hall's forms and one game's input field apply to typed text: an
// account name, a name written in Chinese characters, and a string of digits.
#include <string_view>

namespace GamePlatform {

struct TextPatterns
{
    // 4 to 16 Latin letters, digits or underscores.
    static constexpr const wchar_t* kPatternA = L"^[A-Za-z0-9_]{4,16}$";
    // 2 to 8 characters of the CJK unified ideographs.
    static constexpr const wchar_t* kPatternB = L"^[\u4e00-\u9fa5]{2,8}$";
    // One or more decimal digits.
    static constexpr const wchar_t* kPatternC = L"^[0-9]+$";

    static bool IsMatchA(std::u16string_view text);
    static bool IsMatchB(std::u16string_view text);
    static bool IsMatchC(std::u16string_view text);
};

} // namespace GamePlatform
