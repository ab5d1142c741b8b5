/*
 * Answers questions about the wheel from two constant tables, the base slot order and the list of
 * red numbers. The other two layouts are the base order rotated at compile time, so the three
 * cannot drift apart. ColorOf and IsOdd feed both the display texts and WinningAreas, which turns
 * one number into the areas it wins. Apart from the random draw, results depend only on the
 * arguments.
 */
#include "Game/Games/Roulette/RouletteWheelOrder.h"

#include <algorithm>

#include "ScriptAPI/Core/Services.h"

namespace Roulette::RouletteWheelOrder
{
namespace
{
// The published order, read so that 1 is followed by 13, 36, 24 and 3.
constexpr WheelLayout kLayout0{1,  13, 36, 24, 3,  15, 34, 22, 5,  17, 32, 20, 7,  11, 30, 26, 9,  28, 0,
                               2,  14, 35, 23, 4,  16, 33, 21, 6,  18, 31, 19, 8,  12, 29, 25, 10, 27, 37};
constexpr std::array<int32_t, 18> kRed{1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36};

// Slot i takes the base entry that lies by places further on, wrapping at 38. With by = 19, slot 0
// gets entry 19, the 2, and slot 19 gets entry 0, the 1.
constexpr WheelLayout Shifted(int32_t by)
{
    WheelLayout layout{};
    for (int32_t i = 0; i < kPocketCount; ++i)
        layout[size_t(i)] = kLayout0[size_t((i + by) % kPocketCount)];
    return layout;
}
constexpr WheelLayout kLayout1 = Shifted(19);
constexpr WheelLayout kLayout2 = Shifted(9);
} // namespace

const WheelLayout& GetLayout(int32_t layout)
{
    if (layout == 1)
        return kLayout1;
    if (layout == 2)
        return kLayout2;
    return kLayout0;
}

int32_t SlotOf(int32_t number, int32_t layout)
{
    const WheelLayout& table = GetLayout(layout);
    return int32_t(std::find(table.begin(), table.end(), number) - table.begin());
}

int32_t ColorOf(int32_t number)
{
    // Tested first, because neither green number is in kRed and both would otherwise come out
    // black.
    if (number == 0 || number == kDoubleZero)
        return int32_t(PocketColor::Green);
    if (std::find(kRed.begin(), kRed.end(), number) != kRed.end())
        return int32_t(PocketColor::Red);
    return int32_t(PocketColor::Black);
}

std::string ColorText(int32_t color)
{
    switch (PocketColor(color))
    {
    case PocketColor::Black: return "Black";
    case PocketColor::Red: return "Red";
    case PocketColor::Green: return "Green";
    }
    // The enumeration's own text of a value it has no name for.
    return std::to_string(color);
}

std::string ColorTextOf(int32_t number) { return ColorText(ColorOf(number)); }

std::string ParityText(int32_t number) { return IsOdd(number) ? kOddText : kEvenText; }

std::string NumberText(int32_t number) { return number == kDoubleZero ? kDoubleZeroText : std::to_string(number); }

int32_t IsOdd(int32_t number) { return number & 1; }

// The draw is a slot index, not the number itself, and must stay within 0 to 37.
int32_t RandomPocket() { return kLayout0[size_t(KolviEngine::Random::Range(0, kPocketCount))]; }

std::array<int32_t, 5> ChipIds() { return {1, 2, 3, 4, 5}; }

std::vector<int32_t> ChipIdList() { return {1, 2, 3, 4, 5}; }

std::vector<int32_t> ChipIdListDescending() { return {5, 4, 3, 2, 1}; }

std::vector<int32_t> WinningAreas(int32_t n)
{
    std::vector<int32_t> areas{n};
    // 25 passes and collects red, odd, column of one (25 % 3 = 1), high and third dozen, in that
    // order.
    if (n < 1 || n > 36)
        return areas;
    areas.push_back(ColorOf(n) == int32_t(PocketColor::Red) ? kAreaRed : kAreaBlack);
    areas.push_back(IsOdd(n) ? kAreaOdd : kAreaEven);
    areas.push_back(n % 3 == 1 ? kAreaColumnOfOne : n % 3 == 2 ? kAreaColumnOfTwo : kAreaColumnOfThree);
    areas.push_back(n <= 18 ? kAreaLow : kAreaHigh);
    areas.push_back(n <= 12 ? kAreaFirstDozen : n <= 24 ? kAreaSecondDozen : kAreaThirdDozen);
    return areas;
}
} // namespace Roulette::RouletteWheelOrder
