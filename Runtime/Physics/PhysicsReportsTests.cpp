// The contact and trigger reports of a fixed step as the game objects hear them: trigger enter,
// stay and exit from each side, the stay set following the objects' handlers, colliders disabled
// inside a trigger, collision records of both sides, destruction during the dispatch, and reports
// fed to the callback directly for what one step of the kit never reports.
#include <string>
#include <vector>

#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Shape.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Physics/PhysicsReports.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Testing/LogCapture.h"

namespace
{
// Who heard which message of whom: the receiving game object's name, and the name of the argument
// collider's game object (for a collision, the other side's collider).
struct Route
{
    std::string message;
    std::string receiver;
    std::string argument;
    bool operator==(const Route&) const = default;
};

// Googletest prints a Route through this operator when a comparison fails; without it a mismatch
// would show up as raw bytes.
std::ostream& operator<<(std::ostream& out, const Route& route)
{
    return out << route.message << " to " << route.receiver << " of " << route.argument;
}

// One delivery, copied out while the handler runs, because the dispatch empties its lists
// afterwards. For a trigger message only the route is filled in and the rest keeps its defaults.
// The collider pointers in the points are not owned, so they are good only while those colliders
// live.
struct HeardMessage
{
    Route route;
    // A collision record's side and relative velocity as the receiver got them.
    uint8_t flipped = 0;
    Vector3f relativeVelocity;
    // The record's points (as side 0 sees them) and its total impulse.
    std::vector<ContactPointRecord> points;
    Vector3f impulse;
};

// Handles the trigger and collision messages, recording each; its mask is what s_Mask was when
// it was made.
class ContactListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ContactListener, Kolvi::Component, 264, false)
public:
    ContactListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Registers one handler for all six messages; Heard tells them apart by the identifier it is
    // passed. All six are registered whatever the mask says, so what a listener can receive does
    // not depend on s_Mask.
    static void InitializeClass()
    {
        for (const MessageIdentifier* message : {&kOnTriggerEnter, &kOnTriggerStay, &kOnTriggerExit, &kOnCollisionEnter,
                                                 &kOnCollisionStay, &kOnCollisionExit})
            RegisterMessageHandler(kClassID, *message, &Heard, message->parameterType);
    }
    uint32_t GetSupportedMessages() override { return m_Mask; }

    // Shared by all listeners, in order of arrival, so a test can check the order between
    // receivers as well as the messages themselves.
    static inline std::vector<HeardMessage> s_Heard;
    // Read when a listener is constructed and not again, so a test has to set it before making the
    // objects it is meant for.
    static inline uint32_t s_Mask = 0;
    // Called (once) with the receiver of the next message, then cleared.
    static inline void (*s_Action)(ContactListener&) = nullptr;

protected:
    ~ContactListener() override = default;

private:
    // Static because the message table calls it with the receiver as an argument. The unchecked
    // cast holds because the handler is registered for this class's identifier.
    static void Heard(Object& receiver, int32_t messageID, MessageData& data)
    {
        ContactListener& listener = static_cast<ContactListener&>(receiver);
        HeardMessage heard;
        heard.route.message = GetMessageTable()->GetMessageName(messageID);
        heard.route.receiver = listener.GetGameObject().GetName();
        // The two kinds of message carry different things: a collision passes a pointer to a
        // CollisionRecord, a trigger message passes the other Collider as an object. Reading one
        // as the other would be a wrong cast.
        if (data.type == kMessageParameterCollision)
        {
            const CollisionRecord& record = *static_cast<const CollisionRecord*>(data.value.pointer);
            // The argument is the side the receiver is not on: flipped 0 means the receiver is
            // side 0, so colliders[1] is taken, and flipped 1 takes colliders[0].
            heard.route.argument = record.colliders[1 - record.flipped]->GetGameObject().GetName();
            heard.flipped = record.flipped;
            heard.relativeVelocity = record.relativeVelocity;
            // The record's array has a fixed size of 16, of which only the first contactCount
            // entries are filled; copying the whole array would add default points with null
            // colliders.
            heard.points.assign(record.contacts.begin(), record.contacts.begin() + record.contactCount);
            heard.impulse = record.impulse;
        }
        else
        {
            heard.route.argument = static_cast<Collider*>(data.GetObject())->GetGameObject().GetName();
        }
        // Recorded before the action runs, since the action may try to destroy the listener or its
        // game object.
        s_Heard.push_back(heard);
        // The exchange clears the action before it is called, so a message sent from within the
        // action cannot start it again.
        if (auto action = std::exchange(s_Action, nullptr))
            action(listener);
    }
    uint32_t m_Mask = s_Mask;
};

// The physics classes come first, then the listener, so that the fixtures can add
// "ContactListener" to a game object by name like a built-in component.
void RegisterReportTestClasses(ClassRegistry& registry)
{
    RegisterPhysicsTestClasses(registry);
    RegisterClassCallbacksOf<ContactListener>(registry, &ContactListener::InitializeClass);
}

class PhysicsReportsTest : public PhysicsComponentTest
{
protected:
    PhysicsReportsTest() : PhysicsComponentTest(&RegisterReportTestClasses) {}
    // The base fixture goes first, as the steps below build on what it sets up. The time manager
    // is put in its slot because the fixed step takes its length from there.
    void SetUp() override
    {
        PhysicsComponentTest::SetUp();
        m_Time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Time->SetFixedDeltaTime(kTestStepLength);
        // The listener's statics outlive a test, so they are reset here; otherwise a test would
        // start with the messages and the mask of the one before.
        ContactListener::s_Heard.clear();
        ContactListener::s_Mask = 0;
    }
    void TearDown() override
    {
        // The slot is emptied before the time manager is destroyed, so that it never holds a
        // pointer to a destroyed object.
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(m_Time);
        PhysicsComponentTest::TearDown();
        // A test that ends before any message arrives leaves its action set; cleared here, it
        // cannot fire in the next test.
        ContactListener::s_Action = nullptr;
    }
    // A static trigger box of size 2 at the origin.
    BoxCollider& MakeTrigger(const char* name)
    {
        // There is no Rigidbody in the list, which is what makes the trigger static. The listener
        // takes the value s_Mask has at this call.
        Kolvi::GameObject& gameObject = CreateGameObject(name, {"Transform", "BoxCollider", "ContactListener"});
        BoxCollider& trigger = *gameObject.QueryComponent<BoxCollider>();
        trigger.SetSize(Vector3f(2, 2, 2));
        trigger.SetIsTrigger(true);
        return trigger;
    }
    // A unit box body at the position, without gravity.
    Rigidbody& MakeBody(const char* name, const Vector3f& position)
    {
        Kolvi::GameObject& gameObject = CreateGameObject(name, {"Transform"});
        // The transform is placed before the collider and the body are added, so that they come
        // into being at the position and not at the origin, where MakeTrigger puts its box.
        gameObject.QueryTransform()->SetPosition(position);
        AddComponentsByName(gameObject, {"BoxCollider", "Rigidbody", "ContactListener"});
        Rigidbody& body = *gameObject.QueryComponent<Rigidbody>();
        body.SetUseGravity(false);
        return body;
    }
    // Calls the manager's fixed update directly, so a test decides exactly how many steps pass
    // between two checks.
    void Step(int count = 1)
    {
        for (int step = 0; step < count; ++step)
            m_Manager->FixedUpdate();
    }
    // Takes the list and leaves it empty, so each check sees just what was heard since the last
    // take.
    static std::vector<HeardMessage> TakeHeard() { return std::exchange(ContactListener::s_Heard, {}); }
    // Also empties the list. Use TakeHeard instead where the velocity, points or impulse matter,
    // as those are lost here.
    static std::vector<Route> TakeRoutes()
    {
        std::vector<Route> routes;
        for (const HeardMessage& heard : TakeHeard())
            routes.push_back(heard.route);
        return routes;
    }
    PhysicsReports& Reports() { return m_Manager->GetReports(); }

    TimeManager* m_Time = nullptr;
};

// At this position the unit box spans 0 to 1 in x and lies within the trigger's -1 to 1, so the
// two overlap from the first step.
const Vector3f kInside(0.5f, 0, 0);
// Fifty units up, well clear of the trigger box and of the floor used below; moving a body here
// ends its touches.
const Vector3f kFarAway(0, 50, 0);

TEST_F(PhysicsReportsTest, ABodyEnteringStayingInAndLeavingATriggerIsHeardFromBothSidesEachStep)
{
    // Set before the objects are made, as each listener copies the mask when it is constructed.
    ContactListener::s_Mask = kMaskHandlesTriggerStay;
    MakeTrigger("Gate");
    Rigidbody& body = MakeBody("Ball", kInside);
    Step();
    // The pair entered joins the stay set before the stay messages of the same step.
    EXPECT_EQ(TakeRoutes(), (std::vector<Route>{{"OnTriggerEnter", "Gate", "Ball"},
                                                {"OnTriggerEnter", "Ball", "Gate"},
                                                {"OnTriggerStay", "Gate", "Ball"},
                                                {"OnTriggerStay", "Ball", "Gate"}}));
    EXPECT_EQ(Reports().GetStayPairCount(), 1u);
    for (int step = 0; step < 3; ++step)
    {
        Step();
        EXPECT_EQ(TakeRoutes(), (std::vector<Route>{{"OnTriggerStay", "Gate", "Ball"}, {"OnTriggerStay", "Ball", "Gate"}}));
    }
    // The body is moved in one jump, so the next step finds the touch lost.
    body.SetPosition(kFarAway);
    Step();
    // Two exits and no stay: the exits are processed before the stay messages, so a pair that ends
    // in a step sends no stay in it.
    EXPECT_EQ(TakeRoutes(), (std::vector<Route>{{"OnTriggerExit", "Gate", "Ball"}, {"OnTriggerExit", "Ball", "Gate"}}));
    Step();
    EXPECT_TRUE(TakeHeard().empty());
    // The erase count is included to show that the marked pair has really left its set and is not
    // just skipped.
    EXPECT_EQ(Reports().GetStayPairCount() + Reports().GetPlainPairCount() + Reports().GetErasePendingCount(), 0u);
}

TEST_F(PhysicsReportsTest, WithoutAStayHandlerThePairIsPlainAndHearsNoStayUntilAHandlerIsAdded)
{
    MakeTrigger("Gate");
    Rigidbody& body = MakeBody("Ball", kInside);
    // The first step brings the two enters. The second would bring stays if the pair were in the
    // stay set.
    Step(2);
    EXPECT_EQ(TakeHeard().size(), 2u) << "the two enters only";
    EXPECT_EQ(Reports().GetPlainPairCount(), 1u);
    EXPECT_EQ(Reports().GetStayPairCount(), 0u);
    // Affects only the listener attached next; the two that exist keep the mask of 0 they were
    // made with.
    ContactListener::s_Mask = kMaskHandlesTriggerStay;
    std::string error;
    ProduceAndAttachComponent(body.GetGameObject(), ContactListener::kClassID, error);
    Step();
    const std::vector<Route> heard = TakeRoutes();
    // Three stays come from one added handler, as the mask decides which set the pair is in, not
    // who receives: the two listeners with mask 0 hear the message too.
    ASSERT_EQ(heard.size(), 3u) << "the gate's listener and the ball's two";
    EXPECT_EQ(heard[0], (Route{"OnTriggerStay", "Gate", "Ball"}));
    // The pair has moved to the stay set, not been copied or entered afresh; no second enter was
    // heard.
    EXPECT_EQ(Reports().GetStayPairCount(), 1u);
}

TEST_F(PhysicsReportsTest, DisablingAColliderInsideSendsNoExitAndEnablingItEntersAgain)
{
    MakeTrigger("Gate");
    Rigidbody& body = MakeBody("Ball", kInside);
    Step();
    ASSERT_EQ(TakeHeard().size(), 2u);
    BoxCollider& collider = *body.GetGameObject().QueryComponent<BoxCollider>();
    // Disabling takes the collider's pairs out through the removal path, which sends no exit,
    // unlike a touch that the kit reports as lost.
    collider.SetEnabled(false);
    Step(2);
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_EQ(Reports().GetPlainPairCount() + Reports().GetErasePendingCount(), 0u);
    // The old pair is gone by now, so the touch counts as new and both sides hear an enter again.
    collider.SetEnabled(true);
    Step();
    EXPECT_EQ(TakeRoutes(), (std::vector<Route>{{"OnTriggerEnter", "Gate", "Ball"}, {"OnTriggerEnter", "Ball", "Gate"}}));
}

TEST_F(PhysicsReportsTest, ABoxDroppedOnAFloorIsHeardByBothSidesWithOppositeViewsOfTheRecord)
{
    struct Case
    {
        uint32_t mask;
        // Stays heard in the step after the touch.
        size_t stays;
    };
    // The same fall is run twice. With enter and exit handled only, the step after the touch is
    // silent; with stay handled too, each of the two sides hears one stay.
    const Case cases[] = {{kMaskHandlesCollisionEnterExit, 0}, {kMaskHandlesCollisionEnterExit | kMaskHandlesCollisionStay, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mask);
        ContactListener::s_Mask = c.mask;
        Kolvi::GameObject& floor = CreateGameObject("Floor", {"Transform", "BoxCollider", "ContactListener"});
        // One unit high and centred on the origin, so the floor's top is at y 0.5. The box centred
        // at 1.2 has its underside at 0.7 and falls 0.2 before they touch.
        floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(20, 1, 20));
        Rigidbody& box = MakeBody("Box", Vector3f(0, 1.2f, 0));
        box.SetUseGravity(true);
        // Stops at the step of the first message, so that the velocity read below is still that of
        // the touch. The limit of 50 ends the loop if nothing is ever heard, and the size check
        // then fails.
        for (int step = 0; step < 50 && ContactListener::s_Heard.empty(); ++step)
            Step();
        const std::vector<HeardMessage> heard = TakeHeard();
        ASSERT_EQ(heard.size(), 2u);
        // The pair's sides in the kit's order: each side hears the other's collider.
        EXPECT_EQ(heard[0].route.message, "OnCollisionEnter");
        EXPECT_EQ(heard[1].route.message, "OnCollisionEnter");
        EXPECT_EQ(heard[0].flipped, 0);
        EXPECT_EQ(heard[1].flipped, 1);
        EXPECT_NE(heard[0].route.receiver, heard[1].route.receiver);
        // Holds whichever object the kit made side 0; the test does not depend on that order and
        // works out the signs from the receiver below.
        EXPECT_EQ(heard[0].route.argument, heard[1].route.receiver);
        // The floor counts as still: the record holds the box's velocity after the step, signed by its side.
        const Vector3f velocity = box.GetVelocity();
        // With a velocity of zero both signs would compare equal and the next check would prove
        // nothing.
        ASSERT_NE(velocity, Vector3f::zero);
        // The record holds side 0's velocity minus side 1's. With the box as side 0 that is v - 0
        // = v, with the floor as side 0 it is 0 - v = -v.
        EXPECT_EQ(heard[0].relativeVelocity, heard[0].route.receiver == "Box" ? velocity : -velocity);
        // The box's face on the floor's: its corners, the normal from side 1 towards side 0.
        ASSERT_GE(heard[0].points.size(), 1u);
        ASSERT_LE(heard[0].points.size(), size_t(kMaxContactPointRecords));
        // The normal points towards side 0: up when the box is side 0, down when the floor is.
        const float towardsBox = heard[0].route.receiver == "Box" ? 1.0f : -1.0f;
        for (const ContactPointRecord& point : heard[0].points)
        {
            EXPECT_NEAR(point.normal.y, towardsBox, 1e-4f);
            EXPECT_NEAR(point.point.y, 0.5f, 0.05f);
            // The first message goes to side 0, so its receiver is the object of collider0 in
            // every point.
            EXPECT_EQ(point.collider0->GetGameObject().GetName(), heard[0].route.receiver);
        }
        // The impulse has the sign of side 0 as well; multiplying by the direction makes it
        // positive in either order.
        EXPECT_GT(heard[0].impulse.y * towardsBox, 0.0f) << "the floor pushes the box up";
        Step();
        const std::vector<Route> resting = TakeRoutes();
        EXPECT_EQ(resting.size(), c.stays);
        for (const Route& route : resting)
            EXPECT_EQ(route.message, "OnCollisionStay");
        box.SetPosition(kFarAway);
        Step();
        const std::vector<Route> lifted = TakeRoutes();
        ASSERT_EQ(lifted.size(), 2u);
        EXPECT_EQ(lifted[0].message, "OnCollisionExit");
        EXPECT_EQ(lifted[1].message, "OnCollisionExit");
        // The floor and box go before the next case, whose listeners need the other mask and whose
        // floor would otherwise overlap this one.
        DestroyRootHierarchies();
    }
}

TEST_F(PhysicsReportsTest, ImmediateDestructionIsRefusedDuringTheDispatchAndADelayedOneWorks)
{
    MakeTrigger("Gate");
    Rigidbody& body = MakeBody("Ball", kInside);
    // The identifier is kept because the object is destroyed later in the test; looking it up is
    // valid then, while a reference would not be.
    const int32_t ballID = body.GetGameObject().GetInstanceID();
    LogCapture capture;
    // Runs inside the handler of the first message of the step, so the destruction is tried while
    // the dispatch forbids it. A lambda without captures converts to the plain function pointer
    // s_Action holds.
    ContactListener::s_Action = [](ContactListener& listener) { DestroyObjectChecked(&listener.GetGameObject()); };
    Step();
    EXPECT_EQ(capture.CountMessage("Destroying GameObjects immediately is not permitted during physics trigger/contact, "
                                   "animation event callbacks or OnValidate. You must use Destroy instead."),
              1u);
    // The scope has put the flag back to what it was, so the ban does not outlast the dispatch.
    EXPECT_FALSE(IsDestroyImmediateForbidden());
    EXPECT_NE(LookUpLiveObject(ballID), nullptr);
    // The enters of the step are thrown away, so the last check covers only what comes after the
    // destruction.
    TakeHeard();
    // Outside the dispatch it goes at once, and its pair with it: the gate hears no more of it.
    DestroyObjectChecked(&body.GetGameObject());
    EXPECT_EQ(LookUpLiveObject(ballID), nullptr);
    Step(2);
    EXPECT_TRUE(TakeHeard().empty());
}

// Reports fed straight to the callback, as shapes of real colliders.
class InjectedReportsTest : public PhysicsReportsTest
{
protected:
    void SetUp() override
    {
        PhysicsReportsTest::SetUp();
        m_Trigger = &MakeTrigger("Gate");
        // Kept away from the trigger, and these tests never run a step, so the only reports
        // dispatched are the ones a test feeds in.
        m_Body = &MakeBody("Ball", kFarAway);
        m_Other = m_Body->GetGameObject().QueryComponent<BoxCollider>();
    }
    // Built from whatever m_Trigger and m_Other point at when it is called; a test picks another
    // pair by assigning those members first. The kit's removal flags are not given and are set by
    // the tests that need them.
    physicskit::TriggerPair TriggerReport(uint32_t status) const
    {
        return {m_Trigger->GetShape(), &m_Trigger->GetShape()->getActor(), m_Other->GetShape(),
                &m_Other->GetShape()->getActor(), status};
    }
    // Side 0 is the body's collider and side 1 the trigger's, which fixes the order the tests
    // below expect. The pair points into the caller's vector, so a vector that holds points has to
    // live until onContact has returned.
    physicskit::ContactPair ContactReport(uint32_t events, const std::vector<physicskit::ContactPoint>& points = {}) const
    {
        return {{m_Other->GetShape(), m_Trigger->GetShape()},
                {&m_Other->GetShape()->getActor(), &m_Trigger->GetShape()->getActor()},
                events,
                uint32_t(points.size()),
                points.data()};
    }
    // Sends first and erases afterwards: a pair lost during the sending is only marked there and
    // leaves its set in the second call, which is why the counts checked after a Dispatch are
    // final.
    void Dispatch()
    {
        Reports().ProcessReports();
        Reports().EraseRemovedTriggerPairs();
    }
    static std::vector<std::string> Messages(const std::vector<HeardMessage>& heard)
    {
        std::vector<std::string> names;
        for (const HeardMessage& each : heard)
            names.push_back(each.route.message);
        return names;
    }

    BoxCollider* m_Trigger = nullptr;
    Rigidbody* m_Body = nullptr;
    BoxCollider* m_Other = nullptr;
};

TEST_F(InjectedReportsTest, ATriggerFoundAndLostInOneStepEntersThenExitsAndLeavesNoPair)
{
    ContactListener::s_Mask = kMaskHandlesTriggerStay;
    // The trigger made by SetUp got a mask of 0, so a new one is made under the stay mask to bring
    // the pair into the stay set.
    m_Trigger = &MakeTrigger("StayGate");
    const physicskit::TriggerPair reports[] = {TriggerReport(physicskit::kPairNotifyTouchFound),
                                               TriggerReport(physicskit::kPairNotifyTouchLost)};
    Reports().onTrigger(reports, 2);
    Dispatch();
    // No stay is heard even though the pair was in the stay set: both trigger events are handled
    // before the stays go out, and by then the pair is marked as removed.
    EXPECT_EQ(Messages(TakeHeard()),
              (std::vector<std::string>{"OnTriggerEnter", "OnTriggerEnter", "OnTriggerExit", "OnTriggerExit"}));
    EXPECT_EQ(Reports().GetStayPairCount() + Reports().GetPlainPairCount() + Reports().GetErasePendingCount(), 0u);
}

TEST_F(InjectedReportsTest, ARemovedShapesLostPairTakesItsCollidersFromTheSetsOrIsDropped)
{
    // What happened to the pair before its shape's removal was reported.
    enum class Before
    {
        NeverRecorded,
        Entered,
        DroppedByItsDisabledCollider,
    };
    // An exit is owed only where an enter was heard and the pair has not been dropped since. The
    // cases share the same objects, so each has to leave the sets empty for the next.
    const std::pair<Before, std::vector<std::string>> cases[] = {
        {Before::NeverRecorded, {}},
        {Before::Entered, {"OnTriggerExit", "OnTriggerExit"}},
        {Before::DroppedByItsDisabledCollider, {}}};
    for (const auto& [before, heard] : cases)
    {
        SCOPED_TRACE(int(before));
        const physicskit::TriggerPair found = TriggerReport(physicskit::kPairNotifyTouchFound);
        if (before != Before::NeverRecorded)
        {
            Reports().onTrigger(&found, 1);
            Dispatch();
            TakeHeard();
        }
        // The pair is only marked here, not erased yet, so the lost report below meets an entry
        // that is still in the set but must not send an exit.
        if (before == Before::DroppedByItsDisabledCollider)
            Reports().RemoveTriggerPairsOfCollider(*m_Other);
        // The removed shape's pointer only names the pair: it is never read.
        physicskit::TriggerPair lost = TriggerReport(physicskit::kPairNotifyTouchLost);
        // The flag tells the reports that the other shape has been removed, so the colliders must
        // come from the recorded pair and not from the shape.
        lost.flags = physicskit::kTriggerPairRemovedOtherShape;
        Reports().onTrigger(&lost, 1);
        Dispatch();
        EXPECT_EQ(Messages(TakeHeard()), heard);
        EXPECT_EQ(Reports().GetStayPairCount() + Reports().GetPlainPairCount() + Reports().GetErasePendingCount(), 0u);
    }
    // A shape already gone: its report is dropped without being read.
    physicskit::TriggerPair gone = TriggerReport(physicskit::kPairNotifyTouchLost);
    // The address 16 is no shape and belongs to no recorded pair; on common platforms reading it
    // would crash the test, which is how a read would be noticed.
    gone.otherShape = reinterpret_cast<physicskit::Shape*>(uintptr_t(16));
    gone.otherActor = nullptr;
    gone.flags = physicskit::kTriggerPairRemovedOtherShape;
    Reports().onTrigger(&gone, 1);
    Dispatch();
    EXPECT_TRUE(TakeHeard().empty());
}

TEST_F(InjectedReportsTest, AChildColliderOfABodyIsHeardItselfOnlyWhenItIsATrigger)
{
    struct Case
    {
        bool childIsTrigger;
        std::vector<Route> expected;
    };
    // The gate hears the child's collider in both cases. On the other side the message goes to the
    // object of the body, the carrier, and to the child as well only if its own collider is a
    // trigger.
    const Case cases[] = {
        {false, {{"OnTriggerEnter", "Gate", "Child"}, {"OnTriggerEnter", "Carrier", "Gate"}}},
        {true,
         {{"OnTriggerEnter", "Gate", "Child"}, {"OnTriggerEnter", "Carrier", "Gate"}, {"OnTriggerEnter", "Child", "Gate"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.childIsTrigger);
        Kolvi::GameObject& carrier = CreateGameObject("Carrier", {"Transform", "ContactListener"});
        Kolvi::GameObject& child = CreateGameObject("Child", {"Transform", "ContactListener"});
        // The child is parented before the collider and the body are added, so that the collider
        // ends up on the carrier's body.
        child.QueryTransform()->SetParent(carrier.QueryTransform(), kLocalPositionStays);
        AddComponentsByName(child, {"BoxCollider"});
        AddComponentsByName(carrier, {"Rigidbody"});
        m_Other = child.QueryComponent<BoxCollider>();
        m_Other->SetIsTrigger(c.childIsTrigger);
        // The routes expected below rest on the child's collider belonging to the parent's body,
        // so this is made sure of first.
        ASSERT_NE(m_Other->GetRigidbody(), nullptr);
        const physicskit::TriggerPair found = TriggerReport(physicskit::kPairNotifyTouchFound);
        Reports().onTrigger(&found, 1);
        Dispatch();
        EXPECT_EQ(TakeRoutes(), c.expected);
        // Each case builds its own carrier and child, so these go first. m_Other is set again at
        // the start of the next case before it is used.
        DestroyObjectChecked(&carrier);
    }
}

TEST_F(InjectedReportsTest, ACollisionRecordsEventsGoOutFoundThenLostThenPersistsToEachSide)
{
    struct Case
    {
        uint32_t events;
        std::vector<std::string> expected;
    };
    // The events are bits: found 4 and persists 8 together are 12, which sends two enters and then
    // two stays. Found 4 and lost 16 are 20, which sends enters and then exits.
    const Case cases[] = {
        {physicskit::kPairNotifyTouchFound | physicskit::kPairNotifyTouchLost,
         {"OnCollisionEnter", "OnCollisionEnter", "OnCollisionExit", "OnCollisionExit"}},
        {physicskit::kPairNotifyTouchPersists | physicskit::kPairNotifyTouchFound,
         {"OnCollisionEnter", "OnCollisionEnter", "OnCollisionStay", "OnCollisionStay"}},
        {physicskit::kPairNotifyTouchPersists, {"OnCollisionStay", "OnCollisionStay"}},
    };
    // No step is run in this test, so the velocity stays exactly as set and can be compared
    // without a tolerance.
    m_Body->SetVelocity(Vector3f(0, -3, 1));
    for (const Case& c : cases)
    {
        const physicskit::ContactPair report = ContactReport(c.events);
        Reports().onContact(&report, 1);
        Dispatch();
        const std::vector<HeardMessage> heard = TakeHeard();
        EXPECT_EQ(Messages(heard), c.expected);
        // Guards the two element reads below, which would run past the end if fewer messages came.
        ASSERT_GE(heard.size(), 2u);
        // Side 0 is the body, the static side counts as still.
        EXPECT_EQ(heard[0].route, (Route{c.expected[0], "Ball", "Gate"}));
        EXPECT_EQ(heard[1].route, (Route{c.expected[1], "Gate", "Ball"}));
        // The body's (0, -3, 1) minus zero for the gate, which has no dynamic body.
        EXPECT_EQ(heard[0].relativeVelocity, Vector3f(0, -3, 1));
    }
}

TEST_F(InjectedReportsTest, ARecordKeepsTheFirstSixteenOfTwentyPointsAndTheImpulseOfAll)
{
    std::vector<physicskit::ContactPoint> points;
    // Each point adds an impulse of 0.5 upwards. Its x is its index, so the check below can tell
    // that the first sixteen are kept, in order.
    for (int index = 0; index < 20; ++index)
        points.push_back({{float(index), 0, 0}, {0, 1, 0}, -0.01f, {0, 0.5f, 0}});
    const physicskit::ContactPair report = ContactReport(physicskit::kPairNotifyTouchFound, points);
    Reports().onContact(&report, 1);
    Dispatch();
    const std::vector<HeardMessage> heard = TakeHeard();
    ASSERT_EQ(heard.size(), 2u);
    ASSERT_EQ(heard[0].points.size(), 16u);
    for (size_t index = 0; index < 16; ++index)
    {
        EXPECT_EQ(heard[0].points[index].point, Vector3f(float(index), 0, 0));
        EXPECT_EQ(heard[0].points[index].normal, Vector3f(0, 1, 0));
        EXPECT_EQ(heard[0].points[index].collider0, m_Other);
        EXPECT_EQ(heard[0].points[index].collider1, m_Trigger);
    }
    // Twenty times 0.5 is 10; summing only the sixteen kept points would give 8. The value 0.5 is
    // exact as a float, so the sum can be compared exactly.
    EXPECT_EQ(heard[0].impulse, Vector3f(0, 10, 0));
}

TEST_F(InjectedReportsTest, ReportsOfAnObjectDestroyedBeforeTheDispatchAreDropped)
{
    const physicskit::TriggerPair found = TriggerReport(physicskit::kPairNotifyTouchFound);
    const physicskit::ContactPair touched = ContactReport(physicskit::kPairNotifyTouchFound);
    Reports().onTrigger(&found, 1);
    Reports().onContact(&touched, 1);
    // The unsent reports still hold pointers to this body's collider. They have to be dropped as
    // it is destroyed, or the dispatch would follow pointers to a dead object.
    DestroyObjectChecked(&m_Body->GetGameObject());
    Dispatch();
    EXPECT_TRUE(TakeHeard().empty());
    EXPECT_EQ(Reports().GetStayPairCount() + Reports().GetPlainPairCount(), 0u);
}

TEST_F(InjectedReportsTest, APairMarkedRemovedAndFoundAgainBeforeTheEraseSurvives)
{
    const physicskit::TriggerPair found = TriggerReport(physicskit::kPairNotifyTouchFound);
    Reports().onTrigger(&found, 1);
    Dispatch();
    ASSERT_EQ(Reports().GetPlainPairCount(), 1u);
    // Marks the pair but leaves it in its set, so one erase is pending until the next Dispatch.
    Reports().RemoveTriggerPairsOfRigidbody(*m_Body);
    EXPECT_EQ(Reports().GetErasePendingCount(), 1u);
    // The same pair is found again while its mark is pending. An erase that went by its list alone
    // would then drop a pair that is touching.
    Reports().onTrigger(&found, 1);
    Dispatch();
    EXPECT_EQ(Reports().GetPlainPairCount(), 1u);
    EXPECT_EQ(Reports().GetErasePendingCount(), 0u);
    // Shows that the pair that survived can still be removed in the usual way, this time through
    // the trigger's collider.
    Reports().RemoveTriggerPairsOfCollider(*m_Trigger);
    Dispatch();
    EXPECT_EQ(Reports().GetPlainPairCount(), 0u);
}

TEST_F(InjectedReportsTest, TenThousandTriggerPairsEnteredAndLeftOverAHundredStepsLeaveNothingBehind)
{
    constexpr int kSide = 100;
    ContactListener::s_Mask = kMaskHandlesTriggerStay;
    std::vector<BoxCollider*> triggers, others;
    for (int index = 0; index < kSide; ++index)
    {
        // Made under the mask the round before left behind: stay for trigger 0, none for 1, stay
        // for 2 and so on, the reverse of the others below. A pair needs a stay handler on one
        // side only, so an odd-numbered other puts all 100 of its pairs in the stay set and an
        // even one 50 in each.
        triggers.push_back(&MakeTrigger("Many"));
        // Half of them without a stay handler, so both sets fill.
        ContactListener::s_Mask = index % 2 ? kMaskHandlesTriggerStay : 0;
        others.push_back(MakeBody("Other", kFarAway).GetGameObject().QueryComponent<BoxCollider>());
    }
    std::vector<physicskit::TriggerPair> reports;
    // Runs 101 rounds: round 0 only enters, rounds 1 to 99 enter and leave, and round 100 only
    // leaves. That makes 100, 200 and 100 reports.
    for (int step = 0; step <= kSide; ++step)
    {
        // Every trigger enters the step's other and leaves the last step's.
        reports.clear();
        for (BoxCollider* trigger : triggers)
        {
            m_Trigger = trigger;
            if (step < kSide)
            {
                m_Other = others[size_t(step)];
                reports.push_back(TriggerReport(physicskit::kPairNotifyTouchFound));
            }
            if (step > 0)
            {
                m_Other = others[size_t(step - 1)];
                reports.push_back(TriggerReport(physicskit::kPairNotifyTouchLost));
            }
        }
        Reports().onTrigger(reports.data(), uint32_t(reports.size()));
        Dispatch();
        // Just the pairs of the current round's other remain, one for each trigger; after the last
        // round there are none.
        EXPECT_EQ(Reports().GetStayPairCount() + Reports().GetPlainPairCount(), step < kSide ? size_t(kSide) : 0u);
        EXPECT_EQ(Reports().GetErasePendingCount(), 0u);
    }
    EXPECT_EQ(Reports().GetStayPairCount() + Reports().GetPlainPairCount() + Reports().GetErasePendingCount(), 0u);
    // The list is never taken in the loop, so it holds everything: 100 x 100 pairs with an enter
    // and an exit on two sides make 40000. The count must be greater, not equal, because stays are
    // heard on top of these.
    EXPECT_GT(ContactListener::s_Heard.size(), size_t(4 * kSide * kSide)) << "each pair's enter and exit from two sides";
}
} // namespace
