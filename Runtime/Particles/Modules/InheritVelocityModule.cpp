/*
 * Adds a share of the emitter's velocity to the particles' animated velocity, block by block. The
 * mode picks the velocity: one shared current value, or the one recorded for each particle at
 * birth. Initial mode does nothing here without those records or when the share is constant.
 */
#include "Runtime/Particles/Modules/InheritVelocityModule.h"

#include "Runtime/Particles/Modules/ParticleBlocks.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticlePlaybackState.h"

void InheritVelocityModule::Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                                   ParticleBuffer& buffer, size_t first, size_t end)
{
    if (settings.moveWithTransform)
        return;
    const bool current = m_Mode == kInheritVelocityCurrent;
    // Initial mode reads each particle's own record; a constant share was given at birth.
    if (!current && (!buffer.HasEmitterVelocity() || AppliesAtBirth()))
        return;
    Vector3f* animatedVelocity = buffer.animatedVelocity.data();
    ForEachParticleBlock(first, end, [&](size_t begin, size_t n) {
        float times[kParticleBlockSize];
        float randoms[1][kParticleBlockSize];
        float shares[kParticleBlockSize];
        NormalizedAges(buffer.agePercent.data() + begin, n, times);
        // The draw comes from the particle's seed and a fixed offset, so its pick between the two
        // bounds stays the same from step to step.
        if (m_Curve.UsesMinCurve())
            ParticleRandomValues(buffer.randomSeed.data() + begin, kInheritVelocitySeedOffset, n, 1, randoms);
        EvaluateCurveBlock(m_Curve, times, randoms[0], n, shares);
        for (size_t k = 0; k < n; ++k)
        {
            const Vector3f& emitter = current ? state.emitterVelocity : buffer.emitterVelocity[begin + k];
            // Added, not assigned, so what the animated velocity already holds is kept: an emitter
            // velocity of 4 along X with a share of 0.25 adds 1.
            animatedVelocity[begin + k] += emitter * shares[k];
        }
    });
}
