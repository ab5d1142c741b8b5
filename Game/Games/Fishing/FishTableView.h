#pragma once
// The table scene's view, which every part of the table reaches through `Current`: the table
// camera, the six seats by view chair, and the player's lock, fast-fire and auto-fire toggles
// with their indicators; the settings panel with its two volume sliders, the help page and the
// exit hint; it shows the key-9 flag object, the tip that the coins do not cover a shot, the
// server's notices scrolling across the notice bar one after another, and each catch's reward at
// its seat. Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <type_traits>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/CannonSeat.h"
#include "Game/Games/Fishing/FishEvents.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Slider.h"

namespace Fishing
{
class FishTableView;
class SecondFishTableView;
template<class Variant>
using TableViewClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, FishTableView, SecondFishTableView>;

template<class Variant>
class FishTableViewOf : public KolviEngine::UserBehaviour
{
public:
    static constexpr size_t kSeats = 6;
    static constexpr const char* kNoCoinsTip = "Not enough coins for this cannon";
    static constexpr float kTipSeconds = 3;
    // A notice scrolls this far past its own width, at this many units a second.
    static constexpr float kNoticeLead = 450;
    static constexpr float kNoticeSpeed = 50;
    // Notices from the server wait at most this many deep; later ones are dropped.
    static constexpr size_t kMostWaitingNotices = 32;
    // A big win's popup waits this long after the last one.
    static constexpr float kBigWinSeconds = 3;
    // The reward of a fish without a catch effect waits while the fish dies.
    static constexpr float kRewardDelay = 2;
    static constexpr float kScoreDelay = 1;
    static constexpr const char* kRewardClip = "catch_reward";
    static constexpr float kRewardClipVolume = 0.8f;
    // No score popup starts while this many are up.
    static constexpr int32_t kMostPopups = 3;
    // The score popup's rise at each reward level.
    static constexpr std::array<int32_t, 4> levelTable = {40, 60, 80, 100};

    static inline FishTableViewOf* Current = nullptr;

    FishTableViewOf();
    void Start();
    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnToggleObject(const ToggleObjectEvent& event);
    void ToggleLock();
    // Lock mode ends equal to the flag (first variant).
    void SetLock(bool on);
    void HideLockHint();
    void ToggleSpeed();
    void ToggleAutoFire();
    // Every refusal without auto fire; in auto fire once in every four seconds of shots.
    void ShowNoCoinsTip();
    // The settlement panel (made on first use) with the own catches; its own leave button leaves.
    void ShowCatchCounts();
    // Each slider takes its current volume when it is set.
    void ShowSettings();
    void HideSettings();
    static void OnEffectVolume(float volume);
    static void OnMusicVolume(float volume);
    void ShowHelp();
    void HideHelp();
    // Only while the server's table mode is 1.
    void ShowExitHint();
    void OnNotice(const NoticeEvent& event);
    // The first waiting notice across the bar, unless one scrolls already.
    void ShowNextNotice();
    void OnNoticeDone();
    // The line a notice shows: its table number (from 1), its text, its name and its amount.
    static std::u16string NoticeText(const NoticeRecord& record);
    // The big-win pacing.
    void Update();
    // The coins won in cannon levels of the last shot: 0 to 3, or -1 for a win of ten levels or less.
    static int32_t GetCoinLevel(int32_t coins);
    // `big` (a fish with a catch effect) only counts in the first variant.
    void StartCatchReward(SeatClassOf<Variant>* seat, int64_t won, int64_t digitCoins, int32_t viewChair, int64_t newCoins,
                          bool big, float x, float y, float z);
    sr::Enumerator CatchReward(sr::Ref<SeatClassOf<Variant>> seat, int64_t won, int64_t digitCoins, int32_t viewChair,
                               int64_t newCoins, int32_t changesAtCatch, bool big, KolviEngine::Vector3 at);
    // Shows the catch's count unless the seat showed a newer one since the catch (a shot's own
    // stake or echo, a later catch): the catch's count would then be stale.
    static sr::Enumerator DelayedScore(sr::Ref<SeatClassOf<Variant>> seat, int64_t newCoins, int32_t changesAtCatch);

    // The seat at the view chair; none outside the seats.
    SeatClassOf<Variant>* SeatAt(int32_t viewChair)
    {
        return viewChair >= 0 && size_t(viewChair) < kSeats ? seats[size_t(viewChair)].Get() : nullptr;
    }

    sr::Ref<KolviEngine::Camera> tableCamera;
    // Always kSeats long.
    sr::Vector<sr::Ref<SeatClassOf<Variant>>> seats = sr::Vector<sr::Ref<SeatClassOf<Variant>>>(kSeats);
    sr::Ref<KolviEngine::Component> flagObject;
    sr::Ref<KolviEngine::GameObject> lockOnObject;
    sr::Ref<KolviEngine::GameObject> lockObject2;
    sr::Ref<KolviEngine::GameObject> lockHint;
    bool lockOn = false;
    bool fastFire = false;
    sr::Ref<KolviEngine::GameObject> fastObject1;
    sr::Ref<KolviEngine::GameObject> fastObject2;
    bool autoFire = false;
    sr::Ref<KolviEngine::GameObject> autoObject1;
    sr::Ref<KolviEngine::GameObject> autoObject2;
    int32_t noCoinsTipCounter = 10;
    sr::Ref<KolviEngine::GameObject> settingsPanel;
    sr::Ref<KolviEngine::UI::Slider> effectSlider;
    sr::Ref<KolviEngine::UI::Slider> musicSlider;
    sr::Ref<KolviEngine::GameObject> helpObject;
    sr::Ref<KolviEngine::GameObject> exitHint;
    // Its children hold the notice's text and the position tween that scrolls it.
    sr::Ref<KolviEngine::Component> noticeBar;
    bool noticeShowing = false;
    // First in, first out.
    std::deque<NoticeRecord> notices;
    // The catch digits' layer and their images of 0 to 9.
    sr::Ref<KolviEngine::Transform> digitsLayer;
    sr::Ref<sr::List<sr::Ref<KolviEngine::Sprite>>> digitSprites = sr::New<sr::List<sr::Ref<KolviEngine::Sprite>>>();
    bool bigWinReady = false;
    // Grows on while a big win is ready; the re-arm resets it.
    float bigWinTimer = 0;

protected:
    sr::Ref<GameCore::EventCallback> m_OnToggleObject;
    sr::Ref<GameCore::EventCallback> m_OnNotice;
};

class FishTableView final : public FishTableViewOf<FirstVariant>
{
    KV_CLASS(FishTableView, KolviEngine::UserBehaviour)
};

class SecondFishTableView final : public FishTableViewOf<SecondVariant>
{
    KV_CLASS(SecondFishTableView, KolviEngine::UserBehaviour)
};
} // namespace Fishing
