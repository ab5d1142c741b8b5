/*
 * Joins the hall's messages to the popup's widgets. Enabling the panel subscribes its handlers,
 * scales the frame up and starts a wait for the first timer reply; disabling it undoes the
 * subscriptions. Offer events fill a section's amount and button, button presses send requests and
 * raise Waiting, and timer replies stop the running routines before they may start a countdown.
 * Countdown, Waiting and Opening are shared between handlers and coroutines, so stopping the old
 * routines first matters. Awake must have run before anything else, since it finds the widgets and
 * makes the tween runner.
 */
#include "Game/Hall/Panels/ClaimPanel.h"

#include <cstring>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/Panels/PanelChildren.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Hall/Protocol/ClaimHandler.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Protocol/TimerService.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Bridge/ScreenshotShare.h"

namespace GameHall
{
namespace
{
constexpr const char* kLogTag = "ClaimPanel";

void ShowTip(const char* text, bool flag1, bool flag2)
{
    const sr::Ref<sr::String> tip = sr::String::FromUtf8(text);
    TipPanel::Show(tip.Get(), flag1, flag2, false, ClaimPanel::kTipSeconds);
}
} // namespace

KV_REFLECT(ClaimPanel, "Kolvi.Game.Hall", "ClaimPanel", GameCore::kGameAssembly)
{
    KV_F(AmountEx);
    KV_F(AmountOne);
    KV_F(AmountTwo);
    KV_F(Countdown);
    KV_F(Waiting);
    KV_F(Opening);
    KV_F(m_Frame).Private();
    KV_F(m_CloseButton).Private();
    KV_F(m_CountdownText).Private();
    KV_F(m_FrameTween).Private();
    b.Trace(&ClaimPanel::m_Sections);
    b.Trace(&ClaimPanel::m_SectionButtons);
    b.Trace(&ClaimPanel::m_Routines);
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(ClaimEx);
    KV_M(ClaimOne);
    KV_M(ClaimTwo);
    KV_M(RequestTimer);
    KV_M(Close);
    KV_M(Share);
    KV_M(OnOfferEx);
    KV_M(OnOfferOne);
    KV_M(OnOfferTwo);
    KV_M(OnFlag);
    KV_M(OnTimer);
    KV_M(OnTimerEx);
}

// Every named child must exist, because most lookups are dereferenced at once. The section loop
// has to finish before the countdown text is looked up, as that search starts from
// m_Sections[SectionTimer].
void ClaimPanel::Awake()
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    m_Frame = FindBelow(transform.Get(), kFrameName);
    m_CloseButton = FindBelow(transform.Get(), kCloseButtonName)->GetComponent<KolviEngine::UI::Button>();
    m_CloseButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&ClaimPanel::Close>(this));
    using Action = KolviEngine::EngineAction<>;
    // Indexed by Section, like kSectionNames, so a new or moved section must change the enum, the
    // names and this array together.
    const sr::Ref<Action> actions[4] = {Action::Bind<&ClaimPanel::ClaimEx>(this), Action::Bind<&ClaimPanel::ClaimOne>(this),
                                        Action::Bind<&ClaimPanel::ClaimTwo>(this),
                                        Action::Bind<&ClaimPanel::RequestTimer>(this)};
    for (int section = SectionEx; section <= SectionTimer; ++section)
    {
        const sr::Ref<KolviEngine::Transform> sectionTransform = FindBelow(transform.Get(), kSectionNames[section]);
        m_Sections[section] = sectionTransform->get_gameObject();
        m_SectionButtons[section] =
            FindBelow(sectionTransform.Get(), kSectionButtonName)->GetComponent<KolviEngine::UI::Button>();
        m_SectionButtons[section]->get_onClick()->AddListener(actions[section]);
    }
    m_CountdownText = FindBelow(m_Sections[SectionTimer]->get_transform().Get(), kCountdownTextName)
                          ->GetComponent<KolviEngine::UI::Text>();
    m_FrameTween = sr::New<KolviEngine::UI::TweenRunner<KolviEngine::UI::FloatTween>>();
    m_FrameTween->Init(this);
}

// The single list of event and handler pairs. OnEnable and OnDisable both walk it, so a handler
// added here is subscribed and removed alike.
template<class Visit>
void ClaimPanel::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(EventId::FirstNotice, EventCallback::Bind<&ClaimPanel::OnOfferEx>(this));
    visit(EventId::SecondNotice, EventCallback::Bind<&ClaimPanel::OnOfferOne>(this));
    visit(EventId::ThirdNotice, EventCallback::Bind<&ClaimPanel::OnOfferTwo>(this));
    visit(EventId::HallByteNumber, EventCallback::Bind<&ClaimPanel::OnFlag>(this));
    visit(EventId::HallByte, EventCallback::Bind<&ClaimPanel::OnFlag>(this));
    visit(EventId::HallNumberPair, EventCallback::Bind<&ClaimPanel::OnTimer>(this));
    visit(EventId::HallNumberTriple, EventCallback::Bind<&ClaimPanel::OnTimerEx>(this));
}

void ClaimPanel::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
    // Scales from whatever size the frame has now, so a panel reopened after a close grows again
    // from zero.
    ScaleFrame(1, false);
    Opening = true;
    HallView::PopupOpen = true;
    // OnTimer clears Opening, which ends this wait early; without such a reply the limit only
    // hides the tip.
    StartRoutine(WaitForClear(&ClaimPanel::Opening, &ClaimPanel::OnOpeningLimit));
}

void ClaimPanel::OnDisable()
{
    HallView::PopupOpen = false;
    // The engine stops the panel's routines with its object.
    m_Routines.clear();
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void ClaimPanel::ClaimEx()
{
    Claim(ClaimHandler::kExClaimType, ClaimHandler::kFirstChoice);
}

void ClaimPanel::ClaimOne()
{
    Claim(ClaimHandler::kKindClaimType, ClaimHandler::kFirstChoice);
}

void ClaimPanel::ClaimTwo()
{
    Claim(ClaimHandler::kKindClaimType, ClaimHandler::kSecondChoice);
}

// The buttons stay interactable during a wait; this guard alone makes a press do nothing.
// Availability, which ShowOffer sets on the button, and waiting therefore stay independent of each
// other.
void ClaimPanel::Claim(int32_t type, int32_t choice)
{
    if (Waiting)
        return;
    ClaimHandler::get_Instance().SendClaim(type, choice);
    Waiting = true;
}

void ClaimPanel::RequestTimer()
{
    if (Waiting)
        return;
    ShowTip(kTipTexts[0], true, false);
    TimerService::get_Instance();
    TimerService::RequestTimerEx();
    Waiting = true;
    // Waiting has to be true already when this routine first checks it, or the routine would end
    // at once and no limit would apply.
    StartRoutine(WaitForClear(&ClaimPanel::Waiting, &ClaimPanel::OnReplyLimit));
}

void ClaimPanel::Close()
{
    ScaleFrame(0, true);
}

void ClaimPanel::Share()
{
    if (GamePlatform::PlatformUtil::IsEditor() || GamePlatform::PlatformUtil::IsWindowsPlayer())
        return;
    GamePlatform::ScreenshotShare::Share(kShareText, RemoteSettings::get_Instance().get_ShareLink());
}

void ClaimPanel::ScaleFrame(float target, bool closeAtEnd)
{
    // The runner's routine runs on this panel, so it never outlives it.
    TweenScale(*m_FrameTween, m_Frame.Get(), target, kTweenSeconds, closeAtEnd ? get_gameObject().Get() : nullptr);
}

// Used for the three offer sections, the ones with an amount text. `stored` refers to the matching
// Amount field. An unavailable offer only disables the button: after 300 was shown, a reply with
// flag 0 and amount 8 leaves both the text and the field at 300.
void ClaimPanel::ShowOffer(Section section, bool available, int64_t amount, int64_t& stored)
{
    const sr::Ref<KolviEngine::UI::Text> text =
        FindBelow(m_Sections[section]->get_transform().Get(), kAmountTextName)->GetComponent<KolviEngine::UI::Text>();
    m_SectionButtons[section]->set_interactable(available);
    if (!available)
        return;
    stored = amount;
    const sr::Ref<sr::String> shown = sr::String::FromUtf8(std::to_string(amount));
    text->set_text(shown.Get());
}

void ClaimPanel::OnOfferEx(sr::Ref<GameCore::GameEvent> event)
{
    const auto* offer = sr::As<GameCore::FirstNoticeEvent>(event.Get());
    if (!offer)
        return;
    int32_t available = 0;
    int64_t amount = 0;
    // The record is raw bytes: the availability takes bytes 8 to 11 and the amount bytes 20 to 27,
    // so it must hold at least 28. Copying avoids a misaligned read, since 20 is not a multiple of
    // eight.
    std::memcpy(&available, offer->Record.data() + 8, sizeof available);
    std::memcpy(&amount, offer->Record.data() + 20, sizeof amount);
    ShowOffer(SectionEx, available == 1, amount, AmountEx);
}

void ClaimPanel::OnOfferOne(sr::Ref<GameCore::GameEvent> event)
{
    if (const auto* offer = sr::As<GameCore::SecondNoticeEvent>(event.Get()))
        ShowOffer(SectionOne, offer->Flag == 1, offer->Value, AmountOne);
}

void ClaimPanel::OnOfferTwo(sr::Ref<GameCore::GameEvent> event)
{
    if (const auto* offer = sr::As<GameCore::ThirdNoticeEvent>(event.Get()))
        ShowOffer(SectionTwo, offer->Flag == 1, offer->Value, AmountTwo);
}

// Serves two event types that both carry a Result. Only 1 counts as success; the starting -1 never
// reaches a tip, because any other event type returns first.
void ClaimPanel::OnFlag(sr::Ref<GameCore::GameEvent> event)
{
    int32_t flag = -1;
    if (const auto* ex = sr::As<GameCore::HallByteNumberEvent>(event.Get()))
        flag = ex->Result;
    else if (const auto* plain = sr::As<GameCore::HallByteEvent>(event.Get()))
        flag = plain->Result;
    else
        return;
    ShowTip(flag == 1 ? kTipTexts[1] : kTipTexts[2], false, true);
}

// A reply with fewer than two values is ignored whole, so the tip and any wait go on. Otherwise
// every routine stops first: the opening wait, the reply limit and an older countdown.
void ClaimPanel::OnTimer(sr::Ref<GameCore::GameEvent> event)
{
    const auto* timer = sr::As<TimerEvent>(event.Get());
    if (!timer || timer->Values.size() < 2)
        return;
    StopRoutines();
    TipPanel::Hide();
    Opening = false;
    const int64_t seconds = timer->Values[0], second = timer->Values[1];
    // A pair of zeros means nothing to count. Countdown and its text then keep the values they had
    // when the routine was stopped.
    if (seconds != 0 || second != 0)
        StartCountdown(seconds, second);
    else
        Waiting = false;
}

void ClaimPanel::OnTimerEx(sr::Ref<GameCore::GameEvent> event)
{
    const auto* timer = sr::As<TimerExEvent>(event.Get());
    if (!timer || timer->Values.size() < 3)
        return;
    Waiting = false;
    StopRoutines();
    TipPanel::Hide();
    // The count sits one place later than in OnTimer: {99, 3725, 6} counts down from 3725, and the
    // leading 99 is not used.
    StartCountdown(timer->Values[1], timer->Values[2]);
}

// Only `seconds` drives the countdown; `second` is just logged. Callers stop the old routines
// first, because two countdowns would both lower the same field and run at double speed.
void ClaimPanel::StartCountdown(int64_t seconds, int64_t second)
{
    GameCore::Log("countdown " + std::to_string(seconds) + " " + std::to_string(second), kLogTag);
    Countdown = seconds;
    StartRoutine(RunCountdown());
}

// Hours are neither padded nor wrapped at 24. For 7384: 7384 / 3600 is 2, 123 % 60 is 3 and 7384 %
// 60 is 4, giving "2:03:04".
std::string ClaimPanel::CountdownText(int64_t seconds)
{
    const auto twoDigits = [](int64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); };
    return std::to_string(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" + twoDigits(seconds % 60);
}

void ClaimPanel::StartRoutine(sr::Enumerator routine)
{
    m_Routines.push_back(StartCoroutine(routine));
}

void ClaimPanel::StopRoutines()
{
    for (const sr::Ref<KolviEngine::Coroutine>& routine : m_Routines)
        StopCoroutine(routine.Get());
    m_Routines.clear();
}

// Waits before each step, so the text first changes a second after the reply. From 2 it shows
// "0:00:01", then "0:00:00", and ends; a start below 1 ends at once and leaves the text alone.
sr::Enumerator ClaimPanel::RunCountdown()
{
    while (Countdown >= 1)
    {
        co_yield sr::New<KolviEngine::WaitForSeconds>(1.0f);
        --Countdown;
        const sr::Ref<sr::String> text = sr::String::FromUtf8(CountdownText(Countdown));
        m_CountdownText->set_text(text.Get());
    }
}

// The member pointers let one routine watch either Opening or Waiting. The flag is checked before
// the time is added, so a reply that lands in the last frame wins over the limit. The comparison
// is strict: exactly 5.0 seconds still waits another frame.
sr::Enumerator ClaimPanel::WaitForClear(bool ClaimPanel::*flag, void (ClaimPanel::*onLimit)())
{
    float waited = 0;
    for (;;)
    {
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
        if (!(this->*flag))
            co_return;
        waited += KolviEngine::Time::get_deltaTime();
        if (waited > kReplyLimitSeconds)
        {
            (this->*onLimit)();
            co_return;
        }
    }
}

void ClaimPanel::OnReplyLimit()
{
    ShowTip(kTipTexts[3], false, true);
    Waiting = false;
}
} // namespace GameHall
