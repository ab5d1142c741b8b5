#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"

#include <cmath>

#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
constexpr float kLegacyTwoPi = 6.2831855f;
// A tangent term whose divisor is this short or shorter adds nothing.
constexpr float kShortestDivisor = 0.00001f;

Vector3f ScaledDirection(const Vector3f& direction, float length, float scale)
{
    return length > kShortestDivisor ? direction * (scale / length) : Vector3f::zero;
}
} // namespace

namespace LegacyLaunch
{
Vector3f RandomInBall(Rand& rand, float innerVolume)
{
    const float c = LegacyRandomBetween(rand, -1.0f, 1.0f);
    const float a = LegacyRandomBetween(rand, 0.0f, kLegacyTwoPi);
    const float r = std::cbrt(LegacyRandomBetween(rand, innerVolume, 1.0f));
    const float ring = std::sqrt(1.0f - c * c);
    return Vector3f(ring * std::cos(a), ring * std::sin(a), c) * r;
}

Vector3f PathPosition(Rand& rand, const ParticleEmitter& emitter, const Vector3f& velocityOffset, float deltaTime)
{
    const Vector3f& previous = emitter.GetPreviousOrigin();
    const Vector3f position = previous + velocityOffset * LegacyRandomBetween(rand, 0.0f, deltaTime);
    return position + (emitter.GetCurrentOrigin() - previous) * LegacyRandomFloat(rand);
}

void RandomVelocityAndSpin(Rand& rand, const ParticleEmitter& emitter, const Matrix3x3f& rotation,
                           LegacyParticle& particle)
{
    particle.velocity += rotation.MultiplyVector3(Scale(RandomInBall(rand, 0.0f), emitter.rndVelocity));
    particle.rotation = emitter.rndRotation ? LegacyRandomBetween(rand, 0.0f, kLegacyTwoPi) : 0.0f;
    const float degrees =
        emitter.angularVelocity + LegacyRandomBetween(rand, -emitter.rndAngularVelocity, emitter.rndAngularVelocity);
    particle.angularVelocity = degrees / 360.0f * 2.0f * 3.1415927f;
}

void ColorAndSize(Rand& rand, const ParticleEmitter& emitter, LegacyParticle& particle)
{
    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = LegacyRandomBetween(rand, emitter.minSize, emitter.maxSize);
}
} // namespace LegacyLaunch

template <class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid");
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}

KV_IMPLEMENT_OBJECT_TRANSFER(EllipsoidParticleEmitter)

void EllipsoidParticleEmitter::InitializeClass()
{
    RegisterAfterSceneLoad(&ReseedLegacyParticleRandom<LegacyGenerator::kEllipsoid>);
}

void EllipsoidParticleEmitter::CleanupClass()
{
    UnregisterAfterSceneLoad(&ReseedLegacyParticleRandom<LegacyGenerator::kEllipsoid>);
}

void EllipsoidParticleEmitter::InitNewParticles(LegacyParticleArray& particles, const Vector3f& velocityOffset,
                                                const Matrix3x3f& rotation, size_t firstIndex, float deltaTime)
{
    for (size_t i = firstIndex; i < particles.size(); ++i)
    {
        LaunchParticle(particles[i], velocityOffset, rotation, deltaTime);
        GetInfo().Encapsulate(particles[i].position);
    }
}

void EllipsoidParticleEmitter::LaunchParticle(LegacyParticle& particle, const Vector3f& velocityOffset,
                                              const Matrix3x3f& rotation, float deltaTime)
{
    Rand& rand = GetLegacyParticleRandom(LegacyGenerator::kEllipsoid);
    DrawParticleLife(rand, particle, deltaTime);
    const Vector3f path = LegacyLaunch::PathPosition(rand, *this, velocityOffset, deltaTime);
    const Vector3f offset = Scale(LegacyLaunch::RandomInBall(rand, m_MinEmitterRange), m_Ellipsoid);
    particle.position = path + rotation.MultiplyVector3(offset);
    particle.velocity = velocityOffset;
    LegacyLaunch::RandomVelocityAndSpin(rand, *this, rotation, particle);

    const float x = offset.x, y = offset.y, z = offset.z;
    const Vector3f around = ScaledDirection(Vector3f(z, 0.0f, -x), std::sqrt(x * x + z * z), tangentVelocity.x);
    const Vector3f across = ScaledDirection(Vector3f(-y, x, 0.0f), std::sqrt(x * x + y * y), tangentVelocity.y);
    const Vector3f outward = ScaledDirection(offset, Magnitude(offset), tangentVelocity.z);
    particle.velocity += rotation.MultiplyVector3(around) + rotation.MultiplyVector3(across) +
                         rotation.MultiplyVector3(outward);
    LegacyLaunch::ColorAndSize(rand, *this, particle);
}
