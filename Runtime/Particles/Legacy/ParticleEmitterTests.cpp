// The legacy emitter base: how many particles a frame emits, the capacity it reserves, one-shot
// bursts, the frames too short to update, the emit switch and the stored form's upgrade.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Particles/Legacy/LegacyParticleTestSupport.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"

namespace
{
constexpr float kSixtieth = 1.0f / 60.0f;

using ParticleEmitterTest = LegacyParticleTest;

// The oldest stored form: forty times the share of the emitter's velocity.
struct StoredEmitterVersion1
{
    static constexpr const char* kClassName = "EllipsoidParticleEmitter";
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Being below version 2, this makes the emitter's reading take the conversion path.
        transfer.SetVersion(1);
        transfer.Transfer(minSize, "minSize");
        transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    }
    float minSize = 0.5f;
    // Forty times the default share of 0.05.
    float emitterVelocityScale = 2.0f;
};
} // namespace

// Each frame adds 50 / 60 = 0.833 of a particle to the accumulator, which therefore yields one or
// none, and never two.
TEST_F(ParticleEmitterTest, ARateOfFiftyEmitsOneOrNoneAFrameAndFiftyASecondIntoTheRateTimesLife)
{
    EllipsoidParticleEmitter& emitter = NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter"});
    ASSERT_TRUE(emitter.IsInEmitterList());
    int previous = 0;
    for (int frame = 0; frame < 60; ++frame)
    {
        ParticleEmitter::UpdateAllEmitters(kSixtieth);
        const int emitted = emitter.GetParticleCount() - previous;
        EXPECT_TRUE(emitted == 0 || emitted == 1) << "frame " << frame << ": " << emitted;
        previous = emitter.GetParticleCount();
    }
    // One either way is allowed because sixty rounded additions may end just below or just above a
    // whole number.
    EXPECT_NEAR(emitter.GetParticleCount(), 50, 1);
    EXPECT_EQ(emitter.GetParticles().capacity(), 150u) << "50 a second living 3 seconds";
    // Four more seconds ask for about 200 particles on top of the first 50, but only 100 places
    // are left.
    for (int frame = 0; frame < 60 * 4; ++frame)
        ParticleEmitter::UpdateAllEmitters(kSixtieth);
    EXPECT_EQ(emitter.GetParticleCount(), 150) << "without an animator nothing dies: full, then no more";
}

TEST_F(ParticleEmitterTest, AOneShotBurstsOnlyIntoAnEmptyArray)
{
    // The animator is needed here, as it is what spends the particles' energy and removes them.
    EllipsoidParticleEmitter& emitter =
        NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter", "ParticleAnimator"});
    emitter.m_OneShot = true;
    // The burst is rounded to the nearest whole: 20.4 + 0.5 is cut to 20.
    emitter.minEmission = emitter.maxEmission = 20.4f;
    // New particles get 0.1 + 0.05 + 0.001 = 0.151 s. The four updates leave 0.101, 0.051, 0.001
    // and then nothing.
    emitter.minEnergy = emitter.maxEnergy = 0.1f;
    ParticleEmitter::UpdateAllEmitters(0.05f);
    EXPECT_EQ(emitter.GetParticleCount(), 20);
    ParticleEmitter::UpdateAllEmitters(0.05f);
    ParticleEmitter::UpdateAllEmitters(0.05f);
    EXPECT_EQ(emitter.GetParticleCount(), 20) << "none while any lives";
    // The array still holds particles when this update decides on emission, so it does not burst;
    // the animator empties it afterwards, and the next update bursts again.
    ParticleEmitter::UpdateAllEmitters(0.05f);
    EXPECT_EQ(emitter.GetParticleCount(), 0) << "0.151 s of life are spent";
    ParticleEmitter::UpdateAllEmitters(0.05f);
    EXPECT_EQ(emitter.GetParticleCount(), 20);
}

TEST_F(ParticleEmitterTest, TheCapacityIsTheRateTimesTheLifeRoundedUpAndTheCountStopsAtTheLimit)
{
    struct Case
    {
        float rate, life;
        size_t capacity;
        // In one second: the rate, never above the capacity nor the limit.
        int emitted;
    };
    // 50 * 3 = 150 is exact, and 10 * 0.25 = 2.5 is rounded up to 3, which also cuts the rate to
    // 3. 20000 passes the limit, so one place more than the limit is reserved, yet EmitParticles
    // stops at 16250. 1e30 * 1e30 overflows to infinity and must take the same path.
    for (const Case& c : {Case{50.0f, 3.0f, 150u, 50}, Case{10.0f, 0.25f, 3u, 3}, Case{20000.0f, 1.0f, 16251u, 16250},
                          Case{1e30f, 1e30f, 16251u, 16250}})
    {
        EllipsoidParticleEmitter& emitter =
            NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter"});
        emitter.minEmission = emitter.maxEmission = c.rate;
        emitter.minEnergy = emitter.maxEnergy = c.life;
        // Called directly with a whole second, so the count equals the rate after its cap, with no
        // fraction to carry.
        emitter.EmitForFrame(1.0f);
        EXPECT_EQ(emitter.GetParticles().capacity(), c.capacity) << c.rate << " x " << c.life;
        EXPECT_EQ(emitter.GetParticleCount(), c.emitted);
        DestroyObjectChecked(&emitter.GetGameObject());
    }
}

TEST_F(ParticleEmitterTest, AFrameShorterThanATenThousandthUpdatesNothing)
{
    EllipsoidParticleEmitter& emitter =
        NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter", "ParticleAnimator"});
    // The reserved capacity would cut this rate to 16251, and 16251 * 0.00005 is about 0.81. A
    // visited emitter would thus still show no particle, but its accumulator would no longer be 0,
    // which is why that is checked too.
    emitter.minEmission = emitter.maxEmission = 1e6f;
    ParticleEmitter::UpdateAllEmitters(0.00005f);
    EXPECT_EQ(emitter.GetParticleCount(), 0);
    EXPECT_EQ(emitter.GetEmissionAccumulator(), 0.0f);
    EXPECT_FALSE(emitter.GetInfo().emittedSinceActivation) << "the emitter was not visited";
}

TEST_F(ParticleEmitterTest, BadRatesEmitNothingAndLeaveTheFollowingFramesSound)
{
    for (float rate : {std::nanf(""), -5.0f, -INFINITY})
    {
        EllipsoidParticleEmitter& emitter =
            NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter"});
        // Only the upper bound is bad; the lower one keeps its default of 50. The capacity comes
        // from the upper bound and is 0 for each of these rates, so there is no room for a
        // particle.
        emitter.maxEmission = rate;
        ParticleEmitter::UpdateAllEmitters(0.1f);
        EXPECT_EQ(emitter.GetParticleCount(), 0) << rate;
        // 10 a second for 0.1 s is just one particle, so it appears only if the bad frame left
        // nothing harmful in the accumulator.
        emitter.minEmission = emitter.maxEmission = 10.0f;
        ParticleEmitter::UpdateAllEmitters(0.1f);
        EXPECT_EQ(emitter.GetParticleCount(), 1) << "after " << rate;
        DestroyObjectChecked(&emitter.GetGameObject());
    }
}

TEST_F(ParticleEmitterTest, SwitchingOnAnEmittingEmitterResetsNothingAndSwitchingOffKeepsTheParticles)
{
    EllipsoidParticleEmitter& emitter = NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter"});
    ParticleEmitter::UpdateAllEmitters(0.1f);
    // Moving between two updates sets the two origins 3 units apart, so a snap would be visible as
    // both becoming equal.
    TransformOf(emitter).SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    ParticleEmitter::UpdateAllEmitters(0.1f);
    const Vector3f previous = emitter.GetPreviousOrigin();
    const Vector3f current = emitter.GetCurrentOrigin();
    ASSERT_NE(previous, current);
    // The switch is already on, so this must return before it touches the origins.
    emitter.SetEmitFlag(true);
    EXPECT_EQ(emitter.GetPreviousOrigin(), previous);
    EXPECT_EQ(emitter.GetCurrentOrigin(), current);

    const int count = emitter.GetParticleCount();
    emitter.SetEmitFlag(false);
    // The emitter is still updated while switched off, which is how emittingNow becomes false.
    // With no animator the particle count cannot fall for another reason.
    ParticleEmitter::UpdateAllEmitters(0.1f);
    EXPECT_EQ(emitter.GetParticleCount(), count);
    EXPECT_FALSE(emitter.GetInfo().emittingNow);
    EXPECT_TRUE(emitter.GetInfo().emittedSinceActivation);
}

TEST_F(ParticleEmitterTest, ADeactivatedEmitterLeavesTheListAndForgetsItEmitted)
{
    EllipsoidParticleEmitter& emitter = NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter"});
    ParticleEmitter::UpdateAllEmitters(0.1f);
    ASSERT_TRUE(emitter.GetInfo().emittedSinceActivation);
    // Deactivating the game object reaches the emitter's Deactivate, which unlinks it and clears
    // the flag.
    emitter.GetGameObject().SetActive(false);
    EXPECT_FALSE(emitter.IsInEmitterList());
    EXPECT_FALSE(emitter.GetInfo().emittedSinceActivation);
    // The one update of 0.1 s at the default 50 a second made 5.
    EXPECT_EQ(emitter.GetParticleCount(), 5) << "its particles stay";
    emitter.GetGameObject().SetActive(true);
    EXPECT_TRUE(emitter.IsInEmitterList());
}

TEST_F(ParticleEmitterTest, ALocalSpaceEmitterKeepsItsOriginAtZero)
{
    EllipsoidParticleEmitter& emitter = NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter"});
    emitter.useWorldSpace = false;
    // Without an extent to spread over, a position other than zero could come only from the
    // emitter's own place.
    emitter.m_Ellipsoid = Vector3f::zero;
    // Makes a leak of the motion plain: 45 units in 0.1 s at a share of 10 would add a velocity of
    // 4500.
    emitter.emitterVelocityScale = 10.0f;
    TransformOf(emitter).SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    ParticleEmitter::UpdateAllEmitters(0.1f);
    TransformOf(emitter).SetPosition(Vector3f(50.0f, 0.0f, 0.0f));
    ParticleEmitter::UpdateAllEmitters(0.1f);
    EXPECT_EQ(emitter.GetCurrentOrigin(), Vector3f::zero);
    for (const LegacyParticle& p : emitter.GetParticles())
    {
        EXPECT_EQ(p.position, Vector3f::zero);
        EXPECT_EQ(p.velocity, Vector3f::zero) << "the emitter's motion gives nothing";
    }
}

TEST_F(ParticleEmitterTest, TheFirstStoredFormHeldFortyTimesTheVelocityShare)
{
    EllipsoidParticleEmitter& emitter = NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter"});
    StoredEmitterVersion1 stored;
    const TypeTree tree = StoredTypeTree(stored);
    // The tree describes the old layout, so fields are found by name and the version is known to
    // be 1: 2.0 / 40 = 0.05.
    ReadObjectBytes<CheckedReadTransfer>(emitter, WriteRootToBytes(stored), 0, nullptr, &tree);
    EXPECT_FLOAT_EQ(emitter.emitterVelocityScale, 0.05f);
    EXPECT_EQ(emitter.minSize, 0.5f);
    EXPECT_EQ(emitter.maxEnergy, 3.0f) << "a field the record lacks keeps its default";

    EllipsoidParticleEmitter& current = NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter"});
    // The same number as in the old record, but written as version 2, so it must come back
    // undivided.
    current.emitterVelocityScale = 2.0f;
    current.m_Ellipsoid = Vector3f(1.0f, 2.0f, 3.0f);
    EllipsoidParticleEmitter& copy = NewEffect<EllipsoidParticleEmitter>({"Transform", "EllipsoidParticleEmitter"});
    const TypeTree currentTree = TreeOf(current);
    EXPECT_EQ(currentTree.Root().GetNode().m_Version, 2);
    ReadObjectBytes<CheckedReadTransfer>(copy, WriteObjectBytes(current), 0, nullptr, &currentTree);
    EXPECT_EQ(copy.emitterVelocityScale, 2.0f);
    EXPECT_EQ(copy.m_Ellipsoid, Vector3f(1.0f, 2.0f, 3.0f));
}

TEST_F(ParticleEmitterTest, TheLegacyHookIsInstalledAndASceneLoadPutsEveryGeneratorBackToItsSeed)
{
    EXPECT_EQ(GetPlayerLoopHooks().LegacyParticlesUpdate, &UpdateLegacyParticles);
    const std::pair<LegacyGenerator, uint32_t> generators[] = {{LegacyGenerator::kEmission, 5},
                                                               {LegacyGenerator::kEllipsoid, 3},
                                                               {LegacyGenerator::kMesh, 4},
                                                               {LegacyGenerator::kAnimation, 2}};
    // Moves each generator off its seed; otherwise the comparison below would hold even without a
    // re-seeding.
    for (const auto& [generator, seed] : generators)
        for (int draw = 0; draw < 3; ++draw)
            GetLegacyParticleRandom(generator).Get();
    // This also runs UpdateLegacyParticles, which is registered after the emission re-seeding. The
    // test creates no emitter of its own that could draw from the generators in that extra frame.
    GlobalCallbacks::Get().resetAfterSceneLoad.Invoke();
    for (const auto& [generator, seed] : generators)
    {
        // A new generator with the same seed gives the expected first draw, so no fixed random
        // value has to be written down.
        Rand fresh(seed);
        EXPECT_EQ(GetLegacyParticleRandom(generator).Get(), fresh.Get()) << seed;
    }
}
