/*
 * Fits a light's shadow projection from the light parameters, camera cull data and caster list
 * held in one header, and writes the matrices back into it. CopyShadowLightParameters fills in the
 * light's part first; the fit then bounds the casters and branches on the light type. For a
 * directional light the cascades are fitted one by one, mask data is prepared from the finished
 * slices, and only then are the matrices moved into their map tiles and the gaps filled. Caster
 * masks follow the fit, inline or in batches behind fitFence, so the header and its caster list
 * must stay in place until setupFence is done.
 */
#include "Runtime/Camera/Shadows/ShadowMapSetupJob.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Meshes/Geometry/Clipping.h"
#include "Runtime/Meshes/Geometry/Intersection.h"

namespace
{
// The radius each directional slice starts with; only the sphere fit replaces it, so disabled
// slices and the other fits keep it.
constexpr float kDisabledSphereRadius = -1000000000.0f;
// Texels added to a tile's width and height in total, so about five on each side.
constexpr int32_t kCascadeBorderTexels = 10;

// Texture space from clip space: x, y and z scaled by 0.5 and moved by 0.5.
Matrix4x4f TextureBiasMatrix()
{
    // Maps -1 to 0 and 1 to 1 on each axis: -1 * 0.5 + 0.5 = 0.
    Matrix4x4f bias;
    bias.SetScale(Vector3f(0.5f, 0.5f, 0.5f));
    bias.SetPosition(Vector3f(0.5f, 0.5f, 0.5f));
    return bias;
}

// Leaves the slice with a valid, if meaningless, orthographic box. The shadow matrix is not
// touched here: the caller has already reset it to identity.
void DisableSlice(CascadeSlice& slice)
{
    slice.enabled = false;
    slice.lightMatrix = Matrix4x4f::identity;
    slice.projection.SetOrtho(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 10.0f);
}

void Grow(MinMaxAABB& box, const AABB& bounds)
{
    box.Encapsulate(bounds.GetMin());
    box.Encapsulate(bounds.GetMax());
}

// Collects casters inside and outside the camera's caster planes in separate boxes, and uses the
// outside box only when nothing is inside. One caster in view therefore keeps a far-off caster
// from stretching the depth range and wasting depth precision.
void ComputeCasterBounds(ShadowMapJobHeader& header)
{
    MinMaxAABB inView, outOfView;
    for (const ShadowCasterRecord& caster : header.casters)
    {
        // Point and spot lights skip the frustum test and count all their casters as seen.
        const bool seen = header.lightType != kLightDirectional ||
                          IntersectAABBFrustum(*caster.worldBounds, header.cullInfo.casterTestPlanes);
        Grow(seen ? inView : outOfView, *caster.worldBounds);
    }
    header.casterBounds = inView;
    if (!inView.IsValid())
    {
        header.casterBounds.Encapsulate(outOfView.m_Min);
        header.casterBounds.Encapsulate(outOfView.m_Max);
    }
}

// The extent of points along one axis, relative to origin.
struct Range
{
    // Reversed infinities make the first Add set both ends; a range without points stays reversed.
    float lo = std::numeric_limits<float>::infinity();
    float hi = -std::numeric_limits<float>::infinity();
    void Add(float v)
    {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

// Fits one orthographic box around cascade c's part of the camera frustum. Across the light it is
// sized by the clipped receiver points (projection 0), a bounding sphere (projection 1) or the
// slice's corners (other values); along the light it spans casters and receivers. The t argument
// is the part of the near-to-far depth that gets shadows, so the split fractions are scaled by it.
void FitCascade(ShadowMapJobHeader& header, int32_t c, const Vector3f (&frustumCorners)[8], bool cornersInCameraSpace,
                float t)
{
    CascadeSlice& slice = header.slices[c];
    const CameraShadowCullInfo& info = header.cullInfo;
    const bool stableFit = header.shadowProjection == 1;
    const bool closeFit = header.shadowProjection == 0;
    const float nearDistance = info.nearDistance;
    const float depth = info.farDistance - info.nearDistance;
    // With near 1, far 101, t = 0.4 and fractions 0 and 0.5, from is 0 and to is 0.2, so the slice
    // runs from 1 to 1 + 100 * 0.2 = 21.
    const float from = t * header.splits.fractions[c];
    const float to = t * header.splits.fractions[c + 1];
    slice.splitNear = nearDistance + depth * from;
    slice.splitFar = nearDistance + depth * to;
    Vector3f corners[8];
    LerpFrustumPoints(frustumCorners, corners, from, to);

    const Vector3f& forward = header.lightForward;
    const Vector3f& axisX = header.lightX;
    const Vector3f& axisY = header.lightY;
    std::vector<Vector3f> closePoints;
    // Fits only the part of the slice that receivers can occupy, for the smallest texels. No
    // points left means nothing in this slice can show a shadow; the disabled slice later borrows
    // another cascade's matrix.
    if (closeFit)
    {
        ClipFrustumByBoxAndExtrude(corners, forward, header.receiverBounds, closePoints);
        if (closePoints.empty())
        {
            DisableSlice(slice);
            return;
        }
    }

    const Vector3f casterMin = header.casterBounds.m_Min, casterMax = header.casterBounds.m_Max;
    const float halfDiagonal = Magnitude(casterMax - casterMin) * 0.5f;
    // A provisional origin behind the casters. The ranges below are measured from it and added
    // back to it when the centre is built, so with orthonormal light axes its distance does not
    // change the fit.
    Vector3f position = (casterMin + casterMax) * 0.5f - forward * (halfDiagonal * 1.2f);

    // The depth range takes in receivers as well as casters, and comes from the whole scene boxes
    // rather than the slice, so a caster outside the slice can still throw a shadow into it.
    MinMaxAABB both = header.casterBounds;
    if (header.receiverBounds.IsValid())
    {
        both.Encapsulate(header.receiverBounds.m_Min);
        both.Encapsulate(header.receiverBounds.m_Max);
    }
    Vector3f boxCorners[8];
    both.GetVertices(boxCorners);
    Range z;
    for (const Vector3f& p : boxCorners)
        z.Add(Dot(p - position, forward));
    const float zc = (z.lo + z.hi) * 0.5f;
    const float halfDepth = (z.hi - z.lo) * 0.5f;

    Range x, y;
    if (closeFit)
    {
        for (const Vector3f& p : closePoints)
        {
            x.Add(Dot(p - position, axisX));
            y.Add(Dot(p - position, axisY));
        }
    }
    else if (stableFit)
    {
        Vector3f centre;
        float radius;
        // The box becomes the sphere's diameter, which does not change as the camera turns. That
        // keeps the texel size constant, which the snapping below depends on.
        CalculateBoundingSphere(corners, centre, radius);
        // Must come before the centre is moved to world space: only in camera space is its z the
        // distance along the view axis. The sphere reaches past the slice's far plane, so the
        // split moves out with it, up to the shadow distance.
        slice.splitFar = std::min(info.shadowDistance, std::fabs(centre.z) + radius);
        if (cornersInCameraSpace)
            centre = info.cameraToWorld.MultiplyPoint3(centre);
        slice.sphereCentre = centre;
        slice.sphereRadius = radius;
        const float cx = Dot(centre - position, axisX);
        const float cy = Dot(centre - position, axisY);
        x = Range{cx - radius, cx + radius};
        y = Range{cy - radius, cy + radius};
    }
    else
    {
        for (const Vector3f& p : corners)
        {
            x.Add(Dot(p - position, axisX));
            y.Add(Dot(p - position, axisY));
        }
    }

    float width = x.hi - x.lo;
    float height = y.hi - y.lo;
    // Cascades share one map, so the fitted area is kept off the neighbouring tile. A width of 20
    // on a 1024 tile grows by 20 / 1024 * 10 to about 20.195.
    if (header.cascadeCount > 1)
    {
        width += width / float(header.tileWidth) * float(kCascadeBorderTexels);
        height += height / float(header.tileHeight) * float(kCascadeBorderTexels);
    }
    // Taken after the border is added, so the snapping step matches the texels really drawn.
    slice.texelSizeX = width / float(header.tileWidth);
    slice.texelSizeY = height / float(header.tileHeight);

    // Whole texels only, so the map does not shimmer while the camera moves.
    const float xc = (x.lo + x.hi) * 0.5f;
    const float yc = (y.lo + y.hi) * 0.5f;
    const Vector3f centre = position + axisX * xc + axisY * yc + forward * zc;
    // fmod keeps the sign of its input, so both sides of zero land on a multiple: with a texel of
    // 0.5, 7.3 loses 0.3 and becomes 7.0, while -7.3 becomes -7.0.
    const double fx = std::fmod(double(Dot(centre, axisX)), double(slice.texelSizeX));
    const double fy = std::fmod(double(Dot(centre, axisY)), double(slice.texelSizeY));
    position = centre - axisX * float(fx) - axisY * float(fy) - forward * (halfDepth * 1.1f);

    slice.lightMatrix.SetAxesAndPosition(axisX, axisY, forward, position);
    // The position lies 1.1 half depths before the centre, so the scene box spans 0.1 to 2.1 half
    // depths. For a half depth of 20 that is 2 to 42, between planes at 2 and 44. A positive
    // offset moves the near plane back towards the light, even below zero, which an orthographic
    // projection allows; a negative one is ignored.
    slice.lightNear = halfDepth * 0.1f - std::max(header.shadowNearPlaneOffset, 0.0f);
    slice.lightFar = halfDepth * 2.2f;
    slice.projection.SetOrtho(-width * 0.5f, width * 0.5f, -height * 0.5f, height * 0.5f, slice.lightNear,
                              slice.lightFar);
    Matrix4x4f inverse;
    InvertAffineMatrix(slice.lightMatrix, inverse);
    Matrix4x4f flipZ;
    // The light matrix looks along +z while the projection expects a view down -z, so the flip
    // goes on after the inverse.
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    slice.worldToLight = flipZ * inverse;
    slice.viewProjection = slice.projection * slice.worldToLight;
    slice.shadowMatrix = TextureBiasMatrix() * slice.viewProjection;
    slice.enabled = true;
}

// Works in two passes, because a disabled cascade can only borrow a matrix once all of them have
// been fitted.
void SetupDirectionalCascades(ShadowMapJobHeader& header)
{
    const CameraShadowCullInfo& info = header.cullInfo;
    const int32_t count = header.cascadeCount;
    // Two cascades sit side by side and four form a 2x2 grid: a 2048x1024 map with two gives
    // 1024x1024 tiles.
    header.columns = count == 4 ? 2 : (count == 2 ? 2 : 1);
    header.rows = count == 4 ? 2 : 1;
    header.tileWidth = header.width / header.columns;
    header.tileHeight = header.height / header.rows;

    // The fit factor and where the frustum corners come from.
    float fitFactor = 1.0f;
    Vector3f frustumCorners[8];
    const bool stableFit = header.shadowProjection == 1;
    if (stableFit)
    {
        Matrix4x4f projection;
        // Corners built from the projection alone hold no camera position or rotation, so the
        // sphere's size does not pick up rounding differences as the camera moves.
        projection.SetPerspective(header.fieldOfView, header.aspect, info.nearDistance, info.farDistance);
        Matrix4x4f inverseProjection;
        InvertMatrix4x4(projection, inverseProjection);
        // The bottom row summed is the w of clip corner (1, 1, 1); dividing by it gives the far
        // corner in camera space. If w is nearly zero, the factor stays 1.
        const float w = inverseProjection.Get(3, 0) + inverseProjection.Get(3, 1) + inverseProjection.Get(3, 2) +
                        inverseProjection.Get(3, 3);
        if (std::fabs(w) > 1e-7f)
        {
            const Vector3f corner = inverseProjection.MultiplyPoint3(Vector3f(1, 1, 1)) / w;
            const float ratio = Magnitude(corner) / info.farDistance;
            const float d = SphereOffsetFactor(info.orthographic, header.fieldOfView);
            const float r2 = ratio * ratio;
            // Finds the depth, as a share of the shadow distance, at which the frustum's corners
            // touch a sphere centred at d times that distance and reaching exactly to it. A square
            // 90 degree view has r2 = 3, so d = 0.5 would give (0.5 + 0.5) / 3 = 1/3.
            fitFactor = (d + std::sqrt(d * d + (1.0f - d) * (1.0f - d) * r2 - d * d * r2)) / r2;
        }
        GetFrustumPoints(inverseProjection, frustumCorners);
    }
    else
    {
        GetFrustumPoints(info.clipToWorld, frustumCorners);
    }

    // Near 1, far 101, shadow distance 41 and factor 1 give t = 0.4. A shadow distance at or
    // before the near plane gives zero or less, which disables every cascade.
    const float t = (info.shadowDistance * fitFactor - info.nearDistance) / (info.farDistance - info.nearDistance);
    int32_t c = 0;
    for (int32_t row = 0; row < header.rows; ++row)
    {
        for (int32_t column = 0; column < header.columns; ++column, ++c)
        {
            CascadeSlice& slice = header.slices[c];
            // Reset first, because a disabled slice leaves these fields as they are.
            slice.shadowMatrix = Matrix4x4f::identity;
            slice.sphereCentre = Vector3f::zero;
            slice.sphereRadius = kDisabledSphereRadius;
            if (!header.casterBounds.IsValid() || t <= 1e-5f)
                DisableSlice(slice);
            else
                FitCascade(header, c, frustumCorners, stableFit, t);
            // Provisional: the second pass replaces it with the tiled matrix or zero. The sphere's
            // w holds the squared radius, which compares with a squared distance without a root.
            header.worldToShadow[c] = slice.shadowMatrix;
            header.splitSpheres[c] = Vector4f(slice.sphereCentre.x, slice.sphereCentre.y, slice.sphereCentre.z,
                                              slice.sphereRadius * slice.sphereRadius);
        }
    }

    // Needs the finished slices, so it cannot move above the loop. It prepares the data by cascade
    // only; the casters get their masks afterwards.
    PrepareCascadeCasterMasks(header.slices, count, header.shadowProjection, header.lightX, header.lightY,
                              header.lightForward, info, header.casterMasks.masks);

    // Each cascade samples its own tile of the map.
    int32_t lowestEnabled = -1;
    c = 0;
    for (int32_t row = 0; row < header.rows; ++row)
    {
        for (int32_t column = 0; column < header.columns; ++column, ++c)
        {
            if (!header.slices[c].enabled)
            {
                header.worldToShadow[c] = Matrix4x4f();
                continue;
            }
            Matrix4x4f tile;
            // Squeezes the cascade's 0 to 1 range into its tile: column 1 of 2 maps u = 0.5 to 0.5
            // * 0.5 + 0.5 = 0.75.
            tile.SetScale(Vector3f(1.0f / float(header.columns), 1.0f / float(header.rows), 1.0f));
            tile.SetPosition(Vector3f(float(column) / float(header.columns), float(row) / float(header.rows), 0.0f));
            header.worldToShadow[c] = tile * header.slices[c].shadowMatrix;
            if (lowestEnabled < 0)
                lowestEnabled = c;
        }
    }
    // A slot without its own cascade samples the nearest one instead of a zero matrix.
    const Matrix4x4f fallback = header.worldToShadow[lowestEnabled >= 0 ? lowestEnabled : kMaxShadowCascades - 1];
    // The slot count is tested first, so a slice past the cascades is not consulted. With four
    // cascades all disabled, the fallback is the zero matrix the last slot was just given.
    for (int32_t slot = 0; slot < kMaxShadowCascades; ++slot)
        if (slot >= count || !header.slices[slot].enabled)
            header.worldToShadow[slot] = fallback;
    header.slicesDone = c;
}

// The rows of a face's view rotation. The z axis points away from where the face looks, as the
// view looks down -z.
struct CubeFaceAxes
{
    Vector3f x, y, z;
};
// Faces in the order +x, -x, +y, -y, +z, -z: the first entry's z is -x, so its direction is +x.
constexpr CubeFaceAxes kCubeFaceAxes[ShadowMapJobHeader::kCubeFaceCount] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// The light's own near plane counts only when it is above a small floor of 1% of the range, at
// most 0.1. Range 20 gives a floor of 0.1, so a near plane of 0.2 stands; range 5 with near plane
// 0 gives 0.05.
float LocalLightNear(const ShadowMapJobHeader& header)
{
    return std::max(header.nearPlane, std::min(header.lightRange * 0.01f, 0.1f));
}

// The faces follow the world axes; only the light's position matters, not its rotation.
void SetupPointFaces(ShadowMapJobHeader& header)
{
    for (int32_t face = 0; face < ShadowMapJobHeader::kCubeFaceCount; ++face)
    {
        const CubeFaceAxes& axes = kCubeFaceAxes[face];
        Matrix4x4f rotation;
        rotation.SetAxesTransposed(axes.x, axes.y, axes.z);
        Matrix4x4f translation;
        translation.SetTranslate(-header.lightPosition);
        header.faceViews[face] = rotation * translation;
        header.faceDirections[face] = -axes.z;
        // A 90 degree square view for each of six directions covers the whole sphere without gaps.
        // The far plane lies 1% past the range, at 20.2 for a range of 20.
        header.faceProjections[face].SetPerspective(90.0f, 1.0f, LocalLightNear(header), header.lightRange * 1.01f);
    }
}

// Fills only the first worldToShadow slot. The matrix is a perspective one, so its result must be
// divided by w before it is a map coordinate.
void SetupSpot(ShadowMapJobHeader& header)
{
    Matrix4x4f flipZ;
    flipZ.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
    header.spotView = flipZ * header.lightWorldToLocal;
    header.spotProjection.SetPerspectiveCotan(header.spotCotangent, LocalLightNear(header), header.lightRange);
    header.worldToShadow[0] = TextureBiasMatrix() * header.spotProjection * header.spotView;
}
} // namespace

// No squared distance is below minus infinity, so a slot the fit never writes holds no point.
ShadowMapJobHeader::ShadowMapJobHeader()
{
    for (Vector4f& sphere : splitSpheres)
        sphere = Vector4f(0.0f, 0.0f, 0.0f, -std::numeric_limits<float>::infinity());
}

// Copies values out, so the set-up does not read the light again and the light may be released
// before the fit runs. The map size, casters and cull data are not set here.
void CopyShadowLightParameters(const SharedLightData& light, ShadowMapJobHeader& header)
{
    header.lightType = light.m_Type;
    header.lightRange = light.m_Range;
    header.shadowType = light.m_Shadows.m_Type;
    header.bias = light.m_Shadows.m_Bias;
    header.normalBias = light.m_Shadows.m_NormalBias;
    header.nearPlane = light.m_Shadows.m_NearPlane;
    header.spotCotangent = light.m_SpotCotangent;
    header.lightPosition = light.m_LocalToWorld.GetPosition();
    header.lightX = light.m_LocalToWorld.GetAxisX();
    header.lightY = light.m_LocalToWorld.GetAxisY();
    header.lightForward = light.m_LocalToWorld.GetAxisZ();
    header.lightWorldToLocal = light.m_WorldToLocal;
}

namespace
{
// Everything but the casters' cascade masks, which it prepares.
void FitShadowMap(ShadowMapJobHeader& header)
{
    ComputeCasterBounds(header);
    // Leaves the matrices as they were constructed, since there is nothing to fit around.
    if (header.casters.empty())
        return;
    switch (header.lightType)
    {
    case kLightDirectional:
        SetupDirectionalCascades(header);
        break;
    case kLightPoint:
        SetupPointFaces(header);
        break;
    case kLightSpot:
        SetupSpot(header);
        break;
    default:
        break;
    }
}

void FitShadowMapJob(void* header)
{
    FitShadowMap(*static_cast<ShadowMapJobHeader*>(header));
}

// Stores a raw pointer into the caster vector, so no caster may be added or removed until the
// masks are done.
void PointMaskJobAtCasters(ShadowMapJobHeader& header)
{
    header.casterMasks.casters = header.casters.data();
    header.casterMasks.casterCount = int32_t(header.casters.size());
}
} // namespace

void RunShadowMapSetup(ShadowMapJobHeader& header)
{
    FitShadowMap(header);
    PointMaskJobAtCasters(header);
    ApplyCascadeCasterMasks(header.casterMasks.masks, header.casterMasks.casters, 0, header.casterMasks.casterCount);
}

// In both queued paths setupFence is the one to wait for: it is the fit itself for a local light
// and the last mask batch for a directional one.
void ScheduleShadowMapSetup(ShadowMapJobHeader& header, JobQueue* queue)
{
    if (queue == nullptr)
    {
        RunShadowMapSetup(header);
        return;
    }
    // Only a directional light's casters get masks, after its cascades are fitted.
    if (header.lightType != kLightDirectional)
    {
        queue->ScheduleJob(header.setupFence, &FitShadowMapJob, &header);
        return;
    }
    // Done before the fit is scheduled, so this thread does not write the caster pointer and count
    // while a worker is using the header.
    PointMaskJobAtCasters(header);
    queue->ScheduleJob(header.fitFence, &FitShadowMapJob, &header);
    ScheduleCascadeCasterMasks(header.casterMasks, queue, header.setupFence, header.fitFence);
}
