// One system's frames: sub-steps and catch-up steps, the cycle clock and the start delay,
// emission with each new particle's catch-up, killing before moving, the emitter's velocity and
// the incoming particles.
#include "Runtime/Particles/ParticleSimulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"

namespace
{
// Euler steps of a particle at rest falling at g along y: its height after the steps.
float FallAfter(const std::vector<float>& steps, float g)
{
    // The velocity is updated before the height, so the number of steps shows in the result. At g
    // = -10, four steps of 0.025 s reach speeds of -0.25, -0.5, -0.75 and -1 and fall 0.0625,
    // while one step of 0.1 s falls 0.1.
    float velocity = 0.0f, height = 0.0f;
    for (float h : steps)
    {
        velocity += g * h;
        height += velocity * h;
    }
    return height;
}

// Expands runs of (count, step length) into a flat list: {{7, 1.0f}, {20, 0.25f}} becomes 27 steps
// that add up to 12 s.
std::vector<float> Steps(std::initializer_list<std::pair<int, float>> runs)
{
    std::vector<float> steps;
    for (const auto& [count, h] : runs)
        steps.insert(steps.end(), size_t(count), h);
    return steps;
}

// A playing system that emits nothing, with gravity on, holding one particle at rest that lives
// long enough for every case.
ParticleSystem& FallingSystem(ParticleSystem& system)
{
    // Without emission the particle placed here stays the one at index 0, where the cases read its
    // height.
    system.GetModules().emission.enabled = false;
    system.GetModules().initial.gravityModifier = 1.0f;
    // With a life of 100000 s even the longest case, 12 s, ages the particle by 0.012 percent, so
    // it cannot die on the way.
    PlaceParticle(system.GetParticles(), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 100000.0f);
    system.Play();
    return system;
}
} // namespace

TEST(ParticleSimulation, FrameTimeIsCutIntoEqualStepsOfAtMostThirtyMilliseconds)
{
    struct Case
    {
        float dt, expected;
    };
    // 0.1 s needs four steps (0.1 / 0.03 is 3.3, rounded up) and 0.031 s needs two. 0.03 s is
    // still a single step, and a frame of 0 s must give 0 rather than a division by zero.
    const Case cases[] = {{0.016f, 0.016f}, {0.03f, 0.03f}, {0.1f, 0.025f}, {0.031f, 0.0155f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(StepSize(false, c.dt), c.expected) << c.dt;
    // The frame time plays no part here: cut into equal steps, 0.1 s would give 0.025 s.
    EXPECT_FLOAT_EQ(StepSize(true, 0.1f), 0.02f) << "the fixed step without a time manager is its default";
}

TEST_F(ParticleSystemTest, AFrameRunsInItsSubSteps)
{
    GravityPhysicsDouble physics(Vector3f(0.0f, -10.0f, 0.0f));
    ParticleSystem& system = FallingSystem(NewSystem());
    Frame(system, 0.1f);
    const ParticlePlaybackState& state = system.GetState();
    // Four steps of 0.025 s, not one of 0.1 s (which would fall 0.1).
    EXPECT_NEAR(system.GetParticles().position[0].y, FallAfter(Steps({{4, 0.025f}}), -10.0f), 1e-5f);
    // The speed is 10 x 0.1 = 1 however the frame is cut, so it is the height above that tells
    // four steps from one.
    EXPECT_NEAR(system.GetParticles().velocity[0].y, -1.0f, 1e-5f);
    // The clock and the remainder are checked as a sum, because rounding may leave part of the
    // frame pending.
    EXPECT_NEAR(state.time + state.pendingTime, 0.1f, 1e-6f);
    EXPECT_LT(state.pendingTime, 0.025f) << "a remainder below one step waits for the next frame";
}

// The pending time is set by hand and run by one SimulateSteps call. The fall is then compared
// with the same fall over the expected schedule, so a different set of step lengths shows in the
// height.
TEST_F(ParticleSystemTest, FarBehindTheStepsGrowButNeverPastOneCycle)
{
    struct Case
    {
        float cycle, pending, step;
        std::vector<float> schedule;
        int32_t loops;
    };
    // In the second case 3 s pass in 24 steps of 0.125 s, the smaller of 0.2 s and the cycle,
    // until 5 s remain for 80 steps of 0.0625 s. The 8 s hold exactly 64 cycles, yet 63 are
    // expected: the end of the last one is reached but not passed. The third case expects 23 of 24
    // for the same reason.
    const Case cases[] = {
        // 1-s steps while more than 5 s remain (1 s exceeds 0.2 s), then the normal step.
        {5.0f, 12.0f, 0.25f, Steps({{7, 1.0f}, {20, 0.25f}}), 2},
        // Between 5 and 10 s: 0.2 s, here one cycle of 0.125 s.
        {0.125f, 8.0f, 0.0625f, Steps({{24, 0.125f}, {80, 0.0625f}}), 63},
        // Beyond 10 s: one cycle of 0.5 s, kept while more than 5 s remain.
        {0.5f, 12.0f, 0.25f, Steps({{14, 0.5f}, {20, 0.25f}}), 23},
    };
    GravityPhysicsDouble physics(Vector3f(0.0f, -1.0f, 0.0f));
    for (const Case& c : cases)
    {
        // A new system per case starts the loop count, the clock and the particle from zero.
        ParticleSystem& system = FallingSystem(NewSystem());
        ParticleMainSettings& settings = system.GetMainSettings();
        settings.lengthInSec = c.cycle;
        ParticlePlaybackState& state = system.GetState();
        state.pendingTime = c.pending;
        SimulateSteps(system, settings, state, system.GetParticles(), 0, false, c.step);
        const float expected = FallAfter(c.schedule, -1.0f);
        // The tolerance is relative because the falls are long, from about 32 to 76 units.
        EXPECT_NEAR(system.GetParticles().position[0].y, expected, 1e-4f * std::fabs(expected)) << c.pending;
        // Checks the case itself: if equal steps of c.step fell just as far, the comparison above
        // would prove nothing. The first case falls 76.125 with the grown steps and 73.5 with 48
        // steps of 0.25 s.
        EXPECT_NE(expected, FallAfter(Steps({{int(c.pending / c.step), c.step}}), -1.0f));
        // The step lengths are powers of two, so the subtractions are exact and the rest can be
        // compared with 0 without a tolerance.
        EXPECT_EQ(state.pendingTime, 0.0f);
        EXPECT_EQ(state.loopCount, c.loops) << c.pending;
    }
}

TEST_F(ParticleSystemTest, ANonLoopingSystemStopsEmittingInTheStepThatEndsItsCycle)
{
    ParticleSystem& system = NewSystem();
    ParticleMainSettings& settings = system.GetMainSettings();
    settings.looping = false;
    settings.lengthInSec = 2.0f;
    system.GetModules().emission.rate.scalar = 100.0f;
    system.GetModules().emission.rate.RebuildOptimized();
    system.GetModules().initial.startLifetime.scalar = 10.0f;
    system.Play();
    ParticlePlaybackState& state = system.GetState();
    // Starting at 1.5 s of a 2-s cycle leaves one whole step before the last one: it ends at 1.75
    // s and emits 100 x 0.25 = 25 particles.
    state.time = 1.5f;
    state.pendingTime = 0.25f;
    SimulateSteps(system, settings, state, system.GetParticles(), 0, false, 0.25f);
    EXPECT_EQ(system.GetParticleCount(), 25);
    EXPECT_FALSE(state.emissionStopped);

    // The first round reaches 2 s, the second starts with the clock already there. Both must leave
    // the same state and the same 25 particles.
    for (int step = 0; step < 2; ++step)
    {
        state.pendingTime = 0.25f;
        SimulateSteps(system, settings, state, system.GetParticles(), 0, false, 0.25f);
        EXPECT_EQ(system.GetParticleCount(), 25) << "no emission from the step that reaches 2 s on";
        EXPECT_TRUE(state.stopped);
        EXPECT_TRUE(state.emissionStopped);
        // The second round would bring the clock to 2.25 s if it were not held, so the value must
        // equal the cycle length exactly.
        EXPECT_EQ(state.time, 2.0f);
    }
    EXPECT_TRUE(system.IsAlive()) << "its particles live on";
}

TEST_F(ParticleSystemTest, TheStartDelayConsumesWholeFramesAndPassesOnTheRest)
{
    ParticleSystem& system = NewSystem();
    system.SetStartDelay(1.0f);
    system.Play();
    const ParticlePlaybackState& state = system.GetState();
    // Three frames use up 0.9 s of the 1-s delay. A frame wholly inside the delay must leave
    // nothing pending, or its time would be simulated once the delay is over.
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(system, 0.3f);
        EXPECT_EQ(state.time, 0.0f) << "no step in frame " << frame;
        EXPECT_EQ(state.pendingTime, 0.0f);
        EXPECT_EQ(system.GetParticleCount(), 0);
    }
    EXPECT_NEAR(state.startDelay, 0.1f, 1e-6f);
    // The delay runs out 0.1 s into the fourth frame: 0.2 s are left, simulated in whole steps.
    Frame(system, 0.3f);
    EXPECT_EQ(state.startDelay, 0.0f);
    EXPECT_NEAR(state.time + state.pendingTime, 0.2f, 1e-6f);
    // Less than one step, so less than 0.03 s, may stay pending, which means that more than 0.2 -
    // 0.03 = 0.17 s has run.
    EXPECT_GT(state.time, 0.17f);
    EXPECT_LT(state.pendingTime, StepSize(false, 0.3f));
}

TEST_F(ParticleSystemTest, ANewParticleCatchesUpOnItsShareOfTheStep)
{
    ParticleSystem& system = NewSystem();
    // In world space the particle's position can be compared directly with the transform's, and
    // the emitter's velocity matters for where it is born.
    system.GetMainSettings().moveWithTransform = false;
    system.GetModules().emission.rate.scalar = 10.0f;
    system.GetModules().emission.rate.RebuildOptimized();
    system.SetStartSpeed(0.0f);
    // Born at the emitter's position.
    system.GetModules().shape.enabled = false;
    TransformOf(system).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // SimulateSteps is called below without a frame around it, so the emitter's matrices have to
    // be taken from the moved transform here.
    BeginUpdate(system);
    system.Play();
    ParticlePlaybackState& state = system.GetState();
    // Set by hand, since the transform does not move between two frames in this case.
    state.emitterVelocity = Vector3f(4.0f, 0.0f, 0.0f);
    // The 0.5 owed plus 10 x 0.1 = 1 makes 1.5: one particle is emitted and 0.5 stays owed, which
    // the accumulator must show after the step.
    state.emissionAccumulator.fraction = 0.5f;
    state.pendingTime = 0.1f;
    SimulateSteps(system, system.GetMainSettings(), state, system.GetParticles(), 0, false, 0.1f);

    // Half a particle owed plus this step's one: it was emitted u = 0.5 into the step.
    ASSERT_EQ(system.GetParticleCount(), 1);
    const ParticleBuffer& particles = system.GetParticles();
    // That is 0.05 s, or 5 percent.
    EXPECT_NEAR(particles.agePercent[0], 0.5f * 0.1f * 100.0f, 1e-4f) << "aged by u x 0.1 s of its 1-s life";
    // The emitter was 0.2 units further back at that moment, so x is 0.8.
    EXPECT_NEAR(particles.position[0].x, 1.0f - 0.5f * 0.1f * 4.0f, 1e-5f) << "back by u x 0.1 x v";
    EXPECT_NEAR(particles.position[0].y, 2.0f, 1e-6f);
    EXPECT_NEAR(state.emissionAccumulator.fraction, 0.5f, 1e-5f);

    // A particle whose life ends within its share of the step is never kept.
    system.GetModules().initial.startLifetime.scalar = 0.01f;
    system.GetModules().initial.startLifetime.RebuildOptimized();
    system.Clear(false, true);
    // Set again so that the second run emits at the same point of the step: the particle would be
    // 0.05 s old with a life of 0.01 s.
    state.emissionAccumulator.fraction = 0.5f;
    state.pendingTime = 0.1f;
    SimulateSteps(system, system.GetMainSettings(), state, system.GetParticles(), 0, false, 0.1f);
    EXPECT_EQ(system.GetParticleCount(), 0);
}

TEST_F(ParticleSystemTest, AParticleDyingInAStepIsRemovedBeforeItMovesAndTheLastTakesItsPlace)
{
    ParticleSystem& system = NewSystem();
    ParticleBuffer& buffer = system.GetParticles();
    // At 99 percent of a 1-s life, the 0.1-s step takes this particle to 109 percent, while the
    // other two reach 1 percent of their 10 s.
    PlaceParticle(buffer, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 1.0f, 99.0f);
    PlaceParticle(buffer, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 10.0f);
    PlaceParticle(buffer, Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f), 10.0f);
    UpdateParticles(system, system.GetMainSettings(), system.GetState(), buffer, 0, 0.1f);
    ASSERT_EQ(buffer.GetParticleCount(), 2u);
    // The seeds follow the order of placing, so seed 2 identifies the third particle.
    EXPECT_EQ(buffer.randomSeed[0], 2u) << "the last particle moved into the dead one's index";
    EXPECT_NEAR(buffer.position[0].x, 2.0f, 1e-6f);
    // The height would be 0 if the loop went on past the index it had just refilled, and 0.2 if
    // the moved particle were handled twice.
    EXPECT_NEAR(buffer.position[0].y, 0.1f, 1e-6f) << "and still moved and aged in this step";
    EXPECT_NEAR(buffer.agePercent[0], 1.0f, 1e-5f);
    EXPECT_NEAR(buffer.position[1].y, 0.1f, 1e-6f);
}

TEST_F(ParticleSystemTest, SpeedZeroEmitsNothingMovesNothingAndKeepsTheBounds)
{
    ParticleSystem& system = NewSystem();
    system.GetMainSettings().speed = 0.0f;
    system.GetModules().emission.rate.scalar = 100.0f;
    system.GetModules().emission.rate.RebuildOptimized();
    // The particle has a velocity, so it would be at x = 0.1 if the frame time reached it
    // unscaled; the rate would likewise add 10 particles.
    PlaceParticle(system.GetParticles(), Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f));
    system.Play();
    // Bounds far larger than one particle at the origin needs, so a recalculation would show.
    const MinMaxAABB sentinel{Vector3f(-5.0f, -5.0f, -5.0f), Vector3f(5.0f, 5.0f, 5.0f)};
    system.GetState().bounds = sentinel;
    Frame(system, 0.1f);
    EXPECT_EQ(system.GetParticleCount(), 1);
    EXPECT_EQ(system.GetParticles().position[0], Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(system.GetState().time, 0.0f);
    EXPECT_EQ(system.GetState().bounds.m_Min, sentinel.m_Min);
    EXPECT_EQ(system.GetState().bounds.m_Max, sentinel.m_Max);
}

TEST_F(ParticleSystemTest, TheEmittersMotionIsItsVelocityFromTheSecondFrameOn)
{
    ParticleSystem& system = NewSystem();
    system.GetMainSettings().moveWithTransform = false;
    Transform& transform = TransformOf(system);
    transform.SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    system.Play();
    // The first frame has no earlier position to compare with. Counting the 5 units from the
    // origin as motion would give 50 units per second.
    Frame(system, 0.1f);
    EXPECT_EQ(system.GetState().emitterVelocity, Vector3f(0.0f, 0.0f, 0.0f)) << "no motion before the play";
    transform.SetPosition(Vector3f(6.0f, 0.0f, 0.0f));
    Frame(system, 0.1f);
    // One unit in 0.1 s.
    EXPECT_NEAR(system.GetState().emitterVelocity.x, 10.0f, 1e-4f);

    // Particles in local space never see the emitter move.
    system.GetMainSettings().moveWithTransform = true;
    // The transform moves again, so the zero below comes from the local space and not from an
    // emitter standing still.
    transform.SetPosition(Vector3f(7.0f, 0.0f, 0.0f));
    Frame(system, 0.1f);
    EXPECT_EQ(system.GetState().emitterVelocity, Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(ParticleSystemTest, IncomingParticlesJoinTheMainBufferBeforeTheUpdate)
{
    ParticleSystem& system = NewSystem();
    PlaceParticle(system.GetParticles(), Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    PlaceParticle(system.GetIncomingParticles(), Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    BeginUpdate(system);
    ASSERT_EQ(system.GetParticleCount(), 2);
    // The incoming particle is appended, so the particle that was already there keeps index 0.
    EXPECT_EQ(system.GetParticles().position[1], Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(system.GetIncomingParticles().GetParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, TheOptionalArraysFollowTheModulesInUse)
{
    ParticleSystem& system = NewSystem();
    ParticleSystemModules& modules = system.GetModules();
    PrepareOptionalArrays(system);
    EXPECT_FALSE(system.GetParticles().Has3DRotation());
    EXPECT_FALSE(system.GetParticles().HasAngularVelocity());
    modules.initial.rotation3D = true;
    modules.rotationBySpeed.enabled = true;
    modules.inheritVelocity.enabled = true;
    // A curve over the particle's life needs the emitter velocity recorded per particle, hence the
    // extra array.
    modules.inheritVelocity.m_Curve.minMaxState = kMinMaxCurve;
    PrepareOptionalArrays(system);
    // Both buffers need the same arrays, because the incoming particles are merged into the main
    // buffer.
    for (ParticleBuffer* buffer : {&system.GetParticles(), &system.GetIncomingParticles()})
    {
        EXPECT_TRUE(buffer->Has3DRotation());
        EXPECT_TRUE(buffer->HasAngularVelocity());
        EXPECT_TRUE(buffer->HasEmitterVelocity());
        EXPECT_FALSE(buffer->HasAxisOfRotation()) << "the renderer draws billboards";
    }

    // Mesh particles turn about their own axes, once the update took the renderer's settings.
    system.GetGameObject().QueryComponent<ParticleSystemRenderer>()->SetRenderMode(kParticleRenderMeshParticles);
    // Called before BeginUpdate on purpose: the renderer has its new mode, but the copy of its
    // settings that the update reads is still the old one.
    PrepareOptionalArrays(system);
    EXPECT_FALSE(system.GetParticles().HasAxisOfRotation()) << "the job reads the settings taken before it";
    BeginUpdate(system);
    PrepareOptionalArrays(system);
    EXPECT_TRUE(system.GetParticles().HasAxisOfRotation());
    EXPECT_TRUE(system.GetIncomingParticles().HasAxisOfRotation());
}

TEST_F(ParticleSystemTest, ParticlesBornInWorldSpaceInheritTheEmittersVelocity)
{
    ParticleSystem& world = NewSystem("World");
    ParticleSystem& local = NewSystem("Local");
    world.GetMainSettings().moveWithTransform = false;
    for (ParticleSystem* system : {&world, &local})
    {
        // Born along the emitter's z.
        system->GetModules().shape.enabled = false;
        InheritVelocityModule& inherit = system->GetModules().inheritVelocity;
        inherit.enabled = true;
        inherit.m_Curve.scalar = 0.5f;
        // Both systems get the same velocity, so that the space they emit in is what makes the
        // difference.
        system->GetState().emitterVelocity = Vector3f(4.0f, 0.0f, 0.0f);
        // One burst particle with no time to catch up.
        EmitParticles(*system, system->GetParticles(), 0, 1, 0.0f, 0.0f, 0.0f);
    }
    // 0.5 x 4 = 2 along x, next to the start speed of 1 along z.
    EXPECT_EQ(world.GetParticles().velocity[0], Vector3f(2.0f, 0.0f, 1.0f)) << "half the emitter's velocity";
    EXPECT_EQ(local.GetParticles().velocity[0], Vector3f(0.0f, 0.0f, 1.0f)) << "local particles move with it anyway";

    // A curve over the particle's life is applied every step instead, from the recorded velocity.
    world.GetModules().inheritVelocity.m_Curve.minMaxState = kMinMaxCurve;
    // Emptied first, so that index 0 is the particle emitted next.
    world.Clear(false, true);
    EmitParticles(world, world.GetParticles(), 0, 1, 0.0f, 0.0f, 0.0f);
    // Nothing but the start velocity: the emitter's share is not added at birth in this mode.
    EXPECT_EQ(world.GetParticles().velocity[0], Vector3f(0.0f, 0.0f, 1.0f));
}
