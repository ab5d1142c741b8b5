#pragma once
// The scale kind of a transform: a small classification of its local scale (recomputed by
// every scale setter) and of its world matrix (combined along the ancestors), which renderers
// and physics use to pick cheaper paths.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"

enum TransformScaleKind : uint8_t
{
    kNoScaleTransform = 0,
    kUniformScaleTransform = 1,
    kNonUniformScaleTransform = 2,
    kOddNegativeScaleTransform = 4,
    kNonUniformOddNegativeScaleTransform = kNonUniformScaleTransform | kOddNegativeScaleTransform,
};

// Unit (within 1e-4), uniform, or non-uniform; a mirrored scale (negative uniform, or a
// negative product of the axes) is non-uniform and mirrored.
inline uint8_t ComputeLocalScaleKind(const Vector3f& scale)
{
    const float epsilon = 1e-4f;
    const bool uniform = Abs(scale.x - scale.y) <= epsilon && Abs(scale.y - scale.z) <= epsilon;
    if (uniform)
    {
        if (Abs(scale.x - 1.0f) <= epsilon)
            return kNoScaleTransform;
        return scale.x >= 0.0f ? kUniformScaleTransform : kNonUniformOddNegativeScaleTransform;
    }
    return scale.x * scale.y * scale.z < 0.0f ? kNonUniformOddNegativeScaleTransform : kNonUniformScaleTransform;
}

// The kind of a matrix made of two parts: uniform and non-uniform flags are OR'ed (non-uniform
// wins), the mirror flags cancel in pairs.
inline uint8_t CombineScaleKinds(uint8_t a, uint8_t b)
{
    uint8_t scale = uint8_t((a | b) & (kUniformScaleTransform | kNonUniformScaleTransform));
    if (scale & kNonUniformScaleTransform)
        scale = kNonUniformScaleTransform;
    return uint8_t(scale | ((a ^ b) & kOddNegativeScaleTransform));
}
