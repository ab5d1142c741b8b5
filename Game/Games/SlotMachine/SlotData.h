#pragma once
// The slot machine's one shared state: its phase (which picks the button layout), the meters,
// the last spin's fifteen cells, the dice history, the bonus ring's phase and the line tables.
// Every panel reads and writes the fields directly, on the main thread; nothing locks it.
#include <array>
#include <cstdint>

#include "Game/Games/SlotMachine/SlotRecords.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace SlotMachine
{
class SlotData : public GamePlatform::Singleton<SlotData>
{
public:
    // For each line, the cell it crosses on each reel, line by line.
    static constexpr int32_t kLineCells[kLineCount][kReelCount] = {
        {1, 4, 7, 10, 13}, {0, 3, 6, 9, 12}, {2, 5, 8, 11, 14}, {0, 4, 8, 10, 12}, {2, 4, 6, 10, 14},
        {0, 3, 7, 11, 14}, {2, 5, 7, 9, 12}, {1, 3, 6, 9, 13},  {1, 5, 8, 11, 13}};

    int32_t State = 1; // 1 to 6; whoever changes it clears `ButtonsFresh`
    int32_t BetPerLine = 0;
    int32_t LineCount = 9;
    int32_t TotalBet = 0;
    std::array<int32_t, 25> SpareInts{};
    std::array<int64_t, 3> SpareLongs{};
    std::array<int32_t, kCellCount> Cells{};
    std::array<int32_t, kDiceHistoryLength> DiceHistory{};
    bool AutoSpin = false;
    int64_t Credits = 10000000;
    int64_t Win = -1;
    bool ButtonsFresh = false;
    bool AdminFlag = false;
    int32_t BonusState = -1; // -1 none, 0 announced, 1 running
    bool SpareFlag = true;
    int32_t LineTable[kLineCount][kReelCount] = {};
    int32_t LineHits[kLineCount][kReelCount] = {};
    std::array<int32_t, kLineCount> LineWins{};
    std::array<int32_t, kCellCount> CellHits{};

    // Drops the shared instance: the next `get_Instance` makes a fresh one with the initial
    // values. Nobody may keep the old one.
    static void ResetRound() { ReleaseInstance(); }

private:
    friend class GamePlatform::Singleton<SlotData>;
    SlotData();
};
} // namespace SlotMachine
