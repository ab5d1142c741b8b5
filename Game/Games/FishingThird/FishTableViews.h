#pragma once
// The third fishing table's views and the values they share: the table data (chair counts, the
// server's seat gold and pending wins, the shot counters), the seat views (gold, name, bet multiple
// and its limits), the seat cannons (style, power mode, bullet kind, their turn), the table view
// (mode, own cannon), the stage (background scene), the fish manager (per-kind tables) and the
// table panel (its camera). Main thread only.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <functional>
#include <string_view>
#include <vector>

#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Games/Fishing/FrameHitShapes.h"
#include "Game/Games/FishingThird/Fish.h"
#include "Game/Games/FishingThird/FishCatchFeedback.h"
#include "Game/Games/FishingThird/FishRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace FishingThird
{
constexpr int32_t kFishSeatCount = 6;

class FishGameData : public GamePlatform::Singleton<FishGameData>
{
public:
    int32_t ChairCount = 0;
    int32_t HalfChairCount = 0;
    // The server's gold of each seat and the catches still flying to it.
    std::array<int64_t, kFishSeatCount> SeatGold{};
    std::array<int32_t, kFishSeatCount> PendingWins{};
    int32_t BulletSpeed = 10;
    // The own shots' running number and the id of the bullet made last.
    int32_t RunningBulletId = 0;
    int32_t LastBulletId = 0;
    int32_t LastFireMultiple = 0;
    int32_t LastFireKind = 0;
    int32_t LiveLabelCount = 0;
    bool AutoFire = false;
    // Seconds between held or automatic shots: 0.3, or 0.15 with fast fire.
    float FireInterval = 0.3f;

    // Whether the chair indexes the per-seat entries; one error line naming the source otherwise.
    static bool IsSeat(int32_t chair, std::string_view what);
    // Back to the values of a table that has just opened (the chair counts stay).
    void ResetPlay();

private:
    friend class GamePlatform::Singleton<FishGameData>;
    FishGameData() = default;
};

class Cannon;
class Bullet;

// A list of `count` empty references: the slots a scene or a test fills.
template<class T>
sr::Ref<sr::List<sr::Ref<T>>> NullList(int32_t count)
{
    const sr::Ref<sr::List<sr::Ref<T>>> list = sr::New<sr::List<sr::Ref<T>>>(count);
    for (int32_t i = 0; i < count; ++i)
        list->Add(nullptr);
    return list;
}

class FishSeatView : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishSeatView, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kDefaultLargestMultiple = 1000;
    static constexpr int32_t kDefaultMultipleStep = 10;
    static inline int32_t LargestMultiple = kDefaultLargestMultiple;
    // Also the smallest multiple.
    static inline int32_t MultipleStep = kDefaultMultipleStep;
    static inline FishSeatView* LastStarted = nullptr;
    static constexpr const char* kLockIconName = "LockIcon";
    static constexpr const char* kOwnSeatMarkName = "OwnSeat";
    static constexpr const char* kIconHolderName = "IconHolder";
    static constexpr const char* kGroupChildName = "Body";
    static constexpr const char* kCheckLockMethod = "CheckLockIcon";
    static constexpr const char* kCoinTargetName = "CoinTarget";

    void Start();
    void OnDestroy();
    int32_t Multiple() const { return multiple; }
    void SetMultiple(int32_t value);
    // The locked fish's look in the lock icon until the cannon's lock is gone.
    void ShowLockIcon(int32_t fishKind, int32_t fishSubKind);
    void CheckLockIcon();
    void RefreshMultiple() { SetMultiple(MultipleStep); }
    void SetScore(int64_t gold);
    void SetName(int32_t seatChair);
    void ShowPowerIndicator(bool on);
    // A shot of the seat as the server broadcast it, and a catch's gold landing on it: while
    // catches are still flying to the seat it counts locally, after the last one it takes the
    // server's total.
    void SpendShot(int32_t cost);
    void AddWin(int32_t amount);
    static bool IsLargestMultiple(int32_t value) { return value == LargestMultiple; }
    void ApplyStyle(int32_t value);
    // One step up, past the largest back to the smallest; and down, below the smallest to the largest.
    void MultipleUp();
    void MultipleDown();
    bool CanAfford() const { return score >= multiple; }
    void ShowSeatChild();
    // At the screen's bottom-left corner through the panel camera, nudged in by (2, 0.2).
    void PlaceAtCorner();

    sr::Ref<Cannon> cannon;
    sr::Ref<KolviEngine::UI::Text> scoreText;
    sr::Ref<KolviEngine::UI::Text> nameText;
    int32_t chair = 0;
    int32_t multiple = kDefaultMultipleStep;
    sr::Ref<KolviEngine::UI::Text> multipleText;
    sr::Ref<KolviEngine::Transform> lockIcon;
    sr::Ref<KolviEngine::Component> powerIndicator;
    int64_t score = 0;

private:
    // Shows the local count while catches are pending, else the server's gold.
    void SettleScore();
};

class Cannon : public KolviEngine::UserBehaviour
{
    KV_CLASS(Cannon, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kBarrelName = "Barrel";
    static constexpr const char* kIdleStates[2] = {"Idle0", "Idle1"};
    static constexpr const char* kFireStates[2] = {"Fire0", "Fire1"};

    // 0 or 1 to 1, 2 or 3 to 3, 4 or 5 to 5, 6 or 7 to 7; anything else is left as `current`.
    static int32_t OddKind(int32_t value, int32_t current);
    // Whether the chair's seat sits in the other half of the table from the own chair: its
    // objects are drawn turned.
    static bool IsFarSide(int32_t seatChair);
    // The local Euler angles of an object turned `angle` degrees about z, for a near or far seat.
    static KolviEngine::Vector3 TurnAngles(bool far, float angle);

    static constexpr const char* kFollowMethod = "FollowLockTarget";
    static constexpr const char* kPrefabPrefix = "cannon";
    static constexpr float kFireVolume = 0.3f;
    // A lock line of this flat length is full.
    static constexpr float kLockLineLength = 15;

    // The cannon of the prefab number on the seat; the own cannon when the seat is the own
    // player's. None without its prefab (one line).
    static sr::Ref<Cannon> Create(int32_t prefabNumber, FishSeatView* seatView);
    // Whether this cannon's seat is drawn turned.
    bool IsFarSeat() const;
    // A local shot (no record) towards the direction, or another seat's shot as the server
    // broadcast it. The own cannon fires only when the own gold covers the seat's multiple.
    void Fire(const FishRecord33* shot, const KolviEngine::Vector3& towards);
    // A broadcast shot with its mirrored flag: drawn from the other side of the table.
    void FireMirrored(const FishRecord33& shot, const KolviEngine::Vector3& towards);
    // The own cannon keeps turned to its locked fish and shows the line to it.
    void FollowLockTarget();
    void SetStyle(int32_t value);
    void SetKind(int32_t value) { kind = OddKind(value, kind); }
    void ShowStyle(int32_t value);
    void PlayFireAnimation();
    void EnterPowerMode();
    void ExitPowerMode();

    sr::Ref<KolviEngine::Animator> animator;
    // The barrel child the animator plays on.
    sr::Ref<KolviEngine::GameObject> barrel;
    sr::Ref<KolviEngine::Transform> muzzle;
    sr::Ref<FishSeatView> seat;
    sr::Ref<KolviEngine::AudioClip> fireSound;
    bool isOwn = false;
    int32_t style = 0;
    sr::Ref<KolviEngine::UI::Image> lockLine;
    KolviEngine::Vector3 aim{};
    bool PowerMode = false;
    int32_t kind = 1;
    sr::Ref<Fish> lockTarget;
};

// The behaviour at the table scene's root: it wakes, opens the table when it starts, fires
// automatically every frame and tears the table down when it goes.
class FishTableView : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishTableView, KolviEngine::UserBehaviour)
public:
    static inline FishTableView* Instance = nullptr;
    int32_t Mode = 0;
    sr::Ref<Cannon> OwnCannon;
    // Seconds since the last automatic shot.
    float AutoFireTimer = 0;

    // The two interface prefabs the table opens with.
    static constexpr const char* kInterfacePrefabs[2] = {"tableui", "tablemenu"};

    void Awake() { Wake(); }
    // Opens the table with its interface under this object's parent.
    void Start();
    void Update();
    void OnDestroy();
    // The table scene wakes: this is the instance and the controller's table starts afresh.
    void Wake();
    // The table opens: no pending wins, the controller enters the table, the interface prefabs
    // come under `interfaceParent`, the fire input waits for the own seat, the manager, tide
    // director and view listen, the taken chairs' seats show and the screen stays awake. Without
    // a controller nothing opens (one line).
    void Open(KolviEngine::Transform* interfaceParent);
    // A seat's shot: the server's broadcast (its gold and cost; the own one fires no second
    // bullet), or without a record a local shot at the pointer. A chair outside the six seats
    // is dropped with one line.
    void Fire(int32_t chair, const FishRecord33* shot);
    // The automatic fire of a frame: only while it is on and fish swim.
    void AutoFireStep(float seconds);

    // A user sitting down or standing up at the own table, and the seats' broadcast shots.
    void AddListeners();
    void RemoveListeners();
    void OnUserSat(int32_t userId, int32_t tableId, int32_t chair);
    void OnUserLeft(int32_t tableId, int32_t chair);
    // The chair's seat view comes up with the player's gold, name and a new cannon; a shown seat
    // or an empty chair stays as it is.
    void ShowSeat(int32_t chair);
    // The seat view goes with its cannon; losing the own cannon leaves the table.
    void HideSeat(int32_t viewIndex);
    // No listeners and no fish, then away from the table.
    void Teardown();
    void Leave();

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    // Made once, so the bus removes the very callbacks it was given; three long.
    sr::Vector<sr::Ref<GameCore::EventCallback>> m_Listeners = sr::Vector<sr::Ref<GameCore::EventCallback>>(3);
};

class FishStage : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishStage, KolviEngine::UserBehaviour)
public:
    static inline FishStage* Instance = nullptr;
    // -1 until the table scene (or a tide) names it.
    static inline int32_t CurrentScene = -1;
    static constexpr const char* kBackgroundPrefix = "background";
    static constexpr const char* kPollMethod = "PollScene";
    // Polls, a tenth of a second apart, before the first background is taken.
    static constexpr int32_t kPollLimit = 50;

    // Starts the wait for the table scene's background.
    void Awake();
    void OnDestroy();
    // One wait step: at the known scene index (or 0 after 50 steps) the background comes in.
    void PollScene();
    // The background of the index under the background parent: its prefab numbered index + 1,
    // the first one when the table has none of that number (one line).
    sr::Ref<KolviEngine::Transform> LoadBackground(int32_t index);
    static constexpr const char* kChangeChildName = "Change";
    // The tide's scene change: the index's background comes in over a blink, then the old one
    // goes, every fish is cleared and `done` runs.
    void ShowTideScene(int32_t index, std::function<void()> done);
    void OnSceneChangeDone();

    sr::Ref<KolviEngine::Transform> fishLayer;
    sr::Ref<KolviEngine::Transform> effectLayer;
    sr::Ref<KolviEngine::Transform> backgroundParent;
    sr::Vector<sr::Ref<KolviEngine::AudioClip>> sceneMusic;
    int32_t tickCount = 0;
    sr::Ref<KolviEngine::Transform> currentBackground;
    // The scene whose music was started last; -1 before any.
    int32_t musicScene = -1;
    sr::Ref<KolviEngine::Transform> incomingBackground;

private:
    std::function<void()> m_PendingDone;
    void PlaySceneMusic(int32_t index);
};

class FishManager
{
public:
    static inline std::array<int32_t, kFishKindCount> SpeedTable{};
    static inline std::array<int32_t, kFishKindCount> OddsTable{};

    static constexpr float kBulletHalfSize = 0.3f;
    static constexpr float kRoundHitRadius = 2;
    static constexpr float kOnScreenMargin = 50;
    static constexpr const char* kLongHitNames[2] = {"HitFront", "HitBack"};
    // The catches that shake the camera strongly, and those that play a voice of their kind.
    static constexpr int32_t kShakeKinds[16] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    static constexpr int32_t kSoundKinds[8] = {8, 9, 10, 11, 12, 13, 14, 15};
    static constexpr int32_t kBigCatchKind = 26;
    static constexpr const char* kBigCatchSound = "bigcatch";
    static constexpr const char* kVoicePrefix = "voice";
    static constexpr float kVoiceVolume = 0.8f;
    static bool IsShakeKind(int32_t kind);
    static bool IsSoundKind(int32_t kind);
    // The camera shake of a catch: `cycles` 5 for a multi catch, 10 for a shake kind.
    static void ShakeCamera(int32_t cycles);
    static constexpr int32_t kBurstLimit = 250;
    static constexpr int32_t kMultiCatchLimit = 200;

    static FishManager& Instance();
    // The six table events the manager acts on (spawn list, catch, bomb, multi catch, burst,
    // unfreeze), as scene listeners of the bus; removing them without a bus does nothing.
    void AddListeners();
    void RemoveListeners();
    // The table's teardown: no fish, no running win, no listeners, no catch counts.
    void Reset();
    // Within 50 pixels of the screen through the panel camera, the bounds included.
    static bool IsOnScreen(KolviEngine::Transform* transform);
    // Where a fish is hit: round kinds 26 to 29 within 2 of the aim point, long kinds 16 to 21 and
    // 25 in any of three boxes a third as wide (about the aim point and the two long-hit points),
    // the others in the body sprite's box; none without a sprite.
    // The fish's shape as it stands; `sources` gets the transforms it was read from.
    static Fishing::FishHitShape ReadHitShape(Fish& fish, float minimumHalf, Fishing::HitShapeSources* sources = nullptr);
    // Whether the point is on the fish's shape as it stands.
    static bool HitTest(Fish& fish, const KolviEngine::Vector3& point, float minimumHalf);
    // The bullet's locked fish when it is live, else the first fish of the list it hits: the
    // bullet is gone and the hit reported.
    static bool HitTestBullet(Bullet& bullet);
    bool BulletHit(Fish* fish, Bullet& bullet);
    // A hit's end: the bullet goes and the fish takes the hit.
    void TakeHit(Fish& fish, Bullet& bullet);
    void SetLockTarget(Fish* fish);
    // The fish of the smallest world z; the earlier one among equals.
    static Fish* NearestFish(std::vector<Fish*>& fish);
    // The fish under a touch becomes the own cannon's lock; false with lock-on off or no fish there.
    bool LockOnAt(FishSeatView* seatView, float x, float y);
    // The ids of the on-screen fish of the kind (-1: every kind), in list order.
    std::vector<int32_t> OnScreenIds(int32_t kindFilter) const;
    // The design point seen from the other side of the table.
    static std::pair<float, float> MirrorPoint(float x, float y) { return {1400 - x, 900 - y}; }
    // The server's messages; bad chairs, kinds and counts are bounded with one line each.
    void OnSpawnList(const std::vector<FishSpawnRecord>& records);
    void OnBurst(const FishGroup250& burst);
    void OnCatch(const FishRecord27& record);
    void OnMultiCatch(const FishPairList200& record);
    void OnBombCaught(const FishRecord15& record);
    // A catch's gold, counters and the fish's death; a null fish does nothing.
    void CatchFish(Fish* fish, int32_t chair, int64_t score, int64_t seatTotal);

    bool lockEnabled = false;
    KolviEngine::Vector3 bombPosition{};
    int32_t bombFishId = 0;
    sr::Ref<KolviEngine::GameObject> burstRoot;
    std::array<int32_t, kFishKindCount> catchCounts{};
    int64_t runningWin = 0;
    // Every live fish in the order they came; a null fish is not added.
    void AddFish(Fish* fish);
    // Also the own cannon's lock when it was on the fish.
    void RemoveFish(Fish* fish);
    sr::Ref<Fish> GetFish(int32_t id) const;
    bool HasFish() const { return !m_Fish.empty(); }
    const sr::Vector<sr::Ref<Fish>>& AllFish() const { return m_Fish; }
    // Releases every fish and empties the list.
    void ClearAll();
    void FreezeAll();
    void UnfreezeAll();
    void RushAll();

private:
    template<class Visit>
    void ForEachListener(Visit visit);
    sr::Vector<sr::Ref<Fish>> m_Fish;
    // The bullet walks' shapes of the fish in `m_Fish`, by place.
    Fishing::FrameHitShapes m_HitShapes;
    // Made once, so the bus removes the very callbacks it was given.
    std::array<sr::Ref<GameCore::EventCallback>, 6> m_Listeners;
};

// The table's interface behaviour. It is the instance from its wake on, so the table view's start
// finds the seat views whichever of the two starts first.
class FishTablePanel : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishTablePanel, KolviEngine::UserBehaviour)
public:
    static inline FishTablePanel* Instance = nullptr;
    static constexpr float kCoinDelay = 2;
    static constexpr float kGoldDelay = 1;
    sr::Ref<KolviEngine::Camera> Camera;
    // The parent of the catch score numbers.
    sr::Ref<KolviEngine::Transform> popupLayer;
    // By view index; six long as made, a written scene's list may be shorter.
    sr::Ref<sr::List<sr::Ref<FishSeatView>>> SeatViews = NullList<FishSeatView>(kFishSeatCount);

    // The scene's buttons that open the catch summary and the room panel; either may be unset.
    sr::Ref<KolviEngine::UI::Button> catchesButton;
    sr::Ref<KolviEngine::UI::Button> roomButton;

    // Binds the two buttons.
    void Awake();
    // The toggles take effect, the listeners come on.
    void Start();
    void Update() { CooldownStep(KolviEngine::Time::get_deltaTime()); }
    void ShowCatchSummary();
    void ShowRoomPanel();
    void OnDestroy();
    // The seat view at the view index; none outside the list.
    FishSeatView* SeatViewAt(int32_t index) const;

    // The seat view of a server chair: turned when the own chair is in the first half.
    static FishSeatView* SeatViewOfChair(int32_t chair);
    static constexpr const char* kShotTip = "Not enough gold for this shot";
    static constexpr float kTipSeconds = 3;
    // The gold tip of a local shot the own gold does not cover, throttled under automatic fire.
    void ShowShotTip();
    ShotTipThrottle tipThrottle;
    // The catch display on the seat view: 2 s after the catch its label (at most one each 3 s and
    // three at once), 1 s later the seat adds the score.
    void ShowCatch(FishSeatView* seatView, int64_t score, int32_t chair, const KolviEngine::Vector3& at);
    // A frame of the label cooldown.
    void CooldownStep(float seconds);
    static constexpr float kLabelCooldown = 3;
    static constexpr int32_t kMostLiveLabels = 2;
    bool labelReady = false;
    float cooldownTimer = 0;

    // Key 9: the switch object shows at 1 and hides otherwise; key 17: a notice.
    void AddListeners();
    void RemoveListeners();
    void OnSwitch(int32_t value);
    // The player's toggles, each with its two marks: lock-on (off also drops the own lock and the
    // hint), fast fire (0.15 s between shots, else 0.3 s) and automatic fire.
    void ToggleLock();
    void ToggleFastFire();
    void ToggleAutoFire();
    void HideLockHint();
    // The sliders' values, kept within 0 to 1 (not a number: 0).
    static float SliderVolume(float value);
    void SetEffectVolume(float value);
    void SetMusicVolume(float value);
    // The server's notices scroll one at a time in arrival order: the line runs left from its
    // start past its own width and 450 more at 50 units a second, then the next one starts.
    static constexpr const char* kNoticeTextName = "Text";
    static constexpr float kNoticeLead = 450;
    static constexpr float kNoticeSpeed = 50;
    // At most this many wait; a notice past them is dropped with one line.
    static constexpr size_t kMostWaitingNotices = 32;
    void OnNotice(const FishTextRecord& record);
    void ShowNextNotice();
    void OnNoticeDone();
    // The line of a notice: the table number (the record's plus one), its text, the player's
    // name and the amount.
    static std::u16string NoticeText(const FishTextRecord& record);
    sr::Ref<KolviEngine::GameObject> noticeObject;
    std::deque<FishTextRecord> noticeQueue;
    bool noticeShowing = false;

    sr::Ref<KolviEngine::GameObject> switchObject;
    sr::Ref<KolviEngine::GameObject> lockHint;
    // Two each.
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> lockMarks = NullList<KolviEngine::GameObject>(2);
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> fastFireMarks = NullList<KolviEngine::GameObject>(2);
    sr::Ref<sr::List<sr::Ref<KolviEngine::GameObject>>> autoFireMarks = NullList<KolviEngine::GameObject>(2);
    bool lockOn = false;
    bool fastFire = false;
    bool autoFire = false;

private:
    sr::Ref<GameCore::EventCallback> m_OnSwitch;
    sr::Ref<GameCore::EventCallback> m_OnNotice;
};
} // namespace FishingThird
