#pragma once
// The pieces of an explosion: a scale that sizes an effect's particle systems and tells the other
// pieces how big the blast is, a debris and fire spawner, a push on nearby bodies, an explosive
// that goes off on a hard impact, and a restorer that puts the exploded object back after a
// delay. Main thread; the coroutines resume in the engine's coroutine step.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviSamples {

class EffectScale final : public KolviEngine::UserBehaviour
{
    KV_CLASS(EffectScale, KolviEngine::UserBehaviour)
public:
    // Size and speed times the scale, lifetime times its mean with 1, then a restart.
    void Start();

    float scale = 1.0f;
};

class BlastDebrisSpawner final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BlastDebrisSpawner, KolviEngine::UserBehaviour)
public:
    // How far a fire stands off the surface it burns on.
    static constexpr float kFireStandOff = 0.5f;

    // Debris now; fires a frame later, on nearby colliders first, then by random probes.
    sr::Enumerator Start();
    void AttachFire(KolviEngine::Transform* parent, const KolviEngine::Vector3& point,
                    const KolviEngine::Vector3& normal);

    sr::Ref<sr::Array<sr::Ref<KolviEngine::Transform>>> debrisPrefabs;
    sr::Ref<KolviEngine::Transform> firePrefab;
    // Pieces at scale 1.
    int32_t debrisCount = 0;
    // Fires still to place.
    int32_t fireCount = 0;
};

class BlastPushForce final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BlastPushForce, KolviEngine::UserBehaviour)
public:
    // A frame later, one explosion force on each body with a collider in reach.
    sr::Enumerator Start();

    float blastForce = 4.0f;
};

class ObjectRestorer;

class ImpactExplosive final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ImpactExplosive, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kDetonatedMessage = u"Detonated";

    void Start();
    // Goes off once, until re-armed, on an impact faster than the detonation speed along the
    // first contact's normal.
    sr::Enumerator OnCollisionEnter(KolviEngine::Collision* collision);
    void Rearm() { exploded = false; }

    sr::Ref<KolviEngine::Transform> explosionPrefab;
    float detonationSpeed = 10.0f;
    bool resetAfterExplosion = true;
    float resetDelay = 10.0f;
    bool exploded = false;
    sr::Ref<ObjectRestorer> restorer;
};

class ObjectRestorer final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ObjectRestorer, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kRearmMessage = u"Rearm";

    // Records the hierarchy, the pose and the body as they stand at start.
    void Start();
    void RestoreAfter(float seconds);
    // Pieces attached since start are set loose, the pose and the body's rest come back, then
    // the object is re-armed.
    sr::Enumerator RestoreRoutine(float delay);

    sr::Ref<KolviEngine::ArrayOf<KolviEngine::Transform>> homeChildren;
    KolviEngine::Vector3 homePosition{0, 0, 0};
    KolviEngine::Quaternion homeRotation = KolviEngine::Quaternion::get_identity();
    sr::Ref<KolviEngine::Rigidbody> body;
};

} // namespace KolviSamples
