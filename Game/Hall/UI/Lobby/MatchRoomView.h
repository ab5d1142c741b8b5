#pragma once
// The lobby's match mode: a room whose game starts for a group of players once enough signed up,
// or at a scheduled time (bit 23 of the rule flags). It shows the first three places' prizes and
// the four further values the room view stored, the signed-up and missing counts, the scheduled
// start with a live countdown, and signs the player up or cancels (room request 102/24); the room
// server's match events lead into the game, back home or into the room. Main thread.
#include <cstdint>
#include <string>

#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/UI/Lobby/MatchRoomViewNames.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
class MatchRoomView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(MatchRoomView, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kLogTag = "MatchRoomView";
    static constexpr float kTipSeconds = 3.0f;
    static constexpr float kFirstTickSeconds = 0.1f;
    static constexpr float kTickSeconds = 0.5f;
    static constexpr const char* kTickMethod = "CountdownTick";
    static constexpr const char* kSignUpLabelText = "报名";
    static constexpr const char* kCancelLabelText = "取消报名";
    // A prize whose second list value is non-zero is paid in the first unit.
    static constexpr const char* kFirstUnit = "元";
    static constexpr const char* kSecondUnit = "金币";
    static constexpr const char* kCountFormat = "已报名：%d人";
    static constexpr const char* kMissingFormat = "还差%d人";
    static constexpr const char* kStartFormat = "开赛时间：%s";
    static constexpr const char* kCountdownFormat = "距开赛 %02d:%02d:%02d";
    static constexpr const char* kStartedTip = "比赛已经开始";
    static constexpr const char* kSignedUpAtFormat = "报名成功，比赛将于%s开始";
    static constexpr const char* kSignedUpTip = "报名成功，人满即开赛";
    static constexpr const char* kCancelledTip = "已取消报名";
    static constexpr const char* kAlreadySignedUpTip = "您已报名该比赛";
    // Results 4 to 8.
    static constexpr const char* kRefusedTips[5] = {"报名人数已满", "金币不足，无法报名", "比赛已经开始，无法报名",
                                                    "比赛已经结束", "报名失败，请稍后再试"};
    static constexpr const char* kRoomClosedText = "比赛房间已关闭";

    // The settings key of the user's sign-up for the room.
    static std::u16string SignUpKey(int32_t userId, int32_t gameId, int32_t roomId);
    // A wall-clock start as the view writes and shows it ("yyyy-MM-dd HH:mm:ss"), and read back
    // (0 for a text that is not one).
    static std::string FormatStart(int64_t wallSeconds);
    static int64_t ParseStart(const std::string& text);
    // The prize text of place `index` from the two stored lists.
    static std::string PrizeText(const std::vector<int32_t>& amounts, const std::vector<int32_t>& units, size_t index);
    // The countdown's text for the seconds left: the hours component (0 to 23), minutes, seconds.
    static std::string CountdownText(int64_t secondsLeft);

    sr::Vector<sr::Ref<KolviEngine::UI::Text>> prizeTexts = sr::Vector<sr::Ref<KolviEngine::UI::Text>>(3);
    sr::Ref<KolviEngine::UI::Text> valueA;
    sr::Ref<KolviEngine::UI::Text> valueB;
    sr::Ref<KolviEngine::UI::Text> valueC;
    sr::Ref<KolviEngine::UI::Text> valueD;
    sr::Ref<KolviEngine::UI::Text> countText;
    sr::Ref<KolviEngine::UI::Text> missingText;
    sr::Ref<KolviEngine::UI::Text> startText;
    sr::Ref<KolviEngine::UI::Text> countdownText;
    sr::Ref<KolviEngine::UI::Button> signUpButton;
    sr::Ref<KolviEngine::UI::Text> signUpLabel;
    sr::Ref<GameCore::IRoomInfo> room;
    bool scheduled = false;
    bool signedUp = false;
    bool open = false;
    // Wall-clock seconds of the scheduled start (0001-01-01 based), from the lobby view.
    int64_t start = 0;

    void Awake();
    void OnEnable();
    void OnDisable();
    void ToggleSignUp();
    void CountdownTick();
    // The OK action of the closed room's box.
    static void ReturnHome();

    void OnSignUpResult(sr::Ref<GameCore::GameEvent> event);
    void OnCountUpdate(sr::Ref<GameCore::GameEvent> event);
    void OnGameStart(sr::Ref<GameCore::GameEvent> event);
    void OnRoomState(sr::Ref<GameCore::GameEvent> event);
    void OnRoomOpen(sr::Ref<GameCore::GameEvent> event);

private:
    template<class>
    friend class sr::ClassBuilder;
    void Fill();
    void RefreshLabel();
    void ShowCount(int32_t count);
    std::u16string OwnSignUpKey() const;
    template<class Visit>
    void VisitListeners(Visit visit);
};
} // namespace GameHall::UI
