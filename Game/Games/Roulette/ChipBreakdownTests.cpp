// Splitting amounts into the five chips, largest or smallest counts first and with a cap, and
// compacting a long row of chips into fewer.
#include <gtest/gtest.h>

#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Roulette
{
namespace
{
using namespace ChipBreakdown;

constexpr ChipValueList kSplitValues{10, 50, 100, 500, 1000};

TEST(ChipBreakdownTest, SplitsAnAmountExactly)
{
    const struct
    {
        int64_t amount;
        bool preferLarge;
        int32_t cap;
        std::vector<int32_t> ids;
    } cases[] = {
        {1650, true, -1, {5, 4, 3, 2}},       // 1000, 500, 100, 50
        {35, true, -1, {}},                   // 5 cannot be paid
        {100, false, 3, {2, 2}},              // 10 at most three times: two 50s
        {160, false, 5, {2, 2, 2, 1}},        // 50, 50, 50, 10
        {3000, true, 2, {5, 5, 4, 4}},        // two 1000s, then 500s
        {3000, true, 1, {}},                  // 1000 + 500 + 100 + 50 + 10 is short of it
        {0, true, -1, {}},
        {-100, true, -1, {}},
        {60, false, -1, {1, 1, 1, 1, 1, 1}},  // smallest counts of the large chips first
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitAmount(c.amount, c.preferLarge, c.cap, kSplitValues), c.ids) << c.amount << " " << c.preferLarge << " " << c.cap;
}

TEST(ChipBreakdownTest, TheLargestChipsForAnAmountEndWhereNoChipFits)
{
    const struct
    {
        int64_t amount;
        int32_t maxChips;
        std::vector<int32_t> ids;
    } cases[] = {
        {1650, 10, {5, 4, 3, 2}},     // 1000, 500, 100, 50
        {1655, 10, {5, 4, 3, 2}},     // the 5 left fits no chip: the loop ends
        {3000, 2, {5, 5}},            // at most two chips
        {7, 10, {}},
        {0, 10, {}},
        {-100, 10, {}},
        {60, 10, {2, 1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LargestChipsFor(c.amount, c.maxChips, kSplitValues), c.ids) << c.amount << " " << c.maxChips;
    // A value of 0 among the five is never taken.
    EXPECT_EQ(LargestChipsFor(120, 10, ChipValueList{0, 50, 0, 0, 0}), (std::vector<int32_t>{2, 2}));
}

TEST(ChipBreakdownTest, BacksOffTheLargestChipWhenTheRestCannotBePaid)
{
    // 600 with 250 and 100: two 250s and a 100; three 250s would leave 50 of 800, so two.
    const ChipValueList values{100, 250, 0, 0, 0};
    EXPECT_EQ(SplitAmount(600, true, -1, values), (std::vector<int32_t>{2, 2, 1}));
    EXPECT_EQ(SplitAmount(800, true, -1, values), (std::vector<int32_t>{2, 2, 1, 1, 1}));
    EXPECT_EQ(SplitAmount(50, true, -1, values), (std::vector<int32_t>{}));
}

TEST(ChipBreakdownTest, AnAmountTooHardToSplitGivesUpWithOneLine)
{
    // Coprime chips and counts too large to walk: the search stops at its budget.
    const ChipValueList values{999983, 999979, 999961, 999959, 999953};
    GamePlatform::LogRecorder log;
    EXPECT_TRUE(SplitAmount(4000000000000000001, false, -1, values).empty());
    EXPECT_EQ(log.CountContaining("gave up"), 1u);
}

TEST(ChipBreakdownTest, TheTablesValuesAreTheControllers)
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    const ChipValueList saved = game->ChipValues;
    game->ChipValues = kSplitValues;
    EXPECT_EQ(SplitAmount(1650, true, -1), (std::vector<int32_t>{5, 4, 3, 2}));
    game->ChipValues = saved;
}

TEST(ChipBreakdownTest, SumsCountsAndPiles)
{
    const std::vector<int32_t> ids{1, 2, 2, 5, 9};
    EXPECT_EQ(SumChips(ids, kSplitValues), 10 + 50 + 50 + 1000);
    EXPECT_EQ(CountByKind(ids), (std::map<int32_t, int32_t>{{1, 1}, {2, 2}, {5, 1}, {9, 1}}));
    EXPECT_EQ(ResplitChips(ids, true, -1, kSplitValues), (std::vector<int32_t>{5, 3, 1}));
    EXPECT_EQ(PilesNeeded(std::vector<int32_t>(41, 1), -1), 3);
    EXPECT_EQ(PilesNeeded(std::vector<int32_t>(40, 1), -1), 2);
    EXPECT_EQ(PilesNeeded(std::vector<int32_t>(7, 1), 3), 3);
    EXPECT_EQ(PilesNeeded({}, -1), 0);
    GamePlatform::LogRecorder log;
    EXPECT_EQ(ChipIdOf(500, kSplitValues), 4);
    EXPECT_EQ(ChipIdOf(7, kSplitValues), 0);
    EXPECT_EQ(log.CountAt(GamePlatform::LogLevel::Error), 1u);
    EXPECT_EQ(ChipValueOf(0, kSplitValues), 0);
    EXPECT_EQ(ChipValueOf(6, kSplitValues), 0);
}

TEST(ChipBreakdownTest, CollectingToTheRackStaggersTheChips)
{
    const CollectSchedule schedule = CollectDelays({3, 2, 0, 0, 0}, {true, true, true, true, true});
    ASSERT_EQ(schedule.delays[0].size(), 3u);
    EXPECT_FLOAT_EQ(schedule.delays[0][0], 0.0f);
    EXPECT_FLOAT_EQ(schedule.delays[0][1], 0.1f);
    EXPECT_FLOAT_EQ(schedule.delays[0][2], 0.2f);
    ASSERT_EQ(schedule.delays[1].size(), 2u);
    EXPECT_FLOAT_EQ(schedule.delays[1][0], 0.15f);
    EXPECT_FLOAT_EQ(schedule.delays[1][1], 0.175f);
    EXPECT_FLOAT_EQ(schedule.longest, 0.3f);
    // An id whose rack column is empty moves nothing: the next id starts from 0.
    const CollectSchedule skipped = CollectDelays({3, 2, 0, 0, 0}, {false, true, true, true, true});
    EXPECT_TRUE(skipped.delays[0].empty());
    EXPECT_FLOAT_EQ(skipped.delays[1][1], 0.1f);
    EXPECT_FLOAT_EQ(skipped.longest, 0.2f);
    EXPECT_FLOAT_EQ(CollectDelays({}, {}).longest, 0.0f);
}

TEST(ChipBreakdownTest, CompactsChipsIntoFewerPiles)
{
    // Forty-five 10s need three piles of 20; the top ten become one 100.
    std::vector<int32_t> ids(45, 1);
    const std::vector<int32_t> compacted = CompactChips(ids, 2, -1, kSplitValues);
    EXPECT_LE(PilesNeeded(compacted, -1), 2);
    EXPECT_EQ(SumChips(compacted, kSplitValues), 450);
    EXPECT_EQ(compacted.size(), 36u);
    EXPECT_EQ(compacted.back(), 3);
    // Already within the piles, or no pile limit: unchanged.
    EXPECT_EQ(CompactChips(ids, 3, -1, kSplitValues), ids);
    EXPECT_EQ(CompactChips(ids, 0, -1, kSplitValues), ids);
}
} // namespace
} // namespace Roulette
