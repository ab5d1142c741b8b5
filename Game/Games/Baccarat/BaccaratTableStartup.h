#pragma once
// What brings the baccarat table up when its scene starts (the HUD, the table's quality and
// music, the 3D table, then the controller joins the table), and the scene's small behaviours: the
// hint the menu replays and two kinds of objects that remove themselves. Main thread.
#include "ScriptAPI/ScriptTypes.h"

namespace Baccarat
{
class BaccaratTableStartup final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratTableStartup, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kHudPrefab = "Prefabs/Baccarat/BaccaratHud";
    static constexpr const char* kTablePrefab = "Prefabs/Baccarat/BaccaratTable";

    // Stops at the first missing prefab: without the HUD nothing else happens.
    void Start();
};

class BaccaratHintPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratHintPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kHintName = "Hint";

    static BaccaratHintPanel* Current() { return s_Current; }

    void Awake();
    void OnDestroy();
    // Shows the hint anew, so its appearing animation plays again.
    void Replay();

    sr::Ref<KolviEngine::GameObject> HintObject;

private:
    static inline BaccaratHintPanel* s_Current = nullptr;
};

// Targets of the scene's animation events and buttons that take objects away.
class BaccaratSelfRemover final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratSelfRemover, KolviEngine::UserBehaviour)
public:
    void RemoveObjectOf(KolviEngine::Component* component);
    void RemoveObjectOfTransform(KolviEngine::Transform* transform);
};

class BaccaratTableEffect final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratTableEffect, KolviEngine::UserBehaviour)
public:
    // Effect k is the prefab "TableEffect<k>".
    static constexpr const char* kEffectPrefix = "Prefabs/Baccarat/TableEffect";

    void DestroySelf();
    // The effect of the kind under the table's anchor, shown at the world position; null when it
    // or the table is missing.
    static sr::Ref<BaccaratTableEffect> SpawnAt(int32_t kind, float x, float y, float z);
};
} // namespace Baccarat
