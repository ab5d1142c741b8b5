#pragma once
// The records a light's shadow map is drawn from: per cascade its fitted light view and
// projection, per caster the draws and the cascades it reaches. The set-up job writes them; the
// map's drawing reads them after waiting for the job.
//
// ShadowMapJobHeader (reference counted, job-temporary memory): the cull info, the receivers by
// value, the map's layout, the light and the quality values copied in, caster records with their
// own copy of the boxes (the scene may change before drawing), cascade slices, face and spot
// matrices. CreateShadowMapJob.h makes one from a cull (null, silently, for empty receivers, no
// casters, no cube support or no room) and schedules ShadowMapSetupJob.h (ScheduleShadowMapSetup:
// the fit as one job behind fitFence, a directional light's caster masks in batches behind it, the
// last fence setupFence, so the masks of 4 cascades no longer run one caster at a time): caster
// bounds (in view first), cascades fitted by close, stable or corner fit, snapped to whole texels,
// tiled with a 10-texel border, disabled slots holding the lowest enabled cascade's matrix; cube
// faces +X..-Z with far = range x 1.01; the spot frustum. LightShadowPreparation.h starts a light's
// map (a cached map first) and releases it; PrepareLightShadows makes the deferred loops'
// DeferredLightList (a record per on-screen additional light, the main light apart) and
// ReleaseLightShadows releases its jobs. CameraDrawState (in ShadowMapRendering.h) keeps and puts
// back the camera's target, viewport and matrices around a map. ShadowParameters.h publishes the
// cascade and forward shadow built-ins. ShadowCasterSort.h: the slice draw keys (depth, node,
// material, two-sided), their items in a 2,000-byte local buffer or on the heap, the job-assisted
// sort and the pass set-up rule (LOD fades by LODFadesDiffer, shared with the batch renderer).
// ShadowTestSupport.h: the tests' camera and a set-up directional header. CreateShadowMapJob adds
// each caster's renderer as a node of the header's own render node queue and a draw record per
// material slot with a shadow-caster pass (AddShadowCasterDraws, main thread: the node holds the
// material data until the draw).
#include <cstdint>

#include "Runtime/Camera/RenderNodes.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

class RenderTexture;
class Shader;
class SharedMaterialData;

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
    Shader* shader = nullptr;
    // The node's reference keeps it alive until the map is drawn.
    SharedMaterialData* materialData = nullptr;
    // The material's 32-bit identifier, which orders draws of one material together.
    uint32_t materialIdentifier = 0;
};

// One shadowed light's map for one camera render. Made on the main thread with everything the
// set-up job reads (the camera's cull info, the receivers, the light and the quality values copied
// in), then handed to the job; nothing touches it again until its fence has been waited for.
class ShadowMapJobHeader : public ThreadSharedObject
{
public:
    static constexpr int kCubeFaceCount = 6;

    ShadowMapJobHeader();
    // Drops one reference; the last frees the header.
    void ReleaseReference() { Release(kMemTempJobAlloc); }

    CameraShadowCullInfo cullInfo;
    // Held by value: the caller's box may not outlive the job.
    MinMaxAABB receiverBounds;
    int32_t width = 0;
    int32_t height = 0;
    bool cube = false;
    int32_t resolutionShift = 0;
    int32_t format = kShadowMapFormatShadowMap;
    MinMaxAABB casterBounds;
    dynamic_array<ShadowCasterRecord> casters{kMemTempJobAlloc};
    // The casters' boxes, copied: the scene may change before the map is drawn.
    dynamic_array<AABB> casterWorldBounds{kMemTempJobAlloc};
    dynamic_array<ShadowDrawRecord> draws{kMemTempJobAlloc};
    // The casters' renderers as render nodes (a caster's nodeIndex is its node, -1 without one).
    RenderNodeQueue nodes;

    // The light itself, for its command buffers (main thread only).
    SharedLightData* light = nullptr;
    // The light, copied when the header is made.
    int32_t lightType = 1;
    float lightRange = 10.0f;
    int32_t shadowType = 1;
    float bias = 0.05f;
    float normalBias = 0.4f;
    float nearPlane = 0.2f;
    float spotCotangent = 1.0f;
    Vector3f lightPosition = Vector3f::zero;
    Vector3f lightForward = Vector3f::zAxis;
    Vector3f lightX = Vector3f::xAxis;
    Vector3f lightY = Vector3f::yAxis;
    Matrix4x4f lightWorldToLocal = Matrix4x4f::identity;
    // The quality level's values, copied so the job reads no settings.
    int32_t shadowProjection = 1;
    float shadowNearPlaneOffset = 0.0f;

    Matrix4x4f worldToShadow[kMaxShadowCascades] = {};
    CascadeSlice slices[kMaxShadowCascades];
    Vector4f splitSpheres[kMaxShadowCascades];
    ShadowCascadeSplits splits;
    int32_t columns = 1;
    int32_t rows = 1;
    int32_t tileWidth = 0;
    int32_t tileHeight = 0;
    int32_t slicesDone = 0;
    int32_t cascadeCount = 1;
    Matrix4x4f faceViews[kCubeFaceCount];
    Matrix4x4f faceProjections[kCubeFaceCount];
    Vector3f faceDirections[kCubeFaceCount];
    Matrix4x4f spotView;
    Matrix4x4f spotProjection;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    // The fit's job, and the casters' cascade masks on the workers behind it; the masks' fence is
    // setupFence, the one everything after the set-up waits for.
    JobFence fitFence;
    CascadeCasterMaskJob casterMasks;
    JobFence setupFence;
    // Set while the map is drawn: the texture, and the keywords and global values of the pass
    // context the drawing started from.
    RenderTexture* texture = nullptr;
    PassApplyContext context;

private:
    ~ShadowMapJobHeader() override = default;
};

// Takes the light's type, range, shadow settings and placement into the header (main thread).
void CopyShadowLightParameters(const SharedLightData& light, ShadowMapJobHeader& header);
