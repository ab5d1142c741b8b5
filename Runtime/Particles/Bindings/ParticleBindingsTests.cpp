// Particles through their script classes: the play, clear and alive walks over the systems below
// a system, the start values, the legacy emitter and animator, and the collision-event queries.
#include <gtest/gtest.h>

#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Particles/Bindings/ParticleBindings.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;
using KolviEngine::ParticleCollisionEvent;
using KolviEngine::ParticleCollisionQueries;

// Drives the particle bindings through the script classes and checks the outcome on the engine
// components behind them. The fixture registers the scripting, particle and physics classes, and
// its helpers build small hierarchies and fetch the script object of a system. A typical test sets
// up state on the engine side, makes its call on the script side, and reads back from whichever
// side the call should have changed. Misuse is checked by the class name of the exception raised.
class ParticleScriptTest : public ScriptApiTesting::EngineTest
{
protected:
    ParticleScriptTest() : EngineTest(&RegisterClasses, {}) { LinkParticleInternalCalls(); }
    // Static, because its address is handed to the base constructor as a plain function pointer,
    // before this class's own part exists.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterParticleClasses(registry);
        RegisterPhysicsClasses(registry);
    }
    // A game object under the parent (none for a root), with a particle system when asked.
    static Kolvi::GameObject& NewNode(const char* name, Kolvi::GameObject* parent, bool withSystem)
    {
        Kolvi::GameObject& node = withSystem ? CreateGameObject(name, {"Transform", "ParticleSystem"})
                                             : CreateGameObject(name, {"Transform"});
        if (parent)
            node.QueryTransform()->SetParent(parent->QueryTransform());
        // Leaves the system idle, so that a later IsPlaying or IsAlive can be put down to the
        // test's own calls.
        if (withSystem)
            TakeBackPlayOnAwake(SystemOf(node));
        return node;
    }
    // Dereferences the query's result unchecked: the node must have been made with a particle
    // system. TwinOf has the same precondition, since it goes through here.
    static ::ParticleSystem& SystemOf(Kolvi::GameObject& node) { return *node.QueryComponent<::ParticleSystem>(); }
    static KolviEngine::ParticleSystem* TwinOf(Kolvi::GameObject& node)
    {
        return static_cast<KolviEngine::ParticleSystem*>(ToScriptObject(&SystemOf(node)));
    }
};

TEST_F(ParticleScriptTest, PlayReachesTheConnectedChainOfSystemsBelow)
{
    Kolvi::GameObject& root = NewNode("Root", nullptr, true);
    Kolvi::GameObject& child = NewNode("Child", &root, true);
    Kolvi::GameObject& grandchild = NewNode("Grandchild", &child, true);
    // The gap in the chain: a node with a transform and no system, which has a system below it.
    Kolvi::GameObject& plain = NewNode("Plain", &root, false);
    Kolvi::GameObject& hidden = NewNode("Hidden", &plain, true);

    // Called without an argument, which includes the systems below. The lone system further down
    // passes false and must still start itself.
    TwinOf(root)->Play();
    EXPECT_TRUE(SystemOf(root).IsPlaying());
    EXPECT_TRUE(SystemOf(child).IsPlaying());
    EXPECT_TRUE(SystemOf(grandchild).IsPlaying());
    EXPECT_FALSE(SystemOf(hidden).IsPlaying()) << "below a child without a particle system";

    ::ParticleSystem& second = SystemOf(NewNode("Second", nullptr, true));
    static_cast<KolviEngine::ParticleSystem*>(ToScriptObject(&second))->Play(false);
    EXPECT_TRUE(second.IsPlaying());
}

TEST_F(ParticleScriptTest, IsAliveLooksAtTheSystemAndItsDirectChildSystemsOnly)
{
    Kolvi::GameObject& root = NewNode("Root", nullptr, true);
    Kolvi::GameObject& child = NewNode("Child", &root, true);
    // Two levels below the root, one further than the alive walk looks.
    Kolvi::GameObject& grandchild = NewNode("Grandchild", &child, true);
    KolviEngine::ParticleSystem* twin = TwinOf(root);
    EXPECT_FALSE(twin->IsAlive());

    SystemOf(grandchild).Play();
    EXPECT_FALSE(twin->IsAlive(true)) << "only a grandchild is alive";
    // The child is a direct one, so from here the answer depends on the argument: true finds it,
    // false looks at the root, which was never played.
    SystemOf(child).Play();
    EXPECT_TRUE(twin->IsAlive(true));
    EXPECT_FALSE(twin->IsAlive(false));
    // The root is still not playing, so the particles alone must turn the answer to true.
    AddParticles(SystemOf(root).GetParticles(), 1000, 3);
    EXPECT_TRUE(twin->IsAlive(false)) << "particles keep a system alive";
}

TEST_F(ParticleScriptTest, ClearEmptiesTheSystemsAndStopsThoseWhoseEmissionEnded)
{
    Kolvi::GameObject& root = NewNode("Root", nullptr, true);
    Kolvi::GameObject& child = NewNode("Child", &root, true);
    // Both systems start out playing and holding particles, so the differing results below come
    // from the child's stopped emission.
    for (Kolvi::GameObject* node : {&root, &child})
    {
        SystemOf(*node).Play();
        AddParticles(SystemOf(*node).GetParticles(), 1000, 10);
    }
    // Emission ends before the clear. The child's remaining particles are then all that keeps it
    // alive, and removing them finishes it, while the root can still emit and goes on playing.
    SystemOf(child).StopEmission();
    TwinOf(root)->Clear();
    EXPECT_EQ(SystemOf(root).GetParticleCount(), 0);
    EXPECT_EQ(SystemOf(child).GetParticleCount(), 0);
    EXPECT_TRUE(SystemOf(root).IsPlaying());
    EXPECT_FALSE(SystemOf(child).IsAlive());
}

TEST_F(ParticleScriptTest, StartValuesAndSwitchesReachTheComponents)
{
    // Built directly, as NewNode can't add the legacy components. One object carries all three, so
    // each script object is tested against its own component.
    Kolvi::GameObject& node = CreateGameObject("Effect", {"Transform", "ParticleSystem", "EllipsoidParticleEmitter",
                                                          "ParticleAnimator"});
    KolviEngine::ParticleSystem* system = TwinOf(node);
    system->set_startSpeed(2.5f);
    system->set_startSize(0.25f);
    system->set_startLifetime(7.0f);
    system->set_enableEmission(false);
    // Set on the engine side, since the bindings offer a getter for the delay and no setter. Like
    // the other values here, 1.5 is exact in binary, so comparing floats for equality holds.
    SystemOf(node).SetStartDelay(1.5f);
    EXPECT_EQ(system->get_startSpeed(), 2.5f);
    EXPECT_EQ(system->get_startSize(), 0.25f);
    EXPECT_EQ(system->get_startLifetime(), 7.0f);
    EXPECT_EQ(system->get_startDelay(), 1.5f);
    EXPECT_FALSE(SystemOf(node).GetEmissionEnabled());

    ::ParticleEmitter& emitter = *node.QueryComponent<::EllipsoidParticleEmitter>();
    auto* emitterTwin = static_cast<KolviEngine::ParticleEmitter*>(ToScriptObject(&emitter));
    EXPECT_EQ(emitterTwin->get_particleCount(), 0) << "never emitted";
    // Puts four particles in without emitting, so the count can't depend on emission timing. The
    // animator's frame further down needs them as well.
    emitter.GetParticles().resize(4);
    emitterTwin->set_emit(false);
    EXPECT_FALSE(emitter.GetEmit());
    EXPECT_EQ(emitterTwin->get_particleCount(), 4) << "switching off removes nothing";
    ::ParticleAnimator& animator = *node.QueryComponent<::ParticleAnimator>();
    auto* animatorTwin = static_cast<KolviEngine::ParticleAnimator*>(ToScriptObject(&animator));
    animatorTwin->set_autodestruct(true);
    EXPECT_EQ(animator.GetAutodestructState(), kAutodestructRequested);
    // Armed by a frame that found particles; a second request takes it back to requested.
    ParticleEmitterInfo info;
    // The emitter still holds the four particles, and this is what moves the request on to armed.
    // With an empty array the step would not show that transition.
    animator.AdvanceFrame(emitter.GetParticles(), info, 0.01f);
    EXPECT_EQ(animator.GetAutodestructState(), kAutodestructArmed);
    animatorTwin->set_autodestruct(true);
    EXPECT_EQ(animator.GetAutodestructState(), kAutodestructRequested);
    animatorTwin->set_autodestruct(false);
    EXPECT_EQ(animator.GetAutodestructState(), kAutodestructOff);

    // The internal call is made directly, because a null script object has no member to call
    // through.
    EXPECT_EQ(sr::RaisedClassName([] { Calls::ParticleSystem_Internal_Play(nullptr); }), "System.NullReferenceException");
}

TEST_F(ParticleScriptTest, EveryStartSetterButTheSizeMarksTheProceduralPathInvalidated)
{
    Kolvi::GameObject& node = NewNode("Effect", nullptr, true);
    KolviEngine::ParticleSystem* system = TwinOf(node);
    struct Case
    {
        const char* setter;
        // A plain function pointer is enough, because the lambdas capture nothing and receive the
        // system as their argument.
        void (*set)(KolviEngine::ParticleSystem*);
        bool marks;
    };
    // Size is the one case expected to leave the flag alone; the other three must set it.
    for (const Case& c : {Case{"startSize", [](KolviEngine::ParticleSystem* s) { s->set_startSize(2.0f); }, false},
                          Case{"startSpeed", [](KolviEngine::ParticleSystem* s) { s->set_startSpeed(2.0f); }, true},
                          Case{"startLifetime", [](KolviEngine::ParticleSystem* s) { s->set_startLifetime(2.0f); }, true},
                          Case{"enableEmission", [](KolviEngine::ParticleSystem* s) { s->set_enableEmission(false); },
                               true}})
    {
        // Cleared on each round, since the cases share one system and a mark left by one setter
        // would pass for the work of the next.
        SystemOf(node).GetState().proceduralInvalidated = false;
        c.set(system);
        EXPECT_EQ(SystemOf(node).GetState().proceduralInvalidated, c.marks) << c.setter;
    }
    // A speed given by curves answers its multiplier.
    MinMaxCurve& speed = SystemOf(node).GetModules().initial.startSpeed;
    // In this state the scalar scales a curve and is no longer the speed itself. The getter
    // returns it all the same, and 3 differs from the 2 set in the loop, so a stale value would
    // show.
    speed.minMaxState = kMinMaxCurve;
    speed.scalar = 3.0f;
    EXPECT_EQ(system->get_startSpeed(), 3.0f);
}

TEST_F(ParticleScriptTest, ADestroyedEmitterOrAnimatorRaisesAndAnIdentifierOfNoColliderAnswersNull)
{
    Kolvi::GameObject& node = CreateGameObject("Effect", {"Transform", "EllipsoidParticleEmitter", "ParticleAnimator"});
    // Fetched while the component lives: the script object stays usable as a pointer after the
    // engine side is gone. The query asks for the base class and is answered by the ellipsoid
    // emitter.
    auto* emitter = static_cast<KolviEngine::ParticleEmitter*>(ToScriptObject(node.QueryComponent<::ParticleEmitter>()));
    auto* animator =
        static_cast<KolviEngine::ParticleAnimator*>(ToScriptObject(node.QueryComponent<::ParticleAnimator>()));
    // Takes the components along with the game object, so the node reference must not be used
    // after this line.
    DestroyObjectChecked(&node);
    EXPECT_EQ(sr::RaisedClassName([&] { emitter->get_particleCount(); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([&] { emitter->set_emit(false); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([&] { animator->set_autodestruct(true); }), "System.NullReferenceException");
    EXPECT_TRUE(Calls::ParticleCollisionEvent_InstanceIDToCollider(0) == nullptr);
}

TEST_F(ParticleScriptTest, AColliderIdentifierAnswersTheColliderAndARigidbodysNull)
{
    // Both components sit on one object and both are live, so nothing but their class can explain
    // the different answers.
    Kolvi::GameObject& body = CreateGameObject("Body", {"Transform", "BoxCollider", "Rigidbody"});
    ::BoxCollider* collider = body.QueryComponent<::BoxCollider>();
    ::Rigidbody* rigidbody = body.QueryComponent<::Rigidbody>();
    // Asserted, not merely expected: the lines below dereference both pointers, and the test has
    // to stop here if a component wasn't added.
    ASSERT_NE(collider, nullptr);
    ASSERT_NE(rigidbody, nullptr);
    // Cast to the common script base class so that the two pointers compare as the same object,
    // whatever their static types.
    EXPECT_EQ(static_cast<sr::Object*>(Calls::ParticleCollisionEvent_InstanceIDToCollider(collider->GetInstanceID()).Get()),
              ToScriptObject(collider));
    EXPECT_TRUE(Calls::ParticleCollisionEvent_InstanceIDToCollider(rigidbody->GetInstanceID()) == nullptr);
}

TEST_F(ParticleScriptTest, CollisionEventsOfAGameObjectFillAtMostTheArray)
{
    Kolvi::GameObject& effect = NewNode("Effect", nullptr, true);
    Kolvi::GameObject& wall = NewNode("Wall", nullptr, false);
    Kolvi::GameObject& floor = NewNode("Floor", nullptr, false);
    // The events carry the identifier of the transform, while the queries are given the game
    // object.
    const int32_t wallID = wall.QueryTransform()->GetInstanceID();
    const int32_t floorID = floor.QueryTransform()->GetInstanceID();
    ParticleCollisionEvents& events = SystemOf(effect).GetParticles().collisionEvents;
    // The floor's events go in first, so a query that ignored its target would return these, with
    // a velocity x of 0 where the wall's have -2.
    for (int i = 0; i < 2; ++i)
        events.AddCollisionEvent({Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, -1, 0), floorID, floorID});
    for (int i = 0; i < 3; ++i)
        events.AddCollisionEvent({Vector3f(float(i), 0, 0), Vector3f(1, 0, 0), Vector3f(-2, 0, 0), wallID, wallID});
    // All five events are in before the swap, and the queries come after it.
    events.SwapCollisionEvents();
    KolviEngine::ParticleSystem* system = TwinOf(effect);
    KolviEngine::GameObject* wallTwin = static_cast<KolviEngine::GameObject*>(ToScriptObject(&wall));

    // 2 floor events + 3 wall events: the size covers every object, so an array of this length has
    // room for any one object's events.
    EXPECT_EQ(ParticleCollisionQueries::GetSafeCollisionEventSize(system), 5);
    sr::Ref<sr::Array<ParticleCollisionEvent>> shortArray = sr::Array<ParticleCollisionEvent>::New(2);
    // The wall has three events, but the array's two elements cap the copy.
    EXPECT_EQ(ParticleCollisionQueries::GetCollisionEvents(system, wallTwin, shortArray.Get()), 2);
    // The wall's events were added with x = 0, 1 and 2, so index 1 holding 1 shows that they keep
    // their order.
    EXPECT_EQ((*shortArray)[1].m_Intersection.x, 1.0f);
    EXPECT_EQ((*shortArray)[0].get_velocity().x, -2.0f);
    // Longer than the five stored events, so the room comes to 5 and the filter alone brings the
    // result down to 3.
    sr::Ref<sr::Array<ParticleCollisionEvent>> longArray = sr::Array<ParticleCollisionEvent>::New(10);
    EXPECT_EQ(ParticleCollisionQueries::GetCollisionEvents(system, wallTwin, longArray.Get()), 3)
        << "only the wall's events";
    EXPECT_EQ(ParticleCollisionQueries::GetCollisionEvents(system, wallTwin, nullptr), 0) << "no array, no room";
    // Unlike a missing array, which answers 0, a missing game object or system raises.
    EXPECT_EQ(sr::RaisedClassName([&] { ParticleCollisionQueries::GetCollisionEvents(system, nullptr, longArray.Get()); }),
              "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([&] { ParticleCollisionQueries::GetCollisionEvents(nullptr, wallTwin, longArray.Get()); }),
              "System.NullReferenceException");

    // The identifier does lead to a live object here, so null comes from the class check. The
    // event below covers the other path, where the lookup itself finds nothing.
    EXPECT_TRUE((*shortArray)[0].get_collider() == nullptr) << "a transform is no collider";
    ParticleCollisionEvent gone;
    gone.m_ColliderInstanceID = 987654;
    EXPECT_TRUE(gone.get_collider() == nullptr);
}

} // namespace
