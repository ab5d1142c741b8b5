#pragma once
// How many particles a system creates in each step: a continuous rate per second of the cycle or
// per unit of distance the emitter travels, and up to four bursts at fixed times of the cycle.
// Counted on the system's update job.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

struct EmissionAccumulator;

enum EmissionType : int32_t
{
    kEmissionTypeTime = 0,
    kEmissionTypeDistance = 1,
};

constexpr int32_t kMaxEmissionBursts = 4;

class EmissionModule : public ParticleSystemModule
{
public:
    EmissionModule();

    static const char* GetTypeString() { return "EmissionModule"; }
    // Version 2; data of version 1 or less has no maximum counts, which then equal the minima.
    // A stored burst count above the four slots reads as 4.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The rate's scalar to at least 0; every burst in use at time 0 or later, its maximum at
    // least its minimum.
    void CheckConsistency();

    void AwakeFromLoad(const ParticleMainSettings& settings) { ResetSeed(settings); }
    void ResetSeed(const ParticleMainSettings& settings) { ResetSeedOf(random, settings); }

    // The particles of one step from t0 to t1 seconds into the cycle (t1 < t0 when the cycle
    // wrapped), dt seconds long: the rate's count, carrying its fraction and spacing in the
    // accumulator, plus the bursts whose times the step covers (time mode only). rateCount gets
    // the rate's share. Draws one value from random for the rate and one per ranged burst.
    static int32_t ComputeEmissionCount(EmissionAccumulator& accumulator, XorShiftRandom& random,
                                        EmissionModule& module, const Vector3f& emitterVelocity, float t0, float t1,
                                        float dt, float cycleLength, int32_t& rateCount);

    int32_t m_Type = kEmissionTypeTime;
    MinMaxCurve rate;
    float burstTimes[kMaxEmissionBursts] = {};
    uint16_t burstMinCounts[kMaxEmissionBursts] = {30, 30, 30, 30};
    // The count of a burst lies in [minimum, maximum), or is the minimum when they are equal.
    uint16_t burstMaxCounts[kMaxEmissionBursts] = {30, 30, 30, 30};
    // The slots in use, from slot 0 upward.
    uint8_t m_BurstCount = 0;
    XorShiftRandom random;

private:
    static constexpr float kDefaultRate = 1.0f;
    // Adds the bursts whose time lies in [from, to), slots in order.
    int32_t CountBursts(XorShiftRandom& random, float from, float to) const;
};

template <class TransferFunction>
void EmissionModule::Transfer(TransferFunction& transfer)
{
    ParticleSystemModule::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Type, "m_Type");
    transfer.Transfer(rate, "rate");
    static const char* const kMinNames[] = {"cnt0", "cnt1", "cnt2", "cnt3"};
    static const char* const kMaxNames[] = {"cntmax0", "cntmax1", "cntmax2", "cntmax3"};
    static const char* const kTimeNames[] = {"time0", "time1", "time2", "time3"};
    for (int32_t i = 0; i < kMaxEmissionBursts; ++i)
        transfer.Transfer(burstMinCounts[i], kMinNames[i]);
    const bool oldRecord = transfer.IsVersionAtMost(1) && !transfer.IsCurrentVersion();
    for (int32_t i = 0; i < kMaxEmissionBursts; ++i)
    {
        if (oldRecord)
            burstMaxCounts[i] = burstMinCounts[i];
        else
            transfer.Transfer(burstMaxCounts[i], kMaxNames[i]);
    }
    for (int32_t i = 0; i < kMaxEmissionBursts; ++i)
        transfer.Transfer(burstTimes[i], kTimeNames[i]);
    transfer.Transfer(m_BurstCount, "m_BurstCount");
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
        if (m_BurstCount > kMaxEmissionBursts)
            m_BurstCount = uint8_t(kMaxEmissionBursts);
}
