#pragma once
// EllipsoidParticleEmitter (class 15): the legacy emitter that starts its particles inside an
// ellipsoid shell around itself, from the seed-3 generator. Main thread only.
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter
{
    KV_DECLARE_OBJECT_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    KV_DECLARE_OBJECT_TRANSFER
public:
    EllipsoidParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The placement generator's re-seeding after scene loads.
    static void InitializeClass();
    static void CleanupClass();

    // One particle: life, then the shared launch with a spawn offset in the shell, then the
    // tangent terms.
    void LaunchParticle(LegacyParticle& particle, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                        float deltaTime);

    // Half extents along the emitter's axes.
    Vector3f m_Ellipsoid = Vector3f::one;
    // The shell's inner bound in volume terms: 0 a solid ellipsoid, 1 its surface only.
    float m_MinEmitterRange = 0.0f;

protected:
    ~EllipsoidParticleEmitter() override = default;
    void InitNewParticles(LegacyParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                          size_t firstIndex, float deltaTime) override;
};

// What both concrete emitters share of a launch, in their draw order.
namespace LegacyLaunch
{
// A point in the unit ball from three draws (c, a, then r from the third draw between
// innerVolume and 1); its radius is the cube root of that draw.
Vector3f RandomInBall(Rand& rand, float innerVolume);
// Where a particle starts before its spawn offset: along the velocity offset for a random share
// of the frame, then a random point of the emitter's path this frame (two draws).
Vector3f PathPosition(Rand& rand, const ParticleEmitter& emitter, const Vector3f& velocityOffset, float deltaTime);
// The random velocity, then rotation and angular velocity.
void RandomVelocityAndSpin(Rand& rand, const ParticleEmitter& emitter, const Matrix3x3f& rotation,
                           LegacyParticle& particle);
// Opaque white and a size between the bounds.
void ColorAndSize(Rand& rand, const ParticleEmitter& emitter, LegacyParticle& particle);
} // namespace LegacyLaunch
