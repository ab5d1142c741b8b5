// The modules that change velocities in a step: clamp, force, wind zones, inherited emitter
// motion and velocity over lifetime, on hand-made particles and emitter matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Particles/CurveTestSupport.h"
#include "Runtime/Particles/Modules/ClampVelocityModule.h"
#include "Runtime/Particles/Modules/ExternalForcesModule.h"
#include "Runtime/Particles/Modules/ForceModule.h"
#include "Runtime/Particles/Modules/InheritVelocityModule.h"
#include "Runtime/Particles/Modules/VelocityModule.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Wind/TreeWindAsset.h"
#include "Runtime/Wind/WindZone.h"

namespace
{
// A quarter turn, pi / 2, in radians, the unit AxisAngleToQuaternion takes here. The float is
// rounded, so results that went through a turn are compared with a tolerance.
constexpr float kQuarterTurnAngle = 1.5707964f;

// The emitter turned by angle about axis, its inverse beside it.
ParticlePlaybackState TurnedEmitter(const Vector3f& axis, float angle)
{
    ParticlePlaybackState state;
    // The translation is zero, so a test that uses this state sees the effect of rotation alone.
    state.localToWorld.SetTR(Vector3f(0.0f, 0.0f, 0.0f), AxisAngleToQuaternion(axis, angle));
    // Both matrices must describe the same turn: a local value on a world system needs the one, a
    // world value on a local system the other, and some cases go there and back.
    InvertAffineMatrix(state.localToWorld, state.worldToLocal);
    return state;
}

// Settings for particles simulated in world space. The tests pass a default-constructed
// ParticleMainSettings where they want a local system instead.
ParticleMainSettings WorldSpace()
{
    ParticleMainSettings settings;
    settings.moveWithTransform = false;
    return settings;
}
} // namespace

// Each case gives one particle a velocity and runs a single step. Only the part of the speed above
// the limit is cut, and dampen says how much of it goes: with limit 2 and dampen 1, (3, 4, 0) has
// speed 5 and is scaled by 2 / 5 to (1.2, 1.6, 0).
TEST(ClampVelocityModule, CutsTheSpeedTowardsItsLimitByTheDampenShare)
{
    struct Case
    {
        const char* name;
        bool separateAxis;
        float limit;
        float dampen;
        float dt;
        Vector3f velocity;
        Vector3f expected;
    };
    // Dampen is the share removed in 1/30 s, so a step half as long keeps sqrt(0.5) of the excess.
    // Two such steps keep sqrt(0.5) x sqrt(0.5) = 0.5 of it, the same as one long step. From speed
    // 4 under limit 2, one short step leaves about 3.414.
    const float halfAt60 = 1.0f - std::sqrt(0.5f);
    // The resting case has limit 0 and speed 0, where dividing limit by speed would give NaN and
    // fail the comparison. With separate axes each component is limited by its absolute value: -2
    // becomes -1 with its sign kept, and -0.5 is already inside the limit.
    const Case cases[] = {
        {"magnitude, all at once", false, 2.0f, 1.0f, 0.02f, Vector3f(3.0f, 4.0f, 0.0f), Vector3f(1.2f, 1.6f, 0.0f)},
        {"half the excess in 1/30 s", false, 2.0f, 0.5f, 1.0f / 30.0f, Vector3f(0.0f, 4.0f, 0.0f),
         Vector3f(0.0f, 3.0f, 0.0f)},
        {"1 - sqrt 0.5 of it in 1/60 s", false, 2.0f, 0.5f, 1.0f / 60.0f, Vector3f(0.0f, 4.0f, 0.0f),
         Vector3f(0.0f, 4.0f - 2.0f * halfAt60, 0.0f)},
        {"dampen 0 keeps the speed", false, 2.0f, 0.0f, 0.02f, Vector3f(3.0f, 4.0f, 0.0f), Vector3f(3.0f, 4.0f, 0.0f)},
        {"at rest under limit 0", false, 0.0f, 1.0f, 0.02f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)},
        {"separate axes", true, 1.0f, 1.0f, 0.02f, Vector3f(3.0f, -0.5f, -2.0f), Vector3f(1.0f, -0.5f, -1.0f)},
    };
    for (const Case& c : cases)
    {
        ClampVelocityModule module;
        module.separateAxis = c.separateAxis;
        module.dampen = c.dampen;
        // All four curves get the same limit, so one table serves both the magnitude cases and the
        // separate axis case.
        for (MinMaxCurve* curve : {&module.x, &module.y, &module.z, &module.magnitude})
            curve->SetScalar(c.limit);
        ParticleBuffer buffer;
        PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), c.velocity);
        module.Update(ParticleMainSettings(), ParticlePlaybackState(), buffer, 0, 1, c.dt);
        SCOPED_TRACE(c.name);
        ExpectVectorNear(buffer.velocity[0], c.expected);
    }
}

TEST(ClampVelocityModule, LimitsTheTotalVelocityAndLeavesTheAnimatedPart)
{
    // The parts are (3, 0, 0) and (0, 4, 0), a total of speed 5 that limit 2 scales to (1.2, 1.6,
    // 0). As the animated part has to stay, the whole correction lands in velocity, which ends at
    // (1.2, -2.4, 0).
    ClampVelocityModule module;
    module.magnitude.SetScalar(2.0f);
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f));
    buffer.animatedVelocity[0] = Vector3f(0.0f, 4.0f, 0.0f);
    module.Update(ParticleMainSettings(), ParticlePlaybackState(), buffer, 0, 1, 0.02f);
    ExpectVectorNear(buffer.velocity[0] + buffer.animatedVelocity[0], Vector3f(1.2f, 1.6f, 0.0f));
    EXPECT_EQ(buffer.animatedVelocity[0], Vector3f(0.0f, 4.0f, 0.0f));
}

TEST(ClampVelocityModule, WorldAxisLimitsOnALocalSystemClampInTheWorldAndComeBack)
{
    // Only the world's x limit is tight. The local velocity (0, 3, 0) is (-3, 0, 0) in the world,
    // is cut to (-1, 0, 0) there, and returns as (0, 1, 0). Clamped along the local axes it would
    // have stayed at 3, under the y limit of 10.
    ClampVelocityModule module;
    module.separateAxis = true;
    module.inWorldSpace = true;
    module.x.SetScalar(1.0f);
    module.y.SetScalar(10.0f);
    module.z.SetScalar(10.0f);
    ParticleBuffer buffer;
    // The emitter turned 90 degrees about z: its local y is the world's -x.
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 3.0f, 0.0f));
    module.Update(ParticleMainSettings(), TurnedEmitter(Vector3f(0.0f, 0.0f, 1.0f), kQuarterTurnAngle), buffer, 0, 1,
                  0.02f);
    ExpectVectorNear(buffer.velocity[0], Vector3f(0.0f, 1.0f, 0.0f));
}

TEST(ClampVelocityModule, ConsistencyClampsDampenAndTheLimits)
{
    ClampVelocityModule module;
    module.dampen = 3.0f;
    // The scalars are written directly so that the invalid values are still in place when
    // CheckConsistency runs.
    module.magnitude.scalar = -2.0f;
    // NaN fails every ordered comparison, so it is tested apart from the negative limit; both have
    // to end as 0.
    module.x.scalar = std::nanf("");
    module.CheckConsistency();
    EXPECT_EQ(module.dampen, 1.0f);
    EXPECT_EQ(module.magnitude.scalar, 0.0f);
    EXPECT_EQ(module.x.scalar, 0.0f);
    module.dampen = -1.0f;
    module.CheckConsistency();
    EXPECT_EQ(module.dampen, 0.0f);
}

// The force of 10 along local y acts for 0.1 s and so changes the velocity by 1. The emitter's
// turn about z carries local y onto the world's -x, which gives (-1, 0, 0).
TEST(ForceModule, ALocalForceOnAWorldSystemTurnsWithTheEmitter)
{
    ForceModule module;
    module.x.SetScalar(0.0f);
    module.y.SetScalar(10.0f);
    module.z.SetScalar(0.0f);
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    module.Update(WorldSpace(), TurnedEmitter(Vector3f(0.0f, 0.0f, 1.0f), kQuarterTurnAngle), buffer, 0, 1, 0.1f);
    ExpectVectorNear(buffer.velocity[0], Vector3f(-1.0f, 0.0f, 0.0f));

    // In world space too, nothing is turned.
    module.inWorldSpace = true;
    // A force adds to the velocity already there, so the first result is cleared before the second
    // step.
    buffer.velocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
    module.Update(WorldSpace(), TurnedEmitter(Vector3f(0.0f, 0.0f, 1.0f), kQuarterTurnAngle), buffer, 0, 1, 0.1f);
    ExpectVectorNear(buffer.velocity[0], Vector3f(0.0f, 1.0f, 0.0f));
}

TEST(ForceModule, RandomizedPerFrameDrawsANewForceEveryStep)
{
    // One step's change per particle, twice.
    auto changes = [](bool perFrame) {
        // Module and buffer are built anew in each call, so the two modes share no state. Only x
        // is random, between 0 and 1.
        ForceModule module;
        module.randomizePerFrame = perFrame;
        module.x.SetTwoScalars(0.0f, 1.0f);
        module.y.SetScalar(0.0f);
        module.z.SetScalar(0.0f);
        ParticleBuffer buffer;
        PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
        std::vector<float> steps;
        for (int step = 0; step < 2; ++step)
        {
            // With a step of one second the change in velocity equals the force that was drawn.
            const float before = buffer.velocity[0].x;
            module.Update(ParticleMainSettings(), ParticlePlaybackState(), buffer, 0, 1, 1.0f);
            steps.push_back(buffer.velocity[0].x - before);
        }
        return steps;
    };
    const std::vector<float> perFrame = changes(true);
    EXPECT_NE(perFrame[0], perFrame[1]);
    const std::vector<float> perParticle = changes(false);
    // Exact equality holds here: from rest, a kept force f gives f and then 2f, and 2f - f is
    // exactly f in binary floating point.
    EXPECT_EQ(perParticle[0], perParticle[1]) << "each particle keeps its force";
    EXPECT_GE(perParticle[0], 0.0f);
    EXPECT_LE(perParticle[0], 1.0f);
}

TEST(InheritVelocityModule, CurrentModeHandsTheEmittersMotionToWorldParticlesOnly)
{
    InheritVelocityModule module;
    module.m_Mode = kInheritVelocityCurrent;
    // Half of the emitter's velocity (2, 0, 0) is handed on, so the particle's animated velocity
    // gains (1, 0, 0) while its own velocity keeps its value.
    module.m_Curve.SetScalar(0.5f);
    ParticlePlaybackState state;
    state.emitterVelocity = Vector3f(2.0f, 0.0f, 0.0f);
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f));
    module.Update(WorldSpace(), state, buffer, 0, 1);
    EXPECT_EQ(buffer.animatedVelocity[0], Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(buffer.velocity[0], Vector3f(0.0f, 0.0f, 1.0f));

    // The module adds to the animated velocity, so it is zeroed to show that the next call
    // contributes nothing.
    buffer.animatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
    module.Update(ParticleMainSettings(), state, buffer, 0, 1);
    EXPECT_EQ(buffer.animatedVelocity[0], Vector3f(0.0f, 0.0f, 0.0f)) << "a local system inherits nothing";
}

TEST(InheritVelocityModule, InitialModeReadsEachParticlesRecordedVelocityAlongItsCurve)
{
    // The mode is left at its default, which is the initial one: the velocity comes from the
    // particle's own record, and the playback state passed in is a default one.
    InheritVelocityModule module;
    module.m_Curve.minMaxState = kMinMaxCurve;
    module.m_Curve.scalar = 1.0f;
    // Two keys with slope 1 make a straight line from 0 to 1, so the curve's value equals the
    // share of life that has passed.
    curvetest::SetKeys(module.m_Curve.maxCurve,
                       {curvetest::Key(0.0f, 0.0f, 1.0f, 1.0f), curvetest::Key(1.0f, 1.0f, 1.0f, 1.0f)});
    // Keys and scalar were set directly, so the curve's optimized form has to be rebuilt before it
    // is evaluated.
    module.m_Curve.RebuildOptimized();
    ParticleBuffer buffer;
    // The emitter velocity array is optional in the buffer. Without this call there would be no
    // element 0 to write below.
    buffer.AddEmitterVelocity();
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 50.0f);
    buffer.emitterVelocity[0] = Vector3f(0.0f, 4.0f, 0.0f);
    // At 50 percent of its life the particle reads 0.5 from the curve, and 0.5 x (0, 4, 0) gives
    // (0, 2, 0).
    module.Update(WorldSpace(), ParticlePlaybackState(), buffer, 0, 1);
    ExpectVectorNear(buffer.animatedVelocity[0], Vector3f(0.0f, 2.0f, 0.0f));

    // A constant share was given at birth: the step adds nothing.
    module.m_Curve.SetScalar(0.5f);
    buffer.animatedVelocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
    module.Update(WorldSpace(), ParticlePlaybackState(), buffer, 0, 1);
    EXPECT_EQ(buffer.animatedVelocity[0], Vector3f(0.0f, 0.0f, 0.0f));
}

// A new module's curves are the constant 1 in local space, and the default system is local as
// well, so nothing is turned and the sums can be compared exactly.
TEST(VelocityModule, DefaultsAddOneAlongEveryAxisToTheAnimatedVelocity)
{
    VelocityModule module;
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 5.0f));
    module.Update(ParticleMainSettings(), ParticlePlaybackState(), buffer, 0, 1);
    EXPECT_EQ(buffer.animatedVelocity[0], Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(buffer.velocity[0], Vector3f(0.0f, 0.0f, 5.0f));
}

// A quarter turn about y carries the emitter's local z onto the world's x. Seen from the emitter,
// a world velocity of (1, 0, 0) is therefore (0, 0, 1).
TEST(VelocityModule, AWorldVelocityReachesALocalSystemThroughItsInverseRotation)
{
    VelocityModule module;
    module.inWorldSpace = true;
    module.x.SetScalar(1.0f);
    module.y.SetScalar(0.0f);
    module.z.SetScalar(0.0f);
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    module.Update(ParticleMainSettings(), TurnedEmitter(Vector3f(0.0f, 1.0f, 0.0f), kQuarterTurnAngle), buffer, 0, 1);
    ExpectVectorNear(buffer.animatedVelocity[0], Vector3f(0.0f, 0.0f, 1.0f));
}

TEST(VelocityModule, ARandomAxisKeepsEachParticlesValueForItsLife)
{
    VelocityModule module;
    module.x.SetTwoScalars(-1.0f, 1.0f);
    // The other two axes are put in curve mode, so a random constant on x is evaluated next to
    // axes that depend on age.
    module.y.minMaxState = kMinMaxCurve;
    module.z.minMaxState = kMinMaxCurve;
    ParticleBuffer buffer;
    for (int i = 0; i < 8; ++i)
        PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 10.0f);
    module.Update(ParticleMainSettings(), ParticlePlaybackState(), buffer, 0, 8);
    std::vector<float> first;
    for (int i = 0; i < 8; ++i)
    {
        first.push_back(buffer.animatedVelocity[i].x);
        EXPECT_GE(first.back(), -1.0f);
        EXPECT_LE(first.back(), 1.0f);
        // Update adds to the animated velocity, so it is zeroed before the second pass. The age
        // jumps from 10 to 80 percent to prove that the random value on x does not depend on it.
        buffer.animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
        buffer.agePercent[i] = 80.0f;
    }
    module.Update(ParticleMainSettings(), ParticlePlaybackState(), buffer, 0, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(buffer.animatedVelocity[i].x, first[i]);
    // Guards against one value shared by the whole buffer, which would pass the checks above.
    EXPECT_NE(first[0], first[1]);
}

namespace
{
// The environment below takes a single registration function, so the particle and wind classes are
// joined in one.
void RegisterWindAndParticleClasses(ClassRegistry& registry)
{
    RegisterParticleTestClasses(registry);
    RegisterWindClasses(registry);
}

// Member and body order matter here. The environment is a member, so it exists before the
// constructor's body sets up the wind zone list and outlives the destructor's body. That body
// destroys the objects, zones included, while the list still exists, and then the list itself.
class ExternalForcesTest : public ::testing::Test
{
protected:
    ExternalForcesTest() { InitializeWindZoneList(nullptr); }
    ~ExternalForcesTest() override
    {
        DestroyAllLiveObjects();
        CleanupWindZoneList(nullptr);
    }

    // Makes a zone without a pulse, so that its strength is exactly main. The zone belongs to its
    // game object and lives until the fixture destroys all objects, so the reference holds for the
    // whole test.
    static WindZone& MakeZone(int32_t mode, const Vector3f& position, float main)
    {
        Kolvi::GameObject& object = CreateGameObject("Wind", {"Transform", "WindZone"});
        object.QueryTransform()->SetPosition(position);
        WindZone& zone = *object.QueryComponent<WindZone>();
        zone.SetMode(mode);
        zone.SetWindMain(main);
        zone.SetWindPulseMagnitude(0.0f);
        return zone;
    }

    ObjectModelEnvironment m_Environment{&RegisterWindAndParticleClasses};
};
} // namespace

// At distance 2 in a sphere of radius 4 the share is 1 - (2 / 4)^2 = 0.75. Times strength 2 and
// one second this gives a speed of 1.5, directed back at the centre along -x.
TEST_F(ExternalForcesTest, ASphericalZonePullsByOneMinusTheSquaredShareOfItsRadius)
{
    WindZone& zone = MakeZone(kWindZoneSpherical, Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    zone.SetRadius(4.0f);
    ExternalForcesModule module;
    module.PrepareUpdate();
    ASSERT_EQ(module.GetSamples().size(), 1u);
    EXPECT_EQ(module.GetSamples()[0].strength, 2.0f) << "no pulse: exactly the main strength";

    ParticlePlaybackState state;
    // The module compares the system's bounds with the zone before it looks at particles, so they
    // are set by hand to a box that touches the sphere.
    state.bounds = MinMaxAABB{Vector3f(-3.0f, -3.0f, -3.0f), Vector3f(3.0f, 3.0f, 3.0f)};
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    PlaceParticle(buffer, Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    module.Update(WorldSpace(), state, buffer, 0, 2, 1.0f);
    // A particle at the centre has no direction to be pulled in. The exact zero also rules out a
    // NaN from normalizing a vector of length 0.
    EXPECT_EQ(buffer.velocity[0], Vector3f(0.0f, 0.0f, 0.0f)) << "no force at the centre";
    ExpectVectorNear(buffer.velocity[1], Vector3f(-0.75f * 2.0f, 0.0f, 0.0f));

    // Bounds the sphere does not reach: nothing.
    state.bounds = MinMaxAABB{Vector3f(10.0f, 10.0f, 10.0f), Vector3f(11.0f, 11.0f, 11.0f)};
    buffer.velocity[1] = Vector3f(0.0f, 0.0f, 0.0f);
    module.Update(WorldSpace(), state, buffer, 0, 2, 1.0f);
    EXPECT_EQ(buffer.velocity[1], Vector3f(0.0f, 0.0f, 0.0f));
    // The samples last from PrepareUpdate to EndUpdate, which empties them.
    module.EndUpdate();
    EXPECT_TRUE(module.GetSamples().empty());
}

TEST_F(ExternalForcesTest, APulsingZoneScalesItsStrengthByThePulseAtTheTime)
{
    WindZone& zone = MakeZone(kWindZoneDirectional, Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    zone.SetWindPulseMagnitude(0.5f);
    zone.SetWindPulseFrequency(0.25f);
    ExternalForcesModule module;
    // The pulse is worked into the sample's strength at this point, so the test needs neither
    // particles nor an Update.
    module.PrepareUpdate();
    ASSERT_EQ(module.GetSamples().size(), 1u);
    // No time has passed: every wave of the pulse is at its crest, 1 + 0.5 x 0.999.
    EXPECT_FLOAT_EQ(module.GetSamples()[0].strength, 2.0f * 1.4995f);
    module.EndUpdate();
}

TEST_F(ExternalForcesTest, ADirectionalZoneBlowsAlongItsForwardAxisIntoTheSimulationSpace)
{
    // The position is off the origin on purpose: a directional zone pushes the same way
    // everywhere. Strength 3 x multiplier 0.5 x 0.1 s gives 0.15 along the zone's +z.
    MakeZone(kWindZoneDirectional, Vector3f(5.0f, 0.0f, 0.0f), 3.0f);
    ExternalForcesModule module;
    module.multiplier = 0.5f;
    module.PrepareUpdate();
    ParticleBuffer buffer;
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    module.Update(WorldSpace(), ParticlePlaybackState(), buffer, 0, 1, 0.1f);
    ExpectVectorNear(buffer.velocity[0], Vector3f(0.0f, 0.0f, 0.15f));

    // A local system turned 90 degrees about y sees the world's +z as its -x.
    buffer.velocity[0] = Vector3f(0.0f, 0.0f, 0.0f);
    // The samples hold the wind in world space, so the same ones serve a world system and then a
    // turned local one; the turn happens in Update.
    module.Update(ParticleMainSettings(), TurnedEmitter(Vector3f(0.0f, 1.0f, 0.0f), kQuarterTurnAngle), buffer, 0, 1, 0.1f);
    ExpectVectorNear(buffer.velocity[0], Vector3f(-0.15f, 0.0f, 0.0f));
}

TEST(VelocityModule, TheProceduralPathAddsTheIntegralOverTheAgeTimesTheLifetime)
{
    VelocityModule module;
    module.x.SetScalar(0.0f);
    module.y.SetScalar(0.0f);
    module.z.SetScalar(2.0f);
    ParticleBuffer buffer;
    // Lifetime 3 and age 50 percent, so 1.5 seconds have passed. At a constant speed of 2 that is
    // 3 units: the integral over the normalized age is 2 x 0.5 = 1, times the lifetime 3.
    PlaceParticle(buffer, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 3.0f, 50.0f);
    module.UpdateProcedural(ParticleMainSettings(), ParticlePlaybackState(), buffer);
    ExpectVectorNear(buffer.position[0], Vector3f(1.0f, 0.0f, 3.0f));
    EXPECT_EQ(buffer.animatedVelocity[0], Vector3f(0.0f, 0.0f, 2.0f));

    // A ramp from 0 to 4 over the life: half-way its integral is 0.5, times the lifetime 1.5.
    curvetest::SetRamp(module.z, 0.0f, 4.0f);
    // The procedural update adds its displacement to the position, so the particle goes back to
    // the origin first.
    buffer.position[0] = Vector3f(0.0f, 0.0f, 0.0f);
    module.UpdateProcedural(ParticleMainSettings(), ParticlePlaybackState(), buffer);
    EXPECT_NEAR(buffer.position[0].z, 1.5f, 1e-4f);

    // The box uses the curve's highest value for the whole lifetime, 4 x 3 = 12, although a
    // particle on this ramp travels only 6. It is an outer bound, not the exact reach.
    const MinMaxAABB bounds = module.CalculateProceduralBounds(Matrix4x4f::identity, 3.0f);
    ExpectVectorNear(bounds.m_Min, Vector3f(0.0f, 0.0f, 0.0f));
    ExpectVectorNear(bounds.m_Max, Vector3f(0.0f, 0.0f, 12.0f));
}

TEST(ForceModule, TheProceduralPathAddsBothIntegralsOfTheForce)
{
    ForceModule module;
    module.x.SetScalar(0.0f);
    module.y.SetScalar(10.0f);
    module.z.SetScalar(0.0f);
    ParticleBuffer buffer;
    // Half of a lifetime of 2 is one second. The velocity of 1 along z must not show up in the
    // position, because the module adds only the displacement its own force causes.
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), 2.0f, 50.0f);
    module.UpdateProcedural(ParticleMainSettings(), ParticlePlaybackState(), buffer);
    // One second of 10 upward: 10 faster and 5 higher.
    ExpectVectorNear(buffer.velocity[0], Vector3f(0.0f, 10.0f, 1.0f));
    ExpectVectorNear(buffer.position[0], Vector3f(0.0f, 5.0f, 0.0f));

    // Over the whole lifetime of 2 seconds the force reaches 10 x 2 x 2 / 2 = 20 upward.
    const MinMaxAABB bounds = module.CalculateProceduralBounds(Matrix4x4f::identity, 2.0f);
    ExpectVectorNear(bounds.m_Max, Vector3f(0.0f, 20.0f, 0.0f));
    module.inWorldSpace = true;
    const MinMaxAABB turned =
        module.CalculateProceduralBounds(TurnedEmitter(Vector3f(0.0f, 0.0f, 1.0f), kQuarterTurnAngle).localToWorld, 2.0f);
    // With the curves in world space the matrix's rotation applies, and the reach of 20 along +y
    // turns into -20 along x. The rounding of the rotation is scaled by 20 too, hence the wider
    // tolerance.
    ExpectVectorNear(turned.m_Min, Vector3f(-20.0f, 0.0f, 0.0f), 1e-4f);
}

// Runs the module through the system's own update. Emission, shape and start speed are switched
// off, so wind is the only thing that can move the single particle emitted by hand.
TEST_F(ExternalForcesTest, ASystemSamplesItsZonesBeforeAnUpdateAndLetsThemGoAfter)
{
    MakeZone(kWindZoneDirectional, Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    ParticleSystem& system =
        *CreateGameObject("Effect", {"Transform", "ParticleSystem"}).QueryComponent<ParticleSystem>();
    system.GetModules().externalForces.enabled = true;
    system.GetModules().emission.enabled = false;
    system.GetModules().shape.enabled = false;
    system.SetStartSpeed(0.0f);
    system.Play();
    ParticleSystemFixture::Frame(system, 0.0f);
    EmitParticles(system, system.GetParticles(), 0, 1, 0.0f, 0.0f, 0.0f);
    // BeginUpdate takes the samples, UpdateSystem applies them and EndUpdate drops them, so the
    // size is checked on both sides of the step. Strength 2 over 0.02 s adds 0.04 along z.
    BeginUpdate(system);
    EXPECT_EQ(system.GetModules().externalForces.GetSamples().size(), 1u);
    UpdateSystem(system, system.GetParticles(), false, false, 0, 0.02f);
    EndUpdate(system);
    EXPECT_TRUE(system.GetModules().externalForces.GetSamples().empty());
    ExpectVectorNear(system.GetParticles().velocity[0], Vector3f(0.0f, 0.0f, 2.0f * 0.02f));
}
