/*
 * Creates fish from prefabs, swims them along sampled curves and takes them off the table. Spawn
 * and SpawnAt fill in identity, tint and members; a path is then started, directly or through a
 * coroutine, and StartCurve builds its tween from the current speed. The path's end and Die both
 * take the fish out of FishManager and destroy it with its members, Die after a wait for the death
 * animation. Speed and kind must therefore be set before a path starts. Freezing and speeding up
 * change the tween's time scale and leave the speed field alone.
 */
#include "Game/Games/Fishing/Fish.h"

#include <cmath>

#include "Game/Core/Common/BezierCurve.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Games/Fishing/FishBackground.h"
#include "Game/Games/Fishing/FishManager.h"
#include "Game/Games/Fishing/GameController.h"
#include "Game/Games/Fishing/PrefabFactory.h"

namespace Fishing
{
using KolviEngine::Vector3;

namespace
{

// Null while no background is current; the copies are then instantiated without a parent.
template<class Variant>
KolviEngine::Transform* FishContainer()
{
    FishBackgroundOf<Variant>* background = FishBackgroundOf<Variant>::Current;
    return background ? background->fishRoot.Get() : nullptr;
}
} // namespace

template<class Variant>
std::string FishOf<Variant>::PrefabName(int32_t kind)
{
    return kPrefabPrefix + std::to_string(kind);
}

template<class Variant>
sr::Ref<typename FishOf<Variant>::Self> FishOf<Variant>::MakeFish(int32_t prefabKind, KolviEngine::Transform* parent)
{
    const sr::Ref<KolviEngine::GameObject> object =
        PrefabFactory::Instance().Instantiate(PrefabName(prefabKind), FishContainer<Variant>());
    if (!object)
        return nullptr;
    const sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    if (!transform)
        return nullptr;
    // The true keeps the world pose while the parent changes, so a member does not jump into its
    // slot by itself; AddMember zeroes its local position afterwards.
    transform->SetParent(parent, true);
    object->SetActive(true);
    sr::Ref<Self> fish = object->template GetComponent<Self>();
    if (!fish)
        GameCore::LogWithStack("The prefab " + PrefabName(prefabKind) + " has no fish", Variant::kName);
    return fish;
}

// A member hangs under a slot of this fish and is carried along by it, so it gets no path of its
// own. The members list is what DestroyWithMembers walks later.
template<class Variant>
sr::Ref<typename FishOf<Variant>::Self> FishOf<Variant>::AddMember(int32_t memberKind, KolviEngine::Transform* slot)
{
    const sr::Ref<Self> member = MakeFish(memberKind, slot);
    if (!member)
        return nullptr;
    member->get_transform()->set_localPosition({0, 0, 0});
    members.push_back(member);
    return member;
}

template<class Variant>
sr::Ref<typename FishOf<Variant>::Self> FishOf<Variant>::Spawn(const FishSpawnRecord& record, const Vector3& p0,
                                                             const Vector3& p1, const Vector3& p2)
{
    const int32_t recordKind = record.Kind;
    const int32_t firstSubKind = record.SubKinds[0];
    const bool group = recordKind == Variant::kGroupKind;
    // Server kinds name prefabs: one outside the variant's is refused before any name is made.
    if (!IsFishKind<Variant>(recordKind) || (group && !IsFishKind<Variant>(firstSubKind)))
    {
        GameCore::LogWithStack("Fish kind " + std::to_string(recordKind) + " (sub-kind " +
                                   std::to_string(firstSubKind) + ") is none of the table's: not spawned",
                               Variant::kName);
        return nullptr;
    }
    // A group has no model of its own and borrows its first sub-kind's. A group record with first
    // sub-kind 3 loads the prefab for 3, while the fish's kind stays the group kind.
    const int32_t prefabKind = group ? firstSubKind : recordKind;
    KolviEngine::Transform* container = FishContainer<Variant>();
    const sr::Ref<Self> fish = MakeFish(prefabKind, container);
    if (!fish)
        return nullptr;
    fish->get_transform()->set_position(p0);
    fish->id = record.FishId;
    fish->kind = recordKind;
    fish->subKind = firstSubKind;
    // Saved before ApplyGroupTint can overwrite catchEffect, because DestroyWithMembers puts this
    // value back.
    fish->savedCatchEffect = fish->catchEffect;
    if constexpr (Variant::kAimsAtLockPoint)
        fish->lockPoint = fish->get_transform()->Find(NameText(kCentreMarker));
    // Reads kind, so it must come after the assignments above.
    fish->ApplyGroupTint();
    // Slots count from 1 and sub-kinds from 0, so SubKinds[0] goes into slot 1. The first missing
    // slot or foreign kind ends the loop, and later entries are not looked at. A member that
    // cannot be made leaves its slot empty and the loop goes on.
    for (int32_t i = 0; i < int32_t(sizeof(record.SubKinds) / sizeof(record.SubKinds[0])); ++i)
    {
        const sr::Ref<KolviEngine::Transform> slot = fish->Slot(i + 1);
        if (!slot)
            break;
        const int32_t memberKind = record.SubKinds[i];
        if (!IsFishKind<Variant>(memberKind))
        {
            GameCore::LogWithStack("Member kind " + std::to_string(memberKind) + " is none of the table's", Variant::kName);
            break;
        }
        const sr::Ref<Self> member = fish->AddMember(memberKind, slot.Get());
        if constexpr (Variant::kTurnsPathMembers)
            if (member)
                member->get_transform()->set_localEulerAngles({0, 0, 0});
    }
    // Must precede MoveAlongCurve below, which works out the tween's duration from the speed once,
    // at its start.
    fish->speed = FishManager<Variant>::SwimSpeedOf(recordKind);
    // A variant with a negative kSoundKind compiles without this block.
    if constexpr (Variant::kSoundKind >= 0)
        if (recordKind == Variant::kSoundKind)
            if (GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
                GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->PlayEffect(
                    PrefabFactory::Instance().LoadClip(kSpawnSound).Get(), false, 1.0f);
    fish->MoveAlongCurve(p0, p1, p2);
    return fish;
}

// Sets no speed and starts no path: the fish stays at the position until the caller moves it, as
// SpawnStraight does.
template<class Variant>
sr::Ref<typename FishOf<Variant>::Self> FishOf<Variant>::SpawnAt(int32_t id, int32_t kind, int32_t subKind,
                                                               KolviEngine::Transform* parent, const Vector3& position)
{
    const bool group = kind == Variant::kGroupKind;
    if (!IsFishKind<Variant>(kind) || (group && !IsFishKind<Variant>(subKind)))
    {
        GameCore::LogWithStack("Fish kind " + std::to_string(kind) + " (sub-kind " + std::to_string(subKind) +
                                   ") is none of the table's: not spawned",
                               Variant::kName);
        return nullptr;
    }
    KolviEngine::Transform* container = FishContainer<Variant>();
    const sr::Ref<Self> fish = MakeFish(group ? subKind : kind, parent ? parent : container);
    if (!fish)
        return nullptr;
    // Named after its kind, not after the prefab loaded, so a group fish carries the group kind's
    // name over its sub-kind's model.
    fish->get_gameObject()->set_name(NameText(PrefabName(kind)));
    const sr::Ref<KolviEngine::Transform> transform = fish->get_transform();
    transform->set_position(position);
    transform->set_localEulerAngles({0, 90, 0});
    fish->id = id;
    fish->kind = kind;
    fish->subKind = subKind;
    fish->savedCatchEffect = fish->catchEffect;
    if constexpr (Variant::kAimsAtLockPoint)
        fish->lockPoint = transform->Find(NameText(kCentreMarker));
    fish->ApplyGroupTint();
    // A sub-kind outside the table's means a fish without members here, not an error. A group has
    // already passed this check above.
    if (!IsFishKind<Variant>(subKind))
        return fish;
    // Every slot gets the same sub-kind, unlike Spawn, where the record names one for each slot.
    for (int32_t number = 1; number <= kPointSpawnMembers; ++number)
    {
        const sr::Ref<KolviEngine::Transform> slot = fish->Slot(number);
        if (!slot)
            break;
        if (const sr::Ref<Self> member = fish->AddMember(subKind, slot.Get()))
        {
            member->get_transform()->set_localEulerAngles({0, Variant::kPointMemberYaw, 0});
            member->kind = subKind;
        }
    }
    return fish;
}

template<class Variant>
sr::Ref<typename FishOf<Variant>::Self> FishOf<Variant>::SpawnStraight(int32_t id, int32_t kind, int32_t subKind,
                                                                     int32_t newSpeed, const Vector3& position,
                                                                     const Vector3& direction)
{
    const sr::Ref<Self> fish = SpawnAt(id, kind, subKind, nullptr, position);
    if (!fish)
        return nullptr;
    // MoveStraight writes its own speed argument into the field, so the assignment of newSpeed has
    // to follow this call or it would be lost.
    fish->MoveStraight(position, direction, kRingSpawnSpeed);
    // The run's curve starts a frame later, at this speed.
    fish->speed = float(newSpeed);
    return fish;
}

// Either may stay null when the prefab lacks the child or its animator; the code that uses them
// checks first.
template<class Variant>
void FishOf<Variant>::Awake()
{
    body = get_transform()->Find(NameText(kBodyName));
    animator = body ? body->template GetComponent<KolviEngine::Animator>() : nullptr;
}

// Without this the tween could outlive the fish and go on driving its transform and calling back
// into it.
template<class Variant>
void FishOf<Variant>::OnDestroy()
{
    if (pathTween)
        pathTween->Kill(false);
}

// Slot 1 is the child named kSlotPrefix followed by 1. Null means there is no such child, which
// callers take as the end of the slots.
template<class Variant>
sr::Ref<KolviEngine::Transform> FishOf<Variant>::Slot(int32_t number)
{
    return get_transform()->Find(NameText(kSlotPrefix + std::to_string(number)));
}

template<class Variant>
void FishOf<Variant>::StartCurve(const Vector3& p0, const Vector3& p1, const Vector3& p2, bool once)
{
    const sr::Ref<GameCore::BezierCurve> curve = sr::New<GameCore::BezierCurve>(p0, p1, Vector3(0, 0, 0), p2);
    // Samples the curve at steps of 0.01, so point 25 lies at 0.25.
    for (int32_t i = 0; i < kPathPoints; ++i)
        path[size_t(i)] = curve->GetPoint(float(double(i) * 0.01));
    // The length is measured along the straight legs between the three points, not along the
    // curve. Legs of 6 and 4 at speed 20 give 10 / (20 * 0.1) = 5 seconds.
    const float length = Vector3::Distance(p0, p1) + Vector3::Distance(p1, p2);
    // A speed of 0 (a frozen table's entry) would make an endless tween: the path is then walked at once.
    const float duration = speed != 0.0f ? length / (speed * 0.1f) : 0.0f;
    // The old tween must go before the new one starts, or both would move the same transform.
    if (pathTween)
        pathTween->Kill(false);
    pathTween = Tweening::DOPath(get_transform().Get(), std::vector<Vector3>(path.begin(), path.end()), duration);
    pathTween->SetLookAhead(-1);
    pathTween->SetEase(Tweening::Ease::Linear);
    // An entry must not end in OnPathComplete, which destroys the fish: TideEntryRoutine still has
    // a second path to give it.
    pathTween->OnComplete(once ? Tweening::TweenCallback::Bind<&FishOf::OnEntryCurveDone>(this)
                               : Tweening::TweenCallback::Bind<&FishOf::OnPathComplete>(this));
}

template<class Variant>
void FishOf<Variant>::MoveAlongCurve(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    // Being a one-way path, this one ends in the fish's removal. Kinds from kFirstSlotKeeperKind
    // up also get the timer that calls KeepSlotsInFront.
    StartCurve(p0, p1, p2, false);
    if (kind >= kFirstSlotKeeperKind)
        InvokeRepeating(NameText(kSlotKeeperMethod), 1.0f, 0.3f);
}

template<class Variant>
void FishOf<Variant>::MoveAlongCurveOnce(const Vector3& p0, const Vector3& p1, const Vector3& p2)
{
    StartCurve(p0, p1, p2, true);
}

// The path is 20 times the direction long. With a unit direction and speed 10 it takes 20 / (10 *
// 0.1) = 20 seconds.
template<class Variant>
void FishOf<Variant>::MoveStraight(const Vector3& position, const Vector3& direction, float newSpeed)
{
    speed = newSpeed;
    StartCoroutine(DelayedMoveRoutine(position, position + direction * 10.0f, position + direction * 20.0f, 0.0f));
}

template<class Variant>
void FishOf<Variant>::MoveAlongCurveDelayed(const Vector3& p0, const Vector3& p1, const Vector3& p2, float delay,
                                            float newSpeed)
{
    // A newSpeed of 0 means keep the present speed.
    if (newSpeed != 0.0f)
        speed = newSpeed;
    StartCoroutine(DelayedMoveRoutine(p0, p1, p2, delay));
}

template<class Variant>
void FishOf<Variant>::StartTideEntry(const Vector3& position, const Vector3& direction, float newSpeed)
{
    speed = newSpeed;
    StartCoroutine(TideEntryRoutine(position, position + direction * 1.5f, position + direction * 3.0f, direction, 0.0f));
}

// The points are taken by value because the coroutine goes on after its caller has returned, when
// references to temporaries would dangle. The fish is put at p0 before the wait, so it waits at
// its start.
template<class Variant>
sr::Enumerator FishOf<Variant>::DelayedMoveRoutine(Vector3 p0, Vector3 p1, Vector3 p2, float delay)
{
    get_transform()->set_position(p0);
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    MoveAlongCurve(p0, p1, p2);
}

template<class Variant>
sr::Enumerator FishOf<Variant>::TideEntryRoutine(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 direction, float delay)
{
    get_transform()->set_position(p0);
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    MoveAlongCurveOnce(p0, p1, p2);
    // Counted from the entry's start, not its end.
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay + kTideEntrySeconds);
    // Puts the fish exactly on the entry's end, wherever the entry tween has got to;
    // MoveAlongCurve then kills that tween. With start P and direction d, the entry runs to P + 3d
    // and this path on to P + 13d.
    get_transform()->set_position(p2);
    MoveAlongCurve(p2, p2 + direction * 5.0f, p2 + direction * 10.0f);
}

template<class Variant>
void FishOf<Variant>::Freeze()
{
    // A freeze during a freeze starts the time afresh. Were the old routine left running, its end
    // would thaw the fish too early.
    if (m_Freezing)
        StopCoroutine(m_Freezing.Get());
    m_Freezing = StartCoroutine(FreezeRoutine());
}

template<class Variant>
sr::Enumerator FishOf<Variant>::FreezeRoutine()
{
    if (pathTween)
        pathTween->SetTimeScale(0);
    co_yield sr::New<KolviEngine::WaitForSeconds>(kFreezeSeconds);
    // Checked again because Die may have cleared the tween during the wait.
    if (pathTween)
        pathTween->SetTimeScale(1);
    m_Freezing = nullptr;
}

// Ends a freeze early. The waiting routine is stopped too, so it cannot reset the time scale
// later, for example after SpeedUp.
template<class Variant>
void FishOf<Variant>::Unfreeze()
{
    if (pathTween)
        pathTween->SetTimeScale(1);
    if (m_Freezing)
        StopCoroutine(m_Freezing.Get());
    m_Freezing = nullptr;
}

template<class Variant>
void FishOf<Variant>::SpeedUp()
{
    // Scaling time shortens what is left of the path without rebuilding the tween. A path started
    // later gets a new tween, without this scale.
    if (pathTween)
        pathTween->SetTimeScale(kLeavingTimeScale);
}

template<class Variant>
void FishOf<Variant>::Die()
{
    // Leaves the registry at once, though the object stays for kDeathSeconds to play its death.
    FishManager<Variant>::Instance().Remove(static_cast<Self*>(this));
    Tweening::DOKill(get_transform().Get(), false);
    // The kill above has ended this tween, so the reference is dropped and Freeze, SpeedUp and
    // OnDestroy find nothing to act on.
    pathTween = nullptr;
    if (animator)
        animator->Play(NameText(kDeathState));
    StartCoroutine(DieRoutine());
}

template<class Variant>
sr::Enumerator FishOf<Variant>::DieRoutine()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kDeathSeconds);
    DestroyWithMembers();
}

template<class Variant>
void FishOf<Variant>::DestroyWithMembers()
{
    // A fish already destroyed is left alone, so a second call does no harm to its members or its
    // body.
    if (!KolviEngine::Object::IsTruthy(this))
        return;
    for (const sr::Ref<Self>& member : members)
        if (KolviEngine::Object::IsTruthy(member.Get()))
            member->DestroyWithMembers();
    members.clear();
    // Undoes ApplyGroupTint: the red tint and the group's catch effect are both taken back.
    SetBodyColour(KolviEngine::Color::get_white());
    catchEffect = savedCatchEffect;
    const sr::Ref<KolviEngine::GameObject> object = get_gameObject();
    // An inactive object is not destroyed here. The code below still uses this fish after the
    // call.
    if (object->get_activeSelf())
        KolviEngine::Object::Destroy(object.Get());
    if constexpr (Variant::kSoundKind >= 0)
    {
        // Stops every effect that is playing, not just the sound this fish started.
        if (kind == Variant::kSoundKind && GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Exists())
            GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance()->StopAllEffects();
        CancelInvoke(NameText(kSlotKeeperMethod));
    }
}

// The unit vector from the centre marker to the front one. A centre at (1, 2, 0) and a front at
// (4, 6, 0) give (0.6, 0.8, 0). Without both markers the transform's forward stands in.
template<class Variant>
Vector3 FishOf<Variant>::GetHeading()
{
    const sr::Ref<KolviEngine::Transform> front = get_transform()->Find(NameText(kFrontMarker));
    const sr::Ref<KolviEngine::Transform> centre = get_transform()->Find(NameText(kCentreMarker));
    if (!front || !centre)
        return get_transform()->get_forward();
    return (front->get_position() - centre->get_position()).get_normalized();
}

template<class Variant>
void FishOf<Variant>::KeepSlotsInFront()
{
    for (int32_t number = 1; number <= kKeptSlots; ++number)
    {
        const sr::Ref<KolviEngine::Transform> slot = Slot(number);
        if (!slot)
            return;
        const Vector3 at = slot->get_position();
        // World x and y stay as they are and just the depth is pinned, since the fish's turning
        // along its path can swing the slots in z.
        slot->set_position({at.x, at.y, kSlotDepth});
    }
}

template<class Variant>
void FishOf<Variant>::OnPathComplete()
{
    if (KolviEngine::Object::IsTruthy(this))
        DestroyWithMembers();
    // Runs even when the object is already gone, so that the registry keeps no entry for it.
    FishManager<Variant>::Instance().Remove(static_cast<Self*>(this));

}

template<class Variant>
bool FishOf<Variant>::BodyHalfSizes(float& halfWidth, float& halfHeight)
{
    return m_BodyBox.HalfSizes(
        body.Get(),
        [](const Vector3& size, const KolviEngine::Vector4& border) {
            // Takes the sum of both opposite borders, at 100 to the unit, off half the size. A
            // width of 2 with borders of 20 and 10 gives 1 - 0.3 = 0.7.
            return KolviEngine::Vector2(size.x * 0.5f - (border.x + border.z) / 100.0f,
                                        size.y * 0.5f - (border.y + border.w) / 100.0f);
        },
        halfWidth, halfHeight);
}

// The marker is searched for again while it is missing or destroyed. A live one is returned
// without a look at the name, so each slot number must stay with one name.
template<class Variant>
KolviEngine::Transform* FishOf<Variant>::HitMarker(size_t slot, const char* name)
{
    sr::Ref<KolviEngine::Transform>& kept = m_HitMarkers.at(slot);
    if (!KolviEngine::Object::IsTruthy(kept.Get()))
        kept = get_transform()->Find(NameText(name));
    return kept.Get();
}

// Variants that aim at the lock point fall back to the fish's own position when the prefab has no
// such marker.
template<class Variant>
Vector3 FishOf<Variant>::AimPoint()
{
    if constexpr (Variant::kAimsAtLockPoint)
        if (KolviEngine::Object::IsTruthy(lockPoint.Get()))
            return lockPoint->get_position();
    return get_transform()->get_position();
}

template<class Variant>
void FishOf<Variant>::ApplyGroupTint()
{
    if (kind != Variant::kGroupKind)
        return;
    SetBodyColour(KolviEngine::Color::get_red());
    catchEffect = kGroupCatchEffect;
}

template<class Variant>
void FishOf<Variant>::SetBodyColour(const KolviEngine::Color& colour)
{
    if (!body)
        return;
    if (const sr::Ref<KolviEngine::SpriteRenderer> sprite = body->template GetComponent<KolviEngine::SpriteRenderer>())
        sprite->set_color(colour);
}

// Just sends the request; nothing about the fish changes here. The values are listed in the order
// of HitRequest's fields.
template<class Variant>
void FishOf<Variant>::ReportHit(int16_t chair, int32_t bulletKind, int32_t bulletId, int32_t multiple)
{
    ControllerOf<Variant>::Instance()->SendHit(HitRequest{chair, id, bulletKind, bulletId, multiple});
}

template class FishOf<FirstVariant>;
template class FishOf<SecondVariant>;

// One list for both classes keeps their reflected members alike. KeepSlotsInFront has to be in it
// because MoveAlongCurve's timer calls it by name.
#define KV_FISH_FIELDS                                                                                                 \
    KV_F(previewSize);                                                                                                 \
    KV_F(speed);                                                                                                       \
    KV_F(body);                                                                                                        \
    KV_F(id);                                                                                                          \
    KV_F(kind);                                                                                                        \
    KV_F(subKind);                                                                                                     \
    KV_F(catchEffect);                                                                                                 \
    KV_F(savedCatchEffect);                                                                                            \
    KV_F(lockPoint);                                                                                                   \
    KV_F(animator);                                                                                                    \
    KV_F(pathTween);                                                                                                   \
    KV_F(isDead);                                                                                                      \
    b.Trace(&Self::members);                                                                                           \
    KV_F(m_Freezing).Private();                                                                                        \
    b.Trace(&Self::m_BodyBox);                                                                                         \
    b.Trace(&Self::m_HitMarkers);                                                                                      \
    KV_M(Awake);                                                                                                       \
    KV_M(OnDestroy);                                                                                                   \
    KV_M(KeepSlotsInFront)

KV_REFLECT(Fish, "Kolvi.Game.Fishing", "Fish", GameCore::kGameAssembly)
{
    KV_FISH_FIELDS;
}
KV_REFLECT(SecondFish, "Kolvi.Game.Fishing2", "Fish", GameCore::kGameAssembly)
{
    KV_FISH_FIELDS;
}
#undef KV_FISH_FIELDS
} // namespace Fishing
