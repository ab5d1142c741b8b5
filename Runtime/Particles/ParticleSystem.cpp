#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Particles/ParticleEmitter.h"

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

void RegisterParticleClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<ParticleSystem>(registry);
    RegisterClassCallbacksOf<ParticleEmitter>(registry);
    RegisterClassCallbacksOf<EllipsoidParticleEmitter>(registry);
    RegisterClassCallbacksOf<ParticleAnimator>(registry);
}
