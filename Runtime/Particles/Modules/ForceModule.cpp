/*
 * Applies the force in two ways: Update adds one step's change to the velocities, while
 * UpdateProcedural computes the whole change since birth from the curve's integrals. Both turn the
 * force into simulation space when a conversion is needed, and both tie a particle's random pick
 * to its seed with the same offset. CalculateProceduralBounds gives the reach of the procedural
 * motion.
 */
#include "Runtime/Particles/Modules/ForceModule.h"

#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Particles/Modules/CurveIntegrals.h"
#include "Runtime/Particles/Modules/ModuleSpace.h"
#include "Runtime/Particles/Modules/ParticleBlocks.h"
#include "Runtime/Particles/ParticleBuffer.h"

namespace
{
constexpr uint32_t kForceSeedOffset = 306581307u;
} // namespace

void ForceModule::Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                         ParticleBuffer& buffer, size_t first, size_t end, float dt)
{
    const Matrix4x4f* toSimulation = SelectSpaceConversion(settings, state, inWorldSpace);
    const bool anyRandom = x.UsesMinCurve() || y.UsesMinCurve() || z.UsesMinCurve();
    Vector3f* velocity = buffer.velocity.data();
    // With randomizePerFrame set, even constant forces take the block path below, so the module's
    // generator still advances by three draws per particle.
    if (!randomizePerFrame && x.IsConstant() && y.IsConstant() && z.IsConstant())
    {
        // One change for every particle.
        Vector3f force(x.scalar, y.scalar, z.scalar);
        // The force is a direction, so it is turned and scaled but not translated; a null matrix
        // means it is used as given.
        if (toSimulation)
            force = toSimulation->MultiplyVector3(force);
        const Vector3f change = force * dt;
        for (size_t i = first; i < end; ++i)
            velocity[i] += change;
        return;
    }
    // The scratch arrays hold one block: k indexes them, begin + k the buffer.
    ForEachParticleBlock(first, end, [&](size_t begin, size_t n) {
        float times[kParticleBlockSize];
        float randoms[3][kParticleBlockSize];
        float forces[3][kParticleBlockSize];
        NormalizedAges(buffer.agePercent.data() + begin, n, times);
        if (randomizePerFrame)
        {
            // Particles form the outer loop, so each takes three consecutive draws, for x, y and
            // z; swapping the loops would hand the values to other particles.
            for (size_t k = 0; k < n; ++k)
                for (int32_t axis = 0; axis < 3; ++axis)
                    randoms[axis][k] = RandomValue01(random.Get());
        }
        else if (anyRandom)
            ParticleRandomValues(buffer.randomSeed.data() + begin, kForceSeedOffset, n, 3, randoms);
        EvaluateCurveBlock(x, times, randoms[0], n, forces[0]);
        EvaluateCurveBlock(y, times, randoms[1], n, forces[1]);
        EvaluateCurveBlock(z, times, randoms[2], n, forces[2]);
        for (size_t k = 0; k < n; ++k)
        {
            Vector3f force(forces[0][k], forces[1][k], forces[2][k]);
            if (toSimulation)
                force = toSimulation->MultiplyVector3(force);
            velocity[begin + k] += force * dt;
        }
    });
}

void ForceModule::UpdateProcedural(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                                   ParticleBuffer& buffer) const
{
    const Matrix4x4f* toSimulation = SelectSpaceConversion(settings, state, inWorldSpace);
    // Built once per call, ahead of the loop, because the integrals depend on the curves and not
    // on the particle.
    const CurveIntegrals integrals[3] = {CurveIntegrals(x), CurveIntegrals(y), CurveIntegrals(z)};
    for (size_t i = 0, count = buffer.GetParticleCount(); i < count; ++i)
    {
        const float t = buffer.agePercent[i] * 0.01f;
        const float lifetime = 1.0f / buffer.invStartLifetime[i];
        // Reseeding per particle gives the same three picks at every call, so the motion does not
        // jump between updates. A draw is made for constant axes too, which keeps the later axes
        // on their own draws.
        XorShiftRandom random(buffer.randomSeed[i] + kForceSeedOffset);
        Vector3f once, twice;
        for (int32_t axis = 0; axis < 3; ++axis)
        {
            const float r = RandomValue01(random.Get());
            once[axis] = integrals[axis].Integral(t, r);
            twice[axis] = integrals[axis].DoubleIntegral(t, r);
        }
        if (toSimulation)
        {
            once = toSimulation->MultiplyVector3(once);
            twice = toSimulation->MultiplyVector3(twice);
        }
        // The integrals run over normalized age, so each integration owes one factor of lifetime.
        // A constant force of 2, a lifetime of 4 and t = 0.5 give once = 1 and twice = 0.25, so
        // velocity gains 4 and position 0.25 * 16 = 4, as 2 seconds at acceleration 2 should.
        buffer.velocity[i] += once * lifetime;
        buffer.position[i] += twice * (lifetime * lifetime);
    }
}

MinMaxAABB ForceModule::CalculateProceduralBounds(const Matrix4x4f& matrix, float lifetime) const
{
    const float square = lifetime * lifetime;
    MinMaxAABB box;
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    for (int32_t axis = 0; axis < 3; ++axis)
    {
        // The range is in normalized time, hence the scaling by the squared lifetime.
        const ValueRange range = curves[axis]->GetDoubleIntegratedRange();
        box.m_Min[axis] = range.minimum * square;
        box.m_Max[axis] = range.maximum * square;
    }
    // Only a world-space force has to be carried through the matrix; a local one already has its
    // box in the right axes.
    if (!inWorldSpace)
        return box;
    MinMaxAABB carried;
    TransformAABBByCorners(box, matrix, carried);
    return carried;
}
