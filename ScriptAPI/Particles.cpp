// The script side of particles: the component's values and its play, clear and alive walks over
// the particle systems below it, the legacy emitter and animator, and the collision events.
//
// ParticleSystem (start values, emission switch; Play, Clear and IsAlive call their visitor on the
// system and, with children, walk the child transforms: a child without a system is skipped with
// all below it, a visitor answering true ends the walk, and a deeper walk's answer is not used, so
// IsAlive sees the system and its direct child systems), the legacy ParticleEmitter and
// ParticleAnimator, ParticleCollisionEvent (40 bytes; its collider asked by instance identifier)
// and ParticleCollisionQueries.
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

KV_REFLECT(ParticleSystem, "KolviEngine", "ParticleSystem", kEngineAssembly) {}
KV_REFLECT(ParticleEmitter, "KolviEngine", "ParticleEmitter", kEngineAssembly) {}
KV_REFLECT(ParticleAnimator, "KolviEngine", "ParticleAnimator", kEngineAssembly) {}
// The vectors have no script form of their own yet, so only the identifier is a reflected field.
KV_STRUCT(ParticleCollisionEvent, "KolviEngine", "ParticleCollisionEvent", kEngineAssembly)
{
    KV_F(m_ColliderInstanceID).Private();
}
static_assert(sizeof(ParticleCollisionEvent) == 40);

void ParticleAnimator::set_autodestruct(bool autodestruct)
{
    InternalCalls::ParticleAnimator_set_autodestruct(this, autodestruct);
}

void ParticleEmitter::set_emit(bool emit)
{
    InternalCalls::ParticleEmitter_set_emit(this, emit);
}

int32_t ParticleEmitter::get_particleCount()
{
    return InternalCalls::ParticleEmitter_get_particleCount(this);
}

float ParticleSystem::get_startDelay()
{
    return InternalCalls::ParticleSystem_get_startDelay(this);
}

void ParticleSystem::set_enableEmission(bool enabled)
{
    InternalCalls::ParticleSystem_set_enableEmission(this, enabled);
}

float ParticleSystem::get_startSpeed()
{
    return InternalCalls::ParticleSystem_get_startSpeed(this);
}

void ParticleSystem::set_startSpeed(float speed)
{
    InternalCalls::ParticleSystem_set_startSpeed(this, speed);
}

float ParticleSystem::get_startSize()
{
    return InternalCalls::ParticleSystem_get_startSize(this);
}

void ParticleSystem::set_startSize(float size)
{
    InternalCalls::ParticleSystem_set_startSize(this, size);
}

float ParticleSystem::get_startLifetime()
{
    return InternalCalls::ParticleSystem_get_startLifetime(this);
}

void ParticleSystem::set_startLifetime(float lifetime)
{
    InternalCalls::ParticleSystem_set_startLifetime(this, lifetime);
}

namespace {

// The three visitors, one per operation; play and clear never stop a walk.
bool PlayVisitor(ParticleSystem* system)
{
    return InternalCalls::ParticleSystem_Internal_Play(system);
}
bool ClearVisitor(ParticleSystem* system)
{
    return InternalCalls::ParticleSystem_Internal_Clear(system);
}
bool IsAliveVisitor(ParticleSystem* system)
{
    return InternalCalls::ParticleSystem_Internal_IsAlive(system);
}

} // namespace

void ParticleSystem::Play(bool withChildren)
{
    IterateParticleSystems(withChildren, &PlayVisitor);
}

void ParticleSystem::Clear(bool withChildren)
{
    IterateParticleSystems(withChildren, &ClearVisitor);
}

bool ParticleSystem::IsAlive(bool withChildren)
{
    return IterateParticleSystems(withChildren, &IsAliveVisitor);
}

bool ParticleSystem::IterateParticleSystems(bool withChildren, ParticleSystemVisitor visitor)
{
    bool result = visitor(this);
    if (withChildren)
    {
        sr::Ref<Transform> transform = get_transform();
        result = result || IterateParticleSystemsRecursive(transform.Get(), visitor);
    }
    return result;
}

bool ParticleSystem::IterateParticleSystemsRecursive(Transform* transform, ParticleSystemVisitor visitor)
{
    const int32_t childCount = transform->get_childCount();
    for (int32_t i = 0; i < childCount; ++i)
    {
        sr::Ref<Transform> child = transform->GetChild(i);
        sr::Ref<ParticleSystem> system = sr::Ref<GameObject>(child->get_gameObject())->GetComponent<ParticleSystem>();
        if (!system)
            continue; // a child without a system hides everything below it
        if (visitor(system.Get()))
            return true;
        IterateParticleSystemsRecursive(child.Get(), visitor);
    }
    return false;
}

sr::Ref<Collider> ParticleCollisionEvent::get_collider() const
{
    return InternalCalls::ParticleCollisionEvent_InstanceIDToCollider(m_ColliderInstanceID);
}

int32_t ParticleCollisionQueries::GetSafeCollisionEventSize(ParticleSystem* system)
{
    return InternalCalls::ParticleSystemExtensionsImpl_GetSafeCollisionEventSize(system);
}

int32_t ParticleCollisionQueries::GetCollisionEvents(ParticleSystem* system, GameObject* gameObject,
                                                     sr::Array<ParticleCollisionEvent>* events)
{
    return InternalCalls::ParticleSystemExtensionsImpl_GetCollisionEvents(system, gameObject, events);
}

} // namespace KolviEngine
