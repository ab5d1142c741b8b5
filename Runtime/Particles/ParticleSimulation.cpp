/*
 * Advances a particle system by one frame in three stages that share its playback state.
 * BeginUpdate refreshes the emitter matrices, renderer settings and sub-emitter records;
 * UpdateSystem turns the frame's time into pending time, which SimulateSteps spends in sub-steps;
 * EndUpdate carries out queued sub-emitter spawns, releases the records and hands the bounds to
 * the renderer. Within a sub-step the clock moves first, then the living particles, then new ones
 * are emitted and caught up to the step's end. Particles waiting in the incoming buffer join the
 * main one only through MergeIncoming. A procedural system ages deferred emissions instead and
 * expands them after the last sub-step.
 */
#include "Runtime/Particles/ParticleSimulation.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Transform/TransformChangeMask.h"
#include "Runtime/Particles/ParticleBounds.h"
#include "Runtime/Particles/ParticleEmitterTransform.h"
#include "Runtime/Particles/ParticleProcedural.h"
#include "Runtime/Particles/ParticleRendererSettings.h"
#include "Runtime/Particles/ParticleSubEmitters.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
// Upper limit of a sub-step outside fixed stepping and catch-up, in seconds.
constexpr float kLongestFrameStep = 0.03f;
constexpr float kDefaultFixedStep = 0.02f;
// Bounds the queue capacity reserved in BeginUpdate, however large the spawn estimate is.
constexpr int64_t kLargestSpawnQueue = 1024;
// Added to a particle's seed for the draw of its start speed.
constexpr uint32_t kStartSpeedSeedOffset = 2527743459u;

// Distance emission is excluded because UpdateSystem counts it once for the whole frame; letting
// it through here would emit it again in each sub-step.
bool EmitsByTime(const ParticleSystem& system)
{
    const EmissionModule& emission = system.GetModules().emission;
    return emission.enabled && emission.m_Type != kEmissionTypeDistance && !system.GetState().emissionStopped;
}

// The sub-step while far behind: 1 s (at most a cycle) beyond 10 s pending, 0.2 s beyond 5 s; a
// longer step already taken is kept.
float CatchUpStep(float pending, float current, float step, float cycleLength)
{
    // With 12 s pending, a 0.025 s step and a 5 s cycle, the step becomes 1 s. It stays 1 s below
    // 10 s pending, since 1 exceeds 0.2, and falls back to 0.025 s once 5 s or less remain.
    if (pending > 10.0f)
        return current > 1.0f ? current : std::min(cycleLength, 1.0f);
    if (pending > 5.0f)
        return current > 0.2f ? current : std::min(cycleLength, 0.2f);
    return step;
}

// After the particles moved: collisions, then the birth sub-emitters fire.
void FinishStep(ParticleSystem& system, const ParticleMainSettings& settings, ParticlePlaybackState& state,
                ParticleBuffer& buffer, size_t first, float dt)
{
    CollisionModule& collision = system.GetModules().collision;
    if (collision.enabled)
        collision.Update(settings, state, buffer, first, dt);
    // The particle count is read here, after the collisions have run, rather than passed in by the
    // caller.
    if (system.GetModules().sub.enabled && !state.subEmitters.records[kSubEmitterBirth].empty())
        SubModule::Update(settings, state, buffer, first, buffer.GetParticleCount(), dt);
}

// The rotations by their angular velocities.
void IntegrateRotations(ParticleBuffer& buffer, size_t first, size_t end, float dt)
{
    if (!buffer.HasAngularVelocity())
        return;
    // Without 3D rotation only axis 2 is in use, so the loop starts there and runs once.
    for (int axis = buffer.Has3DRotation() ? 0 : 2; axis < 3; ++axis)
    {
        float* rotation = buffer.rotation[axis].data();
        const float* angularVelocity = buffer.angularVelocity[axis].data();
        for (size_t i = first; i < end; ++i)
            rotation[i] += angularVelocity[i] * dt;
    }
}
} // namespace

// Without a time manager the clock reads 0.
double GameTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time ? time->GetCurTime() : 0.0;
}

// Fixed stepping ignores dt and uses the manager's fixed step. Otherwise dt is split into equal
// parts no longer than 0.03 s: 0.05 / 0.03 rounds up to 2, giving two steps of 0.025 s, so that no
// more than a rounding remainder stays pending.
float StepSize(bool fixedStep, float dt)
{
    if (fixedStep)
    {
        const TimeManager* time = GetTimeManagerPtr();
        return time ? time->GetFixedDeltaTime() : kDefaultFixedStep;
    }
    if (dt <= kLongestFrameStep)
        return dt;
    return dt / std::ceil(dt / kLongestFrameStep);
}

// Adds the per-particle arrays that the enabled modules and the render mode need, and removes
// none. It reads the renderer settings and birth records that BeginUpdate fills, so it has to run
// after it.
void PrepareOptionalArrays(ParticleSystem& system)
{
    const ParticleSystemModules& modules = system.GetModules();
    const bool meshes = system.GetState().renderer.renderMode == kParticleRenderMeshParticles;
    const bool rotation3D = modules.initial.rotation3D || (modules.rotation.enabled && modules.rotation.separateAxes) ||
                            (modules.rotationBySpeed.enabled && modules.rotationBySpeed.separateAxes);
    const bool emitterVelocity = modules.inheritVelocity.enabled && modules.inheritVelocity.NeedsEmitterVelocities();
    const int32_t births = int32_t(system.GetState().subEmitters.records[kSubEmitterBirth].size());
    // Both buffers get the same treatment, so that particles copied over by MergeIncoming arrive
    // with the arrays the main buffer has.
    for (ParticleBuffer* buffer : {&system.GetParticles(), &system.GetIncomingParticles()})
    {
        if (buffer->GetSubEmitterAccumulatorCount() < births)
            buffer->SetSubEmitterAccumulatorCount(births);
        if (meshes && !buffer->HasAxisOfRotation())
            buffer->AddAxisOfRotation();
        if (rotation3D && !buffer->Has3DRotation())
            buffer->Add3DRotation();
        if (modules.AnyRotationModuleEnabled() && !buffer->HasAngularVelocity())
            buffer->AddAngularVelocity();
        if (emitterVelocity && !buffer->HasEmitterVelocity())
            buffer->AddEmitterVelocity();
    }
}

// Appends the incoming particles behind the existing ones, whose indices stay as they are. The
// incoming buffer is emptied even when the main one could not be resized; those particles are then
// dropped, not retried.
void MergeIncoming(ParticleSystem& system)
{
    ParticleBuffer& incoming = system.GetIncomingParticles();
    const size_t n = incoming.GetParticleCount();
    if (n == 0)
        return;
    ParticleBuffer& main = system.GetParticles();
    const size_t count = main.GetParticleCount();
    if (main.Resize(count + n))
        main.CopyFrom(incoming, count, main.HasAxisOfRotation(), main.GetSubEmitterAccumulatorCount() > 0);
    incoming.Resize(0);
}

// A transform supplied by an enabled shape module takes precedence over the game object's own. The
// result is null when neither exists, and callers must check for it.
Transform* EmitterTransformOf(const ParticleSystem& system)
{
    const ShapeModule& shape = system.GetModules().shape;
    if (shape.enabled)
        if (Transform* renderer = shape.GetRendererEmitterTransform())
            return renderer;
    const Kolvi::GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject ? gameObject->QueryTransform() : nullptr;
}

// Prepares the state that UpdateSystem relies on; EndUpdate is its counterpart and releases what
// is built here.
void BeginUpdate(ParticleSystem& system)
{
    ParticlePlaybackState& state = system.GetState();
    state.renderer = GetParticleRendererSettings(system);
    // Must be read before the matrix is refreshed below: UpdateSystem derives the emitter velocity
    // from the difference between the two positions, which would otherwise be zero.
    state.previousEmitterPosition = state.localToWorld.GetPosition();
    // Without a transform the matrices and scales of the previous update stay in force.
    if (Transform* transform = EmitterTransformOf(system))
    {
        UpdateEmitterTransform(system, *transform, state.localToWorld, state.emitterScale, state.particleScale);
        InvertAffineMatrix(state.localToWorld, state.worldToLocal);
    }
    MergeIncoming(system);
    ParticleSystemModules& modules = system.GetModules();
    if (modules.collision.enabled)
        modules.collision.PrepareUpdate(system.GetMainSettings(), state);
    if (modules.externalForces.enabled)
        modules.externalForces.PrepareUpdate();
    if (modules.shape.enabled)
        modules.shape.PrepareUpdate();
    if (modules.sub.enabled)
    {
        const int32_t records = BuildSubEmitterRecords(system);
        if (state.deferSubEmission && records > 0)
        {
            // The queue is reserved up front for the expected spawns times the records: 50 spawns
            // and 3 records give 150, while 600 and 2 would give 1200 and are held to 1024.
            const int64_t estimate = EstimateSpawnCount(system, false, system.GetScheduling().jobDeltaTime);
            SubEmitterTables& tables = state.subEmitters;
            tables.queueCapacity = size_t(std::clamp<int64_t>(estimate * records, 0, kLargestSpawnQueue));
            tables.queue.reserve(tables.queueCapacity);
        }
    }
}

void EndUpdate(ParticleSystem& system)
{
    ParticlePlaybackState& state = system.GetState();
    // The queued spawns are carried out before the records are released, and the merge follows
    // both so that particles still waiting in the incoming buffer are taken in before the bounds
    // are handed over.
    if (!state.subEmitters.queue.empty())
        CarryOutSpawnRecords(system);
    ReleaseSubEmitterRecords(system);
    state.deferSubEmission = false;
    MergeIncoming(system);
    ParticleSystemModules& modules = system.GetModules();
    // Called whether or not the modules are enabled, unlike their PrepareUpdate, so a module
    // switched off in between is still ended.
    modules.externalForces.EndUpdate();
    modules.shape.EndUpdate();
    CollisionModule::EndUpdate(state);
    const Kolvi::GameObject* gameObject = system.GetGameObjectPtr();
    if (ParticleSystemRenderer* renderer = gameObject ? gameObject->QueryComponent<ParticleSystemRenderer>() : nullptr)
        renderer->SetWorldBounds(GetWorldBounds(system));
    if (state.transformChangedPending)
    {
        // Cleared before the message goes out, so a change flagged while it is being handled stays
        // pending for the next update.
        state.transformChangedPending = false;
        if (Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr)
            transform->SendTransformChanged(kScaleChanged);
    }
}

// Moves the system's clock by one sub-step. Queued spawns age along with it, so each knows how
// long ago it was recorded when EndUpdate carries it out.
void AdvanceTime(ParticlePlaybackState& state, const ParticleMainSettings& settings, float dt)
{
    for (SubEmitterSpawnRecord& record : state.subEmitters.queue)
        record.age += dt;
    state.time += dt;
    if (settings.looping)
    {
        // A time equal to the length does not wrap yet. With a length of 5 s, 4.99 + 0.03 becomes
        // 0.02 and counts one loop. One cycle at most is taken off per call, which is why catch-up
        // steps are limited to the cycle length.
        if (state.time > settings.lengthInSec)
        {
            state.time -= settings.lengthInSec;
            ++state.loopCount;
        }
    }
    else
        state.time = std::min(state.time, settings.lengthInSec);
}

// Decides between the two paths of UpdateParticles. The list must match the optional modules in
// UpdateModules: one missing here would be skipped whenever it is the sole module enabled.
bool AnyStepModuleEnabled(const ParticleSystemModules& modules)
{
    return modules.rotation.enabled || modules.velocity.enabled || modules.inheritVelocity.enabled ||
           modules.force.enabled || modules.externalForces.enabled || modules.clampVelocity.enabled ||
           modules.rotationBySpeed.enabled;
}

// Runs the modules over the range [first, end), which is a whole buffer for a regular step and a
// single particle when SpawnParticles catches one up. Ageing and moving are left to the caller.
void UpdateModules(ParticleSystem& system, const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                   ParticleBuffer& buffer, size_t first, size_t end, float dt)
{
    ParticleSystemModules& modules = system.GetModules();
    // Initial goes first and runs unconditionally: its step clears the animated velocity, so
    // running it later would wipe out what the other modules add.
    modules.initial.Update(settings, state, buffer, first, end, modules.AnyRotationModuleEnabled(), dt);
    const float rotationDirection = modules.initial.randomizeRotationDirection;
    if (modules.rotation.enabled)
        modules.rotation.Update(buffer, first, end, rotationDirection);
    if (modules.velocity.enabled)
        modules.velocity.Update(settings, state, buffer, first, end);
    if (modules.inheritVelocity.enabled)
        modules.inheritVelocity.Update(settings, state, buffer, first, end);
    if (modules.force.enabled)
        modules.force.Update(settings, state, buffer, first, end, dt);
    if (modules.externalForces.enabled)
        modules.externalForces.Update(settings, state, buffer, first, end, dt);
    // Placed after the velocity and force modules so that it acts on the velocities they leave
    // behind.
    if (modules.clampVelocity.enabled)
        modules.clampVelocity.Update(settings, state, buffer, first, end, dt);
    if (modules.rotationBySpeed.enabled)
        modules.rotationBySpeed.Update(buffer, first, end, rotationDirection);
}

// Steps, ages and moves the particles from first on, then runs collisions and birth sub-emitters.
// The general path below goes module by module over the whole range; the shorter one after it
// merges the loops and must keep the same order of effects.
void UpdateParticles(ParticleSystem& system, ParticleMainSettings& settings, ParticlePlaybackState& state,
                     ParticleBuffer& buffer, size_t first, float dt)
{
    const ParticleSystemModules& modules = system.GetModules();
    if (AnyStepModuleEnabled(modules))
    {
        UpdateModules(system, settings, state, buffer, first, buffer.GetParticleCount(), dt);
        size_t count = buffer.GetParticleCount();
        // Age is a percentage of the lifetime: a step of 0.02 s with a 5 s lifetime adds 0.02 *
        // 100 * 0.2 = 0.4. A particle at exactly 100 still lives.
        const float ageScale = dt * 100.0f;
        for (size_t i = first; i < count;)
        {
            buffer.agePercent[i] += ageScale * buffer.invStartLifetime[i];
            // The index stays put after a kill, because the last particle has moved into this slot
            // and has not been aged yet.
            if (buffer.agePercent[i] > 100.0f)
                KillParticle(settings, state, buffer, i, count);
            else
                ++i;
        }
        // The loop lowers only the local count; the buffer is cut to the survivors here, before
        // anything moves.
        buffer.Resize(count);
        Vector3f* position = buffer.position.data();
        const Vector3f* velocity = buffer.velocity.data();
        const Vector3f* animatedVelocity = buffer.animatedVelocity.data();
        for (size_t i = first; i < count; ++i)
            position[i] += (velocity[i] + animatedVelocity[i]) * dt;
        IntegrateRotations(buffer, first, count, dt);
        FinishStep(system, settings, state, buffer, first, dt);
        return;
    }
    // Only the Initial module steps the particles: its step, the ageing and the move of a
    // particle depend on that particle alone, so one pass does all three in their order. The
    // dead are killed before they move; the last particle takes a dead one's place and is
    // examined next. Angular velocities the step clears are cleared for the survivors.
    const InitialModule::Step step =
        modules.initial.PrepareStep(settings, state, buffer, modules.AnyRotationModuleEnabled(), dt);
    size_t count = buffer.GetParticleCount();
    // These pointers are used across kills, so the arrays must stay in place during the loop; the
    // resize waits until it is over.
    float* agePercent = buffer.agePercent.data();
    const float* invStartLifetime = buffer.invStartLifetime.data();
    Vector3f* position = buffer.position.data();
    Vector3f* velocity = buffer.velocity.data();
    Vector3f* animatedVelocity = buffer.animatedVelocity.data();
    const float ageScale = dt * 100.0f;
    for (size_t i = first; i < count;)
    {
        // Done before the age test, so that KillParticle sees the stepped velocity just as in the
        // general path.
        InitialModule::StepVelocities(velocity[i], animatedVelocity[i], step);
        agePercent[i] += ageScale * invStartLifetime[i];
        if (agePercent[i] > 100.0f)
        {
            KillParticle(settings, state, buffer, i, count);
            continue;
        }
        // The animated velocity was just cleared.
        position[i] += velocity[i] * dt;
        ++i;
    }
    buffer.Resize(count);
    InitialModule::StepAngularVelocities(buffer, first, count, step);
    IntegrateRotations(buffer, first, count, dt);
    FinishStep(system, settings, state, buffer, first, dt);
}

// Scales the velocities set by the Initial and Shape starts, so it must run once per particle and
// after both. Seeding from the particle's own seed makes its draw independent of its place in the
// buffer.
void ApplyStartSpeed(InitialModule& initial, ParticleBuffer& buffer, size_t first, size_t end, float tau)
{
    for (size_t i = first; i < end; ++i)
    {
        XorShiftRandom speed(buffer.randomSeed[i] + kStartSpeedSeedOffset);
        buffer.velocity[i] *= initial.startSpeed.Evaluate(tau, RandomValue01(speed.Get()));
    }
}

// Initialises the particles from first to the buffer's end and brings each from its birth moment
// to the end of the step. Here t is the system time at the end of the step, and offset the number
// of steps still to follow in this frame.
void SpawnParticles(ParticleSystem& system, ParticleMainSettings& settings, ParticlePlaybackState& state,
                    const EmissionAccumulator& accumulator, const Vector3f& emitterVelocity,
                    const Matrix4x4f& matrix, ParticleBuffer& buffer, size_t first, float dt, float t, float offset,
                    int32_t rateCount)
{
    ParticleSystemModules& modules = system.GetModules();
    modules.initial.Start(settings, state, buffer, first, t, matrix);
    if (modules.shape.enabled)
        modules.shape.Start(state, buffer, matrix, first);
    size_t count = buffer.GetParticleCount();
    const float tau = t / settings.lengthInSec;

    ApplyStartSpeed(modules.initial, buffer, first, count, tau);
    InheritVelocityModule& inherit = modules.inheritVelocity;
    // Applies only to particles simulated in world space; those moving with the transform follow
    // the emitter anyway.
    if (!settings.moveWithTransform && inherit.enabled && inherit.AppliesAtBirth())
        for (size_t i = first; i < count; ++i)
        {
            XorShiftRandom share(buffer.randomSeed[i] + kInheritVelocitySeedOffset);
            buffer.velocity[i] += emitterVelocity * inherit.m_Curve.Evaluate(tau, RandomValue01(share.Get()));
        }

    // Each new particle was emitted at its own moment of the step: it catches up from there.
    for (size_t i = first; i < count;)
    {
        const size_t k = i - first;
        // u is the share of the step since birth. With fraction 0.5 and spacing 0.25 the first two
        // particles get 0.125 and 0.375, hence ages of 0.0025 and 0.0075 s in a 0.02 s step.
        // Particles beyond rateCount get 0: they are born at the step's end.
        const float u = k < size_t(std::max(rateCount, 0))
                            ? std::clamp((float(k) + accumulator.fraction) * accumulator.spacing, 0.0f, 1.0f)
                            : 0.0f;
        const float age = u * dt;
        UpdateModules(system, settings, state, buffer, i, i + 1, age);
        // The matrix holds the emitter's position at the end of the frame, so the particle is
        // moved back to where the emitter was at its birth. At 10 units/s, u 0.125, offset 2 and
        // dt 0.02 that is 10 * 2.125 * 0.02 = 0.425 units.
        buffer.position[i] -= emitterVelocity * ((u + offset) * dt);
        buffer.agePercent[i] += age * 100.0f * buffer.invStartLifetime[i];
        if (buffer.agePercent[i] > 100.0f)
        {
            KillParticle(settings, state, buffer, i, count);
            continue;
        }
        buffer.position[i] += (buffer.velocity[i] + buffer.animatedVelocity[i]) * age;
        IntegrateRotations(buffer, i, i + 1, age);
        ++i;
    }
    buffer.Resize(count);
}

// Adds count particles, of which the first rateCount are spread over the step. A count of zero or
// less does nothing.
void EmitParticles(ParticleSystem& system, ParticleBuffer& buffer, int32_t rateCount, int32_t count, float t, float dt,
                   float offset)
{
    if (count <= 0)
        return;
    ParticleMainSettings& settings = system.GetMainSettings();
    ParticlePlaybackState& state = system.GetState();
    // The particle limit is passed along, so SpawnParticles takes the number to initialise from
    // the buffer rather than from count.
    const size_t first = AddParticles(buffer, system.GetModules().initial.maxNumParticles, size_t(count));
    // Particles that move with the transform are kept in the emitter's local space and start from
    // the identity matrix.
    const Matrix4x4f& matrix = settings.moveWithTransform ? Matrix4x4f::identity : state.localToWorld;
    SpawnParticles(system, settings, state, state.emissionAccumulator, state.emitterVelocity, matrix, buffer, first, dt,
                   t, offset, rateCount);
}

// Spends the pending time in sub-steps; a remainder shorter than a step stays pending for the next
// call.
void SimulateSteps(ParticleSystem& system, ParticleMainSettings& settings, ParticlePlaybackState& state,
                   ParticleBuffer& buffer, size_t first, bool procedural, float step)
{
    // The delay uses up pending time first. A delay of 0.5 s with 0.02 s pending leaves 0.48 and
    // nothing to simulate; 0.01 s with 0.03 s pending leaves 0.02 s to simulate. The clock stays
    // at 0 until the delay is over, so the test holds on each call.
    if (state.time == 0.0f && state.startDelay > 0.0f)
    {
        state.startDelay -= state.pendingTime;
        state.pendingTime = state.startDelay > 0.0f ? 0.0f : -state.startDelay;
        state.startDelay = std::max(state.startDelay, 0.0f);
    }
    EmissionModule& emission = system.GetModules().emission;
    float h = step;
    while (state.pendingTime >= h)
    {
        h = CatchUpStep(state.pendingTime, h, step, settings.lengthInSec);
        const float t0 = state.time;
        AdvanceTime(state, settings, h);
        const float t1 = state.time;
        // Steps left after this one: 0.06 s pending with a 0.02 s step gives 2. SpawnParticles
        // uses it to place births along the emitter's path.
        const float offset = std::max(state.pendingTime / h - 1.0f, 0.0f);
        // AdvanceTime holds a non-looping clock at the length, so the end is reached exactly. The
        // flags are set before EmitsByTime is asked, which ends emission with this step, while
        // living particles go on being updated.
        if (t1 >= settings.lengthInSec && !settings.looping)
        {
            state.stopped = true;
            state.emissionStopped = true;
            state.stopTime = GameTime();
        }
        // Existing particles or deferred emissions advance before new ones are added; in the other
        // order, newborns would be given the full step on top of their own catch-up.
        if (procedural)
            for (DeferredEmission& deferred : state.deferredEmissions)
                deferred.age += h;
        else
            UpdateParticles(system, settings, state, buffer, first, h);
        if (EmitsByTime(system))
        {
            int32_t rateCount = 0;
            const int32_t total = EmissionModule::ComputeEmissionCount(state.emissionAccumulator, emission.random,
                                                                       emission, state.emitterVelocity, t0, t1, h,
                                                                       settings.lengthInSec, rateCount);
            if (procedural)
                AddDeferredEmission(system, rateCount, total, t1, h);
            else
                EmitParticles(system, buffer, rateCount, total, t1, h, offset);
        }
        state.pendingTime -= h;
        // Particles that arrived during this step join now and are simulated from the next step
        // on.
        MergeIncoming(system);
        // Refreshed only when enough time for another step is left; UpdateSystem updates the
        // bounds after the last one.
        if (!procedural && state.pendingTime >= h && system.GetModules().externalForces.enabled)
            UpdateBounds(system, buffer, state, state.renderer);
    }
}

// Runs between BeginUpdate and EndUpdate. A system that is not playing gains no time and takes no
// steps, though its bounds are still updated.
void UpdateSystem(ParticleSystem& system, ParticleBuffer& buffer, bool fixedStep, bool procedural,
                  int64_t collisionBudget, float dt)
{
    ParticleMainSettings& settings = system.GetMainSettings();
    ParticlePlaybackState& state = system.GetState();
    state.collisionBudget = collisionBudget;
    if (state.firstUpdate)
    {
        // The emitter's motion before the play is not the particles'.
        state.previousEmitterPosition = state.localToWorld.GetPosition();
        // With a nonzero cull time no new delay is drawn, and the one in the state carries on.
        if (state.cullTime == 0.0)
            state.startDelay = system.DrawStartDelay();
        state.firstUpdate = false;
    }
    // Too short a frame would make the division blow up, so the last velocity is kept then. It
    // uses the unscaled dt, as the emitter's own motion does not depend on the simulation speed.
    if (dt > 1e-4f && state.playing)
        state.emitterVelocity = settings.moveWithTransform
                                    ? Vector3f(0.0f, 0.0f, 0.0f)
                                    : (state.localToWorld.GetPosition() - state.previousEmitterPosition) / dt;
    PrepareOptionalArrays(system);

    const float scaled = std::max(settings.speed, 0.0f) * dt;
    // A negative speed counts as 0. The check that follows also protects the loop in
    // SimulateSteps, which would never finish with a step of 0.
    const float step = StepSize(fixedStep, scaled);
    // Speed 0 or no time: nothing moves and the bounds keep their last value.
    if (!(step >= 1e-5f))
        return;
    if (state.playing)
    {
        state.pendingTime += scaled;
        EmissionModule& emission = system.GetModules().emission;
        // Distance emission covers the frame's whole scaled time in one go, before SimulateSteps
        // moves the clock; t1 is therefore predicted. In a looping 5 s system at 4.9 s with 0.3 s
        // pending, it wraps to 0.2 s.
        if (emission.enabled && emission.m_Type == kEmissionTypeDistance && !state.emissionStopped)
        {
            const float t0 = state.time;
            const float t1 = settings.looping ? std::fmod(state.time + state.pendingTime, settings.lengthInSec)
                                              : std::min(settings.lengthInSec, state.time + state.pendingTime);
            int32_t rateCount = 0;
            const int32_t total =
                EmissionModule::ComputeEmissionCount(state.emissionAccumulator, emission.random, emission,
                                                     state.emitterVelocity, t0, t1, scaled, settings.lengthInSec,
                                                     rateCount);
            EmitParticles(system, buffer, rateCount, total, t1, scaled, 0.0f);
        }
        SimulateSteps(system, settings, state, buffer, 0, procedural, step);
        if (procedural)
            ExpandDeferredEmissions(system, buffer);
    }
    UpdateBounds(system, buffer, state, state.renderer);
}
