/*
 * Runs the bet panel, the auto-play switch and the mark table. In the bet panel, buttons and
 * slider lead to SetCount and SetStake, which store the value and then refresh the texts, the
 * slots and the slider, so a change made by any route shows everywhere. The slider can call back
 * into the panel when it is moved from code, which is why values are stored before it is touched.
 * The auto-play switch keeps requests apart from display: TurnOn and TurnOff send, ShowOn and
 * ShowOff draw. The mark table checks its dimensions once and hands each row its slice of the
 * marks.
 */
#include "Game/Games/GemBoard/GemBetPanel.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/GemBoard/GemAssets.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemViewUtil.h"

namespace GemBoard
{
namespace
{
constexpr const char* kBetTag = "GemBetPanel";

void SetShown(KolviEngine::GameObject* object, bool on)
{
    if (object)
        object->SetActive(on);
}

} // namespace

KV_REFLECT(BetSlot, "Kolvi.Game.GemBoard", "BetSlot", GameCore::kGameAssembly)
{
    KV_F(stakeText);
    KV_F(litObject);
    KV_F(unlitObject);
}

KV_REFLECT(BetPanel, "Kolvi.Game.GemBoard", "BetPanel", GameCore::kGameAssembly)
{
    KV_F(maxStake);
    KV_F(minStake);
    KV_F(stakeStep);
    KV_F(slots);
    KV_F(countUpButton);
    KV_F(countDownButton);
    KV_F(stakeUpButton);
    KV_F(stakeDownButton);
    KV_F(countText);
    KV_F(stakeText);
    KV_F(stakeSlider);
    KV_F(betCount);
    KV_F(stake);
    KV_M(Start);
    KV_M(CountUp);
    KV_M(CountDown);
    KV_M(StakeUp);
    KV_M(StakeDown);
}

KV_REFLECT(AutoPlaySwitch, "Kolvi.Game.GemBoard", "AutoPlaySwitch", GameCore::kGameAssembly)
{
    KV_F(startControl);
    KV_F(companionControl);
    KV_F(stopControl);
    KV_F(isOn);
    KV_M(Start);
    KV_M(TurnOn);
    KV_M(TurnOff);
}

KV_REFLECT(MarkRowView, "Kolvi.Game.GemBoard", "MarkRowView", GameCore::kGameAssembly) { KV_F(indicators); }
KV_REFLECT(MarkTableView, "Kolvi.Game.GemBoard", "MarkTableView", GameCore::kGameAssembly) { KV_F(rows); }

// Leaves the slot's own game object alone, so a slot that is not counted stays in view as unlit.
void BetSlot::SetActive(bool on)
{
    if (stakeText)
        stakeText->get_gameObject()->SetActive(on);
    SetShown(litObject.Get(), on);
    SetShown(unlitObject.Get(), !on);
}

void BetSlot::SetText(int32_t value) { ShowNumber(stakeText.Get(), value); }

void BetPanel::Start()
{
    if (stakeSlider)
    {
        // Drops listeners added earlier, so one move of the slider calls OnSliderChanged once even
        // if Start runs again.
        stakeSlider->get_onValueChanged()->RemoveAllListeners();
        stakeSlider->get_onValueChanged()->AddListener(KolviEngine::EngineAction<float>::Bind<&BetPanel::OnSliderChanged>(this));
    }
    BindButton<&BetPanel::CountUp>(countUpButton.Get(), this);
    BindButton<&BetPanel::CountDown>(countDownButton.Get(), this);
    BindButton<&BetPanel::StakeUp>(stakeUpButton.Get(), this);
    BindButton<&BetPanel::StakeDown>(stakeDownButton.Get(), this);
}

void BetPanel::SetLimits(int32_t min, int32_t max)
{
    GameCore::Log("Stake limits " + std::to_string(min) + " to " + std::to_string(max), kBetTag);
    // The fields are set before the slider: a new range may move the slider's value and call
    // OnSliderChanged, which reads minStake.
    maxStake = max;
    minStake = min;
    if (stakeSlider)
    {
        stakeSlider->set_maxValue(float(max));
        stakeSlider->set_minValue(float(min));
    }
}

// Keeps the step as sent, even 0 or less; Step() replaces such a value on use. The current stake
// is rounded to the new step at the next SetStake.
void BetPanel::SetStep(int32_t step)
{
    GameCore::Log("Stake step " + std::to_string(step), kBetTag);
    stakeStep = step;
}

void BetPanel::SetStake(int32_t value)
{
    // The server may send a step of 0: the stake is then counted in ones.
    const int32_t step = Step();
    // Raising the value to one step keeps the division below from giving 0 or a negative stake.
    // With step 10, a value of 47 gives 47 / 10 * 10 = 40, and a value of 3 is raised to 10 and
    // stays 10. The server's limits are not applied here; the buttons and the slider apply theirs
    // before the call.
    const int32_t v = std::max(value, step);
    stake = v / step * step;
    ShowNumber(stakeText.Get(), stake);
    // Unlit slots get the number too, so it is already right when SetCount lights them.
    for (int32_t i = 0; i < slots->Count(); ++i)
        if ((*slots)[i])
            (*slots)[i]->SetText(stake);
    // Comes last because moving the slider can call OnSliderChanged. By then stake holds the new
    // value, so the same number coming back changes nothing and the calls end.
    if (stakeSlider)
        stakeSlider->set_value(float(stake));
}

void BetPanel::SetCount(int32_t value)
{
    // Accepts 0 to kSlotCount; a negative count is refused like one that is too large. The count
    // is also the number of lit slots: 3 lights indexes 0, 1 and 2 and turns the rest off.
    if (value >= kSlotCount + 1 || value < 0)
    {
        GameCore::Log("No bet count " + std::to_string(value), kBetTag);
        return;
    }
    betCount = value;
    ShowNumber(countText.Get(), betCount);
    for (int32_t i = 0; i < slots->Count(); ++i)
        if ((*slots)[i])
            (*slots)[i]->SetActive(i < value);
}

// The click sounds even at the upper end. The test before the call keeps a press at 5 from
// reaching SetCount, which would log it as a bad count.
void BetPanel::CountUp()
{
    GemAssets::PlayClick();
    if (betCount + 1 <= kSlotCount)
        SetCount(betCount + 1);
}

void BetPanel::CountDown()
{
    GemAssets::PlayClick();
    if (betCount > 0)
        SetCount(betCount - 1);
}

void BetPanel::StakeUp()
{
    GemAssets::PlayClick();
    // The maximum is applied before SetStake rounds down. With stake 200, step 10 and a maximum of
    // 205, the sum 210 is cut to 205 and then becomes 200.
    SetStake(std::min(maxStake, stake + Step()));
}

void BetPanel::StakeDown()
{
    GemAssets::PlayClick();
    SetStake(std::max(minStake, stake - Step()));
}

// The slider gives fractions, which are cut off. With the default limits and step, 57.8 becomes
// 57, and SetStake makes that 50 and moves the handle to 50, so the slider snaps to whole steps.
void BetPanel::OnSliderChanged(float value)
{
    const int32_t v = std::max(minStake, int32_t(value));
    if (v != stake)
        SetStake(v);
}

void BetPanel::SetInteractable(bool on)
{
    SetControlInteractable(stakeSlider.Get(), on);
    for (KolviEngine::UI::Button* button : {countUpButton.Get(), countDownButton.Get(), stakeUpButton.Get(), stakeDownButton.Get()})
        SetControlInteractable(button, on);
}

void AutoPlaySwitch::Start()
{
    BindButton<&AutoPlaySwitch::TurnOn>(startControl.Get(), this);
    BindButton<&AutoPlaySwitch::TurnOff>(stopControl.Get(), this);
}

void AutoPlaySwitch::TurnOn()
{
    GameController::get_Instance()->SendAutoPlay(true);
    GemAssets::PlayClick();
}

void AutoPlaySwitch::TurnOff()
{
    GameController::get_Instance()->SendAutoPlay(false);
    GemAssets::PlayClick();
}

// Start and its companion are hidden together while stop is shown, and ShowOff does the reverse.
// Both can be called repeatedly with the same result.
void AutoPlaySwitch::ShowOn()
{
    isOn = true;
    for (KolviEngine::UI::Button* control : {startControl.Get(), companionControl.Get()})
        if (control)
            control->get_gameObject()->SetActive(false);
    if (stopControl)
        stopControl->get_gameObject()->SetActive(true);
}

void AutoPlaySwitch::ShowOff()
{
    isOn = false;
    for (KolviEngine::UI::Button* control : {startControl.Get(), companionControl.Get()})
        if (control)
            control->get_gameObject()->SetActive(true);
    if (stopControl)
        stopControl->get_gameObject()->SetActive(false);
}

// Includes the controls that are hidden at the moment, so whichever side is shown next already has
// the right state.
void AutoPlaySwitch::SetInteractable(bool on)
{
    for (KolviEngine::UI::Button* control : {startControl.Get(), companionControl.Get(), stopControl.Get()})
        SetControlInteractable(control, on);
}

void MarkRowView::SetMark(int32_t index, uint8_t value)
{
    // An index outside the list and an empty place in it end the same way: one log line, and the
    // other indicators still get their marks.
    if (index < 0 || index >= indicators->Count() || !(*indicators)[index])
    {
        GameCore::Log("The mark row has no indicator " + std::to_string(index), kBetTag);
        return;
    }
    (*indicators)[index]->SetActive(value == 1);
}

// The caller has to supply kLength readable bytes at values; the length is checked before the
// first one is read.
void MarkRowView::SetRow(const uint8_t* values, int32_t length)
{
    if (length != kLength)
    {
        GameCore::Log("A mark row of " + std::to_string(length) + " against " + std::to_string(kLength), kBetTag);
        return;
    }
    for (int32_t j = 0; j < length; ++j)
        SetMark(j, values[j]);
}

// Needs 45 bytes in one block. The check on both dimensions comes before the pointer arithmetic,
// where row i starts at i * 15, so row 2 begins at byte 30. If the scene has fewer than three
// rows, the marks of the others are not shown.
void MarkTableView::SetMarks(const uint8_t* marks, int32_t rowCount, int32_t columnCount)
{
    if (rowCount != kRowCount || columnCount != MarkRowView::kLength)
    {
        GameCore::Log("Marks of " + std::to_string(rowCount) + " x " + std::to_string(columnCount) + " against " +
                          std::to_string(kRowCount) + " x " + std::to_string(MarkRowView::kLength),
                      kBetTag);
        return;
    }
    for (int32_t i = 0; i < rowCount && i < rows->Count(); ++i)
        if ((*rows)[i])
            (*rows)[i]->SetRow(marks + i * columnCount, columnCount);
}
} // namespace GemBoard
