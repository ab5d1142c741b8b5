#pragma once
// The list of the player's stakes: one label per area (its children's labels in the order of
// their object names), each showing the bet book's stake on its area when shown. Its opener, the
// toggle tween on its object, slides it in on `Show` and out on its "CloseButton" (a panel without
// an opener shows and hides in place); it gathers its labels when it starts. Its one instance is `Current()` from its wake. Main thread.
#include "Game/Games/AnimalWheel/ToggleTweens.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "UI/Graphics/Text.h"

namespace AnimalWheel::Scene
{
class BetListPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BetListPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kClosePath = "CloseButton";

    static BetListPanel* Current() { return s_Current; }

    void Awake();
    void Start() { Prepare(); }
    void OnDestroy();
    void Collect();
    void Clear();
    void Prepare();
    void Show();
    void Close();

    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> labels = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<ToggleTweenItem> opener;

private:
    static inline BetListPanel* s_Current = nullptr;
};
} // namespace AnimalWheel::Scene
