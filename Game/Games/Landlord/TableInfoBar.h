#pragma once
// The landlord table's info bar: two lines of the player's figures, a reward strip when the room
// grants an amount, and the hall's core notices while the player sits here (tips, a message box
// and the table-ready call of the controller). It listens to core event keys, not the table's
// notices, and removes its listeners when it goes.
#include <array>
#include <cstdint>
#include <string>

#include "Game/Core/Events/GameEvent.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class IUserInfo;
}

namespace Landlord
{
class TableInfoBar final : public KolviEngine::UserBehaviour
{
    KV_CLASS(TableInfoBar, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kFirstLine = "FirstLine";
    static constexpr const char* kSecondLine = "SecondLine";
    static constexpr const char* kTipButtonHolder = "TipButton";
    static constexpr const char* kRewardStrip = "RewardStrip";
    static constexpr const char* kRewardCount = "RewardStrip/Count";
    static constexpr const char* kRewardAmount = "RewardStrip/Amount";
    static constexpr const char* kTipButton = "TipButton/Button";
    static constexpr const char* kStripButton = "RewardStrip/Button";
    static constexpr const char16_t* kStoredRewardKey = u"Landlord.StoredReward";
    static constexpr const char* kGoldWord = "gold";
    static constexpr const char* kSecondWord = "tickets";
    static constexpr const char* kTipText = "Finish the hand to collect your reward";
    static constexpr const char* kLeftTipPrefix = "A player left the table: ";
    static constexpr const char* kPendingTipText = "A reward is waiting for you";
    static constexpr const char* kStoredRewardText = "Your stored reward was added to your gold";
    static constexpr const char* kNoticeText = "The room has a message for you";
    static constexpr float kTipSeconds = 3.0f;

    sr::Ref<KolviEngine::UI::Text> FirstLine, SecondLine;
    sr::Ref<KolviEngine::GameObject> TipButtonHolder, RewardStrip;
    sr::Ref<KolviEngine::UI::Text> RewardCountText, RewardAmountText;
    std::array<uint8_t, 2> RewardPending = {0, 0};

    void Awake();
    void Start();
    void OnDestroy();
    void BindChildren();
    void AddListeners();
    void SetSecondLine(int64_t a, int64_t b);
    void SetFirstLine(int64_t value);
    void ShowReward(int64_t amount, bool otherCurrency);
    void ShowTip();
    void HideTip();
    void SwapStrips();

    void OnUserStood(sr::Ref<GameCore::GameEvent> event);
    void OnTableNotice(sr::Ref<GameCore::GameEvent> event);
    void OnFigures(sr::Ref<GameCore::GameEvent> event);
    void OnMessageNotice(sr::Ref<GameCore::GameEvent> event);
    void OnPendingReward(sr::Ref<GameCore::GameEvent> event);
    void OnReward(sr::Ref<GameCore::GameEvent> event);
    void OnShowTip(sr::Ref<GameCore::GameEvent> event);
    void OnHideTip(sr::Ref<GameCore::GameEvent> event);

    // The player's record the bar reads and writes: the table's own player, else the signed-in
    // user's; none before either is known.
    static sr::Ref<GameCore::IUserInfo> Player();
    static int64_t ValueA(GameCore::IUserInfo& player);
    static int64_t ValueB(GameCore::IUserInfo& player);

private:
    bool m_Listening = false;
};
} // namespace Landlord
