#pragma once
// Which renderers can throw a shadow into the visible part of the scene. The camera frustum, cut at
// the shadow distance, is turned per light into a convex volume: the camera planes that face away
// from the light plus planes through the frustum's silhouette edges and the light. A box outside
// that volume shadows nothing the camera sees. The camera's part is taken once on the main thread
// (`CameraShadowCullInfo`, copied whole into every shadow map job so no job reads the camera); the
// box tests run on job workers.
//
// CameraShadowCullInfo, which the camera's cull fills (PrepareCameraShadowCull: the frustum cut at
// the shadow distance, a projection that fails the corner consistency check rebuilt from the
// camera's parameters, the stable-fit sphere) and which every shadow map job copies whole, with
// field of view, aspect, orthographic flag and camera-to-world, so no job reads the camera.
// BuildLightCullPlanes makes a light's volume: the camera planes facing away from it (a plane
// within 0.01 of a local light shifted onto it and barred from edges) plus silhouette-edge planes,
// at most 10, each flipped to keep the (pulled) frustum's centre in front. Light culling
// (Culling/CullResults.cpp) schedules each shadowed light's caster cull per non-empty renderer list
// (ScheduleShadowCasterListCull: batches of at least 4096 on the workers, planes, then layer mask
// and cast-shadows, then a spot light's frustum or a point light's range sphere (LocalLightReach),
// joined in order by one combine job); the scene stays locked until they finish. CascadeCasterMasks
// keeps per caster the cascades whose stable-fit circle and light volume it touches: prepared once
// the cascades are fitted (PrepareCascadeCasterMasks, which also regroups each cascade's volume for
// the four-planes-at-a-time box test), applied to ranges of casters (ApplyCascadeCasterMasks), on
// the workers by ScheduleCascadeCasterMasks (batches of at least 256 behind a dependency that
// prepares them).
#include <cstdint>

#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"

class Camera;
class Shader;
struct IndexList;
struct SceneNode;

constexpr int kMaxLightCullPlanes = 10;

// The camera's view as shadow culling reads it; FromCamera takes it from a camera.
struct ShadowCullCameraView
{
    Matrix4x4f worldToClip;
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    float orthographicSize = 5.0f;
    bool orthographic = false;
    Vector2f viewportSize;

    static ShadowCullCameraView FromCamera(const Camera& camera);
};

struct CameraShadowCullInfo
{
    // Main thread only: jobs read the copies below.
    const Camera* camera = nullptr;
    // The inverse of shadowWorldToClip.
    Matrix4x4f clipToWorld;
    // The camera's world-to-clip, or one rebuilt from its parameters when that fails the
    // consistency check (an oblique or hand-set projection).
    Matrix4x4f shadowWorldToClip;
    Matrix4x4f cameraWorldToClip;
    Matrix4x4f cameraToWorld;
    Vector3f position = Vector3f::zero;
    // Unit, pointing forward; zero for a degenerate camera.
    Vector3f viewDirection = Vector3f::zero;
    Vector2f viewportSize;
    float layerCullDistances[SceneCullingParameters::kLayerCount] = {};
    bool layerCullSpherical = false;
    // The far plane's distance term before it moved to the shadow distance, and that plus far.
    float originalFarPlaneDistance = 0.0f;
    float originalFarPlaneDistancePlusFar = 0.0f;
    // Left, right, bottom, top, near, far of the frustum cut at the shadow distance: one copy for
    // the casters' in-view test of the set-up job, one that light planes are built from.
    Plane casterTestPlanes[kFrustumPlaneCount];
    Plane lightPlanes[kFrustumPlaneCount];
    Vector3f cullSphereCentre = Vector3f::zero;
    float cullSphereRadius = 0.0f;
    float cullSphereRadiusSquared = 0.0f;
    // 0 under close fit.
    int32_t hasCullSphere = 0;
    float shadowDistance = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float shadowDistanceOverFar = 0.0f;
    float fieldOfView = 60.0f;
    float aspect = 1.0f;
    bool orthographic = false;
    const SceneCullingParameters* cameraParameters = nullptr;
    const Shader* replacementShader = nullptr;
    int32_t replacementTag = -1;
};

// Fills the info from the camera's view; shadowDistance is min(far, quality distance) and
// shadowProjection the quality level's (1 stable fit).
void PrepareCameraShadowCull(const ShadowCullCameraView& view, const Vector3f& cameraPosition,
                             float shadowDistance, int32_t shadowProjection, CameraShadowCullInfo& out);

// How far the stable-fit sphere moves forward, as a fraction of the shadow distance.
float SphereOffsetFactor(bool orthographic, float fieldOfView);
// The sphere that stable-fit cascades cover; false (inputs kept) under close fit.
bool ComputeShadowCullSphere(const CameraShadowCullInfo& info, int32_t shadowProjection, Vector3f& centre,
                             float& radius);

// One light's (or cascade's) culling volume, with which camera planes face the light and which
// may carry silhouette edges.
struct LightCullPlanes
{
    Plane planes[kMaxLightCullPlanes];
    int32_t count = 0;
    bool facing[kFrustumPlaneCount] = {};
    bool valid[kFrustumPlaneCount] = {};
};

// lightVector is a directional light's forward axis, else the light's position. A plane whose
// mask byte is set is not used itself; the near and far fractions pull the perspective frustum's
// edge ends toward the camera (1 and shadow distance / far for the whole frustum).
void BuildLightCullPlanes(bool orthographic, const Plane (&cameraPlanes)[kFrustumPlaneCount],
                          const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, int32_t lightType,
                          const Vector3f& lightVector, const uint8_t (&planeMask)[kFrustumPlaneCount],
                          float nearFraction, float farFraction, LightCullPlanes& out);

// The light's caster culling parameters: the camera's, with the light's planes as culling planes
// and no per-layer culling.
void SetupLightCasterCull(int32_t lightType, const Vector3f& lightPosition, const Vector3f& lightForward,
                          const CameraShadowCullInfo& info, SceneCullingParameters& parameters);

// Culls one renderer list's boxes by the parameters' planes into out (which must hold count
// indices) on the job workers: batches of at least 4096, joined in order by a combine job that
// alone compacts the list; a null queue culls inline. The caller waits on fence before reading out.
// A local light's own reach, which its casters must also touch: a spot light's frustum (near 0.0001,
// far its range) or a point light's range sphere.
struct LocalLightReach
{
    int32_t lightType = -1;
    Plane spotPlanes[kFrustumPlaneCount];
    Vector3f pointCentre = Vector3f::zero;
    float pointRadius = 0.0f;
};
// Spot and point lights get their reach; other types none (lightType -1).
void SetupLocalLightReach(int32_t lightType, float range, float spotCotangent, const Vector3f& position,
                          const Matrix4x4f& worldToLocal, LocalLightReach& out);

struct ShadowCasterListCull
{
    const SceneCullingParameters* parameters = nullptr;
    // With nodes, survivors of the planes also pass the layer mask and must cast shadows.
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    // Null for directional lights.
    const LocalLightReach* reach = nullptr;
    int32_t count = 0;
    IndexList* out = nullptr;
    // Filled by the schedule: the batches and their survivors.
    struct Batch
    {
        int32_t first;
        int32_t end;
        int32_t survivors;
    };
    Batch batches[16] = {};
    int32_t batchCount = 0;
};
void ScheduleShadowCasterListCull(ShadowCasterListCull& cull, JobQueue* queue, JobFence& fence);

struct CascadeSlice;
struct ShadowCasterRecord;
// Per caster, the cascades it can shadow into (bit c = cascade c): under stable fit by the cascade
// spheres seen along the light, with several cascades also by each cascade's own light volume.
// Prepared once the cascades are fitted; applying it to a range of casters reads only the prepared
// values and writes only that range, so ranges may run on several workers at once.
struct CascadeCasterMasks
{
    // False when every caster keeps its mask (one close-fit cascade, or nothing prepared).
    bool needed = false;
    bool stableFit = false;
    int32_t cascadeCount = 0;
    bool enabled[4] = {};
    Vector3f lightX = Vector3f::xAxis;
    Vector3f lightY = Vector3f::yAxis;
    // Per cascade its sphere seen along the light: centre x, y and radius.
    Vector3f circles[4];
    // Per cascade its light volume's planes regrouped for the four-at-a-time box test.
    static constexpr int kPackedPlaneCapacity = (kMaxLightCullPlanes + 3) / 4 * 4;
    Vector4f packedPlanes[4][kPackedPlaneCapacity];
    int32_t packedPlaneCounts[4] = {};
};
void PrepareCascadeCasterMasks(const CascadeSlice* slices, int32_t cascadeCount, int32_t shadowProjection,
                               const Vector3f& lightX, const Vector3f& lightY, const Vector3f& lightForward,
                               const CameraShadowCullInfo& info, CascadeCasterMasks& out);
void ApplyCascadeCasterMasks(const CascadeCasterMasks& masks, ShadowCasterRecord* casters, int32_t first,
                             int32_t end);

// The masks applied on the job workers: batches of at least 256 casters behind dependency (which
// prepares masks), no combine; a null queue applies them inline at once. The casters and their
// count are set before the schedule, the masks before the dependency completes.
struct CascadeCasterMaskJob
{
    CascadeCasterMasks masks;
    ShadowCasterRecord* casters = nullptr;
    int32_t casterCount = 0;
    // Filled by the schedule.
    struct Batch
    {
        int32_t first;
        int32_t end;
    };
    Batch batches[16] = {};
    int32_t batchCount = 0;
};
void ScheduleCascadeCasterMasks(CascadeCasterMaskJob& job, JobQueue* queue, JobFence& fence, JobFence dependency);
