#pragma once
// ParticleSystem (class 198): the component that emits and owns the particles of one effect: its
// main settings, its playback state, its modules and two particle buffers (the main one, shared
// by reference with the jobs that draw it, and the incoming one other systems add to). The
// simulation of one frame is in ParticleSimulation.h.
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Particles/Modules/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleCollisionEventRecord.h"
#include "Runtime/Particles/ParticleMainSettings.h"
#include "Runtime/Particles/ParticlePlaybackState.h"

class ClassRegistry;

class ParticleSystem : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(ParticleSystem, Kolvi::Component)
public:
    ParticleSystem(MemoryLabel label, ObjectCreationMode mode);

    // Nothing unless the game object is active: playing with emission on; a stopped system
    // restarts its cycle and draws its start delay again.
    void Play();
    // No particles left; a system whose emission stopped stops playing unless asked to keep on.
    void Clear(bool keepPlaying);
    // Playing, or not stopped, or still holding particles.
    bool IsAlive() const { return m_State.playing || !m_State.stopped || GetParticleCount() > 0; }
    bool IsPlaying() const { return m_State.playing; }
    // The cycle ended: emission stops, the particles live on.
    void StopEmission();
    // The start delay at time 0 with the first value of a generator seeded with randomSeed, so a
    // given seed always waits the same.
    float DrawStartDelay();

    float GetStartDelay() const { return m_MainSettings.startDelay.scalar; }
    void SetStartDelay(float seconds);
    bool GetEmissionEnabled() const { return m_Modules.emission.enabled; }
    void SetEmissionEnabled(bool enabled) { m_Modules.emission.enabled = enabled; }
    float GetStartSpeed() const { return m_Modules.initial.startSpeed.scalar; }
    void SetStartSpeed(float speed);
    float GetStartSize() const { return m_Modules.initial.startSize.scalar; }
    void SetStartSize(float size);
    float GetStartLifetime() const { return m_Modules.initial.startLifetime.scalar; }
    void SetStartLifetime(float lifetime);

    ParticleMainSettings& GetMainSettings() { return m_MainSettings; }
    const ParticleMainSettings& GetMainSettings() const { return m_MainSettings; }
    ParticlePlaybackState& GetState() { return m_State; }
    const ParticlePlaybackState& GetState() const { return m_State; }
    ParticleSystemModules& GetModules() { return m_Modules; }
    const ParticleSystemModules& GetModules() const { return m_Modules; }
    ParticleBuffer& GetParticles() { return *m_Particles; }
    const ParticleBuffer& GetParticles() const { return *m_Particles; }
    ParticleBuffer& GetIncomingParticles() { return m_IncomingParticles; }
    int32_t GetParticleCount() const { return int32_t(m_Particles->GetParticleCount()); }

    // The events of the last collision step, grouped by collider.
    const std::vector<ParticleCollisionEventRecord>& GetCollisionEvents() const { return m_CollisionEvents; }
    void SetCollisionEvents(std::vector<ParticleCollisionEventRecord> events) { m_CollisionEvents = std::move(events); }

protected:
    ~ParticleSystem() override;

private:
    ParticleMainSettings m_MainSettings;
    ParticlePlaybackState m_State;
    ParticleSystemModules m_Modules;
    ParticleBuffer* m_Particles;
    ParticleBuffer m_IncomingParticles;
    std::vector<ParticleCollisionEventRecord> m_CollisionEvents;
};

void RegisterParticleClasses(ClassRegistry& registry);
