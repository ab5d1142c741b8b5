// The particle animator: ageing and removal, the colour keys, damping, growth, the frozen
// simulation, autodestruct and the random forces after scene loads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Particles/Legacy/LegacyParticleTestSupport.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/FrameDriver.h"

namespace
{
using ParticleAnimatorTest = LegacyParticleTest;

// A stand-alone record stored under the animator's class name with just two of its fields, so a
// test can write values that the animator itself would clamp.
struct StoredDamping
{
    static constexpr const char* kClassName = "ParticleAnimator";
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(damping, "damping");
        transfer.Transfer(autodestruct, "autodestruct");
    }
    float damping = 0.0f;
    bool autodestruct = true;
};

// Has no emitter: the tests built on it pass their own particles and info straight to
// AdvanceFrame.
ParticleAnimator& NewAnimator()
{
    return *CreateGameObject("Smoke", {"Transform", "ParticleAnimator"}).QueryComponent<ParticleAnimator>();
}
} // namespace

TEST_F(ParticleAnimatorTest, AParticleThatReachesZeroIsReplacedByTheLastWhichAgesInTheSameFrame)
{
    ParticleAnimator& animator = NewAnimator();
    LegacyParticleArray particles(kMemParticles);
    particles.push_back(MakeLegacyParticle(Vector3f(0, 0, 0), Vector3f::zero, 0.5f));
    particles.push_back(MakeLegacyParticle(Vector3f(1, 0, 0), Vector3f::zero, 2.0f));
    particles.push_back(MakeLegacyParticle(Vector3f(2, 0, 0), Vector3f::zero, 3.0f));
    ParticleEmitterInfo info;
    // The first particle falls to exactly 0 and is removed; the third moves into its slot and goes
    // from 3.0 to 2.5 within the same call.
    animator.AdvanceFrame(particles, info, 0.5f);
    ASSERT_EQ(particles.size(), 2u);
    EXPECT_EQ(particles[0].position.x, 2.0f) << "the last took the dead one's slot";
    EXPECT_EQ(particles[0].energy, 2.5f) << "and was aged";
    EXPECT_EQ(particles[1].energy, 1.5f);
    // The bounds begin at x = 1, so the particle that died at x = 0 no longer counts.
    EXPECT_EQ(info.boundsLow, Vector3f(1, 0, 0));
    EXPECT_EQ(info.boundsHigh, Vector3f(2, 0, 0));

    // Not-a-number compares false with zero, so such a particle isn't removed.
    particles.push_back(MakeLegacyParticle(Vector3f::zero, Vector3f::zero, std::nanf("")));
    animator.AdvanceFrame(particles, info, 0.5f);
    EXPECT_EQ(particles.size(), 3u) << "no number counts as alive";
}

TEST_F(ParticleAnimatorTest, TheDefaultKeysFadeInPeakAtHalfLifeAndFadeOut)
{
    ParticleAnimator& animator = NewAnimator();
    struct Case
    {
        float energyAfter; // of an initial energy of 1
        uint8_t alpha;
    };
    // At 0.625, alpha lies halfway from 255 to 180 and rounds down to 217. At 1.051 the energy
    // exceeds its initial value, so the key position is capped just below 4 and the youngest
    // colour, alpha 10, is reached. At 0.25 the position falls exactly on the key with alpha 180.
    for (const Case& c : {Case{0.5f, 255}, Case{0.625f, 217}, Case{1.051f, 10}, Case{0.25f, 180}})
    {
        LegacyParticleArray particles(kMemParticles);
        LegacyParticle p = MakeLegacyParticle(Vector3f::zero, Vector3f::zero, 1.0f);
        // The call below takes the quarter second off again, so the colour is computed from
        // energyAfter.
        p.energy = c.energyAfter + 0.25f;
        particles.push_back(p);
        ParticleEmitterInfo info;
        animator.AdvanceFrame(particles, info, 0.25f);
        EXPECT_EQ(particles[0].color, ColorRGBA32(255, 255, 255, c.alpha)) << c.energyAfter;
    }
    EXPECT_EQ(LerpColor32(0x0A000000u, 0xFF000000u, 255), 0xFE000000u) << "s = 255 stops short of the second";
}

TEST_F(ParticleAnimatorTest, StoppedSimulationFreezesTheParticlesAndTheBounds)
{
    EllipsoidParticleEmitter& emitter =
        NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter", "ParticleAnimator"});
    Sibling<ParticleAnimator>(emitter).stopSimulation = true;
    emitter.rndVelocity = Vector3f(1, 1, 1);
    // One frame with emission on, to have particles and bounds to freeze.
    ParticleEmitter::UpdateAllEmitters(0.1f);
    // Emission stops here, so new particles can't change the count or the bounds while the frames
    // run.
    emitter.SetEmitFlag(false);
    // A copy, because the emitter's own array is what the following frames work on.
    const std::vector<LegacyParticle> before(emitter.GetParticles().begin(), emitter.GetParticles().end());
    const ParticleEmitterInfo info = emitter.GetInfo();
    ASSERT_FALSE(before.empty());
    // Ten seconds in all, time in which running particles would visibly age and move.
    for (int frame = 0; frame < 100; ++frame)
        ParticleEmitter::UpdateAllEmitters(0.1f);
    ASSERT_EQ(size_t(emitter.GetParticleCount()), before.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ(emitter.GetParticles()[i].position, before[i].position);
        EXPECT_EQ(emitter.GetParticles()[i].energy, before[i].energy);
    }
    EXPECT_EQ(emitter.GetInfo().boundsLow, info.boundsLow);
    EXPECT_EQ(emitter.GetInfo().boundsHigh, info.boundsHigh);
    EXPECT_EQ(emitter.GetInfo().grownSizeLimit, info.grownSizeLimit);
}

TEST_F(ParticleAnimatorTest, SizeGrowthScalesPerSecondAndRaisesTheLimitOnlyWhenGrowing)
{
    ParticleAnimator& animator = NewAnimator();
    struct Case
    {
        float grow, sizeAfterOneSecond, limit;
    };
    // Growth -0.5 halves the size in a second and leaves the limit at 0.2; growth 1 doubles the
    // size and raises the limit by 2^3 over the life limit of 3 seconds.
    for (const Case& c : {Case{-0.5f, 0.5f, 0.2f}, Case{1.0f, 2.0f, 0.2f * 8.0f}})
    {
        animator.sizeGrow = c.grow;
        LegacyParticleArray particles(kMemParticles);
        particles.push_back(MakeLegacyParticle(Vector3f::zero, Vector3f::zero, 10.0f));
        ParticleEmitterInfo info;
        info.emitterSizeLimit = info.grownSizeLimit = 0.2f;
        info.lifeLimit = 3.0f;
        // Four quarter seconds instead of one whole: the growth factors multiply up to the same
        // result, apart from rounding.
        for (int frame = 0; frame < 4; ++frame)
            animator.AdvanceFrame(particles, info, 0.25f);
        EXPECT_NEAR(particles[0].size, c.sizeAfterOneSecond, 1e-5f) << c.grow;
        EXPECT_NEAR(info.grownSizeLimit, c.limit, 1e-5f) << c.grow;
    }
}

TEST_F(ParticleAnimatorTest, DampingIsKeptWithinZeroAndOneWhenRead)
{
    for (const auto& [stored, read] : {std::pair{1.5f, 1.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.25f, 0.25f}})
    {
        ParticleAnimator& animator = NewAnimator();
        StoredDamping record;
        record.damping = stored;
        // The tree describes the record's two fields, and the read matches the animator's members
        // against it.
        const TypeTree tree = StoredTypeTree(record);
        ReadObjectBytes<CheckedReadTransfer>(animator, WriteRootToBytes(record), 0, nullptr, &tree);
        EXPECT_EQ(animator.damping, read) << stored;
        // The record stores autodestruct as true, which turns a fresh animator's off state into a
        // request, not into an armed one.
        EXPECT_EQ(animator.GetAutodestructState(), kAutodestructRequested);
    }
    // Damping 0 leaves a moving particle with the frame's forces only.
    ParticleAnimator& animator = NewAnimator();
    // Zero to the power of half a second is zero, so the old velocity (5, 5, 5) vanishes. The
    // force leaves -10 * 0.5 = -5, which moves the particle by -2.5 in the same frame.
    animator.damping = 0.0f;
    animator.force = Vector3f(0, -10, 0);
    LegacyParticleArray particles(kMemParticles);
    particles.push_back(MakeLegacyParticle(Vector3f::zero, Vector3f(5, 5, 5), 10.0f));
    ParticleEmitterInfo info;
    animator.AdvanceFrame(particles, info, 0.5f);
    ExpectVectorNear(particles[0].velocity, Vector3f(0, -5, 0));
    ExpectVectorNear(particles[0].position, Vector3f(0, -2.5f, 0));
}

TEST_F(ParticleAnimatorTest, AutodestructTakesTheGameObjectInTheFrameItsLastParticleDied)
{
    FrameDriver driver;
    EllipsoidParticleEmitter& emitter =
        NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter", "ParticleAnimator"});
    emitter.minEnergy = emitter.maxEnergy = 1.0f;
    Sibling<ParticleAnimator>(emitter).SetAutodestruct(true);
    // An ID instead of a pointer, because the object is expected to disappear during the loop.
    const int32_t gameObjectID = emitter.GetGameObject().GetInstanceID();
    // This first update comes before the counted frames, yet already takes a quarter second off
    // the new particles.
    ParticleEmitter::UpdateAllEmitters(0.25f);
    ASSERT_GT(emitter.GetParticleCount(), 0);
    emitter.SetEmitFlag(false);
    int frames = 0;
    // The limit of ten ends the loop even if the object is not destroyed.
    while (PPtr<Kolvi::GameObject>(gameObjectID) && frames < 10)
    {
        // Taken before the update: the frame in which the last particle dies still began with one,
        // and the object must survive it.
        const bool hadParticles = emitter.GetParticleCount() > 0;
        ParticleEmitter::UpdateAllEmitters(0.25f);
        // Carries out the delayed destruction that the update may have queued.
        driver.RunFrame(0.25);
        ++frames;
        if (hadParticles)
        {
            EXPECT_TRUE(PPtr<Kolvi::GameObject>(gameObjectID)) << "had particles at the start of frame " << frames;
        }
    }
    EXPECT_FALSE(PPtr<Kolvi::GameObject>(gameObjectID)) << "destroyed once empty";
    // From 1.251, the update before the loop and four frames leave 0.001, and the fifth frame goes
    // below zero.
    EXPECT_EQ(frames, 6) << "1.251 s of life: the particles died in the fifth frame, the first empty one queued it";
}

TEST_F(ParticleAnimatorTest, AutodestructOfAnEmitterThatNeverEmittedDoesNothing)
{
    FrameDriver driver;
    EllipsoidParticleEmitter& emitter =
        NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter", "ParticleAnimator"});
    // Switched off before the first update, so the request is never armed and the info never
    // reports an emission; both ways to destruction stay closed.
    emitter.SetEmitFlag(false);
    Sibling<ParticleAnimator>(emitter).SetAutodestruct(true);
    const int32_t gameObjectID = emitter.GetGameObject().GetInstanceID();
    for (int frame = 0; frame < 3; ++frame)
    {
        ParticleEmitter::UpdateAllEmitters(0.05f);
        driver.RunFrame(0.05);
    }
    EXPECT_TRUE(PPtr<Kolvi::GameObject>(gameObjectID));
}

TEST_F(ParticleAnimatorTest, TwoSceneLoadsGiveTheSameRandomForces)
{
    auto run = [this] {
        // Stands in for a scene load: the registered callbacks put the generators back to their
        // seeds, so both runs draw the same numbers.
        GlobalCallbacks::Get().resetAfterSceneLoad.Invoke();
        EllipsoidParticleEmitter& emitter =
            NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter", "ParticleAnimator"});
        Sibling<ParticleAnimator>(emitter).rndForce = Vector3f(4, 4, 4);
        for (int frame = 0; frame < 5; ++frame)
            ParticleEmitter::UpdateAllEmitters(0.05f);
        std::vector<Vector3f> velocities;
        for (const LegacyParticle& p : emitter.GetParticles())
            velocities.push_back(p.velocity);
        // Removes the emitter before the next run; left alive, it would be updated too and use up
        // draws from the shared generators.
        DestroyObjectChecked(&emitter.GetGameObject());
        return velocities;
    };
    const std::vector<Vector3f> first = run();
    const std::vector<Vector3f> second = run();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // Guards against the runs being equal merely because no random force was applied.
    EXPECT_NE(first[0], first[1]) << "the forces are random";
}
