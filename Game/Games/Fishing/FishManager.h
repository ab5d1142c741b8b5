#pragma once
// The table's registry of live fish (least form: the per-kind path speeds the scene installs).
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "Game/Games/Fishing/FishVariants.h"

namespace Fishing
{
template<class Variant>
class FishManager
{
public:
    // A fish swims at its own speed when the table gives its kind none.
    static constexpr int32_t kOwnFishSpeed = 15;

    // The scene's table fills the first entries; the rest are 0.
    static void SetSpeedTable(std::span<const int32_t> speeds)
    {
        s_SpeedTable.fill(0);
        std::copy_n(speeds.begin(), std::min(speeds.size(), s_SpeedTable.size()), s_SpeedTable.begin());
    }
    static const std::array<int32_t, Variant::kSpeedTableSize>& SpeedTable() { return s_SpeedTable; }
    // A kind outside the table, or one whose entry is 0, takes the fish's own speed.
    static int32_t PathSpeedOf(int32_t kind)
    {
        if (kind < 0 || static_cast<size_t>(kind) >= s_SpeedTable.size() || s_SpeedTable[size_t(kind)] == 0)
            return kOwnFishSpeed;
        return s_SpeedTable[size_t(kind)];
    }

private:
    static inline std::array<int32_t, Variant::kSpeedTableSize> s_SpeedTable{};
};
} // namespace Fishing
