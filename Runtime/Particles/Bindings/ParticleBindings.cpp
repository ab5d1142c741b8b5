// The engine side of KolviEngine.ParticleSystem, the legacy ParticleEmitter and ParticleAnimator,
// ParticleCollisionEvent and ParticleSystemExtensionsImpl.
#include "Runtime/Particles/Bindings/ParticleBindings.h"

#include <algorithm>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

void LinkParticleInternalCalls() {}

namespace {

// The component of that identifier when it is a live one on the game object.
bool ColliderBelongsTo(int32_t colliderInstanceID, const Kolvi::GameObject* gameObject)
{
    Object* object = gameObject ? LookUpLiveObjectLocked(colliderInstanceID) : nullptr;
    if (!object || !IsDerivedFrom(object->GetClassID(), kClassID_Component))
        return false;
    return static_cast<Kolvi::Component*>(object)->GetGameObjectPtr() == gameObject;
}

} // namespace

void ICALL_ParticleAnimator_set_autodestruct(KolviEngine::ParticleAnimator* self, bool autodestruct)
{
    RequireEngineObject<ParticleAnimator>(self).SetAutodestruct(autodestruct);
}

void ICALL_ParticleEmitter_set_emit(KolviEngine::ParticleEmitter* self, bool emit)
{
    RequireEngineObject<ParticleEmitter>(self).SetEmit(emit);
}

int32_t ICALL_ParticleEmitter_get_particleCount(KolviEngine::ParticleEmitter* self)
{
    return RequireEngineObject<ParticleEmitter>(self).GetParticleCount();
}

float ICALL_ParticleSystem_get_startDelay(KolviEngine::ParticleSystem* self)
{
    return RequireEngineObject<ParticleSystem>(self).GetStartDelay();
}

void ICALL_ParticleSystem_set_enableEmission(KolviEngine::ParticleSystem* self, bool enabled)
{
    RequireEngineObject<ParticleSystem>(self).SetEmissionEnabled(enabled);
}

float ICALL_ParticleSystem_get_startSpeed(KolviEngine::ParticleSystem* self)
{
    return RequireEngineObject<ParticleSystem>(self).GetStartSpeed();
}

void ICALL_ParticleSystem_set_startSpeed(KolviEngine::ParticleSystem* self, float speed)
{
    RequireEngineObject<ParticleSystem>(self).SetStartSpeed(speed);
}

float ICALL_ParticleSystem_get_startSize(KolviEngine::ParticleSystem* self)
{
    return RequireEngineObject<ParticleSystem>(self).GetStartSize();
}

void ICALL_ParticleSystem_set_startSize(KolviEngine::ParticleSystem* self, float size)
{
    RequireEngineObject<ParticleSystem>(self).SetStartSize(size);
}

float ICALL_ParticleSystem_get_startLifetime(KolviEngine::ParticleSystem* self)
{
    return RequireEngineObject<ParticleSystem>(self).GetStartLifetime();
}

void ICALL_ParticleSystem_set_startLifetime(KolviEngine::ParticleSystem* self, float lifetime)
{
    RequireEngineObject<ParticleSystem>(self).SetStartLifetime(lifetime);
}

bool ICALL_ParticleSystem_Internal_Play(KolviEngine::ParticleSystem* system)
{
    RequireEngineObject<ParticleSystem>(system).Play();
    return false;
}

bool ICALL_ParticleSystem_Internal_Clear(KolviEngine::ParticleSystem* system)
{
    RequireEngineObject<ParticleSystem>(system).Clear(false);
    return false;
}

bool ICALL_ParticleSystem_Internal_IsAlive(KolviEngine::ParticleSystem* system)
{
    return RequireEngineObject<ParticleSystem>(system).IsAlive();
}

KolviEngine::Collider* ICALL_ParticleCollisionEvent_InstanceIDToCollider(int32_t instanceID)
{
    Object* object = LookUpLiveObjectLocked(instanceID);
    if (!object || !IsDerivedFrom(object->GetClassID(), kClassID_Collider))
        return nullptr;
    return static_cast<KolviEngine::Collider*>(ToScriptObject(object));
}

int32_t ICALL_ParticleSystemExtensionsImpl_GetSafeCollisionEventSize(KolviEngine::ParticleSystem* system)
{
    return int32_t(RequireEngineObject<ParticleSystem>(system).GetCollisionEvents().size());
}

int32_t ICALL_ParticleSystemExtensionsImpl_GetCollisionEvents(KolviEngine::ParticleSystem* system,
                                                               KolviEngine::GameObject* gameObject,
                                                               sr::Array<KolviEngine::ParticleCollisionEvent>* out)
{
    const std::vector<ParticleCollisionEventRecord>& events = RequireEngineObject<ParticleSystem>(system).GetCollisionEvents();
    RequireNonNull(out);
    const Kolvi::GameObject* target = EngineObjectOrNull<Kolvi::GameObject>(gameObject);
    auto first = std::find_if(events.begin(), events.end(), [&](const ParticleCollisionEventRecord& event) {
        return ColliderBelongsTo(event.colliderInstanceID, target);
    });
    // The events are grouped by collider: the run of that game object's colliders from the first.
    int32_t copied = 0;
    for (auto event = first; event != events.end() && uintptr_t(copied) < out->Length() &&
                             ColliderBelongsTo(event->colliderInstanceID, target);
         ++event, ++copied)
        (*out)[copied] = KolviEngine::ParticleCollisionEvent{ToScriptVector3(event->intersection),
                                                             ToScriptVector3(event->normal),
                                                             ToScriptVector3(event->velocity), event->colliderInstanceID};
    return copied;
}
