#pragma once
// Splitting an amount into the table's five chips, and trading many small chips for fewer large
// ones. Chip id k (1-5) stands for the k-th chip value. The values default to the controller's.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "Game/Games/Roulette/RouletteRecords.h"

namespace Roulette
{
using ChipValueList = std::array<int64_t, kChipCount>;

namespace ChipBreakdown
{
// A search that visits more nodes than this gives up (one line, no chips): a server amount
// cannot make the table stall.
constexpr int64_t kSearchBudget = 1000000;
constexpr int32_t kChipsPerPile = 20;

const ChipValueList& TableValues();
int64_t ChipValueOf(int32_t chipId, const ChipValueList& values);
// The id of the first chip of that value; 0 and a line when none has it.
int32_t ChipIdOf(int64_t value, const ChipValueList& values);

// The first exact split found depth-first from the largest chip down: preferLarge tries the
// largest count of each chip first, else the smallest; cap > 0 bounds every count. Empty when
// the amount cannot be paid exactly.
std::vector<int32_t> SplitAmount(int64_t amount, bool preferLarge, int32_t cap, const ChipValueList& values);
std::vector<int32_t> SplitAmount(int64_t amount, bool preferLarge, int32_t cap);
// What chips show an amount: the largest value that fits, again, until nothing fits or maxChips
// are taken; the remainder is not drawn (so an amount no chip divides still ends). Ids, largest
// first; values that are not positive are skipped.
std::vector<int32_t> LargestChipsFor(int64_t amount, int32_t maxChips, const ChipValueList& values);
std::vector<int32_t> LargestChipsFor(int64_t amount, int32_t maxChips);
int64_t SumChips(std::span<const int32_t> ids, const ChipValueList& values);
std::vector<int32_t> ResplitChips(std::span<const int32_t> ids, bool preferLarge, int32_t cap, const ChipValueList& values);
std::map<int32_t, int32_t> CountByKind(std::span<const int32_t> ids);
// perPile -1 means 20.
int32_t PilesNeeded(std::span<const int32_t> ids, int32_t perPile);
// Replaces the top ids by fewer larger ones until the ids fit in maxPiles piles.
std::vector<int32_t> CompactChips(std::vector<int32_t> ids, int32_t maxPiles, int32_t perPile, const ChipValueList& values);
// The start delays of the chips flying from the collection columns to the rack, per chip id in
// order 1-5 (a column of `counts[id - 1]` chips, an id whose rack column is empty flies none),
// and the longest delay of all.
struct CollectSchedule
{
    std::array<std::vector<float>, kChipCount> delays;
    float longest = 0;
};
constexpr float kCollectSeconds = 0.1f;
CollectSchedule CollectDelays(const std::array<int32_t, kChipCount>& counts, const std::array<bool, kChipCount>& rackHasChips);
} // namespace ChipBreakdown
} // namespace Roulette
