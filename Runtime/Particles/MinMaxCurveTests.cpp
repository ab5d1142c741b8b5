/*
 * Checks the particle curves by comparing the polynomial path with keyframe evaluation, and checks
 * ranges against values worked out by hand or by dense sampling. Most cases come from a helper
 * that fills the fields and then rebuilds, which is the order the curve needs. The last test
 * covers the random draws that supply the r of an evaluation, down to the bits they use.
 */
#include "Runtime/Particles/MinMaxCurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Runtime/Particles/CurveTestSupport.h"
#include "Runtime/Particles/ParticleRandom.h"

namespace
{
using namespace curvetest;

MinMaxCurve CurveInMode(int16_t mode, float scalar, const std::vector<Keyframe>& maxKeys,
                        const std::vector<Keyframe>& minKeys)
{
    MinMaxCurve curve;
    curve.minMaxState = mode;
    curve.scalar = scalar;
    SetKeys(curve.maxCurve, maxKeys);
    SetKeys(curve.minCurve, minKeys);
    // Has to come last: writing the fields leaves the polynomials and the optimized flag as they
    // were.
    curve.RebuildOptimized();
    return curve;
}
} // namespace

TEST(MinMaxCurve, ANewCurveIsOneEverywhereAndFollowsItsScalar)
{
    MinMaxCurve curve;
    EXPECT_EQ(curve.minMaxState, kMinMaxScalar);
    ASSERT_EQ(curve.maxCurve.GetKeyCount(), 2);
    EXPECT_EQ(curve.minCurve.GetKey(1).value, 0.0f);
    EXPECT_EQ(curve.maxCurve.GetPreInfinity(), kCurveWrapClamp);
    // No rebuild has run yet, so the curve mode reads the keys here; after the rebuild below it
    // reads the polynomial.
    for (int16_t mode : {kMinMaxScalar, kMinMaxCurve})
    {
        curve.minMaxState = mode;
        for (float t : {0.0f, 0.5f, 1.0f})
            for (float r : {0.0f, 0.7f, 1.0f})
                EXPECT_EQ(curve.Evaluate(t, r), 1.0f) << mode;
    }
    curve.scalar = 5.0f;
    // The scalar is multiplied into the polynomials, so without this call they would not carry the
    // new value of 5.
    EXPECT_TRUE(curve.RebuildOptimized());
    for (int16_t mode : {kMinMaxScalar, kMinMaxCurve})
    {
        curve.minMaxState = mode;
        EXPECT_EQ(curve.Evaluate(0.3f, 0.2f), 5.0f) << mode;
    }
}

TEST(MinMaxCurve, TwoScalarsLerpBetweenTheFirstKeys)
{
    // The first keys times 0.5 give the ends 1 and 2, so r = 0.5 gives 1.5. The later keys, 100
    // and -50, and the time must have no effect.
    MinMaxCurve curve = CurveInMode(kMinMaxTwoScalars, 0.5f, {Key(0.0f, 4.0f), Key(0.5f, 100.0f)},
                                    {Key(0.0f, 2.0f), Key(1.0f, -50.0f)});
    EXPECT_EQ(curve.Evaluate(0.9f, 0.0f), 1.0f);
    EXPECT_EQ(curve.Evaluate(0.9f, 0.5f), 1.5f);
    EXPECT_EQ(curve.Evaluate(0.1f, 1.0f), 2.0f);

    // Curves stored without keys give 0.
    MinMaxCurve empty = CurveInMode(kMinMaxTwoScalars, 3.0f, {}, {});
    EXPECT_EQ(empty.Evaluate(0.5f, 0.5f), 0.0f);
}

TEST(MinMaxCurve, OptimizedAndKeyframeEvaluationAgree)
{
    // Three keys make two segments, the most the optimized form can hold.
    const std::vector<Keyframe> maxKeys = {Key(0.0f, 1.0f, 0.0f, 2.0f), Key(0.3f, 3.0f), Key(1.0f, 0.5f, -1.0f, 0.0f)};
    const std::vector<Keyframe> minKeys = {Key(0.0f, -1.0f), Key(1.0f, 1.0f, 2.0f, 0.0f)};
    for (int16_t mode : {kMinMaxCurve, kMinMaxTwoCurves})
    {
        MinMaxCurve optimized = CurveInMode(mode, 1.5f, maxKeys, minKeys);
        ASSERT_TRUE(optimized.IsOptimized());
        for (int i = 0; i <= 100; ++i)
        {
            const float t = float(i) / 100.0f;
            // 101 is prime, so i * 37 mod 101 takes each value from 0 to 100 once: r covers [0, 1]
            // without rising along with t. For i = 3 it is 111 mod 101 = 10, so r = 0.1.
            const float r = float((i * 37) % 101) / 100.0f;
            AnimationCurve maxCurve = optimized.maxCurve, minCurve = optimized.minCurve;
            const float upper = maxCurve.Evaluate(t) * 1.5f;
            const float expected = mode == kMinMaxCurve ? upper : MinMaxCurve::Lerp(minCurve.Evaluate(t) * 1.5f, upper, r);
            EXPECT_NEAR(optimized.Evaluate(t, r), expected, 1e-5f) << mode << " at " << t;
        }
    }
}

TEST(MinMaxCurve, CurvesThatDoNotFitAreEvaluatedThroughTheirKeys)
{
    // Four keys make three segments, one too many; the other curve fails because its first key is
    // at 0.2 and not at 0.
    const std::vector<Keyframe> fourKeys = {Key(0.0f, 0.0f), Key(0.25f, 1.0f), Key(0.5f, 0.0f), Key(1.0f, 2.0f)};
    const std::vector<Keyframe> late = {Key(0.2f, 1.0f), Key(1.0f, 3.0f)};
    MinMaxCurve four = CurveInMode(kMinMaxCurve, 2.0f, fourKeys, {});
    EXPECT_FALSE(four.IsOptimized());
    // The key's value 1 times the scalar 2.
    EXPECT_FLOAT_EQ(four.Evaluate(0.25f, 0.0f), 2.0f);
    MinMaxCurve lateMin = CurveInMode(kMinMaxTwoCurves, 1.0f, {Key(0.0f, 1.0f), Key(1.0f, 1.0f)}, late);
    EXPECT_FALSE(lateMin.IsOptimized());
    // Time 0.1 lies before the min curve's first key, so its value 1 is held; both ends are 1 and
    // r does not matter.
    EXPECT_FLOAT_EQ(lateMin.Evaluate(0.1f, 0.5f), 1.0f);
    // r = 0 selects the min curve alone, which ends at 3.
    EXPECT_FLOAT_EQ(lateMin.Evaluate(1.0f, 0.0f), 3.0f);
    // The min curve counts only in the modes that use it.
    MinMaxCurve ignored = CurveInMode(kMinMaxCurve, 1.0f, {Key(0.0f, 1.0f), Key(1.0f, 1.0f)}, late);
    EXPECT_TRUE(ignored.IsOptimized());
}

TEST(MinMaxCurve, AModeOutsideTheKnownOnesBehavesAsScalar)
{
    MinMaxCurve curve = CurveInMode(9, 4.0f, {Key(0.0f, 2.0f), Key(1.0f, 3.0f)}, {Key(0.0f, -7.0f), Key(1.0f, -7.0f)});
    EXPECT_EQ(curve.Evaluate(0.5f, 0.5f), 4.0f);
    const ValueRange range = curve.GetRange();
    // The max curve runs from 2 to 3 and the scalar is 4, hence 8 and 12. A search of the min
    // curve would have brought in -28.
    EXPECT_EQ(range.minimum, 8.0f) << "the min curve is not searched";
    EXPECT_EQ(range.maximum, 12.0f);
}

TEST(MinMaxCurve, RangesSearchTheWholeCurves)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        MinMaxCurve curve;
        float minimum, maximum;
    };
    MinMaxCurve scalar3;
    // The default max curve is 1 throughout, so the range is the scalar itself.
    scalar3.scalar = 3.0f;
    scalar3.RebuildOptimized();
    // In the two-curve case the results are 2 * 1.5 = 3 and -0.5 * 1.5 = -0.75. Without keys the
    // range keeps its inverted start, which a positive scalar leaves infinite.
    const Case cases[] = {
        {"scalar 3", scalar3, 3.0f, 3.0f},
        {"ease in and out", CurveInMode(kMinMaxCurve, 1.0f, {Key(0.0f, 0.0f), Key(1.0f, 1.0f)}, {}), 0.0f, 1.0f},
        {"one key, negative scalar", CurveInMode(kMinMaxCurve, -1.0f, {Key(0.3f, 2.0f)}, {}), -2.0f, -2.0f},
        {"no keys", CurveInMode(kMinMaxCurve, 2.0f, {}, {}), kInfinity, -kInfinity},
        // Peaks of 2 and -0.5 inside the segments.
        {"two curves", CurveInMode(kMinMaxTwoCurves, 1.5f, {Key(0.0f, 0.0f, 0.0f, 8.0f), Key(0.5f, 2.0f), Key(1.0f, 0.0f)},
                                   {Key(0.0f, 0.0f), Key(0.5f, -0.5f), Key(1.0f, 0.0f)}),
         -0.75f, 3.0f},
    };
    for (const Case& c : cases)
    {
        const ValueRange range = c.curve.GetRange();
        EXPECT_FLOAT_EQ(range.minimum, c.minimum) << c.name;
        EXPECT_FLOAT_EQ(range.maximum, c.maximum) << c.name;
    }

    // The rising segment overshoots its end key: the interior extremum widens the range.
    const MinMaxCurve overshoot = CurveInMode(kMinMaxCurve, 1.0f, {Key(0.0f, 0.0f, 0.0f, 8.0f), Key(1.0f, 1.0f)}, {});
    // Sampling gives a peak that owes nothing to the root finding. The true one is about 1.51 at t
    // = 4/9, and samples 0.001 apart miss it by far less than the tolerance.
    AnimationCurve keys = overshoot.maxCurve;
    float peak = 0.0f;
    for (int i = 0; i <= 1000; ++i)
        peak = std::max(peak, keys.Evaluate(float(i) / 1000.0f));
    EXPECT_GT(peak, 1.0f);
    EXPECT_NEAR(overshoot.GetRange().maximum, peak, 1e-4f);
}

TEST(MinMaxCurve, IntegratedRangesAgreeOptimizedOrNot)
{
    const std::vector<Keyframe> maxKeys = {Key(0.0f, 1.0f), Key(0.4f, -2.0f), Key(1.0f, 1.0f)};
    const std::vector<Keyframe> minKeys = {Key(0.0f, -1.0f), Key(1.0f, 0.5f)};
    MinMaxCurve optimized = CurveInMode(kMinMaxTwoCurves, 2.0f, maxKeys, minKeys);
    ASSERT_TRUE(optimized.IsOptimized());
    ASSERT_TRUE(optimized.IsMultiSegmentCompatible());
    // The same curves through the multi-segment path: a fourth key on the max curve where it
    // already is, so the two-segment form no longer fits.
    AnimationCurve split = optimized.maxCurve;
    Keyframe middle(0.7f, split.Evaluate(0.7f));
    const float h = 1e-3f;
    // A central difference gives the curve's own slope at 0.7; with that slope on both sides the
    // added key leaves the shape practically unchanged.
    middle.inSlope = middle.outSlope = (split.Evaluate(0.7f + h) - split.Evaluate(0.7f - h)) / (2.0f * h);
    MinMaxCurve keyframed = optimized;
    keyframed.maxCurve.AddKey(middle);
    // Clears the optimized flag. Without it the copy would still use the polynomials it was copied
    // with, and the comparison would test the fast path against itself.
    keyframed.RebuildOptimized();
    ASSERT_FALSE(keyframed.IsOptimized());
    const ValueRange fast = optimized.GetIntegratedRange();
    const ValueRange slow = keyframed.GetIntegratedRange();
    EXPECT_NEAR(fast.minimum, slow.minimum, 2e-2f);
    EXPECT_NEAR(fast.maximum, slow.maximum, 2e-2f);
    // The min curve starts at -1 * 2, so its integral drops below 0 at once; this rules out two
    // ranges that agree merely by being empty.
    EXPECT_LT(fast.minimum, 0.0f);
    const ValueRange fastTwice = optimized.GetDoubleIntegratedRange();
    const ValueRange slowTwice = keyframed.GetDoubleIntegratedRange();
    EXPECT_NEAR(fastTwice.minimum, slowTwice.minimum, 2e-2f);
    EXPECT_NEAR(fastTwice.maximum, slowTwice.maximum, 2e-2f);

    MinMaxCurve constant;
    constant.scalar = -1.0f;
    constant.RebuildOptimized();
    // The integral of -1 is -t, which runs from 0 down to -1; the second integral is -t^2 / 2,
    // which ends at -0.5.
    EXPECT_FLOAT_EQ(constant.GetIntegratedRange().minimum, -1.0f);
    EXPECT_FLOAT_EQ(constant.GetIntegratedRange().maximum, 0.0f);
    EXPECT_FLOAT_EQ(constant.GetDoubleIntegratedRange().minimum, -0.5f);
}

TEST(MinMaxCurve, MultiSegmentCompatibilityAsksTheMinCurveOnlyWhenUsed)
{
    MinMaxCurve curve;
    // A curve without keys cannot take the multi-segment form, so the answer depends on whether
    // the mode looks at it.
    curve.minCurve = AnimationCurve();
    curve.minMaxState = kMinMaxCurve;
    EXPECT_TRUE(curve.IsMultiSegmentCompatible());
    curve.minMaxState = kMinMaxTwoCurves;
    EXPECT_FALSE(curve.IsMultiSegmentCompatible()) << "a curve without keys";
}

TEST(ParticleRandom, DrawsFollowTheSeedAndTheLargestGivesExactlyOne)
{
    // The low 23 bits count: all set gives exactly 1 whatever the upper bits hold, and bit 23
    // alone gives 0.
    EXPECT_EQ(RandomValue01(0x7FFFFFu), 1.0f);
    EXPECT_EQ(RandomValue01(0xFF7FFFFFu), 1.0f);
    EXPECT_EQ(RandomValue01(0x00800000u), 0.0f);
    // The byte comes from bits 15 to 22: set alone they give 255, and with all the others set
    // instead the result is 0.
    EXPECT_EQ(RandomByte(0x007F8000u), 255);
    EXPECT_EQ(RandomByte(0xFF807FFFu), 0);

    // 10 + 0xFFFFFFF6 is 2^32, which wraps to 0. Each further state word is the previous one times
    // 1812433253 plus 1, hence 1 and 1812433254.
    XorShiftRandom random = ParticlePropertyRandom(10, 0xFFFFFFF6u);
    EXPECT_EQ(random.x, 0u) << "seed plus offset wraps";
    EXPECT_EQ(random.y, 1u);
    EXPECT_EQ(random.z, 1812433254u);
    // Seed 0 with offset 0 gives the same sum as above and so must give the same draws.
    XorShiftRandom again = ParticlePropertyRandom(0, 0);
    const uint32_t first = random.Get();
    EXPECT_EQ(first, again.Get());
    // x = 0, y = 1, z = 1812433254, w = z * 1812433253 + 1 (mod 2^32); one step gives
    // w ^ (w >> 19) ^ t ^ (t >> 8) with t = 0.
    const uint32_t w = 1812433254u * 1812433253u + 1u;
    EXPECT_EQ(first, w ^ (w >> 19));
}
