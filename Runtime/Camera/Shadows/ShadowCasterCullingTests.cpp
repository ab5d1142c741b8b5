// Shadow caster culling: the camera's cull info, the light volumes built from it, the box cull on
// job workers against a sampled oracle, and the per-cascade caster masks.
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Camera/Culling/IndexList.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Meshes/Geometry/Clipping.h"
#include "Runtime/Camera/Shadows/SharedLightData.h"
#include "Runtime/Camera/Shadows/ShadowTestSupport.h"

namespace
{
constexpr float kNear = kShadowTestNear;

ShadowCullCameraView MakeView(const Vector3f& position) { return MakeShadowTestView(position); }

// The last argument picks the cascade fit: the default 1 gives the stable fit with its cull
// sphere, and 0 the close fit without one, as the first test below checks.
CameraShadowCullInfo MakeInfo(const ShadowCullCameraView& view, const Vector3f& position, float shadowDistance,
                              int32_t projection = 1)
{
    CameraShadowCullInfo info;
    PrepareCameraShadowCull(view, position, shadowDistance, projection, info);
    return info;
}

// Builds the cull planes from the frustum cut at the shadow distance, with a zeroed mask for the
// six planes. The vector means the light's direction for a directional light and its position for
// a point light, so a caller must pass the one that matches lightType.
LightCullPlanes BuildWholeFrustumPlanes(const CameraShadowCullInfo& info, int32_t lightType, const Vector3f& vector)
{
    const uint8_t noMask[kFrustumPlaneCount] = {};
    LightCullPlanes planes;
    BuildLightCullPlanes(false, info.lightPlanes, info.clipToWorld, info.position, lightType, vector, noMask, 1.0f,
                         info.shadowDistanceOverFar, planes);
    return planes;
}

// Runs both mask steps on this thread, with one apply call spanning all the casters. Each record's
// worldBounds must point at a live box before the call, and the result comes back in cascadeMask.
void ComputeMasks(ShadowCasterRecord* casters, int32_t casterCount, const CascadeSlice* slices, int32_t cascadeCount,
                  int32_t projection, const Vector3f& lightX, const Vector3f& lightY, const Vector3f& lightForward,
                  const CameraShadowCullInfo& info)
{
    CascadeCasterMasks masks;
    PrepareCascadeCasterMasks(slices, cascadeCount, projection, lightX, lightY, lightForward, info, masks);
    ApplyCascadeCasterMasks(masks, casters, 0, casterCount);
}

TEST(ShadowCasterCulling, CullInfoCutsTheFrustumAtTheShadowDistance)
{
    const Vector3f position(1, 2, 3);
    const CameraShadowCullInfo info = MakeInfo(MakeView(position), position, 40.0f);
    // The test view looks along +z, so a point at position + (0, 0, d) has view depth d; the plane
    // checks below rest on this.
    EXPECT_NEAR(info.viewDirection.z, 1.0f, 1e-6f);
    EXPECT_NEAR(info.casterTestPlanes[kFrustumPlaneFar].GetDistanceToPoint(position + Vector3f(0, 0, 40)), 0.0f, 1e-4f);
    EXPECT_NEAR(info.casterTestPlanes[kFrustumPlaneNear].GetDistanceToPoint(position + Vector3f(0, 0, kNear)), 0.0f,
                1e-5f);
    EXPECT_FLOAT_EQ(info.shadowDistanceOverFar, 0.4f);
    // Stable fit: the sphere moves forward by the offset factor and shrinks by it.
    const float b = SphereOffsetFactor(false, 60.0f);
    EXPECT_EQ(info.hasCullSphere, 1);
    EXPECT_NEAR(info.cullSphereCentre.z, 3.0f + b * 40.0f, 1e-4f);
    EXPECT_NEAR(info.cullSphereRadius, (1.0f - b) * 40.0f, 1e-4f);

    // Projection 0 has no cull sphere, yet the radius is still written, as a huge value rather
    // than zero.
    const CameraShadowCullInfo closeFit = MakeInfo(MakeView(position), position, 40.0f, 0);
    EXPECT_EQ(closeFit.hasCullSphere, 0);
    EXPECT_FLOAT_EQ(closeFit.cullSphereRadius, 1e15f);
}

// The perspective values fit 0.4 * (1 - angle / 180) held to [0, 0.4]: 60 degrees gives 0.4 * 2/3
// = 0.2667, -30 would give 0.467 and is cut to 0.4, and 200 would go negative and is cut to 0.
// With the first argument true, 60 degrees gives the full 0.4 instead.
TEST(ShadowCasterCulling, SphereOffsetFactorByFieldOfView)
{
    EXPECT_FLOAT_EQ(SphereOffsetFactor(true, 60.0f), 0.4f);
    EXPECT_FLOAT_EQ(SphereOffsetFactor(false, 60.0f), 0.26666667f);
    EXPECT_FLOAT_EQ(SphereOffsetFactor(false, 0.0f), 0.4f);
    EXPECT_FLOAT_EQ(SphereOffsetFactor(false, -30.0f), 0.4f);
    EXPECT_FLOAT_EQ(SphereOffsetFactor(false, 200.0f), 0.0f);
}

TEST(ShadowCasterCulling, AConsistentProjectionIsKeptAnObliqueOneRebuilt)
{
    const Vector3f position(0, 0, 0);
    const ShadowCullCameraView plain = MakeView(position);
    EXPECT_EQ(MakeInfo(plain, position, 50.0f).shadowWorldToClip, plain.worldToClip);

    // An oblique near plane tilts the projection's depth row: its far corners no longer lie on
    // the rays through its near corners.
    ShadowCullCameraView oblique = plain;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, kNear, kShadowTestFar);
    // Elements 2 and 6 are the x and y terms of the depth row, so clip z now changes across the
    // view while clip x, y and w stay as they were.
    projection.m_Data[2] += 0.8f;
    projection.m_Data[6] += 0.5f;
    oblique.worldToClip = projection * plain.worldToCamera;
    const CameraShadowCullInfo info = MakeInfo(oblique, position, 50.0f);
    // Two matrices come out of one view. The camera's own is kept with its tilt, and caster
    // sorting takes its depth from it; the shadow one is rebuilt to the plain projection, so it is
    // compared with a tolerance and not for equality.
    EXPECT_EQ(info.cameraWorldToClip, oblique.worldToClip);
    EXPECT_TRUE(CompareApproximately(info.shadowWorldToClip, plain.worldToClip, 1e-5f));
}

// The light travels along +z, and only the far plane's inward normal points against it. Casters
// beyond that plane can't shadow the view, while one in front of the near plane or beside a side
// plane may still throw its shadow in, so those five planes drop out. The four edges between the
// far plane and its dropped side neighbours each add a plane, which makes 1 + 4 = 5.
TEST(ShadowCasterCulling, DirectionalLightAlongTheViewKeepsTheFarPlaneAndItsFourEdges)
{
    const Vector3f position(0, 0, 0);
    const CameraShadowCullInfo info = MakeInfo(MakeView(position), position, 50.0f);
    const Vector3f light(0, 0, 1);
    const LightCullPlanes planes = BuildWholeFrustumPlanes(info, kLightDirectional, light);
    ASSERT_EQ(planes.count, 5);
    for (int i = 0; i < kFrustumPlaneCount; ++i)
        EXPECT_EQ(planes.facing[i], i == kFrustumPlaneFar) << i;
    // Facing planes are packed from index 0, so the far plane comes first here and not at index
    // kFrustumPlaneFar.
    EXPECT_EQ(planes.planes[0].normal, info.lightPlanes[kFrustumPlaneFar].normal);
    for (int i = 1; i < 5; ++i)
    {
        // Through a far edge and parallel to the light; the frustum stays in front.
        EXPECT_NEAR(Dot(planes.planes[i].normal, light), 0.0f, 1e-5f) << i;
        EXPECT_GT(planes.planes[i].GetDistanceToPoint(Vector3f(0, 0, 10)), 0.0f) << i;
    }
}

// From inside, the light is in front of all six planes. Extra planes come from edges between a
// facing and a non-facing plane, and here there are none.
TEST(ShadowCasterCulling, PointLightInsideTheFrustumUsesTheSixPlanesAlone)
{
    const Vector3f position(0, 0, 0);
    const CameraShadowCullInfo info = MakeInfo(MakeView(position), position, 50.0f);
    const LightCullPlanes planes = BuildWholeFrustumPlanes(info, kLightPoint, Vector3f(0.5f, -0.5f, 10.0f));
    EXPECT_EQ(planes.count, 6);
    for (int i = 0; i < kFrustumPlaneCount; ++i)
    {
        EXPECT_TRUE(planes.facing[i]);
        EXPECT_TRUE(planes.valid[i]);
        EXPECT_EQ(planes.planes[i].normal, info.lightPlanes[i].normal);
    }
}

TEST(ShadowCasterCulling, PointLightJustBehindAPlaneShiftsItOntoTheLight)
{
    const Vector3f position(0, 0, 0);
    const CameraShadowCullInfo info = MakeInfo(MakeView(position), position, 50.0f);
    // The light stands 0.005 in front of the near plane on the camera's side, just outside the
    // frustum. That is close enough for the plane to count as facing, but it is marked as not
    // valid.
    const Vector3f light(0, 0, kNear - 0.005f);
    const LightCullPlanes planes = BuildWholeFrustumPlanes(info, kLightPoint, light);
    EXPECT_TRUE(planes.facing[kFrustumPlaneNear]);
    EXPECT_FALSE(planes.valid[kFrustumPlaneNear]);
    // Guards the index below. The slot equals the frustum plane's number only because every plane
    // before it faces the light and is packed too.
    ASSERT_GT(planes.count, kFrustumPlaneNear);
    const Plane& shifted = planes.planes[kFrustumPlaneNear];
    EXPECT_EQ(shifted.normal, info.lightPlanes[kFrustumPlaneNear].normal);
    EXPECT_NEAR(shifted.GetDistanceToPoint(light), 0.0f, 1e-6f);
    // The invalid plane gives no silhouette edges: every camera plane is used and nothing else.
    EXPECT_EQ(planes.count, 6);
}

// Whether a ray from the point toward the light (against the light's direction) hits the box.
bool RayTowardLightHitsBox(const Vector3f& point, const Vector3f& towardLight, const AABB& box)
{
    // Slab test: each axis narrows the range of t in which the ray is between the box's two faces,
    // and an empty range is a miss. Starting tMin at 0 ignores boxes behind the receiver, which
    // can't shadow it; a receiver inside a box counts as a hit.
    float tMin = 0.0f, tMax = 1e9f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float origin = point[axis], direction = towardLight[axis];
        const float lo = box.m_Center[axis] - box.m_Extent[axis], hi = box.m_Center[axis] + box.m_Extent[axis];
        // A ray parallel to the faces never crosses them, and dividing by a direction near zero
        // would give useless distances. It misses if it starts outside the slab; otherwise this
        // axis sets no limit.
        if (std::fabs(direction) < 1e-9f)
        {
            if (origin < lo || origin > hi)
                return false;
            continue;
        }
        float t0 = (lo - origin) / direction, t1 = (hi - origin) / direction;
        // A negative direction enters through the high face. With origin 0, direction -1 and faces
        // at -3 and -2, t0 is 3 and t1 is 2, so they swap to the range 2 to 3.
        if (t0 > t1)
            std::swap(t0, t1);
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
        if (tMin > tMax)
            return false;
    }
    return true;
}

// The oracle is one-sided: a box that shadows a sampled receiver must be kept, but a kept box that
// no sample hits is no error, since the cull may be conservative and the samples are finite. The
// boxes known to be outside, and the final count, show that it does reject some.
TEST(ShadowCasterCulling, RandomCastersAgainstASampledOracle)
{
    const Vector3f position(0, 5, 0);
    const CameraShadowCullInfo info = MakeInfo(MakeView(position), position, 40.0f);
    const Vector3f lightForward = Normalize(Vector3f(0.3f, -1.0f, 0.4f));
    SceneCullingParameters parameters;
    SetupLightCasterCull(kLightDirectional, Vector3f::zero, lightForward, info, parameters);

    std::mt19937 random(76);
    std::uniform_real_distribution<float> spread(-80.0f, 80.0f), size(0.2f, 3.0f);
    std::vector<AABB> boxes(2000);
    for (AABB& box : boxes)
        box = AABB{Vector3f(spread(random), spread(random) * 0.5f + 10.0f, spread(random) + 30.0f),
                   Vector3f(size(random), size(random), size(random))};
    // Boxes the light shines away from the view: below it and beyond its reach.
    const AABB outside[] = {{Vector3f(0, -200, 20), Vector3f(1, 1, 1)}, {Vector3f(0, 5, -50), Vector3f(1, 1, 1)},
                            {Vector3f(-200, 5, 20), Vector3f(1, 1, 1)}};
    // These go last, so with 2000 random boxes they take indices 2000 to 2002, which the check at
    // the end counts back from the size.
    for (const AABB& box : outside)
        boxes.push_back(box);

    std::vector<int32_t> indices(boxes.size());
    IndexList out{indices.data(), 0, int32_t(indices.size())};
    ShadowCasterListCull cull;
    cull.parameters = &parameters;
    cull.bounds = boxes.data();
    cull.count = int32_t(boxes.size());
    cull.out = &out;
    JobQueue queue(2, "Caster Cull Test Queue", "Caster Cull Worker");
    JobFence fence;
    ScheduleShadowCasterListCull(cull, &queue, fence);
    // The workers write indices and out, so neither may be read before this sync.
    SyncFence(fence);
    std::vector<bool> kept(boxes.size(), false);
    for (int32_t i = 0; i < out.count; ++i)
    {
        // Strictly rising indices also rule out a box listed twice.
        ASSERT_TRUE(i == 0 || out.indices[i] > out.indices[i - 1]) << "kept in order";
        kept[size_t(out.indices[i])] = true;
    }

    // Receivers sampled in the frustum cut at the shadow distance.
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), depth(0.0f, 1.0f);
    Vector3f corners[8];
    GetFrustumPoints(info.clipToWorld, corners);
    int32_t shadowing = 0;
    for (int sample = 0; sample < 3000; ++sample)
    {
        const float d = kNear + (40.0f - kNear) * depth(random);
        // Half of the 60 degree field of view, with the 1.5 aspect applied to x below. At depth 10
        // the half height is 5.77 and the half width 8.66, so every sampled receiver is inside the
        // view.
        const float halfHeight = d * std::tan(30.0f * 3.14159265f / 180.0f);
        const Vector3f receiver = position + Vector3f(unit(random) * halfHeight * 1.5f, unit(random) * halfHeight, d);
        for (size_t b = 0; b < boxes.size(); ++b)
        {
            if (RayTowardLightHitsBox(receiver, -lightForward, boxes[b]))
            {
                // Counts pairs of receiver and box, so one large box may add many. The check below
                // only makes sure that the expectation above wasn't passed by never being reached.
                ++shadowing;
                EXPECT_TRUE(kept[b]) << "box " << b << " shadows a visible receiver but was culled";
            }
        }
    }
    EXPECT_GT(shadowing, 100) << "the oracle must exercise the volume";
    for (size_t k = 0; k < std::size(outside); ++k)
        EXPECT_FALSE(kept[boxes.size() - std::size(outside) + k]) << k;
    EXPECT_LT(out.count, int32_t(boxes.size()));
}

TEST(ShadowCasterCulling, InlineAndJobCullsAgree)
{
    const Vector3f position(0, 0, 0);
    const CameraShadowCullInfo info = MakeInfo(MakeView(position), position, 30.0f);
    SceneCullingParameters parameters;
    SetupLightCasterCull(kLightPoint, Vector3f(0, 0, 10), Vector3f::zAxis, info, parameters);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spread(-60.0f, 60.0f);
    std::vector<AABB> boxes(20000);
    for (AABB& box : boxes)
        box = AABB{Vector3f(spread(random), spread(random), spread(random)), Vector3f(0.5f, 0.5f, 0.5f)};
    // The same cull for both ways of running it: a null queue does the work inside the schedule
    // call, and a real one leaves it to the workers until the sync.
    auto run = [&](JobQueue* queue) {
        std::vector<int32_t> indices(boxes.size());
        IndexList out{indices.data(), 0, int32_t(indices.size())};
        ShadowCasterListCull cull;
        cull.parameters = &parameters;
        cull.bounds = boxes.data();
        cull.count = int32_t(boxes.size());
        cull.out = &out;
        JobFence fence;
        ScheduleShadowCasterListCull(cull, queue, fence);
        SyncFence(fence);
        // Cuts off the unused tail, so that comparing the vectors covers the kept count, the
        // indices and their order.
        indices.resize(size_t(out.count));
        return indices;
    };
    JobQueue queue(3, "Caster Cull Test Queue", "Caster Cull Worker");
    const std::vector<int32_t> inline_ = run(nullptr);
    EXPECT_EQ(run(&queue), inline_);
    // Equal lists would prove little if both were empty or held every box, so the inline result
    // must lie strictly between.
    EXPECT_GT(inline_.size(), 0u);
    EXPECT_LT(inline_.size(), boxes.size());
}

TEST(ShadowCasterCulling, StableFitCascadeMasksKeepOnlyTheCascadesACasterTouches)
{
    const Vector3f position(0, 0, 0);
    const CameraShadowCullInfo info = MakeInfo(MakeView(position), position, 100.0f);
    // Light straight down: its X and Y axes span the ground plane.
    const Vector3f lightX(1, 0, 0), lightY(0, 0, 1), lightForward(0, -1, 0);
    CascadeSlice slices[4];
    const float splits[5] = {kNear, 10.0f, 25.0f, 50.0f, 100.0f};
    for (int c = 0; c < 4; ++c)
    {
        slices[c].enabled = true;
        slices[c].splitNear = splits[c];
        slices[c].splitFar = splits[c + 1];
        // Each sphere spans its split range plus 1 at both ends, so neighbours overlap by 2 around
        // a split: cascade 1 covers z 9 to 26, cascade 2 covers 24 to 51 and cascade 3 covers 49
        // to 101.
        slices[c].sphereCentre = Vector3f(0, 0, (splits[c] + splits[c + 1]) * 0.5f);
        slices[c].sphereRadius = (splits[c + 1] - splits[c]) * 0.5f + 1.0f;
    }
    const AABB boxes[] = {
        {Vector3f(0, 0, 90), Vector3f(0.1f, 0.1f, 0.1f)},  // the last cascade only
        {Vector3f(0, 0, 3), Vector3f(0.1f, 0.1f, 0.1f)},   // the first only
        {Vector3f(0, 0, 25), Vector3f(0.1f, 0.1f, 0.1f)},  // on the split of cascades 1 and 2
        {Vector3f(400, 0, 60), Vector3f(0.1f, 0.1f, 0.1f)},  // beside every circle
    };
    // Bit c stands for cascade c. The box at z 90 is only in 49 to 101, giving 1 << 3 = 8; the one
    // at 25 is in both 9 to 26 and 24 to 51, giving 2 + 4 = 6.
    const int32_t expected[] = {8, 1, 6, 0};
    ShadowCasterRecord casters[4];
    for (int i = 0; i < 4; ++i)
        casters[i].worldBounds = &boxes[i];
    ComputeMasks(casters, 4, slices, 4, 1, lightX, lightY, lightForward, info);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(casters[i].cascadeMask, expected[i]) << i;

    // A disabled cascade is never cleared or tested.
    slices[3].enabled = false;
    // The starting mask lacks bit 3, so finding it set afterwards shows that the mask is written
    // anew, with the bit of a disabled cascade left on, and not merely narrowed from its old
    // value.
    casters[0].cascadeMask = 1;
    ComputeMasks(casters, 1, slices, 4, 1, lightX, lightY, lightForward, info);
    EXPECT_EQ(casters[0].cascadeMask & 8, 8);
}

// With a single close fit cascade the masks aren't touched: the caster keeps its 1 although its
// box is 500 units to the side. The slice needs no splits or sphere for this.
TEST(ShadowCasterCulling, OneCloseFitCascadeLeavesTheMasks)
{
    const Vector3f position(0, 0, 0);
    const CameraShadowCullInfo info = MakeInfo(MakeView(position), position, 100.0f, 0);
    CascadeSlice slice;
    slice.enabled = true;
    const AABB far{Vector3f(500, 0, 0), Vector3f(1, 1, 1)};
    ShadowCasterRecord caster;
    caster.worldBounds = &far;
    caster.cascadeMask = 1;
    ComputeMasks(&caster, 1, &slice, 1, 0, Vector3f::xAxis, Vector3f::zAxis, -Vector3f::yAxis, info);
    EXPECT_EQ(caster.cascadeMask, 1);
}

// Culls inline and returns the kept indices in order. A null reach tests against the light's
// volume alone. With a null queue the cull is finished when the schedule call returns, so
// out.count is read without a sync.
std::vector<int32_t> CullWithReach(const SceneCullingParameters& parameters, const std::vector<AABB>& boxes,
                                   const LocalLightReach* reach)
{
    std::vector<int32_t> indices(boxes.size());
    IndexList out{indices.data(), 0, int32_t(indices.size())};
    ShadowCasterListCull cull;
    cull.parameters = &parameters;
    cull.bounds = boxes.data();
    cull.reach = reach;
    cull.count = int32_t(boxes.size());
    cull.out = &out;
    JobFence fence;
    ScheduleShadowCasterListCull(cull, nullptr, fence);
    indices.resize(size_t(out.count));
    return indices;
}

TEST(ShadowCasterCulling, LocalLightsKeepOnlyCastersWithinTheirReach)
{
    const Vector3f position(0, 0, 0);
    const CameraShadowCullInfo info = MakeInfo(MakeView(position), position, 50.0f);
    const Vector3f light(0, 0, 20);
    SceneCullingParameters parameters;
    SetupLightCasterCull(kLightPoint, light, Vector3f::zAxis, info, parameters);
    // Both boxes lie in the view; only the first is within the light's range of 5.
    const std::vector<AABB> boxes = {{Vector3f(0, 0, 23), Vector3f(0.5f, 0.5f, 0.5f)},
                                     {Vector3f(0, 0, 40), Vector3f(0.5f, 0.5f, 0.5f)},
                                     {Vector3f(0, 3, 17), Vector3f(0.5f, 0.5f, 0.5f)}};
    // All three pass without a reach, so whatever is missing in the later results was dropped by
    // the reach test.
    EXPECT_EQ(CullWithReach(parameters, boxes, nullptr), (std::vector<int32_t>{0, 1, 2}));
    LocalLightReach point;
    SetupLocalLightReach(kLightPoint, 5.0f, 1.0f, light, Matrix4x4f::identity, point);
    // Distances from the light at z 20 are 3 for box 0, 20 for box 1 and sqrt(9 + 9) = 4.24 for
    // box 2, so a range of 5 drops box 1 alone.
    EXPECT_EQ(CullWithReach(parameters, boxes, &point), (std::vector<int32_t>{0, 2}));

    // A spot at the light looking along +z with a 90 degree cone and range 30: the box behind it
    // is outside.
    Matrix4x4f worldToLocal;
    // Moves the light to the origin of its local space: the boxes' local z becomes 3, 20 and -3.
    // The first two are on the axis within the range of 30, and the third is behind the tip.
    worldToLocal.SetTranslate(-light);
    LocalLightReach spot;
    SetupLocalLightReach(kLightSpot, 30.0f, 1.0f, light, worldToLocal, spot);
    EXPECT_EQ(CullWithReach(parameters, boxes, &spot), (std::vector<int32_t>{0, 1}));
    LocalLightReach none;
    // A directional light has no range to test against, which the type -1 records.
    SetupLocalLightReach(kLightDirectional, 5.0f, 1.0f, light, worldToLocal, none);
    EXPECT_EQ(none.lightType, -1);
}
} // namespace
