#pragma once
// Rotation over lifetime: an angular velocity of the particles' age, about z, or about every axis
// with separate curves when the particles rotate in 3D. Each particle turns the negative way
// when its direction draw is not above the Initial module's randomizeRotationDirection. The
// system's update job.
#include <cstddef>

#include "Runtime/Particles/Modules/RotationCurvesModule.h"

class ParticleBuffer;

class RotationModule : public RotationCurvesModule
{
public:
    static const char* GetTypeString() { return "RotationModule"; }

    // angularVelocity += sign x the curves at the particles' age, for [first, end).
    void Update(ParticleBuffer& buffer, size_t first, size_t end, float randomizeRotationDirection);
    // The procedural path: every particle turned by the curves' integral over its age times its
    // lifetime; about x, y and z with separateAxes (x and y when the particles rotate in 3D),
    // else about z only.
    void UpdateProcedural(ParticleBuffer& buffer, float randomizeRotationDirection) const;
};
