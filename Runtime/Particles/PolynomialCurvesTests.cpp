/*
 * Checks the two piecewise cubic forms and the cubic solver against independent references. The
 * curve tests build a polynomial from hand-made keys, copy it before integrating because
 * integration works in place, and compare the results with the curve itself or with a Simpson sum
 * over it. Second integrals are checked through their slope, which must equal the first integral.
 * The remaining cases pin the limits: which curves are accepted, what a refused build leaves
 * behind, and how the ends before 0.2 or after 0.8 are padded.
 */
#include "Runtime/Particles/PolynomialCurves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Particles/CurveTestSupport.h"

namespace
{
using namespace curvetest;

// Evenly spaced keys whose values cycle through -2, 0, 2, -1, 1 and whose slopes cycle through -1,
// 0, 1, so that neighbouring segments differ and a mixed-up segment shows in the result.
AnimationCurve KeysFromTo(int count, float first, float last)
{
    std::vector<Keyframe> keys;
    for (int i = 0; i < count; ++i)
    {
        // The last key takes its time directly instead of through the division, so rounding cannot
        // leave it just short of 1 and call for a padding segment the case did not intend.
        const float time = i == count - 1 ? last : first + (last - first) * float(i) / float(count - 1);
        keys.push_back(Key(time, float((i * 7) % 5) - 2.0f, float(i % 3) - 1.0f, float(i % 3) - 1.0f));
    }
    return CurveOf(keys);
}

// The first integral of the curve from 0 to t by Simpson's rule.
float IntegrateCurve(AnimationCurve& curve, float t, float scale)
{
    // Simpson's rule needs an even number of steps. The weights run 1, 4, 2, 4, ..., 4, 1, and the
    // sum is kept in double so that 2000 additions do not eat into the 1e-4 tolerances. For t = 0
    // the step is 0 and so is the result.
    constexpr int kSteps = 2000;
    const float h = t / float(kSteps);
    double sum = curve.Evaluate(0.0f) + curve.Evaluate(t);
    for (int i = 1; i < kSteps; ++i)
        sum += (i % 2 == 1 ? 4.0 : 2.0) * curve.Evaluate(float(i) * h);
    return float(sum * h / 3.0) * scale;
}

// Puts the roots in ascending order, so the cases do not depend on the order the solver finds them
// in. A count of 0 gives an empty list.
std::vector<float> Sorted(const float* roots, int32_t count)
{
    std::vector<float> sorted(roots, roots + count);
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// One curve for each accepted shape: two keys, three keys with the split at 0.4, and a single key
// that holds a constant.
const std::vector<std::vector<Keyframe>> kTwoSegmentCurves = {
    {Key(0.0f, 0.0f, 0.0f, 2.0f), Key(1.0f, 1.0f, -1.0f, 0.0f)},
    {Key(0.0f, 1.0f, 0.0f, -3.0f), Key(0.4f, -0.5f, 1.0f, 2.0f), Key(1.0f, 2.0f, 0.5f, 0.0f)},
    {Key(0.0f, 0.25f)},
};
} // namespace

TEST(TwoSegmentPolynomial, ThreeKeysSplitAtTheMiddleKeyAndTwoKeysAtOne)
{
    TwoSegmentPolynomial three;
    ASSERT_TRUE(three.Build(CurveOf({Key(0.0f, 0.0f), Key(0.4f, 1.0f), Key(1.0f, 0.0f)}), 1.0f));
    EXPECT_EQ(three.split, 0.4f);

    TwoSegmentPolynomial two;
    ASSERT_TRUE(two.Build(CurveOf({Key(0.0f, 0.0f, 0.0f, 1.0f), Key(1.0f, 2.0f)}), 1.0f));
    EXPECT_EQ(two.split, 1.0f);
    // With the split at 1, no t in [0, 1] selects the second segment; it repeats the first.
    EXPECT_EQ(two.segments[0].a, two.segments[1].a);
    EXPECT_EQ(two.segments[0].b, two.segments[1].b);
    EXPECT_EQ(two.segments[0].c, two.segments[1].c);
    EXPECT_EQ(two.segments[0].d, two.segments[1].d);
}

TEST(TwoSegmentPolynomial, CompatibilityNeedsAtMostThreeKeysFromZeroToOne)
{
    struct Case
    {
        std::vector<Keyframe> keys;
        bool compatible;
    };
    // No key and a lone key at 0.5 pass because end times matter from two keys on. The four-key
    // curve fails on its count alone, and the last two fail at one end each, starting at 0.1 or
    // stopping at 0.9.
    const Case cases[] = {
        {{}, true},
        {{Key(0.5f, 2.0f)}, true},
        {{Key(0.0f, 0.0f), Key(1.0f, 1.0f)}, true},
        {{Key(0.0f, 0.0f), Key(0.3f, 1.0f), Key(0.6f, 1.0f), Key(1.0f, 1.0f)}, false},
        {{Key(0.1f, 0.0f), Key(1.0f, 1.0f)}, false},
        {{Key(0.0f, 0.0f), Key(0.9f, 1.0f)}, false},
    };
    for (const Case& c : cases)
    {
        const AnimationCurve curve = CurveOf(c.keys);
        EXPECT_EQ(TwoSegmentPolynomial::IsCompatible(curve), c.compatible) << c.keys.size() << " keys";
        TwoSegmentPolynomial polynomial;
        // A marker value that a build would overwrite, so a refused build that still wrote to the
        // first segment is noticed.
        polynomial.segments[0].d = 42.0f;
        EXPECT_EQ(polynomial.Build(curve, 1.0f), c.compatible);
        if (!c.compatible)
        {
            EXPECT_EQ(polynomial.segments[0].d, 42.0f) << "a refused build leaves the polynomial alone";
        }
    }
}

TEST(TwoSegmentPolynomial, AgreesWithTheCurveItWasBuiltFrom)
{
    for (const std::vector<Keyframe>& keys : kTwoSegmentCurves)
    {
        AnimationCurve curve = CurveOf(keys);
        for (float scale : {1.0f, -2.5f})
        {
            TwoSegmentPolynomial polynomial;
            ASSERT_TRUE(polynomial.Build(curve, scale));
            // Dividing by 999 makes the samples include both 0 and 1 exactly.
            for (int i = 0; i < 1000; ++i)
            {
                const float t = float(i) / 999.0f;
                EXPECT_NEAR(polynomial.Evaluate(t), curve.Evaluate(t) * scale, 1e-5f) << keys.size() << " keys at " << t;
            }
        }
    }
}

TEST(TwoSegmentPolynomial, ConstantIntegratesAndDoubleIntegrates)
{
    AnimationCurve curve;
    TwoSegmentPolynomial polynomial;
    // The constant 2 integrates to 2t, giving 0.5 at 0.25, and then to t squared, giving 0.25 at
    // 0.5.
    SetConstantCurve(curve, 2.0f, polynomial);
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(polynomial.Evaluate(0.3f), 2.0f);
    TwoSegmentPolynomial once = polynomial;
    once.Integrate();
    EXPECT_FLOAT_EQ(once.EvaluateIntegrated(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(once.EvaluateIntegrated(0.25f), 0.5f);
    // Starts from the polynomial as built, not from the integrated copy: DoubleIntegrate performs
    // both integrations itself.
    TwoSegmentPolynomial twice = polynomial;
    twice.DoubleIntegrate();
    EXPECT_FLOAT_EQ(twice.EvaluateDoubleIntegrated(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(twice.EvaluateDoubleIntegrated(0.5f), 0.25f);

    // The integral is -t, so its maximum is the 0 at the start. A range search that looked at the
    // end alone would miss it.
    SetConstantCurve(curve, -1.0f, polynomial);
    polynomial.Integrate();
    const ValueRange range = polynomial.FindIntegratedRange();
    EXPECT_FLOAT_EQ(range.minimum, -1.0f);
    EXPECT_FLOAT_EQ(range.maximum, 0.0f);
}

TEST(TwoSegmentPolynomial, IntegralsAndTheirRangesFollowTheCurve)
{
    // Up from 0 to 1 at 0.4, then down to -1: the integral peaks at the zero crossing.
    AnimationCurve curve = CurveOf({Key(0.0f, 0.0f, 0.0f, 2.0f), Key(0.4f, 1.0f), Key(1.0f, -1.0f)});
    TwoSegmentPolynomial polynomial;
    ASSERT_TRUE(polynomial.Build(curve, 1.0f));
    TwoSegmentPolynomial once = polynomial;
    once.Integrate();
    TwoSegmentPolynomial twice = polynomial;
    twice.DoubleIntegrate();
    // Both bounds start at 0 because the integral is 0 at t = 0.
    float peak = 0.0f, lowest = 0.0f;
    for (float t : {0.1f, 0.4f, 0.55f, 0.8f, 1.0f})
    {
        EXPECT_NEAR(once.EvaluateIntegrated(t), IntegrateCurve(curve, t, 1.0f), 1e-4f) << t;
    }
    // The reference range comes from 201 samples. Near a peak the integral is flat, so the error
    // from missing it by at most 0.0025 falls with the square of that distance and stays within
    // the tolerance.
    for (int i = 0; i <= 200; ++i)
    {
        const float value = IntegrateCurve(curve, float(i) / 200.0f, 1.0f);
        peak = std::max(peak, value);
        lowest = std::min(lowest, value);
    }
    const ValueRange range = once.FindIntegratedRange();
    EXPECT_NEAR(range.maximum, peak, 1e-4f);
    EXPECT_NEAR(range.minimum, lowest, 1e-4f);
    // The second integral's derivative is the first.
    const float h = 1e-3f;
    // Dividing by 2h = 0.002 magnifies float rounding 500 times, hence the wider tolerance. Both
    // sample points lie in the second segment, which also exercises the value carried over the
    // split.
    EXPECT_NEAR((twice.EvaluateDoubleIntegrated(0.7f + h) - twice.EvaluateDoubleIntegrated(0.7f - h)) / (2.0f * h),
                once.EvaluateIntegrated(0.7f), 2e-3f);
    const ValueRange doubled = twice.FindDoubleIntegratedRange();
    // These bounds describe a second integral that rises throughout: lowest at t = 0, largest at t
    // = 1.
    EXPECT_EQ(doubled.minimum, 0.0f);
    EXPECT_FLOAT_EQ(doubled.maximum, std::max(0.0f, twice.EvaluateDoubleIntegrated(1.0f)));
}

TEST(MultiSegmentPolynomial, SegmentsCoverTheKeysAndPadToZeroAndOne)
{
    MultiSegmentPolynomial padded;
    ASSERT_TRUE(padded.Build(CurveOf({Key(0.2f, 1.0f), Key(0.5f, 2.0f), Key(0.8f, 3.0f)}), 1.0f));
    // Three keys make two curve segments; the constant stretches from 0 to 0.2 and from 0.8 to the
    // end make four.
    ASSERT_EQ(padded.segmentCount, 4);
    EXPECT_EQ(padded.segments[0].d, 1.0f);
    EXPECT_EQ(padded.segmentEnd[0], 0.2f);
    EXPECT_EQ(padded.segmentEnd[1], 0.5f);
    EXPECT_EQ(padded.segmentEnd[2], 0.8f);
    EXPECT_EQ(padded.segmentEnd[3], 1.01f);
    EXPECT_EQ(padded.segments[3].d, 3.0f);
    EXPECT_EQ(padded.segments[3].a, 0.0f);

    struct Case
    {
        AnimationCurve curve;
        bool compatible;
    };
    // Segments needed are keys minus one, plus one for each padded end. Nine keys from 0 to 1 need
    // 8; starting at 0.1 they need 9 and are refused. Seven keys from 0.1 to 0.9 need 6 + 2 = 8,
    // and eight need 9. An empty curve is refused here, unlike in the two-segment form.
    const Case cases[] = {
        {KeysFromTo(9, 0.0f, 1.0f), true},
        {KeysFromTo(9, 0.1f, 1.0f), false},
        {KeysFromTo(8, 0.1f, 1.0f), true},
        {KeysFromTo(7, 0.1f, 0.9f), true},
        {KeysFromTo(8, 0.1f, 0.9f), false},
        {AnimationCurve(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MultiSegmentPolynomial::IsCompatible(c.curve), c.compatible) << c.curve.GetKeyCount() << " keys";
    MultiSegmentPolynomial nine;
    ASSERT_TRUE(nine.Build(KeysFromTo(9, 0.0f, 1.0f), 1.0f));
    EXPECT_EQ(nine.segmentCount, 8);
}

TEST(MultiSegmentPolynomial, ACurveNeedingTooManySegmentsBuildsTheConstantZero)
{
    MultiSegmentPolynomial polynomial;
    // Twelve keys with both ends padded would need 11 + 2 = 13 segments.
    EXPECT_FALSE(polynomial.Build(KeysFromTo(12, 0.1f, 0.9f), 1.0f));
    EXPECT_EQ(polynomial.segmentCount, 1);
    polynomial.Integrate();
    EXPECT_EQ(polynomial.EvaluateIntegrated(0.5f), 0.0f);
}

TEST(MultiSegmentPolynomial, IntegralsAgreeWithTheCurve)
{
    const AnimationCurve curves[] = {
        CurveOf({Key(0.2f, 1.0f, 0.0f, 4.0f), Key(0.5f, 2.0f, -2.0f, -2.0f), Key(0.8f, -1.0f)}),
        KeysFromTo(9, 0.0f, 1.0f),
        CurveOf({Key(0.0f, 2.0f)}),
        CurveOf({Key(0.0f, 0.5f, 0.0f, 1.0f), Key(1.0f, 1.0f)}),
    };
    // Copied out of the constant array because IntegrateCurve takes a curve it may modify.
    for (AnimationCurve curve : curves)
    {
        for (float scale : {1.0f, 3.0f})
        {
            MultiSegmentPolynomial once;
            ASSERT_TRUE(once.Build(curve, scale));
            MultiSegmentPolynomial twice = once;
            once.Integrate();
            twice.DoubleIntegrate();
            float lowest = 0.0f, peak = 0.0f;
            for (int i = 1; i <= 100; ++i)
            {
                const float t = float(i) / 100.0f;
                const float integral = IntegrateCurve(curve, t, scale);
                // Errors grow with the scale, so the tolerances do too.
                EXPECT_NEAR(once.EvaluateIntegrated(t), integral, 1e-4f * scale) << curve.GetKeyCount() << " keys at " << t;
                lowest = std::min(lowest, integral);
                peak = std::max(peak, integral);
            }
            const ValueRange range = once.FindIntegratedRange();
            EXPECT_NEAR(range.minimum, lowest, 1e-3f * scale);
            // The range reaches to the last segment's end at 1.01.
            EXPECT_NEAR(range.maximum, std::max(peak, once.EvaluateIntegrated(1.01f)), 1e-3f * scale);
            const float h = 1e-3f;
            EXPECT_NEAR((twice.EvaluateDoubleIntegrated(0.6f + h) - twice.EvaluateDoubleIntegrated(0.6f - h)) / (2.0f * h),
                        once.EvaluateIntegrated(0.6f), 5e-3f * scale);
            // The point 1.5 is past the last end of 1.01, and the answer is 1 whatever the curve
            // or the scale.
            EXPECT_EQ(once.EvaluateIntegrated(1.5f), 1.0f) << "beyond every segment";
        }
    }
}

TEST(SolveCubic, FindsTheRealRootsOfCubicsAndLowerDegrees)
{
    struct Case
    {
        float a, b, c, d;
        std::vector<float> roots;
    };
    // Repeated roots are counted as often as they occur, so 2(x - 1)^3 must report three. Zero
    // leading coefficients cover the quadratic, linear and constant cases, the last without roots.
    const Case cases[] = {
        {1.0f, -6.0f, 11.0f, -6.0f, {1.0f, 2.0f, 3.0f}},
        {0.0f, 1.0f, 0.0f, -1.0f, {-1.0f, 1.0f}},
        {0.0f, 0.0f, 2.0f, -1.0f, {0.5f}},
        {0.0f, 0.0f, 0.0f, 1.0f, {}},
        {0.0f, 1.0f, 0.0f, 1.0f, {}},
        {1.0f, 0.0f, 1.0f, 0.0f, {0.0f}},         // x (x^2 + 1)
        {2.0f, -6.0f, 6.0f, -2.0f, {1.0f, 1.0f, 1.0f}}, // triple root
        {1.0f, 0.0f, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        float roots[3] = {};
        const int32_t count = SolveCubic(roots, c.a, c.b, c.c, c.d);
        // Has to stop the test on a mismatch, since the loop below indexes the expected roots by
        // the number found.
        ASSERT_EQ(size_t(count), c.roots.size()) << c.a << " " << c.b << " " << c.c << " " << c.d;
        const std::vector<float> sorted = Sorted(roots, count);
        for (size_t i = 0; i < sorted.size(); ++i)
            EXPECT_NEAR(sorted[i], c.roots[i], 1e-3f) << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
}
