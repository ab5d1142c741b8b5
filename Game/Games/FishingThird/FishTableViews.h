#pragma once
// The third fishing table's views and the values they share: the table data (chair counts, the
// server's seat gold and pending wins, the shot counters), the seat views (gold, name, bet multiple
// and its limits), the seat cannons (style, power mode, bullet kind, their turn), the table view
// (mode, own cannon), the stage (background scene), the fish manager (per-kind tables) and the
// table panel (its camera). Main thread only.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "Game/Games/FishingThird/Fish.h"
#include "Game/Games/FishingThird/FishRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "ScriptAPI/ScriptTypes.h"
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

    // Whether the chair indexes the per-seat entries; one error line naming the source otherwise.
    static bool IsSeat(int32_t chair, std::string_view what);
    // Back to the values of a table that has just opened (the chair counts stay).
    void ResetPlay();

private:
    friend class GamePlatform::Singleton<FishGameData>;
    FishGameData() = default;
};

class Cannon;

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

    void Start();
    void OnDestroy();
    int32_t Multiple() const { return multiple; }
    void SetMultiple(int32_t value);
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

class FishTableView
{
public:
    static inline FishTableView* Instance = nullptr;
    int32_t Mode = 0;
    sr::Ref<Cannon> OwnCannon;
};

class FishStage : public KolviEngine::UserBehaviour
{
    KV_CLASS(FishStage, KolviEngine::UserBehaviour)
public:
    static inline FishStage* Instance = nullptr;
    static inline int32_t CurrentScene = 0;

    void Awake() { Instance = this; }
    void OnDestroy();

    sr::Ref<KolviEngine::Transform> fishLayer;
    sr::Ref<KolviEngine::Transform> effectLayer;
    sr::Ref<KolviEngine::Transform> backgroundParent;
};

class FishManager
{
public:
    static inline std::array<int32_t, kFishKindCount> SpeedTable{};
    static inline std::array<int32_t, kFishKindCount> OddsTable{};

    static FishManager& Instance();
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
    sr::Vector<sr::Ref<Fish>> m_Fish;
};

class FishTablePanel
{
public:
    static inline FishTablePanel* Instance = nullptr;
    sr::Ref<KolviEngine::Camera> Camera;
};
} // namespace FishingThird
