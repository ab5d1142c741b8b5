// The Initial module: a new system's settings and its particles' start values, gravity with and
// without the physics module, the rotation direction, the deferred form's draws, and its stored
// form with its consistency check.
#include "Runtime/Particles/Modules/InitialModule.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Particles/CurveTestSupport.h"
#include "Runtime/Particles/DeferredEmission.h"
#include "Runtime/Particles/MinMaxTransfers.h"
#include "Runtime/Particles/Modules/PhysicsGravity.h"
#include "Runtime/Particles/ParticleSystemTestSupport.h"
#include "Runtime/Particles/StoredValueTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Both counts in the fallback test look for this text, so it has to change together with the
// logged message.
constexpr const char* kStrippedPhysicsWarning =
    "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value for "
    "gravity. Disable stripping in Player Settings to fix this.";

// n new particles started by the module at time t of the cycle, from the matrix.
void StartParticles(InitialModule& module, const ParticleMainSettings& settings, ParticleBuffer& buffer, size_t n,
                    float t = 0.0f, const Matrix4x4f& matrix = Matrix4x4f::identity)
{
    // The limit can make this append fewer than n. Start then fills from first to the buffer's
    // end, so particles already there keep their values.
    const size_t first = AddParticles(buffer, module.maxNumParticles, n);
    module.Start(settings, ParticlePlaybackState(), buffer, first, t, matrix);
}

} // namespace


TEST_F(ParticleSystemTest, ANewSystemAndItsParticlesStartWithTheDefaults)
{
    ParticleSystem& system = NewSystem();
    const ParticleMainSettings& settings = system.GetMainSettings();
    EXPECT_EQ(settings.lengthInSec, 5.0f);
    EXPECT_EQ(settings.speed, 1.0f);
    EXPECT_TRUE(settings.looping);
    EXPECT_FALSE(settings.prewarm);
    EXPECT_TRUE(settings.playOnAwake);
    EXPECT_TRUE(settings.moveWithTransform);
    EXPECT_EQ(settings.scalingMode, 1);
    // The state is checked as well as the value, since a delay of 0 could also come from a curve
    // or a range.
    EXPECT_EQ(settings.startDelay.minMaxState, kMinMaxScalar);
    EXPECT_EQ(system.GetStartDelay(), 0.0f);
    EXPECT_EQ(system.GetStartSpeed(), 1.0f);
    EXPECT_EQ(system.GetStartLifetime(), 1.0f);
    EXPECT_EQ(system.GetModules().initial.maxNumParticles, 1000);

    // One particle emitted at the start of the cycle, with no time to catch up, as the Initial
    // module alone starts it (the shape places it otherwise).
    EXPECT_TRUE(system.GetModules().shape.enabled);
    // Must be off before the emission, because the checks on position and velocity below expect
    // the Initial module's own values.
    system.GetModules().shape.enabled = false;
    EmitParticles(system, system.GetParticles(), 1, 1, 0.0f, 0.0f, 0.0f);
    const ParticleBuffer& particles = system.GetParticles();
    ASSERT_EQ(particles.GetParticleCount(), 1u);
    EXPECT_EQ(particles.invStartLifetime[0], 1.0f) << "lives 1 s";
    EXPECT_EQ(particles.velocity[0], Vector3f(0.0f, 0.0f, 1.0f)) << "speed 1 along the emitter's z";
    EXPECT_EQ(particles.size[0], 1.0f);
    EXPECT_EQ(particles.color[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(particles.rotation[2][0], 1.0f) << "1 radian about z";
    EXPECT_EQ(particles.agePercent[0], 0.0f);
    EXPECT_EQ(particles.position[0], Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(ParticleSystemTest, GravityFollowsTheModifierThePhysicsModuleAndTheSimulationSpace)
{
    ParticleSystem& system = NewSystem();
    InitialModule& initial = system.GetModules().initial;
    ParticleMainSettings& settings = system.GetMainSettings();
    ParticlePlaybackState& state = system.GetState();
    // -20 differs from the fallback's -9.81, so the results below can only come from this physics
    // gravity.
    GravityPhysicsDouble physics(Vector3f(0.0f, -20.0f, 0.0f));

    StartParticles(initial, settings, system.GetParticles(), 2);
    // A step this long would add -10 to y if the physics gravity were applied without its
    // modifier, so an unchanged velocity shows that the modifier counts.
    initial.Update(settings, state, system.GetParticles(), 0, 2, false, 0.5f);
    EXPECT_EQ(system.GetParticles().velocity[0], Vector3f(0.0f, 0.0f, 1.0f)) << "modifier 0: no gravity at all";

    initial.gravityModifier = 0.5f;
    settings.moveWithTransform = false;
    // In world simulation the matrix is not used: -20 * 0.5 = -10 straight down.
    EXPECT_EQ(initial.GetGravity(settings, state), Vector3f(0.0f, -10.0f, 0.0f));
    // In local simulation the gravity turns with the emitter: after a quarter turn about z the
    // world's down is the emitter's -x.
    settings.moveWithTransform = true;
    TransformOf(system).SetLocalRotation(AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 1.5707964f));
    // GetGravity reads state.worldToLocal and not the transform, so the state has to be brought up
    // to date after the turn and before the call.
    BeginUpdate(system);
    const Vector3f local = initial.GetGravity(settings, state);
    // The quarter turn is a rounded angle, so the components are compared with a tolerance.
    EXPECT_NEAR(local.x, -10.0f, 1e-4f);
    EXPECT_NEAR(local.y, 0.0f, 1e-4f);

    // Only the range is touched; the animated velocities are cleared.
    system.GetParticles().animatedVelocity[0] = Vector3f(5.0f, 5.0f, 5.0f);
    // Both particles get the same nonzero value, so the one outside the range shows what an
    // untouched entry looks like.
    system.GetParticles().animatedVelocity[1] = Vector3f(5.0f, 5.0f, 5.0f);
    // The range [1, 2) covers the second particle only. Its change is -10 * 0.1 s = -1 along the
    // local x.
    initial.Update(settings, state, system.GetParticles(), 1, 2, false, 0.1f);
    EXPECT_EQ(system.GetParticles().velocity[0], Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(system.GetParticles().animatedVelocity[0], Vector3f(5.0f, 5.0f, 5.0f));
    EXPECT_NEAR(system.GetParticles().velocity[1].x, -1.0f, 1e-5f);
    EXPECT_EQ(system.GetParticles().animatedVelocity[1], Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(ParticleSystemTest, WithoutPhysicsGravityFallsBackAndWarnsOncePerRun)
{
    // The record of having warned outlives a single test, so an earlier test in the same run may
    // have used up the one warning. Read before anything here asks for gravity.
    const bool warnedBefore = GetDefaultParticleGravity().HasWarned();
    LogCapture log;
    // Three separate systems share that record, so together they may log the warning at most once.
    for (int n = 0; n < 3; ++n)
    {
        ParticleSystem& system = NewSystem();
        InitialModule& initial = system.GetModules().initial;
        initial.gravityModifier = 2.0f;
        StartParticles(initial, system.GetMainSettings(), system.GetParticles(), 1);
        initial.Update(system.GetMainSettings(), system.GetState(), system.GetParticles(), 0, 1, false, 0.5f);
        const Vector3f velocity = system.GetParticles().velocity[0];
        // -9.81 * 2 * 0.5 s = -9.81 for a particle that started with no speed along y.
        EXPECT_NEAR(velocity.y, -9.81f, 1e-5f);
        // The start velocity of 1 along z stays, since gravity is added to the velocity and does
        // not replace it.
        EXPECT_EQ(velocity.z, 1.0f);
    }
    EXPECT_EQ(log.CountMessage(kStrippedPhysicsWarning), warnedBefore ? 0u : 1u);
    EXPECT_TRUE(GetDefaultParticleGravity().HasWarned());

    // A record of its own has not warned yet, whatever happened earlier in the run. Its first Get
    // logs the message and its second stays silent.
    DefaultParticleGravity fresh;
    EXPECT_EQ(fresh.Get(), Vector3f(0.0f, -9.81f, 0.0f));
    EXPECT_EQ(fresh.Get(), Vector3f(0.0f, -9.81f, 0.0f));
    // The capture still holds the messages from the loop, so the total is 0 + 1 or 1 + 1.
    EXPECT_EQ(log.CountMessage(kStrippedPhysicsWarning), warnedBefore ? 1u : 2u) << "one more for the fresh record";
}

TEST(InitialModule, AStepClearsTheAngularVelocitiesOnlyForTheRotationModules)
{
    ParticleMainSettings settings;
    InitialModule module;
    ParticleBuffer buffer;
    // With 3D rotation and angular velocity both present, PrepareStep picks axis 0, so a clearing
    // step has to reach all three axes.
    buffer.Add3DRotation();
    buffer.AddAngularVelocity();
    StartParticles(module, settings, buffer, 3);
    // Start leaves the angular velocities at 0, which would hide a clear, so they are set to 2
    // before the steps.
    auto spin = [&buffer] {
        for (int axis = 0; axis < 3; ++axis)
            for (size_t i = 0; i < 3; ++i)
                buffer.angularVelocity[axis][i] = 2.0f;
    };
    spin();
    // Without a rotation module firstClearedAxis is 3 and the clearing loop does not run.
    module.Update(settings, ParticlePlaybackState(), buffer, 0, 3, false, 0.1f);
    EXPECT_EQ(buffer.angularVelocity[2][1], 2.0f) << "no rotation module rebuilds them";
    // The range starts at 1, so particle 0 has to keep its 2 on each axis while the other two are
    // cleared.
    module.Update(settings, ParticlePlaybackState(), buffer, 1, 3, true, 0.1f);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_EQ(buffer.angularVelocity[axis][0], 2.0f) << "outside the range";
        EXPECT_EQ(buffer.angularVelocity[axis][1], 0.0f);
        EXPECT_EQ(buffer.angularVelocity[axis][2], 0.0f);
    }
}

TEST(InitialModule, RotationDirectionNegatesTheStartRotations)
{
    ParticleMainSettings settings;
    auto started = [&](float fraction, bool rotation3D) {
        InitialModule module;
        // The same seed in each run makes particle i draw the same values every time, so the runs
        // can be compared one particle at a time.
        module.random.SetSeed(77);
        module.randomizeRotationDirection = fraction;
        module.rotation3D = rotation3D;
        // None of the three ranges contains 0, so a change of sign shows on each axis. The y range
        // is negative, which tells multiplying by the sign from merely forcing one.
        module.startRotation.SetTwoScalars(0.5f, 2.0f);
        module.startRotationX.SetTwoScalars(1.0f, 3.0f);
        module.startRotationY.SetTwoScalars(-2.0f, -1.0f);
        ParticleBuffer buffer;
        // Added for the flat run too, where x and y have storage although rotation3D is off.
        buffer.Add3DRotation();
        StartParticles(module, settings, buffer, 64);
        std::array<std::vector<float>, 3> rotations;
        // Copied out because the buffer ends with the lambda.
        for (int axis = 0; axis < 3; ++axis)
            rotations[axis].assign(buffer.rotation[axis].begin(), buffer.rotation[axis].end());
        return rotations;
    };
    const auto kept = started(0.0f, true);
    // No draw in 0..1 is above 1, so RotationDirectionSign gives -1 for each particle.
    const auto negated = started(1.0f, true);
    ASSERT_EQ(kept[2].size(), 64u);
    for (size_t i = 0; i < 64; ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            // Guards the next check, which 0 and -0 would pass as equal.
            EXPECT_GT(std::fabs(kept[axis][i]), 0.0f);
            // Exact equality holds because changing the sign of a float loses nothing.
            EXPECT_EQ(negated[axis][i], -kept[axis][i]) << "particle " << i << " axis " << axis;
        }
    EXPECT_GT(kept[2][0], 0.0f) << "fraction 0 negates only a draw of exactly 0";

    // Without rotation3D a buffer with 3D rotations starts at 0 about x and y.
    const auto flat = started(0.0f, false);
    for (size_t i = 0; i < 64; ++i)
    {
        EXPECT_EQ(flat[0][i], 0.0f);
        EXPECT_EQ(flat[1][i], 0.0f);
        // Turning rotation3D off takes no draw away, since x, y and z share one, so z matches the
        // 3D run exactly.
        EXPECT_EQ(flat[2][i], kept[2][i]);
    }
}

TEST(InitialModule, StartValuesComeFromTheModulesDrawsAndTheEmitterMatrix)
{
    ParticleMainSettings settings;
    InitialModule module;
    module.random.SetSeed(5);
    // Size, lifetime and colour get ranges with distinct ends, so that a draw taken out of order
    // changes the result.
    module.startSize.SetTwoScalars(1.0f, 3.0f);
    module.startLifetime.SetTwoScalars(2.0f, 4.0f);
    module.startColor.minMaxState = kMinMaxTwoColors;
    module.startColor.minColor = ColorRGBA32(0, 0, 0, 0);
    module.startColor.maxColor = ColorRGBA32(255, 255, 255, 255);
    Matrix4x4f matrix;
    // The z scale of 4 would show up as a velocity of 4 if the direction were not normalized.
    matrix.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::identity, Vector3f(1.0f, 1.0f, 4.0f));
    ParticleBuffer buffer;
    // The optional arrays are added before the particles are started, because Start writes only
    // those the buffer has.
    buffer.AddAxisOfRotation();
    buffer.AddAngularVelocity();
    buffer.SetSubEmitterAccumulatorCount(1);
    StartParticles(module, settings, buffer, 16, 0.0f, matrix);

    // The generator's draws in order: colour, size, lifetime, rotation, then the seed.
    XorShiftRandom replay(5);
    for (size_t i = 0; i < 16; ++i)
    {
        // The declarators of one declaration are evaluated from left to right, so this line keeps
        // the order of the draws.
        const uint32_t color = replay.Get(), size = replay.Get(), lifetime = replay.Get();
        // The rotation draw is not compared, but it has to be spent, or the seed and all later
        // particles would be read one draw early.
        replay.Get();
        const uint32_t seed = replay.Get();
        const uint8_t b = RandomByte(color);
        EXPECT_EQ(buffer.color[i], MixColor(ColorRGBA32(0, 0, 0, 0), ColorRGBA32(255, 255, 255, 255), b));
        EXPECT_FLOAT_EQ(buffer.size[i], MinMaxCurve::Lerp(1.0f, 3.0f, RandomValue01(size)));
        // The buffer holds the inverse, so lifetimes of 2 to 4 s are stored as 0.5 to 0.25.
        EXPECT_FLOAT_EQ(buffer.invStartLifetime[i], 1.0f / MinMaxCurve::Lerp(2.0f, 4.0f, RandomValue01(lifetime)));
        EXPECT_EQ(buffer.randomSeed[i], seed);
        EXPECT_EQ(buffer.position[i], Vector3f(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(buffer.velocity[i], Vector3f(0.0f, 0.0f, 1.0f)) << "the z column normalized";
        EXPECT_EQ(buffer.axisOfRotation[i], Vector3f(0.0f, 0.0f, 1.0f));
        EXPECT_EQ(buffer.angularVelocity[2][i], 0.0f);
        EXPECT_EQ(buffer.subEmitterAccumulators[0][i], 0.0f);
    }
}

TEST(InitialModule, TheDeferredFormSpendsTheDrawsOfAParticleBornDead)
{
    ParticleMainSettings settings;
    // Each call returns a module with the same seed and ranges, so that any two forms start from
    // the same sequence.
    auto configured = [] {
        InitialModule module;
        module.random.SetSeed(91);
        module.startSize.SetTwoScalars(0.5f, 2.5f);
        module.startColor.minMaxState = kMinMaxTwoColors;
        module.startColor.minColor = ColorRGBA32(10, 20, 30, 40);
        module.startColor.maxColor = ColorRGBA32(200, 210, 220, 230);
        return module;
    };
    // The first particle's age is past its 1-s lifetime; the second (a burst particle) is new.
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(1.0f, 1.0f, 2.0f));
    InitialModule deferred = configured();
    ParticleBuffer deferredBuffer;
    DeferredEmission emission;
    emission.count = 2;
    emission.fraction = 1.0f;
    // Particle 0 is (0 + 1) * 5 = 5 s old when it appears, and 1 - 0 - 5 = -4 s remain, so it is
    // not made.
    emission.spacing = 5.0f;
    // Particle 1 is past the evenly spread ones and gets no extra age, so its full lifetime
    // remains.
    emission.evenlySpread = 1;
    deferred.Start(settings, ParticlePlaybackState(), deferredBuffer, emission, scaled);
    ASSERT_EQ(deferredBuffer.GetParticleCount(), 1u);

    // The survivor gets what the regular form gives once the dead particle's four draws are gone.
    InitialModule regular = configured();
    // Four and not five: a dead particle never reaches the draw of its seed. With five, each value
    // compared below would be one draw off.
    for (int draw = 0; draw < 4; ++draw)
        regular.random.Get();
    ParticleBuffer regularBuffer;
    StartParticles(regular, settings, regularBuffer, 1);
    // The seed is the last draw of a particle, so an equal seed shows that both generators stand
    // at the same place.
    EXPECT_EQ(deferredBuffer.randomSeed[0], regularBuffer.randomSeed[0]);
    EXPECT_EQ(deferredBuffer.color[0], regularBuffer.color[0]);
    EXPECT_EQ(deferredBuffer.size[0], regularBuffer.size[0]);
    EXPECT_EQ(deferredBuffer.rotation[2][0], regularBuffer.rotation[2][0]);
    EXPECT_EQ(deferredBuffer.velocity[0], Vector3f(0.0f, 0.0f, 2.0f)) << "the z column as it is";
    EXPECT_EQ(deferredBuffer.agePercent[0], 0.0f);

    // Both made: each takes its seed as well, as in the regular form.
    InitialModule bothMade = configured();
    ParticleBuffer bothBuffer;
    DeferredEmission young;
    // No even spread and no age are set, so both particles are expected to live.
    young.count = 2;
    bothMade.Start(settings, ParticlePlaybackState(), bothBuffer, young, Matrix4x4f::identity);
    InitialModule regularPair = configured();
    ParticleBuffer pairBuffer;
    StartParticles(regularPair, settings, pairBuffer, 2);
    ASSERT_EQ(bothBuffer.GetParticleCount(), 2u);
    // The second particle is the one to compare, since it comes after all five draws of the first.
    EXPECT_EQ(bothBuffer.randomSeed[1], pairBuffer.randomSeed[1]);
    EXPECT_EQ(bothBuffer.color[1], pairBuffer.color[1]);

    // An older emission: the particle has half its life left.
    InitialModule aged = configured();
    ParticleBuffer agedBuffer;
    DeferredEmission half;
    half.count = 1;
    // Lifetime 1 less age 0.5 leaves 0.5, so the age is (1 - 0.5 / 1) * 100 = 50 percent.
    half.age = 0.5f;
    aged.Start(settings, ParticlePlaybackState(), agedBuffer, half, Matrix4x4f::identity);
    ASSERT_EQ(agedBuffer.GetParticleCount(), 1u);
    EXPECT_FLOAT_EQ(agedBuffer.agePercent[0], 50.0f);
    // The inverse of the whole lifetime, not of the half that remains.
    EXPECT_EQ(agedBuffer.invStartLifetime[0], 1.0f);

    // Never past the particle limit.
    InitialModule limited = configured();
    limited.maxNumParticles = 3;
    ParticleBuffer limitedBuffer;
    DeferredEmission many;
    // Ten living particles meet room for three, so the loop stops at the fourth.
    many.count = 10;
    limited.Start(settings, ParticlePlaybackState(), limitedBuffer, many, Matrix4x4f::identity);
    EXPECT_EQ(limitedBuffer.GetParticleCount(), 3u);
}

TEST(InitialModule, StoredFormAndConsistency)
{
    StoredValueHolder<InitialModule> source;
    // Transfer sets enabled to true before it writes, so this value must not reach the stored
    // data.
    source.value.enabled = false;
    // Below the minimum of 0.05, which gives the consistency check at the end something to raise.
    source.value.startLifetime.scalar = 0.01f;
    source.value.gravityModifier = 1.5f;
    source.value.maxNumParticles = 250;
    source.value.rotation3D = true;
    const TypeTree tree = StoredTypeTree(source);
    const TypeTreeCursor node = tree.Root().FindChildByPath("value");
    EXPECT_STREQ(node.Type(), "InitialModule");
    EXPECT_EQ(node.GetNode().m_Version, 2);
    std::vector<std::string> names;
    for (TypeTreeCursor child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.Name());
    // Names and order are both part of the stored form. inheritVelocity is missing because it is
    // transferred only for older data.
    EXPECT_EQ(names, (std::vector<std::string>{"enabled", "startLifetime", "startSpeed", "startColor", "startSize",
                                               "startRotationX", "startRotationY", "startRotation",
                                               "randomizeRotationDirection", "gravityModifier", "maxNumParticles",
                                               "rotation3D"}));

    StoredValueHolder<InitialModule> read;
    // Starts as false, so the true expected after the read cannot be left over from construction.
    read.value.enabled = false;
    ReadRootFromBytes<ReadTransfer>(read, WriteRootToBytes(source));
    EXPECT_TRUE(read.value.enabled) << "always written and read as enabled";
    EXPECT_EQ(read.value.gravityModifier, 1.5f);
    EXPECT_EQ(read.value.maxNumParticles, 250);
    EXPECT_TRUE(read.value.rotation3D);
    read.value.CheckConsistency();
    EXPECT_EQ(read.value.startLifetime.scalar, 0.05f);
    // Evaluating the curve as well as reading its scalar covers the rebuild after the clamp, not
    // just the clamp.
    EXPECT_EQ(read.value.startLifetime.Evaluate(0.0f, 0.0f), 0.05f);
}

TEST(InitialModule, ConsistencyBoundsEveryStoredValue)
{
    struct Case
    {
        const char* what;
        // Plain function pointers are enough, since none of the lambdas in the table captures
        // anything.
        void (*set)(InitialModule&);
        // Returns float for all settings, so the whole-number particle limit is converted to fit
        // the same table.
        float (*get)(const InitialModule&);
        float expected;
    };
    // The NaN rows expect the lower bound, 0.05 and 0, so a clamp that lets NaN through would fail
    // them. The last row expects a negative speed to stay, since CheckConsistency sets no bound on
    // it.
    const Case cases[] = {
        {"short lifetime", [](InitialModule& m) { m.startLifetime.scalar = 0.01f; },
         [](const InitialModule& m) { return m.startLifetime.scalar; }, 0.05f},
        {"NaN lifetime", [](InitialModule& m) { m.startLifetime.scalar = NAN; },
         [](const InitialModule& m) { return m.startLifetime.scalar; }, 0.05f},
        {"huge lifetime", [](InitialModule& m) { m.startLifetime.scalar = 1e9f; },
         [](const InitialModule& m) { return m.startLifetime.scalar; }, 100000.0f},
        {"negative size", [](InitialModule& m) { m.startSize.scalar = -2.0f; },
         [](const InitialModule& m) { return m.startSize.scalar; }, 0.0f},
        {"negative limit", [](InitialModule& m) { m.maxNumParticles = -5; },
         [](const InitialModule& m) { return float(m.maxNumParticles); }, 0.0f},
        {"fraction above 1", [](InitialModule& m) { m.randomizeRotationDirection = 2.0f; },
         [](const InitialModule& m) { return m.randomizeRotationDirection; }, 1.0f},
        {"NaN fraction", [](InitialModule& m) { m.randomizeRotationDirection = NAN; },
         [](const InitialModule& m) { return m.randomizeRotationDirection; }, 0.0f},
        {"speed kept", [](InitialModule& m) { m.startSpeed.scalar = -3.0f; },
         [](const InitialModule& m) { return m.startSpeed.scalar; }, -3.0f},
    };
    for (const Case& c : cases)
    {
        // A new module for each case, so that one bad value cannot affect the next row.
        InitialModule module;
        c.set(module);
        module.CheckConsistency();
        EXPECT_EQ(c.get(module), c.expected) << c.what;
    }
}
