/*
 * Checks the submerged area functions on their own and then the effector in a stepped world. Most
 * world tests put a box wholly inside one pool, so that the submerged area is the box's full area
 * and the expected velocity can be worked out by hand. An effect found after one step moves the
 * body in the next, so each motion test needs at least two steps.
 */
#include "Runtime/Physics2D/BuoyancyEffector2D.h"

#include <cmath>

#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/EffectorTestSupport.h"

namespace
{
using BuoyancyEffector2DTest = Physics2DTest;

constexpr float kPi = 3.14159265f;

// A pool 20 wide and 10 deep whose surface is the line y = 0.
BuoyancyEffector2D& MakePool(bool withBody = false)
{
    // Centre at -5 plus a surface level of 5 puts the surface at 0, which is also the top edge of
    // the pool's box.
    BuoyancyEffector2D& pool =
        MakeEffector<BuoyancyEffector2D>(Vector3f(0.0f, -5.0f, 0.0f), Vector2f(20.0f, 10.0f), true, withBody);
    pool.SetSurfaceLevel(5.0f);
    return pool;
}

// A dynamic body with a box of the size, mass 1 unless the size sets it.
Rigidbody2D& MakeFloater(const Vector3f& position, float gravityScale, float mass = 1.0f)
{
    Rigidbody2D& body = MakeFreeBox(position, "Floater");
    body.SetGravityScale(gravityScale);
    body.SetMass(mass);
    return body;
}

// A first step too short to move the body, which begins its contact and measures the force at
// rest, then a full step that integrates it.
void MeasureAtRest()
{
    // With so short a step the drag limit, mass over time step, is about a million for mass 1 and
    // does not interfere.
    StepBy(1e-6f);
    StepBy(kEffectorTestStep);
}
} // namespace

TEST(SubmergedShapes2DTest, CirclesAndPolygonsBelowTheSurface)
{
    const Vector2f unitSquare[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    struct Case
    {
        const char* name;
        bool circle;
        Vector2f position;
        float angle;
        float surface;
        float area;
        Vector2f centroid;
    };
    // The last row has a square from 1.5 to 2.5 under a surface at 2.25: 0.75 is submerged, with
    // its centroid midway between 1.5 and 2.25, at 1.875. For the turned square the centroid lies
    // a third of the triangle's height, sqrt(2) / 2, below the surface.
    const Case cases[] = {
        {"circle centred on the surface", true, {2.0f, 0.0f}, 0.0f, 0.0f, kPi * 0.5f, {2.0f, -4.0f / (3.0f * kPi)}},
        {"circle just below", true, {0.0f, -1.001f}, 0.0f, 0.0f, kPi, {0.0f, -1.001f}},
        {"circle above", true, {0.0f, 1.5f}, 0.0f, 0.0f, 0.0f, {0.0f, 0.0f}},
        {"square half under", false, {1.0f, 0.0f}, 0.0f, 0.0f, 0.5f, {1.0f, -0.25f}},
        {"square under", false, {1.0f, -3.0f}, 0.0f, 0.0f, 1.0f, {1.0f, -3.0f}},
        {"square above", false, {1.0f, 3.0f}, 0.0f, 0.0f, 0.0f, {0.0f, 0.0f}},
        // Turned 45 degrees: the lower half is the triangle of the diagonal.
        {"square on its corner", false, {0.0f, 0.0f}, kPi * 0.25f, 0.0f, 0.5f, {0.0f, -std::sqrt(2.0f) / 6.0f}},
        {"square under a raised surface", false, {0.0f, 2.0f}, 0.0f, 2.25f, 0.75f, {0.0f, 1.875f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const SubmergedPart2D part =
            c.circle ? ComputeSubmergedCircle(c.position, 1.0f, c.surface)
                     : ComputeSubmergedPolygon(unitSquare, 4, c.position, c.angle, c.surface, 1.0f, Vector2f(0.0f, 0.0f));
        EXPECT_NEAR(part.area, c.area, 1e-5f);
        // With nothing submerged the centroid has no meaning, so only the area is compared.
        if (c.area > 0.0f)
        {
            EXPECT_NEAR(part.centroid.x, c.centroid.x, 1e-5f);
            EXPECT_NEAR(part.centroid.y, c.centroid.y, 1e-4f);
        }
    }
    // The surface is far above, so a zero area shows that the corner count is tested before the
    // full area is used.
    EXPECT_EQ(ComputeSubmergedPolygon(unitSquare, 0, Vector2f(0.0f, 0.0f), 0.0f, 10.0f, 1.0f, Vector2f()).area, 0.0f);
}

TEST_F(BuoyancyEffector2DTest, ASubmergedBoxAtRestIsLiftedByTwiceItsWeight)
{
    MakePool();
    Rigidbody2D& box = MakeFloater(Vector3f(0.0f, -3.0f, 0.0f), 1.0f);
    MeasureAtRest();
    // (0, 19.62) at the centroid against 9.81 of gravity, on a mass of 1.
    EXPECT_NEAR(VelocityOf(box).x, 0.0f, 1e-5f);
    // The lift of 19.62 less the weight of 9.81 leaves 9.81 upwards. The tolerance also covers the
    // fall of about 1e-5 gathered in the short first step.
    EXPECT_NEAR(VelocityOf(box).y, 9.81f * kEffectorTestStep, 1e-4f);
    EXPECT_NEAR(Box2DLayer::GetAngularVelocity(*box.GetBody()), 0.0f, 1e-6f);
}

// A gravity scale of 0 removes both the weight and the lift. A flow of 3 at 90 degrees on a
// submerged area of 1 is then a force of (0, 3) on mass 1.
TEST_F(BuoyancyEffector2DTest, WithoutGravityScaleOnlyTheFlowPushes)
{
    BuoyancyEffector2D& pool = MakePool();
    pool.SetFlowMagnitude(3.0f);
    pool.SetFlowAngle(90.0f);
    Rigidbody2D& box = MakeFloater(Vector3f(0.0f, -3.0f, 0.0f), 0.0f);
    MeasureAtRest();
    EXPECT_NEAR(VelocityOf(box).x, 0.0f, 1e-5f);
    EXPECT_NEAR(VelocityOf(box).y, 3.0f * kEffectorTestStep, 1e-4f);
}

// An edge encloses no area and a trigger is a sensor, so both are passed over and gain two full
// steps of free fall.
TEST_F(BuoyancyEffector2DTest, EdgesAndTriggersFallThroughTheFluid)
{
    MakePool();
    Kolvi::GameObject& edged = Make("Edged", {"Transform", "Rigidbody2D", "EdgeCollider2D"}, Vector3f(0, -3, 0));
    Rigidbody2D& trigger = MakeFloater(Vector3f(3.0f, -3.0f, 0.0f), 1.0f);
    trigger.GetGameObject().QueryComponent<BoxCollider2D>()->SetIsTrigger(true);
    trigger.GetGameObject().QueryComponent<BoxCollider2D>()->Recreate(true, nullptr);
    Step(2);
    for (const Rigidbody2D* body : {&BodyOf(edged), &trigger})
        EXPECT_NEAR(VelocityOf(*body).y, -9.81f * 2.0f * kEffectorTestStep, 1e-4f);
}

TEST_F(BuoyancyEffector2DTest, TheDragIsCappedByWhatStopsTheBodyInOneStep)
{
    // Mass 0.1 over 0.02 s caps the coefficient at 5: a submerged area of 1 reaches it, half
    // an area gives 2.5.
    struct Case
    {
        float height;
        float velocity;
    };
    // Force 5 on mass 0.1 for 0.02 s takes away exactly the starting speed of 1, leaving 0; force
    // 2.5 takes away half of it.
    const Case cases[] = {{1.0f, 0.0f}, {0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.height);
        MakePool();
        Rigidbody2D& box = MakeFloater(Vector3f(0.0f, -3.0f, 0.0f), 0.0f, 0.1f);
        BoxCollider2D& shape = *box.GetGameObject().QueryComponent<BoxCollider2D>();
        shape.SetSize(Vector2f(1.0f, c.height));
        // SetSize only stores the value, so the fixture has to be rebuilt before the new height
        // counts.
        shape.Recreate(true, nullptr);
        Box2DLayer::SetLinearVelocity(*box.GetBody(), Vector2f(1.0f, 0.0f));
        // The first step begins the contact and finds the drag, the second applies it to the
        // velocity.
        Step(2);
        EXPECT_NEAR(VelocityOf(box).x, c.velocity, 1e-4f);
        // A pool left over from one case would add its own drag to the next.
        DestroyRootHierarchies();
    }
}

// Box and pool move at the same speed, so the relative velocity is 0. Measured against the world
// instead, drag 5 on mass 1 would take a tenth of the speed in each step of 0.02 s.
TEST_F(BuoyancyEffector2DTest, AFluidMovingWithTheBodyDoesNotDragIt)
{
    BuoyancyEffector2D& pool = MakePool(true);
    Rigidbody2D& poolBody = BodyOf(pool.GetGameObject());
    poolBody.SetIsKinematic(true);
    Rigidbody2D& box = MakeFloater(Vector3f(0.0f, -3.0f, 0.0f), 0.0f);
    for (Rigidbody2D* body : {&poolBody, &box})
        Box2DLayer::SetLinearVelocity(*body->GetBody(), Vector2f(1.0f, 0.0f));
    Step(5);
    EXPECT_NEAR(VelocityOf(box).x, 1.0f, 1e-5f);
}

TEST_F(BuoyancyEffector2DTest, TheSurfaceFollowsTheEffectorsPositionAndScale)
{
    struct Case
    {
        float y;
        float scaleY;
        float height;
    };
    // Surface level 1 above a transform at the origin.
    const Case cases[] = {{0.0f, 1.0f, 1.0f}, {2.0f, 1.0f, 3.0f}, {0.0f, 3.0f, 3.0f}, {2.0f, 3.0f, 5.0f}};
    BuoyancyEffector2D& pool = MakePool();
    pool.SetSurfaceLevel(1.0f);
    Transform& transform = TransformOf(pool.GetGameObject());
    for (const Case& c : cases)
    {
        transform.SetPosition(Vector3f(0.0f, c.y, 0.0f));
        transform.SetLocalScale(Vector3f(1.0f, c.scaleY, 1.0f));
        EXPECT_NEAR(pool.GetSurfaceHeight(), c.height, 1e-6f) << c.y << " " << c.scaleY;
    }
}

TEST_F(BuoyancyEffector2DTest, ShapesOfHalfTheFluidsDensityFloatHalfSubmerged)
{
    for (const char* shape : {"BoxCollider2D", "CircleCollider2D"})
    {
        SCOPED_TRACE(shape);
        MakePool();
        Kolvi::GameObject& object = Make("Floating", {"Transform", "Rigidbody2D", shape}, Vector3f(0.0f, 1.0f, 0.0f));
        Rigidbody2D& body = BodyOf(object);
        // Mass has to follow the shape's area here: box and circle differ in area, and with the
        // same fixed mass they would not both settle half submerged.
        body.SetUseAutoMass(true);
        // The shapes start clear of the surface, fall in and bob; the many steps give the drag
        // time to bring them to rest.
        Step(600);
        // Half of a shape of height 1 below the line y = 0: its centre on the line, within 5 %.
        EXPECT_NEAR(TransformOf(object).GetPosition().y, 0.0f, 0.05f);
        EXPECT_NEAR(VelocityOf(body).y, 0.0f, 0.01f);
        DestroyRootHierarchies();
    }
}
