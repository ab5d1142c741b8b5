#include "Game/Games/Roulette/RouletteTable.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/Roulette/ChipBreakdown.h"
#include "Game/Games/Roulette/RouletteWheelOrder.h"
#include "Game/Games/Roulette/TableVoice.h"

namespace Roulette
{
namespace
{
constexpr const char* kTableTag = "RouletteTable";
} // namespace

KV_REFLECT(RouletteTable, "Kolvi.Game.Roulette", "RouletteTable", GameCore::kGameAssembly)
{
    KV_F(phase);
    KV_F(ballModel);
    KV_F(wheelLayout);
    KV_F(winningNumber);
    KV_F(wheelSlot);
    KV_F(mirrored);
    KV_F(chipFlag);
    KV_F(muteMessages);
    KV_F(keepBettingView);
    KV_M(Awake);
    KV_M(OnDestroy);
}

void RouletteTable::Awake()
{
    s_Instance = this;
    SpinLibrary::get_Instance();
}

void RouletteTable::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

std::vector<int32_t> RouletteTable::WinningAreas(int32_t number) { return RouletteWheelOrder::WinningAreas(number); }

int64_t RouletteTable::ChipValueOf(int32_t chipId) { return ChipBreakdown::ChipValueOf(chipId, ChipBreakdown::TableValues()); }

int32_t RouletteTable::ChipIdOf(int64_t value) { return ChipBreakdown::ChipIdOf(value, ChipBreakdown::TableValues()); }

int32_t RouletteTable::LongestChipText()
{
    size_t longest = 0;
    for (const int64_t value : ChipBreakdown::TableValues())
        longest = std::max(longest, std::to_string(value).size());
    return int32_t(longest);
}

int32_t RouletteTable::FreeDisplaySlot(int32_t viewIndex, std::span<const int32_t> slotsInUse)
{
    if (viewIndex == 0)
        return kOwnDisplaySlot;
    for (int32_t slot = 0; slot < kOtherDisplaySlots; ++slot)
        if (std::find(slotsInUse.begin(), slotsInUse.end(), slot) == slotsInUse.end())
            return slot;
    GameCore::LogWithStack("no display slot for seat " + std::to_string(viewIndex), kTableTag);
    return -1;
}

KolviEngine::Vector2 RouletteTable::PocketAngle() const
{
    return {360.0f / float(RouletteWheelOrder::GetLayout(wheelLayout).size()), 360.0f};
}

int32_t RouletteTable::WheelOffset(const BallPath* path, int32_t number) const
{
    const WheelLayout& table = RouletteWheelOrder::GetLayout(wheelLayout);
    const int32_t n = kPocketCount;
    const int32_t end = path ? path->endPocket : 0;
    const auto found = std::find(table.begin(), table.end(), number);
    if (found == table.end())
        return 0;
    const int32_t i = int32_t(found - table.begin());
    int32_t offset = mirrored ? (n - 1 - i) - end : i - end;
    while (offset < 0)
        offset += n;
    return offset;
}

void RouletteTable::ChooseRecording(int32_t number)
{
    winningNumber = number;
    recording = nullptr;
    if (number < 0 || number > kDoubleZero)
    {
        GameCore::LogWithStack("winning number " + std::to_string(number) + " is not on the wheel", kTableTag);
        return;
    }
    for (int32_t layout = 0; layout < 3; ++layout)
    {
        wheelSlot = RouletteWheelOrder::SlotOf(number, layout);
        GameCore::Log("number " + std::to_string(number) + " is slot " + std::to_string(wheelSlot) + " of layout " + std::to_string(layout), kTableTag);
        recording = SpinLibrary::get_Instance().PickForSlot(wheelSlot);
        if (recording)
        {
            SetWheelLayout(layout);
            SetBallModel(recording->ballModel);
            return;
        }
    }
    GameCore::LogWithStack("no recording for number " + std::to_string(number) + " in any layout", kTableTag);
}

void RouletteTable::ShowResult(int32_t number)
{
    ChooseRecording(number);
    mirrored = false;
    GameCore::Log(recording ? recording->ToString() : "no recording", kTableTag);
}

void RouletteTable::ChooseRecordingByDuration(int32_t value, int32_t model, int32_t seed, int32_t minMs, int32_t maxMs)
{
    mirrored = model == 1;
    recording = SpinLibrary::get_Instance().PickByDuration(seed, minMs, maxMs);
    if (!recording)
    {
        GameCore::LogWithStack("no recording for " + std::to_string(value) + " model " + std::to_string(model) + " between " +
                                   std::to_string(minMs) + " and " + std::to_string(maxMs) + " ms, seed " + std::to_string(seed),
                               kTableTag);
        return;
    }
    SetBallModel(recording->ballModel);
}

void RouletteTable::ChooseForAllNumbers()
{
    for (const int32_t number : RouletteWheelOrder::GetLayout(0))
        ChooseRecording(number);
}

void RouletteTable::AnnounceNumber() { TableVoice::AnnounceNumber(winningNumber); }

void RouletteTable::SetBallModel(int32_t model)
{
    if (model == ballModel)
        return;
    ballModel = model;
    GameCore::Log("ball model " + std::to_string(model), kTableTag);
}

void RouletteTable::SetWheelLayout(int32_t layout)
{
    if (layout == wheelLayout)
        return;
    wheelLayout = layout;
    GameCore::Log("wheel layout " + std::to_string(layout), kTableTag);
}
} // namespace Roulette
