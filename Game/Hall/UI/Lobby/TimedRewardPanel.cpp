/*
 * Runs the timed reward popup as a cycle of request, answer and countdown. Enabling it sends the
 * query, and the claim button sends the claim; each sets a pending flag and starts a watchdog that
 * gives up after kAnswerSeconds. The answers come back as dispatcher events, and each handler
 * stops all coroutines before it shows either a new countdown or the no-reward area. That stop
 * keeps a single Countdown working on secondsLeft. The listeners stay bound from Awake to
 * OnDestroy, while the coroutines end whenever the popup is disabled.
 */
#include "Game/Hall/UI/Lobby/TimedRewardPanel.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/TimerService.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kTimedRewardTag = "TimedRewardPanel";

// A part the prefab lacks is null and is passed over, so callers need no check of their own.
void ShowTimedPart(KolviEngine::Transform* part, bool shown)
{
    if (part)
        part->get_gameObject()->SetActive(shown);
}

// An answer's field, unsigned 32-bit as the hall sent it; a missing one is 0.
template<class Answer>
uint32_t FieldOf(const Answer& answer, size_t index)
{
    // Since zeros mean no reward to both handlers, an answer without any fields ends in the
    // no-reward area.
    return index < answer.Values.size() ? uint32_t(answer.Values[index]) : 0;
}
} // namespace

KV_REFLECT(TimedRewardPanel, kUiNamespace, "TimedRewardPanel", GameCore::kGameAssembly)
{
    KV_F(coinSprite);
    KV_F(coinLayer);
    KV_F(countdownArea);
    KV_F(countdownText);
    KV_F(amountText);
    KV_F(readyArea);
    KV_F(claimButton);
    KV_F(closeButton);
    KV_F(noRewardArea);
    KV_F(footerArea);
    KV_F(secondsLeft);
    KV_F(lastNextSeconds);
    KV_F(lastAmount);
    KV_F(queryPending);
    KV_F(claimPending);
    b.Trace(&TimedRewardPanel::m_CoinObjects);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Claim);
    KV_M(Close);
    KV_M(ShowCountdown);
    KV_M(SetCountdownText);
    KV_M(PlayCoins);
    KV_M(OnQueryAnswer);
    KV_M(OnClaimAnswer);
    KV_M(OnCoinDone);
}

// Whole division without padding: 3725 gives 3725 / 3600 = 1, 3725 / 60 = 62 and 3725 % 60 = 5, so
// the text is 1:62:5.
std::string TimedRewardPanel::CountdownText(int64_t seconds)
{
    // The minutes are the total, not reduced by the hours.
    return std::to_string(seconds / 3600) + ":" + std::to_string(seconds / 60) + ":" + std::to_string(seconds % 60);
}

void TimedRewardPanel::Awake()
{
    coinSprite = CoinShower::LoadCoinSprite();
    // The parts are looked up before the listeners are added, so an answer finds them in place.
    Init();
    AddListeners();
}

void TimedRewardPanel::Init()
{
    KolviEngine::Transform* own = get_transform().Get();
    coinLayer = TransformUtil::FindRequired(own, Names::kRewardCoinLayer, kTimedRewardTag);
    countdownArea = TransformUtil::FindRequired(own, Names::kTimedCountdownArea, kTimedRewardTag);
    countdownText = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kTimedCountdownText, kTimedRewardTag);
    amountText = TransformUtil::FindRequiredComponent<KolviEngine::UI::Text>(own, Names::kTimedAmountText, kTimedRewardTag);
    readyArea = TransformUtil::FindRequired(own, Names::kRewardReadyArea, kTimedRewardTag);
    claimButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kRewardClaimButton, kTimedRewardTag);
    closeButton = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kRewardCloseButton, kTimedRewardTag);
    noRewardArea = TransformUtil::FindRequired(own, Names::kRewardNoRewardArea, kTimedRewardTag);
    footerArea = TransformUtil::FindRequired(own, Names::kRewardFooter, kTimedRewardTag);
    // A missing button costs the popup that one click and nothing else; the rest of the panel
    // still works.
    if (claimButton)
        claimButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&TimedRewardPanel::Claim>(this));
    if (closeButton)
        closeButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&TimedRewardPanel::Close>(this));
}

void TimedRewardPanel::AddListeners()
{
    GameCore::AddSceneListeners([this](auto visit) {
        visit(GameCore::EventId::HallNumberPair, GameCore::EventCallback::Bind<&TimedRewardPanel::OnQueryAnswer>(this));
        visit(GameCore::EventId::HallNumberTriple, GameCore::EventCallback::Bind<&TimedRewardPanel::OnClaimAnswer>(this));
    });
}

// Has to name the same pairs of event and method as AddListeners. A pair left out here would leave
// the dispatcher with a callback into a destroyed panel.
void TimedRewardPanel::OnDestroy()
{
    GameCore::RemoveSceneListeners([this](auto visit) {
        visit(GameCore::EventId::HallNumberPair, GameCore::EventCallback::Bind<&TimedRewardPanel::OnQueryAnswer>(this));
        visit(GameCore::EventId::HallNumberTriple, GameCore::EventCallback::Bind<&TimedRewardPanel::OnClaimAnswer>(this));
    });
}

// Every opening starts with all the result areas hidden and asks again, so nothing from the last
// opening is shown as current.
void TimedRewardPanel::OnEnable()
{
    m_Coins.ResetCount();
    ShowTimedPart(readyArea.Get(), false);
    ShowTimedPart(noRewardArea.Get(), false);
    ShowTimedPart(countdownArea.Get(), false);
    // The button is not switched by the ready area, so it is hidden and shown separately
    // throughout.
    if (claimButton)
        claimButton->get_gameObject()->SetActive(false);
    // The busy tip has no end time of its own; the answer or the watchdog takes it down.
    GameHall::TipPanel::Show(sr::String::FromUtf8(kQueryingTip).Get(), true, false, false, 0);
    TimerService::get_Instance().Register();
    TimerService::RequestTimer();
    // Must be set before the watchdog starts, because the watchdog ends as soon as it finds the
    // flag cleared.
    queryPending = true;
    // Written with its namespace because the plain name HallView in this file is the lobby's view,
    // which OnCoinDone uses.
    GameHall::HallView::PopupOpen = true;
    StartCoroutine(QueryWatchdog());
}

void TimedRewardPanel::OnDisable()
{
    GameHall::HallView::PopupOpen = false;
    ShowTimedPart(noRewardArea.Get(), false);
    // Ends the countdown and both watchdogs. A countdown is not resumed later; the next opening
    // gets fresh seconds from the hall.
    StopAllCoroutines();
}

// Adds up frame times after each frame until the answer clears queryPending or more than five
// seconds have passed. Silence is then shown like an answer without a reward.
sr::Enumerator TimedRewardPanel::QueryWatchdog()
{
    float elapsed = 0;
    while (true)
    {
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
        if (!queryPending)
            co_return;
        elapsed += KolviEngine::Time::get_deltaTime();
        if (elapsed > kAnswerSeconds)
        {
            GameHall::TipPanel::Hide();
            ShowTimedPart(noRewardArea.Get(), true);
            co_return;
        }
    }
}

sr::Enumerator TimedRewardPanel::ClaimWatchdog()
{
    float elapsed = 0;
    while (true)
    {
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
        if (!claimPending)
            co_return;
        elapsed += KolviEngine::Time::get_deltaTime();
        if (elapsed > kAnswerSeconds)
        {
            GameHall::TipPanel::Show(sr::String::FromUtf8(kTimeOutTip).Get(), false, true, false, kTimeOutTipSeconds);
            ShowTimedPart(noRewardArea.Get(), false);
            // Clearing the flag lets the player claim again, since Claim returns at once while it
            // is set. The claim button is left as it is.
            claimPending = false;
            co_return;
        }
    }
}

// Takes one off secondsLeft each second and then opens the claim. From 3 the texts are 0:0:2,
// 0:0:1 and 0:0:0. The field is read anew each round, so a value set from outside counts from the
// next check on. Starting at 0 skips the loop and offers the claim at once.
sr::Enumerator TimedRewardPanel::Countdown()
{
    while (secondsLeft > 0)
    {
        co_yield sr::New<KolviEngine::WaitForSeconds>(1.0f);
        --secondsLeft;
        SetCountdownText(secondsLeft);
    }
    ShowTimedPart(countdownArea.Get(), false);
    ShowTimedPart(readyArea.Get(), true);
    if (claimButton)
    {
        claimButton->get_gameObject()->SetActive(true);
        claimButton->set_interactable(true);
    }
}

void TimedRewardPanel::ShowNoReward()
{
    ShowTimedPart(noRewardArea.Get(), true);
    ShowTimedPart(countdownArea.Get(), false);
    ShowTimedPart(readyArea.Get(), false);
    if (claimButton)
        claimButton->get_gameObject()->SetActive(false);
}

void TimedRewardPanel::OnQueryAnswer(sr::Ref<GameCore::GameEvent> event)
{
    // Other events can carry the same id, so anything that is not a TimerEvent is left alone
    // before any state changes.
    const auto* answer = sr::As<TimerEvent>(event.Get());
    if (!answer)
        return;
    // A countdown still running from an earlier answer has to end here; two of them would take two
    // seconds off secondsLeft each second.
    StopAllCoroutines();
    GameHall::TipPanel::Hide();
    queryPending = false;
    const uint32_t seconds = FieldOf(*answer, 0);
    const uint32_t amount = FieldOf(*answer, 1);
    // One non-zero field is enough. Seconds 0 with amount 500 means the reward is ready now, while
    // 0 and 0 means there is none.
    if (seconds != 0 || amount != 0)
    {
        // Sets secondsLeft, so it has to come before Countdown starts reading it.
        ShowCountdown(seconds, amount);
        StartCoroutine(Countdown());
        return;
    }
    ShowNoReward();
    claimPending = false;
}

void TimedRewardPanel::Claim()
{
    // One request at a time: further clicks do nothing until the answer or the time-out clears the
    // flag.
    if (claimPending)
        return;
    GameHall::TipPanel::Show(sr::String::FromUtf8(kClaimingTip).Get(), true, false, false, 0);
    TimerService::get_Instance().Register();
    TimerService::RequestTimerEx();
    claimPending = true;
    StartCoroutine(ClaimWatchdog());
}

void TimedRewardPanel::OnClaimAnswer(sr::Ref<GameCore::GameEvent> event)
{
    const auto* answer = sr::As<TimerExEvent>(event.Get());
    if (!answer)
        return;
    claimPending = false;
    StopAllCoroutines();
    GameHall::TipPanel::Hide();
    const uint32_t result = FieldOf(*answer, 0);
    lastNextSeconds = FieldOf(*answer, 1);
    lastAmount = FieldOf(*answer, 2);
    // The amount has no say here. Result 1 with 3600 s starts the next countdown and the coins,
    // while 0, 0 and 500 counts as refused.
    if (lastNextSeconds != 0 || result != 0)
    {
        ShowCountdown(lastNextSeconds, lastAmount);
        StartCoroutine(Countdown());
        PlayCoins();
        return;
    }
    ShowNoReward();
    queryPending = false;
}

// Sets up the display and secondsLeft but starts no coroutine; both callers do that themselves.
// The unsigned 32-bit seconds of an answer fit into int64_t without turning negative.
void TimedRewardPanel::ShowCountdown(int64_t seconds, int64_t amount)
{
    GameCore::Log("countdown " + std::to_string(seconds) + " s, amount " + std::to_string(amount), kTimedRewardTag);
    ShowTimedPart(countdownArea.Get(), true);
    ShowTimedPart(readyArea.Get(), false);
    if (claimButton)
        claimButton->get_gameObject()->SetActive(false);
    secondsLeft = seconds;
    if (amountText)
        amountText->set_text(sr::String::FromUtf8(std::to_string(amount)).Get());
}

void TimedRewardPanel::SetCountdownText(int64_t seconds)
{
    if (countdownText)
        countdownText->set_text(sr::String::FromUtf8(CountdownText(seconds)).Get());
}

void TimedRewardPanel::PlayCoins()
{
    // The coins made are kept in m_CoinObjects so that OnCoinDone can clear them, and that method
    // is the callback for the shower.
    m_Coins.Play(coinSprite.Get(), coinLayer.Get(), CoinShower::kCoinsPerPlay,
                 KolviEngine::EngineAction<>::Bind<&TimedRewardPanel::OnCoinDone>(this), m_CoinObjects);
}

void TimedRewardPanel::OnCoinDone()
{
    // CoinArrived stands first so that it is called even when there is no lobby view. The money is
    // asked for once it returns true, so the new balance appears after the coins have landed.
    if (!m_Coins.CoinArrived() || !HallView::get_Instance())
        return;
    HallView::RequestMoney();
    m_Coins.Clear(m_CoinObjects);
}

void TimedRewardPanel::Close()
{
    // The prefab carries the closer.
    if (const sr::Ref<ScaleOutCloser> closer = get_gameObject()->GetComponent<ScaleOutCloser>())
        closer->Close();
    else
        GameCore::LogWithStack("the popup has no closer", kTimedRewardTag);
}
} // namespace GameHall::UI
