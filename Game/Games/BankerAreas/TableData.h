#pragma once
// The banker table's one shared store: the event handlers copy the records' values into it, the
// panels, buttons and request builders read it; fields are read and written in place. Made on
// first use and kept for the process (every scene overwrites the table's values). Main thread.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Game/Games/BankerAreas/BankerRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"

namespace BankerAreas
{
class TableData final : public GamePlatform::SimpleSingleton<TableData>
{
public:
    // The hand (0 to 4) that gets the first card.
    int32_t dealStartHand = 0;
    // None before the first scene.
    std::optional<std::array<uint8_t, kRateTableLength>> rateTable;
    int32_t betSeconds = 0;
    int32_t dealSeconds = 0;
    int32_t freeSeconds = 0;
    // No message changes the result phase's length.
    int32_t endSeconds = 5;
    int64_t bankerMinGold = 0;
    int64_t myGold = 0;
    std::optional<std::array<int64_t, kChipCount>> chipValues;
    int32_t chipIndex = 0;
    int64_t roundValue = 0;
    // Entries of -1 are empty.
    std::array<int16_t, kQueueLength> bankerQueue{};
    int32_t bankerChair = kNoChair;
    int64_t ownBetSum = 0;
    // The table status as the phase switch last stored it (`TablePhase` is its only writer).
    int32_t phase = 0;
    // True shows the second per-area row.
    bool areaRowToggle = false;
    std::array<int32_t, kAreaCount> repeatBets{};
    // Hand → its face-down fifth card.
    sr::Map<int32_t, sr::Ref<KolviEngine::Transform>> fifthCards;
    bool sidePanelOpen = true;
    int64_t goldInHand = 0;
    int64_t goldInBank = 0;
    // {0}: the least gold a banker needs.
    std::u16string textNotEnoughGold = u"金币不足{0}，不能申请上庄";
    std::u16string textBankerLeaves = u"本局结束后下庄";
    std::u16string textRepeatOk = u"续押成功";
    std::u16string textRepeatFailed = u"续押失败";
    std::u16string textFifth = u"续押";
};
} // namespace BankerAreas
