/*
 * Runs one table of valid and invalid UTF-8 through the converter and checks both the answer and
 * the units produced.
 */
#include "Runtime/Core/Utilities/UnicodeConversion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct ConversionCase
{
    const char* name;
    std::string utf8;
    bool valid;
    std::u16string expected;
};

// The literal "\xC3" "a" is split because a hex escape would otherwise take the "a" as another
// digit. The last valid code point, U+10FFFF, and the first one above it are both present.
const ConversionCase kConversionCases[] = {
    {"ascii", "abc", true, u"abc"},
    {"empty", "", true, u""},
    {"two-byte", "\xC3\xA9", true, u"\u00E9"},
    {"three-byte", "\xE2\x82\xAC", true, u"\u20AC"},
    {"four-byte becomes a surrogate pair", "\xF0\x9F\x98\x80", true, u"\U0001F600"},
    {"embedded NUL", std::string("a\0b", 3), true, std::u16string(u"a\0b", 3)},
    {"largest code point", "\xF4\x8F\xBF\xBF", true, u"\U0010FFFF"},
    {"stray continuation byte", "a\x80", false, u""},
    {"truncated sequence", "\xE2\x82", false, u""},
    {"missing continuation", "\xC3" "a", false, u""},
    {"overlong slash", "\xC0\xAF", false, u""},
    {"overlong three-byte", "\xE0\x80\xAF", false, u""},
    {"encoded surrogate", "\xED\xA0\x80", false, u""},
    {"above U+10FFFF", "\xF4\x90\x80\x80", false, u""},
    {"invalid lead byte", "\xFF", false, u""},
};
} // namespace

TEST(UnicodeConversion, ConvertsValidTextAndRefusesInvalidWithCountZero)
{
    for (const ConversionCase& test : kConversionCases)
    {
        // The extra unit keeps the output pointer non-null for the empty text.
        std::vector<char16_t> units(test.utf8.size() + 1, u'?');
        // Starts at 99 so that a refused text must really set it to 0, which then compares equal
        // to the empty expected string.
        size_t count = 99;
        EXPECT_EQ(test.valid, ConvertUTF8toUTF16(test.utf8.data(), test.utf8.size(), units.data(), count)) << test.name;
        EXPECT_EQ(test.expected, std::u16string(units.data(), count)) << test.name;
    }
}
