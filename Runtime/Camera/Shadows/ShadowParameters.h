#pragma once
// The built-in shader values a light pass reads to sample a shadow map: the cascade layout and the
// light's own shadow values. Main thread; written straight into the device's built-in values.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

class GfxDevice;
struct ShaderKeywordSet;

// "_World2Shadow1".."3", "_LightSplitsNear" / "_LightSplitsFar", the split spheres and their
// squared radii, the cascade scales, and "SHADOWS_SINGLE_CASCADE" below two cascades.
void PublishCascadeParameters(GfxDevice& device, const Matrix4x4f (&worldToShadow)[4], int32_t cascadeCount,
                              const float (&splitDistances)[5], const Vector4f (&splitSpheres)[4],
                              ShaderKeywordSet& keywords);

// What one shadowed light hands its pass: matrix 0 as "_World2Shadow", a point light's position and
// inverse range, the shadow data vector (also "kolvi_LightmapFade") and the four half-texel offsets
// of a map of the given size.
struct ForwardShadowValues
{
    Matrix4x4f worldToShadow0;
    bool pointLight = false;
    Vector3f lightPosition = Vector3f::zero;
    float lightRange = 1.0f;
    Vector4f shadowData;
    int32_t mapWidth = 1;
    int32_t mapHeight = 1;
};
void SetForwardShadowValues(GfxDevice& device, const ForwardShadowValues& values);
