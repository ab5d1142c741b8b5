/*
 * Narrows a camera's renderers to those that can cast into its visible shadow range, then marks
 * the cascades each one touches. The camera's frustum planes and clip-to-world matrix are captured
 * first. Each light turns them into a convex set of planes, which batch jobs test against renderer
 * boxes, writing surviving indices that a combine step packs together. Cascade masks reuse the
 * same plane builder with planes moved to the split distances. Plane normals point into the volume
 * throughout. The structs handed to the schedulers are the jobs' shared state, so they must stay
 * alive and unmoved until the returned fence completes.
 */
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Culling/IndexList.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Core/Jobs/JobBatches.h"
#include "Runtime/Meshes/Geometry/Clipping.h"
#include "Runtime/Meshes/Geometry/Intersection.h"
#include "Runtime/Meshes/Geometry/Sphere.h"

namespace
{
constexpr int kMinCastersPerBatch = 4096;
// Clip-space outward normals of the frustum planes, in plane order.
constexpr Vector3f kClipPlaneNormals[kFrustumPlaneCount] = {
    {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1},
};
// The side planes as a ring, each adjacent to the next: left, bottom, right, top.
constexpr int kSideRing[4] = {kFrustumPlaneLeft, kFrustumPlaneBottom, kFrustumPlaneRight, kFrustumPlaneTop};

// Unprojects by hand: the homogeneous w comes from the matrix's bottom row and divides the
// transformed point. A w within 1e-7 of zero has no finite world position, so the world origin is
// returned instead of a huge or infinite vector.
Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& clip)
{
    const float x = clip.x, y = clip.y, z = clip.z;
    const float w = clipToWorld.Get(3, 0) * x + clipToWorld.Get(3, 1) * y + clipToWorld.Get(3, 2) * z +
                    clipToWorld.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector3f::zero;
    return clipToWorld.MultiplyPoint3(clip) / w;
}

// Inputs shared by the edge helpers during one BuildLightCullPlanes call. Several members are
// references to that call's arguments, so a context must not outlive it. lightVector is read as a
// direction when directional is set and as a position otherwise.
struct EdgeContext
{
    bool orthographic;
    const Matrix4x4f& clipToWorld;
    const Vector3f& cameraPosition;
    bool directional;
    const Vector3f& lightVector;
    float nearFraction;
    float farFraction;
    // The middle of the (pulled) frustum, which every silhouette plane keeps in front.
    Vector3f inside;
};

// A clip-space point in world space, pulled toward the camera by the fraction of its side.
Vector3f EdgePoint(const EdgeContext& context, const Vector3f& clip)
{
    Vector3f point = ClipToWorldPoint(context.clipToWorld, clip);
    if (!context.orthographic)
    {
        // The sign of clip z tells a near corner from a far one. Scaling the offset from the
        // camera slides the point along its own view ray, so side edges keep their direction. With
        // far 1000 and shadow distance 50 the far fraction is 0.05, which brings a far corner to
        // depth 50. Orthographic rays do not meet at the camera, so those points are left as
        // unprojected.
        const float k = clip.z < 0.0f ? context.nearFraction : context.farFraction;
        point = context.cameraPosition + (point - context.cameraPosition) * k;
    }
    return point;
}

// The plane through the edge where planes a and b meet and the light; false when the edge is
// nearly parallel to a directional light (the volume is then only looser).
bool BuildEdgePlane(const EdgeContext& context, int a, int b, int third, Plane& out)
{
    // Adding two plane normals gives the clip-space middle of their shared edge, and the third
    // normal steps to its two ends. Left plus bottom is (-1, -1, 0); with far as third the ends
    // are (-1, -1, -1) and (-1, -1, 1), the near and far corners of that edge. third must
    // therefore be a plane that the edge runs into, not one parallel to it.
    const Vector3f edgeClip = kClipPlaneNormals[a] + kClipPlaneNormals[b];
    const Vector3f end0 = EdgePoint(context, edgeClip - kClipPlaneNormals[third]);
    const Vector3f end1 = EdgePoint(context, edgeClip + kClipPlaneNormals[third]);
    Vector3f normal;
    if (context.directional)
    {
        const Vector3f edge = NormalizeSafe(end1 - end0);
        // The cross product is perpendicular to both the edge and the light direction, so the
        // plane holds the edge and every light ray through it. For a unit light direction its
        // length is the sine of the angle between them; below 0.001 the normal would be mostly
        // rounding noise.
        normal = Cross(edge, context.lightVector);
        const float length = Magnitude(normal);
        if (length < 0.001f)
            return false;
        normal = normal / length;
    }
    else
    {
        // For a local light the plane passes through both edge ends and the light's position. A
        // zero normal means the three points lie on one line or coincide, and no plane is defined.
        normal = NormalizeSafe(Cross(end1 - end0, context.lightVector - end0));
        if (normal == Vector3f::zero)
            return false;
    }
    // A silhouette plane supports the frustum: its middle must lie in front.
    if (Dot(normal, context.inside - end0) < 0.0f)
        normal = -normal;
    out.normal = normal;
    // Puts end0 on the plane, so that Dot(normal, p) + distance is zero there and positive on the
    // kept side.
    out.distance = -Dot(normal, end0);
    return true;
}
} // namespace

ShadowCullCameraView ShadowCullCameraView::FromCamera(const Camera& camera)
{
    ShadowCullCameraView view;
    view.worldToClip = camera.GetWorldToClipMatrix();
    view.worldToCamera = camera.GetWorldToCameraMatrix();
    view.cameraToWorld = camera.GetCameraToWorldMatrix();
    view.nearClip = camera.GetNear();
    view.farClip = camera.GetFar();
    view.fieldOfView = camera.GetFov();
    view.aspect = camera.GetAspect();
    view.orthographicSize = camera.GetOrthographicSize();
    view.orthographic = camera.GetOrthographic();
    const Rectf viewport = camera.GetScreenViewportRect();
    // Rounded to whole pixels, as the viewport rectangle can have fractional sizes.
    view.viewportSize = Vector2f(std::round(viewport.width), std::round(viewport.height));
    return view;
}

// Falls linearly from 0.4 at a field of view of 0 to 0 at 180 degrees, with both ends clamped. At
// 60 degrees c is 0.667 and the result 0.267, so wider views keep the sphere closer to the camera.
float SphereOffsetFactor(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return 0.4f;
    const float c = 1.0f - fieldOfView / 180.0f;
    if (c < 0.0f)
        return 0.0f;
    if (c > 1.0f)
        return 0.4f;
    return 0.4f * c;
}

bool ComputeShadowCullSphere(const CameraShadowCullInfo& info, int32_t shadowProjection, Vector3f& centre,
                             float& radius)
{
    if (shadowProjection == 0)
        return false;
    const float b = SphereOffsetFactor(info.orthographic, info.fieldOfView);
    // Offset and radius add up to the shadow distance, so the sphere's front always touches that
    // distance along the view direction. With a factor of 0.267 and a distance of 150, the centre
    // is 40 ahead and the radius 110.
    centre = info.position + info.viewDirection * (b * info.shadowDistance);
    radius = (1.0f - b) * info.shadowDistance;
    return true;
}

void PrepareCameraShadowCull(const ShadowCullCameraView& view, const Vector3f& cameraPosition,
                             float shadowDistance, int32_t shadowProjection, CameraShadowCullInfo& out)
{
    out.shadowDistance = shadowDistance;
    out.nearDistance = view.nearClip;
    out.farDistance = view.farClip;
    // A far distance of zero gives a fraction of 0 instead of a division by zero.
    out.shadowDistanceOverFar = view.farClip != 0.0f ? shadowDistance / view.farClip : 0.0f;
    out.viewportSize = view.viewportSize;
    out.position = cameraPosition;
    // The camera looks down its negative Z axis, hence the sign.
    out.viewDirection = -NormalizeSafe(view.cameraToWorld.GetAxisZ());
    out.cameraToWorld = view.cameraToWorld;
    out.fieldOfView = view.fieldOfView;
    out.aspect = view.aspect;
    out.orthographic = view.orthographic;

    out.cameraWorldToClip = view.worldToClip;
    out.shadowWorldToClip = view.worldToClip;
    InvertMatrix4x4(view.worldToClip, out.clipToWorld);

    // A projection that is not a plain frustum from the camera (oblique, hand-set) would give
    // culling volumes that miss casters: rebuild it from the camera's own parameters.
    Vector3f corners[8];
    GetFrustumPoints(out.clipToWorld, corners);
    // In a plain perspective frustum each far corner is the near corner's offset from the camera
    // scaled by far / near; the loop tests the four pairs against that rule. An orthographic view
    // predicts the far corner itself and so keeps its given matrix.
    const float farOverNear = view.nearClip != 0.0f ? view.farClip / view.nearClip : 0.0f;
    bool consistent = true;
    for (int i = 0; i < 4 && consistent; ++i)
    {
        const Vector3f& nearCorner = corners[i];
        const Vector3f& farCorner = corners[i + 4];
        const Vector3f predicted = view.orthographic ? farCorner
                                                     : cameraPosition + (nearCorner - cameraPosition) * farOverNear;
        // Both sides are squared lengths, so 0.01 allows an error of 10% of the near-to-far corner
        // distance: corners 1000 apart may miss by 100.
        if (SqrMagnitude(predicted - farCorner) > 0.01f * SqrMagnitude(farCorner - nearCorner))
            consistent = false;
    }
    if (!consistent)
    {
        Matrix4x4f projection;
        if (view.orthographic)
        {
            const float halfWidth = view.orthographicSize * view.aspect;
            projection.SetOrtho(-halfWidth, halfWidth, -view.orthographicSize, view.orthographicSize, view.nearClip,
                                view.farClip);
        }
        else
        {
            projection.SetPerspective(view.fieldOfView, view.aspect, view.nearClip, view.farClip);
        }
        out.shadowWorldToClip = projection * view.worldToCamera;
        // The inverse has to be taken again, because the edge planes unproject corners through
        // clipToWorld and must agree with the planes extracted from shadowWorldToClip.
        // cameraWorldToClip keeps the camera's own matrix.
        InvertMatrix4x4(out.shadowWorldToClip, out.clipToWorld);
    }

    Plane planes[kFrustumPlaneCount];
    ExtractProjectionPlanes(out.shadowWorldToClip, planes);
    // Read before the far plane is overwritten below; afterwards the projection's own distance
    // term is gone.
    out.originalFarPlaneDistance = planes[kFrustumPlaneFar].distance;
    out.originalFarPlaneDistancePlusFar = planes[kFrustumPlaneFar].distance + view.farClip;
    const float forwardDistance = Dot(out.viewDirection, cameraPosition);
    // Near and far are rebuilt from the view direction. For a point t ahead of the camera the near
    // plane evaluates to t - near and the far plane to shadowDistance - t. With near 0.3 and
    // shadow distance 50, a point 20 ahead gives 19.7 and 30, both inside.
    planes[kFrustumPlaneNear].normal = out.viewDirection;
    planes[kFrustumPlaneNear].distance = -(forwardDistance + view.nearClip);
    planes[kFrustumPlaneFar].normal = -out.viewDirection;
    planes[kFrustumPlaneFar].distance = forwardDistance + shadowDistance;
    std::copy(planes, planes + kFrustumPlaneCount, out.casterTestPlanes);
    std::copy(planes, planes + kFrustumPlaneCount, out.lightPlanes);

    out.cullSphereCentre = cameraPosition;
    // Stands when no sphere is computed, since ComputeShadowCullSphere then leaves its outputs
    // alone: a sphere so large that it excludes nothing in practice. Its square, 1e30, still fits
    // a float.
    out.cullSphereRadius = 1e15f;
    // Reads position, viewDirection, shadowDistance, fieldOfView and orthographic from out, so it
    // must come after those are filled.
    out.hasCullSphere = ComputeShadowCullSphere(out, shadowProjection, out.cullSphereCentre, out.cullSphereRadius);
    out.cullSphereRadiusSquared = out.cullSphereRadius * out.cullSphereRadius;
}

// Gathers planes in a fixed order: camera planes, edges between side planes, then edges of the
// near and far planes. Reaching the capacity ends the gathering early. Planes only ever cut the
// volume down, so the ones left out make it looser and never lose a caster.
void BuildLightCullPlanes(bool orthographic, const Plane (&cameraPlanes)[kFrustumPlaneCount],
                          const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, int32_t lightType,
                          const Vector3f& lightVector, const uint8_t (&planeMask)[kFrustumPlaneCount],
                          float nearFraction, float farFraction, LightCullPlanes& out)
{
    out.count = 0;
    const bool directional = lightType == kLightDirectional;
    bool used[kFrustumPlaneCount] = {};
    for (int i = 0; i < kFrustumPlaneCount; ++i)
    {
        Plane plane = cameraPlanes[i];
        if (directional)
        {
            // With inward normals a negative dot product means that light leaves the frustum
            // through this plane, so whatever lies beyond it is downstream and cannot shadow the
            // inside. For light pointing straight down and a level camera, the bottom plane is
            // kept and the top one dropped, which leaves casters overhead in the volume.
            out.facing[i] = Dot(plane.normal, lightVector) < 0.0f;
            out.valid[i] = true;
            used[i] = out.facing[i];
        }
        else
        {
            // The light's signed distance to the plane, positive inside. At m = 2 the plane bounds
            // the volume, because objects beyond it cast away from the frustum. At m = -2 it is
            // dropped, because casters between the light and the frustum lie outside it. Within
            // 0.01 of zero the plane is used but not valid, as an edge plane built beside it would
            // be poorly defined.
            const float m = plane.GetDistanceToPoint(lightVector);
            if (m <= -0.01f)
            {
                out.facing[i] = false;
                out.valid[i] = true;
            }
            else
            {
                out.facing[i] = true;
                out.valid[i] = m >= 0.01f;
                // A light just outside the plane: the plane through the light keeps its casters.
                if (m < 0.0f)
                    plane.distance -= m;
                used[i] = true;
            }
        }
        // The mask only keeps a plane out of the output. Its facing and valid flags are recorded
        // above regardless, because neighbouring planes still need them to find silhouette edges.
        if (used[i] && planeMask[i] == 0)
        {
            out.planes[out.count++] = plane;
            if (out.count == kMaxLightCullPlanes)
                return;
        }
    }

    EdgeContext context{orthographic, clipToWorld, cameraPosition, directional, lightVector, nearFraction,
                        farFraction, Vector3f::zero};
    // The three low bits of k select the signs of x, y and z, which visits all eight corners; the
    // weight 0.125 averages them. This must finish before any edge plane is built, since
    // BuildEdgePlane orients its normals by this point.
    for (int k = 0; k < 8; ++k)
        context.inside += EdgePoint(context, Vector3f((k & 1) ? 1.0f : -1.0f, (k & 2) ? 1.0f : -1.0f,
                                                      (k & 4) ? 1.0f : -1.0f)) * 0.125f;
    // The outline seen from the light runs where a used plane meets an unused one. Edges between
    // two planes that face the same way lie within the outline or behind it and add no bound.
    auto silhouette = [&](int a, int b) {
        return out.facing[a] != out.facing[b] && out.valid[a] && out.valid[b];
    };
    for (int r = 0; r < 4; ++r)
    {
        const int a = kSideRing[r];
        const int b = kSideRing[(r + 1) % 4];
        // Only the first plane of the pair is checked against the mask. Cascades mask all four
        // sides, so they get no side-to-side edges here.
        if (planeMask[a] != 0 || !silhouette(a, b))
            continue;
        // The plane is written straight into the next free slot, and the count grows only on
        // success. A failed edge leaves the slot to be used by the next one.
        if (BuildEdgePlane(context, a, b, kFrustumPlaneFar, out.planes[out.count]) &&
            ++out.count == kMaxLightCullPlanes)
            return;
    }
    for (int p : {kFrustumPlaneNear, kFrustumPlaneFar})
    {
        // Here the mask of p alone decides; the side plane's mask is ignored. That is how a
        // cascade with masked sides still gets the edges where its own near and far planes meet
        // them.
        if (planeMask[p] != 0)
            continue;
        for (int r = 0; r < 4; ++r)
        {
            const int s = kSideRing[r];
            if (!silhouette(p, s))
                continue;
            // The edge between p and side s runs along the axis of the next side in the ring: near
            // with left goes from top to bottom, so bottom serves as the third plane.
            if (BuildEdgePlane(context, p, s, kSideRing[(r + 1) % 4], out.planes[out.count]) &&
                ++out.count == kMaxLightCullPlanes)
                return;
        }
    }
}

void SetupLightCasterCull(int32_t lightType, const Vector3f& lightPosition, const Vector3f& lightForward,
                          const CameraShadowCullInfo& info, SceneCullingParameters& parameters)
{
    const Vector3f lightVector = lightType == kLightDirectional ? lightForward : lightPosition;
    const uint8_t noMask[kFrustumPlaneCount] = {};
    LightCullPlanes planes;
    // The matrix inverse still describes the full frustum out to the far plane, so the far
    // fraction brings edge ends back to the shadow distance, matching the far plane in
    // lightPlanes.
    BuildLightCullPlanes(info.orthographic, info.lightPlanes, info.clipToWorld, info.position, lightType,
                         lightVector, noMask, 1.0f, info.shadowDistanceOverFar, planes);
    // Fields not assigned here keep what the caller put in them, including the layer mask that the
    // node filter applies later.
    parameters.worldToClipMatrix = info.cameraWorldToClip;
    parameters.position = info.position;
    parameters.SetCullingPlanes(planes.planes, planes.count);
    parameters.layerCullMode = kLayerCullNone;
}

void SetupLocalLightReach(int32_t lightType, float range, float spotCotangent, const Vector3f& position,
                          const Matrix4x4f& worldToLocal, LocalLightReach& out)
{
    // Set first, so that a light type with no branch below leaves the reach switched off;
    // CullCasterBatch tests for a value of 0 or more.
    out.lightType = -1;
    if (lightType == kLightSpot)
    {
        Matrix4x4f projection;
        projection.SetPerspectiveCotan(spotCotangent, 0.0001f, range);
        Matrix4x4f flipZ;
        flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        // Applied right to left: world to light space, then a Z flip because the light shines
        // along +Z while the projection looks down -Z, then the projection. Without the flip the
        // planes would enclose the space behind the light.
        ExtractProjectionPlanes(projection * (flipZ * worldToLocal), out.spotPlanes);
        out.lightType = kLightSpot;
    }
    else if (lightType == kLightPoint)
    {
        out.pointCentre = position;
        out.pointRadius = range;
        out.lightType = kLightPoint;
    }
}

namespace
{
// Runs the filters for one batch one after another, each shrinking the survivors of the one
// before. The indices refer to the whole bounds and nodes arrays, not to the batch, so both arrays
// must share one order.
void CullCasterBatch(void* userData, unsigned index)
{
    ShadowCasterListCull& cull = *static_cast<ShadowCasterListCull*>(userData);
    ShadowCasterListCull::Batch& batch = cull.batches[index];
    // Each batch writes only its own range of the output.
    IndexList range{cull.out->indices + batch.first, 0, batch.end - batch.first};
    CullNodeRangeByShadowPlanes(*cull.parameters, cull.bounds, batch.first, batch.end, range);
    if (cull.nodes != nullptr)
    {
        CullListByMaskAndDistance(*cull.parameters, cull.nodes, cull.bounds, range);
        int32_t kept = 0;
        // Compacts in place: kept never passes i, so an entry is read before its slot can be
        // overwritten, and the order stays the same.
        for (int32_t i = 0; i < range.count; ++i)
            if (cull.nodes[range.indices[i]].renderer->m_CastShadows != 0)
                range.indices[kept++] = range.indices[i];
        range.count = kept;
    }
    if (cull.reach != nullptr && cull.reach->lightType >= 0)
    {
        const LocalLightReach& reach = *cull.reach;
        const Sphere sphere{reach.pointCentre, reach.pointRadius};
        int32_t kept = 0;
        for (int32_t i = 0; i < range.count; ++i)
        {
            const AABB& box = cull.bounds[range.indices[i]];
            const bool reached = reach.lightType == kLightSpot ? IntersectAABBFrustum(box, reach.spotPlanes)
                                                               : IntersectAABBSphere(box, sphere);
            if (reached)
                range.indices[kept++] = range.indices[i];
        }
        range.count = kept;
    }
    // The range is a local view, so the count has to be stored in the batch for the combine step
    // to find it.
    batch.survivors = range.count;
}

void CombineCasterBatches(void* userData)
{
    ShadowCasterListCull& cull = *static_cast<ShadowCasterListCull*>(userData);
    // Batch 0 already starts at the front, so only later batches move. With survivors of 100 and
    // 50 in batches of 4096, the second batch's 50 entries go from offset 4096 to offset 100 and
    // the total becomes 150.
    int32_t total = cull.batchCount > 0 ? cull.batches[0].survivors : 0;
    for (int32_t b = 1; b < cull.batchCount; ++b)
    {
        const ShadowCasterListCull::Batch& batch = cull.batches[b];
        std::copy(cull.out->indices + batch.first, cull.out->indices + batch.first + batch.survivors,
                  cull.out->indices + total);
        total += batch.survivors;
    }
    cull.out->count = total;
}
} // namespace

void ScheduleShadowCasterListCull(ShadowCasterListCull& cull, JobQueue* queue, JobFence& fence)
{
    fence = JobFence();
    JobBatchRecord records[kMaxJobBatches];
    // Limited to the output's capacity, since every batch writes into the part of the output that
    // matches its input range. A negative count is treated as empty below.
    const int32_t count = std::min(cull.count, cull.out->capacity);
    cull.batchCount = int32_t(BuildJobBatches(records, uint64_t(std::max(count, 0)), kMinCastersPerBatch,
                                              queue != nullptr ? queue->GetWorkerCount() : 0));
    for (int32_t b = 0; b < cull.batchCount; ++b)
        cull.batches[b] = {int32_t(records[b].start), int32_t(records[b].start + records[b].count), 0};
    // With no batches the combine step never runs, so the empty result has to be set here.
    cull.out->count = 0;
    if (cull.batchCount == 0)
        return;
    if (queue == nullptr)
    {
        // Uses the same batch and combine functions as the workers, so the result and its order
        // match. The fence stays empty.
        for (int32_t b = 0; b < cull.batchCount; ++b)
            CullCasterBatch(&cull, unsigned(b));
        CombineCasterBatches(&cull);
        return;
    }
    queue->ScheduleParallelJob(fence, CullCasterBatch, &cull, cull.batchCount, CombineCasterBatches);
}

void PrepareCascadeCasterMasks(const CascadeSlice* slices, int32_t cascadeCount, int32_t shadowProjection,
                               const Vector3f& lightX, const Vector3f& lightY, const Vector3f& lightForward,
                               const CameraShadowCullInfo& info, CascadeCasterMasks& out)
{
    out.stableFit = shadowProjection == 1;
    out.cascadeCount = std::clamp(cascadeCount, 0, 4);
    // A single close-fit cascade has no circle to test and its volume is the light's whole volume,
    // which the caster list cull already applied.
    out.needed = out.cascadeCount > 1 || (out.cascadeCount == 1 && out.stableFit);
    out.lightX = lightX;
    out.lightY = lightY;
    for (int32_t c = 0; c < out.cascadeCount; ++c)
    {
        const CascadeSlice& slice = slices[c];
        out.enabled[c] = slice.enabled;
        if (!slice.enabled)
            continue;
        // Projects the sphere's centre onto the light's X and Y axes and stores the radius in z.
        // Depth along the light is dropped, so a caster far up the light still counts.
        if (out.stableFit)
            out.circles[c] = Vector3f(Dot(lightX, slice.sphereCentre), Dot(lightY, slice.sphereCentre), slice.sphereRadius);
        if (out.cascadeCount == 1)
            continue;
        Plane planes[kFrustumPlaneCount];
        std::copy(info.lightPlanes, info.lightPlanes + kFrustumPlaneCount, planes);
        // Near and far moved onto the cascade's split distances.
        planes[kFrustumPlaneNear].distance -= slice.splitNear - info.nearDistance;
        planes[kFrustumPlaneFar].distance += slice.splitFar - info.shadowDistance;
        // In plane order: left, right, bottom, top, near, far. The side planes are the same for
        // every cascade and belong to the light's whole volume, so they are left out here, as are
        // the first cascade's near plane and the last one's far plane.
        const uint8_t mask[kFrustumPlaneCount] = {1, 1, 1, 1, uint8_t(c == 0), uint8_t(c == out.cascadeCount - 1)};
        LightCullPlanes cascadePlanes;
        // The fractions are relative to the camera's clip planes, whose corners clipToWorld
        // yields. For a cascade from 10 to 20 with near 0.3 and far 1000 they are 33.3 and 0.02,
        // moving near corners outward and far corners inward.
        BuildLightCullPlanes(info.orthographic, planes, info.clipToWorld, info.position, kLightDirectional,
                             lightForward, mask, slice.splitNear / info.nearDistance,
                             slice.splitFar / info.farDistance, cascadePlanes);
        out.packedPlaneCounts[c] = TransposePlanes(cascadePlanes.planes, cascadePlanes.count, out.packedPlanes[c]);
    }
}

void ApplyCascadeCasterMasks(const CascadeCasterMasks& masks, ShadowCasterRecord* casters, int32_t first,
                             int32_t end)
{
    // Existing masks are left as they are, not reset to all cascades.
    if (!masks.needed)
        return;
    const int32_t cascadeCount = masks.cascadeCount;
    // One bit per cascade: three cascades give 7. Tests only clear bits, so a disabled cascade,
    // which both loops skip, keeps its bit set.
    const int32_t allCascades = (1 << cascadeCount) - 1;
    for (int32_t i = first; i < end; ++i)
    {
        ShadowCasterRecord& caster = casters[i];
        const AABB& box = *caster.worldBounds;
        int32_t mask = allCascades;
        if (masks.stableFit)
        {
            const float bx = Dot(masks.lightX, box.m_Center);
            const float by = Dot(masks.lightY, box.m_Center);
            // The length of the half extents is the radius of a sphere around the box, so the test
            // holds for any light direction but can keep a box whose corners miss the circle.
            const float extent = Magnitude(box.m_Extent);
            for (int32_t c = 0; c < cascadeCount; ++c)
            {
                if (!masks.enabled[c])
                    continue;
                const float dx = bx - masks.circles[c].x;
                const float dy = by - masks.circles[c].y;
                const float reach = extent + masks.circles[c].z;
                // Compares squared distances to avoid a square root. With extent 2 and circle
                // radius 10 the reach is 12; a centre 13 away gives 169 > 144 and clears the bit.
                if (dx * dx + dy * dy > reach * reach)
                    mask &= ~(1 << c);
            }
        }
        if (cascadeCount > 1)
        {
            for (int32_t c = 0; c < cascadeCount; ++c)
            {
                // Cascades already ruled out by the circle test skip the box test.
                if (!masks.enabled[c] || (mask & (1 << c)) == 0)
                    continue;
                if (!IntersectAABBPlanesSIMD(box, masks.packedPlanes[c], masks.packedPlaneCounts[c]))
                    mask &= ~(1 << c);
            }
        }
        // Can be 0 when the caster touches no cascade. If only cascade 1 of three is missed, the
        // value is 5.
        caster.cascadeMask = mask;
    }
}

namespace
{
constexpr int kMinCastersPerMaskBatch = 256;

void ApplyCascadeCasterMaskBatch(void* userData, unsigned index)
{
    const CascadeCasterMaskJob& job = *static_cast<const CascadeCasterMaskJob*>(userData);
    ApplyCascadeCasterMasks(job.masks, job.casters, job.batches[index].first, job.batches[index].end);
}
} // namespace

void ScheduleCascadeCasterMasks(CascadeCasterMaskJob& job, JobQueue* queue, JobFence& fence, JobFence dependency)
{
    // dependency is passed by value, so this reset does not lose it even when the caller gives the
    // same fence for both.
    fence = JobFence();
    JobBatchRecord records[kMaxJobBatches];
    job.batchCount = int32_t(BuildJobBatches(records, uint64_t(std::max(job.casterCount, 0)), kMinCastersPerMaskBatch,
                                             queue != nullptr ? queue->GetWorkerCount() : 0));
    for (int32_t b = 0; b < job.batchCount; ++b)
        job.batches[b] = {int32_t(records[b].start), int32_t(records[b].start + records[b].count)};
    if (queue == nullptr)
    {
        // The dependency fills job.masks, so it has to complete before the masks are read on this
        // thread.
        SyncFence(dependency);
        ApplyCascadeCasterMasks(job.masks, job.casters, 0, std::max(job.casterCount, 0));
        return;
    }
    if (job.batchCount == 0)
    {
        // Hands the dependency on, so a caller waiting on fence still waits for the masks to be
        // prepared even with no casters.
        fence = dependency;
        return;
    }
    // No combine step is needed, because each batch writes the masks directly into its own
    // casters.
    queue->ScheduleParallelJobDepends(fence, ApplyCascadeCasterMaskBatch, &job, job.batchCount, nullptr, dependency);
}
