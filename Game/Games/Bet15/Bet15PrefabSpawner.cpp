#include "Game/Games/Bet15/Bet15PrefabSpawner.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"

namespace Bet15::Scene
{
KV_REFLECT(Bet15PrefabSpawner, "Kolvi.Game.Bet15", "Bet15PrefabSpawner", GameCore::kGameAssembly)
{
    KV_M(Spawn);
}

sr::Ref<KolviEngine::GameObject> Bet15PrefabSpawner::Spawn()
{
    return GameCore::SpawnGamePrefab(kPrefabName, nullptr, kMissingPrefix);
}
} // namespace Bet15::Scene
