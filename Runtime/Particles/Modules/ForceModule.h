#pragma once
// A constant or curved acceleration over the particles' age, in the emitter's local space or in
// world space, drawn once per particle or anew every step. The system's update job.
#include <cstddef>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;
struct ParticlePlaybackState;

class ForceModule : public ParticleSystemModule
{
public:
    ForceModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "ForceModule"; }
    // The generator is not stored.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // velocity += force x dt for [first, end).
    void Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state, ParticleBuffer& buffer,
                size_t first, size_t end, float dt);
    // The procedural path: every particle's velocity and position as the force has changed them
    // since its birth (the force's first and second integrals over its age, times its lifetime and
    // its square).
    void UpdateProcedural(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                          ParticleBuffer& buffer) const;
    // The box the force can move a particle in a life of lifetime seconds, carried through matrix
    // (as the box of its corners) when the force is given in world space.
    MinMaxAABB CalculateProceduralBounds(const Matrix4x4f& matrix, float lifetime) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace = false;
    // The random modes draw from the module's own generator every step, three draws a particle.
    bool randomizePerFrame = false;
    // Never re-seeded.
    XorShiftRandom random;
};

template <class TransferFunction>
void ForceModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Transfer(randomizePerFrame, "randomizePerFrame");
    transfer.Align();
}
