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
} // namespace
} // namespace physicskit
