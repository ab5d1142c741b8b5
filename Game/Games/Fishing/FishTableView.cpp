/*
 * Keeps the state of one fishing table's display: the lock, speed and auto-fire switches, the
 * settings, help and exit-hint panels, the running notices and the rewards shown for a catch. The
 * switches are mirrored into the shared FishManager, FishConfig and FireInput objects, so a change
 * must go through the toggle methods to keep both sides equal. Notices arrive as scene events,
 * wait in a queue and are shown one after another by a tween whose end starts the next. A catch
 * runs through two coroutines, first the effects and then the seat's new coin total. Because time
 * passes in between, both test the seat again after waiting.
 */
#include "Game/Games/Fishing/FishTableView.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Fishing/CatchEffects.h"
#include "Game/Games/Fishing/FireInput.h"
#include "Game/Games/Fishing/FishCannon.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Games/Fishing/SettlementPanel.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/TweenComponents.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Fishing
{
namespace
{
// Accepts a missing object and skips one already in the wanted state, so callers need no checks
// and SetActive is not called again for nothing.
void Show(KolviEngine::GameObject* object, bool shown)
{
    if (KolviEngine::Object::IsTruthy(object) && object->get_activeSelf() != shown)
        object->SetActive(shown);
}
} // namespace

// The two listeners are made once and kept as members, since OnDisable has to hand back the same
// objects that OnEnable added.
template<class Variant>
FishTableViewOf<Variant>::FishTableViewOf()
    : m_OnToggleObject(ListenerOf<ToggleObjectEvent, &FishTableViewOf::OnToggleObject>(this)),
      m_OnNotice(ListenerOf<NoticeEvent, &FishTableViewOf::OnNotice>(this))
{
}

// Copies the switches into the shared manager and config, which outside code reads instead of the
// view. Without this the shared objects could still hold values from an earlier table.
template<class Variant>
void FishTableViewOf<Variant>::Start()
{
    Current = this;
    // The second variant starts every table with lock mode and auto fire off.
    if constexpr (!std::is_same_v<Variant, FirstVariant>)
        lockOn = autoFire = false;
    // Written after the variant's reset above, so the second variant passes on false for both,
    // whatever its fields held before.
    FishManager<Variant>::Instance().lockEnabled = lockOn;
    FishConfig<Variant>::Instance().autoFire = autoFire;
}

// Paired with OnDisable, so a disabled view receives no events and enabling it again does not add
// the listeners twice.
template<class Variant>
void FishTableViewOf<Variant>::OnEnable()
{
    GameCore::AddSceneListeners([this](auto add) {
        add(FishEventId::ToggleObject, m_OnToggleObject);
        add(FishEventId::Notice, m_OnNotice);
    });
}

// Must name the same events and listeners as OnEnable; an entry missing here would stay registered
// after the view is disabled.
template<class Variant>
void FishTableViewOf<Variant>::OnDisable()
{
    GameCore::RemoveSceneListeners([this](auto remove) {
        remove(FishEventId::ToggleObject, m_OnToggleObject);
        remove(FishEventId::Notice, m_OnNotice);
    });
}

// Clears the shared pointer so that nobody reaches a destroyed view through it.
template<class Variant>
void FishTableViewOf<Variant>::OnDestroy()
{
    // A newer view may already have made itself current. In that case the older one must leave the
    // pointer alone.
    if (Current == this)
        Current = nullptr;
}

// The value 1 shows the object and any other value hides it.
template<class Variant>
void FishTableViewOf<Variant>::OnToggleObject(const ToggleObjectEvent& event)
{
    if (KolviEngine::Object::IsTruthy(flagObject.Get()))
        flagObject->get_gameObject()->SetActive(event.Value.Value == 1);
}

// Flips the flag, passes it to the FishManager and adjusts the markers. The hint is not shown when
// lock mode goes on, but it is hidden when the mode goes off.
template<class Variant>
void FishTableViewOf<Variant>::ToggleLock()
{
    lockOn = !lockOn;
    FishManager<Variant>::Instance().lockEnabled = lockOn;
    if (lockOn)
    {
        Show(lockOnObject.Get(), true);
        Show(lockObject2.Get(), true);
        return;
    }
    Show(lockHint.Get(), false);
    Show(lockObject2.Get(), false);
    Show(lockOnObject.Get(), false);
    // Drops the present target, so that no fish stays locked once the mode is off.
    FishManager<Variant>::Instance().SetLockTarget(nullptr);
}

// Sets the opposite first and lets ToggleLock flip it: SetLock(true) stores false, and the toggle
// turns it to true. This keeps the side effects in one place and repeats them even if the flag
// already had the wanted value, so SetLock(false) clears the target in either case.
template<class Variant>
void FishTableViewOf<Variant>::SetLock(bool on)
{
    lockOn = !on;
    ToggleLock();
}

// Hides the hint alone; lock mode and its target stay as they are.
template<class Variant>
void FishTableViewOf<Variant>::HideLockHint()
{
    Show(lockHint.Get(), false);
}

// The chosen interval is written to the FireInput instance, which ShowNoCoinsTip also reads. The
// tip's rhythm therefore follows a change of speed.
template<class Variant>
void FishTableViewOf<Variant>::ToggleSpeed()
{
    fastFire = !fastFire;
    Show(fastObject1.Get(), fastFire);
    Show(fastObject2.Get(), fastFire);
    FireInputClassOf<Variant>::Instance()->FireInterval =
        fastFire ? FireInputOf<Variant>::kFastFireInterval : FireInputOf<Variant>::kFireInterval;
}

// The flag is kept here for the markers and the tip, and in FishConfig for code outside the view.
// Both must change together.
template<class Variant>
void FishTableViewOf<Variant>::ToggleAutoFire()
{
    autoFire = !autoFire;
    Show(autoObject1.Get(), autoFire);
    Show(autoObject2.Get(), autoFire);
    FishConfig<Variant>::Instance().autoFire = autoFire;
}

// Shows the tip on each call while auto fire is off, but thins it out while auto fire is on, where
// calls would otherwise pile up tips.
template<class Variant>
void FishTableViewOf<Variant>::ShowNoCoinsTip()
{
    if (autoFire)
    {
        // The number of calls that share one tip, rounded up. An interval of 0.5 gives 4 / 0.5 =
        // 8, and 0.3 gives 13.3, so 14. With one call per interval, a tip comes about every four
        // seconds. The interval must be above zero.
        const int32_t shots = int32_t(std::ceil(4.0f / FireInputClassOf<Variant>::Instance()->FireInterval));
        // The counter holds the next turn. With 8 shots, the call at 0 shows the tip and stores 1,
        // the calls at 1 to 7 stay silent, and the stored 8 wraps to 0 for the next tip. The
        // remainder also brings the counter back into range when the interval, and with it shots,
        // has changed.
        const int32_t turn = noCoinsTipCounter % shots;
        noCoinsTipCounter = turn + 1;
        if (turn != 0)
            return;
    }
    GameHall::TipPanel::Show(sr::Autorelease(sr::String::FromUtf8(kNoCoinsTip)), false, true, true, kTipSeconds);
}

// Relies on the settlement panel's own instance; if none exists, nothing is shown.
template<class Variant>
void FishTableViewOf<Variant>::ShowCatchCounts()
{
    if (SettlementClassOf<Variant>* panel = SettlementPanelOf<Variant>::get_Instance())
        panel->Show();
}

// Opens the panel first and then fills the sliders, so the panel appears even without a sound
// manager. In that case the sliders keep their earlier positions.
template<class Variant>
void FishTableViewOf<Variant>::ShowSettings()
{
    Show(settingsPanel.Get(), true);
    const sr::Ref<GameCore::GameSoundManager> sounds = GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
    if (!sounds)
        return;
    // Read on each opening, because the volumes may have changed elsewhere since the last one. The
    // two sliders are tested separately, so either may be missing.
    if (KolviEngine::Object::IsTruthy(effectSlider.Get()))
        effectSlider->set_value(sounds->EffectVolume);
    if (KolviEngine::Object::IsTruthy(musicSlider.Get()))
        musicSlider->set_value(sounds->MusicVolume);
}

template<class Variant>
void FishTableViewOf<Variant>::HideSettings()
{
    Show(settingsPanel.Get(), false);
}

// Static, so that the controls can bind it to a slider without a view object. The value is passed
// on unchanged.
template<class Variant>
void FishTableViewOf<Variant>::OnEffectVolume(float volume)
{
    GameCore::GameSoundManager::SetInstanceEffectVolume(volume);
}

template<class Variant>
void FishTableViewOf<Variant>::OnMusicVolume(float volume)
{
    GameCore::GameSoundManager::SetInstanceMusicVolume(volume);
}

template<class Variant>
void FishTableViewOf<Variant>::ShowHelp()
{
    Show(helpObject.Get(), true);
}

template<class Variant>
void FishTableViewOf<Variant>::HideHelp()
{
    Show(helpObject.Get(), false);
}

// Shows the hint just for a table whose mode is 1; before a player controller exists, nothing is
// shown either.
template<class Variant>
void FishTableViewOf<Variant>::ShowExitHint()
{
    const FishPlayerControllerOf<Variant>* player = FishPlayerControllerOf<Variant>::Current;
    if (player && player->TableMode == 1)
        Show(exitHint.Get(), true);
}

// Builds the line from the record, adding one to the table number. With Number 2 and Amount 500
// the result reads "Table 3: ", then the text, a space, the name and " +500".
template<class Variant>
std::u16string FishTableViewOf<Variant>::NoticeText(const NoticeRecord& record)
{
    // Read out of the packed record before use.
    const int64_t table = int64_t(record.Number) + 1;
    const int64_t amount = record.Amount;
    // The arrays are copied because a packed record may hold its members at unaligned addresses.
    // Their sizes come from the record, so a changed record layout carries over by itself.
    int8_t text[sizeof(record.Text)];
    int8_t name[sizeof(record.Name)];
    std::memcpy(text, record.Text, sizeof(text));
    std::memcpy(name, record.Name, sizeof(name));
    // Copies char by char into UTF-16, which is right here because to_string yields ASCII digits
    // and a sign. It would garble other text, so the text and the name go through BytesToString
    // instead.
    const auto wide = [](const std::string& digits) { return std::u16string(digits.begin(), digits.end()); };
    return u"Table " + wide(std::to_string(table)) + u": " + GamePlatform::MessageSerializer::BytesToString(text) + u" " +
           GamePlatform::MessageSerializer::BytesToString(name) + u" +" + wide(std::to_string(amount));
}

// Queues the notice and tries to show it at once. If another is still running, ShowNextNotice
// returns and the new one waits its turn.
template<class Variant>
void FishTableViewOf<Variant>::OnNotice(const NoticeEvent& event)
{
    // Limits the queue during a flood of notices. The newest is the one dropped, and the notice
    // now on screen does not count, as it has already left the queue.
    if (notices.size() >= kMostWaitingNotices)
    {
        GameCore::LogWithStack("Too many notices waiting: one dropped", Variant::kName);
        return;
    }
    notices.push_back(event.Value);
    ShowNextNotice();
}

// Called both when a notice arrives and when one ends. The noticeShowing flag lets a single notice
// use the bar at a time.
template<class Variant>
void FishTableViewOf<Variant>::ShowNextNotice()
{
    if (noticeShowing || notices.empty())
        return;
    KolviEngine::Component* bar = noticeBar.Get();
    const sr::Ref<KolviEngine::UI::Text> text =
        KolviEngine::Object::IsTruthy(bar) ? bar->template GetComponentInChildren<KolviEngine::UI::Text>(true) : nullptr;
    const sr::Ref<GameHall::Tweens::UiTween> tween =
        text ? bar->template GetComponentInChildren<GameHall::Tweens::UiTween>(true) : nullptr;
    // The waiting notices are discarded, since they could not be shown and would fill the queue.
    // The flag stays false, so the next notice tries the bar again.
    if (!tween)
    {
        GameCore::LogWithStack("The table has no notice bar with a text and a position tween: its notices are dropped", Variant::kName);
        notices.clear();
        return;
    }
    noticeShowing = true;
    bar->get_gameObject()->SetActive(true);
    // The text must be set before its preferred width is read below, or the distance would be that
    // of the previous notice. The record is popped after its text has been made, because front()
    // refers into the queue.
    text->set_text(sr::String::New(NoticeText(notices.front())).Get());
    notices.pop_front();
    // The end lies left of the start by the lead plus the text's width, so a longer text travels
    // further. With a start of 0, a lead of 100 and a width of 300, the end is -400.
    const float end = tween->startPosition.x - kNoticeLead - text->get_preferredWidth();
    tween->endPosition = {end, 0, 0};
    // The same tween serves all notices, so its elapsed time is cleared before it plays again.
    tween->ClearElapsed();
    tween->SetOnFinished([this] { OnNoticeDone(); });
    // The end is usually negative, hence fabs. An end of -400 at a speed of 100 takes 4 seconds,
    // so longer texts get more time instead of running faster.
    tween->duration = std::fabs(end) / kNoticeSpeed;
    tween->Play();
}

// Finishes one notice and starts the next. With an empty queue the bar simply stays hidden.
template<class Variant>
void FishTableViewOf<Variant>::OnNoticeDone()
{
    if (KolviEngine::Object::IsTruthy(noticeBar.Get()))
        noticeBar->get_gameObject()->SetActive(false);
    // Must be cleared before the call below, which returns at once while the flag is set.
    noticeShowing = false;
    ShowNextNotice();
}

// Makes the score popup available again after kBigWinSeconds. The timer keeps running while the
// flag is true and is zeroed just when it turns true, so the time counts from the last such turn
// and not from the popup.
template<class Variant>
void FishTableViewOf<Variant>::Update()
{
    bigWinTimer += KolviEngine::Time::get_deltaTime();
    if (!bigWinReady && bigWinTimer > kBigWinSeconds)
    {
        bigWinReady = true;
        bigWinTimer = 0;
    }
}

// Grades a win by how many whole times it contains the last stake; -1 means too small for a popup.
// With a stake of 100, 1000 coins give 10 and so -1, 1100 give level 0, 2100 level 1, 4100 level 2
// and 6100 level 3. Division drops the remainder, so 2099 counts as 20 and stays at level 0. A
// stake of 0 yields -1.
template<class Variant>
int32_t FishTableViewOf<Variant>::GetCoinLevel(int32_t coins)
{
    const int32_t level = FishConfig<Variant>::Instance().lastStake;
    // INT32_MIN / -1 overflows; the level is positive in every message the server sends.
    const int32_t m = level == 0 || (level == -1 && coins == INT32_MIN) ? 0 : coins / level;
    // Tested from the highest limit down, so the first match is the right level. The limits are
    // exclusive: exactly 60 is level 2.
    if (m > 60)
        return 3;
    if (m > 40)
        return 2;
    if (m > 20)
        return 1;
    return m > 10 ? 0 : -1;
}

// Starts the reward and returns at once. The seat's change count is taken now, before any waiting,
// so DelayedScore can later tell whether the coins changed in the meantime. The big form is kept
// to the first variant.
template<class Variant>
void FishTableViewOf<Variant>::StartCatchReward(SeatClassOf<Variant>* seat, int64_t won, int64_t digitCoins,
                                                int32_t viewChair, int64_t newCoins, bool big, float x, float y, float z)
{
    if (!KolviEngine::Object::IsTruthy(seat))
        return;
    StartCoroutine(CatchReward(sr::Ref<SeatClassOf<Variant>>(seat), won, digitCoins, viewChair, newCoins,
                               seat->CoinChanges(), std::is_same_v<Variant, FirstVariant> && big, {x, y, z}));
}

// Parameters are taken by value, because a coroutine outlives the call that started it; the Ref
// keeps the seat object reachable while it waits.
template<class Variant>
sr::Enumerator FishTableViewOf<Variant>::CatchReward(sr::Ref<SeatClassOf<Variant>> seat, int64_t won, int64_t digitCoins,
                                                     int32_t viewChair, int64_t newCoins, int32_t changesAtCatch, bool big,
                                                     KolviEngine::Vector3 at)
{
    // A big catch is shown without the delay. The seat may be destroyed during the wait, so it is
    // tested again before use.
    co_yield sr::New<KolviEngine::WaitForSeconds>(big ? 0.0f : kRewardDelay);
    if (!KolviEngine::Object::IsTruthy(seat.Get()))
        co_return;
    // The second variant shows no coins for a catch of none.
    if (std::is_same_v<Variant, FirstVariant> || won > 0)
    {
        CoinBurst<Variant>::Instance().Spawn(seat.Get(), won, big, at);
        CatchScoreDigitsOf<Variant>::Spawn(digitCoins, at);
    }
    // The coins won's low 32 bits, as the level reads them.
    const int32_t level = GetCoinLevel(int32_t(uint32_t(uint64_t(won))));
    // The popup needs a level, room under kMostPopups and a ready flag, so quick wins do not stack
    // popups. The level test comes first and also protects the lookup in levelTable, where -1
    // would turn into a huge index.
    if (level != -1 && FishConfig<Variant>::Instance().popupCount < kMostPopups && bigWinReady)
    {
        bigWinReady = false;
        ScorePopupOf<Variant>::Create(1, seat.Get(), levelTable[size_t(level)], won, viewChair);
    }
    // The seat's win popup and its sound depend on the level alone, not on the limits above. A
    // second big win soon after the first still gets both.
    if constexpr (std::is_same_v<Variant, FirstVariant>)
        if (level != -1)
        {
            seat->ShowWinPopup(won);
            if (GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
                GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayEffect(
                    PrefabFactory::Instance().LoadClip(kRewardClip).Get(), false, kRewardClipVolume);
        }
    // The coin total follows in its own coroutine, so it appears kScoreDelay after the effects.
    // This line is reached for small wins and for a catch of none too, as the new total must be
    // shown in those cases as well.
    StartCoroutine(DelayedScore(seat, newCoins, changesAtCatch));
}

// Writes the total if the seat's coins have not changed since the catch. If the count was 7 then
// and is 8 now, newCoins is out of date and is dropped, so it cannot overwrite the later amount.
template<class Variant>
sr::Enumerator FishTableViewOf<Variant>::DelayedScore(sr::Ref<SeatClassOf<Variant>> seat, int64_t newCoins,
                                                      int32_t changesAtCatch)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kScoreDelay);
    if (KolviEngine::Object::IsTruthy(seat.Get()) && seat->CoinChanges() == changesAtCatch)
        seat->SetCoins(newCoins);
}

// Emits both variants here, where the method bodies are; other source files see just the
// declarations.
template class FishTableViewOf<FirstVariant>;
template class FishTableViewOf<SecondVariant>;

// Shared by both registrations below. The Trace lines name members through Self, so each place of
// use has to define that alias first. A new member that holds collected objects needs an entry
// here, or the collector may not see what it refers to.
#define KV_TABLE_VIEW_FIELDS                                                                                           \
    KV_F(tableCamera);                                                                                                 \
    KV_F(flagObject);                                                                                                  \
    KV_F(lockOnObject);                                                                                                \
    KV_F(lockObject2);                                                                                                 \
    KV_F(lockHint);                                                                                                    \
    KV_F(lockOn);                                                                                                      \
    KV_F(fastFire);                                                                                                    \
    KV_F(fastObject1);                                                                                                 \
    KV_F(fastObject2);                                                                                                 \
    KV_F(autoFire);                                                                                                    \
    KV_F(autoObject1);                                                                                                 \
    KV_F(autoObject2);                                                                                                 \
    KV_F(noCoinsTipCounter);                                                                                           \
    KV_F(settingsPanel);                                                                                               \
    KV_F(effectSlider);                                                                                                \
    KV_F(musicSlider);                                                                                                 \
    KV_F(helpObject);                                                                                                  \
    KV_F(exitHint);                                                                                                    \
    KV_F(noticeBar);                                                                                                   \
    KV_F(noticeShowing);                                                                                               \
    KV_F(digitsLayer);                                                                                                 \
    KV_F(digitSprites);                                                                                                \
    KV_F(bigWinReady);                                                                                                 \
    KV_F(bigWinTimer);                                                                                                 \
    KV_M(Start);                                                                                                       \
    KV_M(OnEnable);                                                                                                    \
    KV_M(OnDisable);                                                                                                   \
    KV_M(OnDestroy);                                                                                                   \
    KV_M(Update);                                                                                                      \
    KV_M(ToggleLock);                                                                                                  \
    KV_M(ToggleSpeed);                                                                                                 \
    KV_M(ToggleAutoFire);                                                                                              \
    KV_M(ShowSettings);                                                                                                \
    KV_M(HideSettings);                                                                                                \
    KV_M(ShowHelp);                                                                                                    \
    KV_M(HideHelp);                                                                                                    \
    KV_M(ShowExitHint);                                                                                                \
    KV_M(OnEffectVolume);                                                                                              \
    KV_M(OnMusicVolume);                                                                                               \
    /* The seats and the listener are no fields, but the collector must see them. */                                   \
    b.Trace(&Self::seats);                                                                                             \
    b.Trace(&Self::m_OnToggleObject);                                                                                  \
    b.Trace(&Self::m_OnNotice)

// Self is the concrete class and not the template base, so the member pointers in the list are
// formed for the class being registered.
KV_REFLECT(FishTableView, "Kolvi.Game.Fishing", "FishTableView", GameCore::kGameAssembly)
{
    using Self = FishTableView;
    KV_TABLE_VIEW_FIELDS;
}
// Same type name as above under another namespace string, which is what separates the second
// variant's view from the first.
KV_REFLECT(SecondFishTableView, "Kolvi.Game.Fishing2", "FishTableView", GameCore::kGameAssembly)
{
    using Self = SecondFishTableView;
    KV_TABLE_VIEW_FIELDS;
}
#undef KV_TABLE_VIEW_FIELDS
} // namespace Fishing
