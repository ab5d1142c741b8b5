#pragma once
// The draw order of a system's particles: by distance from the camera (farthest first, those
// behind the camera last), oldest on top or youngest on top. The buffer itself is reordered, so
// the simulation goes on from the sorted order. Run by the system's geometry job.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"

class ParticleBuffer;

// The key of a particle behind the camera in distance order: the largest key a particle may have.
constexpr float kParticleBehindCameraSortKey = -1.1920929e-7f;

// Sort mode 0 (and any mode outside 1..3) leaves the order; particleToCamera is the world-to-camera
// matrix times the system's particle-to-world matrix.
void SortParticles(ParticleBuffer& buffer, uint16_t sortMode, const Matrix4x4f& particleToCamera);
