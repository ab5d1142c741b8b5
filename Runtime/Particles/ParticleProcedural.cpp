/*
 * Builds particles from a list of recorded emissions instead of moving them step by step, and
 * works out where a prewarm begins. The module check gives the permission, while the test for
 * taking the path reads flags kept in the playback state and the current render mode. Emissions
 * gather in the playback state's list; the expansion turns that list into the contents of the
 * particle buffer and removes the entries that left no particle. The prewarm calculation sets the
 * cycle clock and the fraction of a particle owed, which later steps continue from.
 */
#include "Runtime/Particles/ParticleProcedural.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Particles/DeferredEmission.h"
#include "Runtime/Particles/ParticleRendererSettings.h"
#include "Runtime/Particles/ParticleSimulation.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
bool QualifiesAll(std::initializer_list<const MinMaxCurve*> curves)
{
    for (const MinMaxCurve* curve : curves)
        if (!curve->IsMultiSegmentCompatible())
            return false;
    return true;
}

float LongestLifetime(const ParticleSystem& system)
{
    return system.GetModules().initial.startLifetime.GetRange().maximum;
}

// Walks the targets depth first, adding each target's longest lifetime to the chain that led to
// it. With base 2 and one target living 3 seconds the result is 5. Without an unvisited target it
// is 0, not base, so a caller that needs at least base takes the maximum itself.
float SubEmitterMaxLifetimeVisiting(const ParticleSystem& system, float base, std::vector<const ParticleSystem*>& visited)
{
    visited.push_back(&system);
    ParticleSystem* targets[6];
    const int32_t count = system.GetModules().sub.GetSubEmitters(targets);
    float longest = 0.0f;
    for (int32_t i = 0; i < count; ++i)
    {
        const ParticleSystem* target = targets[i];
        // The list is shared by the whole walk, so a cycle ends here, as does a system that names
        // itself.
        if (std::find(visited.begin(), visited.end(), target) != visited.end())
            continue;
        const float chain = base + LongestLifetime(*target);
        longest = std::max({longest, chain, SubEmitterMaxLifetimeVisiting(*target, chain, visited)});
    }
    return longest;
}
} // namespace

bool CanUseProcedural(const ParticleSystem& system)
{
    const ParticleSystemModules& m = system.GetModules();
    if (!system.GetMainSettings().moveWithTransform || m.emission.m_Type == kEmissionTypeDistance ||
        m.externalForces.enabled || m.clampVelocity.enabled || m.rotationBySpeed.enabled || m.collision.enabled ||
        m.sub.enabled)
        return false;
    // The x and y curves matter only with separate axes; the main curve is checked in both cases.
    if (m.rotation.enabled &&
        !(QualifiesAll({&m.rotation.curve}) && (!m.rotation.separateAxes || QualifiesAll({&m.rotation.x, &m.rotation.y}))))
        return false;
    if (m.velocity.enabled && !QualifiesAll({&m.velocity.x, &m.velocity.y, &m.velocity.z}))
        return false;
    if (m.force.enabled && (m.force.randomizePerFrame || !QualifiesAll({&m.force.x, &m.force.y, &m.force.z})))
        return false;
    return true;
}

bool IsProcedural(const ParticleSystem& system)
{
    const ParticlePlaybackState& state = system.GetState();
    // The modules are not examined again here. A module field written directly therefore has no
    // effect on the answer until the stored flags are refreshed.
    return GetParticleRendererSettings(system).renderMode != kParticleRenderStretched && state.supportsProcedural &&
           !state.proceduralInvalidated;
}

void AddDeferredEmission(ParticleSystem& system, int32_t rateCount, int32_t count, float time, float dt)
{
    ParticlePlaybackState& state = system.GetState();
    // Summed in 64 bits, so many large counts cannot overflow before the limit is applied.
    int64_t pending = 0;
    for (const DeferredEmission& emission : state.deferredEmissions)
        pending += emission.count;
    // With a limit of 100 and 95 already recorded, a request for 10 records 5. At the limit
    // nothing is recorded at all.
    const int64_t total = std::min<int64_t>(system.GetModules().initial.maxNumParticles, pending + count);
    if (total <= pending)
        return;
    DeferredEmission emission;
    emission.time = time;
    emission.count = int32_t(total - pending);
    emission.fraction = state.emissionAccumulator.fraction;
    // From a share of the step to seconds: a spacing of 0.25 in a step of 0.02 s puts the
    // particles 0.005 s apart.
    emission.spacing = state.emissionAccumulator.spacing * dt;
    emission.evenlySpread = rateCount;
    state.deferredEmissions.push_back(emission);
}

void ExpandDeferredEmissions(ParticleSystem& system, ParticleBuffer& buffer)
{
    ParticleMainSettings& settings = system.GetMainSettings();
    ParticlePlaybackState& state = system.GetState();
    ParticleSystemModules& modules = system.GetModules();
    dynamic_array<DeferredEmission>& emissions = state.deferredEmissions;
    // The buffer is rebuilt from nothing, so particles it held before are lost.
    buffer.Resize(0);
    int64_t total = 0;
    for (const DeferredEmission& emission : emissions)
        total += emission.count;
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // does not permit.
    buffer.Reserve(size_t(std::clamp<int64_t>(total, 0, std::max(modules.initial.maxNumParticles, 0))));
    const Matrix4x4f& matrix = settings.moveWithTransform ? Matrix4x4f::identity : state.localToWorld;
    const Vector3f gravity = modules.initial.GetGravity(settings, state);
    for (size_t k = 0; k < emissions.size();)
    {
        const DeferredEmission& emission = emissions[k];
        const size_t start = buffer.GetParticleCount();
        modules.initial.Start(settings, state, buffer, emission, matrix);
        if (modules.shape.enabled)
            modules.shape.Start(state, buffer, matrix, start);
        const size_t count = buffer.GetParticleCount();
        if (count == start)
        {
            // Every particle of it died: the last emission takes its place and is examined next.
            emissions[k] = emissions.back();
            // The index stays where it is, so the moved emission is handled next. The kept
            // emissions thus stand in the same order as their particles in the buffer.
            emissions.pop_back();
            continue;
        }
        // The start speed must be applied before the loop below, which moves the particles by
        // their velocity. The time is passed as a fraction of the cycle.
        ApplyStartSpeed(modules.initial, buffer, start, count, emission.time / settings.lengthInSec);
        for (size_t i = start; i < count; ++i)
        {
            // The particle's own age, its share of the spread included.
            const float age = buffer.agePercent[i] * 0.01f / buffer.invStartLifetime[i];
            // Position comes first because it needs the starting velocity. With velocity 0,
            // gravity -10 and age 2 it moves by -20; had the velocity been changed first, it would
            // move by -60.
            buffer.position[i] += buffer.velocity[i] * age + gravity * (0.5f * age * age);
            buffer.velocity[i] += gravity * age;
        }
        ++k;
    }
    if (modules.rotation.enabled)
        modules.rotation.UpdateProcedural(buffer, modules.initial.randomizeRotationDirection);
    if (modules.velocity.enabled)
        modules.velocity.UpdateProcedural(settings, state, buffer);
    if (modules.force.enabled)
        modules.force.UpdateProcedural(settings, state, buffer);
}

void SimulateStep(ParticleSystem& system, bool fixedStep, bool procedural, int64_t collisionBudget, float t)
{
    // Cleared before the update begins, so that sub-emitter firings in it spawn instead of
    // queuing.
    system.GetState().deferSubEmission = false;
    BeginUpdate(system);
    UpdateSystem(system, system.GetParticles(), fixedStep, procedural, collisionBudget, t);
    EndUpdate(system);
}

bool CalculatePrewarm(ParticleSystem& system, float& simulationTime, float t)
{
    const ParticleMainSettings& settings = system.GetMainSettings();
    ParticlePlaybackState& state = system.GetState();
    const float h = StepSize(true, 0.0f);
    const float length = settings.lengthInSec;
    const float longest = LongestLifetime(system);
    // A single cycle is over once its last particle could have died: with length 5 and lifetime 2,
    // nothing is left at t = 8.
    if (!settings.looping && longest + length < t)
        return false;
    const float lifetime =
        std::max(longest, system.GetModules().sub.enabled ? SubEmitterMaxLifetime(system, longest) : 0.0f);
    const float m = std::fmod(t, h);
    // Going back one lifetime is enough, since older particles would be dead by t. Taking off the
    // remainder m leaves whole steps up to t.
    float start = t - lifetime - m;
    simulationTime = m + lifetime;
    if (!settings.prewarm)
    {
        // Without prewarm nothing exists before time 0. For t = 1 and lifetime 2, leaving m aside,
        // the start rises from -1 to 0 and the run shortens from 2 to 1.
        start = std::max(start, 0.0f);
        simulationTime = std::min(m + lifetime, t);
    }
    const float sign = start < 0.0f ? -1.0f : 1.0f;
    const float a = std::fabs(start);
    // A negative start lies whole cycles before the first one.
    if (start < 0.0f && length > 0.0f)
        start += std::ceil(-start / length) * length;
    const float end = a + start;
    state.time = std::fmod(start, length);
    // Adding a step must change both ends, or the loop below would stop advancing and never
    // finish. Near 1000000 neighbouring floats lie 0.0625 apart, so a step under half of that is
    // lost. Written as a negation, the test also catches NaN.
    if (!(h + end > end && h + start > start))
    {
        LogMessage("Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too "
                   "large value.",
                   0, __FILE__, __LINE__, kLogModeError, system.GetInstanceID(), 0, 0);
        return false;
    }
    EmissionAccumulator scratch;
    EmissionModule& emission = system.GetModules().emission;
    // Runs the emission count into a scratch accumulator for its fraction; the counts themselves
    // are dropped. The small tolerance keeps rounding from adding a step at the end.
    for (; start + 1e-4f < end; start += h)
    {
        int32_t rateCount = 0;
        EmissionModule::ComputeEmissionCount(scratch, emission.random, emission, Vector3f::zero,
                                             std::fmod(start, length), std::fmod(start + h, length), h, length,
                                             rateCount);
    }
    state.emissionAccumulator.fraction = (sign > 0.0f ? scratch.fraction : 1.0f - scratch.fraction) + 1e-4f;
    return true;
}

float SubEmitterMaxLifetime(const ParticleSystem& system, float base)
{
    std::vector<const ParticleSystem*> visited;
    return SubEmitterMaxLifetimeVisiting(system, base, visited);
}
