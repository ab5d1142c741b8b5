#pragma once
// Small effect scripts: a cone of thrust pushing the bodies in front of its object, a hose driven
// by the pointer, a spray pushing what it hits and putting fires out, a flickering fire light,
// an emission stopper, a destroyer ending a particle effect after a random time, and a player of
// a random clip. "PutOut" is the message that ends a fire. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviSamples {

inline constexpr const char16_t* kPutOutMessage = u"PutOut";

class ThrustConeForce final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ThrustConeForce, KolviEngine::UserBehaviour)
public:
    void OnEnable();
    // Each body with a collider in the sphere is pushed away from the object, fully on the
    // cone's axis at its start, fading to nothing at its length or its angle.
    void FixedUpdate();
    // Sizes the sphere to enclose the cone and draws the cone's four edges.
    void OnDrawGizmos();

    // Degrees off the axis at which the push has faded out.
    float coneAngle = 15.0f;
    // Points within half of this of the axis count as on it.
    float coneWidth = 1.0f;
    float coneLength = 10.0f;
    float thrust = 10.0f;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::Collider>>> overlaps;
    sr::Ref<KolviEngine::SphereCollider> sphere;

private:
    void FindSphere();
};

class HoseController final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HoseController, KolviEngine::UserBehaviour)
public:
    // The digit 1 key, which shows or hides the hose.
    static constexpr int32_t kToggleKeyCode = 49;

    // Eases the power toward the maximum while the pointer is held, else toward the minimum.
    void Update();

    float maxPower = 20.0f;
    float minPower = 5.0f;
    float powerChangeSpeed = 5.0f;
    sr::Ref<sr::Array<sr::Ref<KolviEngine::ParticleSystem>>> hoseSystems;
    sr::Ref<KolviEngine::Renderer> hoseRenderer;
    float power = 0;
};

class SprayImpactForce final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SprayImpactForce, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kInitialEventCapacity = 16;

    void Start();
    // Pushes each hit body along its particle's velocity and puts the object out once an event.
    void OnParticleCollision(KolviEngine::GameObject* other);

    float pushForce = 1.0f;
    sr::Ref<sr::Array<KolviEngine::ParticleCollisionEvent>> collisionEvents =
        sr::Array<KolviEngine::ParticleCollisionEvent>::New(kInitialEventCapacity);
    sr::Ref<KolviEngine::ParticleSystem> sprayEmitter;
};

class FireLight final : public KolviEngine::UserBehaviour
{
    KV_CLASS(FireLight, KolviEngine::UserBehaviour)
public:
    void Start();
    // Intensity and a wander about one unit above the parent, from noise at the time.
    void Update();
    void PutOut();

    float noiseSeed = 0;
    bool burning = true;
    sr::Ref<KolviEngine::Light> lightSource;
};

class EmissionStopper final : public KolviEngine::UserBehaviour
{
    KV_CLASS(EmissionStopper, KolviEngine::UserBehaviour)
public:
    void Start();
    void PutOut();

    sr::Ref<sr::Array<sr::Ref<KolviEngine::ParticleSystem>>> systems;
};

class ParticleLifetimeDestroyer final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ParticleLifetimeDestroyer, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kStoppingPrefix = "Stopping the particle effect of ";

    // After a random time (longer while held): emission off, "PutOut" to the object and its
    // children, then the object destroyed once its longest-lived particles are gone.
    sr::Enumerator Start();
    void Hold() { hold = true; }

    float minDuration = 8.0f;
    float maxDuration = 10.0f;
    float longestLifetime = 0;
    bool hold = false;
};

class RandomClipPlayer final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RandomClipPlayer, KolviEngine::UserBehaviour)
public:
    void Start();

    sr::Ref<sr::Array<sr::Ref<KolviEngine::AudioClip>>> clips;
};

} // namespace KolviSamples
