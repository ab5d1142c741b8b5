/*
 * Turns amounts into lists of chip ids and back, where id k has the value at entry k - 1.
 * SplitAmount prepares limits for each chip, lets a recursive search find one count per chip, and
 * expands those counts into ids. ResplitChips and CompactChips sum their ids and feed the sum into
 * the same split, while LargestChipsFor is greedy and may leave a remainder. Overloads without a
 * value list read the controller's. CollectDelays stands apart: it computes start times from chip
 * counts.
 */
#include "Game/Games/Roulette/ChipBreakdown.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/GameController.h"

namespace Roulette::ChipBreakdown
{
namespace
{
constexpr const char* kBreakdownTag = "ChipBreakdown";

// Index 0 is the highest chip id and the last index is id 1, the reverse of the value list. The
// limits must be filled in before Complete(0, amount) runs, and n holds a split only once that
// call returns true.
struct Search
{
    std::array<int64_t, kChipCount> d{};
    std::array<int64_t, kChipCount> m{};
    // The gcd of the positive denominations from each index on: a remainder it does not divide
    // cannot be paid by them.
    std::array<int64_t, kChipCount + 1> divisor{};
    // The most the denominations from each index on can pay with their counts: fewer of this
    // chip than would leave more than that cannot complete.
    std::array<int64_t, kChipCount + 1> capacity{};
    std::array<int64_t, kChipCount> n{};
    bool preferLarge = true;
    // Shared by the whole recursion, so it bounds the work of one split, not of one branch.
    int64_t budget = kSearchBudget;

    bool Complete(size_t i, int64_t rest)
    {
        // Reached only when the last chip's value is not positive; a positive last chip settles
        // the split further down.
        if (i == kChipCount)
            return rest == 0;
        if (--budget < 0)
            return false;
        // Splitting 800 into 250s and 100s, three 250s leave 50, which 100 does not divide, so
        // that branch ends at once and two 250s are tried. A divisor of 0 means no positive chip
        // is left, so only a rest of 0 can pass.
        if (divisor[i] > 0 ? rest % divisor[i] != 0 : rest != 0)
            return false;
        if (m[i] < 0)
            return false;
        if (d[i] <= 0)
        {
            // A zero chip pays nothing: its only count is 0; a negative one has no counts.
            n[i] = 0;
            return m[i] == 0 && Complete(i + 1, rest);
        }
        const int64_t most = std::min(m[i], rest / d[i]); // larger counts overpay
        if (i + 1 == kChipCount)
        {
            // The last chip has one count that can end the split.
            if (rest % d[i] != 0 || rest / d[i] > most)
                return false;
            n[i] = rest / d[i];
            return true;
        }
        // For 3000 with values 1000, 500, 100, 50, 10 and a cap of 2, the chips below 1000 can pay
        // 1320. The 1680 left over rounds up to two 1000s, so counts 0 and 1 are never tried.
        const int64_t over = rest - capacity[i + 1];
        const int64_t least = over > 0 ? (over + d[i] - 1) / d[i] : 0;
        const int64_t step = preferLarge ? -1 : 1;
        for (int64_t count = preferLarge ? most : least; count >= least && count <= most; count += step)
        {
            // Counts tried cost budget as well as calls, so once it is spent every open loop stops
            // at its next try.
            if (--budget < 0)
                return false;
            if (Complete(i + 1, rest - count * d[i]))
                return n[i] = count, true;
        }
        return false;
    }
};
} // namespace

const ChipValueList& TableValues() { return GameController::get_Instance()->ChipValues; }

// Ids outside the range are worth 0, so sums pass over unknown ids without an error.
int64_t ChipValueOf(int32_t chipId, const ChipValueList& values)
{
    return chipId >= 1 && chipId <= int32_t(kChipCount) ? values[size_t(chipId - 1)] : 0;
}

int32_t ChipIdOf(int64_t value, const ChipValueList& values)
{
    const auto found = std::find(values.begin(), values.end(), value);
    if (found == values.end())
    {
        GameCore::LogWithStack("no chip of value " + std::to_string(value), kBreakdownTag);
        return 0;
    }
    return int32_t(found - values.begin()) + 1;
}

// An amount of 0 is split with all counts 0 and so also gives an empty list; a caller that must
// tell this from failure has to compare sums, as CompactChips does.
std::vector<int32_t> SplitAmount(int64_t amount, bool preferLarge, int32_t cap, const ChipValueList& values)
{
    Search search;
    search.preferLarge = preferLarge;
    for (size_t i = 0; i < kChipCount; ++i)
    {
        const int64_t d = values[kChipCount - 1 - i];
        search.d[i] = d;
        // A zero value gets count 0 here, which avoids the division and lets the search step over
        // that chip.
        int64_t m = d == 0 ? 0 : d == -1 ? -amount : amount / d;
        if (cap > 0)
            m = std::min<int64_t>(m, cap);
        search.m[i] = m;
    }
    // Runs from the last chip back because each entry builds on the one after it. The end entries
    // are 0, and gcd(0, x) is x, so the first positive value starts the divisor.
    for (size_t i = kChipCount; i-- > 0;)
    {
        const bool pays = search.d[i] > 0 && search.m[i] > 0;
        search.divisor[i] = search.d[i] > 0 ? std::gcd(search.divisor[i + 1], search.d[i]) : search.divisor[i + 1];
        // Each term is at most the amount; the sum saturates.
        const int64_t term = pays ? search.d[i] * search.m[i] : 0;
        const int64_t rest = search.capacity[i + 1];
        search.capacity[i] = rest > std::numeric_limits<int64_t>::max() - term ? std::numeric_limits<int64_t>::max() : rest + term;
    }
    if (!search.Complete(0, amount))
    {
        // A negative budget marks a search that was cut short; one that ran to its end without a
        // split returns empty with no log line.
        if (search.budget < 0)
            GameCore::LogWithStack("splitting " + std::to_string(amount) + " gave up", kBreakdownTag);
        return {};
    }
    // Ids come out highest index first. Two chips of equal value both map to the lower id, since
    // ChipIdOf returns the first match.
    std::vector<int32_t> ids;
    for (size_t i = 0; i < kChipCount; ++i)
        if (search.n[i] > 0)
            ids.insert(ids.end(), size_t(search.n[i]), ChipIdOf(search.d[i], values));
    return ids;
}

std::vector<int32_t> SplitAmount(int64_t amount, bool preferLarge, int32_t cap)
{
    return SplitAmount(amount, preferLarge, cap, TableValues());
}

// Never backs off, unlike SplitAmount: 800 from 250s and 100s gives three 250s and drops the last
// 50.
std::vector<int32_t> LargestChipsFor(int64_t amount, int32_t maxChips, const ChipValueList& values)
{
    std::vector<int32_t> ids;
    while (amount > 0 && int32_t(ids.size()) < maxChips)
    {
        int32_t best = 0;
        // best is an id, so 0 can mean that nothing fits. The strict comparison keeps the lowest
        // id among equal values.
        for (size_t i = 0; i < values.size(); ++i)
            if (values[i] > 0 && values[i] <= amount && (best == 0 || values[i] > values[size_t(best - 1)]))
                best = int32_t(i) + 1;
        if (best == 0)
            break;
        ids.push_back(best);
        amount -= values[size_t(best - 1)];
    }
    return ids;
}

std::vector<int32_t> LargestChipsFor(int64_t amount, int32_t maxChips) { return LargestChipsFor(amount, maxChips, TableValues()); }

int64_t SumChips(std::span<const int32_t> ids, const ChipValueList& values)
{
    int64_t sum = 0;
    for (const int32_t id : ids)
        sum += ChipValueOf(id, values);
    return sum;
}

// Ids worth 0 vanish here: with values 10, 50, 100, 500, 1000, the ids 1, 2, 2, 5, 9 sum to 1110
// and come back as 5, 3, 1.
std::vector<int32_t> ResplitChips(std::span<const int32_t> ids, bool preferLarge, int32_t cap, const ChipValueList& values)
{
    return SplitAmount(SumChips(ids, values), preferLarge, cap, values);
}

std::map<int32_t, int32_t> CountByKind(std::span<const int32_t> ids)
{
    std::map<int32_t, int32_t> counts;
    for (const int32_t id : ids)
        ++counts[id];
    return counts;
}

int32_t PilesNeeded(std::span<const int32_t> ids, int32_t perPile)
{
    // Any perPile below 1 other than -1 counts as 1, which keeps the division valid. The rounding
    // is upward: 41 chips at 20 give (41 + 19) / 20 = 3 piles.
    const int64_t per = perPile == -1 ? kChipsPerPile : std::max(1, perPile);
    return int32_t((int64_t(ids.size()) + per - 1) / per);
}

// Each round moves ids from the end into tail until their sum can be paid with fewer chips. With
// forty-five 10s and two piles of 20, five 10s become a 50, leaving 41 chips; the next round turns
// that 50 and five more 10s into a 100, leaving 36.
std::vector<int32_t> CompactChips(std::vector<int32_t> ids, int32_t maxPiles, int32_t perPile, const ChipValueList& values)
{
    // Each round replaces at least one chip by fewer, so the loop ends.
    while (maxPiles > 0 && PilesNeeded(ids, perPile) > maxPiles)
    {
        std::vector<int32_t> tail;
        std::vector<int32_t> trial;
        bool traded = false;
        while (!ids.empty())
        {
            tail.push_back(ids.back());
            ids.pop_back();
            trial = SplitAmount(SumChips(tail, values), true, int32_t(tail.size()) - 1, values);
            // The cap limits each chip kind, not the total, so the size is checked too. The sums
            // are compared because a failed split is empty, which would otherwise look like the
            // best trade.
            if (SumChips(trial, values) == SumChips(tail, values) && trial.size() < tail.size())
            {
                traded = true;
                break;
            }
        }
        // Every id has moved into tail by now, so tail is the complete set, in reverse order.
        if (!traded)
            return tail;
        ids.insert(ids.end(), trial.begin(), trial.end());
        perPile = -1;
    }
    return ids;
}
CollectSchedule CollectDelays(const std::array<int32_t, kChipCount>& counts, const std::array<bool, kChipCount>& rackHasChips)
{
    CollectSchedule schedule;
    float running = 0;
    for (size_t i = 0; i < kChipCount; ++i)
    {
        if (!rackHasChips[i])
            continue;
        for (int32_t j = 0; j < counts[i]; ++j)
        {
            // Each chip starts after half the previous chip's end time plus 0.05 per position in
            // its column. Counts 3 and 2 give 0, 0.1, 0.2 and then 0.15, 0.175.
            const float delay = float(j) * 0.05f + running * 0.5f;
            schedule.delays[i].push_back(delay);
            running = delay + kCollectSeconds;
        }
        // A later column can end sooner than an earlier one (0.275 against 0.3 in that example),
        // so the maximum is kept. It includes the last chip's kCollectSeconds.
        schedule.longest = std::max(schedule.longest, running);
    }
    return schedule;
}
} // namespace Roulette::ChipBreakdown
