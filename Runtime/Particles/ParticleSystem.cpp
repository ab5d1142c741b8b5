#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Renderers/MeshFilter.h"

void ParticleSystem::Play()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActive())
        return;
    m_EmissionStopped = false;
    m_Playing = true;
}

void ParticleSystem::Clear(bool keepPlaying)
{
    m_ParticleCount = 0;
    if (m_EmissionStopped && !keepPlaying)
        m_Playing = false;
}

void ParticleSystem::StopEmission()
{
    m_Stopped = true;
    m_EmissionStopped = true;
}

void MeshParticleEmitter::InitializeClass()
{
    SetMeshParticleEmitterMeshAccess(
        {[](Kolvi::Component& emitter) { return static_cast<MeshParticleEmitter&>(emitter).GetMeshInstanceID(); },
         [](Kolvi::Component& emitter, int32_t mesh) {
             static_cast<MeshParticleEmitter&>(emitter).SetMeshInstanceID(mesh);
         }});
}

void MeshParticleEmitter::CleanupClass()
{
    SetMeshParticleEmitterMeshAccess({});
}

void RegisterParticleClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<ParticleSystem>(registry);
    RegisterClassCallbacksOf<ParticleEmitter>(registry);
    RegisterClassCallbacksOf<EllipsoidParticleEmitter>(registry);
    RegisterClassCallbacksOf<MeshParticleEmitter>(registry, &MeshParticleEmitter::InitializeClass, nullptr,
                                                  &MeshParticleEmitter::CleanupClass);
    RegisterClassCallbacksOf<ParticleAnimator>(registry);
}
