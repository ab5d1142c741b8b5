/*
 * Copies server records into holders of fixed size and hands them on through two queues, cutting
 * counts that would run past those holders. Each enqueue builds a shared holder from the record,
 * and the matching dequeue gives it out in order of arrival, or null when there is none. Every
 * path that writes a history bounds its count through `BoundedHistoryCount` first. The settings
 * start from the default tables below and are overwritten in place.
 */
#include "Game/Games/AnimalWheel/WheelGameData.h"

#include <algorithm>

#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Game/Core/Common/ServerAmounts.h"

namespace AnimalWheel
{
namespace
{
constexpr const char* kDataTag = "WheelGameData";

// The client's tables until the server's scene replaces them.
constexpr std::array<int32_t, kAreaCount> kDefaultShownAreaTotals = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<int32_t, kChipCount> kDefaultChipValues = {10, 100, 1000, 10000, 100000};
// Kinds repeat every 4 slots and colours every 3, so each kind holds 6 of the 24 slots, each
// colour 8, and each pair of kind and colour comes up twice, 12 slots apart.
constexpr std::array<uint8_t, kSlotCount> kDefaultAnimalOrder = {4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1,
                                                                 4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1};
constexpr std::array<uint8_t, kSlotCount> kDefaultColourOrder = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3,
                                                                 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
} // namespace

void WheelHistoryItem::Set(int32_t value)
{
    // Shifting is done on the unsigned value so that negative numbers split cleanly: 0x01020304 is
    // stored as 4, 3, 2, 1, and -1 as four bytes of 255.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < m_Bytes.size(); ++i)
        m_Bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t WheelHistoryItem::Value() const
{
    uint32_t bits = 0;
    // Each byte is widened to unsigned before the shift; as a plain int, a byte of 128 or more
    // moved up by 24 would run into the sign bit.
    for (size_t i = 0; i < m_Bytes.size(); ++i)
        bits |= uint32_t(m_Bytes[i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

int32_t BoundedHistoryCount(int32_t count, const char* where)
{
    // A negative count becomes 0 without a line: -3 gives 0, 10 stays 10, and 12 is logged and
    // gives 10.
    if (count <= int32_t(kHistoryLength))
        return std::max(count, 0);
    GameCore::Log(std::string(where) + ": a history of " + std::to_string(count) + " entries is cut to " +
                      std::to_string(kHistoryLength),
                  kDataTag);
    return int32_t(kHistoryLength);
}

void RoundResultInfo::CopyFrom(const WheelRoundResult& record)
{
    head = record.head;
    kind = record.kind;
    spinCount = record.spinCount;
    // Phases that step through the per-spin results by `spinCount` must stay inside arrays of
    // `kSpinResults` entries.
    if (spinCount > kSpinResults)
    {
        GameCore::Log("A round of " + std::to_string(spinCount) + " spins counts as " + std::to_string(kSpinResults),
                      kDataTag);
        spinCount = uint8_t(kSpinResults);
    }
    extraSpinNumber = record.extraSpinNumber;
    subKind = record.subKind;
    // These copies run to the end of the record's arrays, so no array in the record may be longer
    // than its target here.
    std::copy(std::begin(record.spinResults), std::end(record.spinResults), spinResults.begin());
    std::copy(std::begin(record.ringSlots), std::end(record.ringSlots), ringSlots.begin());
    std::copy(std::begin(record.pointerSlots), std::end(record.pointerSlots), pointerSlots.begin());
    std::copy(std::begin(record.extra), std::end(record.extra), extra.begin());
    flagB = record.flagB;
    std::copy(std::begin(record.animalResults), std::end(record.animalResults), animalResults.begin());
    std::copy(std::begin(record.colourResults), std::end(record.colourResults), colourResults.begin());
    historyCount = uint8_t(BoundedHistoryCount(record.historyCount, "Round result"));
    // Emptied first, so a holder filled a second time with a shorter history keeps no entries of
    // the first.
    history = {};
    for (size_t i = 0; i < historyCount; ++i)
    {
        history[i].emplace(PackedHistoryEntry(record.history[i]));
    }
}

int32_t WriteHistory(WheelHistory& history, std::span<const int32_t> values, int32_t count, const char* where)
{
    // Bounded by the history's length and by the values given: a count of 12 with 4 values is cut
    // to 10, then to 4. Items past the result keep what they held, so readers must go by the
    // count.
    count = std::min(BoundedHistoryCount(count, where), int32_t(values.size()));
    for (int32_t i = 0; i < count; ++i)
    {
        // An empty optional has no item to call `Set` on, so one is made in its place.
        if (history[size_t(i)])
            history[size_t(i)]->Set(values[size_t(i)]);
        else
            history[size_t(i)].emplace(values[size_t(i)]);
    }
    return count;
}

void RoundResultInfo::SetHistory(std::span<const int32_t> values, int32_t count)
{
    historyCount = uint8_t(WriteHistory(history, values, count, "Result history"));
}

void RoundResultInfo::SetHistoryItems(const WheelHistory& items, int32_t count)
{
    count = BoundedHistoryCount(count, "Result history");
    // Copies the optionals themselves, so an empty source item empties its target; items past
    // `count` stay as they were.
    for (int32_t i = 0; i < count; ++i)
        history[size_t(i)] = items[size_t(i)];
    historyCount = uint8_t(count);
}

WheelLayout::WheelLayout(const WheelRoundLayout& record)
    : pointerSlot(record.pointerSlot), value0(record.value0), value1(record.value1), shownGold(record.shownGold),
      gold(record.gold)
{
    std::copy(std::begin(record.colourOrder), std::end(record.colourOrder), colourOrder.begin());
    std::copy(std::begin(record.animalOrder), std::end(record.animalOrder), animalOrder.begin());
}

WheelGameData::WheelGameData()
    : shownAreaTotals(kDefaultShownAreaTotals), chipValues(kDefaultChipValues), animalOrder(kDefaultAnimalOrder),
      colourOrder(kDefaultColourOrder)
{
}

void WheelGameData::Release()
{
    // The queues are emptied while the store still exists. A result or layout already taken out
    // lives on through its shared pointer.
    Instance().ClearQueues();
    ReleaseInstance();
}

void WheelGameData::SetExchangeRate(int32_t rate)
{
    // Logged before the assignment, while the member still holds the old rate.
    GameCore::Log("Exchange rate " + std::to_string(exchangeRate) + " becomes " + std::to_string(rate), kDataTag);
    exchangeRate = rate;
}

// The span's length is part of its type, so the copy fills all the slots without a length check.
void WheelGameData::SetAnimalOrder(std::span<const uint8_t, kSlotCount> order)
{
    GameCore::Log("Animal order: " + ArrayText(order), kDataTag);
    std::copy(order.begin(), order.end(), animalOrder.begin());
}

void WheelGameData::SetColourOrder(std::span<const uint8_t, kSlotCount> order)
{
    GameCore::Log("Colour order: " + ArrayText(order), kDataTag);
    std::copy(order.begin(), order.end(), colourOrder.begin());
}

void WheelGameData::SetChipValues(std::span<const int32_t, kChipCount> values)
{
    std::copy(values.begin(), values.end(), chipValues.begin());
}

void WheelGameData::SetAreaTotals(std::span<const int32_t, kAreaCount> totals)
{
    // The shown totals are a separate array and stay as they are until `ShowAreaTotals` copies
    // these over.
    std::copy(totals.begin(), totals.end(), areaTotals.begin());
}

int64_t WheelGameData::UnitsFor(int64_t gold) const
{
    // At the default rate of 10, 250 gold is 25 units; `GoldFor` multiplies by the same rate to go
    // back.
    return GameCore::DivideAmounts(gold, int64_t(exchangeRate), "Wheel units of gold");
}

void WheelGameData::EnqueueResult(const WheelRoundResult& record)
{
    // The holder is a full copy, so the caller's record need not outlive this call.
    auto info = std::make_shared<RoundResultInfo>();
    info->CopyFrom(record);
    m_Results.Enqueue(std::move(info));
}

std::shared_ptr<RoundResultInfo> WheelGameData::DequeueResult()
{
    if (!HasResult())
        return nullptr;
    // The test and the take are two separate steps on the queue; should it be emptied between
    // them, `value_or` still gives the caller null.
    return m_Results.Dequeue().value_or(nullptr);
}

void WheelGameData::EnqueueLayout(const WheelRoundLayout& record) { m_Layouts.Enqueue(std::make_shared<WheelLayout>(record)); }

std::shared_ptr<WheelLayout> WheelGameData::DequeueLayout()
{
    if (!HasLayout())
        return nullptr;
    return m_Layouts.Dequeue().value_or(nullptr);
}

void WheelGameData::ClearQueues()
{
    m_Results.Clear();
    m_Layouts.Clear();
}

void WheelCameraTable::Clear()
{
    // The poses are static and belong to no table object, so they stay empty until `Fill` runs; a
    // reader has to allow for an empty one.
    closeUpPose.reset();
    overviewPose.reset();
    lookAtPoint.reset();
}

void WheelCameraTable::Fill()
{
    closeUpPose = kCloseUpPose;
    overviewPose = kOverviewPose;
    lookAtPoint = kLookAtPoint;
}
} // namespace AnimalWheel
