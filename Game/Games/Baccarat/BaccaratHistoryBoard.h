#pragma once
// The twelve latest rounds' two numbers in two columns ("ColumnA", "ColumnB", rows "Row1" to
// "Row12", row 0 at the top) and what may still be bet on areas 3, 0 and 6 ("LimitA", "LimitB",
// "LimitC"). Scenes and round ends refresh the columns; scenes, bets and the betting start the
// limits. Main thread.
#include <cstdint>

#include "Game/Games/Baccarat/BaccaratRecords.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
class BaccaratHistoryBoard final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratHistoryBoard, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kRowCount = 12;
    static constexpr const char* kRowPrefix = "Row";
    static constexpr const char* kAnimationState = "Show";
    // The areas whose limits the three texts show, in their order.
    static constexpr int32_t kLimitAreas[3] = {3, 0, 6};
    // A limit the board does not know.
    static constexpr int64_t kNoLimit = -1;

    static BaccaratHistoryBoard* Current() { return s_Current; }

    // The newest entry whose outcome is a result, 0 when none is.
    static int32_t LastValidIndex(const BaccaratHistoryEntry (&history)[kHistoryLength]);

    void Awake();
    void OnDestroy();
    // Rows 11 down to 0 from the newest valid entry back; the walk ends with entry 0 or 1.
    void ShowHistory(const BaccaratHistoryEntry (&history)[kHistoryLength]);
    // -1 shows the empty text.
    void ShowLimits(int64_t a, int64_t b, int64_t c);
    void PlayAnimation();
    int64_t get_ShownLimitA() const { return m_ShownLimits[0]; }
    int64_t get_ShownLimitB() const { return m_ShownLimits[1]; }
    int64_t get_ShownLimitC() const { return m_ShownLimits[2]; }

    void OnScene23(sr::Ref<GameCore::GameEvent> event);
    void OnRoundScene(sr::Ref<GameCore::GameEvent> event);
    void OnBetPlaced(sr::Ref<GameCore::GameEvent> event);
    void OnBetStart(sr::Ref<GameCore::GameEvent> event);
    void OnRoundEnd(sr::Ref<GameCore::GameEvent> event);

    sr::Ref<KolviEngine::UI::Text> LimitTextA;
    sr::Ref<KolviEngine::UI::Text> LimitTextB;
    sr::Ref<KolviEngine::UI::Text> LimitTextC;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> ColumnA = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> ColumnB = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<KolviEngine::Animator> PanelAnimator;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    // The eight limits of a packed record, read through a copy.
    void ShowAreaLimits(const int64_t* limits);

    int64_t m_ShownLimits[3] = {kNoLimit, kNoLimit, kNoLimit};
    static inline BaccaratHistoryBoard* s_Current = nullptr;
};
} // namespace Baccarat
