#pragma once
// The fixed set of modules one particle system owns.
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/ModuleSettingRecords.h"

struct ParticleSystemModules
{
    InitialModule initial;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    InheritVelocityModule inheritVelocity;
    ExternalForcesModule externalForces;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    CollisionModule collision;

    bool AnyRotationModuleEnabled() const { return rotation.enabled || rotationBySpeed.enabled; }
};
