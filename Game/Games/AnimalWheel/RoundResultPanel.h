#pragma once
// The round's result panel, on the settlement's panel object: each time the object turns active it
// starts from nothing (zero scale, clear background), grows to 1.1 over a second while its
// background fades in over three (in-quart), fills one badge per winning result of the round and
// then the banker/tie/player badge (its outcome + 13), shows the next round's two amounts, and a
// second later shows its board. Turning inactive hides the board and every badge. A round of more
// results than badges is one line and fills only what fits. Main thread.
#include <cstdint>

#include "Game/Games/AnimalWheel/ResultBadge.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/Tween/Tween.h"
#include "UI/Layout/HorizontalOrVerticalLayoutGroup.h"

namespace AnimalWheel::Scene
{
class RoundResultPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RoundResultPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kBoardPath = "Board";
    static constexpr const char* kBadgesPath = "Badges";
    static constexpr const char* kAmount1Path = "Amount1";
    static constexpr const char* kAmount2Path = "Amount2";
    static constexpr uint8_t kOutcomeBase = 13;
    static constexpr float kIntroSeconds = 1.0f;
    static constexpr float kBoardDelaySeconds = 1.0f;
    static constexpr float kGrownScale = 1.1f;
    static constexpr float kFadeShare = 3.0f;

    void Awake() { Bind(); }
    void OnEnable() { ShowAnimated(); }
    void OnDisable() { Hide(); }
    void OnDestroy();

    void Bind();
    void Show();
    void ShowAnimated();
    void ResetVisual();
    void PlayIntro(float seconds);
    void FillResults();
    void ShowAmount1(int64_t value);
    void ShowAmount2(int64_t value);
    void Hide();
    void ShowBoard();

    sr::Ref<sr::List<sr::Ref<ResultBadge>>> badges = sr::New<sr::List<sr::Ref<ResultBadge>>>();
    sr::Ref<KolviEngine::UI::Graphic> background;
    sr::Ref<KolviEngine::UI::HorizontalLayoutGroup> badgeRoot;
    sr::Ref<KolviEngine::GameObject> board;
    sr::Ref<KolviEngine::UI::Text> amountText1;
    sr::Ref<KolviEngine::UI::Text> amountText2;

private:
    template<class>
    friend class sr::ClassBuilder;
    sr::Ref<Tweening::Sequence> m_Intro;
};
} // namespace AnimalWheel::Scene
