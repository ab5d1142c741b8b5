#pragma once
// What a camera hands to culling: its part of the scene culling parameters (the scene culling
// tests add theirs).
#include <cstdint>

#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Core/Math/Vector4.h"

struct AABB;
struct IndexList;
struct OcclusionData;
struct OcclusionRecord;
struct PortalStates;
struct SceneNode;

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

// One LOD manager's results for the camera: per LOD group, the levels active this frame and the
// fade between them.
struct CullingLODSet
{
    const uint8_t* activeMasks = nullptr;
    int32_t groupCount = 0;
    const float* fadeValues = nullptr;
};

// May shorten the list in place; runs on the worker that culls the batch.
using CustomCullFunction = void (*)(const SceneNode* nodes, const AABB* bounds, IndexList& list, void* userData);

struct SceneCullingParameters
{
    static constexpr int kLayerCount = 32;
    static constexpr int kMaxCullingPlanes = 10;
    // Planes packed four at a time, the count rounded up.
    static constexpr int kMaxPackedPlanes = 12;

    // Stores at most kMaxCullingPlanes planes (a negative count as none) and packs them.
    void SetCullingPlanes(const Plane* planes, int count);

    Matrix4x4f worldToClipMatrix;
    // The position level-of-detail distances are measured from.
    Vector3f lodPosition = Vector3f::zero;
    Plane frustumPlanes[kFrustumPlaneCount];
    bool isOrthographic = false;
    // The position spherical layer distances are measured from.
    Vector3f position = Vector3f::zero;
    // The camera's view axis and clip distances; view depth = viewForward . point - viewForward . position.
    Vector3f viewForward = Vector3f::zAxis;
    float nearPlaneDistance = 0.3f;
    float farPlaneDistance = 1000.0f;
    // Lights from this view depth on get no shadows.
    float shadowDistance = 0.0f;
    // Centre and radius of the sphere shadow casters are culled to; radius 0: none.
    Vector4f shadowCullingSphere = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    float fieldOfView = 0.0f;
    float orthographicSize = 0.0f;
    int32_t viewportHeight = 0;
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    // Per group of four planes: their normals' x, y, z and distance terms.
    Vector4f packedCullingPlanes[kMaxPackedPlanes];
    int32_t packedCullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    // Per layer: planar, the far plane's distance for that layer; spherical, the radius (0: none).
    float layerFarCullDistances[kLayerCount] = {};
    LayerCullMode layerCullMode = kLayerCullNone;
    // Planar layer culling tests each box against (this normal, the layer's distance).
    Vector3f layerCullPlaneNormal = Vector3f::zero;
    // Indexed by a node's LOD set index; a set or group beyond them hides the node.
    const CullingLODSet* lodSets = nullptr;
    int32_t lodSetCount = 0;
    CustomCullFunction customCull = nullptr;
    void* customCullUserData = nullptr;
    // The scene's occlusion set-up (null: frustum culling only), the query's flags, threshold and
    // observer (null for cameras), and the results' occlusion record the queries fill.
    const OcclusionData* occlusionData = nullptr;
    const PortalStates* portalStates = nullptr;
    const void* occlusionObserver = nullptr;
    int32_t occlusionQueryFlags = 0;
    float occlusionThreshold = 0.0f;
    OcclusionRecord* occlusionRecord = nullptr;
    // The cull gathers the visible lights too.
    bool cullLights = false;
    // The rendering path the camera culls for; local lights get shadow records only on a path other than 0.
    int32_t renderingPath = 1;
};
