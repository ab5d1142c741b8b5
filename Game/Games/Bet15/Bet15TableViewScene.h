#pragma once
// The table's betting controls and figures, the scene's `Bet15TableView`: the chip buttons, the
// fifteen area labels (everybody's and the own stake), the coins, the table total, the banker line
// and queue, the banker buttons and the phase countdown, which it ticks once a second. It handles
// the free time (8), the round start (9) and the bet answers (13), and slides the bet panel
// between its two anchors. Installs itself when it wakes; listens while active. Main thread.
#include <cstdint>
#include <string>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Bet15/Bet15Views.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace Bet15::Scene
{
class Bet15TableView final : public KolviEngine::UserBehaviour, public Bet15::Bet15TableView
{
    KV_CLASS(Bet15TableView, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kCountdownPath = "Countdown";
    static constexpr const char* kBetButton1Path = "BetButton1";
    static constexpr const char* kBetButton2Path = "BetButton2";
    // The area number labels are "AreaNumber<i + 1>" children.
    static constexpr const char* kAreaNumberPrefix = "AreaNumber";
    static constexpr const char* kAreaNumberSuffix = "";
    static constexpr const char16_t* kQueuePrefix = u"排队人数：";
    static constexpr const char16_t* kNoBankerName = u"系统坐庄";
    static constexpr const char16_t* kRefusalTips[3] = {u"下注失败：金币不足", u"下注失败：超过区域上限", u"下注失败：庄家不能下注"};
    static constexpr float kTipSeconds = 1.0f;
    static constexpr float kSlideSeconds = 0.5f;
    static constexpr float kChipScaleSeconds = 0.1f;
    static constexpr float kChipHighlightScale = 1.2f;

    void Awake();
    void Start();
    void OnDestroy();
    void OnEnable() { AddListeners(); }
    void OnDisable() { RemoveListeners(); }
    void BindChildren();
    void AddListeners();
    void RemoveListeners();
    void Update();

    void RefreshAreaNumbers() override;
    void RefreshAreas() override;
    void RefreshTotals() override;
    void RefreshInfo() override;
    void RefreshBanker() override;
    void ShowApplyButton() override;
    void ShowCancelButton() override;
    void DisableBetting() override;
    void EnableBetting();
    void SlideToFree() override;
    void SlideToBetting() override;
    void HighlightChip(int32_t index) override;
    void ResetChipScales();
    void RefreshCountdown();
    void HideBetPanelObject();
    void ShowBetPanelObject();

    void OnFreeTime(sr::Ref<GameCore::GameEvent> event);
    void OnRoundStart(sr::Ref<GameCore::GameEvent> event);
    void OnBetResult(sr::Ref<GameCore::GameEvent> event);

    sr::Ref<KolviEngine::Component> freeObject;
    sr::Ref<KolviEngine::Component> bettingObject;
    sr::Ref<KolviEngine::GameObject> betPanel;
    sr::Ref<KolviEngine::UI::Text> scoreText;
    sr::Ref<KolviEngine::UI::Text> bankerNameText;
    sr::Ref<KolviEngine::UI::Text> bankerScoreText;
    sr::Ref<KolviEngine::UI::Text> queueText;
    sr::Ref<KolviEngine::UI::Text> tableTotalText;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> areaTotalTexts = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> myBetTexts = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
    sr::Ref<KolviEngine::Transform> freeAnchor;
    sr::Ref<KolviEngine::Transform> bettingAnchor;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Button>>> chipButtons = sr::New<sr::List<sr::Ref<KolviEngine::UI::Button>>>();
    sr::Ref<KolviEngine::Component> applyButton;
    sr::Ref<KolviEngine::UI::Button> leaveButton;
    sr::Ref<KolviEngine::UI::Button> betButton1;
    sr::Ref<KolviEngine::UI::Button> betButton2;
    sr::Ref<KolviEngine::UI::Text> countdownText;
    float tickTime = 0.0f;

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    void SlideTo(KolviEngine::Transform* anchor);
    void ShowBankerButtons(bool leaveShown);
    void SetBetButtonsInteractable(bool interactable);
    // A chair the server names that lies beyond the table's chairs (255, nobody, is not); the
    // server's bad chairs are one line and left out.
    static bool IsBeyondTable(uint8_t chair);
};
} // namespace Bet15::Scene
