// Sums, differences, products and quotients of server amounts: exact inside the range, held at
// the nearest limit outside it with one line each time.
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "Game/Core/Common/ServerAmounts.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameCore
{
namespace
{
constexpr int64_t kHigh = std::numeric_limits<int64_t>::max();
constexpr int64_t kLow = std::numeric_limits<int64_t>::min();

TEST(ServerAmountsTest, ResultsInsideTheRangeAreExactAndOutsideItStopAtTheNearestLimitWithOneLine)
{
    struct Case
    {
        const char* name;
        int64_t result;
        int64_t expected;
        size_t lines;
    };
    GamePlatform::LogRecorder log;
    const auto lines = [&log] { return log.CountContaining("leaves the amounts' range"); };
    // The result in the case is computed before this body runs, so the line count has to be read
    // into `before` in an earlier statement. Read in here, it would already include the line under
    // test and the difference would be 0.
    const auto check = [&](const Case& c, size_t before) {
        EXPECT_EQ(c.result, c.expected) << c.name;
        EXPECT_EQ(lines() - before, c.lines) << c.name;
    };
    size_t before = lines();
    check({"sum", AddAmounts<int64_t>(40, 2, "sum"), 42, 0}, before);
    before = lines();
    check({"sum over", AddAmounts(kHigh, int64_t(1), "sum over"), kHigh, 1}, before);
    before = lines();
    check({"sum under", AddAmounts(kLow, int64_t(-1), "sum under"), kLow, 1}, before);
    before = lines();
    check({"difference under", SubtractAmounts(kLow, int64_t(1), "difference under"), kLow, 1}, before);
    before = lines();
    // 0 minus the lowest value is 2^63, one above the highest, so negating the lowest value stops
    // at the top.
    check({"difference over", SubtractAmounts(int64_t(0), kLow, "difference over"), kHigh, 1}, before);
    before = lines();
    check({"product", MultiplyAmounts<int64_t>(-7, 6, "product"), -42, 0}, before);
    before = lines();
    check({"product over", MultiplyAmounts(kHigh / 2, int64_t(3), "product over"), kHigh, 1}, before);
    before = lines();
    check({"product under", MultiplyAmounts(kHigh, int64_t(-2), "product under"), kLow, 1}, before);
    before = lines();
    // The quotient is cut toward zero: 95 / 10 gives 9.
    check({"quotient", DivideAmounts<int64_t>(95, 10, "quotient"), 9, 0}, before);
    before = lines();
    check({"quotient by zero", DivideAmounts<int64_t>(95, 0, "quotient by zero"), 0, 0}, before);
    before = lines();
    check({"lowest by -1", DivideAmounts(kLow, int64_t(-1), "lowest by -1"), kHigh, 1}, before);
    before = lines();
    // The limits follow T: the 32-bit maximum plus 5 would fit in int64_t, so this case shows that
    // the narrower range applies. The outer conversion only widens the result for the case's
    // field.
    check({"narrow sum", int64_t(AddAmounts<int32_t>(std::numeric_limits<int32_t>::max(), 5, "narrow sum")),
           std::numeric_limits<int32_t>::max(), 1},
          before);
}

TEST(ServerAmountsTest, ASumIsExactWhateverTheOrderAndLimitedOnceAtTheEnd)
{
    GamePlatform::LogRecorder log;
    // Each highest and lowest pair adds up to -1, so the total is -2 + 5 = 3. An int64_t running
    // sum would leave the range at the second value.
    EXPECT_EQ(SumAmounts(std::vector<int64_t>{kHigh, kHigh, kLow, kLow, 5}, "crossing"), 3) << "no limit on the way";
    EXPECT_EQ(log.CountContaining("leaves the amounts' range"), 0u);
    std::array<int64_t, 12> stock{};
    // Twelve times an eighth is about one and a half times the highest value, while each entry
    // alone is far inside the range.
    stock.fill(kHigh / 8);
    EXPECT_EQ(SumAmounts(stock, "Stock total"), kHigh);
    EXPECT_EQ(log.CountContaining("Stock total leaves the amounts' range: held at the highest value"), 1u);
    EXPECT_EQ(SumAmounts(std::vector<int64_t>{}, "empty"), 0);
}
} // namespace
} // namespace GameCore
