#pragma once
// Places the table's one extra prefab into the scene: `Spawn` copies the prefab of the game's
// bundle by its fixed name; a bundle without it is one line and nothing is placed. The scene binds
// it. Main thread.
#include "ScriptAPI/ScriptTypes.h"

namespace Bet15::Scene
{
class Bet15PrefabSpawner final : public KolviEngine::UserBehaviour
{
    KV_CLASS(Bet15PrefabSpawner, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabName = "Bet15Extras";
    static constexpr const char* kMissingPrefix = "Bet15: the game's bundle has no prefab ";

    // The copy placed, or null.
    sr::Ref<KolviEngine::GameObject> Spawn();
};
} // namespace Bet15::Scene
