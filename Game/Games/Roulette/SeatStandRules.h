#pragma once
// How a seat's chip stand shows its player's gold: an equal share of the gold for every
// affordable chip value, cut down to about the table's pile cap, and the chips actually laid on
// the stand, which stops growing once it holds more than the cap.
#include <array>
#include <cstdint>
#include <vector>

#include "Game/Games/Roulette/ChipBreakdown.h"

namespace Roulette::SeatStandRules
{
using KindCounts = std::array<int64_t, kChipCount>;

// 1 (the smallest chip always) plus the chips 2-5 whose value is strictly below the gold (a
// value of 0 or less is no chip).
int32_t AffordableKinds(int64_t gold, const ChipValueList& values);
// The chips of each id to add for the gold; `onStand` counts towards them only when the counts
// had to be cut down to the cap.
KindCounts RefillCounts(int64_t gold, const ChipValueList& values, int32_t pileCap, const KindCounts& onStand);
// The ids laid on a stand holding `columnCount` chips, in order: nothing once it holds more
// than the cap.
std::vector<int32_t> ChipsToAdd(const KindCounts& counts, int32_t columnCount, int32_t pileCap);
} // namespace Roulette::SeatStandRules
