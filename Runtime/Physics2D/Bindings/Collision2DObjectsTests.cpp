// 2D collision messages reaching script behaviours with the receiver's Collision2D: a ball
// dropped on a floor heard from both sides with opposite views, enter, stay and exit, and a
// handler without a parameter called as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Physics2DTestSupport.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "ScriptAPI/Collisions.h"

namespace Collision2DTestScripts {

namespace KE = KolviEngine;
constexpr const char* kCollision2DTestAssembly = "Collision2DTestAssembly.dll";

// A ContactPoint2D as heard.
struct HeardPoint2D
{
    KE::Vector2 point;
    KE::Vector2 normal;
    const KE::Collider2D* collider = nullptr;
    const KE::Collider2D* otherCollider = nullptr;
};

// One message as its handler got it. The fields after the receiver keep their defaults when the
// handler takes no parameter or is given null.
struct HeardCollision2D
{
    HeardCollision2D(std::string heardMessage, const sr::Object* heardBy)
        : message(std::move(heardMessage)), receiver(heardBy)
    {
    }
    std::string message;
    const sr::Object* receiver = nullptr;
    const KE::Rigidbody2D* rigidbody = nullptr;
    const KE::Collider2D* collider = nullptr;
    KE::Vector2 relativeVelocity;
    bool enabled = false;
    std::vector<HeardPoint2D> contacts;
};
// Filled by the handlers during a step, in the order they are called. It outlives each test, so
// the fixture clears it, and the test swaps it for an empty list to keep one step's messages apart
// from the next.
std::vector<HeardCollision2D> g_Heard;

class CollisionWatcher2D : public KE::UserBehaviour
{
    KV_CLASS(CollisionWatcher2D, KE::UserBehaviour)
public:
    void OnCollisionEnter2D(KE::Collision2D* collision) { Note("OnCollisionEnter2D", collision); }
    void OnCollisionStay2D(KE::Collision2D* collision) { Note("OnCollisionStay2D", collision); }
    void OnCollisionExit2D(KE::Collision2D* collision) { Note("OnCollisionExit2D", collision); }

private:
    // Copies the values out during the call: the Collision2D is autoreleased, so a pointer to it
    // kept for later checks could dangle.
    void Note(const char* message, KE::Collision2D* collision)
    {
        HeardCollision2D heard(message, this);
        if (collision)
        {
            heard.rigidbody = collision->m_Rigidbody.Get();
            heard.collider = collision->collider.Get();
            heard.relativeVelocity = collision->relativeVelocity;
            heard.enabled = collision->enabled;
            if (collision->contactPoints)
                for (size_t i = 0; i < collision->contactPoints->Length(); ++i)
                {
                    const KE::ContactPoint2D& contact = (*collision->contactPoints)[i];
                    heard.contacts.push_back(
                        {contact.m_Point, contact.m_Normal, contact.m_Collider.Get(), contact.m_OtherCollider.Get()});
                }
        }
        g_Heard.push_back(std::move(heard));
    }
};
// A handler added to the class needs its own row here to be reflected.
KV_REFLECT(CollisionWatcher2D, "Tests", "CollisionWatcher2D", kCollision2DTestAssembly)
{
    KV_M(OnCollisionEnter2D);
    KV_M(OnCollisionStay2D);
    KV_M(OnCollisionExit2D);
}

// Hears the enter without taking the Collision2D.
class Enter2DWithoutParameter : public KE::UserBehaviour
{
    KV_CLASS(Enter2DWithoutParameter, KE::UserBehaviour)
public:
    // The brackets in the noted name tell this call from the watcher's, so a mix-up of the two
    // handlers would show in the expected messages.
    void OnCollisionEnter2D() { g_Heard.emplace_back("OnCollisionEnter2D()", this); }
};
KV_REFLECT(Enter2DWithoutParameter, "Tests", "Enter2DWithoutParameter", kCollision2DTestAssembly)
{
    KV_M(OnCollisionEnter2D);
}

} // namespace Collision2DTestScripts

namespace {

using Collision2DTestScripts::g_Heard;
using Collision2DTestScripts::HeardCollision2D;
namespace KE = KolviEngine;

// The 2D module started before the classes, as at engine start, with the script layer.
void RegisterClassesWithModule(ClassRegistry& registry)
{
    InitializePhysics2DModule();
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterPhysics2DClasses(registry);
}

// Sets up the object model, the script layer and the 2D settings afresh for each test. The object
// model is the first member, so the engine's classes are registered before the constructor's body
// creates objects.
class Collision2DScriptsTest : public ::testing::Test
{
protected:
    Collision2DScriptsTest()
    {
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies(
            {kEngineScriptAssembly, Collision2DTestScripts::kCollision2DTestAssembly});
        m_Settings = CreateObject<Physics2DSettings>(kMemManager);
        m_Settings->Reset();
        SetManagerAt(kPhysics2DSettingsSlot, m_Settings);
        g_Heard.clear();
    }
    ~Collision2DScriptsTest() override
    {
        // The scene goes first, while the settings and the module it was made under still exist.
        // The settings' slot is emptied before they are destroyed, so it does not hold a dead
        // pointer.
        DestroyRootHierarchies();
        SetManagerAt(kPhysics2DSettingsSlot, nullptr);
        Object::DestroySingle(m_Settings);
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
        if (Object* manager = GetManagerAt(kAssemblyManagerSlot))
            Object::DestroySingle(manager);
        // Members are destroyed after this body, the pool before the object model, so both are
        // still alive here.
        CleanupPhysics2DModule();
    }
    // Attaches a script of the given class and returns its instance, the key by which heard
    // messages are matched to a receiver. The class is set before the component joins the object.
    // The test asserts that the instance is not null.
    static const sr::Object* AddScript(Kolvi::GameObject& gameObject, const sr::ClassInfo& scriptClass)
    {
        auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
        behaviour.Reset();
        behaviour.SetClass(&scriptClass);
        gameObject.AddComponentInternal(&behaviour);
        return behaviour.GetInstance();
    }
    // Keeps the order of arrival and any repeats, so comparing with a list of one also proves that
    // the message came only once.
    static std::vector<std::string> MessagesOf(const std::vector<HeardCollision2D>& heard, const sr::Object* receiver)
    {
        std::vector<std::string> messages;
        for (const HeardCollision2D& one : heard)
            if (one.receiver == receiver)
                messages.push_back(one.message);
        return messages;
    }
    // The reference points into the given list, which must stay alive and unchanged while it is
    // used. A missing message is reported as a test failure.
    static const HeardCollision2D& FirstOf(const std::vector<HeardCollision2D>& heard, const sr::Object* receiver)
    {
        for (const HeardCollision2D& one : heard)
            if (one.receiver == receiver)
                return one;
        ADD_FAILURE() << "nothing heard";
        return heard.front();
    }

    ObjectModelEnvironment m_ObjectModel{&RegisterClassesWithModule};
    sr::PoolScope m_Pool;
    Physics2DSettings* m_Settings = nullptr;
};

TEST_F(Collision2DScriptsTest, ABallOnAFloorIsHeardFromBothSidesWithOppositeViewsUntilItLeaves)
{
    Kolvi::GameObject& floor = Physics2DTest::Make("Floor", {"Transform", "BoxCollider2D"}, Vector3f(0, -0.5f, 0));
    BoxCollider2D& floorCollider = *floor.QueryComponent<BoxCollider2D>();
    // A height of 1 centred on y = -0.5 puts the floor's top at y = 0, the height the contact
    // point is checked against.
    floorCollider.SetSize(Vector2f(20.0f, 1.0f));
    floorCollider.Recreate(true, nullptr);
    Kolvi::GameObject& ball =
        Physics2DTest::Make("Ball", {"Transform", "Rigidbody2D", "CircleCollider2D"}, Vector3f(0, 0.6f, 0));
    CircleCollider2D& ballCollider = *ball.QueryComponent<CircleCollider2D>();
    const sr::Object* floorWatcher = AddScript(floor, Collision2DTestScripts::CollisionWatcher2D::Class());
    const sr::Object* ballWatcher = AddScript(ball, Collision2DTestScripts::CollisionWatcher2D::Class());
    const sr::Object* plain = AddScript(ball, Collision2DTestScripts::Enter2DWithoutParameter::Class());
    ASSERT_TRUE(floorWatcher && ballWatcher && plain);

    // Stops after the first step that brings a message, so the list holds that step's messages
    // alone; 50 silent steps leave it empty and the checks below fail.
    for (int step = 0; step < 50 && g_Heard.empty(); ++step)
        Physics2DTest::Step();
    // Empties the shared list for the stay check, while the local one keeps the references taken
    // below valid.
    std::vector<HeardCollision2D> heard = std::exchange(g_Heard, {});
    EXPECT_EQ(MessagesOf(heard, floorWatcher), std::vector<std::string>{"OnCollisionEnter2D"});
    EXPECT_EQ(MessagesOf(heard, ballWatcher), std::vector<std::string>{"OnCollisionEnter2D"});
    EXPECT_EQ(MessagesOf(heard, plain), std::vector<std::string>{"OnCollisionEnter2D()"});
    const HeardCollision2D& byBall = FirstOf(heard, ballWatcher);
    const HeardCollision2D& byFloor = FirstOf(heard, floorWatcher);
    // Each side holds the other: the floor has no body, the ball's is its rigidbody's twin.
    EXPECT_EQ(byBall.collider, ToScriptObject(&floorCollider));
    EXPECT_EQ(byBall.rigidbody, nullptr);
    EXPECT_EQ(byFloor.collider, ToScriptObject(&ballCollider));
    EXPECT_EQ(byFloor.rigidbody, ToScriptObject(ball.QueryComponent<Rigidbody2D>()));
    EXPECT_TRUE(byBall.enabled);
    // Rules out a zero velocity, for which the opposite-sign checks below would pass without
    // showing anything.
    EXPECT_NE(byBall.relativeVelocity.y, 0.0f);
    EXPECT_EQ(byBall.relativeVelocity.x, -byFloor.relativeVelocity.x);
    EXPECT_EQ(byBall.relativeVelocity.y, -byFloor.relativeVelocity.y);
    // A circle on a box touches at one point; the normal points towards the receiver.
    ASSERT_EQ(byBall.contacts.size(), 1u);
    ASSERT_EQ(byFloor.contacts.size(), 1u);
    EXPECT_NEAR(byBall.contacts[0].point.y, 0.0f, 0.05f);
    // The ball lies above the floor, so the normal towards it is up; the floor sees the same
    // contact with the normal down.
    EXPECT_NEAR(byBall.contacts[0].normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(byFloor.contacts[0].normal.y, -1.0f, 1e-4f);
    EXPECT_EQ(byBall.contacts[0].collider, ToScriptObject(&floorCollider));
    EXPECT_EQ(byBall.contacts[0].otherCollider, ToScriptObject(&ballCollider));
    EXPECT_EQ(byFloor.contacts[0].collider, ToScriptObject(&ballCollider));

    Physics2DTest::Step();
    EXPECT_EQ(MessagesOf(std::exchange(g_Heard, {}), ballWatcher), std::vector<std::string>{"OnCollisionStay2D"});
    // Thrown up and away: the pair ends.
    Box2DLayer::SetLinearVelocity(*ball.QueryComponent<Rigidbody2D>()->GetBody(), Vector2f(0.0f, 20.0f));
    std::vector<std::string> leaving;
    // The pair may still touch for a step after the push, so stays are skipped. Up to 5 steps are
    // tried, ending with the first that brings another message.
    for (int step = 0; step < 5 && leaving.empty(); ++step)
    {
        Physics2DTest::Step();
        for (const std::string& message : MessagesOf(std::exchange(g_Heard, {}), ballWatcher))
            if (message != "OnCollisionStay2D")
                leaving.push_back(message);
    }
    // Comparing the whole list also catches a second exit or a new enter in the same step.
    EXPECT_EQ(leaving, std::vector<std::string>{"OnCollisionExit2D"});
}

} // namespace
