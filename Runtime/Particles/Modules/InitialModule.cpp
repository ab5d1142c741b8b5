/*
 * Sets the start values of new particles and applies each step's gravity. A spawn goes through one
 * of the two Start forms, which take the random draws, work out lifetime, age and velocity, and
 * leave the rest to SetCommonStartValues. A step goes through PrepareStep once, and its result is
 * then applied to the velocities and angular velocities of a range. The spawn side shares one
 * generator, so the order and number of its draws decide the values of all later particles.
 */
#include "Runtime/Particles/Modules/InitialModule.h"

#include <algorithm>

#include "Runtime/Particles/ConsistencyClamps.h"
#include "Runtime/Particles/DeferredEmission.h"
#include "Runtime/Particles/Modules/PhysicsGravity.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticlePlaybackState.h"

namespace
{
// Bounds the inverse lifetime of the regular Start: a lifetime of 0 gives 1 / 1e-5 = 100000, not
// infinity.
constexpr float kShortestLifetime = 1e-5f;
} // namespace

InitialModule::InitialModule() : ParticleSystemModule(true) {}

void InitialModule::CheckConsistency()
{
    startLifetime.scalar = ClampSetting(startLifetime.scalar, 0.05f, 100000.0f);
    // Rebuilt after the clamp, so that what is derived from the curve sees the new scalar.
    startLifetime.RebuildOptimized();
    startSize.scalar = AtLeastSetting(startSize.scalar, 0.0f);
    startSize.RebuildOptimized();
    maxNumParticles = std::max(maxNumParticles, 0);
    randomizeRotationDirection = ClampSetting(randomizeRotationDirection, 0.0f, 1.0f);
}

Vector3f InitialModule::GetGravity(const ParticleMainSettings& settings, const ParticlePlaybackState& state) const
{
    // Returns before the physics gravity is asked for, so a system with modifier 0 cannot set off
    // the fallback's warning.
    if (gravityModifier == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f gravity = GetParticlePhysicsGravity() * gravityModifier;
    // worldToLocal must already match the emitter's transform; it is not refreshed here.
    return settings.moveWithTransform ? state.worldToLocal.MultiplyVector3(gravity) : gravity;
}

InitialModule::Step InitialModule::PrepareStep(const ParticleMainSettings& settings,
                                                const ParticlePlaybackState& state, const ParticleBuffer& buffer,
                                                bool rotationModulesEnabled, float dt) const
{
    Step step;
    step.velocityChange = GetGravity(settings, state) * dt;
    // The bound is on the squared length, so changes up to 1e-4 are dropped, not saved up: 9.81 *
    // 1e-5 s = 9.81e-5 adds nothing, however many such steps run.
    if (SqrMagnitude(step.velocityChange) <= 1e-8f)
        step.velocityChange = Vector3f(0.0f, 0.0f, 0.0f);
    // 3 makes the clearing loop empty, 0 clears x, y and z, and 2 clears z alone.
    step.firstClearedAxis = !buffer.HasAngularVelocity() || !rotationModulesEnabled ? 3 : buffer.Has3DRotation() ? 0 : 2;
    return step;
}

void InitialModule::StepAngularVelocities(ParticleBuffer& buffer, size_t first, size_t end, const Step& step)
{
    for (int32_t axis = step.firstClearedAxis; axis < 3; ++axis)
        std::fill(buffer.angularVelocity[axis].data() + first, buffer.angularVelocity[axis].data() + end, 0.0f);
}

void InitialModule::Update(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                           ParticleBuffer& buffer, size_t first, size_t end, bool rotationModulesEnabled,
                           float dt) const
{
    // Must run before the rotation modules write this step's angular velocities, or the clear
    // would erase them.
    const Step step = PrepareStep(settings, state, buffer, rotationModulesEnabled, dt);
    Vector3f* velocity = buffer.velocity.data();
    Vector3f* animatedVelocity = buffer.animatedVelocity.data();
    for (size_t i = first; i < end; ++i)
        StepVelocities(velocity[i], animatedVelocity[i], step);
    StepAngularVelocities(buffer, first, end, step);
}

void InitialModule::SetCommonStartValues(const ParticlePlaybackState& state, ParticleBuffer& buffer, size_t i,
                                         float tau, const StartDraws& draws, const Vector3f& position)
{
    buffer.color[i] = startColor.Evaluate(tau, RandomByte(draws.color));
    buffer.size[i] = std::max(0.0f, startSize.Evaluate(tau, RandomValue01(draws.size)));
    // The fifth draw, taken only for a particle that is made; one skipped by the deferred form
    // spends four.
    const uint32_t seed = random.Get();
    buffer.randomSeed[i] = seed;
    buffer.position[i] = position;
    buffer.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);

    // One sign and one draw serve all three axes, so a particle's rotations are negated together
    // and sit at the same place in their ranges.
    const float sign = RotationDirectionSign(seed, randomizeRotationDirection);
    const float r = RandomValue01(draws.rotation);
    buffer.rotation[2][i] = sign * startRotation.Evaluate(tau, r);
    if (buffer.Has3DRotation())
    {
        buffer.rotation[0][i] = rotation3D ? sign * startRotationX.Evaluate(tau, r) : 0.0f;
        buffer.rotation[1][i] = rotation3D ? sign * startRotationY.Evaluate(tau, r) : 0.0f;
    }
    if (buffer.HasAngularVelocity())
        for (int axis = buffer.Has3DRotation() ? 0 : 2; axis < 3; ++axis)
            buffer.angularVelocity[axis][i] = 0.0f;
    if (buffer.HasEmitterVelocity())
        buffer.emitterVelocity[i] = state.emitterVelocity;
    if (buffer.HasAxisOfRotation())
        buffer.axisOfRotation[i] = Vector3f(0.0f, 0.0f, 1.0f);
    for (int32_t a = 0; a < buffer.GetSubEmitterAccumulatorCount(); ++a)
        buffer.subEmitterAccumulators[a][i] = 0.0f;
}

void InitialModule::Start(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                          ParticleBuffer& buffer, size_t first, float t, const Matrix4x4f& matrix)
{
    // The place in the cycle: 2.5 s of a 5 s cycle gives 0.5. lengthInSec must not be 0.
    const float tau = t / settings.lengthInSec;
    Vector3f direction = matrix.GetAxisZ();
    const float length = Magnitude(direction);
    // The emitter's scale is taken out, and a collapsed z axis gives velocity 0 instead of a
    // division by almost nothing.
    direction = length > 1e-5f ? direction / length : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f position = matrix.GetPosition();
    for (size_t i = first, count = buffer.GetParticleCount(); i < count; ++i)
    {
        const StartDraws draws = Draw();
        const float lifetime = startLifetime.Evaluate(tau, RandomValue01(draws.lifetime));
        // A lifetime that is zero, negative or NaN fails the comparison and takes the bound.
        buffer.invStartLifetime[i] = lifetime > kShortestLifetime ? 1.0f / lifetime : 1.0f / kShortestLifetime;
        SetCommonStartValues(state, buffer, i, tau, draws, position);
        buffer.velocity[i] = direction;
        buffer.agePercent[i] = 0.0f;
    }
}

void InitialModule::Start(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                          ParticleBuffer& buffer, const DeferredEmission& emission, const Matrix4x4f& matrix)
{
    // Room for all of them at once; the living ones are packed from the first, the rest cut off.
    const size_t count = buffer.GetParticleCount();
    // A negative count becomes 0 first, since the cast would turn it into a huge size.
    AddParticles(buffer, maxNumParticles, size_t(std::max(emission.count, 0)));
    const size_t room = buffer.GetParticleCount();
    size_t next = count;
    const float tau = emission.time / settings.lengthInSec;
    const Vector3f position = matrix.GetPosition();
    for (int32_t i = 0; i < emission.count; ++i)
    {
        // The four draws are spent whether or not the particle is made.
        const StartDraws draws = Draw();
        const float lifetime = std::max(0.0f, startLifetime.Evaluate(tau, RandomValue01(draws.lifetime)));
        // With fraction 1 and spacing 5, particle 0 is (0 + 1) * 5 = 5 s older than the emission's
        // age; particles from evenlySpread on get nothing extra.
        const float spread = i < emission.evenlySpread ? (float(i) + emission.fraction) * emission.spacing : 0.0f;
        const float remaining = lifetime - emission.age - spread;
        if (remaining <= 0.0f)
            continue;
        // Tested only for a living particle, so dead ones use up no room.
        if (next == room)
            break;
        const size_t index = next++;
        buffer.invStartLifetime[index] = 1.0f / lifetime;
        SetCommonStartValues(state, buffer, index, tau, draws, position);
        // Not normalized, unlike the regular form: a z scale of 2 gives a speed of 2.
        buffer.velocity[index] = matrix.GetAxisZ();
        // Lifetime 1 with 0.5 remaining gives 50 percent.
        buffer.agePercent[index] = (1.0f - remaining / lifetime) * 100.0f;
    }
    // Drops the slots reserved for dead particles, which hold no start values.
    buffer.Resize(next);
}
