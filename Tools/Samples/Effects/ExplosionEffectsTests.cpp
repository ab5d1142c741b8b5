// The explosion scripts in a scene with real physics queries: the effect scale on particle
// systems, debris counts and fires on nearby colliders or by probes, one push per body, the
// detonation threshold and its re-arming, and the restorer's return to the start pose.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Tools/Samples/Effects/ExplosionEffects.h"
#include "Tools/Samples/Testing/EffectSceneTestFixture.h"

namespace KolviSamples {
namespace {

using KolviEngine::GameObject;
using KolviEngine::Transform;
using KolviEngine::Vector3;
using Testing::g_RecordedForces;

// The templates the scripts clone are live objects in the same scene, so each test parks them
// about 1000 units out and then counts clones by name instead of keeping pointers to them.
class ExplosionEffectsTest : public Testing::EffectSceneTest
{
protected:
    // A prefab: an object far out of every query's reach; its clones are found by name.
    sr::Ref<Transform> NewPrefab(const char* name)
    {
        GameObject* prefab = NewGameObject(name);
        TransformOf(prefab)->set_position(Vector3(1000, 1000, 1000));
        return TransformOf(prefab);
    }
    // Walks the transforms in the scene at the time of the call and compares the whole name, so
    // the template "Debris" is not counted among its "Debris(Clone)" copies.
    static int CountNamed(const std::string& name)
    {
        int count = 0;
        const sr::Ref<KolviEngine::ArrayOf<Transform>> transforms = KolviEngine::Object::FindObjectsOfType<Transform>();
        for (const sr::Ref<Transform>& transform : *transforms)
            count += transform->get_gameObject()->get_name()->ToUtf8() == name;
        return count;
    }
    // Builds a collision by hand, with no physics step behind it. It carries one contact because
    // the explosive measures the impact along the first contact's normal; fields not set here keep
    // their defaults.
    static sr::Ref<KolviEngine::Collision> ImpactAt(const Vector3& point, const Vector3& normal,
                                                    const Vector3& relativeVelocity)
    {
        const sr::Ref<KolviEngine::Collision> collision = sr::New<KolviEngine::Collision>();
        collision->relativeVelocity = relativeVelocity;
        collision->contactPoints = sr::Array<KolviEngine::ContactPoint>::New(1);
        (*collision->contactPoints)[0].m_Point = point;
        (*collision->contactPoints)[0].m_Normal = normal;
        return collision;
    }
};

// With a scale of 2 the size goes from 1 to 2 and the speed from 5 to 10, while the lifetime takes
// the mean of 2 and 1: 4 * 1.5 = 6.
TEST_F(ExplosionEffectsTest, TheEffectScaleSizesItsParticleSystemsAndLengthensTheirLifetimeByHalfAsMuch)
{
    GameObject* effect = NewGameObject("Blast");
    GameObject* smoke = NewGameObject("Smoke");
    // Only the parent gets the scale script, so the checks on the smoke show that it reaches the
    // systems of children too.
    TransformOf(smoke)->set_parent(TransformOf(effect));
    for (GameObject* object : {effect, smoke})
    {
        const sr::Ref<KolviEngine::ParticleSystem> system = object->AddComponent<KolviEngine::ParticleSystem>();
        system->set_startSize(1);
        system->set_startSpeed(5);
        system->set_startLifetime(4);
    }
    // The scale is set before the first frame runs, because Start reads it once there.
    effect->AddComponent<EffectScale>()->scale = 2.0f;
    RunFrames(1);
    for (GameObject* object : {effect, smoke})
    {
        const sr::Ref<KolviEngine::ParticleSystem> system = object->GetComponent<KolviEngine::ParticleSystem>();
        EXPECT_FLOAT_EQ(system->get_startSize(), 2);
        EXPECT_FLOAT_EQ(system->get_startSpeed(), 10);
        EXPECT_FLOAT_EQ(system->get_startLifetime(), 6);
        EXPECT_TRUE(system->IsAlive()) << "restarted";
    }
}

TEST_F(ExplosionEffectsTest, DebrisCountsScaleAsFloatsAndFiresGoOnNearbyCollidersFirst)
{
    GameObject* rock = NewObjectAt("Rock", Vector3(4, 0, 0), 1, false);
    GameObject* blast = NewObjectAt("Blast", Vector3(0, 0, 0), 0, false);
    blast->AddComponent<EffectScale>()->scale = 1.5f;
    const sr::Ref<BlastDebrisSpawner> spawner = blast->AddComponent<BlastDebrisSpawner>();
    spawner->debrisPrefabs = KolviEngine::ArrayOf<Transform>::New(1);
    (*spawner->debrisPrefabs)[0] = NewPrefab("Debris");
    spawner->firePrefab = NewPrefab("Fire");
    // Three pieces times 1.5 give a bound of 4.5. Cutting that to an integer first would spawn 4
    // pieces, not the 5 expected below.
    spawner->debrisCount = 3;
    spawner->fireCount = 1;

    RunFrames(1);
    // n = 0..4: 4 < 4.5, 5 is not.
    EXPECT_EQ(CountNamed("Debris(Clone)"), 5);
    EXPECT_EQ(CountNamed("Fire(Clone)"), 0) << "fires wait a frame";
    RunFrames(1);
    // A fire becomes a child of the collider it burns on. The assertion also guards the
    // GetChild(0) that follows.
    ASSERT_EQ(TransformOf(rock)->get_childCount(), 1);
    const sr::Ref<Transform> fire = TransformOf(rock)->GetChild(0);
    EXPECT_EQ(fire->get_gameObject()->get_name()->ToUtf8(), "Fire(Clone)");
    // The ray toward the rock meets it at x = 3, normal -x: the fire stands half a unit off.
    ExpectNear(fire->get_position(), Vector3(2.5f, 0, 0), "the fire's place");
    // The field counts down as fires are placed, so zero means nothing was left over for the
    // random probes.
    EXPECT_EQ(spawner->fireCount, 0);
}

// The only other object is the parked template, so neither the nearby colliders nor the probes
// offer a surface, and the count must stay at 3 instead of being used up by misses.
TEST_F(ExplosionEffectsTest, FiresNoColliderTakesAreLeftWhenTheProbesFindNothing)
{
    GameObject* blast = NewObjectAt("Blast", Vector3(0, 0, 0), 0, false);
    blast->AddComponent<EffectScale>();
    const sr::Ref<BlastDebrisSpawner> spawner = blast->AddComponent<BlastDebrisSpawner>();
    // An empty prefab array is accepted here because the debris count stays at its default of 0
    // and no element is ever picked.
    spawner->debrisPrefabs = KolviEngine::ArrayOf<Transform>::New(0);
    spawner->firePrefab = NewPrefab("Fire");
    spawner->fireCount = 3;
    // The fires are tried in the second frame; the third shows that no later attempt follows.
    RunFrames(3);
    EXPECT_EQ(spawner->fireCount, 3);
    EXPECT_EQ(CountNamed("Fire(Clone)"), 0);
}

// Both coroutines are stepped by hand, so the raised error arrives inside the lambda that names
// its class rather than in a frame of the engine.
TEST_F(ExplosionEffectsTest, DebrisWithoutPrefabsOrABlastWithoutItsScaleFailsWithTheScriptRuntimesError)
{
    GameObject* empty = NewGameObject("Empty");
    empty->AddComponent<EffectScale>();
    const sr::Ref<BlastDebrisSpawner> spawner = empty->AddComponent<BlastDebrisSpawner>();
    spawner->debrisPrefabs = KolviEngine::ArrayOf<Transform>::New(0);
    // One piece is asked of an array with no elements, so the first pick is already out of range.
    spawner->debrisCount = 1;
    EXPECT_EQ(sr::RaisedClassName([&] { spawner->Start().MoveNext(); }), "System.IndexOutOfRangeException");

    const sr::Ref<BlastPushForce> unscaled = NewGameObject("Unscaled")->AddComponent<BlastPushForce>();
    sr::Enumerator push = unscaled->Start();
    // This step must pass without an error: the missing scale is first needed after the wait, in
    // the step checked below.
    push.MoveNext(); // the frame's wait
    EXPECT_EQ(sr::RaisedClassName([&] { push.MoveNext(); }), "System.NullReferenceException");
}

// Four objects cover the cases: a body with two colliders, a collider without a body, a body out
// of reach, and the blast itself. Only the first may record a force.
TEST_F(ExplosionEffectsTest, ThePushReachesEachBodyOnceAFrameLaterScaledByTheBlast)
{
    GameObject* crate = NewObjectAt("Crate", Vector3(3, 0, 0), 0.5f, true);
    // A second collider of the same body, on a child.
    GameObject* lid = NewObjectAt("Lid", Vector3(3, 1, 0), 0.5f, false);
    // Parenting makes the lid's collider belong to the crate's body, so the overlap finds that
    // body twice while one push is expected.
    TransformOf(lid)->set_parent(TransformOf(crate));
    NewObjectAt("Wall", Vector3(-3, 0, 0), 0.5f, false);
    // At x = 30 with a size of 0.5 this body stays well outside the radius of 20 checked below.
    GameObject* far = NewObjectAt("Far", Vector3(30, 0, 0), 0.5f, true);
    GameObject* blast = NewObjectAt("Blast", Vector3(0, 0, 0), 0, false);
    blast->AddComponent<EffectScale>()->scale = 2.0f;
    blast->AddComponent<BlastPushForce>();

    RunFrames(1);
    EXPECT_TRUE(g_RecordedForces.empty()) << "the push waits a frame";
    RunFrames(1);
    const KolviEngine::Rigidbody* crateBody = crate->GetComponent<KolviEngine::Rigidbody>().Get();
    ASSERT_EQ(g_RecordedForces.size(), 1u);
    const Testing::RecordedForce& push = g_RecordedForces[0];
    EXPECT_EQ(push.body, crateBody);
    // The default force of 4 times the scale of 2.
    EXPECT_FLOAT_EQ(push.explosionForce, 8.0f);
    EXPECT_FLOAT_EQ(push.radius, 20.0f);
    EXPECT_FLOAT_EQ(push.upwardsModifier, 2.0f);
    EXPECT_EQ(push.mode, KolviEngine::ForceMode::Impulse);
    ExpectNear(push.position, Vector3(0, 0, 0), "the centre");
    EXPECT_EQ(CountForcesOn(far->GetComponent<KolviEngine::Rigidbody>().Get()), 0) << "out of reach";
}

// Plays four impacts against the default threshold of 10, then displaces the barrel and follows it
// through the restore until it can go off again.
TEST_F(ExplosionEffectsTest, AnImpactDetonatesOnlyAboveTheSpeedAndOnceUntilRestoredAndRearmed)
{
    GameObject* barrel = NewObjectAt("Barrel", Vector3(0, 2, 0), 0.5f, true);
    const sr::Ref<ImpactExplosive> explosive = barrel->AddComponent<ImpactExplosive>();
    const sr::Ref<ObjectRestorer> restorer = barrel->AddComponent<ObjectRestorer>();
    explosive->explosionPrefab = NewPrefab("Explosion");
    explosive->resetDelay = 1.0f;
    // The first frame runs both Start methods: the explosive finds its restorer, and the restorer
    // records (0, 2, 0) as home. The barrel must not be moved before this.
    RunFrames(1);
    ASSERT_EQ(explosive->restorer.Get(), restorer.Get());

    const Vector3 up(0, 1, 0);
    struct Impact
    {
        const char* what;
        Vector3 relativeVelocity;
        bool explodes;
    };
    // With the normal pointing up only the y part counts, giving 10, 5, 12 and 20. The second
    // impact moves at over 30 in total yet has just 5 along the normal; the fourth is hard enough
    // but finds the explosive already spent.
    const Impact impacts[] = {
        {"exactly the detonation speed", Vector3(0, 10, 0), false},
        {"fast but along the surface", Vector3(30, 5, 0), false},
        {"faster than it along the normal", Vector3(3, 12, 0), true},
        {"a second hard one before the re-arm", Vector3(0, 20, 0), false},
    };
    int explosions = 0;
    for (const Impact& impact : impacts)
    {
        // Starting the coroutine runs it up to its first wait at once, so the explosion can be
        // counted without running a frame.
        explosive->StartCoroutine(explosive->OnCollisionEnter(ImpactAt(Vector3(0, 1.5f, 0), up, impact.relativeVelocity).Get()));
        // A running total: a row that must not explode fails if the count rises, and one that must
        // fails if it does not.
        explosions += impact.explodes;
        EXPECT_EQ(CountNamed("Explosion(Clone)"), explosions) << impact.what;
    }
    EXPECT_TRUE(explosive->exploded);

    // The body thrown about and a fire attached; the restorer puts it back a second later.
    TransformOf(barrel)->set_position(Vector3(5, 7, 0));
    barrel->GetComponent<KolviEngine::Rigidbody>()->set_velocity(Vector3(3, 4, 0));
    GameObject* fire = NewGameObject("Fire");
    TransformOf(fire)->set_parent(TransformOf(barrel));
    RunFrames(5);
    EXPECT_TRUE(explosive->exploded) << "half the delay";
    // Eleven frames in all, enough to pass the one second delay.
    RunFrames(6);
    EXPECT_FALSE(explosive->exploded) << "re-armed";
    ExpectNear(TransformOf(barrel)->get_position(), Vector3(0, 2, 0), "home");
    EXPECT_EQ(TransformOf(fire)->get_parent().Get(), nullptr) << "the fire is set loose";
    // The velocity is read from the engine's own body behind the script object, which shows that
    // the reset reached the engine.
    const ::Rigidbody* body = EngineObjectOrNull<::Rigidbody>(barrel->GetComponent<KolviEngine::Rigidbody>().Get());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetVelocity(), Vector3f(0, 0, 0));

    // The same hard impact that was refused in the table is accepted now that the flag is cleared.
    explosive->StartCoroutine(explosive->OnCollisionEnter(ImpactAt(Vector3(0, 1.5f, 0), up, Vector3(0, 20, 0)).Get()));
    EXPECT_EQ(CountNamed("Explosion(Clone)"), explosions + 1) << "re-armed, it goes off again";
}

// resetAfterExplosion is true by default and the barrel has no restorer, so the null reference
// shows up when the detonation asks for the reset, not at start.
TEST_F(ExplosionEffectsTest, AnExplosiveThatMustResetWithoutARestorerFailsOnItsDetonation)
{
    GameObject* barrel = NewObjectAt("Barrel", Vector3(0, 0, 0), 0.5f, false);
    const sr::Ref<ImpactExplosive> explosive = barrel->AddComponent<ImpactExplosive>();
    explosive->explosionPrefab = NewPrefab("Explosion");
    RunFrames(1);
    // 11 along the normal is just above the threshold of 10, so the coroutine gets as far as the
    // reset.
    sr::Enumerator impact = explosive->OnCollisionEnter(ImpactAt(Vector3(), Vector3(0, 1, 0), Vector3(0, 11, 0)).Get());
    EXPECT_EQ(sr::RaisedClassName([&] { impact.MoveNext(); }), "System.NullReferenceException");
}

} // namespace
} // namespace KolviSamples
