#pragma once
// The lobby popup that claims a coin reward from the hall: its claim button sends 144/1 once
// (in mode 2 first with the second variant, then with the first), the two result events show a
// tip each, and the opener can show the amount, a result view and the coin shower. The kind and
// the mode come with the popup's prefab. Main thread.
#include <cstdint>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/UI/Lobby/CaptionCountLabels.h"
#include "Game/Hall/UI/Lobby/CoinReward.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class RewardClaimPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RewardClaimPanel, KolviEngine::UserBehaviour)
public:
    // A result of 1, and any other.
    static constexpr const char* kClaimedTip = "领取成功";
    static constexpr const char* kRefusedTip = "领取失败";
    static constexpr float kTipSeconds = 3.0f;
    // The mode whose claim sends the second variant first.
    static constexpr int32_t kTwoClaimsMode = 2;

    void Awake();
    void OnDestroy();
    void OnEnable();
    void OnDisable();
    void ShowAmount(int64_t amount);
    void ShowClaimable(int64_t amount);
    void ShowResult(int32_t kind, int32_t first, int32_t second);
    void Claim();
    void Close();
    void PlayCoins();
    void OnClaimResult(sr::Ref<GameCore::GameEvent> event);
    void OnClaimResultNoId(sr::Ref<GameCore::GameEvent> event);
    void OnCoinDone();

    const CoinShower& Shower() const { return m_Coins; }
    const CoinShower::CoinList& Coins() const { return m_CoinObjects; }

    sr::Ref<KolviEngine::Sprite> coinSprite;
    sr::Ref<KolviEngine::Transform> coinLayer;
    sr::Ref<KolviEngine::Transform> amountArea;
    sr::Ref<KolviEngine::UI::Text> amountText;
    sr::Ref<CaptionCountLabels> resultView;
    sr::Ref<KolviEngine::Transform> readyArea;
    sr::Ref<KolviEngine::UI::Button> claimButton;
    sr::Ref<KolviEngine::UI::Button> closeButton;
    sr::Ref<KolviEngine::Transform> noRewardArea;
    sr::Ref<KolviEngine::UI::Text> titleText;
    sr::Ref<KolviEngine::Transform> footerArea;
    int32_t kind = 0;
    int32_t mode = 0;
    bool opened = false;
    bool claimed = false;

private:
    void Init();
    void AddListeners();
    static void ShowTip(uint8_t result);

    CoinShower m_Coins;
    CoinShower::CoinList m_CoinObjects;
};
} // namespace GameHall::UI
