#pragma once
// One fish of the table: spawned from the server's record on a three-point path or at a point (the
// formations), it swims a cubic curve sampled into its own 100 points by a world path tween whose
// time scale freezes (0), frees (1) and speeds it away (20). A group fish carries member fish in
// its slot children, which move and die with it. The registry and the catches freeze, speed up and
// kill fish through it. Main thread only.
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>

#include "Game/Games/Fishing/BodySpriteBox.h"
#include "Game/Games/Fishing/FishRecords.h"
#include "Game/Games/Fishing/FishVariants.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
class Fish;
class SecondFish;
// The behaviour class of a variant's fish.
template<class Variant>
using FishClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, Fish, SecondFish>;

template<class Variant>
class FishOf : public KolviEngine::UserBehaviour
{
public:
    using Self = FishClassOf<Variant>;
    static constexpr const char* kPrefabPrefix = "fish";
    static constexpr const char* kSlotPrefix = "Slot";
    static constexpr const char* kBodyName = "Body";
    static constexpr const char* kFrontMarker = "Front";
    static constexpr const char* kCentreMarker = "Centre";
    static constexpr const char* kDeathState = "Die";
    static constexpr const char* kSlotKeeperMethod = "KeepSlotsInFront";
    static constexpr const char* kSpawnSound = "fish_spawn";
    static constexpr int32_t kPathPoints = 100;
    // The group's catch effect.
    static constexpr int32_t kGroupCatchEffect = 3;
    static constexpr int32_t kPointSpawnMembers = 4;
    static constexpr int32_t kKeptSlots = 5;
    // Kinds from this one on keep their slots in front.
    static constexpr int32_t kFirstSlotKeeperKind = 26;
    static constexpr float kSlotDepth = -0.5f;
    static constexpr float kFreezeSeconds = 15;
    static constexpr float kDeathSeconds = 2;
    static constexpr float kTideEntrySeconds = 38;
    static constexpr float kLeavingTimeScale = 20;
    static constexpr float kRingSpawnSpeed = 15;

    // A fish from the server's record on the world points; none when the prefab could not be made
    // (or the record's kinds are not the variant's: one line).
    static sr::Ref<Self> Spawn(const FishSpawnRecord& record, const KolviEngine::Vector3& p0,
                                 const KolviEngine::Vector3& p1, const KolviEngine::Vector3& p2);
    // A fish at a world point under the parent (none: the fish container), with up to four members.
    static sr::Ref<Self> SpawnAt(int32_t id, int32_t kind, int32_t subKind, KolviEngine::Transform* parent,
                                   const KolviEngine::Vector3& position);
    // A point spawn that runs straight along the direction from the next frame on.
    static sr::Ref<Self> SpawnStraight(int32_t id, int32_t kind, int32_t subKind, int32_t speed,
                                         const KolviEngine::Vector3& position, const KolviEngine::Vector3& direction);

    void Awake();
    void OnDestroy();

    // The curve from p0 through the handle p0 + p1 and p2 to p2; at its end the fish leaves.
    void MoveAlongCurve(const KolviEngine::Vector3& p0, const KolviEngine::Vector3& p1, const KolviEngine::Vector3& p2);
    // The same curve once, staying at its end, without the slot keeper.
    void MoveAlongCurveOnce(const KolviEngine::Vector3& p0, const KolviEngine::Vector3& p1, const KolviEngine::Vector3& p2);
    void MoveStraight(const KolviEngine::Vector3& position, const KolviEngine::Vector3& direction, float newSpeed);
    void MoveAlongCurveDelayed(const KolviEngine::Vector3& p0, const KolviEngine::Vector3& p1,
                               const KolviEngine::Vector3& p2, float delay, float newSpeed);
    // The short entry along the direction, then 38 s after it started a run on from its end.
    void StartTideEntry(const KolviEngine::Vector3& position, const KolviEngine::Vector3& direction, float newSpeed);

    void Freeze();
    void Unfreeze();
    void SpeedUp();
    // Caught: out of the registry at once, the death state, gone with its members 2 s later.
    void Die();
    // Gone with every member, innermost first; the prefab's catch effect and colour restored.
    void DestroyWithMembers();
    KolviEngine::Vector3 GetHeading();
    // Tells the server a bullet of the chair hit this fish, with the shooting seat's level.
    void ReportHit(int16_t chair, int32_t bulletKind, int32_t bulletId, int32_t multiple);
    void KeepSlotsInFront();
    void OnPathComplete();
    void OnEntryCurveDone() {}

    const std::array<KolviEngine::Vector3, kPathPoints>& Path() const { return path; }
    const sr::Ref<Tweening::PathTweener>& PathTween() const { return pathTween; }
    const sr::Vector<sr::Ref<Self>>& Members() const { return members; }
    // The point a locking cannon aims at.
    KolviEngine::Vector3 AimPoint();
    // The body sprite's half sizes less its border; worked out again only when the body or its
    // sprite changes. False without a sprite.
    bool BodyHalfSizes(float& halfWidth, float& halfHeight);
    // A marker child by name, kept once found (hit tests ask for it every bullet and fish).
    KolviEngine::Transform* HitMarker(size_t slot, const char* name);

    int32_t previewSize = 40;
    float speed = 15;
    std::array<KolviEngine::Vector3, kPathPoints> path{};
    sr::Ref<KolviEngine::Transform> body;
    int32_t id = 0;
    int32_t kind = 0;
    int32_t subKind = 0;
    int32_t catchEffect = 0;
    int32_t savedCatchEffect = 0;
    sr::Ref<KolviEngine::Transform> lockPoint;
    sr::Ref<KolviEngine::Animator> animator;
    sr::Vector<sr::Ref<Self>> members;
    sr::Ref<Tweening::PathTweener> pathTween;
    bool isDead = false;

protected:
    sr::Ref<KolviEngine::Coroutine> m_Freezing;
    BodySpriteBox m_BodyBox;
    sr::Vector<sr::Ref<KolviEngine::Transform>> m_HitMarkers = sr::Vector<sr::Ref<KolviEngine::Transform>>(3);

private:
    static sr::Ref<Self> MakeFish(int32_t prefabKind, KolviEngine::Transform* parent);
    static std::string PrefabName(int32_t kind);
    // A member of the kind at the slot's centre; none when its prefab could not be made.
    sr::Ref<Self> AddMember(int32_t memberKind, KolviEngine::Transform* slot);
    sr::Ref<KolviEngine::Transform> Slot(int32_t number);
    void StartCurve(const KolviEngine::Vector3& p0, const KolviEngine::Vector3& p1, const KolviEngine::Vector3& p2,
                    bool once);
    void ApplyGroupTint();
    void SetBodyColour(const KolviEngine::Color& colour);
    sr::Enumerator DelayedMoveRoutine(KolviEngine::Vector3 p0, KolviEngine::Vector3 p1, KolviEngine::Vector3 p2,
                                      float delay);
    sr::Enumerator TideEntryRoutine(KolviEngine::Vector3 p0, KolviEngine::Vector3 p1, KolviEngine::Vector3 p2,
                                    KolviEngine::Vector3 direction, float delay);
    sr::Enumerator FreezeRoutine();
    sr::Enumerator DieRoutine();
};

class Fish final : public FishOf<FirstVariant>
{
    KV_CLASS(Fish, KolviEngine::UserBehaviour)
};

class SecondFish final : public FishOf<SecondVariant>
{
    KV_CLASS(SecondFish, KolviEngine::UserBehaviour)
};
} // namespace Fishing
