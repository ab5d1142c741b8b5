#pragma once
// For the light culling tests and benchmarks: a camera at the origin looking along +z with a 90
// degree view, clip distances 0.3 and 100, shadows up to 15.
#include <cmath>

#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Meshes/Geometry/Plane.h"

inline SceneCullingParameters PerspectiveLightCullingView()
{
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0u;
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 0.3f, 100.0f);
    Matrix4x4f worldToCamera;
    worldToCamera.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    parameters.worldToClipMatrix = projection * worldToCamera;
    parameters.viewForward = Vector3f::zAxis;
    parameters.nearPlaneDistance = 0.3f;
    parameters.farPlaneDistance = 100.0f;
    parameters.shadowDistance = 15.0f;
    const float side = std::sqrt(0.5f);
    const Plane planes[6] = {{Vector3f(-side, 0.0f, side), 0.0f}, {Vector3f(side, 0.0f, side), 0.0f},
                             {Vector3f(0.0f, -side, side), 0.0f}, {Vector3f(0.0f, side, side), 0.0f},
                             {Vector3f::zAxis, -0.3f},            {-Vector3f::zAxis, 100.0f}};
    parameters.SetCullingPlanes(planes, 6);
    return parameters;
}
