// The wheel's three numberings, its colours and texts, and the areas a number wins.
#include <gtest/gtest.h>

#include <set>

#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/Testing/StepDraws.h"

namespace Roulette
{
namespace
{
using namespace RouletteWheelOrder;

TEST(RouletteWheelOrderTest, EveryLayoutHoldsEachPocketOnce)
{
    for (int32_t layout = 0; layout < 3; ++layout)
    {
        const WheelLayout& table = GetLayout(layout);
        // 38 distinct values between 0 and 37 can only be each pocket once, so size, minimum and
        // maximum together prove the layout complete.
        EXPECT_EQ(std::set<int32_t>(table.begin(), table.end()).size(), size_t(kPocketCount)) << layout;
        EXPECT_EQ(*std::min_element(table.begin(), table.end()), 0);
        EXPECT_EQ(*std::max_element(table.begin(), table.end()), kDoubleZero);
    }
    const WheelLayout& layout0 = GetLayout(0);
    EXPECT_EQ((std::vector<int32_t>(layout0.begin(), layout0.begin() + 5)), (std::vector<int32_t>{1, 13, 36, 24, 3}));
    // Entry 19 is where the first rotation starts; the second starts at entry 9, the 17.
    EXPECT_EQ(layout0[19], 2);
    EXPECT_EQ(GetLayout(1)[0], 2);
    EXPECT_EQ(GetLayout(2)[0], 17);
    for (int32_t i = 0; i < kPocketCount; ++i)
    {
        EXPECT_EQ(GetLayout(1)[size_t(i)], layout0[size_t((i + 19) % kPocketCount)]);
        EXPECT_EQ(GetLayout(2)[size_t(i)], layout0[size_t((i + 9) % kPocketCount)]);
    }
}

TEST(RouletteWheelOrderTest, AnUnknownLayoutIsLayoutZero)
{
    // Addresses are compared, so the fallback has to return the base table itself and not an equal
    // copy. 3 is the first value past the valid ones.
    for (const int32_t layout : {7, -1, 3})
        EXPECT_EQ(&GetLayout(layout), &GetLayout(0)) << layout;
}

TEST(RouletteWheelOrderTest, SlotOfFindsTheNumbersSlot)
{
    const struct
    {
        // A rotation moves a number back by its shift: 0 sits in slot 18 on layout 0 and in 18 - 9
        // = 9 on layout 2, and 37 goes from 37 to 37 - 19 = 18 on layout 1. 38 and -1 are on no
        // layout and give 38, one past the last slot.
        int32_t number, layout, slot;
    } cases[] = {{0, 0, 18}, {37, 0, 37}, {37, 1, 18}, {0, 2, 9}, {38, 0, 38}, {1, 0, 0}, {-1, 1, 38}};
    for (const auto& c : cases)
        EXPECT_EQ(SlotOf(c.number, c.layout), c.slot) << c.number << " on " << c.layout;
}

TEST(RouletteWheelOrderTest, ColoursOfNumbers)
{
    const std::pair<int32_t, int32_t> cases[] = {{0, 3}, {37, 3}, {10, 1}, {29, 1}, {19, 2}, {1, 2}, {36, 2}, {99, 1}, {-4, 1}};
    for (const auto& [number, color] : cases)
        EXPECT_EQ(ColorOf(number), color) << number;
    // The count drops below 18 when a red number is doubled or replaced by one outside 1 to 36.
    int32_t red = 0;
    for (int32_t n = 1; n <= 36; ++n)
        red += ColorOf(n) == int32_t(PocketColor::Red);
    EXPECT_EQ(red, 18);
    EXPECT_EQ(ColorTextOf(19), ColorText(2));
    EXPECT_NE(ColorText(1), ColorText(2));
    EXPECT_EQ(ColorText(9), "9");
}

TEST(RouletteWheelOrderTest, TextsOfParityAndNumbers)
{
    EXPECT_EQ(ParityText(0), kEvenText);
    EXPECT_EQ(ParityText(17), kOddText);
    EXPECT_EQ(ParityText(18), kEvenText);
    EXPECT_EQ(NumberText(37), kDoubleZeroText);
    EXPECT_EQ(NumberText(0), "0");
    EXPECT_EQ(NumberText(25), "25");
}

TEST(RouletteWheelOrderTest, ARandomPocketIsAnyPocketOfTheWheel)
{
    Testing::InstallStepDraws();
    std::set<int32_t> pockets;
    // As many draws as pockets leaves no room for a repeat, so this relies on the installed draws
    // stepping through the whole range.
    for (int i = 0; i < kPocketCount; ++i)
        pockets.insert(RandomPocket());
    EXPECT_EQ(pockets.size(), size_t(kPocketCount));
    EXPECT_EQ(*pockets.begin(), 0);
    EXPECT_EQ(*pockets.rbegin(), kDoubleZero);
}

TEST(RouletteWheelOrderTest, ChipIdsRunOneToFive)
{
    EXPECT_EQ(ChipIds(), (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ChipIdList(), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ChipIdListDescending(), (std::vector<int32_t>{5, 4, 3, 2, 1}));
}

TEST(RouletteWheelOrderTest, WinningAreasOfANumber)
{
    // The lists are compared in order. 12 sits on three boundaries: 12 % 3 = 0 gives column 47, 12
    // <= 18 gives 45 and 12 <= 12 gives 42.
    const std::pair<int32_t, std::vector<int32_t>> cases[] = {
        {25, {25, 40, 38, 49, 46, 44}}, {12, {12, 40, 39, 47, 45, 42}}, {0, {0}},  {37, {37}},
        {17, {17, 41, 38, 48, 45, 43}}, {36, {36, 40, 39, 47, 46, 44}}, {99, {99}}, {-1, {-1}}};
    for (const auto& [number, areas] : cases)
        EXPECT_EQ(WinningAreas(number), areas) << number;
}
} // namespace
} // namespace Roulette
