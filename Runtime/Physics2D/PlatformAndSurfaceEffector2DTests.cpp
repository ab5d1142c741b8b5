/*
 * Drives real bodies into platform and surface effectors and checks the outcome through heights,
 * velocities and the listener's contact records. Start positions are chosen so that bodies overlap
 * by 0.01 or meet after a known distance, which makes the expected numbers follow from plain
 * geometry. Tests that loop over two variants clear the scene at the end of a pass, so the next
 * one starts without old bodies or marked contacts.
 */
#include <cmath>

#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/EffectorTestSupport.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/PlatformEffector2D.h"
#include "Runtime/Physics2D/SurfaceEffector2D.h"

namespace
{
using PlatformAndSurfaceEffector2DTest = Physics2DTest;

// A level platform 6 wide and 0.5 thick at the origin (its top at 0.25).
PlatformEffector2D& MakePlatform()
{
    return MakeEffector<PlatformEffector2D>(Vector3f::zero, Vector2f(6.0f, 0.5f), false);
}

// A unit box under gravity, moving with the velocity.
Rigidbody2D& Launch(const Vector3f& position, const Vector2f& velocity, const char* name = "Launched")
{
    Rigidbody2D& body = Physics2DTest::BodyOf(Physics2DTest::Make(name, {"Transform", "Rigidbody2D", "BoxCollider2D"}, position));
    // Keeps the box upright, so its half height stays 0.5 and its contact normals stay along the
    // axes.
    body.SetConstraints(kFreezeRotation);
    Box2DLayer::SetLinearVelocity(*body.GetBody(), velocity);
    return body;
}

float HeightOf(const Rigidbody2D& body)
{
    return Box2DLayer::GetPosition(*body.GetBody()).y;
}

// Looks the pair up by the colliders on the two components' objects, so both objects need one. The
// result is null while the listener has no record of the pair.
const ContactRecord2D* RecordOf(const Kolvi::Component& a, const Kolvi::Component& b)
{
    return GetCollisionListener2D().FindRecord(*a.GetGameObject().QueryComponent<Collider2D>(),
                                               *b.GetGameObject().QueryComponent<Collider2D>());
}
} // namespace

TEST_F(PlatformAndSurfaceEffector2DTest, ABodyLandsFromAboveAndPassesFromBelow)
{
    PlatformEffector2D& platform = MakePlatform();
    Rigidbody2D& falling = Launch(Vector3f(-1.5f, 2.0f, 0.0f), Vector2f(0.0f, 0.0f), "Falling");
    // Rising to about 0.3 above the platform's centre, still touching it, then falling back.
    Rigidbody2D& rising = Launch(Vector3f(1.5f, -1.5f, 0.0f), Vector2f(0.0f, 6.0f), "Rising");
    // Lies below the start height of -1.5, so the first step already counts as a new highest
    // point.
    float apex = -10.0f;
    bool markedAtApex = false;
    for (int i = 0; i < 150; ++i)
    {
        Step();
        if (HeightOf(rising) > apex)
        {
            apex = HeightOf(rising);
            const ContactRecord2D* record = RecordOf(platform, rising);
            // Overwritten at each new highest point, so after the loop it tells the state at the
            // top of the flight. A launch at 6 under gravity 9.81 climbs about 36 / 19.62 = 1.83,
            // from -1.5 to roughly 0.33, where the box still overlaps the platform.
            markedAtApex = record && !record->enabled;
        }
    }
    // Resting height of the centre: the platform's top at 0.25 plus half the box, 0.5.
    EXPECT_NEAR(HeightOf(falling), 0.75f, 0.05f);
    EXPECT_GT(apex, 0.0f);
    EXPECT_TRUE(markedAtApex);
    // Its contact stayed ignored: it fell back through.
    EXPECT_LT(HeightOf(rising), -2.0f);
    // Both marks and contact have ended by now; a leftover mark would show that the listener does
    // not drop them with the contact.
    EXPECT_EQ(GetCollisionListener2D().GetMarkedContactCount(), 0u);
}

// Turning by 180 degrees and mirroring Y both make the platform's up direction point down in the
// world, so the solid face is now the underside.
TEST_F(PlatformAndSurfaceEffector2DTest, AnUpsideDownPlatformWorksTheOtherWay)
{
    for (const bool mirrored : {false, true})
    {
        SCOPED_TRACE(mirrored);
        PlatformEffector2D& platform = MakePlatform();
        Transform& transform = TransformOf(platform.GetGameObject());
        if (mirrored)
            transform.SetLocalScale(Vector3f(1.0f, -1.0f, 1.0f));
        else
            transform.SetRotation(RotationAboutZ(180.0f * kDeg2Rad));
        Rigidbody2D& falling = Launch(Vector3f(-1.5f, 2.0f, 0.0f), Vector2f(0.0f, 0.0f), "Falling");
        Rigidbody2D& rising = Launch(Vector3f(1.5f, -1.5f, 0.0f), Vector2f(0.0f, 6.0f), "Rising");
        // Without gravity the box stays where the underside stops it, at -0.25 - 0.5 = -0.75,
        // instead of dropping away again.
        rising.SetGravityScale(0.0f);
        Step(100);
        EXPECT_LT(HeightOf(falling), -2.0f);
        EXPECT_NEAR(HeightOf(rising), -0.75f, 0.05f);
        DestroyRootHierarchies();
    }
}

// The box comes straight down, so its normal matches the up direction exactly. A comparison of
// cosines alone would see 1 against cos(0) = 1 and keep the contact, so a zero arc needs its own
// branch in OnContactBegin.
TEST_F(PlatformAndSurfaceEffector2DTest, ANoSurfaceArcLetsEverythingThrough)
{
    PlatformEffector2D& platform = MakePlatform();
    platform.SetSurfaceArc(0.0f);
    Rigidbody2D& falling = Launch(Vector3f(0.0f, 2.0f, 0.0f), Vector2f(0.0f, 0.0f));
    Step(100);
    EXPECT_LT(HeightOf(falling), -2.0f);
}

TEST_F(PlatformAndSurfaceEffector2DTest, SidesLoseTheirFrictionAndTheTopKeepsTheMix)
{
    // A wall 1 wide and 6 high; one box resting on its top, one pressed against its side.
    PlatformEffector2D& wall = MakeEffector<PlatformEffector2D>(Vector3f::zero, Vector2f(1.0f, 6.0f), false);
    // The wall's top is at 3, so a box centred at 3.49 sinks in by 0.01; the one at 0.99 overlaps
    // the wall's side at 0.5 by the same amount. Both contacts therefore begin at once.
    Rigidbody2D& onTop = Launch(Vector3f(0.0f, 3.49f, 0.0f), Vector2f(0.0f, 0.0f), "OnTop");
    Rigidbody2D& atSide = Launch(Vector3f(0.99f, 0.0f, 0.0f), Vector2f(-1.0f, 0.0f), "AtSide");
    atSide.SetGravityScale(0.0f);
    Step(2);
    const ContactRecord2D* top = RecordOf(wall, onTop);
    const ContactRecord2D* side = RecordOf(wall, atSide);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(side, nullptr);
    EXPECT_TRUE(top->enabled);
    // The side normal stands at 90 degrees to up, right on the edge of the default 180 degree arc,
    // and must still count as inside it.
    EXPECT_TRUE(side->enabled);
    EXPECT_NEAR(top->manifold.friction, 0.4f, 1e-6f);
    EXPECT_EQ(side->manifold.friction, 0.0f);
    EXPECT_EQ(side->manifold.restitution, 0.0f);
    wall.SetUseSideFriction(true);
    // A contact is judged when it begins, so the changed setting needs a new box; the one already
    // at the side would keep its zero friction.
    Rigidbody2D& later = Launch(Vector3f(-0.99f, 0.0f, 0.0f), Vector2f(1.0f, 0.0f), "Later");
    later.SetGravityScale(0.0f);
    Step(2);
    ASSERT_NE(RecordOf(wall, later), nullptr);
    EXPECT_NEAR(RecordOf(wall, later)->manifold.friction, 0.4f, 1e-6f);
}

TEST_F(PlatformAndSurfaceEffector2DTest, GroupingIgnoresEveryShapeOfABodyWithAnIgnoredContact)
{
    for (const bool grouping : {false, true})
    {
        SCOPED_TRACE(grouping);
        // A thin bar from x -2 to 2.
        PlatformEffector2D& platform = MakeEffector<PlatformEffector2D>(Vector3f::zero, Vector2f(4.0f, 0.2f), false);
        platform.SetUseOneWayGrouping(grouping);
        // One box rises into the bar from below; the body's second box meets the bar's end from
        // the side, a normal inside the surface arc.
        Rigidbody2D& body = Launch(Vector3f(0.0f, -0.65f, 0.0f), Vector2f(1.0f, 1.0f), "Pair");
        body.SetGravityScale(0.0f);
        BoxCollider2D& second = AddAtRunTime<BoxCollider2D>(body.GetGameObject());
        second.SetOffset(Vector2f(-2.65f, 0.65f));
        second.Recreate(true, nullptr);
        Step(20);
        // With grouping the second contact is marked as well and the body keeps its sideways speed
        // of 1. Without it that contact stays solid and the bar's end stops the body.
        EXPECT_EQ(GetCollisionListener2D().GetMarkedContactCount(), grouping ? 2u : 1u);
        if (grouping)
            EXPECT_NEAR(VelocityOf(body).x, 1.0f, 1e-5f);
        else
            EXPECT_LT(VelocityOf(body).x, 0.5f);
        DestroyRootHierarchies();
    }
}

TEST_F(PlatformAndSurfaceEffector2DTest, ASurfaceDrivesARestingBodyTowardsItsSpeed)
{
    for (const bool facingDown : {false, true})
    {
        SCOPED_TRACE(facingDown);
        SurfaceEffector2D& surface = MakeEffector<SurfaceEffector2D>(Vector3f::zero, Vector2f(40.0f, 1.0f), false);
        // Friction would hold the box back and spoil the exact speeds expected below.
        surface.SetUseFriction(false);
        if (facingDown)
            TransformOf(surface.GetGameObject()).SetRotation(RotationAboutZ(180.0f * kDeg2Rad));
        // Held against the top by gravity, or against the underside by gravity turned round.
        Rigidbody2D& body = Launch(Vector3f(0.0f, facingDown ? -0.99f : 0.99f, 0.0f), Vector2f(0.0f, 0.0f));
        body.SetGravityScale(facingDown ? -1.0f : 1.0f);
        // Serves as both the sign and the target speed: the surface's own right direction points
        // to negative X once it is turned over.
        const float direction = facingDown ? -1.0f : 1.0f;
        Step();
        ASSERT_EQ(surface.GetContacts().size(), 1u);
        EXPECT_NEAR(VelocityOf(body).x, 0.1f * direction, 1e-5f);
        float expected = 0.1f * direction;
        for (int i = 0; i < 20; ++i)
        {
            Step();
            // A step closes a tenth of the remaining gap to the target: 0.1, then 0.1 + 0.1 * 0.9
            // = 0.19, then 0.271, so the speed nears 1 without passing it.
            expected += 0.1f * (direction - expected);
            EXPECT_NEAR(VelocityOf(body).x, expected, 1e-4f);
        }
        EXPECT_EQ(RecordOf(surface, body)->manifold.friction, 0.0f);
        DestroyRootHierarchies();
    }
}

TEST_F(PlatformAndSurfaceEffector2DTest, WithFrictionKeptTheMixedFrictionSlowsTheBody)
{
    SurfaceEffector2D& surface = MakeEffector<SurfaceEffector2D>(Vector3f::zero, Vector2f(40.0f, 1.0f), false);
    Rigidbody2D& body = Launch(Vector3f(0.0f, 0.99f, 0.0f), Vector2f(0.0f, 0.0f));
    Step(20);
    EXPECT_NEAR(RecordOf(surface, body)->manifold.friction, 0.4f, 1e-6f);
    EXPECT_GT(VelocityOf(body).x, 0.0f);
    // Twenty steps without friction would give 1 - 0.9^20, about 0.878. The body must stay at
    // least 0.05 under that, below about 0.828, for friction to have had a real effect.
    EXPECT_LT(VelocityOf(body).x, 1.0f - std::pow(0.9f, 20.0f) - 0.05f);
}

// A push through the centre of mass gives no turning, while the same push at the contact, half a
// box lower, does. Surface friction is off because it would also turn the box.
TEST_F(PlatformAndSurfaceEffector2DTest, PushingAtTheContactSpinsABox)
{
    for (const bool atContact : {false, true})
    {
        SCOPED_TRACE(atContact);
        SurfaceEffector2D& surface = MakeEffector<SurfaceEffector2D>(Vector3f::zero, Vector2f(40.0f, 1.0f), false);
        surface.SetUseContactForce(atContact);
        surface.SetUseFriction(false);
        // Made without Launch, which freezes the rotation this test measures.
        Rigidbody2D& body = BodyOf(Make("Box", {"Transform", "Rigidbody2D", "BoxCollider2D"}, Vector3f(0, 0.99f, 0)));
        Step();
        const float spin = Box2DLayer::GetAngularVelocity(*body.GetBody());
        if (atContact)
            EXPECT_GT(std::fabs(spin), 0.01f);
        else
            EXPECT_NEAR(spin, 0.0f, 1e-6f);
        DestroyRootHierarchies();
    }
}

TEST_F(PlatformAndSurfaceEffector2DTest, StoredArcsAreBroughtIntoRange)
{
    struct Case
    {
        float stored;
        float surfaceArc;
        float sideArc;
    };
    // Infinity goes to 0 like NaN, not to the top of the range. 400 shows that the two arcs have
    // different tops, 360 and 180, and 90 fits both.
    const Case cases[] = {{NAN, 0.0f, 0.0f}, {INFINITY, 0.0f, 0.0f}, {-5.0f, 0.0f, 0.0f}, {400.0f, 360.0f, 180.0f},
                          {90.0f, 90.0f, 90.0f}};
    for (const Case& c : cases)
    {
        PlatformEffector2D* platform = CreateObject<PlatformEffector2D>(kMemBaseObject);
        platform->Reset();
        platform->SetSurfaceArc(c.stored);
        platform->SetSideArc(c.stored);
        // The setters store what they are given; the values are brought into range here.
        platform->CheckConsistency();
        EXPECT_EQ(platform->GetSurfaceArc(), c.surfaceArc) << c.stored;
        EXPECT_EQ(platform->GetSideArc(), c.sideArc) << c.stored;
        Object::DestroySingle(platform);
    }
    SurfaceEffector2D* surface = CreateObject<SurfaceEffector2D>(kMemBaseObject);
    surface->Reset();
    surface->SetForceScale(3.0f);
    surface->SetSpeed(-2e6f);
    surface->CheckConsistency();
    EXPECT_EQ(surface->GetForceScale(), 1.0f);
    EXPECT_EQ(surface->GetSpeed(), -1000000.0f);
    Object::DestroySingle(surface);
}
