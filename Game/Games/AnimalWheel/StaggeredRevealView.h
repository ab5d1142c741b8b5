#pragma once
// The winner's three labels, the scene's `StaggeredReveal` ("StaggeredReveal"): its reveal shows
// them one after another, 0.01 s apart; hiding deactivates all three. It finds its children
// "Item0" to "Item2" when it wakes (a missing one is one line) and installs itself as the round
// phases' reveal. Main thread.
#include "Game/Games/AnimalWheel/WheelViews.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel::Scene
{
class StaggeredReveal final : public KolviEngine::UserBehaviour, public AnimalWheel::StaggeredReveal
{
    KV_CLASS(StaggeredReveal, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kItemPrefix = "Item";
    static constexpr int32_t kItemCount = 3;
    static constexpr float kStepSeconds = 0.01f;

    void Awake();
    void OnDestroy();
    void HideAll();
    void Play();

    void Reveal() override { Play(); }
    void HideChildren() override { HideAll(); }

    const sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>>& Items() const { return items; }

    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> items = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();

private:
    sr::Enumerator RevealInTurn();
};
} // namespace AnimalWheel::Scene
