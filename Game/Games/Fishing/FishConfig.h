#pragma once
// The values the fishing table's parts share while the player is at the table, one instance per
// variant, made on first use and kept.
#include <cstdint>
#include <vector>

#include "Game/Games/Fishing/FishVariants.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace Fishing
{
template<class Variant>
class FishConfig : public GamePlatform::Singleton<FishConfig<Variant>>
{
public:
    static FishConfig& Instance() { return GamePlatform::Singleton<FishConfig>::get_Instance(); }

    int32_t bulletSpeed = Variant::kBulletSpeed;
    bool autoFire = false;
    int64_t winTotal = 0;
    int32_t lastStake = 10;
    int32_t seatCount = 0;
    int32_t popupCount = 0;
    int32_t halfChairs = -1;
    int32_t bulletCounter = 1;
    // Per fish kind; replaced by every scene message.
    std::vector<int32_t> lowOdds = std::vector<int32_t>(Variant::kOddsBeforeScene ? Variant::kKindCount : 0);
    std::vector<int32_t> highOdds = std::vector<int32_t>(Variant::kOddsBeforeScene ? Variant::kKindCount : 0);

private:
    friend class GamePlatform::Singleton<FishConfig>;
    FishConfig() = default;
};
} // namespace Fishing
