#pragma once
// A seat's cannon: it turns a shot into a bullet. The own cannon checks the seat's coins, makes
// the bullet, sends the shot and takes the stake off the shown coins; another player's replays
// the shot the server reports. It keeps the own cannon on the locked fish and switches the bullet
// kind with the seat's level and with boosts. Kinds: 1 normal, 3 top level, 5 boosted, 7 boosted at
// the top level. Main thread only.
#include <cstdint>
#include <string>
#include <type_traits>

#include "Game/Games/Fishing/CannonSeat.h"
#include "Game/Games/Fishing/Fish.h"
#include "Game/Games/Fishing/FishRecords.h"
#include "Game/Games/Fishing/FishVariants.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"

namespace Fishing
{
template<class Variant>
class FishCannonOf : public KolviEngine::UserBehaviour
{
public:
    using Self = CannonClassOf<Variant>;
    using SeatType = SeatClassOf<Variant>;
    using FishType = FishClassOf<Variant>;
    static constexpr const char* kPrefabPrefix = "cannon";
    static constexpr const char* kAnimatorChild = "Gun";
    static constexpr const char* kIdleStates[2] = {"Idle", "IdleTop"};
    static constexpr const char* kFireStates[2] = {"Fire", "FireTop"};
    static constexpr const char* kLockTrackingMethod = "UpdateLockTracking";
    static constexpr float kFireVolume = 0.3f;

    // The cannon of the prefab kind on the seat's mount; the own cannon when the seat is the own
    // player's. None when its prefab could not be made.
    static sr::Ref<Self> Create(int32_t prefabKind, SeatType* seat);
    // The bullet kind of a shot record's bullet count.
    static int32_t KindForCount(int32_t count);
    // Whether a seat of the server chair sees its shots upside down (a seat at the top).
    static bool IsMirrored(int32_t chair);

    void StartLockTracking();
    void UpdateLockTracking();
    // A shot toward the direction: the own player's (no record) or the server's record of
    // another player's.
    void Fire(const FireRecord* record, KolviEngine::Vector3 direction);
    void FireLocked(const FireRecord& record, KolviEngine::Vector3 direction);
    void PlayModeAnimation(int32_t newMode);
    // Mode 1 is the top level; other modes leave the kind.
    void SetMode(int32_t newMode);
    void PlayFireAnimation();
    void BoostOn();
    // Ends a boost: the boosted kinds 5 and 7 go back to 1 and 3.
    void BoostOff();

    sr::Ref<KolviEngine::Animator> animator;
    sr::Ref<KolviEngine::Transform> muzzle;
    sr::Ref<SeatType> seat;
    sr::Ref<KolviEngine::AudioClip> fireClip;
    bool isOwn = false;
    sr::Ref<FishType> lockTarget;
    int32_t mode = 0;
    sr::Ref<KolviEngine::UI::Image> lockLine;
    KolviEngine::Vector3 aimDirection{};
    bool boosted = false;
    int32_t kind = 1;
    // The animator's object, restarted to restart an animation.
    sr::Ref<KolviEngine::GameObject> animatorObject;

    // The own seat of the table view, by the own view chair.
    static SeatType* OwnSeat();

private:
    sr::Enumerator ShootLater(float angle);
    // The own shot: sound, counter, bullet, the request and the stake off the coins read before.
    void Shoot(float angle, int64_t coins);
    void TurnTo(float angle, int32_t chair);
    void PlayFireSound();
    bool HasLiveLock() const { return lockTarget && lockTarget->IsAlive(); }
};

class FishCannon final : public FishCannonOf<FirstVariant>
{
    KV_CLASS(FishCannon, KolviEngine::UserBehaviour)
};

class SecondFishCannon final : public FishCannonOf<SecondVariant>
{
    KV_CLASS(SecondFishCannon, KolviEngine::UserBehaviour)
};
} // namespace Fishing
