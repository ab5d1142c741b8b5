#pragma once
// The list of the player's stakes: one label per area (its children's labels in the order of
// their object names), each showing the bet book's stake on its area when shown. Its one instance
// is `Current()` from its wake. Main thread.
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel::Scene
{
class BetListPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BetListPanel, KolviEngine::UserBehaviour)
public:
    static BetListPanel* Current() { return s_Current; }

    void Awake() { s_Current = this; }
    void OnDestroy();
    void Collect();
    void Clear();
    void Prepare();
    void Show();

    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> labels = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();

private:
    static inline BetListPanel* s_Current = nullptr;
};
} // namespace AnimalWheel::Scene
