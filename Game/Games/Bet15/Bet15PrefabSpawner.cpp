/*
 * Waits for the feature notice while enabled and, when it arrives, decides from Bet15State and the
 * value panel's instance; the event's own content is not read. A panel already installed prevents
 * another copy.
 */
#include "Game/Games/Bet15/Bet15PrefabSpawner.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Bet15/AreaDesignatePanel.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15State.h"

namespace Bet15::Scene
{
KV_REFLECT(Bet15PrefabSpawner, "Kolvi.Game.Bet15", "Bet15PrefabSpawner", GameCore::kGameAssembly)
{
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnFlagNotice);
    KV_M(Spawn);
}

void Bet15PrefabSpawner::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) {
        visit(Bet15EventId::FlagNotice, GameCore::EventCallback::Bind<&Bet15PrefabSpawner::OnFlagNotice>(this));
    });
}

void Bet15PrefabSpawner::OnDisable()
{
    // Names the same event, method and object as OnEnable, so the listener added there is the one
    // removed. An event added to one list belongs in the other.
    GameCore::RemoveSceneListeners([this](auto visit) {
        visit(Bet15EventId::FlagNotice, GameCore::EventCallback::Bind<&Bet15PrefabSpawner::OnFlagNotice>(this));
    });
}

void Bet15PrefabSpawner::OnFlagNotice(sr::Ref<GameCore::GameEvent>)
{
    // The controller set the flag from the notice before posting it.
    if (Bet15State::get_Instance().featureFlag && !Bet15ValuePanel::get_Instance())
        Spawn();
}

sr::Ref<KolviEngine::GameObject> Bet15PrefabSpawner::Spawn()
{
    return GameCore::SpawnGamePrefab(kPrefabName, get_transform().Get(), kMissingPrefix);
}
} // namespace Bet15::Scene
