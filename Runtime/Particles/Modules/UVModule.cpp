/*
 * Turns each particle's age into a position in the texture sheet. CheckConsistency brings the
 * settings into the ranges that UpdateRenderData divides and multiplies by, so it has to run after
 * they change. The curve value times cycles is wrapped to a fraction, which is either the answer
 * itself or a place within one row.
 */
#include "Runtime/Particles/Modules/UVModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Particles/ConsistencyClamps.h"
#include "Runtime/Particles/Modules/ParticleBlocks.h"
#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
constexpr uint32_t kFrameSeedOffset = 0x13740583u;
constexpr uint32_t kRowSeedOffset = 0xAF502044u;
} // namespace

void UVModule::CheckConsistency()
{
    animationType = std::clamp(animationType, int32_t(kSheetWholeSheet), int32_t(kSheetSingleRow));
    tilesX = tilesX < 2 ? 1 : tilesX;
    tilesY = tilesY < 2 ? 1 : tilesY;
    // A NaN or a count below 2 is one cycle.
    const float whole = std::floor(cycles);
    cycles = whole >= 2.0f ? whole : 1.0f;
    // Follows the tilesY clamp, because its upper limit depends on it.
    rowIndex = tilesY < 2 ? 0 : std::clamp(rowIndex, 0, tilesY - 1);
    frameOverTime.scalar = ClampSetting(frameOverTime.scalar, 0.0f, 1.0f);
    // The optimized form has to match the scalar just clamped.
    frameOverTime.RebuildOptimized();
}

void UVModule::UpdateRenderData(const ParticleBuffer& buffer, float* frames, size_t first, size_t end)
{
    // The share of one row in the sheet, 1 / tilesY.
    const float rowShare = (1.0f / (float(tilesX) * float(tilesY))) * float(tilesX);
    // With 4 rows and rowIndex 2 this is 0.25 * floor(4 * 0.5) = 0.5.
    const float fixedRowStart = rowShare * std::floor(float(tilesY) * (rowShare * float(rowIndex)));
    const bool singleRow = animationType == kSheetSingleRow;
    ForEachParticleBlock(first, end, [&](size_t begin, size_t n) {
        float times[kParticleBlockSize];
        float randoms[1][kParticleBlockSize];
        float values[kParticleBlockSize];
        const uint32_t* seeds = buffer.randomSeed.data() + begin;
        NormalizedAges(buffer.agePercent.data() + begin, n, times);
        if (frameOverTime.UsesMinCurve())
            ParticleRandomValues(seeds, kFrameSeedOffset, n, 1, randoms);
        EvaluateCurveBlock(frameOverTime, times, randoms[0], n, values);
        for (size_t k = 0; k < n; ++k)
        {
            const float c = cycles * values[k];
            // Keeps the fraction: 3 cycles at a curve value of 0.5 give 1.5, so u is 0.5.
            const float u = c - std::floor(c);
            if (!singleRow)
            {
                frames[begin + k] = u;
                continue;
            }
            // Drawn from the particle's seed alone, so its row stays the same from frame to frame.
            const float rowStart =
                randomRow ? rowShare * std::floor(float(tilesY) * RandomValue01(XorShiftRandom(seeds[k] + kRowSeedOffset).Get()))
                          : fixedRowStart;
            frames[begin + k] = (1.0f - u) * rowStart + u * (rowStart + rowShare);
        }
    });
}
