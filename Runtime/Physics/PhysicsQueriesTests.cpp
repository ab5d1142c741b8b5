// The main scene's queries on a hand-built scene: the closest hit past a box a ray starts in,
// triggers by interaction and setting, bodies with collisions off, sphere face indices, the
// endless distance, rays that are not finite; every hit in batches without allocating; the
// colliders a sphere touches; the particles' batched segments; the hit's game object.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Host/PhysicsKit/CollisionMesh.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/KitAllocator.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Host/PhysicsKit/CollisionMesh.h"
#include "Host/PhysicsKit/Physics.h"

namespace
{
constexpr uint32_t kEveryLayer = 0xFFFFFFFFu;

// Each test lays its colliders out in lanes several units apart, so a ray or segment cast along
// one lane cannot meet the shapes of another.
class PhysicsQueriesTest : public PhysicsComponentTest
{
protected:
    // Places a component by moving its object's transform. Unless a test sets a size, the box is
    // one unit wide, so its near face lies half a unit before the given position: a box at z 10 is
    // met at z 9.5.
    template <class T>
    T& MakeAt(const char* name, const Vector3f& position)
    {
        T& collider = Make<T>(name);
        TransformOf(collider).SetPosition(position);
        return collider;
    }
    // The cast is unchecked. It holds only while the installed IRaycast is the PhysicsRaycast of
    // this module.
    PhysicsRaycast& Raycasts() { return *static_cast<PhysicsRaycast*>(GetIRaycast()); }
};

TEST_F(PhysicsQueriesTest, TheClosestHitFollowsTheFilterOfEachCase)
{
    // This box spans z 4 to 6 and the first case's ray starts at its centre. That ray must pass it
    // and meet the next box's face at 9.5, which is 4.5 from the origin.
    BoxCollider& inside = MakeAt<BoxCollider>("Inside", Vector3f(0, 0, 5));
    inside.SetSize(Vector3f(2, 2, 2));
    BoxCollider& behind = MakeAt<BoxCollider>("Behind", Vector3f(0, 0, 10));
    BoxCollider& trigger = MakeAt<BoxCollider>("Trigger", Vector3f(10, 0, 5));
    trigger.SetIsTrigger(true);
    BoxCollider& past = MakeAt<BoxCollider>("PastTrigger", Vector3f(10, 0, 9));
    // The collider here is an ordinary solid box. Only its body has collisions switched off, so a
    // ray that passes it proves the filter looks at the body too.
    Kolvi::GameObject& ghost = CreateGameObject("Ghost", {"Transform", "BoxCollider", "Rigidbody"});
    ghost.QueryComponent<Rigidbody>()->SetIsKinematic(true);
    ghost.QueryComponent<Rigidbody>()->SetDetectCollisions(false);
    TransformOf(*ghost.QueryComponent<BoxCollider>()).SetPosition(Vector3f(20, 0, 5));
    BoxCollider& pastGhost = MakeAt<BoxCollider>("PastGhost", Vector3f(20, 0, 9));
    SphereCollider& ball = MakeAt<SphereCollider>("Ball", Vector3f(30, 0, 5));

    struct Case
    {
        const char* what;
        Vector3f origin;
        int32_t interaction;
        bool settingHitsTriggers;
        float maxDistance;
        const Collider* expected;
        float distance;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Expected distances are the centre's z less half a unit, measured from the origin: 5 - 0.5 =
    // 4.5 for the near shapes and 9 - 0.5 = 8.5 for those behind. In the rows for interactions 1
    // and 2 the setting says the opposite, so a query that followed the setting there would name
    // the wrong collider.
    const Case cases[] = {
        {"from inside a box: the one behind", {0, 0, 5}, 0, true, INFINITY, &behind, 4.5f},
        {"interaction 2 hits the trigger", {10, 0, 0}, 2, false, INFINITY, &trigger, 4.5f},
        {"interaction 1 passes it", {10, 0, 0}, 1, true, INFINITY, &past, 8.5f},
        {"interaction 0 with the setting on", {10, 0, 0}, 0, true, INFINITY, &trigger, 4.5f},
        {"interaction 0 with the setting off", {10, 0, 0}, 0, false, INFINITY, &past, 8.5f},
        {"an interaction outside 0-2 acts as 0", {10, 0, 0}, 7, false, INFINITY, &past, 8.5f},
        {"a body with collisions off is passed", {20, 0, 0}, 0, true, INFINITY, &pastGhost, 8.5f},
        {"the largest float reaches as infinity", {30, 0, 0}, 0, true, FLT_MAX, &ball, 4.5f},
        {"too short", {30, 0, 0}, 0, true, 4.0f, nullptr, 0},
        {"a NaN origin meets nothing", {nan, 0, 0}, 0, true, INFINITY, nullptr, 0},
        {"a NaN distance meets nothing", {30, 0, 0}, 0, true, nan, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Manager->SetQueriesHitTriggers(c.settingHitsTriggers);
        RaycastHit hit;
        // No real hit has a negative distance, so this mark shows whether a miss wrote into the
        // caller's hit.
        hit.m_Distance = -1;
        const bool met = Raycasts().Raycast(Ray{c.origin, Vector3f::zAxis}, kEveryLayer, c.interaction, hit, c.maxDistance);
        // A null expected collider stands for a miss. The assertion ends the test on a mismatch,
        // so the checks below do not read a hit that was not filled.
        ASSERT_EQ(met, c.expected != nullptr);
        if (!met)
        {
            EXPECT_EQ(hit.m_Distance, -1) << "a miss leaves the hit as it was";
            continue;
        }
        EXPECT_EQ(hit.m_Collider, c.expected);
        EXPECT_NEAR(hit.m_Distance, c.distance, 1e-4f);
        // The direction is +z with length 1, so the distance adds straight onto the origin's z: 5
        // + 4.5 = 9.5 in the first case.
        EXPECT_NEAR(hit.m_Point.z, c.origin.z + c.distance, 1e-4f);
        EXPECT_NEAR(hit.m_Normal.z, -1.0f, 1e-4f);
        EXPECT_EQ(hit.m_FaceID, 0xFFFFFFFFu) << "no mesh: no triangle";
    }
    // A layer outside the mask is passed.
    ball.GetGameObject().SetLayer(9);
    RaycastHit hit;
    EXPECT_FALSE(Raycasts().Raycast(Ray{Vector3f(30, 0, 0), Vector3f::zAxis}, ~(1u << 9), 0, hit, INFINITY));
    EXPECT_TRUE(Raycasts().Raycast(Ray{Vector3f(30, 0, 0), Vector3f::zAxis}, 1u << 9, 0, hit, INFINITY));
}

TEST_F(PhysicsQueriesTest, EveryHitComesInBatchesAndAHundredAllocateNothing)
{
    // The slabs are centred at z 2, 4, up to 400, one unit thick with one unit between them. The
    // first face is at 1.5, so the ray from 0 starts outside them all.
    for (int index = 0; index < 200; ++index)
        MakeAt<BoxCollider>("Slab", Vector3f(0, 0, 2.0f * float(index) + 2.0f));
    std::vector<RaycastHit> hits;
    Raycasts().RaycastAll(Ray{Vector3f::zero, Vector3f::zAxis}, kEveryLayer, 0, hits, INFINITY);
    // 200 hits overflow one buffer of 128, leaving 72 for a second batch.
    ASSERT_EQ(hits.size(), 200u) << "two batches of the 128-hit buffer";
    std::vector<const Collider*> seen;
    for (const RaycastHit& hit : hits)
        seen.push_back(hit.m_Collider);
    // The order of the hits is not relied on. Sorting brings equal pointers together, which
    // std::unique needs, and a slab repeated across the batch border would then move its result
    // away from the end.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "each slab once";

    // Through the first hundred only: the manager's buffers and the kit hold.
    const std::vector<RaycastHit>& first = m_Manager->RaycastAll(Ray{Vector3f::zero, Vector3f::zAxis}, kEveryLayer, 0, 200.0f);
    ASSERT_EQ(first.size(), 100u);
    // The result is held by reference, so the address and capacity compared after the repeats are
    // those of the vector as the later calls left it.
    const RaycastHit* buffer = first.data();
    const size_t capacity = first.capacity();
    const int64_t kitAllocations = GetKitAllocator().GetAllocationCount();
    for (int repeat = 0; repeat < 10; ++repeat)
        EXPECT_EQ(m_Manager->RaycastAll(Ray{Vector3f::zero, Vector3f::zAxis}, kEveryLayer, 0, 200.0f).size(), 100u);
    EXPECT_EQ(first.data(), buffer);
    EXPECT_EQ(first.capacity(), capacity);
    EXPECT_EQ(GetKitAllocator().GetAllocationCount(), kitAllocations);
}

TEST_F(PhysicsQueriesTest, ASphereFindsExactlyTheCollidersItTouches)
{
    // Each solid shape lies a tenth of a unit or less to one side of the radius of 1.5. A query
    // that tested bounds loosely or used a slightly wrong radius would change the set.
    BoxCollider& box = MakeAt<BoxCollider>("Box", Vector3f(1.9f, 0, 0));          // face at 1.4
    SphereCollider& ball = MakeAt<SphereCollider>("Ball", Vector3f(0, 1.95f, 0)); // surface at 1.45
    MakeAt<BoxCollider>("FarBox", Vector3f(-2.1f, 0, 0));                          // face at 1.6
    MakeAt<SphereCollider>("FarBall", Vector3f(0, 0, 2.05f));                      // surface at 1.55
    // The zone's top face is at y -1, well inside the sphere, so only the trigger interaction
    // decides whether it is found.
    BoxCollider& trigger = MakeAt<BoxCollider>("Zone", Vector3f(0, -1.5f, 0));
    trigger.SetIsTrigger(true);
    const std::vector<Collider*>& found = m_Manager->OverlapSphere(Vector3f::zero, 1.5f, kEveryLayer, 1);
    // The colliders are copied out because the result is the manager's reused vector, and sorted
    // because the order of overlaps is not part of what is tested.
    std::vector<Collider*> sorted(found.begin(), found.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<Collider*> expected{&box, &ball};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(m_Manager->OverlapSphere(Vector3f::zero, 1.5f, kEveryLayer, 2).size(), 3u) << "with the trigger";
    // The nearest surface is the zone's at distance 1, so a radius of 0.5 finds nothing even with
    // triggers on.
    EXPECT_TRUE(m_Manager->OverlapSphere(Vector3f::zero, 0.5f, kEveryLayer, 2).empty());
}

TEST_F(PhysicsQueriesTest, BatchedSegmentsHitTheirClosestSolidColliderOnly)
{
    BoxCollider& wall = MakeAt<BoxCollider>("Wall", Vector3f(0, 0, 5));
    BoxCollider& zone = MakeAt<BoxCollider>("Zone", Vector3f(5, 0, 5));
    zone.SetIsTrigger(true);
    Kolvi::GameObject& cart = CreateGameObject("Cart", {"Transform", "Rigidbody"});
    cart.QueryComponent<Rigidbody>()->SetIsKinematic(true);
    // The sphere has no body of its own and hangs under the cart's. Its hit must therefore name
    // two different objects, the sphere as collider and the cart's body as receiver.
    Kolvi::GameObject& side = CreateGameObject("Side", {"Transform", "SphereCollider"});
    TransformOf(*side.QueryComponent<SphereCollider>()).SetParent(&TransformOf(*cart.QueryComponent<Rigidbody>()));
    TransformOf(*side.QueryComponent<SphereCollider>()).SetPosition(Vector3f(10, 0, 5));
    // The fillers stand far from each segment. They bring the scene to ten shapes without adding a
    // hit.
    for (int index = 0; index < 7; ++index)
        MakeAt<BoxCollider>("Filler", Vector3f(100.0f + 3.0f * float(index), 50, 0));

    // The first number of each ray is the index its hit carries back. The last segment runs from
    // the wall's centre out through its face at 5.5, so it counts only with interior on.
    const ParticleRay rays[] = {
        {0, {0, 0, 0}, {0, 0, 10}, 0},          // the wall
        {1, {5, 0, 0}, {5, 0, 10}, 0},          // through the trigger only
        {2, {10, 0, 0}, {10, 0, 10}, 0},        // the body's sphere
        {3, {0, 0, 4.4f}, {0, 0, 4.4f + 1e-6f}, 0}, // too short
        {4, {0, 0, 5}, {0, 0, 6}, 0},           // starts inside the wall
    };
    // Hits are packed from the front in ray order, without gaps for rays that missed. Ray 2 thus
    // lands in hits[1], and rayIndex is the only link back to its ray.
    ParticleRayHit hits[5];
    ASSERT_EQ(Raycasts().CastParticleRays(rays, 5, hits, kEveryLayer, true, std::numeric_limits<int32_t>::max(), false),
              2u)
        << "room for the scene's shapes only, not for 2^31 - 1";
    EXPECT_EQ(hits[0].rayIndex, 0u);
    EXPECT_EQ(hits[0].colliderInstanceID, wall.GetInstanceID());
    // A collider without a body is its own receiver.
    EXPECT_EQ(hits[0].receiverInstanceID, wall.GetInstanceID());
    EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hits[1].rayIndex, 2u);
    EXPECT_EQ(hits[1].colliderInstanceID, side.QueryComponent<SphereCollider>()->GetInstanceID());
    EXPECT_EQ(hits[1].receiverInstanceID, cart.QueryComponent<Rigidbody>()->GetInstanceID());

    // The cart is kinematic, yet its sphere still counts as moving. With moving colliders left
    // out, only the wall remains.
    EXPECT_EQ(Raycasts().CastParticleRays(rays, 5, hits, kEveryLayer, false, 100, false), 1u)
        << "the body's sphere only with the moving colliders";
    EXPECT_EQ(Raycasts().CastParticleRays(rays, 5, hits, kEveryLayer, true, 100, true), 3u)
        << "from inside with interior";
    EXPECT_EQ(hits[2].rayIndex, 4u);
    EXPECT_EQ(Raycasts().CastParticleRays(rays, 5, hits, kEveryLayer, true, 0, false), 0u);
    EXPECT_EQ(Raycasts().CastParticleRays(rays, 5, hits, ~(1u << 0), true, 100, false), 0u) << "layer 0 masked";
}

TEST_F(PhysicsQueriesTest, BatchedHeightFieldsTakeTheLastPlacesPastTheMaximum)
{
    // A 2 × 2 flat height field 4 wide at (20, 0, 0), carried by a collider, found after two boxes;
    // a third box lies outside the rays' bounds, so a large maximum leaves places unfilled.
    BoxCollider& first = MakeAt<BoxCollider>("First", Vector3f(0, 0, 0));
    MakeAt<BoxCollider>("Second", Vector3f(10, 0, 0));
    MakeAt<BoxCollider>("Far", Vector3f(100, 0, 0));
    BoxCollider& fieldCarrier = MakeAt<BoxCollider>("Field", Vector3f(20, 0, 0));
    // Two samples each way make one cell, and the scale of 4 stretches it over x 20 to 24 and z 0
    // to 4. The second ray, at x 22 and z 2, goes through its middle.
    std::vector<physicskit::HeightFieldSample> samples(4);
    physicskit::HeightFieldDesc desc;
    desc.nbRows = 2;
    desc.nbColumns = 2;
    desc.samples = {4, sizeof(physicskit::HeightFieldSample), samples.data()};
    physicskit::HeightField* field = GetKitPhysics()->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    // Only the geometry is swapped. The shape still belongs to the box collider, so hits on the
    // field are reported under that collider's ID.
    ShapeOf(fieldCarrier).setGeometry(physicskit::HeightFieldGeometry{field, 1.0f, 4.0f, 4.0f});

    const ParticleRay rays[] = {
        {0, {0, 5, 0}, {0, -5, 0}, 0},  // the first box
        {1, {22, 5, 2}, {22, -5, 2}, 0}, // the height field
    };
    ParticleRayHit hits[2];
    // The rays' common bounds take in First, Second and the field, but there is one place. The
    // field takes it, so the ray straight through First finds nothing.
    ASSERT_EQ(Raycasts().CastParticleRays(rays, 2, hits, kEveryLayer, true, 1, false), 1u);
    EXPECT_EQ(hits[0].rayIndex, 1u) << "the one place goes to the height field";
    EXPECT_EQ(hits[0].colliderInstanceID, fieldCarrier.GetInstanceID());
    EXPECT_NEAR(hits[0].point.y, 0.0f, 1e-4f);
    // Room for every shape found, and more room than that.
    for (const int32_t maximum : {3, 100})
    {
        SCOPED_TRACE(testing::Message() << "at most " << maximum);
        ASSERT_EQ(Raycasts().CastParticleRays(rays, 2, hits, kEveryLayer, true, maximum, false), 2u);
        EXPECT_EQ(hits[0].colliderInstanceID, first.GetInstanceID());
        EXPECT_EQ(hits[1].colliderInstanceID, fieldCarrier.GetInstanceID());
        EXPECT_NEAR(hits[1].point.y, 0.0f, 1e-4f);
    }
    // The collider is switched off before the test gives up the field that createHeightField
    // handed to it.
    fieldCarrier.SetEnabled(false);
    field->release();
}

TEST_F(PhysicsQueriesTest, AMeshHitNamesItsSourceTriangle)
{
    // Two quads side by side, the first source triangle degenerate, cooked from a mesh.
    const Vector3f points[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {2, 0, 0}, {2, 0, 1}};
    // The fifth triangle, corners 1, 5 and 4, covers the part of the second quad where z is less
    // than x - 1. The ray comes down at x 1.75 and z 0.25, and 0.25 < 0.75 puts it there. The
    // triangles are wound to face up, towards the ray.
    const uint32_t triangles[] = {0, 0, 1, 0, 2, 1, 0, 3, 2, 1, 2, 5, 1, 5, 4};
    Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
    mesh->SetVertices(points, 6);
    ASSERT_TRUE(mesh->SetIndices(triangles, 15, 0, kPrimitiveTriangles, 0));
    PhysicsModule module;
    PhysicsCollisionMesh* cooked = module.CreateCollisionMesh(*mesh, kCollisionMeshTriangle, Matrix4x4f::identity, 0);
    ASSERT_NE(cooked, nullptr);
    // The actor is made straight from the kit with no collider behind it, so only the distance and
    // the triangle are checked.
    physicskit::RigidStatic* ground = GetKitPhysics()->createRigidStatic({});
    ground->createShape(physicskit::TriangleMeshGeometry{dynamic_cast<physicskit::TriangleMesh*>(cooked)},
                        *GetDefaultKitMaterial());
    GetKitScene()->addActor(*ground);
    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(Ray{Vector3f(1.75f, 3, 0.25f), -Vector3f::yAxis}, hit, kEveryLayer, 0, INFINITY));
    EXPECT_NEAR(hit.m_Distance, 3.0f, 1e-5f);
    // Cooking drops the degenerate first triangle, so the kit's own index for this one is 3. A
    // result of 4 proves that the index was mapped back to the source.
    EXPECT_EQ(hit.m_FaceID, 4u) << "the source's fifth triangle, the cooked mesh's fourth";
    // The actor goes first because its shape uses the cooked mesh, and the cooked mesh goes before
    // its source.
    ground->release();
    module.ReleaseTriangleMesh(cooked);
    Object::DestroySingle(mesh);
}

TEST_F(PhysicsQueriesTest, AHitsGameObjectIsItsBodysForAChildCollider)
{
    Kolvi::GameObject& cart = CreateGameObject("Cart", {"Transform", "Rigidbody"});
    cart.QueryComponent<Rigidbody>()->SetIsKinematic(true);
    Kolvi::GameObject& side = CreateGameObject("Side", {"Transform", "BoxCollider"});
    TransformOf(*side.QueryComponent<BoxCollider>()).SetParent(&TransformOf(*cart.QueryComponent<Rigidbody>()));
    BoxCollider& alone = MakeAt<BoxCollider>("Alone", Vector3f(5, 0, 0));
    // The hits are filled by hand: the lookup reads only the collider, so no query has to run. The
    // three cases are a collider under a body, one without a body, and none.
    RaycastHit hit;
    hit.m_Collider = side.QueryComponent<BoxCollider>();
    EXPECT_EQ(Raycasts().GetHitGameObject(hit), &cart);
    hit.m_Collider = &alone;
    EXPECT_EQ(Raycasts().GetHitGameObject(hit), &alone.GetGameObject());
    hit.m_Collider = nullptr;
    EXPECT_EQ(Raycasts().GetHitGameObject(hit), nullptr);
}
} // namespace
