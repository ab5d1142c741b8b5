#pragma once
// The one module that always runs: it gives every new particle its lifetime, colour, size,
// rotation and seed, and every step applies gravity to the particles and clears their per-step
// velocities. Its steps run on the system's update job.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Particles/MinMaxGradient.h"
#include "Runtime/Particles/Modules/ParticleSystemModule.h"

class ParticleBuffer;
struct DeferredEmission;

// Added to a particle's seed for the draw that decides whether its rotations turn the negative
// way: the start rotation and both rotation modules, so a particle keeps its direction.
constexpr uint32_t kRotationDirectionSeedOffset = 0u - 13913692u;

// -1 for a particle whose direction draw is not above the share turning the other way, else +1.
inline float RotationDirectionSign(uint32_t randomSeed, float randomizeRotationDirection)
{
    return RandomValue01(XorShiftRandom(randomSeed + kRotationDirectionSeedOffset).Get()) > randomizeRotationDirection
               ? 1.0f
               : -1.0f;
}
struct ParticlePlaybackState;

class InitialModule : public ParticleSystemModule
{
public:
    InitialModule();

    static const char* GetTypeString() { return "InitialModule"; }
    // Version 2; data of version 1 or less also holds "inheritVelocity". Always written enabled.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // The lifetime's scalar to [0.05, 100000], the size's to at least 0, the particle limit to
    // at least 0, the rotation direction fraction to [0, 1].
    void CheckConsistency();

    void AwakeFromLoad(const ParticleMainSettings& settings) { ResetSeed(settings); }
    void ResetSeed(const ParticleMainSettings& settings) { ResetSeedOf(random, settings); }

    // gravityModifier times the physics gravity, in the emitter's local space when the system
    // simulates there; zero when the modifier is 0.
    Vector3f GetGravity(const ParticleMainSettings& settings, const ParticlePlaybackState& state) const;
    // What one step does to every particle, worked out once per step: the gravity's velocity
    // change (zero when its squared length is 1e-8 or less) and the angular velocities cleared
    // when a rotation module rebuilds them.
    struct Step
    {
        Vector3f velocityChange;
        // 3 when no angular velocity is cleared.
        int32_t firstClearedAxis;
    };
    Step PrepareStep(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                     const ParticleBuffer& buffer, bool rotationModulesEnabled, float dt) const;
    // Inline: the ageing loop runs it once per particle.
    static void StepVelocities(Vector3f& velocity, Vector3f& animatedVelocity, const Step& step)
    {
        velocity += step.velocityChange;
        animatedVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    }
    static void StepAngularVelocities(ParticleBuffer& buffer, size_t first, size_t end, const Step& step);
    // One step of [first, end): gravity into the velocities, the animated velocities cleared, the
    // angular velocities too when a rotation module rebuilds them.
    void Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state, ParticleBuffer& buffer,
                size_t first, size_t end, bool rotationModulesEnabled, float dt) const;
    // The start values of the particles [first, count) the spawn step appended, emitted at t
    // seconds into the cycle from the emitter matrix.
    void Start(const ParticleMainSettings& settings, const ParticlePlaybackState& state, ParticleBuffer& buffer,
               size_t first, float t, const Matrix4x4f& matrix);
    // Appends and starts the particles of one deferred emission; one whose age already passed
    // its lifetime is not made, but its draws are spent so the others keep their values. Never
    // past maxNumParticles.
    void Start(const ParticleMainSettings& settings, const ParticlePlaybackState& state, ParticleBuffer& buffer,
               const DeferredEmission& emission, const Matrix4x4f& matrix);

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    // Radians; about x and y only with rotation3D.
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    // The fraction (0..1) of particles whose start rotations are negated.
    float randomizeRotationDirection = 0.0f;
    float gravityModifier = 0.0f;
    // Read only from version-1 data.
    float inheritVelocity = 0.0f;
    int32_t maxNumParticles = 1000;
    bool rotation3D = false;
    XorShiftRandom random;

private:
    // The four draws every particle takes first, in order: colour, size, lifetime, rotation.
    struct StartDraws
    {
        uint32_t color, size, lifetime, rotation;
    };
    StartDraws Draw() { return {random.Get(), random.Get(), random.Get(), random.Get()}; }
    // Everything but the lifetime, age and direction, which the two forms set their own way.
    void SetCommonStartValues(const ParticlePlaybackState& state, ParticleBuffer& buffer, size_t i, float tau,
                              const StartDraws& draws, const Vector3f& position);
};

template <class TransferFunction>
void InitialModule::Transfer(TransferFunction& transfer)
{
    enabled = true;
    ParticleSystemModule::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(startLifetime, "startLifetime");
    transfer.Transfer(startSpeed, "startSpeed");
    transfer.Transfer(startColor, "startColor");
    transfer.Transfer(startSize, "startSize");
    transfer.Transfer(startRotationX, "startRotationX");
    transfer.Transfer(startRotationY, "startRotationY");
    transfer.Transfer(startRotation, "startRotation");
    transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
    transfer.Transfer(gravityModifier, "gravityModifier");
    transfer.Transfer(maxNumParticles, "maxNumParticles");
    transfer.Transfer(rotation3D, "rotation3D");
    transfer.Align();
    if (transfer.IsVersionAtMost(1) && !transfer.IsCurrentVersion())
        transfer.Transfer(inheritVelocity, "inheritVelocity");
}
