#pragma once
// The row of ten recent results, the scene's `Bet15HistoryBar`: each kind is shown once, at the
// place of its latest occurrence, with the area's name and that entry's number; the newest shown
// slot carries a marker. A slot object has three children: "Kind" and "Value" texts and the
// "Newest" marker. A kind outside the areas (and not the empty 255) is one line and left out, so
// the rest shows as if it were not there. Installs itself when it wakes. Main thread.
#include <cstdint>

#include "Game/Games/Bet15/Bet15Views.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "UI/Graphics/Text.h"

namespace Bet15::Scene
{
class Bet15HistoryBar final : public KolviEngine::UserBehaviour, public Bet15::Bet15HistoryBar
{
    KV_CLASS(Bet15HistoryBar, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kSlotCount = 10;
    static constexpr uint8_t kEmpty = 255;
    static constexpr const char* kKindPath = "Kind";
    static constexpr const char* kValuePath = "Value";
    static constexpr const char* kNewestPath = "Newest";
    static constexpr const char* kValueSuffix = "倍";

    void Awake();
    void OnDestroy();
    void HideAll();
    void BuildLists();
    void Refresh() override;
    void UpdateLastResultKind() override;

    // Set in the scene, ten of them.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> slots = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<sr::List<uint8_t>> shownKinds = sr::New<sr::List<uint8_t>>();
    sr::Ref<sr::List<int32_t>> shownValues = sr::New<sr::List<int32_t>>();

private:
    friend class sr::ClassBuilder<Bet15HistoryBar>;
    void ShowSlot(KolviEngine::GameObject& slot, int32_t position);
    // Each slot's children, looked up once per set of slots rather than on every refresh; a slot
    // the scene swaps for another object is bound afresh.
    bool SlotsBound() const;
    void BindSlotChildren();

    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> m_BoundSlots = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> m_KindTexts = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> m_ValueTexts = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> m_Markers = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();
};
} // namespace Bet15::Scene
