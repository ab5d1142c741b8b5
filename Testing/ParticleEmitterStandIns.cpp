#include "Testing/ParticleEmitterStandIns.h"

#include "Runtime/Core/Objects/ClassRegistry.h"

void RegisterParticleEmitterStandIns(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<StandIn::MeshParticleEmitter>(registry);
    RegisterClassCallbacksOf<StandIn::DerivedMeshParticleEmitter>(registry);
}
