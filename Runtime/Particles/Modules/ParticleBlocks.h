#pragma once
// The module loops run over a particle range in blocks small enough for the stack: the times and
// random values of a block first, then each curve evaluated over the block in one loop chosen by
// its mode, then the block's arithmetic.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "Runtime/Particles/MinMaxCurve.h"
#include "Runtime/Particles/ParticleRandom.h"

constexpr size_t kParticleBlockSize = 256;
// The random values handed to curves that read none.
inline constexpr float kNoRandomValues[kParticleBlockSize] = {};

// block(begin, count) for consecutive blocks of [first, end).
template <class Block>
void ForEachParticleBlock(size_t first, size_t end, Block&& block)
{
    for (size_t begin = first; begin < end; begin += kParticleBlockSize)
        block(begin, std::min(kParticleBlockSize, end - begin));
}

// The normalized ages of n particles.
inline void NormalizedAges(const float* agePercent, size_t n, float* out)
{
    for (size_t k = 0; k < n; ++k)
        out[k] = agePercent[k] * 0.01f;
}

// Draws 1 to drawCount (at most 3) of each particle's generator seeded with its seed plus offset,
// as values in [0, 1]: out[d][k] for draw d + 1 of particle k.
inline void ParticleRandomValues(const uint32_t* seeds, uint32_t seedOffset, size_t n, int32_t drawCount,
                                 float (*out)[kParticleBlockSize])
{
    for (size_t k = 0; k < n; ++k)
    {
        XorShiftRandom random(seeds[k] + seedOffset);
        for (int32_t d = 0; d < drawCount; ++d)
            out[d][k] = RandomValue01(random.Get());
    }
}

// out[k] = the curve at times[k] with random value randoms[k]; a curve that reads no random
// value takes kNoRandomValues instead.
inline void EvaluateCurveBlock(MinMaxCurve& curve, const float* times, const float* randoms, size_t n, float* out)
{
    if (!curve.UsesMinCurve())
        randoms = kNoRandomValues;
    curve.WithEvaluator([&](auto evaluate) {
        for (size_t k = 0; k < n; ++k)
            out[k] = evaluate(times[k], randoms[k]);
    });
}
