/*
 * Keeps one particle system's modules together by value, so they are built and destroyed with the
 * struct and none is ever null. A module that is switched off is still present with its settings,
 * which is why readers test its enabled flag rather than its existence. C++ constructs the members
 * in the order they are declared and destroys them in reverse.
 */
#pragma once
// The fixed set of modules one particle system owns, in the order they are stored.
#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/CollisionModule.h"
#include "Runtime/Particles/Modules/ColorBySpeedModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"
#include "Runtime/Particles/Modules/EmissionModule.h"
#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/InheritVelocityModule.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/RotationBySpeedModule.h"
#include "Runtime/Particles/Modules/RotationModule.h"
#include "Runtime/Particles/Modules/ShapeModule.h"
#include "Runtime/Particles/Modules/SizeBySpeedModule.h"
#include "Runtime/Particles/Modules/SizeModule.h"
#include "Runtime/Particles/Modules/SubModule.h"
#include "Runtime/Particles/Modules/UVModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"

struct ParticleSystemModules
{
    // owner hears the messages of the shape's mesh.
    explicit ParticleSystemModules(Object* owner = nullptr) : shape(owner) {}

    InitialModule initial;
    ShapeModule shape;
    EmissionModule emission;
    SizeModule size;
    RotationModule rotation;
    ColorModule color;
    UVModule uv;
    VelocityModule velocity;
    InheritVelocityModule inheritVelocity;
    ForceModule force;
    ExternalForcesModule externalForces;
    ClampVelocityModule clampVelocity;
    SizeBySpeedModule sizeBySpeed;
    RotationBySpeedModule rotationBySpeed;
    ColorBySpeedModule colorBySpeed;
    CollisionModule collision;
    SubModule sub;

    // Reads both switches at the time of the call, so a result kept by the caller goes stale when
    // either one is toggled.
    bool AnyRotationModuleEnabled() const { return rotation.enabled || rotationBySpeed.enabled; }
};
