/*
 * Sends the player's money requests through GameController and shows the answers. Each answer
 * arrives as a slot event while the panel is enabled and is written into the shared SlotData,
 * which the texts are then drawn from. A collect answer starts a chain of timed steps that moves
 * the win into the credits; its last step sets the next state and, if auto-spin is on, sends the
 * next spin. The button, double-up, banner and reel views are looked up when needed and skipped
 * when absent.
 */
#include "Game/Games/SlotMachine/BetPanel.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/SlotMachine/ButtonPanel.h"
#include "Game/Games/SlotMachine/DoubleUpPanel.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/ReelViews.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/SlotMachine/SlotScene.h"
#include "Game/Games/SlotMachine/SlotSoundBoard.h"

namespace SlotMachine
{
KV_REFLECT(BetPanel, "Kolvi.Game.SlotMachine", "BetPanel", GameCore::kGameAssembly)
{
    KV_F(AutoOffView);
    KV_F(AutoOnView);
    KV_F(CreditText);
    KV_F(WinText);
    KV_F(TotalBetText);
    KV_F(BetText);
    KV_F(CollectStepAmount);
    KV_F(FirstCredit);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(CreditIn);
    KV_M(CreditOut);
    KV_M(BetUp);
    KV_M(StartAuto);
    KV_M(StopAuto);
    KV_M(ShowAuto);
    KV_M(RequestDoubleUp);
    KV_M(ResetRound);
    KV_M(LogLineTable);
    KV_M(RefreshMeters);
    KV_M(UpdateBetTexts);
    KV_M(OnCreditAnswer);
    KV_M(OnBetAnswer);
    KV_M(OnDiceHistory);
    KV_M(OnCollectAnswer);
    // The timer calls in this file name this method by the string "CollectStep", so the string and
    // the method's name must change together.
    KV_M(CollectStep);
}

// Both OnEnable and OnDisable walk this list, so adding and removing cannot drift apart.
template<class Visit>
void BetPanel::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(SlotEventId::Credit, EventCallback::Bind<&BetPanel::OnCreditAnswer>(this));
    visit(SlotEventId::Bet, EventCallback::Bind<&BetPanel::OnBetAnswer>(this));
    // The controller posts the collect answer under key 8 and the dice history under key 5.
    visit(SlotEventId::Collect, EventCallback::Bind<&BetPanel::OnCollectAnswer>(this));
    visit(SlotEventId::DiceHistory, EventCallback::Bind<&BetPanel::OnDiceHistory>(this));
}

void BetPanel::Awake()
{
    s_Instance = this;
    GameCore::ShowText(BetText.Get(), std::to_string(SlotData::get_Instance().BetPerLine));
    UpdateBetTexts();
    // The first CreditIn after this enables control 9 whatever the state.
    FirstCredit = true;
}

void BetPanel::OnDestroy()
{
    // Leaves the slot alone if a newer panel has already taken it.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void BetPanel::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BetPanel::OnDisable()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BetPanel::UpdateBetTexts()
{
    SlotData& data = SlotData::get_Instance();
    GameCore::ShowText(BetText.Get(), std::to_string(data.BetPerLine));
    // Both factors are the server's: a product beyond int32 is held at its bound.
    const int64_t total = int64_t(data.LineCount) * int64_t(data.BetPerLine);
    // One factor is widened before multiplying, so the product itself cannot overflow: 20 lines at
    // 200000000 give 4000000000, which is held at 2147483647 and logged. Ordinary bets pass
    // unchanged, as 9 lines at 50 give 450.
    data.TotalBet = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    if (total != data.TotalBet)
        GameCore::Log("Slot total bet " + std::to_string(total) + " beyond int32: shown as " + std::to_string(data.TotalBet), "BetPanel");
    GameCore::ShowText(TotalBetText.Get(), std::to_string(data.TotalBet));
}

// Draws what SlotData holds and changes none of it, so callers store their values first.
void BetPanel::RefreshMeters()
{
    const SlotData& data = SlotData::get_Instance();
    GameCore::ShowText(CreditText.Get(), std::to_string(data.Credits));
    GameCore::ShowText(WinText.Get(), std::to_string(data.Win));
    if (WinBanner* banner = WinBanner::Instance())
        banner->RefreshWin();
    if (DoubleUpPanel* panel = DoubleUpPanel::Instance())
        panel->ShowMeters();
}

void BetPanel::CreditIn()
{
    WithSounds([](SlotSoundBoard& sounds) { sounds.PlayCreditIn(); });
    // Only a request: the credits shown change when the answer reaches OnCreditAnswer. 1 asks for
    // credit in, and CreditOut sends 0.
    GameController::get_Instance()->SendCredit(1);
    if (ButtonPanel* buttons = ButtonPanel::Instance())
    {
        const int32_t state = SlotData::get_Instance().State;
        // In states 3 and 4 control 9 is left as it is, except on the first credit. Control 7
        // below has no such condition.
        if (!buttons->IsInteractable(9) && (FirstCredit || (state != 3 && state != 4)))
            buttons->SetInteractable(9, true);
        if (!buttons->IsInteractable(7))
            buttons->SetInteractable(7, true);
    }
    FirstCredit = false;
}

void BetPanel::CreditOut()
{
    WithSounds([](SlotSoundBoard& sounds) { sounds.PlayCreditOut(); });
    GameController::get_Instance()->SendCredit(0);
}

void BetPanel::BetUp() { GameController::get_Instance()->SendBetStep(); }

// The state found on entry picks the request: 5 collects, 3 sends nothing, any other spins. It has
// to be read before it is overwritten with 1 below.
void BetPanel::StartAuto()
{
    SlotData& data = SlotData::get_Instance();
    if (data.State == 5)
        SendCollect();
    else if (data.State != 3)
        ReelController::SendSpin();
    ShowAuto(true);
    // After a collect this flag brings the spin: the last CollectStep finds it set and sends one.
    data.AutoSpin = true;
    data.State = 1;
    data.ButtonsFresh = false;
}

// Clears the flag and swaps the views but sends nothing and leaves State alone. Stopping while a
// collect is still counting prevents the spin at its end, because CollectStep reads the flag only
// then.
void BetPanel::StopAuto()
{
    ShowAuto(false);
    SlotData::get_Instance().AutoSpin = false;
}

void BetPanel::ShowAuto(bool on)
{
    // Plays on every call, for off as well as on, so RequestDoubleUp sounds it too through
    // StopAuto.
    WithSounds([](SlotSoundBoard& sounds) { sounds.PlayAuto(); });
    GameCore::SetActiveIfDifferent(AutoOffView.Get(), !on);
    GameCore::SetActiveIfDifferent(AutoOnView.Get(), on);
}

void BetPanel::RequestDoubleUp()
{
    GameController::get_Instance()->SendDoubleUp();
    // With auto-spin left on, the end of a later collect would send a spin by itself.
    StopAuto();
}

void BetPanel::SendCollect() { GameController::get_Instance()->SendCollect(false); }

void BetPanel::ResetRound() { SlotData::ResetRound(); }

void BetPanel::LogLineTable()
{
    // Writes one log entry for each cell, line after line.
    const SlotData& data = SlotData::get_Instance();
    for (const auto& line : data.LineTable)
        for (const int32_t cell : line)
            GameCore::Log(std::to_string(cell), "SlotLineTable");
}

void BetPanel::OnCreditAnswer(sr::Ref<GameCore::GameEvent> event)
{
    const CreditRecord& answer = GameCore::ExpectEvent<CreditEvent>(event).Value;
    SlotData& data = SlotData::get_Instance();
    data.Credits = answer.credits;
    RefreshSceneMeters();
    if (answer.credits != 0)
        return;
    // Without credits the bet falls to 0, and UpdateBetTexts then makes the total 0 for any line
    // count. It must be stored before that call, which reads it. A balance other than 0 has
    // already returned above and keeps its bet.
    data.BetPerLine = 0;
    UpdateBetTexts();
    if (ButtonPanel* buttons = ButtonPanel::Instance())
        buttons->ApplyNoCredit();
}

void BetPanel::OnBetAnswer(sr::Ref<GameCore::GameEvent> event)
{
    const BetRecord& answer = GameCore::ExpectEvent<BetEvent>(event).Value;
    if (ButtonPanel* buttons = ButtonPanel::Instance())
    {
        // If control 1 exists but its object is hidden, the reels are put in their idle view
        // before the control is enabled.
        KolviEngine::UI::Selectable* spin = buttons->Control(1);
        if (spin && !spin->get_gameObject()->get_activeSelf())
            if (ReelController* reels = ReelController::Instance())
                reels->ShowIdle(true);
        buttons->SetInteractable(1, true);
        buttons->SetInteractable(4, true);
    }
    SlotData& data = SlotData::get_Instance();
    // Stored before UpdateBetTexts, which works out the total from it.
    data.BetPerLine = answer.betPerLine;
    data.Credits = answer.credits;
    UpdateBetTexts();
}

void BetPanel::OnDiceHistory(sr::Ref<GameCore::GameEvent> event)
{
    const DiceHistoryRecord& record = GameCore::ExpectEvent<DiceHistoryEvent>(event).Value;
    if (WinBanner* banner = WinBanner::Instance())
        banner->Hide();
    SlotData& data = SlotData::get_Instance();
    // The history is in SlotData before the panel opens, so Open runs with the new entries in
    // place.
    for (size_t entry = 0; entry < kDiceHistoryLength; ++entry)
        data.DiceHistory[entry] = record.history[entry];
    if (DoubleUpPanel* panel = DoubleUpPanel::Instance())
        panel->Open();
}

void BetPanel::OnCollectAnswer(sr::Ref<GameCore::GameEvent> event)
{
    const CollectRecord& answer = GameCore::ExpectEvent<CollectEvent>(event).Value;
    WithSounds([](SlotSoundBoard& sounds) { sounds.PlayCollect(); });
    // A twentieth, but at least 1: below 20 a step of 0 would repeat for ever.
    CollectStepAmount = std::max(answer.amount / kCollectSteps, 1);
    CollectSteps = 0;
    // A step still waiting from an earlier collect is dropped; otherwise two chains would run side
    // by side and empty the win at double speed.
    CancelInvoke(sr::Autorelease(sr::String::FromUtf8("CollectStep")));
    // The first step runs at once; only the following ones wait for the timer.
    CollectStep();
}

// Moves one step's amount from the win to the credits, so their sum stays the same, then either
// schedules itself again or finishes the round. A win and answer of 100 give steps of 5: 20 steps
// with 19 waits, about 1.14 s. With 7 the step is 1 and there are 7 steps.
void BetPanel::CollectStep()
{
    SlotData& data = SlotData::get_Instance();
    ++CollectSteps;
    data.Win -= CollectStepAmount;
    data.Credits += CollectStepAmount;
    RefreshMeters();
    // Returning here keeps everything below for the last step, so the state changes once per
    // collect and not on each step.
    if (data.Win > 0)
    {
        Invoke(sr::Autorelease(sr::String::FromUtf8("CollectStep")), kCollectStepSeconds);
        return;
    }
    // Set before the spin request below, so the collect's end state is in place when the next spin
    // is sent.
    data.State = 6;
    data.ButtonsFresh = false;
    if (DoubleUpPanel* panel = DoubleUpPanel::Instance())
        panel->Close();
    if (data.AutoSpin)
        ReelController::SendSpin();
    if (WinBanner* banner = WinBanner::Instance())
        banner->Hide();
}
} // namespace SlotMachine
