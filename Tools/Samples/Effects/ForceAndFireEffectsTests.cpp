// The effect scripts in a scene with real physics queries: the thrust cone's fall-off by
// distance and angle, the hose's easing and emission switch, the spray's pushes and put-outs
// per collision event, the fire light going out, and the destroyer held or running out.
#include <gtest/gtest.h>

#include <cmath>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Tools/Samples/Effects/ForceAndFireEffects.h"
#include "Tools/Samples/Testing/EffectSceneTestFixture.h"

namespace KolviSamples {
namespace {

using KolviEngine::GameObject;
using KolviEngine::Vector3;
using Testing::g_RecordedForces;

// The collision events the spray's queries answer: a count of events on the test's collider.
struct SprayEvents
{
    // Serves both as the size the first query reports and as the number of events the second one
    // tries to write.
    int32_t count = 0;
    KolviEngine::Collider* collider = nullptr;
};
// The replaced internal calls are plain functions with no way to reach the fixture, so the test
// hands them its events through this global.
SprayEvents g_SprayEvents;

int32_t SprayEventSize(KolviEngine::ParticleSystem*)
{
    return g_SprayEvents.count;
}

// Every event gets the same velocity and collider. The count is cut to the array's length, so a
// script that did not grow its buffer would receive fewer events and fail the counts below.
int32_t SprayEventsOn(KolviEngine::ParticleSystem*, KolviEngine::GameObject*,
                      sr::Array<KolviEngine::ParticleCollisionEvent>* events)
{
    const int32_t count = std::min<int32_t>(g_SprayEvents.count, int32_t(events->Length()));
    for (int32_t i = 0; i < count; ++i)
    {
        (*events)[i].m_Velocity = Vector3(0, 0, 2);
        (*events)[i].m_ColliderInstanceID = g_SprayEvents.collider->GetInstanceID();
    }
    return count;
}

// Replaces the two particle collision queries with the functions above, so a test can choose the
// events without simulating particles that hit something.
class ForceAndFireEffectsTest : public Testing::EffectSceneTest
{
protected:
    ForceAndFireEffectsTest()
    {
        sr::RegisterInternalCall("KolviEngine.ParticleSystemExtensionsImpl::GetSafeCollisionEventSize", &SprayEventSize);
        sr::RegisterInternalCall("KolviEngine.ParticleSystemExtensionsImpl::GetCollisionEvents", &SprayEventsOn);
    }
    // The registrations are not tied to the fixture's lifetime, so the engine's own functions are
    // put back for the tests that follow. The events are cleared as well, since their collider
    // pointer would outlive its scene.
    ~ForceAndFireEffectsTest() override
    {
        sr::RegisterInternalCall("KolviEngine.ParticleSystemExtensionsImpl::GetSafeCollisionEventSize",
                                 &ICALL_ParticleSystemExtensionsImpl_GetSafeCollisionEventSize);
        sr::RegisterInternalCall("KolviEngine.ParticleSystemExtensionsImpl::GetCollisionEvents",
                                 &ICALL_ParticleSystemExtensionsImpl_GetCollisionEvents);
        g_SprayEvents = {};
    }
};

// Calls the cone's step directly, with no frames run, so each case yields exactly one step's force
// to compare with thrust times the expected share.
TEST_F(ForceAndFireEffectsTest, TheThrustConePushesByDistanceAndAngleWithItsCoreCountedAsTheAxis)
{
    struct Case
    {
        const char* what;
        Vector3 local;
        float share;
    };
    // 0.4 lies within half the default width of 1 and so counts as on the axis. The last target is
    // drawn in from x = 5 to 4.5, which is still about 42 degrees off the axis against a limit of
    // 15.
    const Case cases[] = {
        {"on the axis, half way", Vector3(0, 0, 5), 0.5f},
        {"inside the core", Vector3(0.4f, 0, 5), 0.5f},
        {"shifted to the core's edge", Vector3(1, 0, 5), 0.49751f * 0.61929f},
        {"beyond the angle", Vector3(5, 0, 5), 0.0f},
    };
    float apart = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_RecordedForces.clear();
        // Each case far from the others; the cone looks along world +x: its local z.
        apart += 100;
        const Vector3 origin(0, apart, 0);
        GameObject* nozzle = NewObjectAt("Nozzle", origin, 0, false);
        TransformOf(nozzle)->set_rotation(KolviEngine::Quaternion::Euler(0, 90, 0));
        const sr::Ref<KolviEngine::SphereCollider> sphere = nozzle->AddComponent<KolviEngine::SphereCollider>();
        const sr::Ref<ThrustConeForce> cone = nozzle->AddComponent<ThrustConeForce>();
        cone->OnDrawGizmos(); // sizes the sphere round the cone
        EXPECT_FLOAT_EQ(sphere->get_radius(), 5.0f);
        sphere->set_center(Vector3(5, 0, 0)); // the offset is used unturned, so give it in world axes
        // The last target stands 5 units from this centre. A radius of 8 surely includes it, so
        // its zero push comes from the angle and not from a missed overlap.
        sphere->set_radius(8.0f);
        const Vector3 world = TransformOf(nozzle)->TransformPoint(c.local);
        GameObject* crate = NewObjectAt("Crate", world, 0.25f, true);
        cone->FixedUpdate();

        const KolviEngine::Rigidbody* body = crate->GetComponent<KolviEngine::Rigidbody>().Get();
        // Holds for the zero share too: the step adds a force for each body it finds, even one of
        // no size.
        ASSERT_EQ(CountForcesOn(const_cast<KolviEngine::Rigidbody*>(body)), 1);
        const Testing::RecordedForce* push = nullptr;
        for (const Testing::RecordedForce& force : g_RecordedForces)
            if (force.body == body)
                push = &force;
        EXPECT_NEAR(push->force.get_magnitude(), cone->thrust * c.share, 1e-3f);
        // A zero force has no direction to compare.
        if (c.share > 0)
            ExpectNear(push->force.get_normalized(), (world - origin).get_normalized(), "away from the nozzle", 1e-4f);
        // The step names no mode, so this checks that the default is the continuous force and not
        // an impulse.
        EXPECT_EQ(push->mode, KolviEngine::ForceMode::Force);
    }
}

// The lookup turns the box down by its exact class and leaves the field null, and the step then
// raises the script runtime's null-reference error when it reads the sphere.
TEST_F(ForceAndFireEffectsTest, TheThrustConeOnAColliderOtherThanASphereFailsItsStep)
{
    GameObject* nozzle = NewGameObject("Nozzle");
    nozzle->AddComponent<KolviEngine::BoxCollider>();
    const sr::Ref<ThrustConeForce> cone = nozzle->AddComponent<ThrustConeForce>();
    EXPECT_EQ(cone->sphere.Get(), nullptr) << "a box is not a sphere";
    EXPECT_EQ(sr::RaisedClassName([&] { cone->FixedUpdate(); }), "System.NullReferenceException");
}

// With the default minimum of 5 the switch lies at 5 * 1.1 = 5.5. The hose is first brought near
// full power, then released and followed down across that value.
TEST_F(ForceAndFireEffectsTest, TheHoseEasesToItsMinimumWhenReleasedAndStopsEmittingAtOrBelowATenthAbove)
{
    GameObject* hose = NewGameObject("Hose");
    const sr::Ref<KolviEngine::ParticleSystem> spray = hose->AddComponent<KolviEngine::ParticleSystem>();
    // The hose renderer is left unset, which works because Update touches it only when the toggle
    // key goes down.
    const sr::Ref<HoseController> controller = hose->AddComponent<HoseController>();
    controller->hoseSystems = KolviEngine::ArrayOf<KolviEngine::ParticleSystem>::New(1);
    (*controller->hoseSystems)[0] = spray;
    const ::ParticleSystem* engineSpray = EngineObjectOrNull<::ParticleSystem>(spray.Get());
    ASSERT_NE(engineSpray, nullptr);

    ScriptApiTesting::g_MouseHeld = true;
    RunFrames(30);
    // Easing closes in on its goal without having to reach it, hence the tolerance.
    EXPECT_NEAR(controller->power, controller->maxPower, 0.01f);
    EXPECT_TRUE(engineSpray->GetEmissionEnabled());
    EXPECT_FLOAT_EQ(spray->get_startSpeed(), controller->power);

    ScriptApiTesting::g_MouseHeld = false;
    bool emittedAtOrBelowTheSwitch = false;
    // One frame at a time, so that the frame in which the power crosses the switch is checked as
    // well.
    for (int frame = 0; frame < 40; ++frame)
    {
        RunFrames(1);
        emittedAtOrBelowTheSwitch |= controller->power <= 5.5f && engineSpray->GetEmissionEnabled();
        // Update sets the power before the emission, so the two must agree within the same frame.
        EXPECT_EQ(engineSpray->GetEmissionEnabled(), controller->power > 5.5f) << "frame " << frame;
    }
    EXPECT_FALSE(emittedAtOrBelowTheSwitch);
    EXPECT_NEAR(controller->power, controller->minPower, 0.01f);
}

// The fire light sits on a child of the struck object, so it goes out only if the message travels
// down the hierarchy.
TEST_F(ForceAndFireEffectsTest, TheSprayPushesAndPutsOutOncePerCollisionEvent)
{
    GameObject* target = NewObjectAt("Torch", Vector3(0, 0, 3), 0.5f, true);
    GameObject* flame = NewGameObject("Flame");
    TransformOf(flame)->set_parent(TransformOf(target));
    const sr::Ref<FireLight> light = flame->AddComponent<FireLight>();
    // Added after the FireLight but still found, since Start does its lookup in the first frame.
    flame->AddComponent<KolviEngine::Light>();
    GameObject* nozzle = NewGameObject("Spray");
    nozzle->AddComponent<KolviEngine::ParticleSystem>();
    const sr::Ref<SprayImpactForce> spray = nozzle->AddComponent<SprayImpactForce>();
    spray->pushForce = 1.5f;
    RunFrames(1);
    ASSERT_TRUE(light->burning);

    // Twenty events exceed the initial capacity of 16, which forces the spray to replace its
    // buffer.
    g_SprayEvents = {20, target->GetComponent<KolviEngine::Collider>().Get()};
    spray->OnParticleCollision(target);
    EXPECT_EQ(spray->collisionEvents->Length(), 20u) << "grown to the size the engine needs";
    const KolviEngine::Rigidbody* body = target->GetComponent<KolviEngine::Rigidbody>().Get();
    EXPECT_EQ(CountForcesOn(const_cast<KolviEngine::Rigidbody*>(body)), 20);
    // The velocity of 2 times the push of 1.5 gives 3 along z.
    ExpectNear(g_RecordedForces.front().force, Vector3(0, 0, 3), "velocity times the push");
    EXPECT_EQ(g_RecordedForces.front().mode, KolviEngine::ForceMode::Impulse);
    // The first of the twenty messages puts the light out; the others find it already out.
    EXPECT_FALSE(light->burning) << "put out";
    EXPECT_FALSE(light->lightSource->get_enabled());

    // Out, the light keeps its last place and intensity.
    const Vector3 place = TransformOf(flame)->get_localPosition();
    const float intensity = light->lightSource->get_intensity();
    // Three more frames would move a burning light, so the unchanged values show that Update now
    // returns early.
    RunFrames(3);
    ExpectNear(TransformOf(flame)->get_localPosition(), place, "kept");
    EXPECT_FLOAT_EQ(light->lightSource->get_intensity(), intensity);
}

TEST_F(ForceAndFireEffectsTest, ABurningFireLightWandersAboutAUnitAboveItsParent)
{
    GameObject* flame = NewGameObject("Flame");
    flame->AddComponent<KolviEngine::Light>();
    const sr::Ref<FireLight> light = flame->AddComponent<FireLight>();
    // The engine's noise lies within (-1 + 0.69) / 1.483 .. (1 + 0.69) / 1.483, a little past
    // 0 .. 1, so an offset of noise - 0.5 stays within 0.71 and twice the noise below 2.28.
    constexpr float kNoiseLow = (-1.0f + 0.69f) / 1.483f;
    constexpr float kNoiseHigh = (1.0f + 0.69f) / 1.483f;
    // The low end decides: 0.5 + 0.209 = 0.709 below the centre against 1.140 - 0.5 = 0.640 above
    // it.
    constexpr float kOffsetBound = kNoiseHigh - 0.5f > 0.5f - kNoiseLow ? kNoiseHigh - 0.5f : 0.5f - kNoiseLow;
    for (int frame = 0; frame < 10; ++frame)
    {
        RunFrames(1);
        const Vector3 place = TransformOf(flame)->get_localPosition();
        EXPECT_LE(std::fabs(place.x), kOffsetBound);
        EXPECT_LE(std::fabs(place.y - 1), kOffsetBound);
        EXPECT_LE(std::fabs(place.z), kOffsetBound);
        // Twice the lowest noise would be about -0.42 and FireLight does not clamp it, so this
        // limit is kept by the light itself.
        EXPECT_GE(light->lightSource->get_intensity(), 0) << "a light's intensity is never negative";
        EXPECT_LE(light->lightSource->get_intensity(), 2 * kNoiseHigh);
    }
}

// Runs the same effect twice. Left alone it must log, stop emitting and be destroyed; held, it
// must do none of these over the same number of frames.
TEST_F(ForceAndFireEffectsTest, TheDestroyerStopsItsEffectAfterItsTimeUnlessHeldThenGoesWithItsParticles)
{
    for (const bool held : {false, true})
    {
        SCOPED_TRACE(held ? "held" : "running out");
        GameObject* effect = NewGameObject("Smoke");
        const sr::Ref<KolviEngine::ParticleSystem> system = effect->AddComponent<KolviEngine::ParticleSystem>();
        system->set_startLifetime(0.5f);
        const sr::Ref<EmissionStopper> stopper = effect->AddComponent<EmissionStopper>();
        const sr::Ref<ParticleLifetimeDestroyer> destroyer = effect->AddComponent<ParticleLifetimeDestroyer>();
        destroyer->minDuration = 1.0f;
        // Equal bounds take the chance out of the random time and fix it at one second.
        destroyer->maxDuration = 1.0f;
        if (held)
            destroyer->Hold();
        const ::ParticleSystem* engineSystem = EngineObjectOrNull<::ParticleSystem>(system.Get());
        // The first frame carries the coroutine to its first wait, by which time the longest
        // lifetime is known.
        RunFrames(1);
        EXPECT_FLOAT_EQ(destroyer->longestLifetime, 0.5f);
        // Long enough to pass the one second, yet short of the further half second before the
        // object goes, so the engine's particle system can still be read below.
        RunFrames(12);
        EXPECT_EQ(m_Log.CountMessage(std::string(ParticleLifetimeDestroyer::kStoppingPrefix) + "Smoke"), held ? 0u : 1u);
        EXPECT_EQ(engineSystem->GetEmissionEnabled(), held);
        RunFrames(6);
        // The script reference outlives the object, so IsTruthy is asked whether the engine object
        // behind it still exists.
        EXPECT_EQ(KolviEngine::Object::IsTruthy(effect), held) << "destroyed once its particles are gone";
        // Both passes use the name "Smoke", so without this the held pass would count the message
        // left by the first.
        m_Log.Clear();
    }
}

} // namespace
} // namespace KolviSamples
