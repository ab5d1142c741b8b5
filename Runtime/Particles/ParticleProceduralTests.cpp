// The procedural path: which module settings allow it, what ends it, the deferred emissions and
// their expansion, Simulate, the prewarm's start and length, its precision limit, and sub-emitter
// lifetimes of systems naming each other, and the suspension of unseen systems.
#include "Runtime/Particles/ParticleProcedural.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "Runtime/Particles/CurveTestSupport.h"
#include "Runtime/Particles/DeferredEmission.h"
#include "Runtime/Particles/ParticleBounds.h"
#include "Runtime/Particles/ParticleSubEmitters.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr const char* kPrecisionMessage =
    "Precision issue while prewarming particle system - 'Duration' or 'Start Lifetime' is likely a too large value.";

// The scalar is written directly, so the curve's optimized form has to be rebuilt before the
// lifetime's range or value is used.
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

// The game time culling reads, advanced by a fake machine clock in frames the time manager takes
// whole (below its largest step).
class GameClock
{
public:
    // Installs a time manager in its slot for code that asks for the game time, then resets it and
    // updates it once, so tests begin from a settled time.
    GameClock() : m_MachineClock(m_Clock), m_Time(CreateObject<TimeManager>(kMemManager))
    {
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(true);
        m_Time->Update();
    }
    // Empties the slot so that code running after the test does not find this manager there.
    ~GameClock() { SetManagerAt(kTimeManagerSlot, nullptr); }
    GameClock(const GameClock&) = delete;
    GameClock& operator=(const GameClock&) = delete;

    void Advance(double seconds)
    {
        m_Clock.Advance(seconds);
        m_Time->Update();
    }

private:
    // Declared before the machine clock, which is constructed from it: members are initialized in
    // the order of their declaration.
    FakeClock m_Clock{100.0};
    FakeMachineClock m_MachineClock;
    TimeManager* m_Time;
};

// The renderer scene a renderer must be in before its system may suspend.
class SceneOfRenderers
{
public:
    SceneOfRenderers() { CreateRendererScene(); }
    // The objects go first, so renderers registered in the scene are gone before the scene is.
    // Tests declare this ahead of the GameClock; destroyed in reverse, the clock empties its slot
    // before the objects are destroyed.
    ~SceneOfRenderers()
    {
        DestroyAllLiveObjects();
        DestroyRendererScene();
    }
    SceneOfRenderers(const SceneOfRenderers&) = delete;
    SceneOfRenderers& operator=(const SceneOfRenderers&) = delete;
};

// A negative index means the system is not on the manager's list and gets no updates from it.
bool IsListed(const ParticleSystem& system)
{
    return system.GetScheduling().managerIndex >= 0;
}

// A stopped system, never played.
ParticleSystem& NewStoppedSystem(const char* name = "Effect")
{
    ParticleSystem& system = ParticleSystemFixture::NewSystem(name);
    TakeBackPlayOnAwake(system);
    return system;
}

// Starts from default modules and changes one thing per row, so a failing row points at a single
// rule of CanUseProcedural.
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
             // The row above shows that an enabled force alone keeps the path; it is the draw per
             // frame that loses it.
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
             // Ten keys alternating between 0 and 1 over the curve's range do not fit the
             // multi-segment polynomial, while the two-value ramp of the row before does.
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
        // The rule is checked directly first, then through the flag that a play from the stopped
        // state refreshes and IsProcedural reads.
        system.Play();
        EXPECT_EQ(IsProcedural(system), c.procedural) << c.name;
    }
}

// The start size takes no part in the closed-form motion, but the start speed does, so changing
// the speed midway must end the path.
TEST_F(ParticleSystemTest, AStartSpeedChangeEndsThePathUntilTheNextRestartAndASizeChangeDoesNot)
{
    ParticleSystem& system = NewStoppedSystem();
    system.Play();
    ASSERT_TRUE(IsProcedural(system));
    system.SetStartSize(3.0f);
    EXPECT_TRUE(IsProcedural(system));
    system.SetStartSpeed(2.0f);
    EXPECT_FALSE(IsProcedural(system));
    // Without a restart this leaves the system paused, not stopped, so the following play resumes
    // and the path stays closed.
    system.Simulate(false, 0.1f);
    system.Play();
    EXPECT_FALSE(IsProcedural(system)) << "a system paused by a simulation plays on without a restart";
    // The restart is what counts here: zero seconds are simulated, yet the path is open again
    // afterwards.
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
    // At t = 0 the start is one lifetime back, at -2. Adding one whole cycle of 5 gives a cycle
    // time of 3, so the run covers 3 to 5 and ends where a cycle ends.
    ASSERT_TRUE(CalculatePrewarm(system, simulationTime, 0.0f));
    EXPECT_NEAR(simulationTime, 2.0f, 1e-5f);
    EXPECT_NEAR(system.GetState().time, 3.0f, 1e-5f);

    system.Play();
    EXPECT_TRUE(system.IsPlaying());
    EXPECT_EQ(system.GetState().time, 0.0f) << "the cycle starts over, the particles stay";
    // Ten a second living two seconds.
    EXPECT_GE(system.GetParticleCount(), 19);
    // Ten a second for two seconds is 20; one either way is allowed for the fraction carried into
    // the run.
    EXPECT_LE(system.GetParticleCount(), 21);
    const ParticleBuffer& particles = system.GetParticles();
    float oldest = 0.0f;
    for (size_t i = 0; i < particles.GetParticleCount(); ++i)
        oldest = std::max(oldest, particles.agePercent[i]);
    // A particle near the end of its life shows that the run reached back a full lifetime, not
    // just a part of it.
    EXPECT_GT(oldest, 90.0f);
    EXPECT_LE(oldest, 100.0f);
}

// Runs the same prewarm twice, once by the closed form and once step by step, and compares how
// many particles are alive afterwards.
TEST_F(ParticleSystemTest, TheProceduralPrewarmShowsWhatSteppingShows)
{
    std::vector<int32_t> counts;
    for (const bool stepped : {false, true})
    {
        ParticleSystem& system = NewStoppedSystem();
        system.GetMainSettings().prewarm = true;
        // A fixed seed for both runs, so that their random draws do not account for a difference
        // in the counts.
        system.GetMainSettings().randomSeed = 7;
        SetLifetime(system, 2.0f);
        SetRate(system, 50.0f);
        // Stretched billboards need the velocities of every step.
        if (stepped)
            system.GetGameObject().QueryComponent<ParticleSystemRenderer>()->SetRenderMode(kParticleRenderStretched);
        // True even before playing, because the render mode is read at the time of the call and
        // not kept from a restart.
        EXPECT_EQ(IsProcedural(system), !stepped);
        system.Play();
        counts.push_back(system.GetParticleCount());
    }
    // Fifty a second living two seconds is about 100. The bound keeps two nearly empty systems
    // from passing the comparison.
    EXPECT_GT(counts[0], 90);
    EXPECT_NEAR(counts[0], counts[1], 1);
}

TEST_F(ParticleSystemTest, SimulateWithoutRestartAdvancesInFixedStepsAndPauses)
{
    ParticleSystem& system = NewStoppedSystem();
    // With emission off, the particle placed by hand is the one particle in the system.
    system.GetModules().emission.enabled = false;
    // Moving at one unit a second, its x shows the simulated seconds. A lifetime of 10 keeps it
    // alive through the one second.
    PlaceParticle(system.GetParticles(), Vector3f(0, 0, 0), Vector3f(1, 0, 0), 10.0f);
    system.Simulate(false, 1.0f);
    ASSERT_EQ(system.GetParticleCount(), 1);
    // The tolerance leaves room for a small remainder that does not fill a fixed step.
    EXPECT_NEAR(system.GetParticles().position[0].x, 1.0f, 0.021f);
    EXPECT_FALSE(system.IsPlaying());
    // Paused is a state of its own: neither playing nor stopped, and off the manager's list.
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
    // Assigned directly, so the bound of 100000 in CheckConsistency is not applied. The run would
    // go from 0 to 1000000, where floats lie 0.0625 apart and the fixed step disappears in the
    // sum.
    huge.GetMainSettings().lengthInSec = 1000000.0f;
    huge.GetMainSettings().prewarm = true;
    SetLifetime(huge, 1000000.0f);
    huge.Simulate(true, 0.0f);
    EXPECT_EQ(log.CountMessage(kPrecisionMessage), 1u);
    EXPECT_TRUE(huge.GetState().stopped);
    EXPECT_EQ(huge.GetParticleCount(), 0);

    ParticleSystem& large = NewStoppedSystem();
    // The largest cycle CheckConsistency allows. Floats near 100000 lie about 0.008 apart, so the
    // step still counts and the calculation succeeds.
    large.GetMainSettings().lengthInSec = 100000.0f;
    large.GetMainSettings().prewarm = true;
    SetLifetime(large, 100000.0f);
    float simulationTime = 0.0f;
    EXPECT_TRUE(CalculatePrewarm(large, simulationTime, 0.0f));
    // Still one message, the one from the first system: the second logged nothing.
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
    // Back to the first system, and below that to itself: both kinds of loop the visited list must
    // end.
    b.GetModules().sub.subEmitterBirth = &a;
    b.GetModules().sub.subEmitterDeath = &b;
    // Base 2 plus the 3 seconds of b. From b both targets have been visited already, so the chain
    // grows no further.
    EXPECT_FLOAT_EQ(SubEmitterMaxLifetime(a, 2.0f), 5.0f);
    a.GetMainSettings().prewarm = true;
    float simulationTime = 0.0f;
    ASSERT_TRUE(CalculatePrewarm(a, simulationTime, 0.0f));
    // The prewarm reaches back over the whole chain of 5 seconds, not just the system's own
    // lifetime of 2.
    EXPECT_NEAR(simulationTime, 5.0f, 1e-5f);
    a.Play();
    EXPECT_TRUE(a.IsPlaying());
    // An enabled sub-emitter module rules the path out, so this prewarm was stepped.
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
    // Past the lifetime of 1 second, so starting this emission leaves no particle in the buffer.
    dead.age = 1.5f;
    // The dead emission goes in first on purpose. Its removal moves the young one to index 0,
    // which is then lost if the expansion steps on without looking at the same index again.
    system.GetState().deferredEmissions.push_back(dead);
    system.GetState().deferredEmissions.push_back(young);
    ExpandDeferredEmissions(system, system.GetParticles());
    ASSERT_EQ(system.GetState().deferredEmissions.size(), 1u);
    EXPECT_EQ(system.GetState().deferredEmissions[0].age, 0.5f);
    ASSERT_EQ(system.GetParticleCount(), 3);
    const ParticleBuffer& particles = system.GetParticles();
    // An age of 0.5 s in a lifetime of 1 s.
    EXPECT_NEAR(particles.agePercent[0], 50.0f, 1e-3f);
    // Half a second at the start speed along the emitter's forward axis.
    ExpectVectorNear(particles.position[0], particles.velocity[0] * 0.5f, 1e-4f);
}

// Ten a second living one second, moving straight along z at the start speed: a particle's
// position tells its age.
ParticleSystem& NewSeenSystem(const char* name)
{
    ParticleSystem& system = NewStoppedSystem(name);
    system.GetMainSettings().lengthInSec = 5.0f;
    system.GetMainSettings().looping = true;
    // The same seed for every system made here, so two of them played alike can be compared
    // particle by particle.
    system.GetMainSettings().randomSeed = 3;
    SetLifetime(system, 1.0f);
    SetRate(system, 10.0f);
    system.GetModules().shape.enabled = false;
    // Registered before playing: a system whose renderer has no place in the scene does not
    // suspend when it goes out of sight.
    RendererOf(system).UpdateSceneRegistration();
    system.Play();
    return system;
}

// The same, played and then out of sight: culled.
ParticleSystem& NewCulledSystem(const char* name)
{
    ParticleSystem& system = NewSeenSystem(name);
    RendererOf(system).RendererBecameInvisible();
    return system;
}

// Sorted, because the order of particles in the buffer may differ between a system that was
// stepped and one that was caught up.
std::vector<float> SortedDepths(const ParticleSystem& system)
{
    std::vector<float> depths;
    for (size_t i = 0; i < system.GetParticles().GetParticleCount(); ++i)
        depths.push_back(system.GetParticles().position[i].z);
    std::sort(depths.begin(), depths.end());
    return depths;
}

// Two systems with equal settings and seed run side by side. One is hidden for 7.5 seconds while
// the other is updated throughout, and after the catch-up their clocks and particles must agree.
TEST_F(ParticleSystemTest, AnUnseenLoopingSystemCaughtUpAfterOneAndAHalfCyclesMatchesItsNeverCulledTwin)
{
    SceneOfRenderers scene;
    GameClock clock;
    ParticleSystem& twin = NewSeenSystem("Twin");
    ParticleSystem& culled = NewSeenSystem("Culled");
    ASSERT_TRUE(IsProcedural(culled));
    ASSERT_NE(RendererOf(culled).GetSceneHandle(), kInvalidSceneHandle);
    constexpr float kFrame = 0.02f;
    // Ten frames of 0.02 s put the cull at about 0.2 s, inside a cycle and not at its beginning.
    for (int frame = 0; frame < 10; ++frame)
    {
        clock.Advance(kFrame);
        Frame(twin, kFrame);
        Frame(culled, kFrame);
    }
    RendererOf(culled).RendererBecameInvisible();
    ASSERT_TRUE(culled.IsCulled());
    EXPECT_FALSE(IsListed(culled)) << "an unseen system is not updated";
    EXPECT_TRUE(culled.IsPlaying());
    const float cycleTimeAtCull = culled.GetState().time;

    // 7.5 s unseen: one whole cycle of 5 s and half of the next.
    for (int frame = 0; frame < 375; ++frame)
    {
        // Game time passes for both systems, but the twin alone gets updates; the culled one must
        // make up the time from the clock when it is seen.
        clock.Advance(kFrame);
        Frame(twin, kFrame);
    }
    RendererOf(culled).RendererBecameVisible();
    EXPECT_FALSE(culled.IsCulled());
    EXPECT_TRUE(culled.IsPlaying());
    EXPECT_TRUE(IsListed(culled)) << "it plays on";
    EXPECT_NEAR(culled.GetState().time, cycleTimeAtCull + 2.5f, 1e-4f) << "2.5 s simulated, not 7.5";
    EXPECT_NEAR(culled.GetState().time, twin.GetState().time, 1e-4f);
    const std::vector<float> caughtUp = SortedDepths(culled);
    const std::vector<float> expected = SortedDepths(twin);
    // At ten a second and one second of life about ten are alive; the bound makes sure there is
    // something to compare.
    ASSERT_GE(expected.size(), 9u);
    ASSERT_EQ(caughtUp.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(caughtUp[i], expected[i], 1e-4f) << i;
}

// Suspension needs both conditions: a closed form to catch up with, and a renderer in the scene to
// report that it is seen again.
TEST_F(ParticleSystemTest, OnlyAProceduralSystemWhoseRendererIsInTheSceneSuspends)
{
    struct Case
    {
        const char* name;
        bool inScene;
        bool collision;
        bool suspends;
    };
    const Case cases[] = {
        {"procedural, in the scene", true, false, true},
        {"stepped by its collisions", true, true, false},
        {"renderer out of the scene", false, false, false},
    };
    for (const Case& c : cases)
    {
        // Without a renderer scene no renderer has a place in it.
        std::optional<SceneOfRenderers> scene;
        // Created before the clock, so it is also destroyed after it at the end of each round.
        if (c.inScene)
            scene.emplace();
        GameClock clock;
        ParticleSystem& system = NewStoppedSystem();
        system.GetModules().collision.enabled = c.collision;
        RendererOf(system).UpdateSceneRegistration();
        // Checks the setup itself: a renderer that failed to register would make the first row
        // fail for the wrong reason.
        ASSERT_EQ(RendererOf(system).GetSceneHandle() != kInvalidSceneHandle, c.inScene) << c.name;
        system.Play();
        // Told to every system alike; whether it suspends is up to the system's path and its
        // renderer's place in the scene.
        RendererOf(system).RendererBecameInvisible();
        EXPECT_EQ(system.IsCulled(), c.suspends) << c.name;
        EXPECT_EQ(IsListed(system), !c.suspends) << c.name;
    }
}

TEST_F(ParticleSystemTest, PlayingAnUnseenSystemKeepsItSuspendedWithItsBoundsUnlessItMustStep)
{
    SceneOfRenderers scene;
    GameClock clock;
    ParticleSystem& system = NewCulledSystem("Effect");
    ASSERT_TRUE(system.IsCulled());
    // Bounds far from the system, planted so that the check after the play can tell whether they
    // were replaced.
    RendererOf(system).SetWorldBounds(AABB{Vector3f(50.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)});
    system.Play();
    EXPECT_TRUE(system.IsCulled());
    EXPECT_FALSE(IsListed(system));
    const AABB expected = GetWorldBounds(system);
    EXPECT_EQ(RendererOf(system).GetWorldAABB().m_Center, expected.m_Center) << "the renderer gets the system's bounds";

    // A system that has to step again updates every frame; seeing it later must not add the time twice.
    system.GetModules().collision.enabled = true;
    // The collision module was switched on directly, so this play has to judge the modules afresh
    // and end the suspension.
    system.Play();
    EXPECT_FALSE(system.IsCulled());
    EXPECT_TRUE(IsListed(system));
}

// Being woken by a parent's record puts the target back on the manager's list. Becoming visible
// later must then not simulate the unseen time again.
TEST_F(ParticleSystemTest, AnUnseenTargetWokenByItsParentsRecordUpdatesAgainAndIsNotCaughtUpTwice)
{
    SceneOfRenderers scene;
    GameClock clock;
    ParticleSystem& target = NewCulledSystem("Target");
    ASSERT_TRUE(target.IsCulled());
    const SubEmitterSpawnRecord record{0.0f, 0.0f, Vector3f(0, 0, 0), Vector3f(0, 1, 0), kSubEmitterDeath, 0, 2, 0,
                                       0.0001f, 0.0001f, 0.0f};
    SpawnFromRecord(target, record, false);
    EXPECT_FALSE(target.IsCulled());
    EXPECT_TRUE(IsListed(target)) << "the manager updates it from now on";
    const float cycleTime = target.GetState().time;
    // A quarter of a second passes with no update of the target, so any change of its cycle time
    // would have to come from a catch-up.
    clock.Advance(0.25);
    RendererOf(target).RendererBecameVisible();
    EXPECT_EQ(target.GetState().time, cycleTime) << "nothing is simulated on top of the updates";
}

TEST_F(ParticleSystemTest, AnUnseenSystemThatWouldHaveFinishedIsClearedWhenSeen)
{
    struct Case
    {
        const char* name;
        bool looping;
        bool stopEmission;
        double unseenSeconds;
        bool finished;
    };
    // The cycle is 5 s and a particle lives 1 s, so a single cycle is finished after 6 s: 7 s
    // unseen is past that, 2 s is not. With emission stopped, 2 s exceeds the one lifetime left. A
    // looping system does not finish however long it is unseen.
    const Case cases[] = {
        {"a single cycle run out", false, false, 7.0, true},
        {"a single cycle still running", false, false, 2.0, false},
        {"emission stopped longer ago than a lifetime", true, true, 2.0, true},
        {"looping on", true, false, 21.0, false},
    };
    for (const Case& c : cases)
    {
        SceneOfRenderers scene;
        GameClock clock;
        ParticleSystem& system = NewSeenSystem("Effect");
        // Changed after the play, so the rows share the same start and differ in what happens when
        // the cycle runs out.
        system.GetMainSettings().looping = c.looping;
        clock.Advance(0.02);
        Frame(system, 0.02f);
        if (c.stopEmission)
        {
            system.StopEmission();
            // Sets the game time from which the remaining lifetime is counted once the system is
            // seen again.
            system.GetState().stopTime = GameTime();
        }
        RendererOf(system).RendererBecameInvisible();
        ASSERT_TRUE(system.IsCulled()) << c.name;
        // Goes in quarter seconds, small enough for the time manager to take whole: 7 s makes 28
        // advances. The tiny margin guards the end of the loop against rounding.
        for (double t = 0.0; t < c.unseenSeconds - 1e-9; t += 0.25)
            clock.Advance(0.25);
        RendererOf(system).RendererBecameVisible();
        EXPECT_FALSE(system.IsCulled()) << c.name;
        // A finished system is cleared and stays off the list, while the others return to it with
        // particles in the buffer.
        EXPECT_EQ(system.IsAlive(), !c.finished) << c.name;
        EXPECT_EQ(IsListed(system), !c.finished) << c.name;
        if (c.finished)
            EXPECT_EQ(system.GetParticleCount(), 0) << c.name;
        else
            EXPECT_GT(system.GetParticleCount(), 0) << c.name;
    }
}
} // namespace
