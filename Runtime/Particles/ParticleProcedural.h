#pragma once
// The procedural path: a system whose every module is a closed form of the particle's age can
// record its emissions and make their particles once, at the end, as if they had always lived.
// Prewarming uses it, and scripts simulate a system to any time. Main thread.
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystem;
struct ParticleMainSettings;
struct ParticlePlaybackState;

// The modules allow the path: simulated in local space, emitting by time, no external forces,
// clamp, rotation by speed, collision or sub-emitters, every curve of the rotation, velocity and
// force modules in use fits the multi-segment polynomial, the force not drawn again per frame.
bool CanUseProcedural(const ParticleSystem& system);
// The path is taken: allowed at the last restart or read, nothing changed at run time since, and
// no stretched billboards.
bool IsProcedural(const ParticleSystem& system);
// count particles (the first rateCount from the rate) emitted at time, recorded; never past the
// particle limit.
void AddDeferredEmission(ParticleSystem& system, int32_t rateCount, int32_t count, float time, float dt);
// The buffer rebuilt from the recorded emissions: each particle made and moved to its age in
// closed form; emissions whose particles all died are dropped.
void ExpandDeferredEmissions(ParticleSystem& system, ParticleBuffer& buffer);

// One update of t seconds outside the manager's batch: sub-emitters spawn at once.
void SimulateStep(ParticleSystem& system, bool fixedStep, bool procedural, int64_t collisionBudget, float t);
// Where a prewarm or a restarted simulate to t begins and how long it runs; false when there is
// nothing to simulate, or the cycle length and lifetime are too large for the fixed step.
bool CalculatePrewarm(ParticleSystem& system, float& simulationTime, float t);
// The longest chain of sub-emitter lifetimes below the system, base added; each system visited
// once, so systems naming each other end.
float SubEmitterMaxLifetime(const ParticleSystem& system, float base);
