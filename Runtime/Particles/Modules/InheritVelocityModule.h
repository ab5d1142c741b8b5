#pragma once
// The emitter's motion handed to the particles of a world-space system: the velocity it had at
// each particle's birth (Initial) or its velocity now (Current), times a share over the age. A
// constant share in Initial mode is given once at birth by the spawn step; the rest every step
// into the animated velocity. The system's update job.
#include <cstddef>
#include <cstdint>

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;
struct ParticlePlaybackState;

enum InheritVelocityMode : int32_t
{
    kInheritVelocityInitial = 0,
    kInheritVelocityCurrent = 1,
};

class InheritVelocityModule : public ParticleSystemModule
{
public:
    InheritVelocityModule() : ParticleSystemModule(false) {}

    static const char* GetTypeString() { return "InheritVelocityModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.Transfer(m_Mode, "m_Mode");
        transfer.Transfer(m_Curve, "m_Curve");
    }

    // Whether the share is given at birth only (Initial mode with a constant share).
    bool AppliesAtBirth() const
    {
        return m_Mode == kInheritVelocityInitial &&
               (m_Curve.minMaxState == kMinMaxScalar || m_Curve.minMaxState == kMinMaxTwoScalars);
    }
    // Whether the particles must record the emitter's velocity at their birth.
    bool NeedsEmitterVelocities() const
    {
        return m_Mode == kInheritVelocityInitial &&
               (m_Curve.minMaxState == kMinMaxCurve || m_Curve.minMaxState == kMinMaxTwoCurves);
    }

    // animatedVelocity += the emitter's velocity x the share, for [first, end) of a world-space
    // system.
    void Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state, ParticleBuffer& buffer,
                size_t first, size_t end);

    int32_t m_Mode = kInheritVelocityInitial;
    MinMaxCurve m_Curve;
};

// Added to a particle's seed for the draw of its share.
constexpr uint32_t kInheritVelocitySeedOffset = 3401255u;
