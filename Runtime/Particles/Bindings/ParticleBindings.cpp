// The engine side of KolviEngine.ParticleSystem, the legacy ParticleEmitter and ParticleAnimator,
// ParticleCollisionEvent and ParticleSystemExtensionsImpl.
#include "Runtime/Particles/Bindings/ParticleBindings.h"

#include <algorithm>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

// Carries script calls into the engine's particle components. Calls on a particle system go
// through SyncedSystem, which resolves the script object and then waits for the update in flight,
// so that a getter or setter doesn't meet a running job. The legacy emitter and animator calls
// resolve their object and go straight to the component, without that wait. Collision events are
// copied by value into the caller's array. Calling the empty function from elsewhere makes a
// linker take in these definitions when they sit in a static library.
void LinkParticleInternalCalls() {}

namespace {

// The system a script reaches, once the frame's update in flight has finished with it.
ParticleSystem& SyncedSystem(KolviEngine::ParticleSystem* self)
{
    // Resolved before the wait: a null script object raises here, and no sync is run for it.
    ParticleSystem& system = RequireEngineObject<ParticleSystem>(self);
    SyncAllParticleSystems(true);
    return system;
}

} // namespace

void ICALL_ParticleAnimator_set_autodestruct(KolviEngine::ParticleAnimator* self, bool autodestruct)
{
    RequireEngineObject<ParticleAnimator>(self).SetAutodestruct(autodestruct);
}

void ICALL_ParticleEmitter_set_emit(KolviEngine::ParticleEmitter* self, bool emit)
{
    RequireEngineObject<ParticleEmitter>(self).SetEmitFlag(emit);
}

int32_t ICALL_ParticleEmitter_get_particleCount(KolviEngine::ParticleEmitter* self)
{
    return RequireEngineObject<ParticleEmitter>(self).GetParticleCount();
}

float ICALL_ParticleSystem_get_startDelay(KolviEngine::ParticleSystem* self)
{
    return SyncedSystem(self).GetStartDelay();
}

void ICALL_ParticleSystem_set_enableEmission(KolviEngine::ParticleSystem* self, bool enabled)
{
    SyncedSystem(self).SetEmissionEnabled(enabled);
}

float ICALL_ParticleSystem_get_startSpeed(KolviEngine::ParticleSystem* self)
{
    return SyncedSystem(self).GetStartSpeed();
}

void ICALL_ParticleSystem_set_startSpeed(KolviEngine::ParticleSystem* self, float speed)
{
    SyncedSystem(self).SetStartSpeed(speed);
}

float ICALL_ParticleSystem_get_startSize(KolviEngine::ParticleSystem* self)
{
    return SyncedSystem(self).GetStartSize();
}

void ICALL_ParticleSystem_set_startSize(KolviEngine::ParticleSystem* self, float size)
{
    SyncedSystem(self).SetStartSize(size);
}

float ICALL_ParticleSystem_get_startLifetime(KolviEngine::ParticleSystem* self)
{
    return SyncedSystem(self).GetStartLifetime();
}

void ICALL_ParticleSystem_set_startLifetime(KolviEngine::ParticleSystem* self, float lifetime)
{
    SyncedSystem(self).SetStartLifetime(lifetime);
}

bool ICALL_ParticleSystem_Internal_Play(KolviEngine::ParticleSystem* system)
{
    SyncedSystem(system).Play();
    // A constant, so it tells the caller nothing about whether the system started.
    return false;
}

bool ICALL_ParticleSystem_Internal_Clear(KolviEngine::ParticleSystem* system)
{
    SyncedSystem(system).Clear(true, false);
    return false;
}

bool ICALL_ParticleSystem_Internal_IsAlive(KolviEngine::ParticleSystem* system)
{
    return SyncedSystem(system).IsAlive();
}

KolviEngine::Collider* ICALL_ParticleCollisionEvent_InstanceIDToCollider(int32_t instanceID)
{
    // An identifier can outlast its object, so a failed lookup is an ordinary case and answers
    // null, with no exception.
    Object* object = LookUpLiveObjectLocked(instanceID);
    // The identifier may belong to an object of another class, such as a Rigidbody or a Transform.
    // This check is what makes the unchecked cast below valid.
    if (!object || !IsDerivedFrom(object->GetClassID(), kClassID_Collider))
        return nullptr;
    return static_cast<KolviEngine::Collider*>(ToScriptObject(object));
}

int32_t ICALL_ParticleSystemExtensionsImpl_GetSafeCollisionEventSize(KolviEngine::ParticleSystem* system)
{
    // Counts the events of all game objects together, so it is an upper bound on what a query for
    // one of them can copy.
    return int32_t(SyncedSystem(system).GetParticles().collisionEvents.GetCollisionEventCount());
}

int32_t ICALL_ParticleSystemExtensionsImpl_GetCollisionEvents(KolviEngine::ParticleSystem* system,
                                                               KolviEngine::GameObject* gameObject,
                                                               sr::Array<KolviEngine::ParticleCollisionEvent>* out)
{
    const ParticleCollisionEvents& events = SyncedSystem(system).GetParticles().collisionEvents;
    // Resolved before the array is looked at, so a null game object raises even when there would
    // be no room to write.
    const Kolvi::GameObject& target = RequireEngineObject<Kolvi::GameObject>(gameObject);
    // No array has no room: nothing is written.
    const size_t length = out ? out->Length() : 0;
    // An array of 10 with 5 stored events gives 5, and an array of 2 gives 2. The copy can't run
    // past either end.
    const size_t capacity = std::min<size_t>(length, events.GetCollisionEventCount());
    if (capacity == 0)
        return 0;
    dynamic_array<ParticleCollisionEventRecord> found(capacity, kMemTempAlloc);
    // Copies just the target's events, so the result can be below the capacity: 3 of 5 when the
    // other two belong to another object. Array elements from that index on keep their old
    // contents.
    const size_t copied = events.GetCollisionEvents(target.GetInstanceID(), found.data(), capacity);
    for (size_t i = 0; i < copied; ++i)
        (*out)[i] = KolviEngine::ParticleCollisionEvent{ToScriptVector3(found[i].intersection),
                                                        ToScriptVector3(found[i].normal),
                                                        ToScriptVector3(found[i].velocity),
                                                        found[i].colliderInstanceID};
    return int32_t(copied);
}
