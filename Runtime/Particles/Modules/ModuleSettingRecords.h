#pragma once
// The modules whose own steps are still to come, as records of the settings that the spawn
// step, the optional arrays and the bounds already read. Each is off by default and, while its
// steps are missing, switching it on only changes what those readers see.
#include <cstdint>

#include "Runtime/Particles/Modules/ParticleSystemModule.h"

// Rotation over lifetime, and rotation by speed: with separate axes the particles need 3D
// rotations; either needs angular velocities.
struct RotationModule : ParticleSystemModule
{
    RotationModule() : ParticleSystemModule(false) {}
    bool separateAxes = false;
};

struct RotationBySpeedModule : ParticleSystemModule
{
    RotationBySpeedModule() : ParticleSystemModule(false) {}
    bool separateAxes = false;
};

enum InheritVelocityMode : int32_t
{
    kInheritVelocityInitial = 0,
    kInheritVelocityCurrent = 1,
};

// The emitter's velocity handed to the particles: at birth (Initial) or every step.
struct InheritVelocityModule : ParticleSystemModule
{
    InheritVelocityModule() : ParticleSystemModule(false) {}
    int32_t m_Mode = kInheritVelocityInitial;
    MinMaxCurve m_Curve;
};

// Size over lifetime and by speed: their largest value widens the bounds' size margin.
struct SizeModule : ParticleSystemModule
{
    SizeModule() : ParticleSystemModule(false) {}
    MinMaxCurve curve;
};

struct SizeBySpeedModule : ParticleSystemModule
{
    SizeBySpeedModule() : ParticleSystemModule(false) {}
    MinMaxCurve curve;
};

// Wind zones: their query between steps reads the bounds, which are then kept current.
struct ExternalForcesModule : ParticleSystemModule
{
    ExternalForcesModule() : ParticleSystemModule(false) {}
};

enum ParticleCollisionType : int32_t
{
    kParticleCollisionPlanes = 0,
    kParticleCollisionWorld = 1,
};

// Collisions: which job group a system's update runs in and how much of the world-collision
// budget it takes. Quality 0 collides every particle; higher qualities share the quality level's
// raycast budget, and quality 2 collides one frame in five.
struct CollisionModule : ParticleSystemModule
{
    CollisionModule() : ParticleSystemModule(false) {}
    int32_t type = kParticleCollisionPlanes;
    int32_t quality = 0;
    bool sendCollisionMessages = false;
};
