#pragma once
// The emitter's matrix and its two scales from a transform, as the system's scaling mode wants
// them: the local scale on the particles (local), the whole hierarchy's scale in the matrix
// (hierarchy), or the lossy scale on the emission shape (shape). Main thread.
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"

class ParticleSystem;
class Transform;

void UpdateEmitterTransform(const ParticleSystem& system, Transform& transform, Matrix4x4f& matrix,
                            Vector3f& emitterScale, Vector3f& particleScale);
