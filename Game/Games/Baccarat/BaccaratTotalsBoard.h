#pragma once
// The per-area totals board: two amounts for each of the eight bet areas, each shown with its
// frame only while it is at least 1, and eight markers revealed a while after betting opens.
// Group i is the child "Totals<i>" with the texts "Totals<i>A" and "Totals<i>B", each inside its
// frame ("Totals<i>AFrame", "Totals<i>BFrame"), and the marker "Totals<i>Marker". Main thread.
#include <array>
#include <cstdint>

#include "Game/Games/Baccarat/BaccaratRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace Baccarat
{
class BaccaratTotalsBoard final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratTotalsBoard, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kGroupPrefix = "Totals";
    static constexpr const char* kRowASuffix = "A";
    static constexpr const char* kRowBSuffix = "B";
    static constexpr const char* kMarkerSuffix = "Marker";
    static constexpr const char* kFrameSuffix = "Frame";
    static constexpr float kRevealSeconds = 3.0f;
    using Amounts = std::array<int64_t, kAreaCount>;

    static BaccaratTotalsBoard* Current() { return s_Current; }

    void Awake();
    void OnDestroy();
    void ShowRowA(const Amounts& values);
    void ShowRowB(const Amounts& values);
    // Both rows empty and every marker hidden; a reveal already waiting still happens.
    void Clear();
    void RevealMarkers();

    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> RowATexts = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> RowBTexts = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> AreaMarkers = sr::New<sr::List<sr::Ref<KolviEngine::GameObject>>>();

private:
    sr::Enumerator RevealAfterWait();

    static inline BaccaratTotalsBoard* s_Current = nullptr;
};
} // namespace Baccarat
