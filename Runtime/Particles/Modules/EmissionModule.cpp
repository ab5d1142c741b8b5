/*
 * Turns a step of the cycle into a whole number of particles. The rate's share is added to the
 * fraction left by the step before, the whole part is emitted and the rest stays in the
 * accumulator, which therefore has to be kept from step to step. In time mode the bursts inside
 * the step are added on top, split in two ranges when the cycle wrapped.
 */
#include "Runtime/Particles/Modules/EmissionModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ConsistencyClamps.h"
#include "Runtime/Particles/ParticlePlaybackState.h"

namespace
{
// The rate's share of one step never exceeds this, so the count stays a plain integer however
// large a stored rate is (the particle limit cuts far below it).
constexpr float kMostRateParticlesPerStep = 16777216.0f;
// A burst at exactly the cycle's length still fires in the step that wraps.
constexpr float kCycleEndTolerance = 0.0001f;
} // namespace

EmissionModule::EmissionModule() : ParticleSystemModule(true)
{
    rate.scalar = kDefaultRate;
    rate.RebuildOptimized();
}

void EmissionModule::CheckConsistency()
{
    rate.scalar = AtLeastSetting(rate.scalar, 0.0f);
    // The optimized form is derived from the scalar, so it is rebuilt after the clamp.
    rate.RebuildOptimized();
    for (int32_t i = 0; i < std::min<int32_t>(m_BurstCount, kMaxEmissionBursts); ++i)
    {
        burstTimes[i] = AtLeastSetting(burstTimes[i], 0.0f);
        burstMaxCounts[i] = std::max(burstMinCounts[i], burstMaxCounts[i]);
    }
}

int32_t EmissionModule::CountBursts(XorShiftRandom& random, float from, float to) const
{
    int32_t count = 0;
    for (int32_t i = 0; i < std::min<int32_t>(m_BurstCount, kMaxEmissionBursts); ++i)
    {
        // The half-open range lets a burst on the border of two adjoining steps fire once, in the
        // later one.
        if (burstTimes[i] < from || burstTimes[i] >= to)
            continue;
        const uint16_t lowest = burstMinCounts[i];
        const uint16_t bound = burstMaxCounts[i];
        // The bound is exclusive: 2 and 5 give 2 + (0 to 2). Equal counts take the first branch,
        // which avoids a modulo by zero and draws nothing.
        count += bound <= lowest ? lowest : lowest + int32_t(random.Get() % uint32_t(bound - lowest));
    }
    return count;
}

int32_t EmissionModule::ComputeEmissionCount(EmissionAccumulator& accumulator, XorShiftRandom& random,
                                             EmissionModule& module, const Vector3f& emitterVelocity, float t0,
                                             float t1, float dt, float cycleLength, int32_t& rateCount)
{
    const float r = RandomValue01(random.Get());
    float amount;
    // Times below 0 count as 0, so a step wholly before the cycle's start is not taken for a wrap.
    const bool wrapped = module.m_Type != kEmissionTypeDistance && std::max(t1, 0.0f) < std::max(t0, 0.0f);
    if (module.m_Type == kEmissionTypeDistance)
        amount = std::max(0.0f, module.rate.Evaluate(t1 / cycleLength, r)) * dt * Magnitude(emitterVelocity);
    else
    {
        t0 = std::max(t0, 0.0f);
        t1 = std::max(t1, 0.0f);
        const float endRate = std::max(0.0f, module.rate.Evaluate(t1 / cycleLength, r));
        amount = wrapped ? t1 * endRate + (cycleLength - t0) * std::max(0.0f, module.rate.Evaluate(1.0f, r))
                         : (t1 - t0) * endRate;
    }
    // A NaN amount (a NaN time or velocity) emits nothing.
    amount = std::isnan(amount) ? 0.0f : std::min(amount, kMostRateParticlesPerStep);
    // The part of a step between two particles; amounts under 1e-4 give 1 instead of a huge
    // quotient.
    accumulator.spacing = amount >= 1e-4f ? 1.0f / amount : 1.0f;
    const float owed = std::min(amount + accumulator.fraction, kMostRateParticlesPerStep);
    rateCount = int32_t(owed);
    // An amount of 2.5 on a carried 0.75 owes 3.25: 3 are emitted now and 0.25 is carried on.
    accumulator.fraction = owed - float(rateCount);

    if (module.m_Type == kEmissionTypeDistance)
        return rateCount;
    int32_t bursts;
    if (wrapped)
    {
        // The new cycle's start is counted before the old cycle's end, which fixes the order in
        // which ranged bursts draw.
        bursts = module.CountBursts(random, 0.0f, t1);
        bursts += module.CountBursts(random, t0, cycleLength + kCycleEndTolerance);
    }
    else
        bursts = module.CountBursts(random, t0, t1);
    return rateCount + bursts;
}
