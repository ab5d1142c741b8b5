/*
 * Lets the particles of one system set off emissions in other systems at their birth, collision or
 * death. BuildSubEmitterRecords copies the targets' emission into tables in the parent's state,
 * and TriggerSubEmitter turns a particle's firing into a count of new particles. While
 * deferSubEmission is set the firing is queued for CarryOutSpawnRecords, which spawns into the
 * targets' main buffers; otherwise it spawns at once into the target's incoming buffer. Queued
 * firings name their record by kind and index, so the tables must stay unchanged until the queue
 * has been carried out and ReleaseSubEmitterRecords may run.
 */
#include "Runtime/Particles/ParticleSubEmitters.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Particles/ParticleSimulation.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
// Death and collision firings count over this sliver of a 1-s cycle: a burst at time 0 fires once,
// the rate gives rate x 0.0001 particles.
constexpr float kInstantFiringTime = 0.0001f;

// A record for the sub-emitter system: its emission copied, it emits only through records from now on.
void AssignSubEmitterRecord(SubEmitterRecord& record, ParticleSystem& target)
{
    // The target's buffers get their optional arrays before a firing adds particles to them.
    PrepareOptionalArrays(target);
    record.system = &target;
    // Firings compute their counts from this copy and its random, not from the target's own
    // module.
    record.emission = target.GetModules().emission;
    ParticlePlaybackState& state = target.GetState();
    state.isSubEmitter = true;
    // Stops the target's own emission; its particles now come from the firings of its parent.
    state.emissionStopped = true;
    state.proceduralInvalidated = true;
    // The shape is prepared along with the record, and ReleaseSubEmitterRecords ends its update
    // again.
    if (target.GetModules().shape.enabled)
        target.GetModules().shape.PrepareUpdate();
}
} // namespace

// Fills out without gaps and returns how many entries are valid; the rest of out is left as it
// was. With the second birth slot alone in use, that system lands in out[0] and the result is 1,
// so a record's index is not its slot number.
int32_t SubModule::GetSubEmitters(int32_t kind, ParticleSystem* out[2]) const
{
    // The rows are indexed by kind, so their order must follow the values of the kinds.
    const PPtr<ParticleSystem>* slots[kSubEmitterKindCount][2] = {{&subEmitterBirth, &subEmitterBirth1},
                                                                  {&subEmitterCollision, &subEmitterCollision1},
                                                                  {&subEmitterDeath, &subEmitterDeath1}};
    if (kind < 0 || kind >= kSubEmitterKindCount)
        return 0;
    int32_t count = 0;
    for (const PPtr<ParticleSystem>* slot : slots[kind])
        if (ParticleSystem* system = slot->IsNull() ? nullptr : static_cast<ParticleSystem*>(*slot))
            out[count++] = system;
    return count;
}

// Each kind is written right behind the systems found so far, at most two per kind, which is why
// out needs room for six.
int32_t SubModule::GetSubEmitters(ParticleSystem* out[6]) const
{
    int32_t count = 0;
    for (int32_t kind = 0; kind < kSubEmitterKindCount; ++kind)
        count += GetSubEmitters(kind, out + count);
    return count;
}

int32_t SubModule::GetSubEmitterCount(int32_t kind) const
{
    ParticleSystem* systems[2];
    return GetSubEmitters(kind, systems);
}

void SubModule::Update(const ParticleMainSettings& settings, ParticlePlaybackState& state, ParticleBuffer& buffer,
                       size_t begin, size_t end, float dt)
{
    dynamic_array<SubEmitterRecord>& births = state.subEmitters.records[kSubEmitterBirth];
    // k indexes both the records and the buffer's accumulator arrays, so the loop ends with the
    // shorter of the two.
    for (size_t k = 0; k < births.size() && int32_t(k) < buffer.GetSubEmitterAccumulatorCount(); ++k)
    {
        SubEmitterRecord& record = births[k];
        float* remainders = buffer.subEmitterAccumulators[k].data();
        for (size_t i = begin; i < end; ++i)
        {
            // The age in seconds: 50 percent of a 2-s life (inverse 0.5) is 0.5 / 0.5 = 1 s.
            const float age = buffer.agePercent[i] * 0.01f / buffer.invStartLifetime[i];
            const float u = age - record.startDelay;
            // The window includes its start and excludes its end. Written as a negated test, it
            // also skips a particle whose age is not a number.
            if (!(u >= 0.0f && u < record.duration))
                continue;
            EmissionAccumulator accumulator{0.0f, remainders[i]};
            TriggerSubEmitter(accumulator, record, settings, state, buffer, kSubEmitterBirth, int32_t(k), i, u, dt,
                              record.duration);
            remainders[i] = accumulator.fraction;
        }
    }
}

// Rebuilds the tables of all kinds from the module's current slots and returns the number of
// records. It has to run before the update, since a firing finds its target through these records.
int32_t BuildSubEmitterRecords(ParticleSystem& system)
{
    SubEmitterTables& tables = system.GetState().subEmitters;
    const SubModule& sub = system.GetModules().sub;
    int32_t total = 0;
    for (int32_t kind = 0; kind < kSubEmitterKindCount; ++kind)
    {
        ParticleSystem* targets[2];
        const int32_t count = sub.GetSubEmitters(kind, targets);
        dynamic_array<SubEmitterRecord>& records = tables.records[kind];
        records.clear();
        records.reserve(size_t(count));
        for (int32_t j = 0; j < count; ++j)
        {
            ParticleSystem& target = *targets[j];
            records.emplace_back();
            SubEmitterRecord& record = records.back();
            // Death and collision firings use a fixed instant instead, so a delay and a duration
            // matter for births alone.
            if (kind == kSubEmitterBirth)
            {
                // Drawn once per record, so the particles firing through it share the same delay.
                record.startDelay = target.DrawStartDelay();
                record.duration =
                    target.GetMainSettings().looping ? kLoopingSubEmitterDuration : target.GetMainSettings().lengthInSec;
                record.startLifetime = target.GetModules().initial.startLifetime.scalar;
            }
            AssignSubEmitterRecord(record, target);
        }
        total += count;
    }
    return total;
}

// Estimates how many firings an update may queue by replaying its emission: the particle count
// after each step is summed, as if every particle fired in every step. With 10 particles, no
// emission, speed 1 and dt = 0.1 there are four steps of 0.025 s, which gives 10 + 40 + 5 = 55.
int64_t EstimateSpawnCount(ParticleSystem& system, bool fixedStep, float dt)
{
    const ParticleMainSettings& settings = system.GetMainSettings();
    const ParticlePlaybackState& state = system.GetState();
    EmissionModule& emission = system.GetModules().emission;
    const float h = StepSize(fixedStep, dt) * settings.speed;
    // Also keeps the replay finite: with h at 0, r would not shrink. The negated test catches a
    // step that is not a number.
    if (!(h >= 1e-4f))
        return 0;
    int64_t c = int64_t(system.GetParticleCount());
    int64_t sum = 0;
    if (h <= dt)
    {
        // The replay counts with its own accumulator, so the fraction the system really owes is
        // untouched.
        EmissionAccumulator scratch;
        float t0 = state.time;
        float r = dt;
        // The replay is bounded by the steps of one update.
        do
        {
            r -= h;
            float t1 = 0.0f;
            float length = h;
            if (settings.looping)
                t1 = std::fmod(t0 + h, settings.lengthInSec);
            else
            {
                // The last step of a cycle that does not loop is cut short: from 1.99 s of 2 s, a
                // step of 0.025 s covers 0.01 s, and later ones cover 0.
                t1 = std::min(settings.lengthInSec, t0 + h);
                length = t1 - t0;
            }
            int32_t rateCount = 0;
            c += EmissionModule::ComputeEmissionCount(scratch, emission.random, emission, Vector3f::zero, t0, t1,
                                                      length, settings.lengthInSec, rateCount);
            sum += c;
            t0 = t1;
        } while (r >= h);
    }
    return c + sum + 5;
}

void GetParticleWorldPositionAndVelocity(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                                         const ParticleBuffer& buffer, size_t i, Vector3f& position,
                                         Vector3f& velocity)
{
    position = buffer.position[i];
    // The velocity set by the modules is stored apart from the particle's own, and its motion is
    // the sum of both.
    velocity = buffer.velocity[i] + buffer.animatedVelocity[i];
    if (settings.moveWithTransform)
    {
        // The position takes the matrix's translation, the velocity must not.
        position = state.localToWorld.MultiplyPoint3(position);
        velocity = state.localToWorld.MultiplyVector3(velocity);
    }
}

// Counts what particle i emits through one record in the dt seconds up to time, then queues or
// spawns it. The caller's accumulator is updated even when the count is 0, so the fraction is not
// lost.
void TriggerSubEmitter(EmissionAccumulator& accumulator, SubEmitterRecord& record, const ParticleMainSettings& settings,
                       ParticlePlaybackState& state, const ParticleBuffer& buffer, int32_t kind, int32_t index,
                       size_t i, float time, float dt, float duration)
{
    Vector3f position;
    Vector3f velocity;
    GetParticleWorldPositionAndVelocity(settings, state, buffer, i, position, velocity);
    int32_t rateCount = 0;
    const int32_t count =
        EmissionModule::ComputeEmissionCount(accumulator, record.emission.random, record.emission, velocity,
                                             std::max(0.0f, time - dt), time, dt, duration, rateCount);
    if (count == 0)
        return;
    // Built after the count, because the spacing and the fraction are results of
    // ComputeEmissionCount. The values are matched by position, so their order must follow the
    // struct's fields.
    const SubEmitterSpawnRecord spawn{accumulator.spacing, accumulator.fraction, position, velocity, kind, index,
                                      count, rateCount, dt, time, 0.0f};
    SubEmitterTables& tables = state.subEmitters;
    // An update may touch its own system alone, so a firing inside it must not write to the
    // target's buffers.
    if (state.deferSubEmission)
    {
        // A full queue drops the rest; its capacity was estimated for the update.
        if (tables.queue.size() < tables.queueCapacity)
            tables.queue.push_back(spawn);
        return;
    }
    SpawnFromRecord(*record.system, spawn, true);
}

void TriggerSubEmitters(SubEmitterKind kind, const ParticleMainSettings& settings, ParticlePlaybackState& state,
                        const ParticleBuffer& buffer, size_t i)
{
    dynamic_array<SubEmitterRecord>& records = state.subEmitters.records[kind];
    for (size_t j = 0; j < records.size(); ++j)
    {
        // A new accumulator per firing, so no fraction passes from one particle's death or
        // collision to the next.
        EmissionAccumulator accumulator;
        TriggerSubEmitter(accumulator, records[j], settings, state, buffer, kind, int32_t(j), i, kInstantFiringTime,
                          kInstantFiringTime, 1.0f);
    }
}

void KillParticle(const ParticleMainSettings& settings, ParticlePlaybackState& state, ParticleBuffer& buffer, size_t i,
                  size_t& count)
{
    // Fires before the removal, because the last particle then takes index i and the dead one's
    // position and velocity are gone.
    TriggerSubEmitters(kSubEmitterDeath, settings, state, buffer, i);
    KillParticle(buffer, i, count);
}

// Places the emission at the particle with z along its motion. The up vector is blended from y and
// z by how far the motion points along z: moving along z it is y, moving along y it is z. A
// particle slower than 1e-5 has no direction, and the identity is used when LookRotation finds no
// rotation.
Matrix4x4f SubEmitterMatrix(const Vector3f& position, const Vector3f& velocity)
{
    const float length = Magnitude(velocity);
    const Vector3f forward = length > 1e-5f ? velocity / length : Vector3f::zero;
    const float k = std::fabs(forward.z);
    const Vector3f up = Vector3f(0.0f, 1.0f, 0.0f) * k + Vector3f(0.0f, 0.0f, 1.0f) * (1.0f - k);
    Quaternionf rotation = Quaternionf::identity;
    if (!LookRotation(forward, up, rotation))
        rotation = Quaternionf::identity;
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

void SpawnFromRecord(ParticleSystem& target, const SubEmitterSpawnRecord& record, bool intoIncoming)
{
    if (record.count < 1)
        return;
    Matrix4x4f matrix = SubEmitterMatrix(record.position, record.velocity);
    Vector3f velocity = record.velocity;
    ParticleMainSettings& settings = target.GetMainSettings();
    ParticlePlaybackState& state = target.GetState();
    // Records are in world space. A target with local particles needs both the matrix and the
    // velocity in its own space.
    if (settings.moveWithTransform)
    {
        matrix = state.worldToLocal * matrix;
        velocity = state.worldToLocal.MultiplyVector3(velocity);
    }
    // A looping target sees the time within its cycle: 7 s into a 5-s cycle is 2 s.
    const float t = settings.looping ? std::fmod(record.time, settings.lengthInSec) : record.time;
    ParticleBuffer& buffer = intoIncoming ? target.GetIncomingParticles() : target.GetParticles();
    if (target.GetModules().shape.enabled)
        target.GetModules().shape.PrepareUpdate();
    // The new particles start at first, which is also the number of particles that were there
    // before.
    const size_t first = AddParticles(buffer, target.GetModules().initial.maxNumParticles, size_t(record.count));
    // The target's own firings while its new particles catch up only queue: no recursion.
    const bool deferred = state.deferSubEmission;
    // Saved above and restored at the end, since the target may already have been deferring when
    // it was called.
    state.deferSubEmission = true;
    SpawnParticles(target, settings, state, EmissionAccumulator{record.spacing, record.remainder}, velocity, matrix,
                   buffer, first, record.dt, t, 0.0f, record.rateCount);
    // The buffer was empty, so the target may no longer be updated and has to be woken for its new
    // particles.
    if (first == 0)
        WakeSubEmitter(target);
    // Makes up for the record's age in whole fixed steps: 0.05 s gives two steps of 0.02 s, and
    // the last 0.01 s is left out. The updates start at first so that older particles are not aged
    // again, and end early when the new ones have died.
    const float h = StepSize(true, 0.0f);
    if (h > 1e-4f)
        for (float a = record.age; a >= h && first < buffer.GetParticleCount(); a -= h)
            UpdateParticles(target, settings, state, buffer, first, h);
    state.deferSubEmission = deferred;
}

void WakeSubEmitter(ParticleSystem& system)
{
    const Kolvi::GameObject* gameObject = system.GetGameObjectPtr();
    // A target without an active game object is not started; its new particles stay in the buffer.
    if (!gameObject || !gameObject->IsActive())
        return;
    ParticlePlaybackState& state = system.GetState();
    state.playing = true;
    // Playing with its emission stopped, the system moves and ages the particles it was given but
    // adds none of its own.
    state.emissionStopped = true;
    state.stopTime = GameTime();
    system.AddToManager();
}

void CarryOutSpawnRecords(ParticleSystem& system)
{
    SubEmitterTables& tables = system.GetState().subEmitters;
    // Taken out first: a system naming itself only queues while its records are carried out, and
    // what it queues then is dropped with the tables.
    dynamic_array<SubEmitterSpawnRecord> queue(kMemTempAlloc);
    queue.swap(tables.queue);
    // With a capacity of 0, TriggerSubEmitter finds no room in this queue while the loop below
    // runs.
    tables.queueCapacity = 0;
    for (const SubEmitterSpawnRecord& record : queue)
    {
        // The kind is checked before it indexes the tables, and the index before it picks a
        // record.
        if (record.kind < 0 || record.kind >= kSubEmitterKindCount)
            continue;
        const dynamic_array<SubEmitterRecord>& records = tables.records[record.kind];
        if (record.index < 0 || size_t(record.index) >= records.size())
            continue;
        // Goes straight into the main buffer, not the incoming one.
        SpawnFromRecord(*records[size_t(record.index)].system, record, false);
    }
}

void ReleaseSubEmitterRecords(ParticleSystem& system)
{
    SubEmitterTables& tables = system.GetState().subEmitters;
    for (dynamic_array<SubEmitterRecord>& records : tables.records)
    {
        // Comes before the records are dropped, as they hold the pointers to the targets.
        for (SubEmitterRecord& record : records)
            record.system->GetModules().shape.EndUpdate();
        dynamic_array<SubEmitterRecord> freed(kMemTempAlloc);
        // Swapping with an empty array hands over the storage, which is freed when the local goes
        // out of scope.
        records.swap(freed);
    }
    dynamic_array<SubEmitterSpawnRecord> freed(kMemTempAlloc);
    tables.queue.swap(freed);
    tables.queueCapacity = 0;
}
