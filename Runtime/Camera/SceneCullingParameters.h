#pragma once
// What a camera hands to culling: its part of the scene culling parameters (the scene culling
// tests add theirs).
#include <cstdint>

#include "Runtime/Camera/DeviceMatrices.h"

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

struct SceneCullingParameters
{
    static constexpr int kLayerCount = 32;

    Matrix4x4f worldToClipMatrix;
    // The position level-of-detail distances are measured from.
    Vector3f lodPosition = Vector3f::zero;
    Plane frustumPlanes[kFrustumPlaneCount];
    bool isOrthographic = false;
    // The position spherical layer distances are measured from.
    Vector3f position = Vector3f::zero;
    float fieldOfView = 0.0f;
    float orthographicSize = 0.0f;
    int32_t viewportHeight = 0;
    Plane cullingPlanes[kFrustumPlaneCount];
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    // Per layer: planar, the far plane's distance for that layer; spherical, the radius (0: none).
    float layerFarCullDistances[kLayerCount] = {};
    LayerCullMode layerCullMode = kLayerCullNone;
};
