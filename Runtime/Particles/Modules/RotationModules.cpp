/*
 * Turns particles by curves in two ways. The Update methods add to the angular velocity: each
 * supplies its own curve position, age or speed, to AddAngularVelocities, which does the shared
 * work on the axes, signs and random values. UpdateProcedural skips angular velocity and writes
 * the rotation directly from the curves' integral.
 */
#include "Runtime/Particles/Modules/RotationBySpeedModule.h"
#include "Runtime/Particles/Modules/RotationModule.h"

#include "Runtime/Particles/Modules/CurveIntegrals.h"
#include "Runtime/Particles/Modules/InitialModule.h"
#include "Runtime/Particles/Modules/ModuleSpace.h"
#include "Runtime/Particles/Modules/ParticleBlocks.h"
#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
// Added to the particle's seed before drawing. Update and UpdateProcedural share this offset, so a
// particle gets the same random value on both paths.
constexpr uint32_t kRotationSeedOffset = 0x6AED452Eu;
constexpr uint32_t kRotationBySpeedSeedOffset = 0xDEC4AEA1u;

// angularVelocity[axis] += sign x the axis's curve at times(block) for [first, end): z only in
// 2D, each axis with its own curve with separateAxes, else the one curve for all.
template <class Times>
void AddAngularVelocities(ParticleBuffer& buffer, size_t first, size_t end, MinMaxCurve* const (&curves)[3],
                          uint32_t seedOffset, float randomizeRotationDirection, Times&& times)
{
    if (!buffer.HasAngularVelocity())
        return;
    // Axis 2 is z, so a 2D system runs the axis loops once.
    const int32_t firstAxis = buffer.Has3DRotation() ? 0 : 2;
    const uint32_t* seeds = buffer.randomSeed.data();
    if (curves[0]->IsConstant() && curves[1]->IsConstant() && curves[2]->IsConstant())
    {
        // One spin an axis; only its direction differs between particles.
        for (size_t i = first; i < end; ++i)
        {
            const float sign = RotationDirectionSign(seeds[i], randomizeRotationDirection);
            for (int32_t axis = firstAxis; axis < 3; ++axis)
                buffer.angularVelocity[axis][i] += sign * curves[axis]->scalar;
        }
        return;
    }
    ForEachParticleBlock(first, end, [&](size_t begin, size_t n) {
        // A block holds at most 256 particles, so 600 particles run as 256, 256 and 88.
        float t[kParticleBlockSize];
        float signs[kParticleBlockSize];
        float randoms[1][kParticleBlockSize];
        float values[kParticleBlockSize];
        times(begin, n, t);
        const uint32_t* seeds = buffer.randomSeed.data() + begin;
        for (size_t k = 0; k < n; ++k)
            signs[k] = RotationDirectionSign(seeds[k], randomizeRotationDirection);
        // The axes share one draw per particle, made only when the first curve needs it: a
        // particle at 0.3 between its x curves is also at 0.3 between its z curves.
        bool drawn = false;
        for (int32_t axis = firstAxis; axis < 3; ++axis)
        {
            MinMaxCurve& curve = *curves[axis];
            if (curve.UsesMinCurve() && !drawn)
            {
                ParticleRandomValues(seeds, seedOffset, n, 1, randoms);
                drawn = true;
            }
            // randoms may still be unset here; the call then reads kNoRandomValues, because the
            // curve uses no min curve.
            EvaluateCurveBlock(curve, t, randoms[0], n, values);
            float* angularVelocity = buffer.angularVelocity[axis].data() + begin;
            for (size_t k = 0; k < n; ++k)
                angularVelocity[k] += signs[k] * values[k];
        }
    });
}
} // namespace

void RotationModule::Update(ParticleBuffer& buffer, size_t first, size_t end, float randomizeRotationDirection)
{
    MinMaxCurve* curves[3];
    GetAxisCurves(curves);
    const float* agePercent = buffer.agePercent.data();
    AddAngularVelocities(buffer, first, end, curves, kRotationSeedOffset, randomizeRotationDirection,
                         [agePercent](size_t begin, size_t n, float* out) { NormalizedAges(agePercent + begin, n, out); });
}

void RotationModule::UpdateProcedural(ParticleBuffer& buffer, float randomizeRotationDirection) const
{
    const int32_t firstAxis = separateAxes && buffer.Has3DRotation() ? 0 : 2;
    const MinMaxCurve* curves[3] = {&x, &y, &curve};
    for (int32_t axis = firstAxis; axis < 3; ++axis)
    {
        const CurveIntegrals integrals(*curves[axis]);
        float* rotation = buffer.rotation[axis].data();
        for (size_t i = 0, count = buffer.GetParticleCount(); i < count; ++i)
        {
            const uint32_t seed = buffer.randomSeed[i];
            const float sign = RotationDirectionSign(seed, randomizeRotationDirection);
            const float r = RandomValue01(XorShiftRandom(seed + kRotationSeedOffset).Get());
            // Dividing by the inverse lifetime multiplies by the lifetime: a constant curve of 2
            // at half of a 4 second life gives 1 / 0.25 = 4. The result is added, so a second call
            // would turn the particle again.
            rotation[i] += sign * integrals.Integral(buffer.agePercent[i] * 0.01f, r) / buffer.invStartLifetime[i];
        }
    }
}

void RotationBySpeedModule::CheckConsistency()
{
    // std::max alone would keep a range.y that is NaN, as comparisons with NaN are false.
    range.y = std::isnan(range.y) ? range.x + 0.001f : std::max(range.y, range.x + 0.001f);
}

void RotationBySpeedModule::Update(ParticleBuffer& buffer, size_t first, size_t end, float randomizeRotationDirection)
{
    MinMaxCurve* curves[3];
    GetAxisCurves(curves);
    // For a range of 2 to 6 the scale is 0.25 and the offset -0.5, so speed 5 maps to 0.75.
    const RangeScaleOffset mapping = ComputeRangeScaleOffset(range);
    const Vector3f* velocity = buffer.velocity.data();
    const Vector3f* animatedVelocity = buffer.animatedVelocity.data();
    AddAngularVelocities(buffer, first, end, curves, kRotationBySpeedSeedOffset, randomizeRotationDirection,
                         [&](size_t begin, size_t n, float* out) {
                             for (size_t k = 0; k < n; ++k)
                                 out[k] = SpeedPosition(velocity[begin + k] + animatedVelocity[begin + k], mapping);
                         });
}
