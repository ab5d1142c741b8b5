#pragma once
// The settings of a whole particle system: its emission cycle, start delay, playback speed,
// looping, simulation space, scaling mode and random seed. They have no node of their own in the
// stored form: their fields stand directly in the particle system's record.
#include <cstdint>

#include "Runtime/Particles/MinMaxCurve.h"

// How the emitter's scale reaches the system (the emitter transform reads it).
enum ParticleScalingMode : int32_t
{
    kParticleScalingHierarchy = 0,
    kParticleScalingLocal = 1,
    kParticleScalingShape = 2,
};

struct ParticleMainSettings
{
    // A constant 0: the system starts as soon as it plays.
    ParticleMainSettings();

    // The particle system's record holds these fields after the component's. Data of record
    // version 1 or less stored the delay as a plain float and knew only the shape scaling mode.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // After every transfer: the cycle to [0.1, 100000], the delay's scalar and the speed to at
    // least 0. A NaN takes the lower bound.
    void CheckConsistency();

    MinMaxCurve startDelay;
    float lengthInSec = 5.0f;
    float speed = 1.0f;
    // 0: a new automatic seed each time the seeds are reset.
    uint32_t randomSeed = 0;
    bool looping = true;
    bool prewarm = false;
    bool playOnAwake = true;
    // Particles live in the emitter's local space (true) or in world space.
    bool moveWithTransform = true;
    int32_t scalingMode = kParticleScalingLocal;
};

template <class TransferFunction>
void ParticleMainSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(lengthInSec, "lengthInSec");
    const bool oldRecord = transfer.IsVersionAtMost(1) && !transfer.IsCurrentVersion();
    if (oldRecord)
    {
        transfer.Transfer(startDelay.scalar, "startDelay");
        startDelay.RebuildOptimized();
    }
    else
        transfer.Transfer(startDelay, "startDelay");
    transfer.Transfer(speed, "speed");
    transfer.Transfer(randomSeed, "randomSeed");
    transfer.Transfer(looping, "looping");
    transfer.Transfer(prewarm, "prewarm");
    transfer.Transfer(playOnAwake, "playOnAwake");
    transfer.Transfer(moveWithTransform, "moveWithTransform");
    if (oldRecord)
        scalingMode = kParticleScalingShape;
    else
        transfer.Transfer(scalingMode, "scalingMode");
}
