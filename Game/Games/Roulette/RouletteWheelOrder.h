#pragma once
// The American wheel: its 38 pockets in three rotated numberings (the recorded spins name the slot
// the ball ends in, so one recording can land on three numbers), the colours, the display texts
// and the areas a number wins. Pocket 37 is the double zero. Pure data, no server involved.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Roulette
{
constexpr int32_t kPocketCount = 38;
constexpr int32_t kDoubleZero = 37;
using WheelLayout = std::array<int32_t, kPocketCount>;

enum class PocketColor : int32_t
{
    Black = 1,
    Red = 2,
    Green = 3,
};

// The outside areas; 0 to 37 are the single numbers and 50 is none.
enum OutsideArea : int32_t
{
    kAreaOdd = 38,
    kAreaEven = 39,
    kAreaRed = 40,
    kAreaBlack = 41,
    kAreaFirstDozen = 42,
    kAreaSecondDozen = 43,
    kAreaThirdDozen = 44,
    kAreaLow = 45,
    kAreaHigh = 46,
    kAreaColumnOfThree = 47, // 3, 6, ..., 36
    kAreaColumnOfTwo = 48,   // 2, 5, ..., 35
    kAreaColumnOfOne = 49,   // 1, 4, ..., 34
};

namespace RouletteWheelOrder
{
// 1 and 2 give those layouts, anything else layout 0.
const WheelLayout& GetLayout(int32_t layout);
// The first slot of the layout holding the number; 38 when none does.
int32_t SlotOf(int32_t number, int32_t layout);
// 0 and 37 green, the red list red, everything else (outside 0-37 too) black.
int32_t ColorOf(int32_t number);
std::string ColorText(int32_t color);
std::string ColorTextOf(int32_t number);
std::string ParityText(int32_t number); // 0 counts as even
std::string NumberText(int32_t number); // 37 is the double zero
int32_t IsOdd(int32_t number);
int32_t RandomPocket();
std::array<int32_t, 5> ChipIds();
std::vector<int32_t> ChipIdList();
std::vector<int32_t> ChipIdListDescending();

constexpr const char* kOddText = "Odd";
constexpr const char* kEvenText = "Even";
constexpr const char* kDoubleZeroText = "00";

// The areas a number wins: the number itself, then for 1-36 its colour, parity, column, half and
// dozen. Zero, double zero and anything outside 1-36 win only their own area.
std::vector<int32_t> WinningAreas(int32_t number);
} // namespace RouletteWheelOrder
} // namespace Roulette
