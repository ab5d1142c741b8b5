// The scene's queries: touches handed over in batches of the callback's buffer, the closest block
// with the filter's answers, query-only shapes and actor kinds by the query flags, a ray that is
// not valid refused; overlaps against each shape kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Host/PhysicsKit/Cooking.h"
#include "Host/PhysicsKit/KitTestSupport.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
namespace
{
template <class Hit>
class Collected final : public HitCallback<Hit>
{
public:
    explicit Collected(uint32_t capacity) : HitCallback<Hit>(nullptr, capacity), buffer(capacity)
    {
        this->touches = buffer.data();
    }
    bool processTouches(const Hit* hits, uint32_t count) override
    {
        batches.push_back(count);
        all.insert(all.end(), hits, hits + count);
        return true;
    }
    std::vector<Hit> buffer, all;
    std::vector<uint32_t> batches;
};

// Refuses shapes whose query word 0 is 7; drops hits nearer than 3.
class Picky final : public QueryFilterCallback
{
public:
    QueryHitType preFilter(const FilterData&, const Shape& shape, const RigidActor&) override
    {
        return shape.getQueryFilterData().word0 == 7 ? kQueryHitNone : kQueryHitBlock;
    }
    QueryHitType postFilter(const FilterData&, const SceneRaycastHit& hit) override
    {
        return hit.distance < 3.0f ? kQueryHitNone : kQueryHitBlock;
    }
};

using SceneQueryTest = KitSceneTest;

TEST_F(SceneQueryTest, TouchesComeInBatchesOfTheBufferAndTheClosestBlockFollowsTheFilter)
{
    for (int index = 0; index < 10; ++index)
        AddStaticBox(At(0, 0, 2.0f * float(index) + 2.0f), {0.5f, 0.5f, 0.5f});
    Collected<SceneRaycastHit> touches(4);
    ASSERT_TRUE(m_Scene->raycast({0, 0, 0}, {0, 0, 1}, 1e30f, touches));
    EXPECT_EQ(touches.batches, (std::vector<uint32_t>{4, 4, 2}));
    EXPECT_EQ(touches.all.size(), 10u);

    Collected<SceneRaycastHit> closest(0);
    ASSERT_TRUE(m_Scene->raycast({0, 0, 0}, {0, 0, 1}, 100.0f, closest));
    ASSERT_TRUE(closest.hasBlock);
    EXPECT_FLOAT_EQ(closest.block.distance, 1.5f);

    // The first box refused before its test, the second's hit (2 + 1.5 = 3.5 > 3) kept.
    Shape* first = nullptr;
    m_Scene->raycast({0, 0, 0}, {0, 0, 1}, 100.0f, closest);
    first = closest.block.shape;
    first->setQueryFilterData({7, 0, 0, 0});
    Picky picky;
    QueryFilterData data;
    data.flags = kQueryStatic | kQueryPrefilter | kQueryPostfilter;
    ASSERT_TRUE(m_Scene->raycast({0, 0, 0}, {0, 0, 1}, 100.0f, closest, data, &picky));
    EXPECT_FLOAT_EQ(closest.block.distance, 3.5f);
    data.flags = kQueryDynamic;
    EXPECT_FALSE(m_Scene->raycast({0, 0, 0}, {0, 0, 1}, 100.0f, closest, data)) << "static boxes only";

    EXPECT_FALSE(m_Scene->raycast({0, 0, 0}, {0, 0, 2}, 100.0f, closest));
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u) << "a direction not of unit length";
}

TEST_F(SceneQueryTest, AnOverlapFindsTheShapesItTouchesOfEachKind)
{
    AddStaticBox(At(2.4f, 0, 0), {0.5f, 0.5f, 0.5f});                    // face at 1.9
    RigidDynamic* ball = AddDynamic(At(0, 2.9f, 0), SphereGeometry{1.0f}); // surface at 1.9
    ball->setActorFlag(kActorDisableGravity, true);
    RigidDynamic* pill = AddDynamic(At(0, 0, 3.0f), CapsuleGeometry{0.5f, 1.0f});
    pill->setActorFlag(kActorDisableGravity, true);                       // surface at 2.5
    AddStaticBox(At(0, 0, -10), {0.5f, 0.5f, 0.5f}, kSceneQueryShape);    // query-only, far
    struct Case
    {
        Geometry geometry;
        Transform pose;
        size_t found;
    };
    const Case cases[] = {
        {SphereGeometry{2.0f}, At(0, 0, 0), 2},
        {SphereGeometry{2.6f}, At(0, 0, 0), 3},
        {SphereGeometry{1.8f}, At(0, 0, 0), 0},
        {BoxGeometry{{2.0f, 2.0f, 2.0f}}, At(0, 0, 0), 2},
        {BoxGeometry{{1.0f, 1.0f, 1.0f}}, At(0, 0, -10), 1},
    };
    for (const Case& c : cases)
    {
        Collected<SceneOverlapHit> hits(8);
        m_Scene->overlap(c.geometry, c.pose, hits);
        EXPECT_EQ(hits.all.size(), c.found);
    }
}
// The kit's bytes in memory, written and read back in order.
class ByteStream final : public OutputStream, public InputStream
{
public:
    uint32_t write(const void* source, uint32_t count) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(source), static_cast<const uint8_t*>(source) + count);
        return count;
    }
    uint32_t read(void* destination, uint32_t count) override
    {
        count = std::min<uint32_t>(count, uint32_t(bytes.size() - position));
        std::copy(bytes.begin() + position, bytes.begin() + position + count, static_cast<uint8_t*>(destination));
        position += count;
        return count;
    }
    std::vector<uint8_t> bytes;
    size_t position = 0;
};

// A square bowl: a floor of two triangles at y 0 from -2 to 2 and four walls 2 high leaning
// out, cooked; a degenerate first triangle so the remap is seen.
TriangleMesh* CookBowl(Physics& physics)
{
    const Vec3 points[] = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2},
                           {-3, 2, -3}, {3, 2, -3}, {3, 2, 3}, {-3, 2, 3}};
    const uint16_t triangles[] = {0, 0, 1, 0, 2, 1, 0, 3, 2, 0, 1, 5, 0, 5, 4, 1, 2, 6,
                                  1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7};
    TriangleMeshDesc desc;
    desc.points = {8, sizeof(Vec3), points};
    desc.triangles = {11, 3 * sizeof(uint16_t), triangles};
    desc.flags = kMesh16BitIndices;
    Cooking cooking(*GetFoundation(), CookingParams(TolerancesScale()));
    ByteStream stream;
    EXPECT_TRUE(cooking.cookTriangleMesh(desc, stream));
    return physics.createTriangleMesh(stream);
}

TEST_F(SceneQueryTest, AScaledMeshIsMetAtItsTriangleAndABallRolledInStaysInIt)
{
    TriangleMesh* bowl = CookBowl(*m_Physics);
    ASSERT_NE(bowl, nullptr);
    RigidStatic* actor = m_Physics->createRigidStatic(At(0, 0, 0));
    ASSERT_NE(actor->createShape(TriangleMeshGeometry{bowl, {2, 1, 2}}, *m_Material), nullptr);
    m_Scene->addActor(*actor);

    Collected<SceneRaycastHit> closest(0);
    ASSERT_TRUE(m_Scene->raycast({1, 5, 1}, {0, -1, 0}, 100.0f, closest));
    EXPECT_FLOAT_EQ(closest.block.distance, 5.0f);
    EXPECT_NEAR(closest.block.normal.y, 1.0f, 1e-5f);
    const uint32_t cooked = closest.block.faceIndex;
    ASSERT_LT(cooked, bowl->getNbTriangles());
    EXPECT_TRUE(bowl->getTrianglesRemap()[cooked] == 1 || bowl->getTrianglesRemap()[cooked] == 2)
        << "a floor triangle of the source, the degenerate 0 dropped";
    // The scale 2 puts the floor's edge at x 4 and the wall beyond it.
    ASSERT_TRUE(m_Scene->raycast({0, 1, 0}, {1, 0, 0}, 100.0f, closest));
    EXPECT_NEAR(closest.block.distance, 5.0f, 1e-4f);
    EXPECT_FALSE(m_Scene->raycast({0, 1, 0}, {1, 0, 0}, 4.9f, closest));

    Collected<SceneOverlapHit> onTheFloor(4), above(4);
    m_Scene->overlap(SphereGeometry{0.5f}, At(0, 0.4f, 0), onTheFloor);
    EXPECT_EQ(onTheFloor.all.size(), 1u);
    m_Scene->overlap(SphereGeometry{0.5f}, At(0, 1.0f, 0), above);
    EXPECT_TRUE(above.all.empty());

    RigidDynamic* ball = AddDynamic(At(-3, 1, 0), SphereGeometry{0.3f});
    ball->setLinearVelocity({6, 0, 0});
    Step(250);
    const Vec3 p = ball->getGlobalPose().p;
    EXPECT_GT(p.y, -0.1f) << "it never falls through the floor";
    EXPECT_LT(std::fabs(p.x), 4.0f);
    EXPECT_LT(std::fabs(p.z), 4.0f);
}

// The hull of the points, cooked.
ConvexMesh* CookHull(Physics& physics, const std::vector<Vec3>& points)
{
    ConvexMeshDesc desc;
    desc.points = {uint32_t(points.size()), sizeof(Vec3), points.data()};
    Cooking cooking(*GetFoundation(), CookingParams(TolerancesScale()));
    ByteStream stream;
    EXPECT_TRUE(cooking.cookConvexMesh(desc, stream));
    return physics.createConvexMesh(stream);
}

// A box from (0, 0, 0) to (2, 1, 1) as eight hull points, with its centre off the origin.
std::vector<Vec3> OffCentreBoxPoints()
{
    std::vector<Vec3> points;
    for (int corner = 0; corner < 8; ++corner)
        points.push_back({(corner & 1) ? 2.0f : 0.0f, (corner & 2) ? 1.0f : 0.0f, (corner & 4) ? 1.0f : 0.0f});
    return points;
}

TEST_F(SceneQueryTest, AConvexMeshIsMetAtItsFacesAndWeighsByItsScaledVolume)
{
    ConvexMesh* hull = CookHull(*m_Physics, OffCentreBoxPoints());
    ASSERT_NE(hull, nullptr);
    struct Case
    {
        Vec3 scale;
        Vec3 origin, direction;
        bool met;
        float distance;
        Vec3 normal;
        float volume;
        Vec3 centroid;
    };
    const Case cases[] = {
        {{1, 1, 1}, {1, 5, 0.5f}, {0, -1, 0}, true, 4.0f, {0, 1, 0}, 2.0f, {1, 0.5f, 0.5f}},
        {{1, 1, 1}, {-3, 0.5f, 0.5f}, {1, 0, 0}, true, 3.0f, {-1, 0, 0}, 2.0f, {1, 0.5f, 0.5f}},
        {{1, 1, 1}, {1, 0.5f, 0.5f}, {0, 0, 1}, true, 0.0f, {0, 0, -1}, 2.0f, {1, 0.5f, 0.5f}},
        {{1, 1, 1}, {3, 5, 0.5f}, {0, -1, 0}, false, 0.0f, {}, 2.0f, {1, 0.5f, 0.5f}},
        // Scaled 2 along x: the far face at 4, the volume and centre doubled along x.
        {{2, 1, 1}, {6, 0.5f, 0.5f}, {-1, 0, 0}, true, 2.0f, {1, 0, 0}, 4.0f, {2, 0.5f, 0.5f}},
        // Mirrored along x: the box lies from -2 to 0, its faces still facing out.
        {{-1, 1, 1}, {-5, 0.5f, 0.5f}, {1, 0, 0}, true, 3.0f, {-1, 0, 0}, 2.0f, {-1, 0.5f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        const ConvexMeshGeometry geometry{hull, c.scale};
        RaycastHit hit;
        ASSERT_EQ(raycast(c.origin, c.direction, geometry, At(0, 0, 0), 100.0f, hit), c.met) << c.origin.x;
        EXPECT_NEAR(computeVolume(geometry), c.volume, 1e-4f);
        const Vec3 centroid = computeCentroid(geometry);
        EXPECT_NEAR(centroid.x, c.centroid.x, 1e-4f);
        EXPECT_NEAR(centroid.y, c.centroid.y, 1e-4f);
        if (!c.met)
            continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.origin.x;
        EXPECT_NEAR(hit.normal.x, c.normal.x, 1e-4f);
        EXPECT_NEAR(hit.normal.y, c.normal.y, 1e-4f);
        EXPECT_NEAR(hit.normal.z, c.normal.z, 1e-4f);
    }
    const Bounds3 bounds = computeWorldBounds(ConvexMeshGeometry{hull, {2, 1, 1}}, At(1, 0, 0));
    EXPECT_FLOAT_EQ(bounds.minimum.x, 1.0f);
    EXPECT_FLOAT_EQ(bounds.maximum.x, 5.0f);
    // A sphere beside the hull's face touches it; one a little further off does not.
    EXPECT_TRUE(overlap(SphereGeometry{0.5f}, At(2.45f, 0.5f, 0.5f), ConvexMeshGeometry{hull, {1, 1, 1}}, At(0, 0, 0)));
    EXPECT_FALSE(
        overlap(SphereGeometry{0.5f}, At(2.55f, 0.5f, 0.5f), ConvexMeshGeometry{hull, {1, 1, 1}}, At(0, 0, 0)));

    // A body of the hull alone has its mass centred at the hull's centre, not at its origin.
    RigidDynamic* body = AddDynamic(At(0, 10, 0), ConvexMeshGeometry{hull, {1, 1, 1}});
    EXPECT_NEAR(body->getCMassLocalPose().p.x, 1.0f, 1e-4f);
    EXPECT_NEAR(body->getCMassLocalPose().p.y, 0.5f, 1e-4f);
}

TEST_F(SceneQueryTest, AConvexWheelRollsDownASlope)
{
    // A sixteen-sided prism about z, radius 0.5 and width 0.4.
    std::vector<Vec3> wheel;
    for (int side = 0; side < 16; ++side)
    {
        const float angle = float(side) * 2.0f * float(M_PI) / 16.0f;
        for (const float z : {-0.2f, 0.2f})
            wheel.push_back({0.5f * std::cos(angle), 0.5f * std::sin(angle), z});
    }
    ConvexMesh* hull = CookHull(*m_Physics, wheel);
    ASSERT_NE(hull, nullptr);
    // A slope of 15 degrees falling towards +x.
    const float tilt = 15.0f * float(M_PI) / 180.0f;
    const Quat slope{0, 0, -std::sin(tilt / 2), std::cos(tilt / 2)};
    AddStaticBox({{0, 0, 0}, slope}, {20, 0.5f, 5});
    // The axle's height over the slope's plane (the plane through the origin; its top 0.5 above).
    const auto aboveSlope = [tilt](const Vec3& p) { return std::sin(tilt) * p.x + std::cos(tilt) * p.y; };
    const float lift = 1.02f / std::cos(tilt);
    RigidDynamic* rolling = AddDynamic({{-10 * std::cos(tilt), 10 * std::sin(tilt) + lift, 0}, {}},
                                       ConvexMeshGeometry{hull, {1, 1, 1}});
    Step(100);
    const Vec3 moved = rolling->getGlobalPose().p;
    EXPECT_GT(moved.x, -10 * std::cos(tilt) + 1.0f) << "down the slope";
    EXPECT_LT(rolling->getAngularVelocity().z, -1.0f) << "turning about its axle, clockwise seen from +z";
    EXPECT_GT(aboveSlope(moved), 0.95f) << "on the slope, not through it";
    EXPECT_LT(aboveSlope(moved), 1.1f) << "rolling on it, not bouncing off";
}

// A 3 × 3 height field, flat at 0 but for a peak of 100 at its centre sample; each sample's
// first material byte as given.
HeightField* MakePeak(Physics& physics, uint8_t materialIndex0 = kHeightFieldTessellationFlag)
{
    std::vector<HeightFieldSample> samples(9);
    for (HeightFieldSample& sample : samples)
        sample.materialIndex0 = materialIndex0;
    samples[4].height = 100;
    HeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 3;
    desc.samples = {9, sizeof(HeightFieldSample), samples.data()};
    return physics.createHeightField(desc);
}

TEST_F(SceneQueryTest, AHeightFieldIsMetAtItsInterpolatedHeightAndCarriesABall)
{
    HeightField* field = MakePeak(*m_Physics);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getHeight(1, 1), 100);
    // Rows 2 apart along x, columns 1 apart along z, a height unit 0.01; placed at (10, 0, 0).
    const HeightFieldGeometry geometry{field, 0.01f, 2.0f, 1.0f};
    RigidStatic* ground = m_Physics->createRigidStatic(At(10, 0, 0));
    ASSERT_NE(ground->createShape(geometry, *m_Material), nullptr);
    m_Scene->addActor(*ground);
    struct Case
    {
        float x, z;
        float height;
    };
    // The peak sample, the middles of two edges from it, the flat half of a cell beside it (the
    // flagged cells split from (r, c) to (r + 1, c + 1)), the other half of a cell by the peak.
    const Case cases[] = {{12, 1, 1.0f}, {12, 0.5f, 0.5f}, {11, 1, 0.5f}, {10.4f, 1.7f, 0.0f}, {10.5f, 0.2f, 0.2f}};
    for (const Case& c : cases)
    {
        Collected<SceneRaycastHit> closest(0);
        ASSERT_TRUE(m_Scene->raycast({c.x, 5, c.z}, {0, -1, 0}, 100.0f, closest)) << c.x << ", " << c.z;
        EXPECT_NEAR(closest.block.position.y, c.height, 1e-4f) << c.x << ", " << c.z;
        EXPECT_GT(closest.block.normal.y, 0.0f);
    }
    Collected<SceneRaycastHit> missed(0);
    EXPECT_FALSE(m_Scene->raycast({9.5f, 5, 1}, {0, -1, 0}, 100.0f, missed)) << "beside the field";
    const Bounds3 bounds = computeWorldBounds(geometry, At(10, 0, 0));
    EXPECT_NEAR(bounds.minimum.x, 10.0f, 1e-4f);
    EXPECT_NEAR(bounds.maximum.x, 14.0f, 1e-4f);
    EXPECT_NEAR(bounds.maximum.y, 1.0f, 1e-4f);
    EXPECT_TRUE(overlap(SphereGeometry{0.3f}, At(12, 1.2f, 1), geometry, At(10, 0, 0)));
    EXPECT_FALSE(overlap(SphereGeometry{0.3f}, At(12, 1.4f, 1), geometry, At(10, 0, 0)));

    // A ball dropped on the flat half comes to rest on it.
    RigidDynamic* ball = AddDynamic(At(10.4f, 1, 1.7f), SphereGeometry{0.1f});
    Step(100);
    EXPECT_NEAR(ball->getGlobalPose().p.y, 0.1f, 0.02f);
}

TEST_F(SceneQueryTest, AHeightFieldWithoutTheTessellationFlagSplitsItsCellsTheOtherWay)
{
    const struct
    {
        uint8_t materialIndex0;
        bool tessellated;
        float heightNearTheCorner; // at row 0.25, column 0.2 of the cell whose far corner is the peak
    } cases[] = {{kHeightFieldTessellationFlag, true, 0.2f}, {0, false, 0.0f}, {0x7F, false, 0.0f}};
    for (const auto& c : cases)
    {
        HeightField* field = MakePeak(*m_Physics, c.materialIndex0);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->isTessellatedFromFirstCorner(), c.tessellated);
        RigidStatic* ground = m_Physics->createRigidStatic(At(0, 0, 0));
        ASSERT_NE(ground->createShape(HeightFieldGeometry{field, 0.01f, 2.0f, 1.0f}, *m_Material), nullptr);
        m_Scene->addActor(*ground);
        Collected<SceneRaycastHit> closest(0);
        ASSERT_TRUE(m_Scene->raycast({0.5f, 5, 0.2f}, {0, -1, 0}, 100.0f, closest));
        EXPECT_NEAR(closest.block.position.y, c.heightNearTheCorner, 1e-4f) << int(c.materialIndex0);
        ground->release();
        field->release();
    }
}

TEST_F(SceneQueryTest, AHeightFieldDescriptionIsRefusedWithOneReportWhenItCannotHoldItsSamples)
{
    std::vector<HeightFieldSample> samples(9);
    struct Case
    {
        uint32_t rows, columns, stride, format;
        bool withSamples;
    };
    const Case cases[] = {
        {1, 9, 4, kHeightFieldS16TM, true},       {3, 3, 2, kHeightFieldS16TM, true},
        {3, 3, 4, 2, true},                      {3, 3, 4, kHeightFieldS16TM, false},
        {65536, 65536, 4, kHeightFieldS16TM, true},
    };
    for (const Case& c : cases)
    {
        m_Errors.reports.clear();
        HeightFieldDesc desc;
        desc.nbRows = c.rows;
        desc.nbColumns = c.columns;
        desc.format = c.format;
        desc.samples = {c.rows * c.columns, c.stride, c.withSamples ? samples.data() : nullptr};
        EXPECT_EQ(m_Physics->createHeightField(desc), nullptr) << c.rows << " × " << c.columns;
        EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u);
    }
    EXPECT_EQ(m_Physics->getNbCookedMeshes(), 0u);
}

TEST_F(SceneQueryTest, AHeightFieldDescriptionIsRefusedWhenItsSamplesAreFewerThanItsGrid)
{
    std::vector<HeightFieldSample> samples(4);
    HeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 3;
    desc.samples = {4, sizeof(HeightFieldSample), samples.data()};
    EXPECT_EQ(m_Physics->createHeightField(desc), nullptr);
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u);
    EXPECT_EQ(m_Physics->getNbCookedMeshes(), 0u);
}
} // namespace
} // namespace physicskit
