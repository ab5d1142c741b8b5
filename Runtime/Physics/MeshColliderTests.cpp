// The mesh collider: the mesh's own cooked mesh under a per-axis scale or a private baked copy for
// skewed and mirrored scales, its refusals (concave on a moving body or as a trigger, unreadable
// meshes, flat scales), the mesh's delete and change messages, the kinematic switch, and bodies
// meeting mesh colliders on Bullet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Host/PhysicsKit/Physics.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/LogCapture.h"

namespace
{
// Every layer bit is set, so the raycasts in these tests skip no collider because of its layer.
constexpr uint32_t kAllMeshLayers = 0xFFFFFFFFu;

Kolvi::Component& AddNamedComponent(Kolvi::GameObject& gameObject, const char* name)
{
    // AddComponentByName fills the error text, which becomes the failure message when a component
    // is refused.
    std::string error;
    Kolvi::Component* component = AddComponentByName(gameObject, name, error);
    EXPECT_NE(component, nullptr) << error;
    return *component;
}

// The stored layout of a mesh collider.
struct StoredMeshCollider
{
    static constexpr const char* kClassName = "MeshCollider";
    PPtr<Kolvi::GameObject> gameObject;
    PPtr<PhysicMaterial> material;
    bool isTrigger = false;
    bool enabled = true;
    bool convex = false;
    PPtr<Mesh> mesh;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The field order and both Align calls are part of the layout. Align follows each run of
        // bools so that the next field starts on an aligned position; leaving one out would shift
        // everything after it.
        transfer.SetVersion(2);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(material, "m_Material");
        transfer.Transfer(isTrigger, "m_IsTrigger");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(convex, "m_Convex");
        transfer.Align();
        transfer.Transfer(mesh, "m_Mesh");
    }
};

// Gives each test a running physics manager, a registered physics module and meshes that it
// destroys itself. Colliders live on game objects, which the base fixture's helpers create.
class MeshColliderTest : public PhysicsTimedTest
{
protected:
    void SetUp() override
    {
        PhysicsTimedTest::SetUp();
        SetIPhysics(&m_Module);
    }
    void TearDown() override
    {
        // The objects go before the meshes, so no collider is left to react when its mesh is
        // deleted. The other order would run the mesh's delete handling in every test.
        DestroyRootHierarchies();
        for (Mesh* mesh : m_Meshes)
            Object::DestroySingle(mesh);
        // The registered pointer is to a member of this fixture, so it must be cleared before the
        // fixture ends.
        SetIPhysics(nullptr);
        PhysicsTimedTest::TearDown();
    }

    // Takes indices in threes that point into the given points. The fixture keeps the mesh for
    // TearDown, so a test that destroys one itself must also take it out of m_Meshes. The fixed
    // name "M" appears in the expected refusal texts.
    Mesh& MakeMesh(const std::vector<Vector3f>& points, const std::vector<uint32_t>& triangles)
    {
        Mesh* mesh = CreateObject<Mesh>(kMemBaseObject);
        mesh->SetName("M");
        mesh->SetVertices(points.data(), uint32_t(points.size()));
        EXPECT_TRUE(mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles, 0));
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    // A square floor from -2 to 2 at y 0 with four walls 2 high leaning out; its first source
    // triangle is degenerate.
    Mesh& MakeBowl()
    {
        // Points 0 to 3 are the floor corners and 4 to 7 the rim. The 33 indices make 11
        // triangles: 0 is the degenerate one, 1 and 2 are the floor, 3 to 10 the walls. The floor
        // is wound to face up: for 0, 2, 1 the edges (4, 0, 4) and (4, 0, 0) have the cross
        // product (0, 16, 0).
        return MakeMesh({{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}, {-3, 2, -3}, {3, 2, -3}, {3, 2, 3}, {-3, 2, 3}},
                        {0, 0, 1, 0, 2, 1, 0, 3, 2, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7});
    }
    // The unit cube about the origin.
    Mesh& MakeCube()
    {
        // Bits 0, 1 and 2 of the corner number choose the side on x, y and z, so corner 5 (binary
        // 101) is (0.5, -0.5, 0.5). The triangle indices below rely on this numbering.
        std::vector<Vector3f> corners;
        for (int corner = 0; corner < 8; ++corner)
            corners.emplace_back((corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f);
        return MakeMesh(corners, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                  2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
    }
    // The extra components are added first, so a Rigidbody is already there when the collider
    // arrives. The convex flag is set before the mesh because a concave mesh on a moving body
    // would be refused, and the refusal would show up in the log.
    MeshCollider& MakeCollider(const char* name, Mesh& mesh, bool convex = false,
                               std::initializer_list<const char*> more = {})
    {
        Kolvi::GameObject& gameObject = CreateGameObject(name, {"Transform"});
        for (const char* component : more)
            AddNamedComponent(gameObject, component);
        AddNamedComponent(gameObject, "MeshCollider");
        MeshCollider& collider = *gameObject.QueryComponent<MeshCollider>();
        collider.SetConvex(convex);
        collider.SetSharedMesh(&mesh);
        return collider;
    }
    // Keeps the texts in the order they were logged and drops the message types, so a whole log
    // can be compared with one list.
    std::vector<std::string> Logged(const LogCapture& capture) const
    {
        std::vector<std::string> texts;
        for (const CapturedLogMessage& message : capture.GetMessages())
            texts.push_back(message.message);
        return texts;
    }
    // Counts the cooked meshes of the whole kit, not those of one collider, so tests compare it
    // with a value taken earlier.
    uint32_t CookedMeshes() const { return GetKitPhysics()->getNbCookedMeshes(); }
    void Steps(int count)
    {
        for (int step = 0; step < count; ++step)
            m_Manager->FixedUpdate();
    }

    PhysicsModule m_Module;
    std::vector<Mesh*> m_Meshes;
};

// Each case builds the collider at unit scale first and changes the transform afterwards, so it
// also covers the move from the shared mesh to a baked copy on a shape that already exists.
TEST_F(MeshColliderTest, PerAxisScalesShareTheMeshsCookedMeshAndSkewedOrMirroredOnesBakeACopy)
{
    Mesh& bowl = MakeBowl();
    // Asking for the mesh here cooks it before any count is taken; otherwise the first case would
    // count the shared mesh as a bake.
    PhysicsCollisionMesh* own = bowl.GetCollisionData().GetTriangleMesh(bowl);
    ASSERT_NE(own, nullptr);
    struct Case
    {
        const char* name;
        Vector3f scale;
        // A rotated child under this parent scale.
        Vector3f parentScale;
        bool baked;
        // The scale the geometry should carry. A baked copy has the scale in its points already,
        // so its geometry must stay at 1 or the scale would apply twice.
        physicskit::Vec3 meshScale;
    };
    // A negative determinant marks the mirrored cases: (-2, -2, -2) gives -8. In the skewed case
    // the child's axes turn by 0.5 radians and are then stretched by 3 along y, becoming about
    // (0.88, 1.44) and (-0.48, 2.63). Their dot product is about 3.37, not 0, so no per-axis scale
    // can describe them.
    const Case cases[] = {
        {"unit", {1, 1, 1}, {1, 1, 1}, false, {1, 1, 1}},
        {"uniform", {2, 2, 2}, {1, 1, 1}, false, {2, 2, 2}},
        {"axis-aligned", {1, 3, 2}, {1, 1, 1}, false, {1, 3, 2}},
        {"mirrored", {-1, 1, 1}, {1, 1, 1}, true, {1, 1, 1}},
        {"uniformly mirrored", {-2, -2, -2}, {1, 1, 1}, true, {1, 1, 1}},
        {"skewed", {1, 1, 1}, {1, 3, 1}, true, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Kolvi::GameObject& parent = CreateGameObject("Parent", {"Transform"});
        parent.QueryTransform()->SetLocalScale(c.parentScale);
        const uint32_t before = CookedMeshes();
        MeshCollider& collider = MakeCollider("Bowl", bowl);
        Transform& transform = TransformOf(collider);
        // Only the skewed case has a parent scale other than one. Without the rotation that scale
        // would stay along the child's axes and would be no skew.
        if (c.parentScale != Vector3f::one)
            transform.SetLocalRotation(AxisAngleToQuaternion(Vector3f::zAxis, 0.5f));
        transform.SetLocalScale(c.scale);
        transform.SetParent(parent.QueryTransform(), kLocalPositionStays);
        const auto& geometry = std::get<physicskit::TriangleMeshGeometry>(ShapeOf(collider).getGeometry());
        EXPECT_EQ(collider.UsesPrivateMesh(), c.baked);
        EXPECT_EQ(CookedMeshes() - before, c.baked ? 1u : 0u) << "bakes";
        // Compares pointers: an unbaked collider must use the very mesh cooked above, not an equal
        // one.
        EXPECT_EQ(geometry.mesh == own, !c.baked);
        EXPECT_NEAR(geometry.scale.x, c.meshScale.x, 1e-5f);
        EXPECT_NEAR(geometry.scale.y, c.meshScale.y, 1e-5f);
        EXPECT_NEAR(geometry.scale.z, c.meshScale.z, 1e-5f);
        // Destroying the parent takes the collider with it. The shared mesh belongs to the bowl
        // and survives, so the count returns to its earlier value and not below it.
        DestroyGameObjectHierarchy(parent);
        EXPECT_EQ(CookedMeshes(), before) << "a baked copy goes with its shape";
    }
}

TEST_F(MeshColliderTest, ScaleChangesKeepOneBakedCopyAndAFlatScaleKeepsTheOldGeometryWithAWarning)
{
    Mesh& cube = MakeCube();
    MeshCollider& collider = MakeCollider("Cube", cube, true);
    Transform& transform = TransformOf(collider);
    // Taken while the collider uses the shared hull, so anything above this count is a private
    // copy.
    const uint32_t shared = CookedMeshes();
    // The scales run from -1.1 to -2.0 and all mirror, so each change needs a new copy. If
    // replaced copies were kept, the count would end at shared + 10.
    for (int change = 1; change <= 10; ++change)
        transform.SetLocalScale(Vector3f(-1.0f - 0.1f * float(change), 1, 1));
    EXPECT_TRUE(collider.UsesPrivateMesh());
    EXPECT_EQ(CookedMeshes(), shared + 1) << "each replaced copy was released";
    // The baked copy holds the scale in its points: 2 wide along x.
    const AABB bounds = collider.GetWorldBounds();
    // The extent is half the width: the last scale is -1 - 0.1 * 10 = -2, which makes the unit
    // cube 2 wide and the extent 1.
    EXPECT_NEAR(bounds.m_Extent.x, 1.0f, 1e-4f);

    transform.SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_FALSE(collider.UsesPrivateMesh());
    EXPECT_EQ(CookedMeshes(), shared) << "back on the shared mesh, the copy released";

    LogCapture capture;
    transform.SetLocalScale(Vector3f(1, 0, 1));
    EXPECT_EQ(Logged(capture), std::vector<std::string>{
                                   "Setting scale failed, ignoring request. Please check all scaling axes are non-zero."});
    EXPECT_EQ(capture.GetMessages()[0].type, kLogTypeWarning);
    // The scale of 2 comes from the (1, 2, 1) set before the refused one, so the refusal left the
    // shape's geometry alone, although the transform itself now has a zero axis.
    const auto& kept = std::get<physicskit::ConvexMeshGeometry>(ShapeOf(collider).getGeometry());
    EXPECT_EQ(kept.scale.y, 2.0f) << "the old geometry stays";
}

TEST_F(MeshColliderTest, RefusedShapesAreReportedWithTheirTextsAndLeaveNoShape)
{
    Mesh& bowl = MakeBowl();
    // One capture spans the whole test, so the expected sizes and indices add up: 0 is the moving
    // body, 1 the stored trigger, 2 and 3 the refused setters, 4 the unreadable mesh. Moving a
    // block shifts the indices after it.
    LogCapture capture;
    // Concave on a body that is not kinematic: reported by the next step with the object and mesh.
    MeshCollider& onBody = MakeCollider("Moving", bowl, false, {"Rigidbody"});
    EXPECT_EQ(onBody.GetShape(), nullptr);
    EXPECT_TRUE(Logged(capture).empty()) << "nothing before the step";
    // The first step delivers the report and the second shows that it is not repeated.
    m_Manager->FixedUpdate();
    m_Manager->FixedUpdate();
    EXPECT_EQ(Logged(capture),
              std::vector<std::string>{
                  "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Kolvi 5.\nIf you want "
                  "to use a non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component. "
                  "Scene hierarchy path \"Moving\", Mesh asset path \"\" Mesh name \"M\""})
        << "once";

    // A stored concave trigger.
    Kolvi::GameObject& triggerObject = CreateGameObject("Trigger", {"Transform"});
    MeshCollider& trigger = *static_cast<MeshCollider*>(&AddNamedComponent(triggerObject, "MeshCollider"));
    StoredMeshCollider stored;
    stored.gameObject = &triggerObject;
    stored.isTrigger = true;
    stored.mesh = &bowl;
    // Reading the stored fields sets the trigger flag and the concave mesh together, a state that
    // SetIsTrigger refuses to create. The shape is only attempted in AwakeFromLoad.
    ReadCheckedFromStoredLayout(trigger, stored);
    trigger.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(trigger.GetShape(), nullptr);
    m_Manager->FixedUpdate();
    ASSERT_EQ(Logged(capture).size(), 2u);
    EXPECT_EQ(Logged(capture)[1], "Non-convex MeshCollider cannot be used as a trigger in Kolvi 5.\nIf you want to use "
                                  "this mesh as a trigger you have to make the MeshCollider convex. Scene hierarchy "
                                  "path \"Trigger\", Mesh asset path \"\" Mesh name \"M\"");

    // Becoming a trigger while concave, or concave while a trigger, changes nothing.
    MeshCollider& still = MakeCollider("Still", bowl);
    // Unlike the two refusals above, these are logged during the call itself: no step runs before
    // the texts are checked.
    still.SetIsTrigger(true);
    EXPECT_FALSE(still.GetIsTrigger());
    MeshCollider& convexTrigger = MakeCollider("Hull", bowl, true);
    convexTrigger.SetIsTrigger(true);
    // The flag stays convex because clearing it would leave a concave trigger, the same forbidden
    // pair reached from the other side.
    convexTrigger.SetConvex(false);
    EXPECT_TRUE(convexTrigger.GetConvex());
    const std::vector<std::string> texts = Logged(capture);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], "Triggers on concave MeshColliders are not supported");
    EXPECT_EQ(texts[3], "Triggers on concave MeshColliders are not supported");

    // A mirrored collider of a mesh that is not readable.
    Mesh& hidden = MakeBowl();
    // The mesh is hidden and the object mirrored before they meet, so the very first shape already
    // needs a baked copy, which has to read the mesh's points.
    hidden.SetIsReadable(false);
    Kolvi::GameObject& mirroredObject = CreateGameObject("Mirrored", {"Transform"});
    mirroredObject.QueryTransform()->SetLocalScale(Vector3f(-1, 1, 1));
    MeshCollider& mirrored = *static_cast<MeshCollider*>(&AddNamedComponent(mirroredObject, "MeshCollider"));
    mirrored.SetSharedMesh(&hidden);
    EXPECT_EQ(mirrored.GetShape(), nullptr);
    ASSERT_EQ(Logged(capture).size(), 5u);
    EXPECT_EQ(Logged(capture)[4], "This MeshCollider requires the mesh to be marked as readable in order to be usable "
                                  "with the given transform.");
}

TEST_F(MeshColliderTest, TheMeshsDeleteDestroysTheShapeAndItsChangeRebuildsOnTheSameMeshAgain)
{
    Mesh& bowl = MakeBowl();
    MeshCollider& collider = MakeCollider("Bowl", bowl);
    const physicskit::Shape* first = collider.GetShape();
    ASSERT_NE(first, nullptr);
    collider.SetSharedMesh(&bowl);
    EXPECT_EQ(collider.GetShape(), first) << "the same unchanged mesh keeps the shape";
    EXPECT_FALSE(collider.UsesPrivateMesh());

    // A changed mesh's cached kit mesh is stale: the collider bakes its own from the new points.
    const Vector3f raised[] = {{-2, 1, -2}, {2, 1, -2}, {2, 1, 2}, {-2, 1, 2}, {-3, 3, -3}, {3, 3, -3}, {3, 3, 3}, {-3, 3, 3}};
    // The new points lift the floor from y 0 to y 1. The ray starts at y 5, so it must travel 4; a
    // collider still on the old points would give 5.
    bowl.SetVertices(raised, 8);
    collider.SetSharedMesh(&bowl);
    EXPECT_TRUE(collider.UsesPrivateMesh());
    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(Ray{Vector3f(0, 5, 0), -Vector3f::yAxis}, hit, kAllMeshLayers, 0, INFINITY));
    EXPECT_NEAR(hit.m_Distance, 4.0f, 1e-5f) << "the raised floor";

    // Includes the collider's private copy. The check after the delete only asks for a lower count
    // and does not fix how many cooked meshes go.
    const uint32_t withCopy = CookedMeshes();
    Object::DestroySingle(&bowl);
    // Only the pointer value is compared here. Left in the list, the mesh would be destroyed a
    // second time by TearDown.
    std::erase(m_Meshes, &bowl);
    EXPECT_EQ(collider.GetShape(), nullptr);
    EXPECT_LT(CookedMeshes(), withCopy);
    EXPECT_FALSE(m_Manager->Raycast(Ray{Vector3f(0, 5, 0), -Vector3f::yAxis}, hit, kAllMeshLayers, 0, INFINITY));
}

TEST_F(MeshColliderTest, ADisabledColliderTakesANewMeshOrConvexFlagWithoutAShape)
{
    Mesh& bowl = MakeBowl();
    Mesh& cube = MakeCube();
    MeshCollider& collider = MakeCollider("Bowl", bowl);
    // While disabled, the setters only store their values. Enabling then builds one shape from
    // both, so the result must be the cube's hull and not the bowl or a concave cube.
    collider.SetEnabled(false);
    collider.SetSharedMesh(&cube);
    collider.SetConvex(true);
    EXPECT_EQ(collider.GetShape(), nullptr);
    collider.SetEnabled(true);
    ASSERT_NE(collider.GetShape(), nullptr);
    const auto& hull = std::get<physicskit::ConvexMeshGeometry>(collider.GetShape()->getGeometry());
    EXPECT_EQ(hull.mesh, cube.GetCollisionData().GetConvexMesh(cube));
}

TEST_F(MeshColliderTest, AddedBesideAMeshFilterItTakesTheFiltersMesh)
{
    Mesh& bowl = MakeBowl();
    Kolvi::GameObject& gameObject = CreateGameObject("Filtered", {"Transform", "MeshFilter"});
    // The filter needs its mesh before the collider is added, since the collider takes it over at
    // that moment; nothing here calls the collider's own SetSharedMesh.
    gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(&bowl);
    auto& collider = static_cast<MeshCollider&>(AddNamedComponent(gameObject, "MeshCollider"));
    EXPECT_EQ(collider.GetSharedMesh().GetInstanceID(), bowl.GetInstanceID());
    EXPECT_NE(collider.GetShape(), nullptr);
    EXPECT_FALSE(collider.GetConvex());
}

TEST_F(MeshColliderTest, AConcaveColliderLeavesABodyThatStartsMovingAndReturnsWhenItStops)
{
    Mesh& bowl = MakeBowl();
    Kolvi::GameObject& cart = CreateGameObject("Cart", {"Transform", "Rigidbody"});
    Rigidbody& body = *cart.QueryComponent<Rigidbody>();
    // Made kinematic before the mesh arrives, so the concave shape is accepted and the test starts
    // from a valid state.
    body.SetIsKinematic(true);
    MeshCollider& collider = *static_cast<MeshCollider*>(&AddNamedComponent(cart, "MeshCollider"));
    collider.SetSharedMesh(&bowl);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(collider.GetRigidbody(), &body);

    LogCapture capture;
    // The shape must go within this call, both from the collider and from the body's actor, while
    // the message waits for the next step.
    body.SetIsKinematic(false);
    EXPECT_EQ(collider.GetShape(), nullptr) << "gone before the body moves";
    EXPECT_EQ(body.GetActor()->getNbShapes(), 0u);
    EXPECT_FALSE(body.GetIsKinematic());
    m_Manager->FixedUpdate();
    ASSERT_EQ(Logged(capture).size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the beginning
    // of the text and leaves out the object and mesh names.
    EXPECT_EQ(Logged(capture)[0].rfind("Non-convex MeshCollider with non-kinematic Rigidbody", 0), 0u);

    body.SetIsKinematic(true);
    ASSERT_NE(collider.GetShape(), nullptr) << "back once the body is kinematic";
    EXPECT_EQ(collider.GetRigidbody(), &body);
    // Nothing may stay queued, or the next step could report a collider that is valid again.
    EXPECT_FALSE(m_Manager->HasDeferredColliderMessages());
}

TEST_F(MeshColliderTest, ABallDroppedIntoAStoredBowlRestsOnItsFloorAndAHullBodyRestsBeside)
{
    Mesh& bowl = MakeBowl();
    Kolvi::GameObject& ground = CreateGameObject("Ground", {"Transform"});
    MeshCollider& floor = *static_cast<MeshCollider*>(&AddNamedComponent(ground, "MeshCollider"));
    StoredMeshCollider stored;
    stored.gameObject = &ground;
    stored.mesh = &bowl;
    ReadCheckedFromStoredLayout(floor, stored);
    floor.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(floor.GetShape(), nullptr);

    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(Ray{Vector3f(1.5f, 3, 1.0f), -Vector3f::yAxis}, hit, kAllMeshLayers, 0, INFINITY));
    EXPECT_NEAR(hit.m_Distance, 3.0f, 1e-5f);
    // Face ids follow the source triangles. The degenerate triangle still holds index 0, so the
    // floor keeps ids 1 and 2 even if cooking drops the empty one.
    EXPECT_TRUE(hit.m_FaceID == 1u || hit.m_FaceID == 2u) << "a floor triangle of the source: " << hit.m_FaceID;
    EXPECT_EQ(hit.m_Collider, &floor);

    Kolvi::GameObject& ball = CreateGameObject("Ball", {"Transform", "SphereCollider", "Rigidbody"});
    ball.QueryComponent<SphereCollider>()->SetRadius(0.25f);
    ball.QueryTransform()->SetPosition(Vector3f(-1, 2, 0));
    Mesh& cube = MakeCube();
    MeshCollider& hull = MakeCollider("Crate", cube, true, {"Rigidbody"});
    ASSERT_NE(hull.GetShape(), nullptr) << "a convex mesh may ride a moving body";
    // The crate falls at x 1 and the ball at x -1, far enough apart that each lands on the floor
    // without touching the other.
    TransformOf(hull).SetPosition(Vector3f(1, 3, 0));
    Steps(150);
    const Vector3f ballAt = ball.QueryTransform()->GetPosition();
    // At rest a centre lies its half size above the floor at y 0: the radius 0.25 for the ball
    // and, below, 0.5 for the unit crate.
    EXPECT_NEAR(ballAt.y, 0.25f, 0.02f) << "on the floor, not through it";
    EXPECT_LT(std::fabs(ballAt.x), 2.0f);
    EXPECT_NEAR(TransformOf(hull).GetPosition().y, 0.5f, 0.03f) << "the crate stands on its face";
    // A height near 0.5 could also be met in passing, so the vertical speed must be near zero as
    // well.
    EXPECT_NEAR(hull.GetRigidbody()->GetVelocity().y, 0.0f, 0.05f);
}
} // namespace
