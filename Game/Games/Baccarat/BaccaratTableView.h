#pragma once
// The 3D table's view: its instance slot, the chip templates the stacks and flights clone, and the
// anchor the table's spawned objects hang under. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/List.h"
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

    // The chip model of a bet amount: the six amounts with a chip of their own, 0 for any other.
    static int32_t ChipModelForAmount(int64_t amount);

    // Where effects and flown chips are placed (the table's own transform when the scene sets none).
    sr::Ref<KolviEngine::Transform> Anchor;
    // Per chip index 0 to 6, standing where the own chip of that index starts.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> OwnChipTemplates = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    // Per chip model 0 to 6, for the stacks and other players' chips.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> OtherChipTemplates = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();

private:
    static inline BaccaratTableView* s_Current = nullptr;
};
} // namespace Baccarat
