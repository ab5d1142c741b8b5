#pragma once
// The banker table scene's loader: on waking it spawns the table's camera and views and sets the
// table's quality level and music; on start (every object awake) it spawns the card table and
// enters the game's controller, so the scene's records find their listeners. Once per scene load.
// Main thread.
#include "ScriptAPI/ScriptTypes.h"

namespace BankerAreas
{
class TableLoader final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableLoader, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kCameraPrefab = "Prefabs/BankerTableCamera";
    static constexpr const char* kViewsPrefab = "Prefabs/BankerTableViews";
    static constexpr const char* kCardsPrefab = "Prefabs/BankerTableCards";

    void Awake() { LoadTable(); }
    void Start() { LoadTableAndJoin(); }
    void LoadTable();
    void LoadTableAndJoin();
};
} // namespace BankerAreas
