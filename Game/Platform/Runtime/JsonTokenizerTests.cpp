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

} // namespace
} // namespace GamePlatform
