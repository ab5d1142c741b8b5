#pragma once
// The records a light's shadow map is drawn from: per cascade its fitted light view and
// projection, per caster the draws and the cascades it reaches. The set-up job writes them; the
// map's drawing reads them after waiting for the job.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class Shader;

struct CascadeSlice
{
    bool enabled = false;
    // The light's axes with the chosen light position.
    Matrix4x4f lightMatrix = Matrix4x4f::identity;
    Matrix4x4f worldToLight = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    Matrix4x4f viewProjection = Matrix4x4f::identity;
    // World to texture space of this cascade alone (before its tile of the map is chosen).
    Matrix4x4f shadowMatrix = Matrix4x4f::identity;
    Vector3f sphereCentre = Vector3f::zero;
    float sphereRadius = -1000000000.0f;
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float lightNear = 0.0f;
    float lightFar = 0.0f;
};

struct ShadowCasterRecord
{
    const AABB* worldBounds = nullptr;
    float lodFade = 0.0f;
    int32_t nodeIndex = 0;
    // Bit c: draw into cascade (or cube face) c.
    int32_t cascadeMask = 1;
    int64_t firstDraw = 0;
    int64_t endDraw = 0;
};

struct ShadowDrawRecord
{
    int32_t subMeshIndex = 0;
    int32_t subShaderIndex = 0;
    const Shader* shader = nullptr;
    const void* materialData = nullptr;
};
