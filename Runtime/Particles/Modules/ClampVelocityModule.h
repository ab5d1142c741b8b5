#pragma once
// Limits the particles' speed over their age, as a whole or per axis, removing a share of the
// excess every 1/30 s. The last velocity step: it sees every force of the step. The system's
// update job.
#include <cstddef>

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;
struct ParticlePlaybackState;

class ClampVelocityModule : public ParticleSystemModule
{
public:
    ClampVelocityModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "ClampVelocityModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // dampen to [0, 1], every limit's scalar to at least 0.
    void CheckConsistency();

    // The velocities of [first, end) cut towards their limits; the animated velocities are left.
    void Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state, ParticleBuffer& buffer,
                size_t first, size_t end, float dt);

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve magnitude;
    // The per-axis limits are world axes.
    bool inWorldSpace = false;
    bool separateAxis = false;
    // The share (0..1) of the excess removed per 1/30 s.
    float dampen = 1.0f;
};

template <class TransferFunction>
void ClampVelocityModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
    transfer.Transfer(magnitude, "magnitude");
    transfer.Transfer(separateAxis, "separateAxis");
    transfer.Transfer(inWorldSpace, "inWorldSpace");
    transfer.Align();
    transfer.Transfer(dampen, "dampen");
}
