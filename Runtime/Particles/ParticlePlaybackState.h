#pragma once
// The run-time state of one particle system: its playback flags, the cycle clock, the time
// received but not yet simulated, the emitter's matrices, velocity and scales, the bounds of its
// particles in simulation space and the emission accumulator carried between steps. Owned by the
// system; its update touches it on the system's own job, everything else on the main thread.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Particles/DeferredEmission.h"
#include "Runtime/Particles/ParticleRendererSettings.h"
#include "Runtime/Particles/ParticleSubEmitters.h"

// What the rate emission carries from one step to the next.
struct EmissionAccumulator
{
    // 1 / the particle count of the last step's rate, the spread of its particles over the step.
    float spacing = 0.0f;
    // The fraction of a particle the rate owes.
    float fraction = 0.0f;
};

// A plane a particle can collide with: p lies on it when normal . p + d = 0.
struct ParticleCollisionPlane
{
    Vector3f normal;
    float d;
};

struct ParticlePlaybackState
{
    // Scaled frame time received but not yet simulated, seconds.
    float pendingTime = 0.0f;
    // Remaining start delay, seconds; it runs only while the cycle clock is at 0.
    float startDelay = 0.0f;
    bool playing = false;
    bool stopped = true;
    // No more particles are emitted; the system ends when its particles are gone.
    bool emissionStopped = false;
    // The next update is the first after a play: it takes the emitter where it is now.
    bool firstUpdate = true;
    // The modules allowed the procedural path at the last restart or read.
    bool supportsProcedural = true;
    // A setting the procedural path depends on changed since the last restart or load.
    bool proceduralInvalidated = false;
    // Named by another system as its sub-emitter: it emits only through that system's records.
    bool isSubEmitter = false;
    // Suspended while its renderer is unseen: off the manager's list, caught up when seen again.
    bool culled = false;
    // Set while the manager's batched update runs: sub-emitter firings queue instead of spawning.
    bool deferSubEmission = false;
    // A read changed the scaling mode: the next end of an update announces a scale change.
    bool transformChangedPending = false;
    // Particles allowed to use world collision in this frame, and the next one to cast for: the
    // casts go round the particles over the frames.
    int64_t collisionBudget = 0;
    int64_t collisionCursor = 0;
    // The planes of this frame's update, in simulation space.
    dynamic_array<ParticleCollisionPlane> collisionPlanes{kMemTempAlloc};
    // Game time when the system was culled and when its emission stopped.
    double cullTime = 0.0;
    double stopTime = 0.0;
    int32_t loopCount = 0;
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    Matrix4x4f worldToLocal = Matrix4x4f::identity;
    Vector3f previousEmitterPosition{0.0f, 0.0f, 0.0f};
    // World units per second; zero in local simulation.
    Vector3f emitterVelocity{0.0f, 0.0f, 0.0f};
    // Applied to the emission shape, and to the particles by the renderer.
    Vector3f emitterScale{1.0f, 1.0f, 1.0f};
    Vector3f particleScale{1.0f, 1.0f, 1.0f};
    // Of the particles in simulation space, recomputed every update.
    MinMaxAABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    // Time in the current cycle, 0 to the cycle length.
    float time = 0.0f;
    EmissionAccumulator emissionAccumulator;
    // The renderer's settings as the update reads them, taken on the main thread before it: the
    // update job never looks at the game object's components.
    ParticleRendererSettings renderer;
    // The emissions the procedural path recorded, made into particles at the end of its update.
    dynamic_array<DeferredEmission> deferredEmissions{kMemParticles};
    // The sub-emitter records and spawn queue of the update in progress.
    SubEmitterTables subEmitters;
};
