#pragma once
// The legacy particles: ParticleEmitter (class 88, abstract) emits while its switch is on and
// counts its live particles; EllipsoidParticleEmitter (15) and MeshParticleEmitter (87) are its
// concrete kinds; ParticleAnimator (12) may destroy its game object once the particles are gone. Least form: the values scripts
// set and read.
#include <cstdint>

#include "Runtime/Core/GameObjects/Component.h"

class ParticleEmitter : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(ParticleEmitter, Kolvi::Component)
public:
    ParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    bool GetEmit() const { return m_Emit; }
    void SetEmit(bool emit) { m_Emit = emit; }
    int32_t GetParticleCount() const { return m_ParticleCount; }
    void SetParticleCount(int32_t count) { m_ParticleCount = count; }

protected:
    ~ParticleEmitter() override = default;

private:
    bool m_Emit = true;
    int32_t m_ParticleCount = 0;
};

class EllipsoidParticleEmitter : public ParticleEmitter
{
    KV_DECLARE_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
public:
    EllipsoidParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~EllipsoidParticleEmitter() override = default;
};

// MeshParticleEmitter (class 87): emits from its mesh, which the game object's mesh filter hands
// it (its registration gives the filter the accessors).
class MeshParticleEmitter : public ParticleEmitter
{
    KV_DECLARE_OBJECT_CLASS(MeshParticleEmitter, ParticleEmitter)
public:
    MeshParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Hands the mesh filter the accessors of the emitter's mesh; the clean-up takes them back.
    static void InitializeClass();
    static void CleanupClass();

    int32_t GetMeshInstanceID() const { return m_Mesh; }
    void SetMeshInstanceID(int32_t meshInstanceID) { m_Mesh = meshInstanceID; }

protected:
    ~MeshParticleEmitter() override = default;

private:
    // "m_Mesh": the mesh's instance identifier.
    int32_t m_Mesh = 0;
};

class ParticleAnimator : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(ParticleAnimator, Kolvi::Component)
public:
    ParticleAnimator(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }

protected:
    ~ParticleAnimator() override = default;

private:
    bool m_Autodestruct = false;
};
