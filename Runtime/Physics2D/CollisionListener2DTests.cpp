/*
 * Builds small scenes of game objects with recorders, steps the world and compares the messages
 * the recorders noted. Most tests let Box2D make the contacts through Step; one calls the listener
 * directly, to fix the number and order of events between two reports. A recorder notes what its
 * own object hears, so a contact that reaches both sides is checked on two recorders.
 */
#include "Runtime/Physics2D/CollisionListener2D.h"

#include <cmath>

#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"

namespace
{
using CollisionListener2DTest = Physics2DTest;

// The object must have been made with a ContactRecorder2D, since the query result is dereferenced
// unchecked.
ContactRecorder2D& RecorderOf(const Kolvi::GameObject& object)
{
    return *object.QueryComponent<ContactRecorder2D>();
}

// A static floor of width 20 at y 0 and a ball of radius 0.5 resting on it or dropped from above.
struct FloorAndBall
{
    // The floor is 1 high and centred at y -0.5, so its top lies at 0. At the default height of
    // 0.5 the ball already touches it; 0.6 leaves a gap of 0.1 to fall through.
    explicit FloorAndBall(float height = 0.5f)
        : floor(Physics2DTest::Make("Floor", {"Transform", "BoxCollider2D", "ContactRecorder2D"}, Vector3f(0, -0.5f, 0))),
          ball(Physics2DTest::Make("Ball", {"Transform", "Rigidbody2D", "CircleCollider2D", "ContactRecorder2D"},
                                   Vector3f(0, height, 0)))
    {
        floor.QueryComponent<BoxCollider2D>()->SetSize(Vector2f(20.0f, 1.0f));
        floor.QueryComponent<BoxCollider2D>()->Recreate(true, nullptr);
    }
    Kolvi::GameObject& floor;
    Kolvi::GameObject& ball;
};

// Sets no b2Contact, only what the listener needs to find and fill a record.
Box2DLayer::ContactPair PairOf(Collider2D& a, Collider2D& b, bool sensor = false)
{
    Box2DLayer::ContactPair pair;
    pair.colliderA = &a;
    pair.colliderB = &b;
    pair.sensor = sensor;
    return pair;
}
} // namespace

TEST_F(CollisionListener2DTest, ARestingBallEntersOnceThenStaysAndBothSidesHearIt)
{
    FloorAndBall scene(0.6f);
    Step(20);
    ContactRecorder2D& ball = RecorderOf(scene.ball);
    ContactRecorder2D& floor = RecorderOf(scene.floor);
    // The ball's rigidbody and collider share one object and the floor has no rigidbody, so each
    // side is a single receiver and hears one enter.
    EXPECT_EQ(ball.Count("OnCollisionEnter2D"), 1u);
    EXPECT_EQ(floor.Count("OnCollisionEnter2D"), 1u);
    // The number of stays depends on the step in which the ball lands, so only a lower bound is
    // tested.
    EXPECT_GE(ball.Count("OnCollisionStay2D"), 1u);
    EXPECT_EQ(ball.Count("OnCollisionExit2D"), 0u);
    EXPECT_EQ(ball.contacts[0].other, scene.floor.QueryComponent<BoxCollider2D>());
    EXPECT_EQ(floor.contacts[0].other, scene.ball.QueryComponent<CircleCollider2D>());
    EXPECT_EQ(floor.contacts[0].view.rigidbody, scene.ball.QueryComponent<Rigidbody2D>());
}

TEST_F(CollisionListener2DTest, TheTwoViewsSeeOppositeNormalsAndRelativeVelocities)
{
    FloorAndBall scene;
    // The ball starts in contact, so the enter is past by the time the last entries are read.
    Step(3);
    // Sliding along the floor.
    Box2DLayer::SetLinearVelocity(*BodyOf(scene.ball).GetBody(), Vector2f(3.0f, 0.0f));
    Step();
    const RecordedContact2D& ball = RecorderOf(scene.ball).contacts.back();
    const RecordedContact2D& floor = RecorderOf(scene.floor).contacts.back();
    ASSERT_EQ(ball.message, "OnCollisionStay2D");
    ASSERT_GE(ball.view.pointCount, 1);
    // The ball sees the floor push it up; the floor sees the ball from above.
    EXPECT_NEAR(ball.view.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(floor.view.normal.y, -1.0f, 1e-4f);
    // Exact equality holds because both views come from one manifold and differ only in sign.
    EXPECT_EQ(ball.view.relativeVelocity, -floor.view.relativeVelocity);
    // The bound is well under the 3.0 set above, as friction may slow the ball during the step.
    EXPECT_GT(ball.view.relativeVelocity.x, 1.0f);
}

TEST_F(CollisionListener2DTest, CollidersWithoutRigidbodiesNeverTouch)
{
    Kolvi::GameObject& a = Make("A", {"Transform", "BoxCollider2D", "ContactRecorder2D"});
    Make("B", {"Transform", "CircleCollider2D", "ContactRecorder2D"});
    // Neither side has a rigidbody to move it, so the world makes no contact and the listener no
    // record.
    Step(3);
    EXPECT_TRUE(RecorderOf(a).contacts.empty());
    EXPECT_EQ(GetCollisionListener2D().GetRecordCount(), 0u);
}

TEST_F(CollisionListener2DTest, AKinematicTriggerMeetsAStaticColliderAndStaysOnlyWhileAwake)
{
    Kolvi::GameObject& wall = Make("Wall", {"Transform", "BoxCollider2D", "ContactRecorder2D"});
    Kolvi::GameObject& probe = Make("Probe", {"Transform", "Rigidbody2D", "CircleCollider2D", "ContactRecorder2D"},
                                    Vector3f(0.6f, 0, 0));
    Rigidbody2D& body = BodyOf(probe);
    body.SetIsKinematic(true);
    CircleCollider2D& trigger = Get<CircleCollider2D>(probe);
    trigger.SetIsTrigger(true);
    trigger.Recreate(true, nullptr);
    Step();
    EXPECT_EQ(RecorderOf(probe).Count("OnTriggerEnter2D"), 1u);
    EXPECT_EQ(RecorderOf(wall).Count("OnTriggerEnter2D"), 1u);
    EXPECT_EQ(RecorderOf(wall).contacts[0].other, &trigger);
    // The first report sent the enter and moved the record to kStaying, so this step brings the
    // first stay.
    Step();
    EXPECT_EQ(RecorderOf(probe).Count("OnTriggerStay2D"), 1u);

    // The wall has no rigidbody, so once the probe sleeps neither side is awake: the count stays
    // at 1 over two steps, yet the record lives on and no exit is sent.
    body.SetSleeping(true);
    Step(2);
    EXPECT_EQ(RecorderOf(probe).Count("OnTriggerStay2D"), 1u);
    EXPECT_EQ(RecorderOf(probe).Count("OnTriggerExit2D"), 0u);

    body.SetSleeping(false);
    // At x 5 the probe is clear of the wall, which ends the contact with one exit for each side.
    TransformOf(probe).SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(RecorderOf(probe).Count("OnTriggerExit2D"), 1u);
    EXPECT_EQ(RecorderOf(wall).Count("OnTriggerExit2D"), 1u);
}

TEST_F(CollisionListener2DTest, TwoKinematicBodiesTouchOnlyThroughASensor)
{
    for (const bool sensor : {false, true})
    {
        Kolvi::GameObject& a = Make("A", {"Transform", "Rigidbody2D", "BoxCollider2D", "ContactRecorder2D"});
        Kolvi::GameObject& b =
            Make("B", {"Transform", "Rigidbody2D", "BoxCollider2D", "ContactRecorder2D"}, Vector3f(0.5f, 0, 0));
        BodyOf(a).SetIsKinematic(true);
        BodyOf(b).SetIsKinematic(true);
        // Only one of the two becomes a sensor, which is enough for the pair to touch.
        Get<BoxCollider2D>(b).SetIsTrigger(sensor);
        Get<BoxCollider2D>(b).Recreate(true, nullptr);
        Step();
        EXPECT_EQ(RecorderOf(a).Count("OnTriggerEnter2D"), sensor ? 1u : 0u);
        EXPECT_EQ(RecorderOf(a).Count("OnCollisionEnter2D"), 0u);
        // The pair is removed so that the next pass's objects meet only each other.
        DestroyGameObjectHierarchy(a);
        DestroyGameObjectHierarchy(b);
        Step();
    }
}

TEST_F(CollisionListener2DTest, RecordsFollowTheStatesOfTheirPairs)
{
    // Driven directly: begins and ends as the world reports them between two reports.
    Kolvi::GameObject& a = Make("A", {"Transform", "BoxCollider2D", "ContactRecorder2D"});
    Kolvi::GameObject& b = Make("B", {"Transform", "CircleCollider2D", "ContactRecorder2D"});
    Collider2D& colliderA = Get<BoxCollider2D>(a);
    Collider2D& colliderB = Get<CircleCollider2D>(b);
    CollisionListener2D& listener = GetCollisionListener2D();
    struct Case
    {
        const char* name;
        int32_t begins;
        int32_t ends;
        std::vector<std::string> messages;
    };
    // One begin and one end leave kEnteredAndExited, hence two messages from one report. With
    // three begins and two ends the count is still 1, so only the enter goes out; the third end
    // brings the exit too.
    const Case cases[] = {
        {"begin and end in one step", 1, 1, {"OnTriggerEnter2D", "OnTriggerExit2D"}},
        {"three fixture pairs, two ended", 3, 2, {"OnTriggerEnter2D"}},
        {"three fixture pairs, all ended", 3, 3, {"OnTriggerEnter2D", "OnTriggerExit2D"}},
    };
    for (const Case& c : cases)
    {
        RecorderOf(a).contacts.clear();
        for (int32_t i = 0; i < c.begins; ++i)
            listener.BeginContact(PairOf(colliderA, colliderB, true));
        for (int32_t i = 0; i < c.ends; ++i)
            listener.EndContact(PairOf(colliderA, colliderB, true));
        listener.ReportContacts();
        std::vector<std::string> messages;
        for (const RecordedContact2D& contact : RecorderOf(a).contacts)
            messages.push_back(contact.message);
        EXPECT_EQ(messages, c.messages) << c.name;
        // What is left ends unreported.
        listener.RemoveColliderContacts(colliderA);
    }
    // The last of three ends after a report: one exit.
    for (int32_t i = 0; i < 3; ++i)
        listener.BeginContact(PairOf(colliderA, colliderB, true));
    // This report sets enterReported, so the final end below leaves kExited and not
    // kEnteredAndExited.
    listener.ReportContacts();
    RecorderOf(a).contacts.clear();
    // The count falls from 3 to 1, so the pair still touches. No stay is due either, as neither
    // side has a rigidbody.
    listener.EndContact(PairOf(colliderA, colliderB, true));
    listener.EndContact(PairOf(colliderA, colliderB, true));
    listener.ReportContacts();
    EXPECT_EQ(RecorderOf(a).Count("OnTriggerExit2D"), 0u);
    listener.EndContact(PairOf(colliderA, colliderB, true));
    listener.ReportContacts();
    EXPECT_EQ(RecorderOf(a).Count("OnTriggerExit2D"), 1u);
    EXPECT_EQ(listener.GetRecordCount(), 0u);
}

TEST_F(CollisionListener2DTest, DeactivatingATouchingColliderSendsNoExit)
{
    FloorAndBall scene;
    Step(3);
    // Without a first enter, the missing exit below would prove nothing.
    ASSERT_EQ(RecorderOf(scene.floor).Count("OnCollisionEnter2D"), 1u);
    scene.ball.Deactivate(kNormalDeactivate);
    Step(2);
    EXPECT_EQ(RecorderOf(scene.floor).Count("OnCollisionExit2D"), 0u);
    EXPECT_EQ(GetCollisionListener2D().GetRecordCount(), 0u);
}

TEST_F(CollisionListener2DTest, ARebuildThatKeepsItsContactsSendsNeitherExitNorEnter)
{
    FloorAndBall scene;
    Step(3);
    ContactRecorder2D& ball = RecorderOf(scene.ball);
    ASSERT_EQ(ball.Count("OnCollisionEnter2D"), 1u);
    // The pair has to begin again before the next report, or its suspended record would be
    // reported as an exit.
    scene.floor.QueryComponent<BoxCollider2D>()->Recreate(true, nullptr);
    Step(3);
    EXPECT_EQ(ball.Count("OnCollisionEnter2D"), 1u);
    EXPECT_EQ(ball.Count("OnCollisionExit2D"), 0u);
    // The first three steps give at most an enter and two stays, so a third stay must come after
    // the rebuild.
    EXPECT_GE(ball.Count("OnCollisionStay2D"), 3u);
}

TEST_F(CollisionListener2DTest, AChangeInsideAHandlerStopsTheEntryOnlyWhenTheSettingsSaySo)
{
    for (const bool stops : {false, true})
    {
        StoredSettings2D stored;
        stored.changeStopsCallbacks = stops;
        Load(*m_Settings, stored);
        FloorAndBall scene(0.6f);
        // Whichever side is served first removes the floor's fixtures.
        const auto removeFloor = [&](ContactRecorder2D&) {
            scene.floor.QueryComponent<BoxCollider2D>()->DestroyFixtures(false);
        };
        // Both sides get the hook because the test does not rely on which of them is served first.
        RecorderOf(scene.ball).hook = removeFloor;
        RecorderOf(scene.floor).hook = removeFloor;
        Step(20);
        const size_t enters =
            RecorderOf(scene.ball).Count("OnCollisionEnter2D") + RecorderOf(scene.floor).Count("OnCollisionEnter2D");
        // Without the setting the second side still hears the enter, so the sum is 2; with it,
        // delivery ends after the first receiver.
        EXPECT_EQ(enters, stops ? 1u : 2u) << stops;
        // The hooks refer to the local scene, so the objects go before it does.
        DestroyGameObjectHierarchy(scene.floor);
        DestroyGameObjectHierarchy(scene.ball);
    }
}

TEST_F(CollisionListener2DTest, LayersTheMatrixSeparatesNeverTouch)
{
    StoredSettings2D stored;
    // Both halves of the symmetric matrix are cleared: bit 9 in row 8 and bit 8 in row 9.
    stored.matrix[8] &= ~(1u << 9);
    stored.matrix[9] &= ~(1u << 8);
    Load(*m_Settings, stored);
    FloorAndBall scene;
    scene.ball.SetLayer(8);
    scene.floor.SetLayer(9);
    scene.floor.QueryComponent<BoxCollider2D>()->Refilter();
    Step(30);
    EXPECT_TRUE(RecorderOf(scene.ball).contacts.empty());
    // A ball held by the floor would stay near y 0.5; passing -1, the floor's underside, shows
    // that it fell through and that the recorder did not merely miss a contact.
    EXPECT_LT(TransformOf(scene.ball).GetPosition().y, -1.0f);
}
