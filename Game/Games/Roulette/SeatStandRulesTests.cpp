// The seat stand's chips for a player's gold: the affordable values, the equal shares cut down
// to the pile cap, and the stand that stops growing past the cap.
#include <gtest/gtest.h>

#include <algorithm>

#include "Game/Games/Roulette/SeatStandRules.h"

namespace Roulette
{
namespace
{
using namespace SeatStandRules;

constexpr ChipValueList kStandValues{10, 50, 100, 500, 1000};

TEST(SeatStandRulesTest, OnlyValuesBelowTheGoldAreAffordable)
{
    const std::pair<int64_t, int32_t> cases[] = {{10000, 5}, {100, 2}, {50, 1}, {51, 2}, {1000, 4}, {0, 1}, {-5, 1}};
    for (const auto& [gold, kinds] : cases)
        EXPECT_EQ(AffordableKinds(gold, kStandValues), kinds) << gold;
}

TEST(SeatStandRulesTest, CountsAreEqualSharesCutDownToTheCap)
{
    const struct
    {
        int64_t gold;
        int32_t cap;
        KindCounts onStand, counts;
    } cases[] = {
        {10000, 10000, {}, {200, 40, 20, 4, 2}},            // sum 266, not above the cap
        {10000, 15, {}, {12, 3, 2, 1, 1}},                  // x = 17
        {10000, 15, {5, 3, 0, 0, 4}, {7, 0, 2, 1, 0}},      // the chips on the stand count when cut
        {100, 15, {}, {5, 1, 0, 0, 0}},                     // share 50
        {100, 15, {9, 9, 9, 9, 9}, {5, 1, 0, 0, 0}},        // not cut: the stand does not count
        {0, 15, {}, {0, 0, 0, 0, 0}},
        {-700, 15, {}, {0, 0, 0, 0, 0}},
        {10000, 0, {}, {1, 1, 1, 1, 1}},                    // a cap below one is one
    };
    for (const auto& c : cases)
        EXPECT_EQ(RefillCounts(c.gold, kStandValues, c.cap, c.onStand), c.counts) << c.gold << " cap " << c.cap;
    // A value that is not a chip's is neither affordable nor paid.
    EXPECT_EQ(RefillCounts(100, {10, 0, -5, 500, 1000}, 15, {}), (KindCounts{10, 0, 0, 0, 0}));
}

TEST(SeatStandRulesTest, TheStandStopsGrowingPastTheCap)
{
    const std::vector<int32_t> capped = ChipsToAdd({12, 3, 2, 1, 1}, 0, 15);
    ASSERT_EQ(capped.size(), 16u);
    EXPECT_EQ(std::count(capped.begin(), capped.end(), 1), 12);
    EXPECT_EQ(std::count(capped.begin(), capped.end(), 2), 3);
    EXPECT_EQ(capped.back(), 3);
    EXPECT_EQ(ChipsToAdd({5, 1, 0, 0, 0}, 9, 15), (std::vector<int32_t>{1, 1, 1, 1, 1, 2}));
    EXPECT_EQ(ChipsToAdd({5, 1, 0, 0, 0}, 14, 15), (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(ChipsToAdd({5, 1, 0, 0, 0}, 16, 15).empty());
    EXPECT_TRUE(ChipsToAdd({1000000000000, 0, 0, 0, 0}, 0, 15).size() == 16u);
}
} // namespace
} // namespace Roulette
