// The Emission module's count per step: the rate with its carried fraction, bursts in their time
// ranges and across a wrapped cycle, ranged burst counts, distance mode, and the stored form with
// its consistency check.
#include "Runtime/Particles/Modules/EmissionModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Runtime/Particles/MinMaxTransfers.h"
#include "Runtime/Particles/ParticlePlaybackState.h"
#include "Runtime/Particles/StoredValueTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"

namespace
{
// Writing the scalar directly leaves the optimized form stale, hence the rebuild.
EmissionModule WithRate(float rate)
{
    EmissionModule module;
    module.rate.scalar = rate;
    module.rate.RebuildOptimized();
    return module;
}

// Appends to the slot that m_BurstCount points at, so a module takes at most four calls. Equal
// lowest and bound make a burst of fixed size.
void AddBurst(EmissionModule& module, float time, uint16_t lowest, uint16_t bound)
{
    module.burstTimes[module.m_BurstCount] = time;
    module.burstMinCounts[module.m_BurstCount] = lowest;
    module.burstMaxCounts[module.m_BurstCount] = bound;
    ++module.m_BurstCount;
}

// The particles of one step of the module's own generator, emitter at rest.
int32_t Count(EmissionModule& module, EmissionAccumulator& accumulator, float t0, float t1, float cycle,
              const Vector3f& velocity = Vector3f(0.0f, 0.0f, 0.0f))
{
    int32_t rateCount = 0;
    // For a wrapped step |t1 - t0| is not the step's length: 1.99 to 0.01 in a cycle of 2 gives
    // 1.98 instead of 0.02. That does not matter in time mode, which never reads dt; a wrapped
    // step in distance mode would need its own call.
    return EmissionModule::ComputeEmissionCount(accumulator, module.random, module, velocity, t0, t1,
                                                std::fabs(t1 - t0), cycle, rateCount);
}

// The stored form of version 1: no maximum counts.
struct EmissionVersion1
{
    static const char* GetTypeString() { return "EmissionModule"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Version 1 sends EmissionModule::Transfer down its old-record branch. The fields below
        // keep that function's order, with the cntmax group left out.
        transfer.SetVersion(1);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(rate, "rate");
        static const char* const kNames[] = {"cnt0", "cnt1", "cnt2", "cnt3"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(counts[i], kNames[i]);
        static const char* const kTimes[] = {"time0", "time1", "time2", "time3"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(times[i], kTimes[i]);
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Align();
    }
    bool enabled = true;
    int32_t type = 0;
    MinMaxCurve rate;
    // These values differ from the module's defaults (30 per burst, times 0, no bursts in use), so
    // a field that was not read would show up.
    uint16_t counts[4] = {10, 10, 10, 10};
    float times[4] = {0.0f, 0.5f, 1.0f, 1.5f};
    uint8_t burstCount = 4;
};

} // namespace

TEST(EmissionModule, RateCarriesItsFractionFromStepToStep)
{
    EmissionModule module = WithRate(10.0f);
    EmissionAccumulator accumulator;
    int32_t total = 0, busySteps = 0;
    float t = 0.0f;
    for (int step = 0; step < 60; ++step)
    {
        // Each step adds 10 / 60 = 1/6 of a particle, so about every sixth step emits one.
        const int32_t n = Count(module, accumulator, t, t + 1.0f / 60.0f, 5.0f);
        EXPECT_LE(n, 1);
        busySteps += n > 0;
        total += n;
        t += 1.0f / 60.0f;
    }
    // Rounding over 60 additions can leave the tenth particle just short of whole, as 9 with a
    // fraction near 1. The sum of both is therefore checked closely, and the whole count alone
    // only as 9 or 10.
    EXPECT_NEAR(float(total) + accumulator.fraction, 10.0f, 1e-4f);
    EXPECT_GE(total, 9);
    EXPECT_LE(total, 10);
    EXPECT_EQ(busySteps, total) << "most steps emit nothing";
    EXPECT_NEAR(accumulator.spacing, 6.0f, 1e-3f) << "1 / the step's 1/6 of a particle";
}

TEST(EmissionModule, BurstsFireInTheStepsThatCoverTheirTime)
{
    struct Case
    {
        float t0, t1;
        int32_t expected;
    };
    // The burst sits at 0.5: inside a step, on its start, on its end and outside it. Only the
    // first two fire, because the start belongs to the step and the end does not.
    const Case cases[] = {{0.49f, 0.51f, 5}, {0.5f, 0.52f, 5}, {0.48f, 0.5f, 0}, {0.6f, 0.7f, 0}};
    for (const Case& c : cases)
    {
        // The rate of 0 leaves the burst as the only source of particles.
        EmissionModule module = WithRate(0.0f);
        AddBurst(module, 0.5f, 5, 5);
        EmissionAccumulator accumulator;
        EXPECT_EQ(Count(module, accumulator, c.t0, c.t1, 1.0f), c.expected) << c.t0 << " to " << c.t1;
    }
}

TEST(EmissionModule, ARangedBurstStaysBelowItsMaximum)
{
    EmissionModule module = WithRate(0.0f);
    AddBurst(module, 0.0f, 2, 5);
    // A fixed seed makes the 300 draws repeatable.
    module.random.SetSeed(3);
    std::set<int32_t> seen;
    for (int i = 0; i < 300; ++i)
    {
        EmissionAccumulator accumulator;
        seen.insert(Count(module, accumulator, 0.0f, 0.1f, 1.0f));
    }
    // Comparing the whole set checks both sides: each of 2, 3 and 4 turns up, and the bound 5 does
    // not.
    EXPECT_EQ(seen, (std::set<int32_t>{2, 3, 4}));
}

TEST(EmissionModule, ABurstAtTheCycleStartFiresInTheWrappingStepAndTheFirstStep)
{
    EmissionModule module = WithRate(0.0f);
    AddBurst(module, 0.0f, 7, 7);
    AddBurst(module, 2.0f, 1, 1);
    EmissionAccumulator accumulator;
    EXPECT_EQ(Count(module, accumulator, 0.0f, 0.016f, 2.0f), 7) << "the very first step";
    EXPECT_EQ(Count(module, accumulator, 1.0f, 1.1f, 2.0f), 0);
    // The range from 0 to 0.01 holds the burst of 7. The range from 1.99 to just past 2 holds the
    // burst of 1, which is reached only through the tolerance at the cycle's end.
    EXPECT_EQ(Count(module, accumulator, 1.99f, 0.01f, 2.0f), 8) << "wrapped: 0 and the cycle's end both fire";
    EXPECT_EQ(Count(module, accumulator, 1.9f, 2.0f, 2.0f), 0) << "the end lies outside [t0, t1)";
}

// The step runs from 1.75 to 2 and from 0 to 0.25, half a second in all. At 100 per second that is
// 25 + 25 = 50 particles, with a spacing of 1 / 50 = 0.02.
TEST(EmissionModule, TheWrappedRateCountsBothEndsOfTheCycle)
{
    EmissionModule module = WithRate(100.0f);
    EmissionAccumulator accumulator;
    int32_t rateCount = 0;
    const int32_t total = EmissionModule::ComputeEmissionCount(accumulator, module.random, module, Vector3f::zero,
                                                               1.75f, 0.25f, 0.5f, 2.0f, rateCount);
    EXPECT_EQ(total, 50);
    EXPECT_EQ(rateCount, 50);
    EXPECT_FLOAT_EQ(accumulator.spacing, 0.02f);
}

TEST(EmissionModule, DistanceModeFollowsTheEmittersTravelOnly)
{
    EmissionModule module = WithRate(100.0f);
    module.m_Type = kEmissionTypeDistance;
    // This burst lies in the range of both calls below, so counting it would give 30 and 130
    // instead of 0 and 100.
    AddBurst(module, 0.0f, 30, 30);
    EmissionAccumulator accumulator;
    EXPECT_EQ(Count(module, accumulator, 0.0f, 0.5f, 1.0f), 0) << "at rest: nothing, not even the burst";
    // 2 units per second for half a second: one unit, 100 particles.
    int32_t rateCount = 0;
    EXPECT_EQ(EmissionModule::ComputeEmissionCount(accumulator, module.random, module, Vector3f(0.0f, 2.0f, 0.0f),
                                                   0.0f, 0.5f, 0.5f, 1.0f, rateCount),
              100);
}

// Makes one time-mode call with a constant rate and no bursts, then compares the module's
// generator with a twin of the same seed advanced by one draw. Their next values agree only if the
// call drew as often as the twin, even though a constant rate has no use for a random value.
TEST(EmissionModule, EveryCallDrawsOnceForTheRateWhateverItsMode)
{
    EmissionModule module = WithRate(1.0f);
    module.random.SetSeed(11);
    EmissionAccumulator accumulator;
    Count(module, accumulator, 0.0f, 0.1f, 1.0f);
    XorShiftRandom expected(11);
    expected.Get();
    EXPECT_EQ(module.random.Get(), expected.Get());
}

// Writes the old layout together with its own type tree, then reads it through that tree into the
// current module. The maxima must come out as 10, copied from the minima, and not as their default
// of 30.
TEST(EmissionModule, VersionOneCountsBecomeTheMaxima)
{
    StoredValueHolder<EmissionVersion1> stored;
    const TypeTree tree = StoredTypeTree(stored);
    const std::vector<uint8_t> bytes = WriteRootToBytes(stored);
    StoredValueHolder<EmissionModule> read;
    ReadRootCheckedFromBytes(read, tree, bytes);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(read.value.burstMinCounts[i], 10);
        EXPECT_EQ(read.value.burstMaxCounts[i], 10);
    }
    EXPECT_EQ(read.value.burstTimes[1], 0.5f);
    EXPECT_EQ(read.value.m_BurstCount, 4);
}

TEST(EmissionModule, StoredFormClampsWhatItReads)
{
    StoredValueHolder<EmissionModule> source;
    // The source is never checked for consistency, so the bad time, counts and rate go into the
    // bytes as they are.
    AddBurst(source.value, -1.0f, 20, 5);
    source.value.rate.scalar = -4.0f;
    const TypeTree tree = StoredTypeTree(source);
    const TypeTreeCursor node = tree.Root().FindChildByPath("value");
    EXPECT_EQ(node.GetNode().m_Version, 2);
    EXPECT_FALSE(node.FindChildByPath("cntmax3").IsNull());
    EXPECT_FALSE(node.FindChildByPath("m_BurstCount").IsNull());

    StoredValueHolder<EmissionModule> read;
    ReadRootCheckedFromBytes(read, tree, WriteRootToBytes(source));
    // Reading alone leaves times, maxima and the rate's scalar as stored; this call brings them
    // into range.
    read.value.CheckConsistency();
    EXPECT_EQ(read.value.burstTimes[0], 0.0f) << "a time before the cycle";
    EXPECT_EQ(read.value.burstMaxCounts[0], 20) << "a maximum below the minimum";
    EXPECT_EQ(read.value.rate.scalar, 0.0f);

    // Nine slots stored: the module has four.
    source.value.m_BurstCount = 9;
    // No consistency check follows this read: the burst count is limited inside Transfer itself,
    // since it bounds the loops over the four slots.
    ReadRootFromBytes<ReadTransfer>(read, WriteRootToBytes(source));
    EXPECT_EQ(read.value.m_BurstCount, 4);
}
