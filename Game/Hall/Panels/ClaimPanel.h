#pragma once
// The hall's claim popup: the three offers the claim handler posts, each with its claim button,
// and a countdown the hall's timer replies carry. A request from the panel blocks every request
// button until the next timer reply, or for five seconds without one. Main thread.
#include <cstdint>
#include <string>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall
{
class ClaimPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ClaimPanel, KolviEngine::UserBehaviour)
public:
    // The panel's children, found by name below its own transform.
    static constexpr const char* kFrameName = "Frame";
    static constexpr const char* kCloseButtonName = "Frame/CloseButton";
    static constexpr const char* kSectionNames[4] = {"Frame/Sections/Ex", "Frame/Sections/One", "Frame/Sections/Two",
                                                     "Frame/Sections/Timer"};
    static constexpr const char* kSectionButtonName = "ClaimButton";
    static constexpr const char* kAmountTextName = "Amount";
    static constexpr const char* kCountdownTextName = "Countdown";
    // The tips: asking the time, a claim flag of 1, of anything else, no timer reply in time.
    static constexpr const char* kTipTexts[4] = {"正在查询…", "领取成功", "领取失败", "查询超时，请稍后再试"};
    // The text the share sends beside the screen picture and the share link.
    static constexpr const char16_t* kShareText = u"我在游戏大厅领到了奖励，快来一起玩吧！";
    static constexpr float kTweenSeconds = 0.5f;
    static constexpr float kTipSeconds = 3.0f;
    static constexpr float kReplyLimitSeconds = 5.0f;

    int64_t AmountEx = 0;
    int64_t AmountOne = 0;
    int64_t AmountTwo = 0;
    int64_t Countdown = 0;
    bool Waiting = false;
    bool Opening = false;

    void Awake();
    void OnEnable();
    void OnDisable();

    void ClaimEx();
    void ClaimOne();
    void ClaimTwo();
    void RequestTimer();
    void Close();
    // Shares a picture of the screen with the share text and the remote settings' share link;
    // nothing in the editor or a Windows player. No button of the panel is bound to it.
    void Share();

    void OnOfferEx(sr::Ref<GameCore::GameEvent> event);
    void OnOfferOne(sr::Ref<GameCore::GameEvent> event);
    void OnOfferTwo(sr::Ref<GameCore::GameEvent> event);
    void OnFlag(sr::Ref<GameCore::GameEvent> event);
    void OnTimer(sr::Ref<GameCore::GameEvent> event);
    void OnTimerEx(sr::Ref<GameCore::GameEvent> event);

    // The countdown as hours, minutes and seconds.
    static std::string CountdownText(int64_t seconds);

private:
    template<class>
    friend class sr::ClassBuilder;
    enum Section
    {
        SectionEx,
        SectionOne,
        SectionTwo,
        SectionTimer,
    };
    template<class Visit>
    void ForEachListener(Visit visit);
    void Claim(int32_t type, int32_t choice);
    void ShowOffer(Section section, bool available, int64_t amount, int64_t& stored);
    void StartCountdown(int64_t seconds, int64_t second);
    // Scales the frame to `target` over the tween time; a close deactivates the panel at the end.
    void ScaleFrame(float target, bool closeAtEnd);
    // The panel's own routines (the frame's tween is not one of them: it runs on).
    void StartRoutine(sr::Enumerator routine);
    void StopRoutines();
    sr::Enumerator RunCountdown();
    // Waits, frame by frame, for the flag to clear; after the reply limit it runs `onLimit`.
    sr::Enumerator WaitForClear(bool ClaimPanel::*flag, void (ClaimPanel::*onLimit)());
    void OnReplyLimit();
    void OnOpeningLimit() { TipPanel::Hide(); }

    sr::Ref<KolviEngine::Transform> m_Frame;
    sr::Ref<KolviEngine::UI::Button> m_CloseButton;
    sr::Vector<sr::Ref<KolviEngine::GameObject>> m_Sections = sr::Vector<sr::Ref<KolviEngine::GameObject>>(4);
    sr::Vector<sr::Ref<KolviEngine::UI::Button>> m_SectionButtons = sr::Vector<sr::Ref<KolviEngine::UI::Button>>(4);
    sr::Ref<KolviEngine::UI::Text> m_CountdownText;
    sr::Ref<ScaleTweenRunner> m_FrameTween;
    sr::Vector<sr::Ref<KolviEngine::Coroutine>> m_Routines;
};
} // namespace GameHall
