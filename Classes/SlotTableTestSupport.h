#pragma once
// Tests only: the slot machine's phase as its views show it, and the player's taps through its
// demo round (Game/Games/SlotMachine/Testing/demo_round.json): credit in, bet and a spin without a
// win; a two-line win collected; a one-line win doubled on the dice and collected. The table's
// goldens, its recorded round and its road all tap by these.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "Game/Games/SlotMachine/BonusRing.h"
#include "Game/Games/SlotMachine/ButtonPanel.h"
#include "Game/Games/SlotMachine/DoubleUpPanel.h"
#include "Game/Games/SlotMachine/ReelViews.h"
#include "Game/Games/SlotMachine/SlotAssets.h"
#include "Game/Games/SlotMachine/SlotData.h"

namespace slottabletest
{
// The machine's phase: the bonus ring or the double-up while shown, else its state 1 to 6; ""
// before its panels are up.
inline std::string SlotPhase()
{
    using namespace SlotMachine;
    if (!ButtonPanel::Instance() || !ReelController::Instance())
        return "";
    if (BonusRing* ring = BonusRing::Instance(); ring && ring->Panel && ring->Panel->get_activeSelf())
        return "Bonus";
    if (DoubleUpPanel* dice = DoubleUpPanel::Instance(); dice && dice->Root && dice->Root->get_activeSelf())
        return "Dice";
    return "State" + std::to_string(SlotData::get_Instance().State);
}

// One tap of the player's: in the phase's nth stand, at least so many frames in, once its control
// (1 to 9 of the button panel, 0 the double-up's first guess) can be used.
struct SlotTap
{
    const char* phase;
    int32_t occurrence;
    int64_t framesIn;
    int32_t control;
};

// Credit in, bet and the first spin (no win); the second spin (two lines) and its collect; the
// third spin (one line), its double-up, the guess and the collect of the doubled win.
constexpr SlotTap kSlotTaps[] = {
    {"State1", 1, 0, 8}, {"State1", 1, 0, 9}, {"State1", 1, 0, 1}, {"State6", 1, 30, 1}, {"State5", 1, 30, 3},
    {"State6", 2, 30, 1}, {"State5", 2, 30, 6}, {"Dice", 1, 60, 0},  {"Dice", 1, 240, 3},
};
// Frames between two taps, so each answer is in before the next request.
constexpr int64_t kSlotTapGap = 30;

// The taps of one run, a frame at a time.
class SlotTaps
{
public:
    // The path `GameObject.Find` takes to the widget to tap on this frame of the phase, if any:
    // once one is returned the next tap is due, at least `kSlotTapGap` frames later.
    std::optional<std::string> Due(const std::string& phase, int64_t framesIn)
    {
        using namespace SlotMachine;
        if (phase != m_LastPhase)
        {
            m_LastPhase = phase;
            ++m_Stands[phase];
        }
        ++m_SinceTap;
        if (m_Next >= std::size(kSlotTaps) || m_SinceTap < kSlotTapGap)
            return std::nullopt;
        const SlotTap& tap = kSlotTaps[m_Next];
        if (phase != tap.phase || m_Stands[phase] != tap.occurrence || framesIn < tap.framesIn)
            return std::nullopt;
        if (tap.control == 0)
            return std::string(SlotAssets::kRootName) + "/DoubleUp/Root/GuessA";
        if (!ButtonPanel::Instance()->IsInteractable(tap.control))
            return std::nullopt;
        return std::string(SlotAssets::kRootName) + "/Buttons/Control" + std::to_string(tap.control);
    }
    // The widget `Due` named was tapped.
    void Tapped()
    {
        ++m_Next;
        m_SinceTap = 0;
    }
    // Whether the guess, which shows only once the cup's second shake is over, may be missing.
    bool MayBeHidden() const { return m_Next < std::size(kSlotTaps) && kSlotTaps[m_Next].control == 0; }
    size_t Next() const { return m_Next; }
    bool Done() const { return m_Next == std::size(kSlotTaps); }

private:
    std::string m_LastPhase;
    std::map<std::string, int32_t> m_Stands;
    size_t m_Next = 0;
    int64_t m_SinceTap = kSlotTapGap;
};
} // namespace slottabletest
