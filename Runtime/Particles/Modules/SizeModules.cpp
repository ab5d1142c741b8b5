/*
 * Scales drawn sizes in place by a curve, read at the particle's age for one module and at its
 * speed for the other. Both UpdateRenderData methods pass MultiplySizes a callable that fills in
 * the curve positions of a block, so the random draws and the floor at 0 are written once. The
 * sizes must be filled in beforehand, and the factors of the two modules multiply.
 */
#include "Runtime/Particles/Modules/SizeBySpeedModule.h"
#include "Runtime/Particles/Modules/SizeModule.h"

#include "Runtime/Particles/Modules/ModuleSpace.h"
#include "Runtime/Particles/Modules/ParticleBlocks.h"
#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
// Two different offsets, so one particle's seed gives each module its own random number.
constexpr uint32_t kSizeSeedOffset = 0x8D2C8431u;
constexpr uint32_t kSizeBySpeedSeedOffset = 0xF3857F6Fu;

// sizes[i] *= max(curve at times(block), 0) for [first, end); a negative factor draws nothing
// rather than a mirrored particle.
template <class Times>
void MultiplySizes(MinMaxCurve& curve, uint32_t seedOffset, const ParticleBuffer& buffer, float* sizes,
                   size_t first, size_t end, Times&& times)
{
    ForEachParticleBlock(first, end, [&](size_t begin, size_t n) {
        float t[kParticleBlockSize];
        float randoms[1][kParticleBlockSize];
        float values[kParticleBlockSize];
        times(begin, n, t);
        // Without a min curve randoms stays unset.
        if (curve.UsesMinCurve())
            ParticleRandomValues(buffer.randomSeed.data() + begin, seedOffset, n, 1, randoms);
        EvaluateCurveBlock(curve, t, randoms[0], n, values);
        for (size_t k = 0; k < n; ++k)
            sizes[begin + k] *= values[k] > 0.0f ? values[k] : 0.0f;
    });
}
} // namespace

void SizeModule::UpdateRenderData(const ParticleBuffer& buffer, float* sizes, size_t first, size_t end)
{
    const float* agePercent = buffer.agePercent.data();
    MultiplySizes(curve, kSizeSeedOffset, buffer, sizes, first, end,
                  [agePercent](size_t begin, size_t n, float* out) { NormalizedAges(agePercent + begin, n, out); });
}

void SizeBySpeedModule::CheckConsistency()
{
    // std::min would keep a NaN given as its first argument, hence the separate test. A range of
    // (5, 1) becomes (0.999, 1).
    range.x = std::isnan(range.x) ? range.y - 0.001f : std::min(range.x, range.y - 0.001f);
}

void SizeBySpeedModule::UpdateRenderData(const ParticleBuffer& buffer, float* sizes, size_t first, size_t end)
{
    const RangeScaleOffset mapping = ComputeRangeScaleOffset(range);
    const Vector3f* velocity = buffer.velocity.data();
    const Vector3f* animatedVelocity = buffer.animatedVelocity.data();
    MultiplySizes(curve, kSizeBySpeedSeedOffset, buffer, sizes, first, end, [&](size_t begin, size_t n, float* out) {
        for (size_t k = 0; k < n; ++k)
            out[k] = SpeedPosition(velocity[begin + k] + animatedVelocity[begin + k], mapping);
    });
}
