#pragma once
// ParticleEmitter (class 88, abstract): the legacy emitters' base. It owns the particle array
// and the frame record, decides how many particles a frame emits and with what life and launch
// frame, and each frame runs its game object's animator, world collider and renderer after its
// own emission. The concrete kinds place the new particles (InitNewParticles). Every linked
// emitter is updated once a frame from the legacy particle hook, oldest linked first. Main
// thread only.
#include <cstdint>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"

class ClassRegistry;

class ParticleEmitter : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(ParticleEmitter, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ParticleEmitter(MemoryLabel label, ObjectCreationMode mode);

    // The emission generator's re-seeding and the legacy particle hook; the clean-up takes
    // both back.
    static void InitializeClass();
    static void CleanupClass();

    // One frame of every linked emitter; nothing when the frame is shorter than 0.0001 s.
    static void UpdateAllEmitters(float deltaTime);
    void UpdateEmitter(float deltaTime);
    void EmitForFrame(float deltaTime);
    // Appends up to count particles (never past 16,250) and has the kind place them.
    void EmitParticles(uint32_t count, float invDeltaTime, float deltaTime);
    void ComputeLaunchFrame(Vector3f& velocityOffset, Matrix3x3f& rotation, float invDeltaTime);
    // The particle's life between the energy bounds; a new particle carries the frame's time
    // and 0.001 s more, which the animator takes away in the same frame.
    void DrawParticleLife(Rand& rand, LegacyParticle& particle, float deltaTime) const;

    void SnapOriginToTransform();
    void RemoveAllParticles();
    // Nothing when the switch already is so; switching on snaps the origins.
    void SetEmitFlag(bool emit);
    void SetInEmitterList(bool linked);
    bool IsInEmitterList() const { return m_ActiveListLink.IsLinked(); }

    bool GetEmit() const { return m_Emit; }
    int32_t GetParticleCount() const { return int32_t(m_LiveParticles.size()); }
    LegacyParticleArray& GetParticles() { return m_LiveParticles; }
    const LegacyParticleArray& GetParticles() const { return m_LiveParticles; }
    ParticleEmitterInfo& GetInfo() { return m_Info; }
    const ParticleEmitterInfo& GetInfo() const { return m_Info; }
    const Vector3f& GetCurrentOrigin() const { return m_CurrentOrigin; }
    const Vector3f& GetPreviousOrigin() const { return m_PreviousOrigin; }
    float GetEmissionAccumulator() const { return m_EmissionAccumulator; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    float minSize = 0.1f;
    float maxSize = 0.1f;
    float minEnergy = 3.0f;
    float maxEnergy = 3.0f;
    // Per second, or per burst when one-shot.
    float minEmission = 50.0f;
    float maxEmission = 50.0f;
    // The share of the emitter's own velocity new particles take.
    float emitterVelocityScale = 0.05f;
    Vector3f worldVelocity = Vector3f::zero;
    Vector3f localVelocity = Vector3f::zero;
    Vector3f tangentVelocity = Vector3f::zero;
    Vector3f rndVelocity = Vector3f::zero;
    bool useWorldSpace = true;
    bool rndRotation = false;
    // Degrees per second.
    float rndAngularVelocity = 0.0f;
    float angularVelocity = 0.0f;
    bool m_Enabled = true;
    bool m_Emit = true;
    bool m_OneShot = false;

protected:
    ~ParticleEmitter() override = default;
    // Places every record from firstIndex on: its life, position, velocity (from the offset),
    // rotation, angular velocity, colour and size, then the bounds.
    virtual void InitNewParticles(LegacyParticleArray& particles, const Vector3f& velocityOffset,
                                  const Matrix3x3f& rotation, size_t firstIndex, float deltaTime) = 0;

private:
    Vector3f m_CurrentOrigin = Vector3f::zero;
    Vector3f m_PreviousOrigin = Vector3f::zero;
    LegacyParticleArray m_LiveParticles{kMemParticles};
    ParticleEmitterInfo m_Info;
    float m_EmissionAccumulator = 0.0f;
    bool m_FirstEmission = true;
    ListNode<ParticleEmitter> m_ActiveListLink;
};

// The legacy hook: every emitter for the time manager's frame.
void UpdateLegacyParticles();

// The six legacy classes in their order: animator, ellipsoid emitter, renderer, world
// collider, mesh emitter, emitter base.
void RegisterLegacyParticleClasses(ClassRegistry& registry);
