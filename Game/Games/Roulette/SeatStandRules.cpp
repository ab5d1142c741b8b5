/*
 * Turns a player's gold into chips for a seat's stand. RefillCounts splits the gold by the number
 * AffordableKinds gives and scales the counts down when they pass the cap. ChipsToAdd then lists
 * those counts as chip ids, low ids first.
 */
#include "Game/Games/Roulette/SeatStandRules.h"

#include <algorithm>
#include <cmath>

namespace Roulette::SeatStandRules
{
int32_t AffordableKinds(int64_t gold, const ChipValueList& values)
{
    int32_t kinds = 1;
    for (size_t i = 1; i < kChipCount; ++i)
        kinds += values[i] > 0 && values[i] < gold;
    return kinds;
}

KindCounts RefillCounts(int64_t gold, const ChipValueList& values, int32_t pileCap, const KindCounts& onStand)
{
    const int64_t cap = std::max(1, pileCap);
    const int64_t share = std::max<int64_t>(0, gold) / AffordableKinds(gold, values);
    KindCounts counts{};
    int64_t sum = 0;
    for (size_t i = 0; i < kChipCount; ++i)
    {
        // A value that is not a chip's pays no chips.
        counts[i] = values[i] > 0 ? share / values[i] : 0;
        sum += counts[i];
    }
    if (sum <= cap)
        return counts;
    // Whole division drops the fraction and ceil rounds up, so the cut counts can still pass the
    // cap: 266 chips at a cap of 15 give x = 17 and 12 + 3 + 2 + 1 + 1 = 19.
    const float x = float(sum / cap);
    for (size_t i = 0; i < kChipCount; ++i)
        counts[i] = std::max<int64_t>(0, int64_t(std::ceil(float(counts[i]) / x)) - onStand[i]);
    return counts;
}

std::vector<int32_t> ChipsToAdd(const KindCounts& counts, int32_t columnCount, int32_t pileCap)
{
    std::vector<int32_t> ids;
    for (size_t i = 0; i < kChipCount; ++i)
        for (int64_t n = 0; n < counts[i]; ++n)
        {
            // Tested before each chip, so an empty stand with a cap of 15 ends at 16.
            if (columnCount > pileCap)
                return ids;
            ids.push_back(int32_t(i) + 1);
            ++columnCount;
        }
    return ids;
}
} // namespace Roulette::SeatStandRules
