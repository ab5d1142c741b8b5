/*
 * Checks the renderer box query on real objects: both ways it can give false, then a moved, turned
 * and stretched mesh renderer. The fixture's environment registers the mesh and renderer classes
 * that the tests create by name. The success test follows the dirty flag too, since the query is
 * what brings the transform information up to date.
 */
#include "Runtime/Renderers/RendererAABB.h"

#include <gtest/gtest.h>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterRendererAABBTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
}

void ExpectBoxNear(const AABB& actual, const AABB& expected)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(actual.m_Center[axis], expected.m_Center[axis], 1e-4f) << axis;
        EXPECT_NEAR(actual.m_Extent[axis], expected.m_Extent[axis], 1e-4f) << axis;
    }
}

struct RendererAABBTest : ::testing::Test
{
    // This body runs before the environment member is destroyed, so the objects go while their
    // classes are still registered.
    ~RendererAABBTest() override { DestroyAllLiveObjects(); }

    ObjectModelEnvironment environment{&RegisterRendererAABBTestClasses};
};
} // namespace

TEST_F(RendererAABBTest, WithoutARendererOrItsBoundsTheBoxIsZeroAndTheAnswerFalse)
{
    Kolvi::GameObject& bare = CreateGameObject("Bare", {"Transform"});
    // Starting from a filled box shows that the failing call writes zero and does not just leave
    // the output alone.
    AABB out{Vector3f(1, 2, 3), Vector3f(4, 5, 6)};
    EXPECT_FALSE(CalculateRendererAABB(bare, out));
    EXPECT_EQ(out, AABB::zero);

    // This object has a renderer but no mesh, so the call gets past the component test and stops
    // at the zero extent.
    Kolvi::GameObject& empty = CreateGameObject("Empty", {"Transform", "MeshRenderer"});
    out = AABB{Vector3f(1, 2, 3), Vector3f(4, 5, 6)};
    EXPECT_FALSE(CalculateRendererAABB(empty, out));
    EXPECT_EQ(out, AABB::zero);
}

TEST_F(RendererAABBTest, GivesTheRenderersBoundsInTheObjectsSpaceAfterTheTransformMoves)
{
    Kolvi::GameObject& ship = CreateGameObject("Ship", {"Transform", "MeshRenderer"});
    Transform& transform = *ship.QueryTransform();
    transform.SetPosition(Vector3f(5, 0, -2));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    transform.SetLocalScale(Vector3f(2, 1, 1));

    Mesh* hull = CreateObject<Mesh>(kMemBaseObject);
    // The corners span (-1, 0, 0) to (1, 2, 4), which makes the centre (0, 1, 2) and the extent
    // (1, 1, 2).
    const Vector3f positions[] = {{-1, 0, 0}, {1, 2, 0}, {0, 0, 4}};
    hull->SetVertices(positions, 3);
    hull->RecalculateBounds();
    auto& renderer = *static_cast<MeshRenderer*>(ship.QueryComponentExact(MeshRenderer::kClassID));
    renderer.SetSharedMesh(hull->GetInstanceID());
    ASSERT_TRUE(renderer.IsTransformInfoOutOfDate());

    AABB out;
    ASSERT_TRUE(CalculateRendererAABB(ship, out));
    EXPECT_FALSE(renderer.IsTransformInfoOutOfDate());
    // Object space undoes the rotation and scale, so the mesh's own box must return. Boxing in
    // world space first and then going back would give a larger one.
    ExpectBoxNear(out, hull->GetLocalAABB());
    AABB world;
    TransformAABB(hull->GetLocalAABB(), transform.GetLocalToWorldMatrix(), world);
    ExpectBoxNear(renderer.GetTransformInfo().worldAABB, world);

    // A move marks the renderer; its world matrix follows before the box is taken.
    transform.SetPosition(Vector3f(-30, 8, 1));
    EXPECT_TRUE(renderer.IsTransformInfoOutOfDate());
    ASSERT_TRUE(CalculateRendererAABB(ship, out));
    ExpectBoxNear(out, hull->GetLocalAABB());
    EXPECT_EQ(renderer.GetTransformInfo().worldMatrix, transform.GetLocalToWorldMatrix());
}
