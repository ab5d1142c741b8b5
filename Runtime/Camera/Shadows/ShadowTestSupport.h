#pragma once
// Cameras for the shadow tests: a perspective view looking along world +z and its cull info.
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

constexpr float kShadowTestNear = 0.3f;
constexpr float kShadowTestFar = 100.0f;

inline ShadowCullCameraView MakeShadowTestView(const Vector3f& position, float fieldOfView = 60.0f,
                                               float aspect = 1.5f)
{
    ShadowCullCameraView view;
    view.worldToCamera.SetScale(Vector3f(1, 1, -1));
    view.worldToCamera.Translate(-position);
    InvertMatrix4x4(view.worldToCamera, view.cameraToWorld);
    Matrix4x4f projection;
    projection.SetPerspective(fieldOfView, aspect, kShadowTestNear, kShadowTestFar);
    view.worldToClip = projection * view.worldToCamera;
    view.nearClip = kShadowTestNear;
    view.farClip = kShadowTestFar;
    view.fieldOfView = fieldOfView;
    view.aspect = aspect;
    view.viewportSize = Vector2f(960, 640);
    return view;
}

inline CameraShadowCullInfo MakeShadowTestInfo(const Vector3f& position, float shadowDistance,
                                               int32_t shadowProjection = 1)
{
    CameraShadowCullInfo info;
    PrepareCameraShadowCull(MakeShadowTestView(position), position, shadowDistance, shadowProjection, info);
    return info;
}
