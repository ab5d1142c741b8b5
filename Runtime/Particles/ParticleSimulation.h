#pragma once
// One particle system advancing by one frame: the preparation on the main thread, the update
// (the frame cut into sub-steps, the cycle clock and start delay, emission with each new
// particle's catch-up within its step, the module steps in their order, ageing, killing and
// integration, the bounds) and the clean-up on the main thread. The update touches only its own
// system, so each system's update may run on its own job.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

class InitialModule;
class ParticleBuffer;
class ParticleSystem;
class Transform;
struct EmissionAccumulator;
struct ParticleMainSettings;
struct ParticlePlaybackState;

// Main thread: the emitter matrices and scales from the emitter's transform, the renderer's
// settings the update reads, the incoming particles merged, the modules' data of the update
// (wind samples, the shape's mesh data) held.
// The transform the system emits from: its own, or a mesh shape's renderer's.
Transform* EmitterTransformOf(const ParticleSystem& system);
void BeginUpdate(ParticleSystem& system);
// One frame of dt seconds (or of a simulate call) on the system's main buffer; with fixedStep
// the sub-steps are the time manager's fixed step; procedural records the emissions and makes
// their particles once, at the end.
void UpdateSystem(ParticleSystem& system, ParticleBuffer& buffer, bool fixedStep, bool procedural,
                  int64_t collisionBudget, float dt);
// Main thread, after the update: the incoming particles merged.
void EndUpdate(ParticleSystem& system);

// The time manager's game time, 0 without one.
double GameTime();
// The sub-step: the fixed step with fixedStep, else dt cut into equal steps of at most 0.03 s.
float StepSize(bool fixedStep, float dt);
// The pending time in steps of step (longer ones while far behind), from particle first on; on
// the procedural path the steps only age and record emissions.
void SimulateSteps(ParticleSystem& system, ParticleMainSettings& settings, ParticlePlaybackState& state,
                   ParticleBuffer& buffer, size_t first, bool procedural, float step);
// One step of dt seconds of the particles [first, count): modules, ageing and killing, moving.
void UpdateParticles(ParticleSystem& system, ParticleMainSettings& settings, ParticlePlaybackState& state,
                     ParticleBuffer& buffer, size_t first, float dt);
// The module steps of [first, end) in their order.
void UpdateModules(ParticleSystem& system, const ParticleMainSettings& settings, const ParticlePlaybackState& state,
                   ParticleBuffer& buffer, size_t first, size_t end, float dt);
// The start directions of the particles [first, end) scaled by their start speeds drawn at tau,
// the cycle's share at their emission.
void ApplyStartSpeed(InitialModule& initial, ParticleBuffer& buffer, size_t first, size_t end, float tau);
// count new particles (the first rateCount from the rate) emitted at t seconds into the cycle by
// a step of dt seconds; offset steps of dt further back along the emitter's path.
void EmitParticles(ParticleSystem& system, ParticleBuffer& buffer, int32_t rateCount, int32_t count, float t, float dt,
                   float offset);
// Start values of the particles [first, count), then each one's catch-up over its share of the
// step.
void SpawnParticles(ParticleSystem& system, ParticleMainSettings& settings, ParticlePlaybackState& state,
                    const EmissionAccumulator& accumulator, const Vector3f& emitterVelocity,
                    const Matrix4x4f& matrix, ParticleBuffer& buffer, size_t first, float dt, float t, float offset,
                    int32_t rateCount);
// The cycle clock by dt: wrapping once and counting the cycle when looping, else held at the end.
void AdvanceTime(ParticlePlaybackState& state, const ParticleMainSettings& settings, float dt);
// The optional arrays the modules in use need, on both buffers.
void PrepareOptionalArrays(ParticleSystem& system);
// The incoming particles appended to the main buffer.
void MergeIncoming(ParticleSystem& system);
