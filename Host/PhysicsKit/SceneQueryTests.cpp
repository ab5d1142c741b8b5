// The scene's queries: touches handed over in batches of the callback's buffer, the closest block
// with the filter's answers, query-only shapes and actor kinds by the query flags, a ray that is
// not valid refused; overlaps against each shape kind.
#include <gtest/gtest.h>

#include <vector>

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
} // namespace
} // namespace physicskit
