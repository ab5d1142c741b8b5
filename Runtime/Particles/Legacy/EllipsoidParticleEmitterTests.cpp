// The ellipsoid emitter: the shell its particles start in, the emitter's path, and the order in
// which a particle takes its draws from the seed-3 generator.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Particles/Legacy/LegacyParticleTestSupport.h"

namespace
{
using EllipsoidEmitterTest = LegacyParticleTest;

EllipsoidParticleEmitter& NewBurst(float count)
{
    EllipsoidParticleEmitter& emitter =
        *CreateGameObject("Burst", {"Transform", "EllipsoidParticleEmitter"}).QueryComponent<EllipsoidParticleEmitter>();
    emitter.m_OneShot = true;
    emitter.minEmission = emitter.maxEmission = count;
    return emitter;
}

float Between(Rand& rand, float min, float max)
{
    const float t = float(rand.Get() & 0x7FFFFFu) * (1.0f / 8388607.0f);
    return min * t + max * (1.0f - t);
}

Vector3f InBall(Rand& rand, float inner)
{
    const float c = Between(rand, -1.0f, 1.0f);
    const float a = Between(rand, 0.0f, 6.2831855f);
    const float r = std::cbrt(Between(rand, inner, 1.0f));
    const float ring = std::sqrt(1.0f - c * c);
    return Vector3f(ring * std::cos(a) * r, ring * std::sin(a) * r, c * r);
}
} // namespace

TEST_F(EllipsoidEmitterTest, ARangeOfOneStartsEveryParticleOnTheSurface)
{
    EllipsoidParticleEmitter& emitter = NewBurst(200.0f);
    emitter.m_MinEmitterRange = 1.0f;
    emitter.m_Ellipsoid = Vector3f(1.0f, 2.0f, 3.0f);
    ParticleEmitter::UpdateAllEmitters(0.1f);
    ASSERT_EQ(emitter.GetParticleCount(), 200);
    for (const LegacyParticle& p : emitter.GetParticles())
    {
        const Vector3f unit(p.position.x / 1.0f, p.position.y / 2.0f, p.position.z / 3.0f);
        EXPECT_NEAR(SqrMagnitude(unit), 1.0f, 1e-4f);
        EXPECT_LE(emitter.GetInfo().boundsLow.x, p.position.x);
        EXPECT_GE(emitter.GetInfo().boundsHigh.z, p.position.z);
    }
}

TEST_F(EllipsoidEmitterTest, AFlatEllipsoidStartsItsParticlesOnTheEmittersPath)
{
    EllipsoidParticleEmitter& emitter = *CreateGameObject("Trail", {"Transform", "EllipsoidParticleEmitter"})
                                             .QueryComponent<EllipsoidParticleEmitter>();
    emitter.m_Ellipsoid = Vector3f::zero;
    emitter.emitterVelocityScale = 0.0f;
    emitter.tangentVelocity = Vector3f(1.0f, 2.0f, 3.0f);
    emitter.minEmission = emitter.maxEmission = 1000.0f;
    ParticleEmitter::UpdateAllEmitters(0.1f);
    const int first = emitter.GetParticleCount();
    TransformOf(emitter).SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    ParticleEmitter::UpdateAllEmitters(0.1f);
    ASSERT_GT(emitter.GetParticleCount(), first);
    for (int i = first; i < emitter.GetParticleCount(); ++i)
    {
        const LegacyParticle& p = emitter.GetParticles()[i];
        EXPECT_GE(p.position.x, 0.0f);
        EXPECT_LE(p.position.x, 2.0f);
        EXPECT_EQ(p.position.y, 0.0f);
        EXPECT_EQ(p.position.z, 0.0f);
        EXPECT_EQ(p.velocity, Vector3f::zero) << "no offset, no tangent terms";
    }
}

TEST_F(EllipsoidEmitterTest, AParticleTakesItsDrawsInTheRuledOrder)
{
    EllipsoidParticleEmitter& emitter = NewBurst(1.0f);
    emitter.minEnergy = 1.0f;
    emitter.maxEnergy = 2.0f;
    emitter.minSize = 0.1f;
    emitter.maxSize = 0.5f;
    emitter.m_Ellipsoid = Vector3f(1.0f, 2.0f, 3.0f);
    emitter.m_MinEmitterRange = 0.5f;
    emitter.rndVelocity = Vector3f(1.0f, 2.0f, 3.0f);
    emitter.tangentVelocity = Vector3f(0.5f, 0.25f, 2.0f);
    emitter.rndRotation = true;
    emitter.angularVelocity = 10.0f;
    emitter.rndAngularVelocity = 90.0f;
    const float dt = 0.1f;
    ParticleEmitter::UpdateAllEmitters(dt);
    ASSERT_EQ(emitter.GetParticleCount(), 1);

    Rand rand(3);
    const float life = Between(rand, 1.0f, 2.0f);
    Between(rand, 0.0f, dt); // time share: no velocity offset to move along
    Between(rand, 0.0f, 1.0f); // path share: the emitter stands still
    const Vector3f offset = Scale(InBall(rand, 0.5f), emitter.m_Ellipsoid);
    const Vector3f random = Scale(InBall(rand, 0.0f), emitter.rndVelocity);
    const float rotation = Between(rand, 0.0f, 6.2831855f);
    const float spin = (10.0f + Between(rand, -90.0f, 90.0f)) / 360.0f * 2.0f * 3.1415927f;
    const float size = Between(rand, 0.1f, 0.5f);
    const float x = offset.x, y = offset.y, z = offset.z;
    const Vector3f tangents = Vector3f(z, 0, -x) * (0.5f / std::sqrt(x * x + z * z)) +
                              Vector3f(-y, x, 0) * (0.25f / std::sqrt(x * x + y * y)) +
                              offset * (2.0f / Magnitude(offset));

    const LegacyParticle& p = emitter.GetParticles()[0];
    EXPECT_EQ(p.initialEnergy, life);
    EXPECT_FLOAT_EQ(p.energy, life + dt + 0.001f);
    ExpectVectorNear(p.position, offset);
    ExpectVectorNear(p.velocity, random + tangents);
    EXPECT_FLOAT_EQ(p.rotation, rotation);
    EXPECT_FLOAT_EQ(p.angularVelocity, spin);
    EXPECT_FLOAT_EQ(p.size, size);
    EXPECT_EQ(p.color, ColorRGBA32(255, 255, 255, 255));
}
