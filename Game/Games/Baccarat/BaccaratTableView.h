#pragma once
// The 3D table's view: its instance slot and the anchor the table's spawned objects hang under.
// Main thread.
#include "ScriptAPI/ScriptTypes.h"

namespace Baccarat
{
class BaccaratTableView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratTableView, KolviEngine::UserBehaviour)
public:
    static BaccaratTableView* Current() { return s_Current; }
    // The table the start-up spawned, until it is destroyed.
    static void Install(BaccaratTableView* view) { s_Current = view; }

    void OnDestroy();

    // Where effects and flown chips are placed (the table's own transform when the scene sets none).
    sr::Ref<KolviEngine::Transform> Anchor;

private:
    static inline BaccaratTableView* s_Current = nullptr;
};
} // namespace Baccarat
