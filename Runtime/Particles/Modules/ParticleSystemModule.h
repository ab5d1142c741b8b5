#pragma once
// The base of every particle module: a plain record owned by its particle system, skipped by
// every simulation step while its enabled switch is off. Each module's stored node opens with
// "enabled" and an alignment to 4 bytes.
#include "Runtime/Particles/ParticleMainSettings.h"
#include "Runtime/Particles/ParticleRandom.h"

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool enabledByDefault) : enabled(enabledByDefault) {}
    virtual ~ParticleSystemModule() = default;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
    }

    bool enabled;

protected:
    // The module's generator from the system's seed, or from the next automatic seed when that
    // is 0.
    static void ResetSeedOf(XorShiftRandom& random, const ParticleMainSettings& settings);
};
