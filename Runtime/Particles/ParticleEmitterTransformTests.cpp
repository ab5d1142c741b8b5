// The emitter's matrix and scales in each scaling mode.
#include "Runtime/Particles/ParticleEmitterTransform.h"

#include <gtest/gtest.h>

#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
Vector3f AxisLengths(const Matrix4x4f& m)
{
    return Vector3f(Magnitude(m.GetAxisX()), Magnitude(m.GetAxisY()), Magnitude(m.GetAxisZ()));
}

} // namespace

TEST_F(ParticleSystemTest, EachScalingModeSendsTheScaleWhereItBelongs)
{
    struct Case
    {
        int32_t mode;
        Vector3f parentScale, localScale;
        Vector3f particleScale, emitterScale, matrixScale;
    };
    const Case cases[] = {
        // Hierarchy: the whole world scale in the matrix and on the particles.
        {0, Vector3f(2, 2, 2), Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(1, 1, 1), Vector3f(2, 2, 2)},
        // Local: only the own scale, on the matrix and the particles.
        {1, Vector3f(2, 2, 2), Vector3f(1, 3, 1), Vector3f(1, 3, 1), Vector3f(1, 1, 1), Vector3f(1, 3, 1)},
        // Shape: the lossy scale on the shape, none in the matrix.
        {2, Vector3f(3, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(3, 1, 1), Vector3f(1, 1, 1)},
        // A stored mode outside the three: shape scales, the matrix takes the own scale.
        {7, Vector3f(3, 1, 1), Vector3f(1, 2, 1), Vector3f(1, 1, 1), Vector3f(3, 2, 1), Vector3f(1, 2, 1)},
    };
    for (const Case& c : cases)
    {
        Transform& parent = *CreateGameObject("Parent", {"Transform"}).QueryTransform();
        parent.SetLocalScale(c.parentScale);
        parent.SetLocalPosition(Vector3f(4.0f, 0.0f, 0.0f));
        ParticleSystem& system = NewSystem();
        system.GetMainSettings().scalingMode = c.mode;
        Transform& transform = TransformOf(system);
        transform.SetParent(&parent, kLocalPositionStays);
        transform.SetLocalScale(c.localScale);

        Matrix4x4f matrix;
        Vector3f emitterScale, particleScale;
        UpdateEmitterTransform(system, transform, matrix, emitterScale, particleScale);
        ExpectVectorNear(particleScale, c.particleScale, "particle scale");
        ExpectVectorNear(emitterScale, c.emitterScale, "emitter scale");
        ExpectVectorNear(AxisLengths(matrix), c.matrixScale, "matrix scale");
        ExpectVectorNear(matrix.GetPosition(), Vector3f(4.0f, 0.0f, 0.0f), "position");
    }
}
