/*
 * Splits a transform's scale between the emitter's matrix, the emission shape and the particles,
 * as the stored scaling mode chooses, and writes all three outputs on every path.
 */
#include "Runtime/Particles/ParticleEmitterTransform.h"

#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"

void UpdateEmitterTransform(const ParticleSystem& system, Transform& transform, Matrix4x4f& matrix,
                            Vector3f& emitterScale, Vector3f& particleScale)
{
    const int32_t mode = system.GetMainSettings().scalingMode;
    switch (mode)
    {
        case kParticleScalingLocal:
            particleScale = transform.GetLocalScale();
            emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
            // The no-scale matrix leaves the parents' scale out, so the local scale multiplied in
            // next is the whole scale it carries.
            matrix = transform.GetLocalToWorldMatrixNoScale();
            matrix.Scale(transform.GetLocalScale());
            break;
        case kParticleScalingHierarchy:
            emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
            transform.GetLocalToWorldMatrix(matrix);
            // Axis lengths are the world scale once rotation is taken out; they are never
            // negative, so a mirrored axis yields a positive scale.
            particleScale = Vector3f(Magnitude(matrix.GetAxisX()), Magnitude(matrix.GetAxisY()),
                                     Magnitude(matrix.GetAxisZ()));
            break;
        default:
            // The shape mode, and any stored value outside the three.
            particleScale = Vector3f(1.0f, 1.0f, 1.0f);
            emitterScale = transform.GetLossyScale();
            matrix = transform.GetLocalToWorldMatrixNoScale();
            if (mode != kParticleScalingShape)
                matrix.Scale(transform.GetLocalScale());
            break;
    }
}
