#include "Game/Platform/Runtime/JsonTokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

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

} // namespace
} // namespace GamePlatform
