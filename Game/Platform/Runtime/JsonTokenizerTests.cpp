#include "Game/Platform/Runtime/JsonTokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace GamePlatform {
namespace {

struct DoubleCase
{
    const char* text;
    std::optional<double> expected; // none: the text spells no double
};

class ParseJsonDoubleTest : public ::testing::TestWithParam<DoubleCase>
{
};

// The C library's answers, where the conversion without it takes its input differently: a plus
// sign, numbers beyond a double's range, partial and empty texts.
TEST_P(ParseJsonDoubleTest, AnswersAsTheCLibraryDoes)
{
    double value = -7.0;
    const bool parsed = ParseJsonDouble(GetParam().text, value);
    ASSERT_EQ(parsed, GetParam().expected.has_value()) << GetParam().text;
    if (parsed)
    {
        EXPECT_EQ(value, *GetParam().expected) << GetParam().text;
        EXPECT_EQ(std::signbit(value), std::signbit(*GetParam().expected)) << GetParam().text;
    }
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseJsonDoubleTest,
    ::testing::Values(DoubleCase{"1.25", 1.25}, DoubleCase{"-0.5e1", -5.0}, DoubleCase{"+3", 3.0},
                      DoubleCase{"+.5", 0.5}, DoubleCase{"5.", 5.0}, DoubleCase{"-0", -0.0},
                      DoubleCase{"0.1", 0.1}, DoubleCase{"1e999", kInfinity}, DoubleCase{"-1e999", -kInfinity},
                      DoubleCase{"1e-999", 0.0}, DoubleCase{"-1e-999", -0.0}, DoubleCase{"+-1", std::nullopt},
                      DoubleCase{"++1", std::nullopt}, DoubleCase{"+", std::nullopt}, DoubleCase{"", std::nullopt},
                      DoubleCase{".", std::nullopt}, DoubleCase{"1.5.2", std::nullopt},
                      DoubleCase{"1e", std::nullopt}, DoubleCase{"--1", std::nullopt}));

// The plain form is a shortcut: where it reads a word, it reads the very double the full
// conversion does (sign of zero included); every other word it leaves to that conversion.
TEST(ParsePlainJsonDecimalTest, ReadsWhatTheFullConversionReadsAndLeavesTheRest)
{
    uint64_t seed = 12345;
    const auto next = [&] { return seed = seed * 6364136223846793005u + 1442695040888963407u; };
    for (int i = 0; i < 20000; ++i)
    {
        const int digitCount = int(next() >> 60) % 15 + 1;
        std::string word = next() >> 63 ? "-" : "";
        const int point = int(next() >> 58) % (digitCount + 2) - 1; // -1: no point
        for (int d = 0; d < digitCount; ++d)
        {
            if (d == point)
                word += '.';
            word += char('0' + (next() >> 59) % 10);
        }
        if (point == digitCount)
            word += '.';
        double plain = 0.0;
        double full = 0.0;
        ASSERT_TRUE(ParsePlainJsonDecimal(std::u16string(word.begin(), word.end()), plain)) << word;
        ASSERT_TRUE(ParseJsonDouble(word, full)) << word;
        EXPECT_EQ(plain, full) << word;
        EXPECT_EQ(std::signbit(plain), std::signbit(full)) << word;
    }
    for (const std::u16string_view word : {u"", u"-", u".", u"-.", u"1e5", u"1.5e2", u"+1", u"1.2.3", u"--1", u"1-2",
                                           u"1234567890123456", u"0.1234567890123456", u"12a"})
    {
        double value = -7.0;
        EXPECT_FALSE(ParsePlainJsonDecimal(word, value)) << std::string(word.begin(), word.end());
        EXPECT_EQ(value, -7.0);
    }
}

// The quote or backslash is found wherever it stands in the runs compared at once (before,
// across and after each eight characters) and in the characters after the last whole run.
TEST(FindJsonQuoteOrEscapeTest, FindsTheFirstQuoteOrBackslashAtEveryPlace)
{
    for (size_t length = 0; length <= 40; ++length)
    {
        const std::u16string plain(length, u'x');
        EXPECT_EQ(length, FindJsonQuoteOrEscape(plain, 0)) << length;
        for (size_t at = 0; at < length; ++at)
            for (const char16_t stop : {u'"', u'\\'})
            {
                std::u16string text = plain;
                text[at] = stop;
                // A wide character that only shares the low byte with the quote is no quote.
                if (at + 1 < length)
                    text[at + 1] = char16_t(0x2200 | stop);
                for (size_t from = 0; from <= at; ++from)
                    EXPECT_EQ(at, FindJsonQuoteOrEscape(text, from)) << length << " " << at << " " << from;
                EXPECT_EQ(length, FindJsonQuoteOrEscape(text, at + 1)) << length << " " << at;
            }
    }
}

struct PlainDialect
{
    static bool IsWhiteSpace(char16_t c) { return c == u' '; }
    static bool IsWordCharacter(char16_t c) { return c >= u'0' && c <= u'9'; }
    static constexpr bool kKeywordsAreWholeWords = true;
    static constexpr bool kDecodesUnicodeEscapes = true;
    static constexpr std::u16string_view kUnicodeEscapePrefix = {};
    static constexpr std::u16string_view kUnicodeEscapeSuffix = {};
};

// Runs of plain characters of every length around escapes decode to themselves with each escape
// in its place, and the read ends right after the closing quote, or at the end without one.
TEST(JsonTokenizerTest, StringsWithEscapesBetweenRunsOfEveryLengthDecode)
{
    std::u16string decoded;
    for (size_t before = 0; before <= 18; ++before)
        for (size_t after = 0; after <= 18; ++after)
            for (const bool closed : {true, false})
            {
                const std::u16string head(before, u'a');
                const std::u16string tail(after, u'b');
                const std::u16string text = u"\"" + head + u"\\n" + tail + u"\\u0041\\/" + tail + (closed ? u"\"," : u"");
                JsonTokenizer<PlainDialect> tokens(text);
                const auto read = tokens.ReadString(decoded);
                EXPECT_EQ(head + u"\n" + tail + u"A/" + tail, read.text) << before << " " << after;
                EXPECT_EQ(closed, read.complete) << before << " " << after;
                EXPECT_EQ(text.size() - (closed ? 1 : 0), tokens.Position()) << before << " " << after;
            }
}

} // namespace
} // namespace GamePlatform
