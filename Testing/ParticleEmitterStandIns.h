#pragma once
// Stand-ins for the mesh particle emitter (class 87, of the particles module) and a class derived
// from it, for the modules below the particles that hand an emitter its mesh: the emitter keeps
// the mesh identifier it is given and does nothing else.
#include <cstdint>

#include "Runtime/Core/GameObjects/Component.h"

class ClassRegistry;

namespace StandIn
{
class ParticleEmitter : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(ParticleEmitter, Kolvi::Component)
public:
    ParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~ParticleEmitter() override = default;
};

class MeshParticleEmitter : public ParticleEmitter
{
    KV_DECLARE_OBJECT_CLASS(MeshParticleEmitter, ParticleEmitter)
public:
    MeshParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    int32_t meshInstanceID = 0;

protected:
    ~MeshParticleEmitter() override = default;
};

class DerivedMeshParticleEmitter : public MeshParticleEmitter
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(DerivedMeshParticleEmitter, MeshParticleEmitter, 42, false)
public:
    DerivedMeshParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~DerivedMeshParticleEmitter() override = default;
};
} // namespace StandIn

void RegisterParticleEmitterStandIns(ClassRegistry& registry);
