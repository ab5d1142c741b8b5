#pragma once
// Places the table's one extra prefab into the scene: `Spawn` copies the prefab of the game's
// bundle by its fixed name under the spawner (which sits in the table's canvas); a bundle without
// it is one line and nothing is placed. The extras hold the value panel the info panel opens while
// the table's feature is on, so the spawner places them when the feature notice turns the feature
// on and the scene has no value panel yet; a table without the feature never holds one. Listens
// while active. Main thread.
#include "Game/Core/Events/EventDispatcher.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Bet15::Scene
{
class Bet15PrefabSpawner final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15PrefabSpawner, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabName = "Bet15Extras";
    static constexpr const char* kMissingPrefix = "Bet15: the game's bundle has no prefab ";

    void OnEnable();
    void OnDisable();
    // The feature notice (6): on with no value panel in the scene, `Spawn`.
    void OnFlagNotice(sr::Ref<GameCore::GameEvent> event);
    // The copy placed, or null.
    sr::Ref<KolviEngine::GameObject> Spawn();
};
} // namespace Bet15::Scene
