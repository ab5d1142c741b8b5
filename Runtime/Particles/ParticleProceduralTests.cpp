// The procedural path: which module settings allow it, what ends it, the deferred emissions and
// their expansion, Simulate, the prewarm's start and length, its precision limit, and sub-emitter
// lifetimes of systems naming each other.
#include "Runtime/Particles/ParticleProcedural.h"

#include <gtest/gtest.h>

#include "Runtime/Particles/CurveTestSupport.h"
#include "Runtime/Particles/DeferredEmission.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr const char* kPrecisionMessage =
    "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";

void SetLifetime(ParticleSystem& system, float seconds)
{
    system.GetModules().initial.startLifetime.scalar = seconds;
    system.GetModules().initial.startLifetime.RebuildOptimized();
}

void SetRate(ParticleSystem& system, float perSecond)
{
    system.GetModules().emission.rate.scalar = perSecond;
    system.GetModules().emission.rate.RebuildOptimized();
}

// A stopped system, never played.
ParticleSystem& NewStoppedSystem(const char* name = "Effect")
{
    ParticleSystem& system = ParticleSystemFixture::NewSystem(name);
    TakeBackPlayOnAwake(system);
    return system;
}

TEST_F(ParticleSystemTest, OnlyAnalyticModuleSettingsTakeTheProceduralPath)
{
    struct Case
    {
        const char* name;
        void (*configure)(ParticleSystem&);
        bool procedural;
    };
    const Case cases[] = {
        {"defaults", [](ParticleSystem&) {}, true},
        {"collision", [](ParticleSystem& s) { s.GetModules().collision.enabled = true; }, false},
        {"clamp", [](ParticleSystem& s) { s.GetModules().clampVelocity.enabled = true; }, false},
        {"sub-emitters", [](ParticleSystem& s) { s.GetModules().sub.enabled = true; }, false},
        {"external forces", [](ParticleSystem& s) { s.GetModules().externalForces.enabled = true; }, false},
        {"rotation by speed", [](ParticleSystem& s) { s.GetModules().rotationBySpeed.enabled = true; }, false},
        {"world space", [](ParticleSystem& s) { s.GetMainSettings().moveWithTransform = false; }, false},
        {"distance emission", [](ParticleSystem& s) { s.GetModules().emission.m_Type = kEmissionTypeDistance; }, false},
        {"force", [](ParticleSystem& s) { s.GetModules().force.enabled = true; }, true},
        {"force drawn per frame",
         [](ParticleSystem& s) {
             s.GetModules().force.enabled = true;
             s.GetModules().force.randomizePerFrame = true;
         },
         false},
        {"velocity ramp",
         [](ParticleSystem& s) {
             s.GetModules().velocity.enabled = true;
             curvetest::SetRamp(s.GetModules().velocity.y, 0.0f, 2.0f);
         },
         true},
        {"velocity of ten keys",
         [](ParticleSystem& s) {
             s.GetModules().velocity.enabled = true;
             MinMaxCurve& curve = s.GetModules().velocity.x;
             curve.minMaxState = kMinMaxCurve;
             std::vector<Keyframe> keys;
             for (int i = 0; i < 10; ++i)
                 keys.push_back(curvetest::Key(float(i) / 9.0f, float(i % 2)));
             curvetest::SetKeys(curve.maxCurve, keys);
             curve.RebuildOptimized();
         },
         false},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = NewStoppedSystem();
        c.configure(system);
        EXPECT_EQ(CanUseProcedural(system), c.procedural) << c.name;
        system.Play();
        EXPECT_EQ(IsProcedural(system), c.procedural) << c.name;
    }
}

TEST_F(ParticleSystemTest, AStartSpeedChangeEndsThePathUntilTheNextRestartAndASizeChangeDoesNot)
{
    ParticleSystem& system = NewStoppedSystem();
    system.Play();
    ASSERT_TRUE(IsProcedural(system));
    system.SetStartSize(3.0f);
    EXPECT_TRUE(IsProcedural(system));
    system.SetStartSpeed(2.0f);
    EXPECT_FALSE(IsProcedural(system));
    system.Simulate(false, 0.1f);
    system.Play();
    EXPECT_FALSE(IsProcedural(system)) << "a system paused by a simulation plays on without a restart";
    system.Simulate(true, 0.0f);
    system.Play();
    EXPECT_TRUE(IsProcedural(system));
}

TEST_F(ParticleSystemTest, APrewarmOfALoopingSystemRunsTheLastLifetimeOfACycle)
{
    ParticleSystem& system = NewStoppedSystem();
    system.GetMainSettings().lengthInSec = 5.0f;
    system.GetMainSettings().prewarm = true;
    SetLifetime(system, 2.0f);
    SetRate(system, 10.0f);
    float simulationTime = 0.0f;
    ASSERT_TRUE(CalculatePrewarm(system, simulationTime, 0.0f));
    EXPECT_NEAR(simulationTime, 2.0f, 1e-5f);
    EXPECT_NEAR(system.GetState().time, 3.0f, 1e-5f);

    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_EQ(system.GetState().time, 0.0f) << "the cycle starts over, the particles stay";
    // Ten a second living two seconds.
    EXPECT_GE(system.GetParticleCount(), 19);
    EXPECT_LE(system.GetParticleCount(), 21);
    const ParticleBuffer& particles = system.GetParticles();
    float oldest = 0.0f;
    for (size_t i = 0; i < particles.GetParticleCount(); ++i)
        oldest = std::max(oldest, particles.agePercent[i]);
    EXPECT_GT(oldest, 90.0f);
    EXPECT_LE(oldest, 100.0f);
}

TEST_F(ParticleSystemTest, TheProceduralPrewarmShowsWhatSteppingShows)
{
    std::vector<int32_t> counts;
    for (const bool stepped : {false, true})
    {
        ParticleSystem& system = NewStoppedSystem();
        system.GetMainSettings().prewarm = true;
        system.GetMainSettings().randomSeed = 7;
        SetLifetime(system, 2.0f);
        SetRate(system, 50.0f);
        // Stretched billboards need the velocities of every step.
        if (stepped)
            system.GetGameObject().QueryComponent<ParticleSystemRenderer>()->SetRenderMode(kParticleRenderStretched);
        EXPECT_EQ(IsProcedural(system), !stepped);
        system.Play();
        counts.push_back(system.GetParticleCount());
    }
    EXPECT_GT(counts[0], 90);
    EXPECT_NEAR(counts[0], counts[1], 1);
}

TEST_F(ParticleSystemTest, SimulateWithoutRestartAdvancesInFixedStepsAndPauses)
{
    ParticleSystem& system = NewStoppedSystem();
    system.GetModules().emission.enabled = false;
    PlaceParticle(system.GetParticles(), Vector3f(0, 0, 0), Vector3f(1, 0, 0), 10.0f);
    system.Simulate(false, 1.0f);
    ASSERT_EQ(system.GetParticleCount(), 1);
    EXPECT_NEAR(system.GetParticles().position[0].x, 1.0f, 0.021f);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_FALSE(system.GetState().stopped);
    EXPECT_LT(system.GetScheduling().managerIndex, 0);
    const float time = system.GetState().time;
    EXPECT_NEAR(time, 1.0f, 0.021f);
    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_EQ(system.GetState().time, time) << "it goes on from there";
}

TEST_F(ParticleSystemTest, TooLongACycleForTheFixedStepLogsAndStaysStopped)
{
    LogCapture log;
    ParticleSystem& huge = NewStoppedSystem();
    huge.GetMainSettings().lengthInSec = 1000000.0f;
    huge.GetMainSettings().prewarm = true;
    SetLifetime(huge, 1000000.0f);
    huge.Simulate(true, 0.0f);
    EXPECT_EQ(log.CountMessage(kPrecisionMessage), 1u);
    EXPECT_TRUE(huge.GetState().stopped);
    EXPECT_EQ(huge.GetParticleCount(), 0);

    ParticleSystem& large = NewStoppedSystem();
    large.GetMainSettings().lengthInSec = 100000.0f;
    large.GetMainSettings().prewarm = true;
    SetLifetime(large, 100000.0f);
    float simulationTime = 0.0f;
    EXPECT_TRUE(CalculatePrewarm(large, simulationTime, 0.0f));
    EXPECT_EQ(log.CountMessage(kPrecisionMessage), 1u);
}

TEST_F(ParticleSystemTest, SystemsNamingEachOtherAsSubEmittersEndTheirLifetimeChain)
{
    ParticleSystem& a = NewStoppedSystem("A");
    ParticleSystem& b = NewStoppedSystem("B");
    SetLifetime(a, 2.0f);
    SetLifetime(b, 3.0f);
    a.GetModules().sub.enabled = true;
    a.GetModules().sub.subEmitterDeath = &b;
    b.GetModules().sub.subEmitterBirth = &a;
    b.GetModules().sub.subEmitterDeath = &b;
    EXPECT_FLOAT_EQ(SubEmitterMaxLifetime(a, 2.0f), 5.0f);
    a.GetMainSettings().prewarm = true;
    float simulationTime = 0.0f;
    ASSERT_TRUE(CalculatePrewarm(a, simulationTime, 0.0f));
    EXPECT_NEAR(simulationTime, 5.0f, 1e-5f);
    a.Play();
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_FALSE(IsProcedural(a));
}

TEST_F(ParticleSystemTest, AnEmissionWhoseParticlesAllDiedIsDroppedAtTheExpansion)
{
    ParticleSystem& system = NewStoppedSystem();
    SetLifetime(system, 1.0f);
    system.GetModules().shape.enabled = false;
    DeferredEmission young;
    young.time = 1.0f;
    young.count = 3;
    young.age = 0.5f;
    DeferredEmission dead = young;
    dead.age = 1.5f;
    system.GetState().deferredEmissions.push_back(dead);
    system.GetState().deferredEmissions.push_back(young);
    ExpandDeferredEmissions(system, system.GetParticles());
    ASSERT_EQ(system.GetState().deferredEmissions.size(), 1u);
    EXPECT_EQ(system.GetState().deferredEmissions[0].age, 0.5f);
    ASSERT_EQ(system.GetParticleCount(), 3);
    const ParticleBuffer& particles = system.GetParticles();
    EXPECT_NEAR(particles.agePercent[0], 50.0f, 1e-3f);
    // Half a second at the start speed along the emitter's forward axis.
    ExpectVectorNear(particles.position[0], particles.velocity[0] * 0.5f, 1e-4f);
}
} // namespace
