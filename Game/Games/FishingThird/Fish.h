#pragma once
// One swimming target of the third fishing table: made from its kind's prefab under the stage's
// fish layer, it swims a sampled cubic curve that bends through the table's centre, carries
// smaller fish on numbered anchors, can be frozen or rushed through its path tween's time scale,
// and dies with an animation when the server reports its catch. Main thread only.
#include <array>
#include <cstdint>
#include <string>

#include "Game/Games/Fishing/BodySpriteBox.h"
#include "Game/Games/FishingThird/FishRecords.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/ScriptTypes.h"

namespace FishingThird
{
class Bullet;

class Fish : public KolviEngine::UserBehaviour
{
    KV_CLASS(Fish, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kPrefabPrefix = "fish";
    static constexpr const char* kAnchorPrefix = "Anchor";
    static constexpr const char* kBodyName = "Body";
    static constexpr const char* kAimPointName = "AimPoint";
    static constexpr const char* kMarkerName = "Marker";
    static constexpr const char* kDeathState = "Die";
    static constexpr const char* kOnScreenMethod = "UpdateOnScreen";
    static constexpr const char* kFreezeRoutine = "FreezeRoutine";
    static constexpr int32_t kPathPoints = 100;
    static constexpr int32_t kGroupKind = 30;
    static constexpr int32_t kGroupEffect = 3;
    static constexpr float kFreezeSeconds = 15;
    static constexpr float kRushScale = 20;
    static constexpr float kDeathSeconds = 2;
    static constexpr float kInAndOutSeconds = 38;
    static constexpr float kStartSpeed = 15;

    // The curve of a path: control points p0, p1, the world origin and p2.
    static KolviEngine::Vector3 PathPoint(const KolviEngine::Vector3& p0, const KolviEngine::Vector3& p1,
                                          const KolviEngine::Vector3& p2, float t);
    // Seconds to swim the path at the speed: the control distances over a tenth of the speed;
    // 0 for a speed that is not positive (the path is then walked at once).
    static float PathSeconds(const KolviEngine::Vector3& p0, const KolviEngine::Vector3& p1,
                             const KolviEngine::Vector3& p2, float speed);
    // The prefab kind of a fish kind: a group fish looks like its sub-kind.
    static int32_t PrefabKind(int32_t kind, int32_t subKind) { return kind == kGroupKind ? subKind : kind; }
    // Whether a server kind names one of the 32; one error line naming the source otherwise.
    static bool IsKind(int32_t kind, const char* what);

    // From a spawn description on the world path p0, p1, p2; none without a prefab or with a kind
    // outside 0..31 (one line).
    static sr::Ref<Fish> CreateOnPath(const FishSpawnRecord& spawn, const KolviEngine::Vector3& p0,
                                      const KolviEngine::Vector3& p1, const KolviEngine::Vector3& p2);
    // A still fish under the parent (none: the fish layer) at the world position.
    static sr::Ref<Fish> Create(int32_t id, int32_t kind, int32_t subKind, KolviEngine::Transform* parent,
                                const KolviEngine::Vector3& position);
    // A still fish that swims straight along the heading from the next frame on at the speed.
    static sr::Ref<Fish> CreateWithHeading(int32_t id, int32_t kind, int32_t subKind, int32_t swimSpeed,
                                           const KolviEngine::Vector3& position, const KolviEngine::Vector3& heading);

    void Awake();
    void Start();
    void OnDestroy();

    void SwimPath(const KolviEngine::Vector3& p0, const KolviEngine::Vector3& p1, const KolviEngine::Vector3& p2);
    // The same curve once, resting at its end, without the on-screen check.
    void SwimPathOnce(const KolviEngine::Vector3& p0, const KolviEngine::Vector3& p1, const KolviEngine::Vector3& p2);
    void SwimPathAfter(const KolviEngine::Vector3& p0, const KolviEngine::Vector3& p1, const KolviEngine::Vector3& p2,
                       float delay, float newSpeed);
    void SwimStraight(const KolviEngine::Vector3& start, const KolviEngine::Vector3& heading, float newSpeed);
    void SwimInAndOut(const KolviEngine::Vector3& start, const KolviEngine::Vector3& heading, float newSpeed);
    void Freeze();
    void Unfreeze();
    void RushOut();
    // Caught: out of the manager at once, the death state, released 2 s later.
    void Die();
    // Gone with every carried fish, depth first; the prefab's effect and a white body again.
    void Release();
    void OnPathEnd();
    void OnPathOnceEnd() {}
    KolviEngine::Vector3 GetHeading();
    // Where bullets and cannons aim: the aim point, or the fish itself without one.
    KolviEngine::Vector3 AimPosition();
    void UpdateOnScreen();
    // Tells the server the bullet hit this fish, with the shooting seat's chair and multiple.
    void OnBulletHit(Bullet& bullet);
    // A group fish is drawn red and shows the group's catch effect.
    void MarkGroupKind();
    bool IsLive() const { return KolviEngine::Object::IsTruthy(this) && !dead; }
    // The body sprite's half sizes less its border, before the bullet's least half and margins;
    // worked out again only when the body or its sprite changes. False without a sprite.
    bool BodyHalfSizes(float& halfWidth, float& halfHeight);
    // The long kinds' two extra hit points, found once (null where the prefab has none).
    const sr::Vector<sr::Ref<KolviEngine::Transform>>& LongHitParts();

    float speed = kStartSpeed;
    std::array<KolviEngine::Vector3, kPathPoints> path{};
    sr::Ref<KolviEngine::Transform> body;
    int32_t id = 0;
    int32_t kind = 0;
    int32_t subKind = 0;
    int32_t effectKind = 0;
    int32_t prefabEffectKind = 0;
    sr::Ref<KolviEngine::Transform> aimPoint;
    sr::Ref<KolviEngine::Transform> marker;
    sr::Ref<KolviEngine::Animator> animator;
    sr::Vector<sr::Ref<Fish>> carried;
    sr::Ref<Tweening::PathTweener> pathTween;
    bool dead = false;
    bool onScreen = false;
    // The lock icon's scale.
    int32_t size = 40;

private:
    static sr::Ref<Fish> MakeFromPrefab(int32_t prefabKind, KolviEngine::Transform* parent);
    sr::Ref<Fish> Carry(int32_t carriedKind, KolviEngine::Transform* anchor);
    void StartPath(const KolviEngine::Vector3& p0, const KolviEngine::Vector3& p1, const KolviEngine::Vector3& p2, bool once);
    void SetBodyColour(const KolviEngine::Color& colour);
    sr::Enumerator SwimAfterRoutine(KolviEngine::Vector3 p0, KolviEngine::Vector3 p1, KolviEngine::Vector3 p2, float delay);
    sr::Enumerator InAndOutRoutine(KolviEngine::Vector3 a, KolviEngine::Vector3 q1, KolviEngine::Vector3 q2,
                                   KolviEngine::Vector3 heading);
    sr::Enumerator FreezeRoutine();
    sr::Enumerator DieRoutine();

    sr::Ref<KolviEngine::Coroutine> m_Freezing;
    Fishing::BodySpriteBox m_BodyBox;
    // The long kinds' hit points are found once (hit tests ask every bullet and fish).
    bool m_PartsFound = false;
    sr::Vector<sr::Ref<KolviEngine::Transform>> m_LongHitParts = sr::Vector<sr::Ref<KolviEngine::Transform>>(2);
};
} // namespace FishingThird
