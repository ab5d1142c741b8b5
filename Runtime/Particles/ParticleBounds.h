#pragma once
// The box around a system's particles in simulation space, widened by their size, the
// renderer's stretching and its pivot; and that box in world space for the renderer. Updated on
// the system's update job; read on the main thread after it.
#include "Runtime/Core/Math/AABB.h"

class ParticleBuffer;
class ParticleSystem;
struct ParticlePlaybackState;
struct ParticleRendererSettings;

// Measures the buffer's particles into state.bounds (the origin alone when there are none).
void UpdateBounds(const ParticleSystem& system, const ParticleBuffer& buffer, ParticlePlaybackState& state,
                  const ParticleRendererSettings& renderer);
// Centre and extents; carried into world space by the emitter matrix when the system simulates in
// its local space.
AABB GetWorldBounds(const ParticleSystem& system);
