/*
 * Shows one child object for the current phase of the round and hides the others. Awake collects
 * the children by name and then subscribes to the round's events, whose handlers each map to one
 * phase and go through SetState. Other panels can reach the same method through the current
 * instance, which is set in Awake and cleared in OnDestroy.
 */
#include "Game/Games/Baccarat/BaccaratPhaseIndicator.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"

namespace Baccarat
{
KV_REFLECT(BaccaratPhaseIndicator, "Kolvi.Game.Baccarat", "BaccaratPhaseIndicator", GameCore::kGameAssembly)
{
    KV_F(Phases);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(SetState);
    KV_M(OnWaiting);
    KV_M(OnBetting);
    KV_M(OnDealing);
    KV_M(OnSettling);
}

// One list serves adding and removing. Several events share a handler: both later scenes, the
// round result and the winning areas all mean dealing.
template<class Visit>
void BaccaratPhaseIndicator::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(BaccaratEvent::Scene23, EventCallback::Bind<&BaccaratPhaseIndicator::OnWaiting>(this));
    visit(BaccaratEvent::Scene20, EventCallback::Bind<&BaccaratPhaseIndicator::OnBetting>(this));
    visit(BaccaratEvent::Scene21, EventCallback::Bind<&BaccaratPhaseIndicator::OnDealing>(this));
    visit(BaccaratEvent::Scene22, EventCallback::Bind<&BaccaratPhaseIndicator::OnDealing>(this));
    visit(BaccaratEvent::BetStart, EventCallback::Bind<&BaccaratPhaseIndicator::OnBetting>(this));
    visit(BaccaratEvent::RoundResult, EventCallback::Bind<&BaccaratPhaseIndicator::OnDealing>(this));
    visit(BaccaratEvent::WinAreas, EventCallback::Bind<&BaccaratPhaseIndicator::OnDealing>(this));
    visit(BaccaratEvent::RoundEnd, EventCallback::Bind<&BaccaratPhaseIndicator::OnSettling>(this));
}

void BaccaratPhaseIndicator::Awake()
{
    s_Current = this;
    for (int32_t phase = 0; phase < kPhaseCount; ++phase)
    {
        const sr::Ref<KolviEngine::GameObject> child =
            FindChildObjectLogged(get_transform().Get(), kPhasePrefix + std::to_string(phase), "BaccaratPhaseIndicator");
        // If "Phase2" is missing, the list keeps the first two children and no listener is added.
        // The instance stays current, so direct SetState calls still reach it.
        if (!child)
            return;
        Phases->Add(child);
    }
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
    m_Listening = true;
}

void BaccaratPhaseIndicator::OnDestroy()
{
    // Listeners are removed just when Awake got as far as adding them.
    if (m_Listening)
        GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratPhaseIndicator::SetState(int32_t phase)
{
    // Without this check a phase such as 4 would match no child and hide them all.
    if (phase < 0 || phase >= kPhaseCount)
        return;
    for (int32_t index = 0; index < Phases->Count(); ++index)
        SetActiveIfDifferent((*Phases)[index].Get(), index == phase);
}

void BaccaratPhaseIndicator::OnWaiting(sr::Ref<GameCore::GameEvent>) { SetState(kWaiting); }

void BaccaratPhaseIndicator::OnBetting(sr::Ref<GameCore::GameEvent>) { SetState(kBetting); }

void BaccaratPhaseIndicator::OnDealing(sr::Ref<GameCore::GameEvent>) { SetState(kDealing); }

void BaccaratPhaseIndicator::OnSettling(sr::Ref<GameCore::GameEvent>) { SetState(kSettling); }
} // namespace Baccarat
