/*
 * Turns shots into bullets, for the player's own cannon and for the cannons of others. Create ties
 * a cannon to its seat and, on the own player's chair, marks it as own and starts the repeating
 * lock tracking. Fire is the entry for a shot: a locked record goes to FireLocked, another record
 * is replayed at once, and an own shot passes the coin check before Shoot makes the bullet and
 * sends the request. The fields mode and kind carry state between these calls: mode picks the
 * animation, kind picks the bullet of an own or locked shot. Levels change both, boosts change
 * only the kind.
 */
#include "Game/Games/Fishing/FishCannon.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Fishing/FishBullet.h"
#include "Game/Games/Fishing/FishConfig.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/FishMath.h"
#include "Game/Games/Fishing/FishPlayerController.h"
#include "Game/Games/Fishing/FishTableView.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/Fishing/PrefabFactory.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace Fishing
{
using KolviEngine::Vector3;

namespace
{
// These are the reference axes handed to SignedAngle. Down and left are up and right after half a
// turn, for seats whose shots are mirrored.
constexpr Vector3 kUp{0, 1, 0};
constexpr Vector3 kRight{1, 0, 0};
constexpr Vector3 kDown{0, -1, 0};
constexpr Vector3 kLeft{-1, 0, 0};
} // namespace

template<class Variant>
int32_t FishCannonOf<Variant>::KindForCount(int32_t count)
{
    // The unsigned cast lets 0 and 1 through and keeps negatives out: -1 becomes 4294967295,
    // misses every case below and ends as kind 0.
    if (uint32_t(count) < 2)
        return 1;
    switch (count)
    {
    case 2:
    case 3: return 3;
    case 4:
    case 5: return 5;
    case 6:
    case 7: return 7;
    default: return 0;
    }
}

template<class Variant>
bool FishCannonOf<Variant>::IsMirrored(int32_t chair)
{
    // The server chair is first turned into a view chair, since the side of the table depends on
    // who is looking. While halfChairs still has its initial -1, no view chair from 0 up counts as
    // mirrored.
    return FishPlayerControllerOf<Variant>::ViewChairOf(chair) < FishConfig<Variant>::Instance().halfChairs;
}

template<class Variant>
sr::Ref<typename FishCannonOf<Variant>::Self> FishCannonOf<Variant>::Create(int32_t prefabKind, SeatType* seat)
{
    if (!KolviEngine::Object::IsTruthy(seat))
        return nullptr;
    const std::string name = kPrefabPrefix + std::to_string(prefabKind);
    const sr::Ref<KolviEngine::GameObject> object = PrefabFactory::Instance().Instantiate(name, seat->CannonMount.Get());
    if (!object)
        return nullptr;
    object->SetActive(true);
    const sr::Ref<Self> cannon = object->template GetComponent<Self>();
    if (!cannon)
    {
        GameCore::LogWithStack("The prefab " + name + " has no cannon", Variant::kName);
        return nullptr;
    }
    cannon->seat = sr::Ref<SeatType>(seat);
    seat->Cannon = cannon;
    // Without this child the animator fields stay as the prefab has them; the animation methods
    // return early when animatorObject is missing.
    if (const sr::Ref<KolviEngine::Transform> child = object->get_transform()->Find(NameText(kAnimatorChild)))
    {
        cannon->animatorObject = child->get_gameObject();
        cannon->animator = child->template GetComponent<KolviEngine::Animator>();
    }
    // Ownership is decided by chair: the seat's chair must equal the own player's. Only then is
    // the cannon handed to the player controller and the tracking started.
    cannon->isOwn = false;
    const sr::Ref<GameCore::IUserInfo> me = ControllerOf<Variant>::Instance()->GetMyPlayer();
    if (me && seat->Chair == int32_t(me->get_ChairId()))
    {
        if (FishPlayerControllerOf<Variant>* player = FishPlayerControllerOf<Variant>::Current)
            player->OwnCannon = cannon;
        cannon->isOwn = true;
        cannon->StartLockTracking();
    }
    cannon->get_transform()->set_localEulerAngles({0, 0, IsMirrored(seat->Chair) ? 180.0f : 0.0f});
    return cannon;
}

template<class Variant>
void FishCannonOf<Variant>::StartLockTracking()
{
    // The first call comes after one second, then ten a second. The method is looked up by name,
    // so its name, kLockTrackingMethod and the KV_M entry below must change together.
    InvokeRepeating(NameText(kLockTrackingMethod), 1.0f, 0.1f);
}

template<class Variant>
void FishCannonOf<Variant>::UpdateLockTracking()
{
    if (isOwn && HasLiveLock())
    {
        const Vector3 position = get_transform()->get_position();
        Vector3 aim = lockTarget->AimPoint();
        // The fish may lie at another depth; taking the cannon's z keeps both the angle and the
        // distance in the table's plane.
        aim.z = position.z;
        get_transform()->set_localEulerAngles(
            {0, 0, FishMath<Variant>::Instance().SignedAngle(Vector3::Normalize(aim - position), kUp, kRight)});
        if (lockLine)
        {
            lockLine->get_gameObject()->SetActive(true);
            const float dx = aim.x - position.x, dy = aim.y - position.y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // The fill is the distance as a share of the line's full length, 18 units in the first
            // variant and 16 in the second: 9 units and 8 units both fill half.
            lockLine->set_fillAmount(std::is_same_v<Variant, FirstVariant> ? distance / 18.0f : distance * 0.0625f);
        }
        return;
    }
    // Reached when the lock is gone or its fish is no longer alive, so the line disappears at the
    // next tick.
    if (lockLine)
        lockLine->get_gameObject()->SetActive(false);
}

template<class Variant>
typename FishCannonOf<Variant>::SeatType* FishCannonOf<Variant>::OwnSeat()
{
    FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current;
    if (!view)
        return nullptr;
    const sr::Ref<ControllerOf<Variant>> game = ControllerOf<Variant>::Instance();
    const sr::Ref<GameCore::IUserInfo> me = game->GetMyPlayer();
    // SeatAt is asked with a view chair, so the own server chair has to be converted first. A
    // missing view or player gives null, which callers must check.
    return me ? view->SeatAt(FishPlayerControllerOf<Variant>::ViewChairOf(int32_t(me->get_ChairId()))) : nullptr;
}

template<class Variant>
void FishCannonOf<Variant>::TurnTo(float angle, int32_t chair)
{
    get_transform()->set_localEulerAngles(IsMirrored(chair) ? Vector3{180, 0, -angle} : Vector3{0, 0, angle});
}

template<class Variant>
void FishCannonOf<Variant>::PlayFireSound()
{
    // Exists is asked first so that a shot without a sound manager is simply silent.
    if (GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayEffect(fireClip.Get(), false,
                                                                                                   kFireVolume);
}

template<class Variant>
void FishCannonOf<Variant>::Fire(const FireRecord* record, Vector3 direction)
{
    // Locked records carry an angle that needs its own conversion, so they leave before anything
    // below touches the seat or the lock.
    if (record && record->Locked)
    {
        FireLocked(*record, direction);
        return;
    }
    if (!KolviEngine::Object::IsTruthy(seat.Get()))
        return;
    FishManager<Variant>& registry = FishManager<Variant>::Instance();
    const FishMath<Variant>& math = FishMath<Variant>::Instance();
    aimDirection = Vector3::Normalize(direction);
    float angle = math.SignedAngle(aimDirection, kUp, kRight);
    const Vector3 position = get_transform()->get_position();
    if (record)
    {
        // The record replaces the cannon's lock even when the fish is not found. The lock is then
        // empty and the record's own angle is used instead.
        lockTarget = sr::Ref<FishType>(registry.FindById(record->LockedFishId));
        if (HasLiveLock())
        {
            seat->ShowLockTarget(lockTarget->kind, lockTarget->subKind);
            Vector3 aim = lockTarget->AimPoint();
            // Flattened to the cannon's depth, as in the tracking, so that the angle is measured
            // in the plane.
            aim.z = position.z;
            const Vector3 toFish = Vector3::Normalize(aim - position);
            // A mirrored cannon rests pointing down, so its angle is measured from down and left;
            // TurnTo and the bullet's Create then apply the mirrored formula to it.
            angle = FishPlayerControllerOf<Variant>::ViewChairOf(seat->Chair) < FishConfig<Variant>::Instance().halfChairs
                        ? math.SignedAngle(toFish, kDown, kLeft)
                        : math.SignedAngle(toFish, kUp, kRight);
        }
        else
            angle = WireAngleToDegrees(record->Angle);
        // The bullet's kind comes from the record's count and is held in a local, so the SetMode
        // below changes only the cannon's kind. A count of 4 at the top level flies as kind 5,
        // while the second variant's cannon ends at kind 7.
        const int32_t prefabKind = KindForCount(record->BulletCount);
        if constexpr (!std::is_same_v<Variant, FirstVariant>)
            kind = prefabKind;
        const int32_t newMode = SeatType::IsTopLevel(record->Level) ? 1 : 0;
        seat->SetLevel(record->Level);
        PlayModeAnimation(newMode);
        // The mode has to be set before the fire animation, which picks its state from it.
        SetMode(newMode);
        PlayFireAnimation();
        PlayFireSound();
        BulletClassOf<Variant>::Create(static_cast<Self*>(this), prefabKind, record->BulletId, prefabKind, angle);
    }
    // In lock mode a shot without a living target is dropped here, before any coins are checked or
    // a bullet is made.
    if (!record && registry.lockEnabled)
    {
        // A shot in lock mode goes at the locked fish; the lock tracking turns the cannon.
        if (!HasLiveLock())
            return;
        Vector3 aim = lockTarget->AimPoint();
        aim.z = position.z;
        aimDirection = Vector3::Normalize(aim - position);
        angle = math.SignedAngle(aimDirection, kUp, kRight);
    }
    else
        TurnTo(angle, seat->Chair);
    // A replay on another player's cannon ends here, with the cannon already turned. The rest
    // checks and spends the own player's coins.
    if (!isOwn)
        return;
    SeatType* own = OwnSeat();
    // Without an own seat the balance counts as 0, so any positive level ends in the tip instead
    // of a shot.
    const int64_t coins = own ? own->LabelCoins() : 0;
    // A balance equal to the level is enough: 100 coins at level 100 fire and leave 0.
    if (coins < seat->Level)
    {
        if (FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current)
            view->ShowNoCoinsTip();
        return;
    }
    if constexpr (std::is_same_v<Variant, FirstVariant>)
        StartCoroutine(ShootLater(angle));
    else
        Shoot(angle, coins);
}

// Yields once with a zero wait, so the bullet is made when the engine resumes the coroutine and
// not inside Fire. The coins are read before the wait, and Shoot takes the stake off that figure.
template<class Variant>
sr::Enumerator FishCannonOf<Variant>::ShootLater(float angle)
{
    SeatType* own = OwnSeat();
    const int64_t coins = own ? own->LabelCoins() : 0;
    co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    Shoot(angle, coins);
}

template<class Variant>
void FishCannonOf<Variant>::Shoot(float angle, int64_t coins)
{
    PlayFireAnimation();
    PlayFireSound();
    FishConfig<Variant>& config = FishConfig<Variant>::Instance();
    // Counted up before use, so the id follows the last bullet known here: after a replayed bullet
    // 40 the own shot is 41. The request carries the same id as the bullet on screen.
    ++config.bulletCounter;
    const int32_t bulletId = config.bulletCounter;
    BulletClassOf<Variant>::Create(static_cast<Self*>(this), kind, bulletId, kind, angle);
    // Checked after the bullet is made but before the request, because the stake and the level
    // both come from the seat.
    if (!isOwn || !KolviEngine::Object::IsTruthy(seat.Get()))
        return;
    // A fish id of 0 in the request stands for no live lock.
    const ShotRequest request{kind, DegreesToWireAngle(angle), seat->Level, HasLiveLock() ? lockTarget->id : 0, bulletId, 0};
    config.lastStake = seat->Level;
    ControllerOf<Variant>::Instance()->SendShot(request);
    // Only the shown balance changes here: 1000 coins at level 100 become 900.
    if (SeatType* own = OwnSeat())
        own->SetCoins(coins - seat->Level);
}

template<class Variant>
void FishCannonOf<Variant>::FireLocked(const FireRecord& record, Vector3 direction)
{
    aimDirection = Vector3::Normalize(direction);
    const int32_t newMode = SeatType::IsTopLevel(record.Level) ? 1 : 0;
    PlayModeAnimation(newMode);
    // SetMode must come before the bullet, whose prefab follows the cannon's kind: kind 1 with a
    // top level record becomes 3 and loads the third bullet prefab.
    SetMode(newMode);
    PlayFireAnimation();
    PlayFireSound();
    const float angle = WireAngleToDegrees(record.Angle);
    const bool firstHalf = ControllerOf<Variant>::Instance()->IsMyChairInFirstHalf();
    // A cannon without a seat is treated as chair 0, since the locked path does not require one.
    const int32_t chair = KolviEngine::Object::IsTruthy(seat.Get()) ? seat->Chair : 0;
    const int32_t viewChair = FishPlayerControllerOf<Variant>::ViewChairOf(chair);
    // The record's angle is in the server's frame: the seats the view turns fly it half a turn on.
    const bool below = viewChair < FishConfig<Variant>::Instance().halfChairs;
    // Equal flags keep the angle, different ones add 180: a record of 30 degrees flies at 30 or at
    // 210.
    const float bulletAngle = firstHalf == below ? angle : angle + 180.0f;
    BulletClassOf<Variant>::Create(static_cast<Self*>(this), kind, record.BulletId, record.BulletCount, bulletAngle);
    get_transform()->set_localEulerAngles(firstHalf ? Vector3{180, 0, -angle} : Vector3{0, 0, angle});
    if (FishTableViewOf<Variant>* view = FishTableViewOf<Variant>::Current)
        if (SeatType* shown = view->SeatAt(viewChair))
            shown->SetLevel(record.Level);
}

template<class Variant>
void FishCannonOf<Variant>::PlayModeAnimation(int32_t newMode)
{
    // Modes other than 0 and 1 are refused because newMode indexes the two-entry table of idle
    // states.
    if ((newMode != 0 && newMode != 1) || !KolviEngine::Object::IsTruthy(animatorObject.Get()))
        return;
    if (!animatorObject->get_activeSelf())
        animatorObject->SetActive(true);
    if (animator)
        animator->Play(NameText(kIdleStates[newMode]));
}

// Swaps the boosted kinds with the level, 5 up to 7 and 7 down to 5, and otherwise picks 3 or 1.
// An unknown mode is still stored, and PlayFireAnimation then does nothing.
template<class Variant>
void FishCannonOf<Variant>::SetMode(int32_t newMode)
{
    mode = newMode;
    if (newMode == 0)
        kind = kind == 7 ? 5 : 1;
    else if (newMode == 1)
        kind = kind == 5 ? 7 : 3;
}

template<class Variant>
void FishCannonOf<Variant>::PlayFireAnimation()
{
    // The stored mode indexes kFireStates, so a value outside 0 and 1 has to stop here.
    if ((mode != 0 && mode != 1) || !KolviEngine::Object::IsTruthy(animatorObject.Get()))
        return;
    // Restarting the object restarts the animation.
    if (animatorObject->get_activeSelf())
        animatorObject->SetActive(false);
    animatorObject->SetActive(true);
    if (animator)
        animator->Play(NameText(kFireStates[mode]));
}

template<class Variant>
void FishCannonOf<Variant>::BoostOn()
{
    GameCore::Log("Cannon boost on", Variant::kName);
    if (KolviEngine::Object::IsTruthy(seat.Get()))
        seat->SetMarkerVisible(true);
    boosted = true;
    // The usual steps are 1 to 5 and 3 to 7. Kinds 5 and 7 map to themselves, so boosting them
    // again changes nothing, and a value outside 0 to 7 becomes 0.
    switch (kind)
    {
    case 0: kind = 1; break;
    case 1: kind = 5; break;
    case 2: kind = 3; break;
    case 3: kind = 7; break;
    case 4:
    case 5: kind = 5; break;
    case 6:
    case 7: kind = 7; break;
    default: kind = 0; break;
    }
}

template<class Variant>
void FishCannonOf<Variant>::BoostOff()
{
    // Ending a boost that never began must leave the kind alone, so a repeated call has no effect.
    if (!boosted)
        return;
    if (KolviEngine::Object::IsTruthy(seat.Get()))
        seat->SetMarkerVisible(false);
    boosted = false;
    // The reverse of the two usual boosts. Other values are read as a bullet count, so 2 ends as 3
    // and 9 as 0.
    if (kind == 5)
        kind = 1;
    else if (kind == 7)
        kind = 3;
    else
        kind = KindForCount(kind);
}

// Both variants are instantiated here because the template's bodies are not in the header.
template class FishCannonOf<FirstVariant>;
template class FishCannonOf<SecondVariant>;

// The fields and the one method registered for both cannon classes. UpdateLockTracking is listed
// because InvokeRepeating calls it by name.
#define KV_CANNON_FIELDS                                                                                               \
    KV_F(animator);                                                                                                    \
    KV_F(muzzle);                                                                                                      \
    KV_F(seat);                                                                                                        \
    KV_F(fireClip);                                                                                                    \
    KV_F(isOwn);                                                                                                       \
    KV_F(lockTarget);                                                                                                  \
    KV_F(mode);                                                                                                        \
    KV_F(lockLine);                                                                                                    \
    KV_F(aimDirection);                                                                                                \
    KV_F(boosted);                                                                                                     \
    KV_F(kind);                                                                                                        \
    KV_F(animatorObject);                                                                                              \
    KV_M(UpdateLockTracking)

KV_REFLECT(FishCannon, "Kolvi.Game.Fishing", "FishCannon", GameCore::kGameAssembly)
{
    KV_CANNON_FIELDS;
}
// Both classes register under the same script name, and the namespace alone tells them apart.
KV_REFLECT(SecondFishCannon, "Kolvi.Game.Fishing2", "FishCannon", GameCore::kGameAssembly)
{
    KV_CANNON_FIELDS;
}
#undef KV_CANNON_FIELDS
} // namespace Fishing
