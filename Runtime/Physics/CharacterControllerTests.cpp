// The character controller: its values checked at creation with their messages, the stored
// form, and on Bullet the root motion's walk up a step, against steep and gentle ramps, landing,
// the hits its game object hears in order, a handler ending the controller mid-move, a move that
// is not finite, and two controllers on layers kept apart.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Host/PhysicsKit/Controller.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/RootMotionRecord.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/LogCapture.h"

namespace
{
// Hears "OnControllerColliderHit"; with endController set, the first hit disables the controller.
class ControllerHitListener : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ControllerHitListener, Kolvi::Component, 267, false)
public:
    ControllerHitListener(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass()
    {
        // Registering the handler is what makes WillHandleMessage true for the object; without it
        // the controller queues no hits.
        RegisterMessageHandler(kClassID, kOnControllerColliderHit, &Heard, kOnControllerColliderHit.parameterType);
    }
    int heard = 0;
    bool endController = false;

protected:
    ~ControllerHitListener() override = default;

private:
    static void Heard(Object& receiver, int32_t, MessageData&)
    {
        auto& listener = static_cast<ControllerHitListener&>(receiver);
        ++listener.heard;
        // Disabling from inside the handler releases the kit controller while Move is still
        // sending its hits, which is the case the test below needs.
        if (listener.endController)
            listener.GetGameObject().QueryComponent<CharacterController>()->SetEnabled(false);
    }
};

// The hits as the script bindings would get them, in order, then sent on.
std::vector<ControllerHitRecord> g_Converted;
void RecordHit(CharacterController& controller, const ControllerHitRecord& hit)
{
    g_Converted.push_back(hit);
    // An installed sender replaces Move's own message, so without this call the listener would
    // hear nothing.
    SendControllerHitMessage(controller, nullptr);
}

void RegisterControllerTestClasses(ClassRegistry& registry)
{
    RegisterPhysicsTestClasses(registry);
    // The listener is added by its class name later, so its class has to be registered with the
    // physics ones.
    RegisterClassCallbacksOf<ControllerHitListener>(registry, &ControllerHitListener::InitializeClass);
}

// A stored controller of either version.
struct StoredController
{
    static constexpr const char* kClassName = "CharacterController";
    // Written as the stored version, so a test can present the same fields as old or current data.
    int32_t version = 2;
    PPtr<Kolvi::GameObject> gameObject;
    bool enabled = true;
    float height = 2, radius = 0.3f, slopeLimit = 45, stepOffset = 0.3f, skinWidth = 0.08f, minMoveDistance = 0.001f;
    Vector3f center = Vector3f::zero;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        // The bool takes one byte, so the stream is padded before the floats that follow.
        transfer.Align();
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(slopeLimit, "m_SlopeLimit");
        transfer.Transfer(stepOffset, "m_StepOffset");
        transfer.Transfer(skinWidth, "m_SkinWidth");
        transfer.Transfer(minMoveDistance, "m_MinMoveDistance");
        transfer.Transfer(center, "m_Center");
    }
};

class CharacterControllerTest : public PhysicsTimedTest
{
protected:
    CharacterControllerTest() : PhysicsTimedTest(&RegisterControllerTestClasses) {}
    void SetUp() override
    {
        PhysicsTimedTest::SetUp();
        // The list is a global and would otherwise still hold the hits of an earlier test.
        g_Converted.clear();
        SetControllerHitSender(&RecordHit);
    }
    void TearDown() override
    {
        // The sender is global as well and is removed here, so that later fixtures do not record
        // into this list.
        SetControllerHitSender(nullptr);
        PhysicsTimedTest::TearDown();
    }
    // Radius 0.5, 2 high, standing on the floor at x (its centre a skin above 1).
    CharacterController& Stand(const char* name, float x, float z = 0)
    {
        Kolvi::GameObject& gameObject = CreateGameObject(name, {"Transform", "CharacterController"});
        gameObject.QueryTransform()->SetPosition(Vector3f(x, 1.08f, z));
        CharacterController& controller = *gameObject.QueryComponent<CharacterController>();
        // The default radius is 0.3 and the default height 2, so it is the radius that changes,
        // and the core shrinks from 1.4 to 1.
        controller.SetRadius(0.5f);
        controller.SetHeight(2.0f);
        return controller;
    }
    void AddFloor()
    {
        BoxCollider& floor = Make<BoxCollider>("Floor");
        floor.SetSize(Vector3f(60, 1, 60));
        // The box is 1 thick, so with its centre at -0.5 its top lies at y = 0.
        TransformOf(floor).SetPosition(Vector3f(0, -0.5f, 0));
    }
    BoxCollider& AddBox(const char* name, const Vector3f& centre, const Vector3f& size,
                        const Quaternionf& rotation = Quaternionf::identity)
    {
        BoxCollider& box = Make<BoxCollider>(name);
        box.SetSize(size);
        TransformOf(box).SetPositionAndRotation(centre, rotation);
        return box;
    }
    // Root motion of 1 m/s along x with gravity weight 1, one record per fixed step.
    static void Walk(CharacterController& controller, int steps, Vector3f velocity = Vector3f(1, 0, 0))
    {
        // The sweeps move the controller by themselves, so no simulation step is run in between.
        // At weight 1 the velocity's y has no effect, because the height then comes from the
        // falling speed alone.
        for (int step = 0; step < steps; ++step)
        {
            RootMotionRecord record;
            record.deltaPosition = velocity * kTestStepLength;
            MessageData data;
            data.type = kMessageParameterAnimatorMove;
            data.value.pointer = &record;
            controller.GetGameObject().SendMessageAny(kOnAnimatorMoveBuiltin, data);
            // Proves that the message reached an enabled controller; a disabled one leaves the
            // record unmarked.
            EXPECT_EQ(record.handled, 1);
        }
    }
    // Half the height of 2 below the transform, which holds for an unscaled controller with its
    // centre at zero. One at rest on the floor reads about 0.08, its skin, not 0.
    static float Bottom(const CharacterController& controller) { return TransformOf(controller).GetPosition().y - 1.0f; }
    std::vector<std::string> Logged(const LogCapture& capture) const
    {
        std::vector<std::string> texts;
        for (const CapturedLogMessage& message : capture.GetMessages())
            texts.push_back(message.message);
        return texts;
    }
};

TEST_F(CharacterControllerTest, ItsValuesAreCheckedWhenTheKitControllerIsMade)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        float slopeLimit, stepOffset, skinWidth, radius;
        bool made;
        std::vector<std::string> logged;
    };
    // At slope 120 the cosine is raised to 0, the kit accepts the descriptor and CheckParameters
    // never runs, so nothing is logged. Step 0 is accepted as well. Step 3 exceeds the whole
    // height, 1 + 0.5 × 2 = 2. With a NaN radius the comparisons in CheckParameters are false, so
    // it names no value and Create logs its catch-all message.
    const Case cases[] = {
        {"slope 120: a kit slope of 0", 120, 0.3f, 0.08f, 0.5f, true, {}},
        {"step 0", 45, 0, 0.08f, 0.5f, true, {}},
        {"step 3", 45, 3, 0.08f, 0.5f, false, {"Step Offset must be less or equal to 1 + 0.5 * 2"}},
        {"skin 0", 45, 0.3f, 0, 0.5f, false, {"Skin Width must be positive."}},
        {"a radius that is not a number", 45, 0.3f, 0.08f, nan, false, {"Uncaught error"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CharacterController& controller = Stand("Walker", 0);
        controller.SetSlopeLimit(c.slopeLimit);
        controller.SetStepOffset(c.stepOffset);
        controller.SetSkinWidth(c.skinWidth);
        controller.SetRadius(c.radius);
        LogCapture capture;
        // The slope, step and skin setters just store their values; waking again rebuilds the kit
        // controller from them. The capture starts right before, so it holds the messages of this
        // creation.
        controller.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(controller.GetKitController() != nullptr, c.made);
        EXPECT_EQ(controller.GetShape() != nullptr, c.made);
        EXPECT_EQ(Logged(capture), c.logged);
        if (c.made && c.slopeLimit > 90)
        {
            EXPECT_EQ(controller.GetKitController()->getSlopeLimit(), 0.0f);
        }
        if (!c.made)
        {
            // A refused controller stays usable as a component: Move returns 0 and does nothing.
            EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0u);
        }
        // Removed so that the next case does not start inside this capsule.
        DestroyGameObjectHierarchy(controller.GetGameObject());
    }

    CharacterController& controller = Stand("Walker", 0);
    LogCapture capture;
    controller.SetIsTrigger(true);
    EXPECT_FALSE(controller.GetIsTrigger());
    EXPECT_EQ(Logged(capture), std::vector<std::string>{"A Character Controller cannot be a trigger."});

    StoredController stored;
    stored.version = 1;
    // The read overwrites the component's game object reference too, so the stored form has to
    // name the real one.
    stored.gameObject = &controller.GetGameObject();
    stored.slopeLimit = 60;
    ReadCheckedFromStoredLayout(controller, stored);
    EXPECT_EQ(controller.GetSlopeLimit(), 45.0f) << "an older version's slope is capped at 45";
    // The same 60 degrees under the current version must come through unchanged, which shows that
    // the cap depends on the version and not on the value.
    stored.version = 2;
    ReadCheckedFromStoredLayout(controller, stored);
    EXPECT_EQ(controller.GetSlopeLimit(), 60.0f);
}

TEST_F(CharacterControllerTest, RootMotionClimbsAStepStopsAtASteepRampWalksUpAGentleOneAndLands)
{
    AddFloor();
    // Spans x from 1 to 11 with its top at 0.25, just below the default step offset of 0.3.
    AddBox("Step", Vector3f(6, 0.125f, 0), Vector3f(10, 0.25f, 4));
    const auto ramp = [&](float degrees, float z) {
        const float angle = degrees * float(M_PI) / 180.0f;
        // Places the box so that the line where its top face meets the floor is x = 1 at any
        // angle. The middle of the top face lies at (1 + 4 cos, 4 sin), and 4 m back down the
        // slope from there is (1, 0). The half length is 5, so the last metre is sunk in the floor
        // and leaves no lip to climb.
        AddBox("Ramp", Vector3f(1 + 4 * std::cos(angle) + 0.5f * std::sin(angle), 4 * std::sin(angle) - 0.5f * std::cos(angle), z),
               Vector3f(10, 1, 4), AxisAngleToQuaternion(Vector3f::zAxis, angle));
    };
    // The lanes are 10 apart in z and each obstacle is 4 wide, so the three walkers never meet
    // each other's.
    ramp(50, 10);
    ramp(30, 20);
    CharacterController& stepper = Stand("Stepper", -1, 0);
    CharacterController& steep = Stand("Steep", -1, 10);
    CharacterController& gentle = Stand("Gentle", -1, 20);
    for (CharacterController* controller : {&stepper, &steep, &gentle})
        Walk(*controller, 200);
    EXPECT_GT(TransformOf(stepper).GetPosition().x, 2.5f);
    // Standing on the step means its top at 0.25 plus the skin of 0.08, about 0.33.
    EXPECT_GE(Bottom(stepper), 0.25f);
    EXPECT_LE(Bottom(stepper), 0.34f);
    // On the floor the bottom reads about 0.08, so 0.15 leaves room for a slight lift at the foot
    // of the ramp but not for a climb.
    EXPECT_LT(Bottom(steep), 0.15f) << "not up the 50 degree ramp";
    EXPECT_LT(TransformOf(steep).GetPosition().x, 1.0f);
    EXPECT_GT(Bottom(gentle), 1.0f) << "up the 30 degree ramp";

    // Dropped from 1 m: falling speeds up, landing ends it.
    CharacterController& faller = Stand("Faller", -10, -10);
    // One metre above the resting height of 1.08. Setting the position from outside also places
    // the capsule and starts the fall from speed 0.
    TransformOf(faller).SetPosition(Vector3f(-10, 2.08f, -10));
    Walk(faller, 10, Vector3f::zero);
    EXPECT_LT(faller.GetVerticalSpeed(), -1.0f);
    // A free fall of 1 m takes about 0.45 s, so the first ten steps end in mid-air and these forty
    // carry it to the floor.
    Walk(faller, 40, Vector3f::zero);
    // Exactly 0, not nearly: gravity is added on each step, but the move that touches the floor
    // sets the speed back before the step ends.
    EXPECT_EQ(faller.GetVerticalSpeed(), 0.0f);
    EXPECT_NEAR(Bottom(faller), 0.08f, 0.01f);
}

TEST_F(CharacterControllerTest, ItsGameObjectHearsEachHitInOrderUntilAHandlerEndsTheController)
{
    AddFloor();
    // The near face is at x = 1.5. A capsule of radius 0.5 with a skin of 0.08 can therefore get
    // its centre to 0.92, short of the 1.2 asked for.
    BoxCollider& wall = AddBox("Wall", Vector3f(2, 1, 0), Vector3f(1, 2, 10));
    CharacterController& controller = Stand("Walker", 0);
    // Has to be there before the move, since hits are queued just for an object that handles the
    // message.
    AddComponentsByName(controller.GetGameObject(), {"ControllerHitListener"});
    auto& listener = *controller.GetGameObject().QueryComponent<ControllerHitListener>();
    const Vector3f displacement(1.2f, -0.1f, 0);
    controller.Move(displacement);
    ASSERT_EQ(g_Converted.size(), 2u) << "the wall met walking, then the floor met falling";
    EXPECT_EQ(listener.heard, 2);
    const ControllerHitRecord& atWall = g_Converted[0];
    EXPECT_EQ(atWall.collider, &wall);
    EXPECT_NEAR(atWall.normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(atWall.point.x, 1.5f, 1e-3f);
    // Direction and length describe the whole displacement asked for, not the part covered before
    // the wall: the length is about 1.204, not 0.92.
    EXPECT_NEAR(Magnitude(atWall.moveDirection - Normalize(displacement)), 0.0f, 1e-5f);
    EXPECT_NEAR(atWall.moveLength, Magnitude(displacement), 1e-5f);
    EXPECT_NEAR(g_Converted[1].normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(TransformOf(controller).GetPosition().x, 1.5f - 0.5f - 0.08f, 1e-3f) << "a skin from the wall";

    // The first handler call ends the controller: no more hits, the transform stays.
    g_Converted.clear();
    listener.heard = 0;
    listener.endController = true;
    const Vector3f before = TransformOf(controller).GetPosition();
    controller.SetEnabled(true);
    // Heads away from the wall, so the floor is what it meets.
    controller.Move(Vector3f(-0.3f, -0.1f, 0));
    EXPECT_EQ(listener.heard, 1) << "the floor's hit only";
    EXPECT_EQ(controller.GetKitController(), nullptr);
    // An exact match, because Move returns after that handler without writing the transform.
    EXPECT_EQ(TransformOf(controller).GetPosition(), before);
}

TEST_F(CharacterControllerTest, ANonFiniteMoveMovesNothingAndControllersOnLayersKeptApartPassThrough)
{
    AddFloor();
    CharacterController& walker = Stand("Walker", 0);
    const Vector3f before = TransformOf(walker).GetPosition();
    // The flags are 0 although a kit controller exists, and the position has to stay exactly the
    // same.
    EXPECT_EQ(walker.Move(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0)), 0u);
    EXPECT_EQ(TransformOf(walker).GetPosition(), before);

    CharacterController& blocker = Stand("Blocker", 3);
    Walk(walker, 150);
    // The blocker's near side is at 3 - 0.5 = 2.5, so the walker's centre can get no further than
    // 2.0.
    EXPECT_LT(TransformOf(walker).GetPosition().x, 2.1f) << "the other capsule stops it";

    StoredSettings settings;
    // Row 8 holds the bit for layer 9 and row 9 the bit for layer 8. Both are cleared to keep the
    // matrix symmetric, so the pair is kept apart whichever layer is asked first.
    settings.matrix[8] &= ~(1u << 9);
    settings.matrix[9] &= ~(1u << 8);
    ReadCheckedFromStoredLayout(*m_Manager, settings);
    // The walker goes on from where the blocker stopped it, so the layers are all that differs
    // between the two walks.
    walker.GetGameObject().SetLayer(8);
    blocker.GetGameObject().SetLayer(9);
    Walk(walker, 150);
    // The blocker ends at x = 3.5 and the walker's radius is 0.5, so beyond 4.0 the walker has
    // passed it completely.
    EXPECT_GT(TransformOf(walker).GetPosition().x, 4.0f) << "through it";
}
} // namespace
