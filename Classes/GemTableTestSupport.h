#pragma once
// Tests only: the gem table's phase as its board and bonus panel show it, and the player's taps
// through its demo round (Game/Games/GemBoard/Testing/demo_round.json): auto-play switched on
// (the server's answer plays the bet panel's lines at once; the table has no play control of its
// own), and the bonus panel's start once the bonus stage opened. The table's goldens and its road
// both tap by these.
#include <cstdint>
#include <string>

#include "Game/Games/GemBoard/GemBetPanel.h"
#include "Game/Games/GemBoard/GemBonus.h"
#include "Game/Games/GemBoard/GemGrid.h"
#include "Game/Games/GemBoard/GemTableView.h"
#include "ScriptAPI/ScriptTypes.h"

namespace gemtabletest
{
// The round as the table shows it: waiting for a play, dealing, clearing a group, refilling after
// a clear, the pieces flying off at the stage's end; in the board's place the bonus, the ball
// dropping down its pegs, and the payout; "" before the view is up.
inline std::string GemPhase()
{
    static bool cleared = false; // the refill's busy board follows a clear; the deal's does not
    const sr::Ref<GemBoard::GemTableView> view = KolviEngine::Object::FindObjectOfType<GemBoard::GemTableView>();
    if (!view || !view->grid)
        return "";
    if (GemBoard::BonusPanel* bonus = view->bonusPanel.Get(); bonus && bonus->get_gameObject()->get_activeInHierarchy())
    {
        if (bonus->running)
            return "Drop";
        if (bonus->payoutPanel && bonus->payoutPanel->get_gameObject()->get_activeInHierarchy())
            return "Payout";
        return "Bonus";
    }
    const GemBoard::GemGrid& grid = *view->grid;
    if (grid.flyingCount > 0)
        return "FlyOff";
    if (grid.pendingExplosions > 0)
    {
        cleared = true;
        return "Clear";
    }
    if (grid.busy)
        return cleared ? "Refill" : "Deal";
    return "Waiting";
}

// Frames the bonus panel stands before its start is tapped.
constexpr int64_t kBonusStartFrames = 30;

// The taps of one run: the auto-play switch's start once the server's table state gave the gold
// for the bet panel's lines, then the bonus panel's start, each once.
class GemTaps
{
public:
    // The widget to tap on this frame of the phase, if any; a returned one counts as tapped.
    KolviEngine::Transform* Due(const std::string& phase, int64_t framesIn)
    {
        const sr::Ref<GemBoard::GemTableView> view = KolviEngine::Object::FindObjectOfType<GemBoard::GemTableView>();
        if (!view)
            return nullptr;
        if (m_Next == 0 && phase == "Waiting" && view->betPanel && view->autoPlay && view->autoPlay->startControl &&
            view->gold >= int64_t(view->betPanel->betCount) * view->betPanel->stake)
        {
            ++m_Next;
            return view->autoPlay->startControl->get_transform().Get();
        }
        if (m_Next == 1 && phase == "Bonus" && framesIn >= kBonusStartFrames && view->bonusPanel && view->bonusPanel->startButton)
        {
            ++m_Next;
            return view->bonusPanel->startButton->get_transform().Get();
        }
        return nullptr;
    }
    bool Done() const { return m_Next == 2; }

private:
    int32_t m_Next = 0;
};
} // namespace gemtabletest
