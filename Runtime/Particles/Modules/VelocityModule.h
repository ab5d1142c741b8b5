#pragma once
// Velocity over lifetime: a velocity of three curves over the particles' age, in the emitter's
// local space or in world space, added to the animated velocity each step so that it never
// accumulates. The system's update job.
#include <cstddef>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;
struct ParticlePlaybackState;

class VelocityModule : public ParticleSystemModule
{
public:
    VelocityModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "VelocityModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }

    // animatedVelocity += the curves' velocity for [first, end).
    void Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state, ParticleBuffer& buffer,
                size_t first, size_t end);
    // The procedural path: every particle moved by the curves' integral over its age times its
    // lifetime, and given their velocity now.
    void UpdateProcedural(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                          ParticleBuffer& buffer);
    // The box the curves can move a particle in lifetime seconds, turned by matrix's rotation
    // (as the box of its corners) when the curves are world velocities.
    MinMaxAABB CalculateProceduralBounds(const Matrix4x4f& matrix, float lifetime) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
};
