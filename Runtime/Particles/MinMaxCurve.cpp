/*
 * Keeps the polynomial forms of a particle property in step with its keyframe curves and finds the
 * extreme values the property can reach. The setters end in RebuildOptimized, which multiplies the
 * scalar into both polynomials; code that writes the fields directly has to call it too, or
 * evaluation uses stale coefficients. Plain ranges are searched on the keys, while integrated
 * ranges go through polynomials, built on the spot when the stored ones do not fit.
 */
#include "Runtime/Particles/MinMaxCurve.h"

#include <cmath>
#include <limits>

MinMaxCurve::MinMaxCurve()
{
    SetConstantCurve(maxCurve, 1.0f, maxPolynomial);
    SetConstantCurve(minCurve, 0.0f, minPolynomial);
}

void MinMaxCurve::SetScalar(float value)
{
    minMaxState = kMinMaxScalar;
    scalar = value;
    RebuildOptimized();
}

void MinMaxCurve::SetTwoScalars(float lo, float hi)
{
    minMaxState = kMinMaxTwoScalars;
    // Both first keys are multiplied by the scalar on evaluation, so it must be 1 for lo and hi to
    // come out as given.
    scalar = 1.0f;
    const Keyframe low(0.0f, lo), high(0.0f, hi);
    minCurve.Assign(&low, &low + 1);
    maxCurve.Assign(&high, &high + 1);
    RebuildOptimized();
}

bool MinMaxCurve::RebuildOptimized()
{
    const bool maxBuilt = maxPolynomial.Build(maxCurve, scalar);
    // Modes without a min curve build from the max curve again, so an unused min curve that does
    // not fit cannot block the fast path, and ranges taken over both polynomials stay those of the
    // max curve.
    const bool minBuilt = minPolynomial.Build(UsesMinCurve() ? minCurve : maxCurve, scalar);
    m_Optimized = maxBuilt && minBuilt;
    return m_Optimized;
}

void ExpandRangeByCurve(ValueRange& range, const AnimationCurve& curve)
{
    const int32_t n = curve.GetKeyCount();
    if (n == 0)
        return;
    ExpandRange(range, curve.GetKey(0).value);
    for (int32_t i = 0; i + 1 < n; ++i)
    {
        const float start = curve.GetKey(i).time;
        const float end = curve.GetKey(i + 1).time;
        const CubicSegment segment = CubicSegment::FromCurve(curve, i, i + 1);
        // The extrema inside the segment are where 3a x^2 + 2b x + c vanishes.
        const float a = 3.0f * segment.a;
        const float b = 2.0f * segment.b;
        const float c = segment.c;
        float roots[2];
        int32_t count = 0;
        // Dividing by a vanishing 2a would blow up, so the derivative is treated as a line; if b
        // vanishes as well, the ends hold the extremes.
        if (std::fabs(a) < 1e-5f)
        {
            if (std::fabs(b) > 1e-5f)
                roots[count++] = -c / b;
        }
        else
        {
            const float discriminant = b * b - 4.0f * a * c;
            if (discriminant >= 0.0f)
            {
                const float root = std::sqrt(discriminant);
                roots[count++] = (-b + root) / (2.0f * a);
                roots[count++] = (-b - root) / (2.0f * a);
            }
        }
        for (int32_t k = 0; k < count; ++k)
            if (roots[k] >= 0.0f && start + roots[k] < end)
                ExpandRange(range, segment.Evaluate(roots[k]));
        ExpandRange(range, segment.Evaluate(end - start));
    }
}

ValueRange MinMaxCurve::GetRange() const
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Starts inverted, so the first value sets both ends; a curve without keys leaves it inverted.
    ValueRange range{kInfinity, -kInfinity};
    ExpandRangeByCurve(range, maxCurve);
    if (UsesMinCurve())
        ExpandRangeByCurve(range, minCurve);
    return {scalar * range.minimum, scalar * range.maximum};
}

template <class Range>
ValueRange MinMaxCurve::GetPolynomialRange(Range&& range) const
{
    // The callables take their polynomial by value and integrate that copy, so the stored forms
    // keep their coefficients.
    ValueRange upper, lower;
    if (m_Optimized)
    {
        upper = range(TwoSegmentPolynomial(maxPolynomial));
        lower = range(TwoSegmentPolynomial(minPolynomial));
    }
    else
    {
        MultiSegmentPolynomial max, min;
        max.Build(maxCurve, scalar);
        min.Build(UsesMinCurve() ? minCurve : maxCurve, scalar);
        upper = range(max);
        lower = range(min);
    }
    return {std::min(upper.minimum, lower.minimum), std::max(upper.maximum, lower.maximum)};
}

ValueRange MinMaxCurve::GetIntegratedRange() const
{
    return GetPolynomialRange([](auto polynomial) {
        polynomial.Integrate();
        return polynomial.FindIntegratedRange();
    });
}

ValueRange MinMaxCurve::GetDoubleIntegratedRange() const
{
    return GetPolynomialRange([](auto polynomial) {
        polynomial.DoubleIntegrate();
        return polynomial.FindDoubleIntegratedRange();
    });
}

bool MinMaxCurve::IsMultiSegmentCompatible() const
{
    return MultiSegmentPolynomial::IsCompatible(maxCurve) &&
           (!UsesMinCurve() || MultiSegmentPolynomial::IsCompatible(minCurve));
}
