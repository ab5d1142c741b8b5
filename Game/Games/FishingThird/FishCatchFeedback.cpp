/*
 * Turns catches and shots into the numbers their display needs. The catch functions keep no state
 * and work from their arguments alone, so they can be called in any order. Only the shot tip
 * throttle remembers something between calls: a counter that moves on under automatic fire.
 */
#include "Game/Games/FishingThird/FishCatchFeedback.h"

#include <charconv>
#include <cmath>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/FishingThird/FishNames.h"
#include "Game/Games/FishingThird/FishRecords.h"

namespace FishingThird
{
namespace
{
constexpr int32_t kLabelKinds[4] = {1, 2, 3, 4};
} // namespace

CoinSprayLayout FishCatchFeedback::SprayLayout(int64_t score, int32_t multiple)
{
    // Whole multiples only: 110 on 10 is 11 and stays at 8 coins, 120 is 12 and gets 10. A
    // negative score passes no threshold and keeps 2.
    const int64_t m = multiple == 0 ? 0 : score / multiple;
    int32_t count = 2;
    if (m >= 12)
        count = 10;
    else if (m >= 9)
        count = 8;
    else if (m >= 6)
        count = 6;
    else if (m >= 3)
        count = 4;
    // The counts 2 to 10 all divide 360, so the integer division loses nothing: 8 coins stand 45
    // degrees apart.
    return {count, float(360 / count), float(count) / 10.0f};
}

std::vector<int32_t> FishCatchFeedback::Digits(int64_t value)
{
    if (value < 0)
    {
        GameCore::LogWithStack("Catch score " + std::to_string(value) + " is negative: shown as 0", kThirdFishTag);
        value = 0;
    }
    std::vector<int32_t> digits;
    for (const char c : std::to_string(value))
        digits.push_back(c - '0');
    return digits;
}

int32_t FishCatchFeedback::ScoreTier(int64_t score, int32_t lastFireMultiple)
{
    int64_t q = 0;
    if (lastFireMultiple == -1)
        q = -score;
    else if (lastFireMultiple != 0)
        q = score / lastFireMultiple;
    if (q >= 61)
        return 3;
    if (q >= 41)
        return 2;
    if (q >= 21)
        return 1;
    if (q >= 11)
        return 0;
    return -1;
}

int32_t FishCatchFeedback::LabelKind(int32_t tier) { return tier >= 0 && tier < 4 ? kLabelKinds[tier] : 0; }

std::optional<int32_t> FishCatchFeedback::OddsLabelKind(std::string_view objectName)
{
    const size_t comma = objectName.find(',');
    if (comma != std::string_view::npos)
    {
        std::string_view rest = objectName.substr(comma + 1);
        const size_t next = rest.find(',');
        if (next != std::string_view::npos)
            rest = rest.substr(0, next);
        // from_chars does not skip spaces, so "Odds, 31" would fail without this.
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        int32_t kind = -1;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), kind);
        // The end check turns away a number with text behind it, such as "3x", which from_chars
        // alone accepts as 3.
        if (error == std::errc() && end == rest.data() + rest.size() && kind >= 0 && kind < int32_t(kFishKindCount))
            return kind;
    }
    GameCore::LogWithStack("Odds label \"" + std::string(objectName) + "\" names no fish kind: it shows nothing", kThirdFishTag);
    return std::nullopt;
}

bool ShotTipThrottle::ShouldShow(bool autoFire, float fireInterval)
{
    if (!autoFire)
        return true;
    // A zero or negative interval would never come round: such a table tips every call.
    if (!(fireInterval > 0))
        return true;
    // At an interval of 0.3, n is 14 and the starting 20 leaves 6, so the first tip comes on call
    // 9 and the next on call 23.
    const int32_t n = int32_t(std::ceil(4.0f / fireInterval));
    const int32_t before = m_Counter % n;
    m_Counter = before + 1;
    return before == 0;
}
} // namespace FishingThird
