#pragma once
// Who holds the bank: the banker's name, the two amounts the server sends with him and his count
// ("Name", "ValueA", "ValueB", "Count"). Every message carrying the banker's fields refreshes it;
// a banker chair nobody sits on leaves the texts as they are, a banker info without a banker
// empties them and shows the waiting phase. Main thread.
#include <cstdint>
#include <string>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class GameEvent;
}

namespace Baccarat
{
class BaccaratBankerPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BaccaratBankerPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kAnimationState = "Show";
    static constexpr int32_t kNoBanker = -1;

    static BaccaratBankerPanel* Current() { return s_Current; }

    void Awake();
    void OnDestroy();
    // The count shows empty when it is 0.
    void SetTexts(const std::string& name, const std::string& valueA, const std::string& valueB, int32_t count);
    void PlayAnimation();

    void OnScene(sr::Ref<GameCore::GameEvent> event);
    void OnBankerList(sr::Ref<GameCore::GameEvent> event);
    void OnBankerInfo(sr::Ref<GameCore::GameEvent> event);
    void OnBetStart(sr::Ref<GameCore::GameEvent> event);

    sr::Ref<KolviEngine::UI::Text> NameText;
    sr::Ref<KolviEngine::UI::Text> ValueAText;
    sr::Ref<KolviEngine::UI::Text> ValueBText;
    sr::Ref<KolviEngine::UI::Text> CountText;
    sr::Ref<KolviEngine::Animator> PanelAnimator;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    void ShowBanker(int32_t chair, int64_t valueA, int64_t valueB, int32_t count);

    static inline BaccaratBankerPanel* s_Current = nullptr;
};
} // namespace Baccarat
