/*
 * Runs small scenes step by step and checks what they report and where their bodies end up: touch
 * and trigger events, refusals, materials, damping, mass frames and repeatability. The fixture
 * supplies physics, a scene, a material and an error log. A recorder installed as the scene's
 * event callback collects the reports while steps run, and the test compares its vectors
 * afterwards. A scene takes its filter from its description, so tests that need persisting touches
 * reported replace the scene before they add actors. Motion is judged within tolerances, reports
 * and refusals by exact count, so logs are cleared wherever earlier entries would be counted too.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include "Host/PhysicsKit/BulletConvert.h"

#include "Host/PhysicsKit/KitTestSupport.h"

namespace physicskit
{
namespace
{
// The four trigger vectors run in parallel: index i in each belongs to the same report. Recorded
// Shape pointers may outlive their shape's place in the scene, so the tests only compare them and
// never read through them.
class RecordingEvents : public SimulationEventCallback
{
public:
    // Each pair overwrites lastPoints, so after a call with several pairs only the last pair's
    // points remain, and a pair with no points leaves it empty. A test that reads lastPoints
    // therefore needs a scene with a single touching pair.
    void onContact(const ContactPair* pairs, uint32_t count) override
    {
        for (uint32_t index = 0; index < count; ++index)
        {
            contacts.push_back(pairs[index].events);
            lastPoints.assign(pairs[index].points, pairs[index].points + pairs[index].contactCount);
        }
    }
    // One entry goes into every trigger vector per pair; skipping one would shift the indices of
    // all later reports against each other.
    void onTrigger(const TriggerPair* pairs, uint32_t count) override
    {
        for (uint32_t index = 0; index < count; ++index)
        {
            triggers.push_back(pairs[index].status);
            triggerShapes.push_back(pairs[index].triggerShape);
            otherShapes.push_back(pairs[index].otherShape);
            triggerFlags.push_back(pairs[index].flags);
        }
    }
    void onConstraintBreak(const ConstraintInfo*, uint32_t) override {}
    std::vector<uint32_t> contacts;
    // The points of the last contact report.
    std::vector<ContactPoint> lastPoints;
    std::vector<uint32_t> triggers;
    std::vector<Shape*> triggerShapes;
    std::vector<Shape*> otherShapes;
    std::vector<uint32_t> triggerFlags;
};

// Every report kind once, in the order it first came.
std::vector<uint32_t> DistinctInOrder(const std::vector<uint32_t>& events)
{
    // Only neighbours are compared: found, persists, persists, lost becomes found, persists, lost,
    // while found, lost, found keeps all three entries. This makes the result independent of how
    // many steps a touch lasted.
    std::vector<uint32_t> order;
    for (uint32_t event : events)
        if (order.empty() || order.back() != event)
            order.push_back(event);
    return order;
}

// The two bool arguments are ignored, so the decision rests on word 0 of both shapes. With 1 on
// one side and 0 on the other, (1 | 0) & 1 is 1 and the pair is suppressed; a single marked shape
// is enough. Other pairs are both solved and reported, so bodies really rest on what they touch.
PairFilterResult ReportEveryTouchEvent(const FilterData& a, bool, const FilterData& b, bool)
{
    // Word 0 bit 1 on either side: the pair is suppressed.
    if ((a.word0 | b.word0) & 1)
        return {kPairFilterSuppress, 0};
    return {kPairFilterKeep, kPairSolveContact | kPairNotifyTouchFound | kPairNotifyTouchPersists | kPairNotifyTouchLost};
}

// Adds a recorder and a way to swap the fixture's scene for one that also reports persisting
// touches.
class SceneTest : public KitSceneTest
{
protected:
    // A scene with the filter above reporting to the recorder.
    void UseReportingScene()
    {
        // Must run before the test makes its actors, because the scene they would be in is
        // released here. The dispatcher has to be set again, as a description without one is
        // refused.
        SceneDesc desc(m_Physics->getTolerancesScale());
        desc.gravity = {0.0f, -9.81f, 0.0f};
        desc.cpuDispatcher = &m_Dispatcher;
        desc.filterShader = &ReportEveryTouchEvent;
        desc.simulationEventCallback = &m_Events;
        m_Scene->release();
        m_Scene = m_Physics->createScene(desc);
    }
    // The actor must have at least one shape, because the pointer is dereferenced without a check.
    // With several shapes only the first is reached.
    static Shape& FirstShape(const RigidActor& actor)
    {
        Shape* shape = nullptr;
        actor.getShapes(&shape, 1);
        return *shape;
    }
    RecordingEvents m_Events;
};
} // namespace

// The floor's top is at -0.5 + 0.5 = 0, so a box of half height 0.5 dropped from 2.5 falls 2 and
// rests with its centre at 0.5. That takes about 0.64 s of the 3 s that 150 steps of 0.02 s give.
TEST_F(SceneTest, ABoxDroppedOnAStaticBoxRestsOnItAndReportsFoundPersistsLost)
{
    SceneDesc desc(m_Physics->getTolerancesScale());
    desc.gravity = {0.0f, -9.81f, 0.0f};
    desc.cpuDispatcher = &m_Dispatcher;
    desc.filterShader = &ReportEveryTouchEvent;
    RecordingEvents events;
    desc.simulationEventCallback = &events;
    m_Scene->release();
    m_Scene = m_Physics->createScene(desc);

    AddStaticBox(At(0, -0.5f, 0), {5, 0.5f, 5});
    RigidDynamic* box = AddDynamic(At(0, 2.5f, 0), BoxGeometry{{0.5f, 0.5f, 0.5f}});
    Step(150);
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.02f);
    // Lifting the resting box away ends the touch without removing anything, and the steps that
    // follow bring the lost report.
    box->setGlobalPose(At(0, 50, 0));
    Step(2);
    EXPECT_EQ(DistinctInOrder(events.contacts),
              (std::vector<uint32_t>{kPairNotifyTouchFound, kPairNotifyTouchPersists, kPairNotifyTouchLost}));
    EXPECT_TRUE(events.triggers.empty());
}

// Checks the content of a contact report once the box is at rest: one point per lower corner, each
// at the floor's height.
TEST_F(SceneTest, ARestingBoxReportsItsPointsWithNormalsTowardsTheFirstShapeAndImpulsesThatCarryIt)
{
    UseReportingScene();
    // The floor is made first, so it is the pair's first shape.
    AddStaticBox(At(0, -0.5f, 0), {5, 0.5f, 5});
    AddDynamic(At(0, 0.6f, 0), BoxGeometry{{0.5f, 0.5f, 0.5f}});
    Step(100);
    // The last report has to be a persisting one, so that lastPoints describes the settled box and
    // not its landing.
    ASSERT_EQ(m_Events.contacts.back(), uint32_t(kPairNotifyTouchPersists));
    ASSERT_EQ(m_Events.lastPoints.size(), 4u);
    float carried = 0.0f;
    for (const ContactPoint& point : m_Events.lastPoints)
    {
        EXPECT_NEAR(point.normal.y, -1.0f, 1e-4f);
        EXPECT_NEAR(point.position.y, 0.0f, 0.02f);
        EXPECT_NEAR(std::fabs(point.position.x), 0.5f, 0.02f);
        EXPECT_LE(point.separation, 0.01f);
        // The normal points from the box down to the floor, so the impulses have a negative y and
        // are subtracted to give a positive sum. Four corners together carry 9.81 * 0.02 = 0.196,
        // about 0.049 each.
        carried -= point.impulse.y;
    }
    // The box's density is 1 and its volume 1: its weight over one step.
    EXPECT_NEAR(carried, 9.81f * 0.02f, 0.02f);
}

// Uses two boxes 4 apart, so they can't touch each other: one marked before the first step, the
// other only after it has come to rest.
TEST_F(SceneTest, ASuppressedPairNeitherSolvesNorReportsAndSuppressingATouchingOneLosesIt)
{
    UseReportingScene();
    AddStaticBox(At(0, -0.5f, 0), {5, 0.5f, 5});
    RigidDynamic* ghost = AddDynamic(At(-2, 0.6f, 0), BoxGeometry{{0.5f, 0.5f, 0.5f}});
    // Set before any step, so the ghost never gets a touch that could be reported. In 50 steps, 1
    // s, it falls about 4.9, far below the -1 that is asked for.
    FirstShape(*ghost).setSimulationFilterData({1, 0, 0, 0});
    RigidDynamic* box = AddDynamic(At(2, 0.6f, 0), BoxGeometry{{0.5f, 0.5f, 0.5f}});
    Step(50);
    EXPECT_LT(ghost->getGlobalPose().p.y, -1.0f) << "it fell through the floor";
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.5f, 0.02f);
    EXPECT_EQ(DistinctInOrder(m_Events.contacts),
              (std::vector<uint32_t>{kPairNotifyTouchFound, kPairNotifyTouchPersists}))
        << "the resting box's touch alone";
    m_Events.contacts.clear();
    // New filter data makes the existing pair be filtered again. The exact comparison below
    // demands a single lost report, with no persisting one before it and no repeat later.
    FirstShape(*box).setSimulationFilterData({1, 0, 0, 0});
    Step(50);
    EXPECT_EQ(m_Events.contacts, std::vector<uint32_t>{kPairNotifyTouchLost});
    EXPECT_LT(box->getGlobalPose().p.y, -1.0f);
}

// The fixture's scene is used as it is, with just a callback added. The box lands after about 7 of
// the 20 steps and then stays, so a persisting report would have shown up.
TEST_F(SceneTest, WithoutAFilterShaderEveryPairReportsFoundAndLostOnly)
{
    RecordingEvents events;
    m_Scene->setSimulationEventCallback(&events);
    AddStaticBox(At(0, -0.5f, 0), {5, 0.5f, 5});
    RigidDynamic* box = AddDynamic(At(0, 0.6f, 0), BoxGeometry{{0.5f, 0.5f, 0.5f}});
    Step(20);
    box->setGlobalPose(At(0, 50, 0));
    Step(2);
    // Compared without DistinctInOrder, so a second found or lost would fail too.
    EXPECT_EQ(events.contacts, (std::vector<uint32_t>{kPairNotifyTouchFound, kPairNotifyTouchLost}));
}

// The ball's centre is within reach of the gate from y 0.25 + 0.2 = 0.45 down to -0.45, which it
// crosses in about 0.15 s or 7 steps. Several steps inside must still give one found report, and
// nothing may slow the fall: 1.2 s take it to about -5.
TEST_F(SceneTest, ASphereFallingThroughATriggerReportsFoundAndLostAndNoContact)
{
    RecordingEvents events;
    m_Scene->setSimulationEventCallback(&events);
    RigidStatic* gate = AddStaticBox(At(0, 0, 0), {2, 0.25f, 2}, kTriggerShape | kSceneQueryShape);
    Shape* gateShape = nullptr;
    gate->getShapes(&gateShape, 1);
    RigidDynamic* ball = AddDynamic(At(0, 2, 0), SphereGeometry{0.2f});
    Step(60);
    EXPECT_LT(ball->getGlobalPose().p.y, -2.0f);
    EXPECT_EQ(events.triggers, (std::vector<uint32_t>{kPairNotifyTouchFound, kPairNotifyTouchLost}));
    EXPECT_EQ(events.triggerShapes, (std::vector<Shape*>{gateShape, gateShape}));
    EXPECT_TRUE(events.contacts.empty());
}

// Covers three ways for a pair to end without the shapes moving apart. The lost report must then
// say which side went away.
TEST_F(SceneTest, AShapeLeavingWhileInsideATriggerIsLostWithItsRemovedFlagAtTheNextFetch)
{
    enum class Leaves
    {
        BallShapeDetached,
        BallActorRemoved,
        GateReleased,
    };
    struct Case
    {
        Leaves leaves;
        uint32_t flags;
    };
    // The flag names the side that left: the ball is the other shape of the pair, the gate its
    // trigger shape.
    const Case cases[] = {{Leaves::BallShapeDetached, kTriggerPairRemovedOtherShape},
                          {Leaves::BallActorRemoved, kTriggerPairRemovedOtherShape},
                          {Leaves::GateReleased, kTriggerPairRemovedTriggerShape}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.leaves));
        RecordingEvents events;
        m_Scene->setSimulationEventCallback(&events);
        RigidStatic* gate = AddStaticBox(At(0, 0, 0), {2, 2, 2}, kTriggerShape | kSceneQueryShape);
        RigidDynamic* ball = AddDynamic(At(0, 0, 0), SphereGeometry{0.2f});
        Step(2);
        ASSERT_EQ(events.triggers, std::vector<uint32_t>{kPairNotifyTouchFound});
        Shape* ballShape = nullptr;
        ball->getShapes(&ballShape, 1);
        switch (c.leaves)
        {
        case Leaves::BallShapeDetached: ball->detachShape(*ballShape); break;
        case Leaves::BallActorRemoved: m_Scene->removeActor(*ball); break;
        case Leaves::GateReleased: gate->release(); break;
        }
        Step(2);
        // Lost once, before anything the steps after it find; nothing more after it.
        EXPECT_EQ(events.triggers, (std::vector<uint32_t>{kPairNotifyTouchFound, kPairNotifyTouchLost}));
        EXPECT_EQ(events.triggerFlags, (std::vector<uint32_t>{0, c.flags}));
        // The recorder lives for one round of the loop only, so the scene must let go of it before
        // the round ends and before the clean-up releases.
        m_Scene->setSimulationEventCallback(nullptr);
        // In the last case the gate is already released and must not be released twice. The ball
        // is still owned by the test in all three cases, since removing an actor or detaching a
        // shape doesn't release the actor.
        if (c.leaves != Leaves::GateReleased)
            gate->release();
        ball->release();
    }
}

// Guards the bookkeeping of pairs when entries are taken out of the middle: removals must neither
// skip a pair nor hit one that belongs to another shape.
TEST_F(SceneTest, ALeavingShapeLosesExactlyItsOwnPairsWhateverLeftTheTableBefore)
{
    RecordingEvents events;
    m_Scene->setSimulationEventCallback(&events);
    // Two gates, four balls in each, the gates' pairs found in one step and mixed in the table.
    RigidStatic* gates[2] = {AddStaticBox(At(0, 0, 0), {2, 2, 2}, kTriggerShape | kSceneQueryShape),
                             AddStaticBox(At(10, 0, 0), {2, 2, 2}, kTriggerShape | kSceneQueryShape)};
    std::vector<RigidDynamic*> balls;
    // Puts balls at -1.5, -0.5, 0.5 and 1.5 around each gate's centre. At radius 0.2 they reach
    // 1.7 at most, inside the gate's 2, and don't touch each other. The test's 6 steps let them
    // fall only about 0.08, so no ball leaves a gate by itself.
    for (int gate = 0; gate < 2; ++gate)
        for (int ball = 0; ball < 4; ++ball)
            balls.push_back(AddDynamic(At(10.0f * float(gate) - 1.5f + float(ball), 0, 0), SphereGeometry{0.2f}));
    Step(1);
    ASSERT_EQ(events.triggers, std::vector<uint32_t>(8, kPairNotifyTouchFound));
    // Each gate's balls as found, sorted.
    std::vector<Shape*> inside[2];
    // Sorts the reports by gate while both gates still exist; a report whose trigger isn't the
    // first gate's shape counts for the second.
    for (size_t index = 0; index < events.otherShapes.size(); ++index)
        inside[events.triggerShapes[index] == &FirstShape(*gates[0]) ? 0 : 1].push_back(events.otherShapes[index]);
    for (std::vector<Shape*>& shapes : inside)
    {
        ASSERT_EQ(shapes.size(), 4u);
        // The order of reports isn't under test, so both the expected and the reported shapes are
        // sorted by address before they are compared.
        std::sort(shapes.begin(), shapes.end());
    }
    // The lost reports since the first one given, the shapes that left, sorted.
    const auto lostSince = [&](size_t first, uint32_t flags) {
        std::vector<Shape*> lost;
        for (size_t index = first; index < events.triggers.size(); ++index)
        {
            EXPECT_EQ(events.triggers[index], kPairNotifyTouchLost);
            EXPECT_EQ(events.triggerFlags[index], flags);
            lost.push_back(events.otherShapes[index]);
        }
        std::sort(lost.begin(), lost.end());
        return lost;
    };

    // A ball of the first gate goes: a later pair takes its pair's place in the table.
    Shape* leaving = &FirstShape(*balls[1]);
    // Marks where the new reports will start, so earlier ones stay in the vectors without being
    // counted again.
    size_t seen = events.triggers.size();
    m_Scene->removeActor(*balls[1]);
    Step(1);
    EXPECT_EQ(lostSince(seen, kTriggerPairRemovedOtherShape), std::vector<Shape*>{leaving});
    // Keeps the expectation in step with the scene: three balls are left for the first gate's
    // release.
    inside[0].erase(std::find(inside[0].begin(), inside[0].end(), leaving));

    // The first gate then loses its other three and nothing of the other gate's; the other
    // gate's four are still inside and go with it.
    for (int gate = 0; gate < 2; ++gate)
    {
        SCOPED_TRACE(gate);
        seen = events.triggers.size();
        gates[gate]->release();
        Step(2);
        EXPECT_EQ(lostSince(seen, kTriggerPairRemovedTriggerShape), inside[gate]);
    }
    m_Scene->setSimulationEventCallback(nullptr);
    // The removed ball is in the list as well; it left the scene but was not released.
    for (RigidDynamic* ball : balls)
        ball->release();
}

// Edits shapes in the middle of a touch. A change of size or place may not end and restart the
// pair, whereas a change of kind has to end it.
TEST_F(SceneTest, ANewGeometryOrPoseKeepsATouchAndNewFlagsLoseIt)
{
    UseReportingScene();
    AddStaticBox(At(10, -0.5f, 0), {2, 0.5f, 2});
    RigidDynamic* box = AddDynamic(At(10, 0.5f, 0), BoxGeometry{{0.5f, 0.5f, 0.5f}});
    AddStaticBox(At(0, 0, 0), {2, 2, 2}, kTriggerShape | kSceneQueryShape);
    RigidDynamic* ball = AddDynamic(At(0, 0, 0), SphereGeometry{0.2f});
    // Without this the ball would sink through the trigger, and the reports would depend on the
    // number of steps.
    ball->setActorFlag(kActorDisableGravity, true);
    Step(10);
    ASSERT_EQ(DistinctInOrder(m_Events.contacts), (std::vector<uint32_t>{kPairNotifyTouchFound, kPairNotifyTouchPersists}));
    ASSERT_EQ(m_Events.triggers, std::vector<uint32_t>{kPairNotifyTouchFound});
    // Only the contacts are cleared. The trigger vector keeps its first found report, so the later
    // comparisons cover the whole test.
    m_Events.contacts.clear();
    // The half height stays 0.5, so the smaller box still stands on the floor and its touch has no
    // reason to break.
    FirstShape(*box).setGeometry(BoxGeometry{{0.45f, 0.5f, 0.45f}});
    FirstShape(*ball).setLocalPose(At(0.1f, 0, 0));
    FirstShape(*ball).setGeometry(SphereGeometry{0.25f});
    Step(10);
    // Still touching: the box's touch goes on, the ball stays inside without a second entry.
    EXPECT_EQ(DistinctInOrder(m_Events.contacts), std::vector<uint32_t>{kPairNotifyTouchPersists});
    EXPECT_EQ(m_Events.triggers, std::vector<uint32_t>{kPairNotifyTouchFound});
    // A ball turned trigger no longer overlaps the trigger: lost, and not removed.
    FirstShape(*ball).setFlags(kTriggerShape | kSceneQueryShape);
    Step(2);
    EXPECT_EQ(m_Events.triggers, (std::vector<uint32_t>{kPairNotifyTouchFound, kPairNotifyTouchLost}));
    // Both flags are 0 because the two shapes are still there; a removed flag belongs to a shape
    // that has left.
    EXPECT_EQ(m_Events.triggerFlags, (std::vector<uint32_t>{0, 0}));
}

// The sensor is added after the carrier has entered the scene and has a Bullet object of its own,
// which must be moved along with the body. In 10 steps the carrier falls about 0.2, so an object
// left at its first place would be noticed.
TEST_F(SceneTest, ATriggerShapeOnADynamicActorTravelsWithIt)
{
    RigidDynamic* carrier = AddDynamic(At(0, 5, 0), SphereGeometry{0.5f});
    Shape* sensor = carrier->createShape(SphereGeometry{1.0f}, *m_Material, kTriggerShape);
    ASSERT_NE(sensor, nullptr);
    Step(10);
    const btTransform& sensorPose = sensor->m_SeparateObject->getWorldTransform();
    EXPECT_FLOAT_EQ(float(sensorPose.getOrigin().y()), carrier->getGlobalPose().p.y);
}

// Half the speed after the bounce gives a quarter of the height: 0.5 * 0.5 * 2 = 0.5, accepted
// from 0.3 to 0.7. Floor and ball share one material, so averaging leaves the 0.5 unchanged.
TEST_F(SceneTest, RestitutionOfOneHalfReboundsAQuarterOfTheDrop)
{
    Material* bouncy = m_Physics->createMaterial(0.6f, 0.6f, 0.5f);
    RigidStatic* floor = m_Physics->createRigidStatic(At(0, -0.5f, 0));
    floor->createShape(BoxGeometry{{5, 0.5f, 5}}, *bouncy);
    m_Scene->addActor(*floor);
    const float drop = 2.0f;
    RigidDynamic* ball = AddDynamic(At(0, 0.5f + drop, 0), SphereGeometry{0.5f}, bouncy);
    float lowest = 10.0f, rebound = 0.0f;
    for (int step = 0; step < 150; ++step)
    {
        Step();
        const float height = ball->getGlobalPose().p.y - 0.5f;
        // During the first fall the velocity is negative and lowest stays at 10, so the starting
        // height of 2 is never taken for a rebound. Counting begins once a height below 0.05 is
        // seen with the ball moving up.
        if (ball->getLinearVelocity().y > 0.0f || lowest < 0.05f)
            lowest = std::min(lowest, height);
        if (lowest < 0.05f)
            rebound = std::max(rebound, height);
    }
    EXPECT_GE(rebound, 0.15f * drop);
    EXPECT_LE(rebound, 0.35f * drop);
}

// A drop of 2 hits the floor at about sqrt(2 * 9.81 * 2) = 6.3. With the threshold at 100 even a
// restitution of 1 must not throw the ball back.
TEST_F(SceneTest, RestitutionActsAboveTheBounceThresholdOnly)
{
    Material* bouncy = m_Physics->createMaterial(0.6f, 0.6f, 1.0f);
    RigidStatic* floor = m_Physics->createRigidStatic(At(0, -0.5f, 0));
    floor->createShape(BoxGeometry{{5, 0.5f, 5}}, *bouncy);
    m_Scene->addActor(*floor);
    m_Scene->setBounceThresholdVelocity(100.0f);
    RigidDynamic* ball = AddDynamic(At(0, 2.5f, 0), SphereGeometry{0.5f}, bouncy);
    float highestAfterTouch = 0.0f;
    bool touched = false;
    for (int step = 0; step < 100; ++step)
    {
        Step();
        const float height = ball->getGlobalPose().p.y - 0.5f;
        // Stays true after the first touch; until then heights are left out, as they belong to the
        // drop.
        touched = touched || height < 0.05f;
        if (touched)
            highestAfterTouch = std::max(highestAfterTouch, height);
    }
    // Needed for the next check to mean anything: a ball that never landed would leave
    // highestAfterTouch at 0 and pass it.
    EXPECT_TRUE(touched);
    EXPECT_LT(highestAfterTouch, 0.1f);
}

// Besides NaN and infinity the cases include finite values that are out of range: a rotation of
// length 2 and a mass of 0.
TEST_F(SceneTest, NonFiniteValuesAreRefusedWithOneInvalidParameterReport)
{
    RigidDynamic* box = AddDynamic(At(0, 1, 0), BoxGeometry{{0.5f, 0.5f, 0.5f}});
    const float nan = std::nanf("");
    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"pose", [&] { box->setGlobalPose(At(nan, 0, 0)); }},
        {"rotation", [&] { box->setGlobalPose({{0, 0, 0}, {0, 0, 0, 2}}); }},
        {"velocity", [&] { box->setLinearVelocity({0, nan, 0}); }},
        {"angular velocity", [&] { box->setAngularVelocity({0, 0, INFINITY}); }},
        {"force", [&] { box->addForce({nan, 0, 0}); }},
        {"mass", [&] { box->setMass(0.0f); }},
        {"gravity", [&] { m_Scene->setGravity({nan, 0, 0}); }},
        {"step", [&] { EXPECT_FALSE(m_Scene->simulate(nan)); }},
    };
    for (const Case& c : cases)
    {
        m_Errors.reports.clear();
        c.call();
        EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u) << c.name;
        // Together with the count above this excludes a second report of another kind for the same
        // call.
        EXPECT_EQ(m_Errors.reports.size(), 1u) << c.name;
    }
    // A refused call must leave the old state whole, so pose, velocity and gravity still have
    // their starting values.
    EXPECT_EQ(box->getGlobalPose(), At(0, 1, 0));
    EXPECT_EQ(box->getLinearVelocity(), (Vec3{0, 0, 0}));
    EXPECT_EQ(m_Scene->getGravity(), (Vec3{0, -9.81f, 0}));
    m_Errors.reports.clear();
    EXPECT_EQ(m_Physics->createRigidDynamic(At(0, nan, 0)), nullptr);
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u);
}

// Each refused geometry differs from a valid one in a single value. A capsule's second value may
// be 0, as the accepted shape below shows, but not negative.
TEST_F(SceneTest, SizesMustBePositiveAndFinite)
{
    RigidStatic* actor = m_Physics->createRigidStatic(At(0, 0, 0));
    const Geometry refused[] = {BoxGeometry{{0, 1, 1}},        BoxGeometry{{1, -1, 1}}, BoxGeometry{{1, 1, INFINITY}},
                                SphereGeometry{0.0f},          SphereGeometry{std::nanf("")},
                                CapsuleGeometry{0.0f, 1.0f},   CapsuleGeometry{0.5f, -1.0f}};
    for (const Geometry& geometry : refused)
    {
        m_Errors.reports.clear();
        EXPECT_EQ(actor->createShape(geometry, *m_Material), nullptr);
        EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u);
    }
    Shape* capsule = actor->createShape(CapsuleGeometry{0.5f, 0.0f}, *m_Material);
    ASSERT_NE(capsule, nullptr);
    m_Errors.reports.clear();
    capsule->setGeometry(SphereGeometry{-1.0f});
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u);
    // The refused sphere must not replace the capsule, not even its type.
    EXPECT_TRUE(std::holds_alternative<CapsuleGeometry>(capsule->getGeometry()));
    EXPECT_EQ(actor->getNbShapes(), 1u);
}

// Every word and value set is different, so a getter that mixed up two fields would be caught.
// Most of it happens before the actor enters a scene, which shows that the answers don't depend on
// a step.
TEST_F(SceneTest, GettersAnswerWhatWasSet)
{
    RigidDynamic* actor = m_Physics->createRigidDynamic(At(1, 2, 3));
    Shape* shape = actor->createShape(CapsuleGeometry{0.25f, 0.75f}, *m_Material);
    shape->setSimulationFilterData({1, 2, 3, 4});
    shape->setQueryFilterData({5, 6, 7, 8});
    shape->setContactOffset(0.05f);
    shape->setLocalPose(At(0, 1, 0));
    shape->setFlags(kTriggerShape);
    actor->setMass(3.0f);
    actor->setLinearVelocity({1, 0, 0});
    EXPECT_EQ(shape->getSimulationFilterData(), (FilterData{1, 2, 3, 4}));
    EXPECT_EQ(shape->getQueryFilterData(), (FilterData{5, 6, 7, 8}));
    EXPECT_FLOAT_EQ(shape->getContactOffset(), 0.05f);
    EXPECT_EQ(shape->getLocalPose(), At(0, 1, 0));
    EXPECT_EQ(shape->getFlags(), uint32_t(kTriggerShape));
    EXPECT_FLOAT_EQ(actor->getMass(), 3.0f);
    EXPECT_EQ(actor->getLinearVelocity(), (Vec3{1, 0, 0}));
    EXPECT_EQ(actor->getGlobalPose(), At(1, 2, 3));
    EXPECT_EQ(&shape->getActor(), actor);
    m_Errors.reports.clear();
    // A shape can't be trigger and simulated at once; the whole call is refused and the earlier
    // flags stay.
    shape->setFlags(kTriggerShape | kSimulationShape);
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u);
    EXPECT_EQ(shape->getFlags(), uint32_t(kTriggerShape));
    m_Scene->addActor(*actor);
    EXPECT_EQ(m_Scene->getNbActors(kActorTypeRigidDynamic), 1u);
    EXPECT_EQ(m_Scene->getNbActors(kActorTypeRigidStatic), 0u);
    m_Scene->removeActor(*actor);
    EXPECT_EQ(m_Scene->getNbActors(kActorTypeRigidDynamic | kActorTypeRigidStatic), 0u);
}

// The getters must answer the 10 and 5 as given, although the body is simply stopped. Scaling the
// speed by 1 - 10 * 0.02 = 0.8 would leave 2.4 of the 3, which the check after the step rules out.
TEST_F(SceneTest, DampingAboveOneIsAnsweredAsGivenAndStopsTheBodyWithinAStep)
{
    RigidDynamic* actor = m_Physics->createRigidDynamic(At(0, 0, 0));
    actor->createShape(SphereGeometry{0.5f}, *m_Material);
    actor->setActorFlag(kActorDisableGravity, true);
    actor->setLinearDamping(10.0f);
    actor->setAngularDamping(5.0f);
    EXPECT_FLOAT_EQ(actor->getLinearDamping(), 10.0f);
    EXPECT_FLOAT_EQ(actor->getAngularDamping(), 5.0f);
    actor->setLinearDamping(-1.0f);
    EXPECT_FLOAT_EQ(actor->getLinearDamping(), 10.0f) << "refused, the last kept";
    m_Scene->addActor(*actor);
    actor->setLinearVelocity({3, 0, 0});
    ASSERT_TRUE(m_Scene->simulate(0.02f));
    m_Scene->fetchResults(true);
    EXPECT_NEAR(actor->getLinearVelocity().x, 0.0f, 1e-4f);
    m_Scene->removeActor(*actor);
}

// The fixture's material counts towards the limit, so the loop runs until the total is reached and
// not for a fixed number of rounds.
TEST_F(SceneTest, TheMaterialAfterTheLastOfSixtyFiveThousandFiveHundredAndThirtyFiveIsRefused)
{
    std::vector<Material*> materials;
    while (m_Physics->getNbMaterials() < kMaxMaterialCount)
        materials.push_back(m_Physics->createMaterial(0.5f, 0.5f, 0.0f));
    EXPECT_EQ(m_Errors.reports.size(), 0u);
    EXPECT_EQ(m_Physics->createMaterial(0.5f, 0.5f, 0.0f), nullptr);
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 1u);
    // Frees the last index, kMaxMaterialCount - 1. The next material must take that place, which
    // shows that the limit applies to living materials and that indices are reused.
    materials.back()->release();
    Material* reused = m_Physics->createMaterial(0.5f, 0.5f, 0.0f);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reused->getIndex(), kMaxMaterialCount - 1);
    Material* first = nullptr;
    EXPECT_EQ(m_Physics->getMaterials(&first, 1, 0), 1u);
    EXPECT_EQ(first, m_Material);
}

// The shape keeps its material in use after the owner's release, so its values can still be read.
// The material goes when the actor takes its shape with it.
TEST_F(SceneTest, AReleasedMaterialLivesOnWhileAShapeUsesIt)
{
    Material* material = m_Physics->createMaterial(0.1f, 0.2f, 0.3f);
    RigidStatic* actor = m_Physics->createRigidStatic(At(0, 0, 0));
    Shape* shape = actor->createShape(SphereGeometry{1.0f}, *material);
    // Taken after the material was made, so it is included, and before - 1 means that exactly this
    // one is gone.
    const uint32_t before = m_Physics->getNbMaterials();
    material->release();
    EXPECT_EQ(shape->getMaterial()->getDynamicFriction(), 0.2f);
    actor->release();
    EXPECT_EQ(m_Physics->getNbMaterials(), before - 1);
}

// From 0.2 and 0.8 each mode gives its own result: average 0.5, min 0.2, multiply 0.16, max 0.8.
// The result thus reveals which mode was used, and the cases give the winning mode from either
// side.
TEST(MaterialCombine, TheLargerModeOfTheTwoWins)
{
    struct Case
    {
        CombineMode a, b;
        float expected;
    };
    const Case cases[] = {
        {kCombineAverage, kCombineAverage, 0.5f}, {kCombineAverage, kCombineMin, 0.2f},
        {kCombineMultiply, kCombineMin, 0.16f},   {kCombineMax, kCombineAverage, 0.8f},
        {kCombineMin, kCombineMax, 0.8f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CombineMaterialValues(0.2f, c.a, 0.8f, c.b), c.expected) << c.a << " " << c.b;
}

// Sets valid values first, then three refused ones: a restitution above 1, a negative friction and
// an unknown mode. Each adds one report, and the getters must still answer the valid values.
TEST_F(SceneTest, MaterialValuesAreCheckedAndAnswered)
{
    m_Material->setStaticFriction(0.9f);
    m_Material->setDynamicFriction(0.7f);
    m_Material->setRestitution(0.25f);
    m_Material->setFrictionCombineMode(kCombineMax);
    m_Material->setRestitutionCombineMode(kCombineMultiply);
    m_Material->setRestitution(1.5f);
    m_Material->setDynamicFriction(-1.0f);
    m_Material->setFrictionCombineMode(CombineMode(7));
    EXPECT_EQ(m_Errors.count(kErrorInvalidParameter), 3u);
    EXPECT_FLOAT_EQ(m_Material->getStaticFriction(), 0.9f);
    EXPECT_FLOAT_EQ(m_Material->getDynamicFriction(), 0.7f);
    EXPECT_FLOAT_EQ(m_Material->getRestitution(), 0.25f);
    EXPECT_EQ(m_Material->getFrictionCombineMode(), kCombineMax);
    EXPECT_EQ(m_Material->getRestitutionCombineMode(), kCombineMultiply);
}

// A box holds while its friction exceeds the slope's tangent, tan 0.3 = 0.31. At 0.05 it speeds up
// by about 2.4 per second and slides some 4.9 in the 2 s, well above the 1 asked for and within
// the slope's half length of 10.
TEST_F(SceneTest, FrictionOfTheMaterialsHoldsABoxOnASlopeOrLetsItSlide)
{
    // A slope of about 17 degrees: friction 0.6 holds a box, 0.05 does not.
    const float angle = 0.3f;
    // A turn about z by the angle is stored with the sine and cosine of half of it. The box gets
    // the same rotation, so it lands flat on the slope.
    const Quat tilt{0, 0, std::sin(angle / 2), std::cos(angle / 2)};
    for (const float friction : {0.6f, 0.05f})
    {
        Material* material = m_Physics->createMaterial(friction, friction, 0.0f);
        RigidStatic* slope = m_Physics->createRigidStatic({{0, 0, 0}, tilt});
        slope->createShape(BoxGeometry{{10, 0.5f, 2}}, *material);
        m_Scene->addActor(*slope);
        RigidDynamic* box = m_Physics->createRigidDynamic({{0, 1.1f, 0}, tilt});
        box->createShape(BoxGeometry{{0.5f, 0.5f, 0.5f}}, *material);
        m_Scene->addActor(*box);
        const Vec3 start = box->getGlobalPose().p;
        Step(100);
        const float moved = std::fabs(box->getGlobalPose().p.x - start.x);
        if (friction > 0.5f)
            EXPECT_LT(moved, 0.1f);
        else
            EXPECT_GT(moved, 1.0f);
        // Both actors go before the next friction is tried, otherwise the second pair would be
        // placed inside the first.
        slope->release();
        box->release();
    }
}

// Repeats a pile of 20 boxes in a fresh scene. They start 1.1 apart in height with sideways shifts
// of up to 0.6, so they land on each other off centre, and a small difference early on would grow
// through the many contacts.
TEST_F(SceneTest, TwoRunsGiveBitIdenticalPoses)
{
    auto run = [&] {
        AddStaticBox(At(0, -0.5f, 0), {10, 0.5f, 10});
        std::vector<RigidDynamic*> boxes;
        for (int index = 0; index < 20; ++index)
            boxes.push_back(AddDynamic(At(0.3f * float(index % 3), 1.0f + 1.1f * float(index), 0.2f * float(index % 2)),
                                       BoxGeometry{{0.5f, 0.5f, 0.5f}}));
        Step(100);
        std::vector<Transform> poses;
        for (RigidDynamic* box : boxes)
        {
            // The pose is copied before the release, because the box can't be asked afterwards.
            poses.push_back(box->getGlobalPose());
            box->release();
        }
        return poses;
    };
    const std::vector<Transform> first = run();
    // The first run leaves its floor behind. A new scene gives the second run the same start, with
    // one floor and no state kept from earlier steps.
    m_Scene->release();
    SceneDesc desc(m_Physics->getTolerancesScale());
    desc.gravity = {0.0f, -9.81f, 0.0f};
    desc.cpuDispatcher = &m_Dispatcher;
    m_Scene = m_Physics->createScene(desc);
    const std::vector<Transform> second = run();
    ASSERT_EQ(first.size(), second.size());
    // Compares bytes instead of values: there is no tolerance, and even 0 and -0 would count as
    // different.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Transform)), 0);
}

// Freezes a step halfway by not running its task, then tries what is forbidden meanwhile, and
// finally completes the step by hand.
TEST_F(SceneTest, AStepUnderWayRefusesChangesAndASecondStep)
{
    // Keeps the task without running it, so the step stays under way for as long as the test
    // wants, with no threads or timing involved.
    class HeldDispatcher : public CpuDispatcher
    {
    public:
        void submitTask(BaseTask& task) override { held = &task; }
        uint32_t getWorkerCount() const override { return 0; }
        BaseTask* held = nullptr;
    } dispatcher;
    SceneDesc desc(m_Physics->getTolerancesScale());
    desc.cpuDispatcher = &dispatcher;
    Scene* scene = m_Physics->createScene(desc);
    RigidDynamic* box = m_Physics->createRigidDynamic(At(0, 0, 0));
    ASSERT_TRUE(scene->simulate(0.02f));
    // Asking without waiting is allowed during a step: it answers false and reports nothing. The
    // two reports counted below come from the second simulate and from addActor.
    EXPECT_FALSE(scene->fetchResults(false));
    EXPECT_FALSE(scene->simulate(0.02f));
    EXPECT_FALSE(scene->addActor(*box));
    EXPECT_EQ(m_Errors.count(kErrorInvalidOperation), 2u);
    // Refused as well, so the physics object and the scene stay usable for the rest of the test.
    m_Physics->release();
    EXPECT_EQ(m_Errors.count(kErrorInvalidOperation), 3u);
    ASSERT_NE(dispatcher.held, nullptr);
    // Must come before the waiting fetch, since no worker exists that could finish the step. After
    // running, the task is released here, as the dispatcher was holding it.
    dispatcher.held->run();
    dispatcher.held->release();
    EXPECT_TRUE(scene->fetchResults(true));
    EXPECT_TRUE(scene->addActor(*box));
}

// Leaves the description's dispatcher empty. The test builds its own foundation so that the
// allocator can be checked at the end: the refused scene may leave no memory behind.
TEST(SceneDescription, ASceneWithoutADispatcherIsRefused)
{
    CountingAllocator allocator;
    RecordingErrorCallback errors;
    Foundation* foundation = CreateFoundation(kKitVersion, allocator, errors);
    Physics* physics = CreatePhysics(kKitVersion, *foundation, TolerancesScale());
    SceneDesc desc(physics->getTolerancesScale());
    EXPECT_FLOAT_EQ(desc.bounceThresholdVelocity, 2.0f);
    EXPECT_EQ(physics->createScene(desc), nullptr);
    EXPECT_EQ(errors.count(kErrorInvalidParameter), 1u);
    physics->release();
    foundation->release();
    EXPECT_EQ(allocator.live, 0);
}
} // namespace physicskit

namespace physicskit
{
// Two spheres at x -1 and 1 land together, and each must report its own touch, hence two found
// reports for one actor.
TEST_F(KitSceneTest, AnActorOfSeveralShapesCollidesWithEachAndLosesTheOnesDetached)
{
    RecordingEvents events;
    m_Scene->setSimulationEventCallback(&events);
    AddStaticBox(At(0, -0.5f, 0), {5, 0.5f, 5});
    RigidDynamic* dumbbell = m_Physics->createRigidDynamic(At(0, 1, 0));
    Shape* left = dumbbell->createShape(SphereGeometry{0.25f}, *m_Material);
    left->setLocalPose(At(-1, 0, 0));
    Shape* right = dumbbell->createShape(SphereGeometry{0.25f}, *m_Material);
    right->setLocalPose(At(1, 0, 0));
    m_Scene->addActor(*dumbbell);
    Step(100);
    EXPECT_NEAR(dumbbell->getGlobalPose().p.y, 0.25f, 0.03f);
    EXPECT_EQ(std::count(events.contacts.begin(), events.contacts.end(), uint32_t(kPairNotifyTouchFound)), 2);
    dumbbell->detachShape(*left);
    EXPECT_EQ(dumbbell->getNbShapes(), 1u);
    // The centre of mass moves onto the one sphere left, which rests on the floor without swinging
    // the actor's origin down.
    EXPECT_NEAR(dumbbell->getCMassLocalPose().p.x, 1.0f, 1e-5f);
    Step(100);
    const Transform pose = dumbbell->getGlobalPose();
    // The place of the remaining sphere's centre in the world, worked out from the actor's pose,
    // since the sphere sits at x 1 in the actor's own frame.
    const btVector3 centre = ToBullet(pose) * btVector3(1, 0, 0);
    EXPECT_NEAR(float(centre.y()), 0.25f, 0.03f);
    EXPECT_NEAR(pose.p.y, 0.25f, 0.03f);
}

// Moves the centre of mass about by adding, setting and recomputing it, and checks that the
// actor's own pose never shifts with it.
TEST_F(KitSceneTest, TheMassFrameSitsAtTheShapesCentreOrWhereItIsSetAndTheActorsPoseStays)
{
    RigidDynamic* body = m_Physics->createRigidDynamic(At(0, 10, 0));
    // A box of volume 8 at x = 0 and one of volume 1 at x = 9: the centre at x = 1.
    body->createShape(BoxGeometry{{1, 1, 1}}, *m_Material);
    Shape* small = body->createShape(BoxGeometry{{0.5f, 0.5f, 0.5f}}, *m_Material);
    small->setLocalPose(At(9, 0, 0));
    m_Scene->addActor(*body);
    EXPECT_NEAR(body->getCMassLocalPose().p.x, 1.0f, 1e-5f);
    EXPECT_EQ(body->getGlobalPose().p, (Vec3{0, 10, 0}));
    // About the centre: each box's own inertia plus its mass times the squared distance.
    const float big = 8.0f / 9.0f, little = 1.0f / 9.0f;
    // The total mass is 1, shared 8 to 1 by volume. The centre at x 1 is 1 from the big box and 8
    // from the small one, hence the squares 1 and 64. The sum is about 8.61, most of it from the
    // small box's distance.
    const float aboutY = big * (4.0f + 4.0f) / 12.0f + big * 1.0f + little * (1.0f + 1.0f) / 12.0f + little * 64.0f;
    EXPECT_NEAR(body->getMassSpaceInertiaTensor().y, aboutY, 1e-4f);
    // Both boxes lie on the x axis, so no distance is added about it and only their own inertias
    // count: about 0.61.
    EXPECT_NEAR(body->getMassSpaceInertiaTensor().x, big * 8.0f / 12.0f + little * 2.0f / 12.0f, 1e-4f);

    body->setCMassLocalPose(At(0, -1, 0));
    EXPECT_EQ(body->getCMassLocalPose().p, (Vec3{0, -1, 0}));
    EXPECT_EQ(body->getGlobalPose().p, (Vec3{0, 10, 0}));
    small->setLocalPose(At(5, 0, 0));
    EXPECT_EQ(body->getCMassLocalPose().p, (Vec3{0, -1, 0})) << "a set centre stays";
    // Drops the set centre and computes it from the shapes as they are now: (8 * 0 + 1 * 5) / 9 =
    // 0.556.
    body->setMassAndUpdateInertia(1.0f);
    EXPECT_NEAR(body->getCMassLocalPose().p.x, 5.0f / 9.0f, 1e-5f) << "the shapes' own centre again";

    // The actor falls as a whole under gravity: its pose and its kinematic target keep the frame off.
    Step(10);
    EXPECT_NEAR(body->getGlobalPose().p.x, 0.0f, 1e-5f);
    EXPECT_LT(body->getGlobalPose().p.y, 10.0f);
    body->setRigidBodyFlag(kRigidBodyKinematic, true);
    // The target is meant for the actor's frame. If it were applied to the centre of mass, x would
    // end up 0.556 away from 3.
    body->setKinematicTarget(At(3, 3, 3));
    Step();
    EXPECT_NEAR(body->getGlobalPose().p.x, 3.0f, 1e-5f);
    EXPECT_NEAR(body->getGlobalPose().p.y, 3.0f, 1e-5f);
}
} // namespace physicskit

namespace physicskit
{
// The two shapes cover z from -5 to -1 and from 1 to 5, so each box touches one of them only.
TEST_F(KitSceneTest, ShapesOfOneActorWithDifferentMaterialsEachUseTheirOwn)
{
    // A slope that holds a box of friction 0.6 lets one of 0.05 slide; on one actor of two such
    // shapes each box keeps its own.
    const float angle = 0.3f;
    const Quat tilt{0, 0, std::sin(angle / 2), std::cos(angle / 2)};
    Material* slippery = m_Physics->createMaterial(0.05f, 0.05f, 0.0f);
    RigidStatic* slope = m_Physics->createRigidStatic({{0, 0, 0}, tilt});
    Shape* grippy = slope->createShape(BoxGeometry{{10, 0.5f, 2}}, *m_Material);
    grippy->setLocalPose(At(0, 0, -3));
    Shape* smooth = slope->createShape(BoxGeometry{{10, 0.5f, 2}}, *slippery);
    smooth->setLocalPose(At(0, 0, 3));
    m_Scene->addActor(*slope);
    auto dropBox = [&](float z, Material& material) {
        // The start is given in the slope's frame: 1.1 along its normal leaves a gap of 0.1 above
        // the 0.5 + 0.5 at which the box would touch.
        const btVector3 start = ToBullet(Transform{{0, 0, 0}, tilt}) * btVector3(0, 1.1f, z);
        RigidDynamic* box = m_Physics->createRigidDynamic({FromBullet(start), tilt});
        box->createShape(BoxGeometry{{0.5f, 0.5f, 0.5f}}, material);
        m_Scene->addActor(*box);
        return box;
    };
    RigidDynamic* held = dropBox(-3, *m_Material);
    RigidDynamic* sliding = dropBox(3, *slippery);
    const float heldStart = held->getGlobalPose().p.x, slidingStart = sliding->getGlobalPose().p.x;
    Step(100);
    EXPECT_LT(std::fabs(held->getGlobalPose().p.x - heldStart), 0.1f);
    EXPECT_GT(std::fabs(sliding->getGlobalPose().p.x - slidingStart), 1.0f);
    // A material changed between steps reaches the contacts: the sliding box now slows down.
    auto speed = [&] {
        const Vec3 v = sliding->getLinearVelocity();
        return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    };
    const float before = speed();
    // The slope's smooth shape and the sliding box share this material, so both sides change
    // together. Friction 0.6 now outweighs the slope and slows the box by about 2.7 per second, or
    // 1.1 over the 20 steps, against the 0.5 asked for.
    slippery->setDynamicFriction(0.6f);
    slippery->setStaticFriction(0.6f);
    Step(20);
    EXPECT_LT(speed(), before - 0.5f);
}
} // namespace physicskit

namespace physicskit
{
// The box's mode outranks the slope's average in both cases: max gives 0.6 and holds, min gives
// 0.05 and slides. Plain averaging would give 0.325, just above the slope's tangent of 0.31, so
// the sliding case also shows that averaging wasn't used.
TEST_F(KitSceneTest, TheLargerCombineModeOfTheTwoMaterialsDecidesTheContactsFriction)
{
    const float angle = 0.3f;
    const Quat tilt{0, 0, std::sin(angle / 2), std::cos(angle / 2)};
    // The slope grips (0.6, average); the box is slippery (0.05) with the mode of each case.
    const std::pair<CombineMode, bool> cases[] = {{kCombineMax, true}, {kCombineMin, false}};
    for (const auto& [mode, holds] : cases)
    {
        Material* box = m_Physics->createMaterial(0.05f, 0.05f, 0.0f);
        box->setFrictionCombineMode(mode);
        RigidStatic* slope = m_Physics->createRigidStatic({{0, 0, 0}, tilt});
        slope->createShape(BoxGeometry{{10, 0.5f, 2}}, *m_Material);
        m_Scene->addActor(*slope);
        RigidDynamic* body = m_Physics->createRigidDynamic({{0, 1.1f, 0}, tilt});
        body->createShape(BoxGeometry{{0.5f, 0.5f, 0.5f}}, *box);
        m_Scene->addActor(*body);
        const float start = body->getGlobalPose().p.x;
        Step(100);
        const float moved = std::fabs(body->getGlobalPose().p.x - start);
        if (holds)
            EXPECT_LT(moved, 0.1f) << mode;
        else
            EXPECT_GT(moved, 1.0f) << mode;
        slope->release();
        body->release();
    }
}
} // namespace physicskit
