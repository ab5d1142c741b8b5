/*
 * Tints the output colours by a gradient sampled at each particle's age or speed. Both render
 * steps hand a small position function to one shared loop, which multiplies into the colour array
 * in place and only reads the particle buffer. The array must therefore hold valid colours
 * beforehand, and the two steps can run one after the other on it.
 */
#include "Runtime/Particles/Modules/ColorBySpeedModule.h"
#include "Runtime/Particles/Modules/ColorModule.h"

#include "Runtime/Particles/ConsistencyClamps.h"
#include "Runtime/Particles/Modules/ModuleSpace.h"
#include "Runtime/Particles/Modules/ParticleBlocks.h"
#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
// Different offsets give the two modules separate random bytes from the same particle seed.
constexpr uint32_t kColorSeedOffset = 1494990940u;
constexpr uint32_t kColorBySpeedSeedOffset = 1089181156u;

// colors[i] of [first, end) times the gradient at time(i), with the particle's random byte for
// the random modes; the gradients baked once, the loop chosen once.
template <class Time>
void MultiplyByGradient(const MinMaxGradient& gradient, uint32_t seedOffset, const ParticleBuffer& buffer,
                        ColorRGBA32* colors, size_t first, size_t end, Time&& time)
{
    CompiledMinMaxGradient compiled;
    gradient.Compile(compiled);
    const bool random = gradient.UsesRandomByte();
    const uint32_t* seeds = buffer.randomSeed.data();
    gradient.WithEvaluator(compiled, [&](auto evaluate) {
        for (size_t i = first; i < end; ++i)
        {
            // The byte depends only on seed and offset, so a particle keeps its random choice from
            // frame to frame without storing it. The unsigned sum may wrap harmlessly.
            const uint8_t b = random ? RandomByte(XorShiftRandom(seeds[i] + seedOffset).Get()) : uint8_t(0);
            colors[i] = ModulateColor(colors[i], evaluate(time(i), b));
        }
    });
}
} // namespace

void ColorModule::UpdateRenderData(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t first, size_t end) const
{
    const float* agePercent = buffer.agePercent.data();
    // Ages are percentages, so 25 becomes gradient position 0.25.
    MultiplyByGradient(gradient, kColorSeedOffset, buffer, colors, first, end,
                       [agePercent](size_t i) { return agePercent[i] * 0.01f; });
}

void ColorBySpeedModule::CheckConsistency()
{
    // NaN is tested first because std::min would return it unchanged. A range of (2, 1) becomes
    // (0.999, 1): only the start moves.
    range.x = std::isnan(range.x) ? range.y - 0.001f : std::min(range.x, range.y - 0.001f);
}

void ColorBySpeedModule::UpdateRenderData(const ParticleBuffer& buffer, ColorRGBA32* colors, size_t first,
                                          size_t end) const
{
    const RangeScaleOffset mapping = ComputeRangeScaleOffset(range);
    const Vector3f* velocity = buffer.velocity.data();
    const Vector3f* animatedVelocity = buffer.animatedVelocity.data();
    MultiplyByGradient(gradient, kColorBySpeedSeedOffset, buffer, colors, first, end, [&](size_t i) {
        return SpeedPosition(velocity[i] + animatedVelocity[i], mapping);
    });
}
