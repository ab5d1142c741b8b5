#include "Runtime/Particles/ParticleSystem.h"

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Renderers/MeshFilter.h"

ParticleSystem::ParticleSystem(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Particles(ParticleBuffer::Create())
{
}

ParticleSystem::~ParticleSystem()
{
    m_Particles->Release();
}

void ParticleSystem::Play()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!gameObject || !gameObject->IsActive())
        return;
    m_State.emissionStopped = false;
    m_State.playing = true;
    m_State.firstUpdate = true;
    if (!m_State.stopped)
        return;
    m_State.startDelay = DrawStartDelay();
    m_State.time = 0.0f;
    m_State.loopCount = 0;
    m_State.pendingTime = 0.0f;
    m_State.emissionAccumulator = EmissionAccumulator();
}

void ParticleSystem::Clear(bool keepPlaying)
{
    m_Particles->Resize(0);
    m_IncomingParticles.Resize(0);
    m_State.cullTime = 0.0;
    m_State.stopTime = 0.0;
    if (m_State.emissionStopped && !keepPlaying)
        m_State.playing = false;
}

void ParticleSystem::StopEmission()
{
    m_State.stopped = true;
    m_State.emissionStopped = true;
}

float ParticleSystem::DrawStartDelay()
{
    XorShiftRandom random(m_MainSettings.randomSeed);
    return m_MainSettings.startDelay.Evaluate(0.0f, RandomValue01(random.Get()));
}

void ParticleSystem::SetStartDelay(float seconds)
{
    m_MainSettings.startDelay.scalar = seconds;
    m_MainSettings.startDelay.RebuildOptimized();
}

void ParticleSystem::SetStartSpeed(float speed)
{
    m_Modules.initial.startSpeed.scalar = speed;
    m_Modules.initial.startSpeed.RebuildOptimized();
}

void ParticleSystem::SetStartSize(float size)
{
    m_Modules.initial.startSize.scalar = size;
    m_Modules.initial.startSize.RebuildOptimized();
}

void ParticleSystem::SetStartLifetime(float lifetime)
{
    m_Modules.initial.startLifetime.scalar = lifetime;
    m_Modules.initial.startLifetime.RebuildOptimized();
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
