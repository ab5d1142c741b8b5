#pragma once
// What the baccarat table's views share: written by them from the events, read when they decide.
// Made on first use and kept for the process; every scene brings it up to date.
#include <cstdint>

#include "Game/Games/Baccarat/BaccaratRecords.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace Baccarat
{
class BaccaratTableState : public GamePlatform::Singleton<BaccaratTableState>
{
public:
    int32_t BetSeconds = 15;
    int32_t ResultSeconds = 10;
    int32_t ThirdSeconds = 10;
    int32_t WinSeconds = 5;
    int32_t SelectedChip = 0; // 0 to 6
    bool BettingOpen = false;
    bool BetButtonShown = false;
    bool DisplayMode = false;
    bool OptionsActive = false;
    int32_t CardsDealt = 0;
    int64_t AreaLimits[kAreaCount] = {};
    bool OwnIsBanker = false;
    int64_t BankerMinimum = 0;

private:
    friend class GamePlatform::Singleton<BaccaratTableState>;
    BaccaratTableState() = default;
};
} // namespace Baccarat
