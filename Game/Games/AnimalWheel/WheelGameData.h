#pragma once
// The wheel table's stores: `WheelGameData` (the table's settings and the two queues that carry
// round results and next-round layouts from the connection to the round phases) and
// `WheelRoundStatus` (the round's flags), both plain singletons released when the table closes;
// the holders of the queued records and the camera rig's static poses.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "Game/Games/AnimalWheel/AnimalWheelRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Game/Platform/Threads/LockedQueue.h"
#include "Game/Core/Common/ServerAmounts.h"

namespace AnimalWheel
{
// One history entry as the board shows it: the four bytes of a `WheelHistoryEntry`, also one
// little-endian 32-bit value (byte 0 the low byte).
class WheelHistoryItem
{
public:
    explicit WheelHistoryItem(int32_t value) { Set(value); }
    void Set(int32_t value);
    int32_t Value() const;
    const std::array<uint8_t, 4>& Bytes() const { return m_Bytes; }

private:
    std::array<uint8_t, 4> m_Bytes{};
};

using WheelHistory = std::array<std::optional<WheelHistoryItem>, kHistoryLength>;

// A server's history count, cut to the history's ten entries (with one line when it was more).
int32_t BoundedHistoryCount(int32_t count, const char* where);
// Writes the first `count` packed entries (bounded as above) into the items, making the missing
// ones; gives the count written.
int32_t WriteHistory(WheelHistory& history, std::span<const int32_t> values, int32_t count, const char* where);

// One received round result as the phases read it.
class RoundResultInfo
{
public:
    // Copies the record; a spin count past the per-spin arrays counts as the most they hold.
    void CopyFrom(const WheelRoundResult& record);
    void SetHistory(std::span<const int32_t> values, int32_t count);
    void SetHistoryItems(const WheelHistory& items, int32_t count);

    uint8_t head = 0;
    uint8_t kind = 0;
    uint8_t spinCount = 0;
    uint8_t extraSpinNumber = 0;
    uint8_t subKind = 0;
    std::array<uint8_t, kSpinSlots> spinResults{};
    std::array<uint8_t, kSpinSlots> ringSlots{};
    std::array<uint8_t, kSpinSlots> pointerSlots{};
    std::array<uint8_t, 11> extra{};
    uint8_t flagB = 0;
    uint8_t historyCount = 0;
    WheelHistory history;
    std::array<uint8_t, kSpinResults> animalResults{};
    std::array<uint8_t, kSpinResults> colourResults{};
};

// The next round's arrangement and the gold values after the round.
class WheelLayout
{
public:
    WheelLayout() = default;
    explicit WheelLayout(const WheelRoundLayout& record);

    std::array<uint8_t, kSlotCount> colourOrder{};
    std::array<uint8_t, kSlotCount> animalOrder{};
    uint8_t pointerSlot = 0;
    int64_t value0 = 0;
    int64_t value1 = 0;
    int64_t shownGold = 0;
    int64_t gold = 0;
};

class WheelGameData : public GamePlatform::Singleton<WheelGameData>
{
public:
    static WheelGameData& Instance() { return get_Instance(); }
    // Empties the queues and drops the store; the next access makes one with the defaults.
    static void Release();

    void SetBetSeconds(int32_t seconds) { betSeconds = seconds; }
    void SetExchangeRate(int32_t rate);
    void SetExchangeMax(int32_t max) { exchangeMax = max; }
    void SetAreaLimit(int32_t limit) { areaLimit = limit; }
    void SetAnimalOrder(std::span<const uint8_t, kSlotCount> order);
    void SetColourOrder(std::span<const uint8_t, kSlotCount> order);
    void SetChipValues(std::span<const int32_t, kChipCount> values);
    void SetAreaTotals(std::span<const int32_t, kAreaCount> totals);
    void ShowAreaTotals() { shownAreaTotals = areaTotals; }
    void SaveShownOrder() { savedAnimalOrder = shownAnimalOrder; }

    int64_t UnitsFor(int64_t gold) const;
    int64_t GoldFor(int64_t units) const { return GameCore::MultiplyAmounts(units, int64_t(exchangeRate), "Wheel gold of units"); }

    void EnqueueResult(const WheelRoundResult& record);
    bool HasResult() const { return m_Results.Count() > 0; }
    std::shared_ptr<RoundResultInfo> DequeueResult();
    void EnqueueLayout(const WheelRoundLayout& record);
    bool HasLayout() const { return m_Layouts.Count() > 0; }
    std::shared_ptr<WheelLayout> DequeueLayout();
    void ClearQueues();

    int32_t betSeconds = 20;
    float spinTime = 10.0f;
    float focusTime = 2.0f;
    float leapTime = 2.0f;
    float showTime = 5.0f;
    float introTime = 5.0f;
    float settleTime = 5.0f;
    float extraPauseTime = 5.0f;
    int32_t exchangeRate = 10;
    int64_t exchangeMax = 1000000;
    int32_t areaLimit = 1000;
    std::array<int32_t, kAreaCount> areaTotals{};
    std::array<int32_t, kAreaCount> shownAreaTotals;
    std::array<int32_t, kChipCount> chipValues;
    bool featureFlag = false;
    std::array<int64_t, kStockCount> stock{};
    int64_t stockValue1 = 0;
    int32_t stockValue2 = 0;
    std::array<uint8_t, kSlotCount> animalOrder;
    std::array<uint8_t, kSlotCount> savedAnimalOrder{};
    std::array<uint8_t, kSlotCount> shownAnimalOrder{};
    std::array<uint8_t, kSlotCount> colourOrder;

private:
    friend class GamePlatform::Singleton<WheelGameData>;
    WheelGameData();

    GamePlatform::LockedQueue<std::shared_ptr<RoundResultInfo>> m_Results;
    GamePlatform::LockedQueue<std::shared_ptr<WheelLayout>> m_Layouts;
};

class WheelRoundStatus : public GamePlatform::Singleton<WheelRoundStatus>
{
public:
    static WheelRoundStatus& Instance() { return get_Instance(); }

    bool sceneReceived = false;
    uint8_t sceneStatus = 0;
    int32_t spinIndex = 0;
    bool nextRound = false;
    bool panelFlag = false;

private:
    friend class GamePlatform::Singleton<WheelRoundStatus>;
    WheelRoundStatus() = default;
};

// The camera rig's fixed poses (position and Euler angles) and the point it looks at; `Clear`
// drops them when the table closes and `Fill` puts the program's back when one opens, so a table
// entered again in the same run still has its close-up and overview.
struct WheelCameraTable
{
    static constexpr std::array<float, 6> kCloseUpPose{-6.0f, 5.5f, -2.0f, 30.0f, 70.0f, 0.0f};
    static constexpr std::array<float, 6> kOverviewPose{0.0f, 26.0f, -30.0f, 40.0f, 0.0f, 0.0f};
    static constexpr std::array<float, 3> kLookAtPoint{-20.0f, 20.0f, -4.0f};

    static void Clear();
    static void Fill();
    static inline std::optional<std::array<float, 6>> closeUpPose = kCloseUpPose;
    static inline std::optional<std::array<float, 6>> overviewPose = kOverviewPose;
    static inline std::optional<std::array<float, 3>> lookAtPoint = kLookAtPoint;
};
} // namespace AnimalWheel
