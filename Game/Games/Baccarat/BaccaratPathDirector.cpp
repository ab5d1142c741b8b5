/*
 * Keeps one path animation running to match the phase of the round. Scene events arrive through
 * the listeners added in Start, while other panels call the static entry point, and both end in
 * PlayPath, which stops the old path before it starts the new one. The shared current director is
 * set in Start and given up in OnDestroy, so requests outside that span are just logged.
 */
#include "Game/Games/Baccarat/BaccaratPathDirector.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"

namespace Baccarat
{
KV_REFLECT(BaccaratPathDirector, "Kolvi.Game.Baccarat", "BaccaratPathDirector", GameCore::kGameAssembly)
{
    KV_F(Paths);
    KV_F(CurrentPath);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnScene23);
    KV_M(OnScene20);
    KV_M(OnScene21);
    KV_M(OnScene22);
}

void BaccaratPathDirector::PlayPhasePath(int32_t index)
{
    if (BaccaratPathDirector* director = Current())
        director->PlayPath(index);
    else
        GameCore::Log("Baccarat table without its path director: path " + std::to_string(index) + " not played", kBaccaratLogTag);
}

// Adding and removing both walk this one list, so a listener entered here is also removed on
// destruction.
template<class Visit>
void BaccaratPathDirector::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(BaccaratEvent::Scene23, EventCallback::Bind<&BaccaratPathDirector::OnScene23>(this));
    visit(BaccaratEvent::Scene20, EventCallback::Bind<&BaccaratPathDirector::OnScene20>(this));
    visit(BaccaratEvent::Scene21, EventCallback::Bind<&BaccaratPathDirector::OnScene21>(this));
    visit(BaccaratEvent::Scene22, EventCallback::Bind<&BaccaratPathDirector::OnScene22>(this));
}

void BaccaratPathDirector::Start()
{
    s_Current = this;
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void BaccaratPathDirector::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
    // Another director may have started in the meantime, and its registration must survive this
    // one's end.
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratPathDirector::PlayPath(int32_t index)
{
    if (CurrentPath)
        CurrentPath->Stop();
    // With five paths, index 7 gives null. The stopped path is forgotten as well, so the next call
    // does not stop it again.
    CurrentPath = index >= 0 && index < Paths->Count() ? (*Paths)[index] : nullptr;
    if (!CurrentPath)
    {
        GameCore::Log("Baccarat table has no path " + std::to_string(index), kBaccaratLogTag);
        return;
    }
    CurrentPath->PlayFromStart();
}

void BaccaratPathDirector::OnScene23(sr::Ref<GameCore::GameEvent>) { PlayPath(kWaitingPath); }

void BaccaratPathDirector::OnScene20(sr::Ref<GameCore::GameEvent>) { PlayPath(kBettingPath); }

void BaccaratPathDirector::OnScene21(sr::Ref<GameCore::GameEvent>) { PlayPath(kDealingPath); }

void BaccaratPathDirector::OnScene22(sr::Ref<GameCore::GameEvent>) { PlayPath(kDealingPath); }
} // namespace Baccarat
