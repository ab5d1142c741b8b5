/*
 * Pulls particle velocities down towards a limit that may vary with age and a random value. The
 * limit applies to the sum of a particle's own and animated velocity, and the animated part is
 * then subtracted again, so only the own velocity changes. A constant limit on total speed takes a
 * short loop; the other cases evaluate their curves block by block, and per-axis limits may also
 * convert to the module's space and back.
 */
#include "Runtime/Particles/Modules/ClampVelocityModule.h"

#include <cmath>

#include "Runtime/Particles/ConsistencyClamps.h"
#include "Runtime/Particles/Modules/ModuleSpace.h"
#include "Runtime/Particles/Modules/ParticleBlocks.h"
#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
constexpr uint32_t kLimitSeedOffset = 322376503u;

// |value| above limit moves to d x limit + (1 - d) x |value|, keeping its sign.
float ClampAxis(float value, float limit, float d)
{
    const float size = std::fabs(value);
    // Written as a negated test so that a value that is not a number is returned as it is.
    if (!(size > limit))
        return value;
    // With value -10, limit 4 and d 0.5 the size becomes 2 + 5 = 7 and the result -7.
    return std::copysign(d * limit + (1.0f - d) * size, value);
}
// The total speed above limit moves to d x limit + (1 - d) x speed along its direction; the
// animated part stays.
void ClampSpeed(Vector3f& velocity, const Vector3f& animatedVelocity, float limit, float d)
{
    const Vector3f u = velocity + animatedVelocity;
    const float speed = Magnitude(u);
    if (!(speed > limit))
        return;
    const float clamped = d * limit + (1.0f - d) * speed;
    // A speed this small gets no direction, which avoids dividing by nearly zero; the total
    // velocity then becomes zero.
    const Vector3f direction = speed > 1e-5f ? u / speed : Vector3f(0.0f, 0.0f, 0.0f);
    velocity = direction * clamped - animatedVelocity;
}
} // namespace

void ClampVelocityModule::CheckConsistency()
{
    // Keeps 1 - dampen from going negative, which Update raises to a fractional power.
    dampen = ClampSetting(dampen, 0.0f, 1.0f);
    for (MinMaxCurve* curve : {&x, &y, &z, &magnitude})
    {
        curve->scalar = AtLeastSetting(curve->scalar, 0.0f);
        curve->RebuildOptimized();
    }
}

// With dampen 0.5, a step of 1/30 s gives d = 0.5 and one of 1/15 s gives 1 - 0.25 = 0.75, the
// same as two short steps. A step of 0 gives d = 0 and removes nothing.
void ClampVelocityModule::Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                                 ParticleBuffer& buffer, size_t first, size_t end, float dt)
{
    // The same share of the excess goes in every 1/30 s, whatever the step.
    const float d = 1.0f - std::pow(1.0f - dampen, 30.0f * dt);
    // Total speed does not depend on the axes, so only per-axis limits need the conversions. A
    // null matrix means that no conversion is applied.
    const Matrix4x4f* toModule = separateAxis ? SelectInverseSpaceConversion(settings, state, inWorldSpace) : nullptr;
    const Matrix4x4f* toSimulation = separateAxis ? SelectSpaceConversion(settings, state, inWorldSpace) : nullptr;
    // Has to cover every curve evaluated below: when it is false, the random values are never
    // filled in.
    const bool random = separateAxis ? x.UsesMinCurve() || y.UsesMinCurve() || z.UsesMinCurve()
                                     : magnitude.UsesMinCurve();
    Vector3f* velocity = buffer.velocity.data();
    const Vector3f* animatedVelocity = buffer.animatedVelocity.data();
    if (!separateAxis && magnitude.IsConstant())
    {
        // One limit for every particle.
        for (size_t i = first; i < end; ++i)
            ClampSpeed(velocity[i], animatedVelocity[i], magnitude.scalar, d);
        return;
    }
    ForEachParticleBlock(first, end, [&](size_t begin, size_t n) {
        float times[kParticleBlockSize];
        float randoms[3][kParticleBlockSize];
        float limits[3][kParticleBlockSize];
        NormalizedAges(buffer.agePercent.data() + begin, n, times);
        if (random)
            ParticleRandomValues(buffer.randomSeed.data() + begin, kLimitSeedOffset, n, separateAxis ? 3 : 1,
                                 randoms);
        if (!separateAxis)
        {
            EvaluateCurveBlock(magnitude, times, randoms[0], n, limits[0]);
            for (size_t k = 0; k < n; ++k)
                ClampSpeed(velocity[begin + k], animatedVelocity[begin + k], limits[0][k], d);
            return;
        }
        // Each axis has its own row of random values, so the three limits of a particle vary
        // independently.
        EvaluateCurveBlock(x, times, randoms[0], n, limits[0]);
        EvaluateCurveBlock(y, times, randoms[1], n, limits[1]);
        EvaluateCurveBlock(z, times, randoms[2], n, limits[2]);
        for (size_t k = 0; k < n; ++k)
        {
            const size_t i = begin + k;
            Vector3f u = velocity[i] + animatedVelocity[i];
            if (toModule)
                u = toModule->MultiplyVector3(u);
            u = Vector3f(ClampAxis(u.x, limits[0][k], d), ClampAxis(u.y, limits[1][k], d),
                         ClampAxis(u.z, limits[2][k], d));
            if (toSimulation)
                u = toSimulation->MultiplyVector3(u);
            // The animated velocity was added in simulation space, so it is taken off only after
            // the conversion back.
            velocity[i] = u - animatedVelocity[i];
        }
    });
}
