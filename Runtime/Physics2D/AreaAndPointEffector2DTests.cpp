/*
 * Places bodies inside area and point effectors, steps the world and compares the resulting
 * velocities with values worked out by hand. A force found in one step turns into velocity in the
 * next, so the tests that expect a push step twice. Two further tests need no stepping: they read
 * stored area data of different versions, or set values out of range, and look at the fields after
 * CheckConsistency. Tests that build a scene in a loop destroy all root hierarchies at the end of
 * each pass, so that no effector or body reaches into the next case.
 */
#include <cmath>

#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/EffectorTestSupport.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/PointEffector2D.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"

namespace
{
using AreaAndPointEffector2DTest = Physics2DTest;

// The velocity a unit mass gains from a force over one step.
Vector2f Gained(const Vector2f& force)
{
    // Holds for a body that starts at rest. For a mass other than 1 the callers divide by the mass
    // as well, as in 10 / 3 for the body of three boxes.
    return force * kEffectorTestStep;
}

void ExpectNear(const Vector2f& actual, const Vector2f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Stored layout of an area effector, with the current version and valid values as defaults. The
// version and the name of the angle field are variables, so that a test can write older data by
// changing just those two.
struct StoredAreaEffector : StoredBehaviourPart
{
    static constexpr const char* kClassName = "AreaEffector2D";
    int32_t version = 2;
    const char* angleName = "m_ForceAngle";
    bool useColliderMask = true;
    BitField colliderMask{0xFFFFFFFFu};
    bool useGlobalAngle = false;
    float angle = 0.0f;
    float magnitude = 10.0f;
    float variation = 0.0f;
    float drag = 0.0f;
    float angularDrag = 0.0f;
    uint8_t target = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        TransferBehaviourPart(transfer);
        transfer.Transfer(useColliderMask, "m_UseColliderMask");
        transfer.Align();
        transfer.Transfer(colliderMask, "m_ColliderMask");
        transfer.Transfer(useGlobalAngle, "m_UseGlobalAngle");
        transfer.Align();
        // The same float can be written under the older or the newer field name; its place in the
        // layout does not change.
        transfer.Transfer(angle, angleName);
        transfer.Transfer(magnitude, "m_ForceMagnitude");
        transfer.Transfer(variation, "m_ForceVariation");
        transfer.Transfer(drag, "m_Drag");
        transfer.Transfer(angularDrag, "m_AngularDrag");
        transfer.Transfer(target, "m_ForceTarget");
        transfer.Align();
    }
};
} // namespace

TEST_F(AreaAndPointEffector2DTest, TheAreaForceTurnsWithTheEffectorUnlessItsAngleIsGlobal)
{
    struct Case
    {
        float turn;
        bool global;
        Vector2f force;
    };
    // With a stored angle of 0 and magnitude 10, a quarter turn of the effector gives 10 * (cos
    // 90, sin 90) = (0, 10). With a global angle the turn is ignored and the force stays (10, 0).
    const Case cases[] = {
        {0.0f, false, {10.0f, 0.0f}},
        {90.0f, false, {0.0f, 10.0f}},
        {90.0f, true, {10.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        // Gives 0, 90 and 91, a different trace value for each case.
        SCOPED_TRACE(c.turn + c.global);
        AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(4.0f, 4.0f), true);
        TransformOf(area.GetGameObject()).SetRotation(RotationAboutZ(c.turn * kDeg2Rad));
        area.SetUseGlobalAngle(c.global);
        Rigidbody2D& box = MakeFreeBox(Vector3f::zero);
        // The force found after the first step moves the body in the second.
        Step();
        // The exact zero also shows that nothing else, such as gravity, moves the box.
        EXPECT_EQ(VelocityOf(box), Vector2f(0.0f, 0.0f));
        Step();
        ExpectNear(VelocityOf(box), Gained(c.force));
        // The force acts at the centre of mass, so it must not turn the box.
        EXPECT_NEAR(Box2DLayer::GetAngularVelocity(*box.GetBody()), 0.0f, 1e-6f);
        DestroyRootHierarchies();
    }
}

TEST_F(AreaAndPointEffector2DTest, ABodyTouchingWithThreeShapesIsPushedOnceAtTheirBoundsWhenAsked)
{
    for (const uint8_t target : {AreaEffector2D::kTargetCenterOfMass, AreaEffector2D::kTargetShapeBounds})
    {
        SCOPED_TRACE(int(target));
        AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(10.0f, 10.0f), true);
        area.SetForceTarget(target);
        // An L of three unit boxes: centre of mass (1/3, 1/3), bounds centred at (0.5, 0.5).
        Rigidbody2D& body = MakeFreeBox(Vector3f::zero, "L");
        // The mass then comes from the shapes, three unit boxes giving 3.
        body.SetUseAutoMass(true);
        for (const Vector2f offset : {Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f)})
        {
            BoxCollider2D& box = AddAtRunTime<BoxCollider2D>(body.GetGameObject());
            box.SetOffset(offset);
            box.Recreate(true, nullptr);
        }
        const float mass = Box2DLayer::GetMass(*body.GetBody());
        ASSERT_NEAR(mass, 3.0f, 1e-5f);
        Step(2);
        ASSERT_EQ(area.GetContacts().size(), 3u);
        // One push for three contacts: the speed gained is 10 / 3 times the step. A push for each
        // contact would give three times as much.
        ExpectNear(VelocityOf(body), Gained(Vector2f(10.0f / mass, 0.0f)));
        const float spin = Box2DLayer::GetAngularVelocity(*body.GetBody());
        if (target == AreaEffector2D::kTargetCenterOfMass)
            EXPECT_NEAR(spin, 0.0f, 1e-6f);
        else
        {
            // (1/6, 1/6) from the centre of mass, across (10, 0): a clockwise torque of 10/6.
            const float inertia = Box2DLayer::GetRotationalInertia(*body.GetBody());
            // Torque over inertia times the step is the spin gained, negative for clockwise. The
            // divisor is the body's own angular drag of 0.05, which Box2D applies in the same step
            // after adding the torque.
            EXPECT_NEAR(spin, -10.0f / 6.0f / inertia * kEffectorTestStep / (1.0f + kEffectorTestStep * 0.05f), 1e-4f);
        }
        DestroyRootHierarchies();
    }
}

TEST_F(AreaAndPointEffector2DTest, StaticAndKinematicBodiesAreNeitherPushedNorSlowed)
{
    // On a body of its own, so that a kinematic body meets it.
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(4.0f, 4.0f), true, true);
    area.SetDrag(1.0f);
    PointEffector2D& point = MakeEffector<PointEffector2D>(Vector3f(10.0f, 0.0f, 0.0f), Vector2f(4.0f, 4.0f), true, true);
    point.SetDrag(1.0f);
    Rigidbody2D& inArea = MakeFreeBox(Vector3f::zero);
    // Half a unit to the side of the source, so that there is a direction in which a push could
    // show.
    Rigidbody2D& atPoint = MakeFreeBox(Vector3f(10.5f, 0.0f, 0.0f));
    for (Rigidbody2D* body : {&inArea, &atPoint})
    {
        body->SetIsKinematic(true);
        // The effectors would push along x and the drag would shrink y, so this small velocity
        // along y reveals either of them. It is also slow enough to keep the bodies inside for all
        // three steps.
        Box2DLayer::SetLinearVelocity(*body->GetBody(), Vector2f(0.0f, 0.01f));
    }
    Step(3);
    // The contacts must exist, or the unchanged velocities below would prove nothing.
    EXPECT_EQ(area.GetContacts().size(), 1u);
    EXPECT_EQ(point.GetContacts().size(), 1u);
    EXPECT_EQ(VelocityOf(inArea), Vector2f(0.0f, 0.01f));
    EXPECT_EQ(VelocityOf(atPoint), Vector2f(0.0f, 0.01f));
}

TEST_F(AreaAndPointEffector2DTest, DragsSlowTheBodyEachStepAndSpareAFixedRotation)
{
    AreaEffector2D& area = MakeEffector<AreaEffector2D>(Vector3f::zero, Vector2f(40.0f, 40.0f), true);
    // Without a force, a change in velocity can only come from drag.
    area.SetForceMagnitude(0.0f);
    area.SetDrag(1.0f);
    area.SetAngularDrag(1.0f);
    Rigidbody2D& free = MakeFreeBox(Vector3f::zero);
    Rigidbody2D& fixed = MakeFreeBox(Vector3f(5.0f, 0.0f, 0.0f), "Fixed");
    fixed.SetConstraints(kFreezeRotation);
    Box2DLayer::SetLinearVelocity(*free.GetBody(), Vector2f(1.0f, 0.0f));
    Step();
    // Drag shows after a single step, while a force needs a second one. The factor is 1 / (1 +
    // step * drag), here 1 / (1 + 0.02 * 1), and it multiplies up with each further step.
    float expected = 1.0f / 1.02f;
    EXPECT_NEAR(VelocityOf(free).x, expected, 1e-6f);
    for (int i = 0; i < 5; ++i)
    {
        Step();
        expected /= 1.02f;
        EXPECT_NEAR(VelocityOf(free).x, expected, 1e-6f);
    }
    // The spin slowed by the angular drag after the body's own 0.05; a fixed rotation only by
    // the body's own.
    ASSERT_TRUE(Box2DLayer::IsFixedRotation(*fixed.GetBody()));
    for (Rigidbody2D* body : {&free, &fixed})
        Box2DLayer::SetAngularVelocity(*body->GetBody(), 1.0f);
    Step();
    const float ownDrag = 1.0f / (1.0f + kEffectorTestStep * 0.05f);
    // The own drag gives 1 / 1.001, about 0.9990, and the effector's drag brings that down to
    // about 0.9794. The body with the fixed rotation stays at 0.9990.
    EXPECT_NEAR(Box2DLayer::GetAngularVelocity(*free.GetBody()), ownDrag / 1.02f, 1e-6f);
    EXPECT_NEAR(Box2DLayer::GetAngularVelocity(*fixed.GetBody()), ownDrag, 1e-6f);
}

TEST_F(AreaAndPointEffector2DTest, VersionOneAreaDataTakesItsAngleInWorldAxes)
{
    struct Case
    {
        int32_t version;
        const char* angleName;
        bool global;
    };
    // The stored flag is false in each case, so a true result comes from the version alone. The
    // third case has the older field name in version 2: the angle must still be found, but the
    // flag stays false.
    const Case cases[] = {{1, "m_ForceDirection", true}, {2, "m_ForceAngle", false}, {2, "m_ForceDirection", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        StoredAreaEffector stored;
        stored.version = c.version;
        stored.angleName = c.angleName;
        stored.angle = 45.0f;
        AreaEffector2D* area = CreateObject<AreaEffector2D>(kMemBaseObject);
        // Reset has to come before the read, since it sets the angle and the flag back to their
        // defaults.
        area->Reset();
        ReadCheckedFromStoredLayout(*area, stored);
        area->CheckConsistency();
        EXPECT_EQ(area->GetUseGlobalAngle(), c.global);
        EXPECT_EQ(area->GetForceAngle(), 45.0f);
        Object::DestroySingle(area);
    }
}

TEST_F(AreaAndPointEffector2DTest, StoredValuesOutOfRangeAreBroughtIn)
{
    AreaEffector2D* area = CreateObject<AreaEffector2D>(kMemBaseObject);
    area->Reset();
    // An angle beyond the limit is clamped, not wrapped: wrapping 720 would give 0. The NaN has no
    // nearest limit, so the magnitude returns to its default of 10, and the unknown target 5
    // becomes 0.
    area->SetForceAngle(720.0f);
    area->SetForceMagnitude(NAN);
    area->SetForceTarget(5);
    area->CheckConsistency();
    EXPECT_EQ(area->GetForceAngle(), 359.9999f);
    EXPECT_EQ(area->GetForceMagnitude(), 10.0f);
    EXPECT_EQ(area->GetForceTarget(), 0);
    Object::DestroySingle(area);

    PointEffector2D* point = CreateObject<PointEffector2D>(kMemBaseObject);
    point->Reset();
    // Mode 7 and source 3 are outside their ranges and get replaced, whereas target 1 is valid and
    // must be kept.
    point->SetForceMode(7);
    point->SetForceSource(3);
    point->SetForceTarget(1);
    point->SetDistanceScale(0.0f);
    point->CheckConsistency();
    EXPECT_EQ(point->GetForceMode(), PointEffector2D::kModeInverseSquared);
    EXPECT_EQ(point->GetForceSource(), PointEffector2D::kSourceEffectorPosition);
    EXPECT_EQ(point->GetForceTarget(), PointEffector2D::kTargetShapeBounds);
    EXPECT_EQ(point->GetDistanceScale(), 0.0001f);
    Object::DestroySingle(point);
}

TEST_F(AreaAndPointEffector2DTest, APointForceFallsOffWithTheScaledDistanceButNeverBelowOne)
{
    struct Case
    {
        float magnitude;
        uint8_t mode;
        float distance;
        float force;
    };
    // At distance 4 the results are -10 / 16 = -0.625, -10 / 4 = -2.5 and a plain -10. A negative
    // magnitude pulls towards the source, which is -x here. At 0.5 an unlimited inverse square
    // would give 10 / 0.25 = 40.
    const Case cases[] = {
        {-10.0f, PointEffector2D::kModeInverseSquared, 4.0f, -0.625f},
        {-10.0f, PointEffector2D::kModeInverseLinear, 4.0f, -2.5f},
        {-10.0f, PointEffector2D::kModeConstant, 4.0f, -10.0f},
        // Closer than 1 the distance counts as 1.
        {10.0f, PointEffector2D::kModeInverseSquared, 0.5f, 10.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.distance + c.mode);
        // The source is away from the origin, so a direction measured from the world origin would
        // fail the test. The box differs from it in x only, which keeps the force on one axis.
        PointEffector2D& point = MakeEffector<PointEffector2D>(Vector3f(1.0f, 2.0f, 0.0f), Vector2f(10.0f, 10.0f), true);
        point.SetForceMagnitude(c.magnitude);
        point.SetForceMode(c.mode);
        Rigidbody2D& box = MakeFreeBox(Vector3f(1.0f + c.distance, 2.0f, 0.0f));
        Step(2);
        ExpectNear(VelocityOf(box), Gained(Vector2f(c.force, 0.0f)));
        DestroyRootHierarchies();
    }
}

TEST_F(AreaAndPointEffector2DTest, TwoShapesOfABodyGetTheMeanForceAtTheMeanOfTheirBounds)
{
    PointEffector2D& point = MakeEffector<PointEffector2D>(Vector3f::zero, Vector2f(20.0f, 20.0f), true);
    // No mode is set, yet the full 10 is expected at distance 3, so the effector must start out in
    // the constant mode.
    point.SetForceMagnitude(10.0f);
    point.SetForceTarget(PointEffector2D::kTargetShapeBounds);
    // Shapes at (3, 0) and (0, 3) from the source: directions (1, 0) and (0, 1).
    Rigidbody2D& body = MakeFreeBox(Vector3f(3.0f, 0.0f, 0.0f), "Pair");
    BoxCollider2D& second = AddAtRunTime<BoxCollider2D>(body.GetGameObject());
    // The offset is relative to the body at (3, 0), which puts the second shape at (0, 3) in the
    // world.
    second.SetOffset(Vector2f(-3.0f, 3.0f));
    second.Recreate(true, nullptr);
    Step(2);
    ASSERT_EQ(point.GetContacts().size(), 2u);
    // The mean (5, 5) at the mean (1.5, 1.5), which is the centre of mass: no spin.
    ExpectNear(VelocityOf(body), Gained(Vector2f(5.0f, 5.0f) * (1.0f / Box2DLayer::GetMass(*body.GetBody()))));
    EXPECT_NEAR(Box2DLayer::GetAngularVelocity(*body.GetBody()), 0.0f, 1e-6f);
}
