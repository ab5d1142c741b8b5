#pragma once
// Rotation by speed: an angular velocity of the particles' speed mapped from range, about z, or
// about every axis with separate curves when the particles rotate in 3D. The last module of a
// step. The system's update job.
#include <cstddef>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/Modules/RotationCurvesModule.h"

class ParticleBuffer;

class RotationBySpeedModule : public RotationCurvesModule
{
public:
    static const char* GetTypeString() { return "RotationBySpeedModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        RotationCurvesModule::Transfer(transfer);
        transfer.Transfer(range, "range");
    }
    // range.y at least range.x + 0.001.
    void CheckConsistency();

    // angularVelocity += sign x the curves at the particles' speed position, for [first, end).
    void Update(ParticleBuffer& buffer, size_t first, size_t end, float randomizeRotationDirection);

    Vector2f range{0.0f, 1.0f};
};
