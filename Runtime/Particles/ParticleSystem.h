#pragma once
// ParticleSystem (class 198): the component that emits and owns the particles of one effect.
// Least form: the playback flags, the start values scripts read and write, the emission switch,
// the live particle count and the collision events; emission, simulation and rendering come with
// the particle subsystem.
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Math/Vector3.h"

class ClassRegistry;

// One collision of a particle with a collider.
struct ParticleCollisionEventRecord
{
    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int32_t colliderInstanceID = 0;
};

class ParticleSystem : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(ParticleSystem, Kolvi::Component)
public:
    ParticleSystem(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Nothing unless the game object is active: playing with emission on.
    void Play();
    // No particles left; a system whose emission stopped stops playing unless asked to keep on.
    void Clear(bool keepPlaying);
    // Playing, or not stopped, or still holding particles.
    bool IsAlive() const { return m_Playing || !m_Stopped || m_ParticleCount > 0; }
    bool IsPlaying() const { return m_Playing; }
    // The cycle ended: emission stops, the particles live on.
    void StopEmission();

    float GetStartDelay() const { return m_StartDelay; }
    void SetStartDelay(float seconds) { m_StartDelay = seconds; }
    bool GetEmissionEnabled() const { return m_EmissionEnabled; }
    void SetEmissionEnabled(bool enabled) { m_EmissionEnabled = enabled; }
    float GetStartSpeed() const { return m_StartSpeed; }
    void SetStartSpeed(float speed) { m_StartSpeed = speed; }
    float GetStartSize() const { return m_StartSize; }
    void SetStartSize(float size) { m_StartSize = size; }
    float GetStartLifetime() const { return m_StartLifetime; }
    void SetStartLifetime(float lifetime) { m_StartLifetime = lifetime; }

    int32_t GetParticleCount() const { return m_ParticleCount; }
    void SetParticleCount(int32_t count) { m_ParticleCount = count; }

    // The events of the last collision step, grouped by collider.
    const std::vector<ParticleCollisionEventRecord>& GetCollisionEvents() const { return m_CollisionEvents; }
    void SetCollisionEvents(std::vector<ParticleCollisionEventRecord> events) { m_CollisionEvents = std::move(events); }

protected:
    ~ParticleSystem() override = default;

private:
    bool m_Playing = false;
    bool m_Stopped = true;
    bool m_EmissionStopped = false;
    bool m_EmissionEnabled = true;
    float m_StartDelay = 0.0f;
    float m_StartSpeed = 5.0f;
    float m_StartSize = 1.0f;
    float m_StartLifetime = 5.0f;
    int32_t m_ParticleCount = 0;
    std::vector<ParticleCollisionEventRecord> m_CollisionEvents;
};

void RegisterParticleClasses(ClassRegistry& registry);
