#pragma once
// Sub-emitters at work: the per-update snapshot of each sub-emitter system a parent names, the
// spawn records its particles' births, collisions and deaths make, and their carrying out in the
// sub-emitter systems. During the manager's batched update a trigger only appends to its own
// system's queue; the queue is carried out on the main thread when the update ends, so no job
// writes another system.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Particles/Modules/EmissionModule.h"

class ParticleBuffer;
class ParticleSystem;
struct EmissionAccumulator;
struct ParticleMainSettings;
struct ParticlePlaybackState;

enum SubEmitterKind : int32_t
{
    kSubEmitterBirth = 0,
    kSubEmitterCollision = 1,
    kSubEmitterDeath = 2,
    kSubEmitterKindCount = 3,
};

// The largest float: a looping sub-emitter emits for the rest of its parent's life.
constexpr float kLoopingSubEmitterDuration = 3.4028235e38f;

// One sub-emitter system as the parent's update sees it: its emission settings copied, with a
// generator of their own so that parents updating at once never share one.
struct SubEmitterRecord
{
    EmissionModule emission;
    float startLifetime = 0.0f;
    float startDelay = 0.0f;
    float duration = kLoopingSubEmitterDuration;
    ParticleSystem* system = nullptr;
};

// One firing to carry out: how many particles, where and at which time.
struct SubEmitterSpawnRecord
{
    float spacing;
    float remainder;
    Vector3f position;
    Vector3f velocity;
    int32_t kind;
    int32_t index;
    int32_t count;
    int32_t rateCount;
    float dt;
    float time;
    // Grows with the parent's steps until it is carried out.
    float age;
};
static_assert(sizeof(SubEmitterSpawnRecord) == 60);

// The records of one update and the queue of spawn records, one temporary allocation each.
struct SubEmitterTables
{
    dynamic_array<SubEmitterRecord> records[kSubEmitterKindCount] = {
        dynamic_array<SubEmitterRecord>(kMemTempAlloc), dynamic_array<SubEmitterRecord>(kMemTempAlloc),
        dynamic_array<SubEmitterRecord>(kMemTempAlloc)};
    dynamic_array<SubEmitterSpawnRecord> queue{kMemTempAlloc};
    size_t queueCapacity = 0;
};

// Main thread, at the start of an update: a record per resolving sub-emitter of each kind; answers
// their total.
int32_t BuildSubEmitterRecords(ParticleSystem& system);
// An upper estimate of the spawn records one update of dt seconds makes per sub-emitter.
int64_t EstimateSpawnCount(ParticleSystem& system, bool fixedStep, float dt);
// Main thread, at the end of an update: the queue carried out in order, then every table freed.
void CarryOutSpawnRecords(ParticleSystem& system);
void ReleaseSubEmitterRecords(ParticleSystem& system);
// The emitter a record's particles leave from: at position, facing along velocity, up +y when that
// runs along z and +z when it runs across.
Matrix4x4f SubEmitterMatrix(const Vector3f& position, const Vector3f& velocity);
// The particles of one record in the target: into its incoming buffer, or its main one.
void SpawnFromRecord(ParticleSystem& target, const SubEmitterSpawnRecord& record, bool intoIncoming);
// A target whose buffer was empty plays on with its emission stopped until its particles died.
void WakeSubEmitter(ParticleSystem& system);

// The position and total velocity of particle i in world space.
void GetParticleWorldPositionAndVelocity(const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                                         const ParticleBuffer& buffer, size_t i, Vector3f& position,
                                         Vector3f& velocity);
// One firing of sub-emitter index of kind for particle i: counted, then queued while the update
// defers, else spawned at once into the target's incoming buffer.
void TriggerSubEmitter(EmissionAccumulator& accumulator, SubEmitterRecord& record, const ParticleMainSettings& settings,
                       ParticlePlaybackState& state, const ParticleBuffer& buffer, int32_t kind, int32_t index,
                       size_t i, float time, float dt, float duration);
// A collision or death firing of every sub-emitter of that kind for particle i.
void TriggerSubEmitters(SubEmitterKind kind, const ParticleMainSettings& settings, ParticlePlaybackState& state,
                        const ParticleBuffer& buffer, size_t i);
// The death sub-emitters fire for particle i, then the last particle takes its place.
void KillParticle(const ParticleMainSettings& settings, ParticlePlaybackState& state, ParticleBuffer& buffer, size_t i,
                  size_t& count);
