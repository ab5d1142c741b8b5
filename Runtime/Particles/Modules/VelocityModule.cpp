/*
 * Adds a velocity given by three curves over a particle's age. Update adds it to animatedVelocity,
 * while UpdateProcedural also moves the position by the curves' integral up to the current age,
 * with no stepping. CalculateProceduralBounds encloses that movement. The two updates start from
 * the same seed offset and turn their results into simulation space when a conversion is needed.
 */
#include "Runtime/Particles/Modules/VelocityModule.h"

#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Particles/Modules/CurveIntegrals.h"
#include "Runtime/Particles/Modules/ModuleSpace.h"
#include "Runtime/Particles/Modules/ParticleBlocks.h"
#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
constexpr uint32_t kVelocitySeedOffset = 0xE0FBD834u;
} // namespace

void VelocityModule::Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                            ParticleBuffer& buffer, size_t first, size_t end)
{
    const Matrix4x4f* toSimulation = SelectSpaceConversion(settings, state, inWorldSpace);
    // One axis with a min curve is enough to draw for all three, so each axis keeps its own row of
    // randoms.
    const bool anyRandom = x.UsesMinCurve() || y.UsesMinCurve() || z.UsesMinCurve();
    Vector3f* animatedVelocity = buffer.animatedVelocity.data();
    ForEachParticleBlock(first, end, [&](size_t begin, size_t n) {
        float times[kParticleBlockSize];
        float randoms[3][kParticleBlockSize];
        float values[3][kParticleBlockSize];
        NormalizedAges(buffer.agePercent.data() + begin, n, times);
        if (anyRandom)
            ParticleRandomValues(buffer.randomSeed.data() + begin, kVelocitySeedOffset, n, 3, randoms);
        EvaluateCurveBlock(x, times, randoms[0], n, values[0]);
        EvaluateCurveBlock(y, times, randoms[1], n, values[1]);
        EvaluateCurveBlock(z, times, randoms[2], n, values[2]);
        for (size_t k = 0; k < n; ++k)
        {
            Vector3f v(values[0][k], values[1][k], values[2][k]);
            if (toSimulation)
                v = toSimulation->MultiplyVector3(v);
            // Added and not assigned, so what is already in the buffer is kept.
            animatedVelocity[begin + k] += v;
        }
    });
}

void VelocityModule::UpdateProcedural(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                                      ParticleBuffer& buffer)
{
    const Matrix4x4f* toSimulation = SelectSpaceConversion(settings, state, inWorldSpace);
    const CurveIntegrals integrals[3] = {CurveIntegrals(x), CurveIntegrals(y), CurveIntegrals(z)};
    MinMaxCurve* curves[3] = {&x, &y, &z};
    for (size_t i = 0, count = buffer.GetParticleCount(); i < count; ++i)
    {
        const float t = buffer.agePercent[i] * 0.01f;
        const float lifetime = 1.0f / buffer.invStartLifetime[i];
        XorShiftRandom random(buffer.randomSeed[i] + kVelocitySeedOffset);
        Vector3f displacement, velocity;
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            // Drawn for each axis even if its curve ignores it, so the other axes' numbers do not
            // shift. Displacement and velocity share r and so follow the same curve.
            const float r = RandomValue01(random.Get());
            // The integral is over normalized age, and the lifetime turns it into distance. A
            // constant 2 at t = 0.5 with a lifetime of 4 gives 1 * 4 = 4.
            displacement[axis] = integrals[axis].Integral(t, r) * lifetime;
            velocity[axis] = curves[axis]->Evaluate(t, r);
        }
        if (toSimulation)
        {
            displacement = toSimulation->MultiplyVector3(displacement);
            velocity = toSimulation->MultiplyVector3(velocity);
        }
        buffer.position[i] += displacement;
        buffer.animatedVelocity[i] += velocity;
    }
}

MinMaxAABB VelocityModule::CalculateProceduralBounds(const Matrix4x4f& matrix, float lifetime) const
{
    MinMaxAABB box;
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        const ValueRange range = curves[axis]->GetRange();
        box.m_Min[axis] = range.minimum * lifetime;
        box.m_Max[axis] = range.maximum * lifetime;
    }
    if (!inWorldSpace)
        return box;
    Matrix4x4f rotation = matrix;
    // The box holds displacements, not places, so the matrix's translation must not move it.
    rotation.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    MinMaxAABB turned;
    TransformAABBByCorners(box, rotation, turned);
    return turned;
}
