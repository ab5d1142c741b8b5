#pragma once
// The lobby popup of the timed free coins: every opening asks the hall (135/1) how long until the
// reward and how much it is, then counts down to the claim button; a claim (135/2) that the hall
// grants starts the next countdown and the coin shower. Each request waits five seconds for its
// answer. Main thread.
#include <cstdint>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/UI/Lobby/CoinReward.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class TimedRewardPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TimedRewardPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kQueryingTip = "正在查询奖励…";
    static constexpr const char* kClaimingTip = "正在领取奖励…";
    static constexpr const char* kTimeOutTip = "领取超时，请稍后再试";
    static constexpr float kTimeOutTipSeconds = 3.0f;
    static constexpr float kAnswerSeconds = 5.0f;

    // Hours, total minutes and seconds of the time left.
    static std::string CountdownText(int64_t seconds);

    void Awake();
    void OnDestroy();
    void OnEnable();
    void OnDisable();
    void Claim();
    void Close();
    void ShowCountdown(int64_t seconds, int64_t amount);
    void SetCountdownText(int64_t seconds);
    void PlayCoins();
    void OnQueryAnswer(sr::Ref<GameCore::GameEvent> event);
    void OnClaimAnswer(sr::Ref<GameCore::GameEvent> event);
    void OnCoinDone();

    const CoinShower& Shower() const { return m_Coins; }
    const CoinShower::CoinList& Coins() const { return m_CoinObjects; }

    sr::Ref<KolviEngine::Sprite> coinSprite;
    sr::Ref<KolviEngine::Transform> coinLayer;
    sr::Ref<KolviEngine::Transform> countdownArea;
    sr::Ref<KolviEngine::UI::Text> countdownText;
    sr::Ref<KolviEngine::UI::Text> amountText;
    sr::Ref<KolviEngine::Transform> readyArea;
    sr::Ref<KolviEngine::UI::Button> claimButton;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::Transform> noRewardArea;
    sr::Ref<KolviEngine::Transform> footerArea;
    int64_t secondsLeft = 0;
    uint32_t lastNextSeconds = 0;
    uint32_t lastAmount = 0;
    bool queryPending = false;
    bool claimPending = false;

private:
    void Init();
    void AddListeners();
    void ShowNoReward();
    sr::Enumerator QueryWatchdog();
    sr::Enumerator ClaimWatchdog();
    sr::Enumerator Countdown();

    CoinShower m_Coins;
    CoinShower::CoinList m_CoinObjects;
};
} // namespace GameHall::UI
