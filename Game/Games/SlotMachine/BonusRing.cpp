/*
 * Runs the bonus round's moving light. A round event stores the stop lamp and adds the win to the
 * shared SlotData, then Update walks the light forward until it reaches the target step. Reaching
 * it refreshes the meters and starts a coroutine that asks the controller for the next round or
 * shows the end view. SlotData::BonusState links the rounds: 0 before the first, 1 while they
 * follow each other, -1 once the end view is up. From there the player's choice goes out through
 * the bet panel and the ring's panel is hidden.
 */
#include "Game/Games/SlotMachine/BonusRing.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/SlotMachine/BetPanel.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "ScriptAPI/Core/Services.h"

namespace SlotMachine
{
namespace
{
constexpr const char* kBonusTag = "SlotBonusRing";

bool IsCorner(int32_t lamp) { return lamp == 0 || lamp == 6 || lamp == 12 || lamp == 18; }
} // namespace

KV_REFLECT(BonusRing, "Kolvi.Game.SlotMachine", "BonusRing", GameCore::kGameAssembly)
{
    KV_F(Lamps);
    KV_F(CenterImages);
    KV_F(RoundsText);
    KV_F(CreditText);
    KV_F(WinText);
    KV_F(TotalBetText);
    KV_F(Panel);
    KV_F(EndView);
    KV_F(Lamp);
    KV_F(StepTime);
    KV_F(Step);
    KV_F(StepInterval);
    KV_F(RoundsLeft);
    KV_F(TargetStep);
    KV_F(StopIndex);
    KV_F(Running);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Update);
    KV_M(OnBonusRound);
    KV_M(StartRoundStep);
    KV_M(ShowPanel);
    KV_M(HidePanel);
    KV_M(EndCollect);
    KV_M(EndDoubleUp);
    KV_M(RefreshTexts);
    KV_M(LightLamp);
    KV_M(HideLamp);
    KV_M(HideAllLamps);
}

// Adding and removing both go through this one list, so a listener added here is also removed in
// OnDisable.
template<class Visit>
void BonusRing::ForEachListener(Visit visit)
{
    visit(SlotEventId::BonusRound, GameCore::EventCallback::Bind<&BonusRing::OnBonusRound>(this));
}

// Clears the instance only if it is still this ring, so destroying an old ring after a new one has
// woken leaves the new one registered.
void BonusRing::OnDestroy()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

void BonusRing::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BonusRing::OnDisable()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BonusRing::OnBonusRound(sr::Ref<GameCore::GameEvent> event)
{
    const BonusRoundRecord& round = GameCore::ExpectEvent<BonusRoundEvent>(event).Value;
    // Checked before anything is stored, so a refused record leaves the previous round's state
    // untouched.
    if (round.stopIndex < 0 || round.stopIndex >= kLampCount)
    {
        GameCore::Log("Slot bonus round stopping at lamp " + std::to_string(round.stopIndex) + " outside 0 to 23: not run", kBonusTag);
        return;
    }
    RoundsLeft = round.roundsLeft;
    GameCore::LogWithStack("Slot bonus rounds left: " + std::to_string(RoundsLeft), kBonusTag);
    StopIndex = round.stopIndex;
    // At rest Step lies in 0 to 23, so adding a full ring keeps the target ahead of it and the
    // light never has to run backwards. With Step at 10 and a stop at 4 the target is 28: the
    // light advances 18 times and lands on 28 % 24 = 4.
    TargetStep = round.stopIndex + kLampCount;
    for (size_t centre = 0; centre < kCenterSymbolCount; ++centre)
        CenterSymbols[centre] = round.centerSymbols[centre];
    SlotData& data = SlotData::get_Instance();
    // A closing record adds no win and starts no run. Setting BonusState back to 0 lets the next
    // bonus begin without the pause between rounds.
    if (round.more == 0)
    {
        data.BonusState = 0;
        return;
    }
    if (!Panel || !Panel->get_activeSelf())
        ShowPanel();
    // The win is in the shared data at once, but the ring's meters show it only when the light
    // stops and RefreshTexts runs.
    data.Win += round.win;
    ReelController* reels = ReelController::Instance();
    for (int32_t centre = 0; centre < int32_t(kCenterSymbolCount); ++centre)
    {
        KolviEngine::UI::Image* image = EntryAt(CenterImages.Get(), centre);
        const int32_t symbol = CenterSymbols[size_t(centre)];
        if (symbol < 0 || symbol >= kSymbolCount)
        {
            // A bad symbol leaves its image with the sprite it had, and the remaining centres are
            // still filled.
            GameCore::Log("Slot bonus centre symbol " + std::to_string(symbol) + " outside 0 to 8: not shown", kBonusTag);
            continue;
        }
        if (image)
            image->set_sprite(reels ? reels->SymbolSprite(symbol) : nullptr);
    }
    LampsLit = 0;
    Running = true;
    GameCore::ShowText(RoundsText.Get(), std::to_string(RoundsLeft));
}

void BonusRing::Update()
{
    StepTime += KolviEngine::Time::get_deltaTime();
    // The time must exceed the interval: at 60 frames a second two frames make about 0.033 s, so a
    // lamp lights every second frame. StepTime also grows between runs, so a new run need not wait
    // for its first lamp.
    if (StepTime <= StepInterval || !Running)
        return;
    Lamp = Step % kLampCount;
    if (Step == TargetStep)
    {
        // Step is folded back into 0 to 23 so that the next run starts from this lamp. Running
        // goes false before the coroutine starts, so later updates cannot finish the same round
        // twice.
        LightLamp(Lamp);
        Step = TargetStep % kLampCount;
        TargetStep = -1;
        Running = false;
        RefreshTexts();
        StartRoundStep();
    }
    else if (Step < TargetStep)
    {
        LightLamp(Lamp);
        StepTime = 0.0f;
        ++Step;
    }
}

sr::Enumerator BonusRing::RoundStep()
{
    SlotData& data = SlotData::get_Instance();
    // The first round of a bonus asks for the next one after a zero wait; later rounds hold the
    // result for kNextRoundSeconds.
    if (data.BonusState == 0)
    {
        data.BonusState = 1;
        co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    }
    else
        co_yield sr::New<KolviEngine::WaitForSeconds>(kNextRoundSeconds);
    // Read after the wait, so the current count decides. With one round left, a stop on lamp 12
    // shows the end view and sends nothing, while a stop on lamp 13 still asks for the next round.
    // At 0 or below nothing happens.
    if (RoundsLeft > 1)
        GameController::get_Instance()->SendBonusNext();
    else if (RoundsLeft == 1)
    {
        if (IsCorner(StopIndex))
        {
            GameCore::SetActiveIfDifferent(EndView.Get(), true);
            SlotData::get_Instance().BonusState = -1;
        }
        else
            GameController::get_Instance()->SendBonusNext();
    }
}

void BonusRing::ShowPanel() { GameCore::SetActiveIfDifferent(Panel.Get(), true); }

void BonusRing::HidePanel()
{
    GameCore::SetActiveIfDifferent(EndView.Get(), false);
    GameCore::SetActiveIfDifferent(Panel.Get(), false);
}

void BonusRing::EndCollect()
{
    BetPanel::SendCollect();
    HidePanel();
}

// The bet panel's request also switches auto-spin off, so it is preferred; without that panel the
// request is sent directly.
void BonusRing::EndDoubleUp()
{
    if (BetPanel* panel = BetPanel::Instance())
        panel->RequestDoubleUp();
    else
        GameController::get_Instance()->SendDoubleUp();
    HidePanel();
}

void BonusRing::RefreshTexts()
{
    const SlotData& data = SlotData::get_Instance();
    GameCore::ShowText(CreditText.Get(), std::to_string(data.Credits));
    GameCore::ShowText(WinText.Get(), std::to_string(data.Win));
    GameCore::ShowText(TotalBetText.Get(), std::to_string(data.TotalBet));
}

// Turns off just the lamp behind, with 23 behind 0. That is enough because a run starts on the
// lamp still lit from the last stop and moves one lamp at a time.
void BonusRing::LightLamp(int32_t lamp)
{
    ++LampsLit;
    GameCore::SetActiveIfDifferent(EntryAt(Lamps.Get(), lamp), true);
    HideLamp(lamp == 0 ? kLampCount - 1 : lamp - 1);
}

void BonusRing::HideLamp(int32_t lamp) { GameCore::SetActiveIfDifferent(EntryAt(Lamps.Get(), lamp), false); }

void BonusRing::HideAllLamps()
{
    for (const sr::Ref<KolviEngine::GameObject>& lamp : *Lamps)
        GameCore::SetActiveIfDifferent(lamp.Get(), false);
}
} // namespace SlotMachine
