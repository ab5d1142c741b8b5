#pragma once
// A float property of the particle modules: a constant, a curve over normalized time, a random
// value between two curves, or a random value between two constants (the first keys of the two
// curves). Both curves are kept as two-segment polynomials times the scalar whenever they fit
// that form, so that particle loops evaluate them without a key search.
#include <cstdint>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Particles/PolynomialCurves.h"

// The numbers are stored in files; a stored number outside them behaves as kMinMaxScalar.
enum MinMaxCurveState : int16_t
{
    kMinMaxScalar = 0,
    kMinMaxCurve = 1,
    kMinMaxTwoCurves = 2,
    kMinMaxTwoScalars = 3,
};

class MinMaxCurve
{
public:
    // The scalar 1 over a max curve of 1 and a min curve of 0.
    MinMaxCurve();

    static const char* GetTypeString() { return "MinMaxCurve"; }
    // "scalar", "maxCurve", "minCurve", "minMaxState" (aligned after); every read ends with
    // RebuildOptimized. Defined in MinMaxTransfers.h.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // A constant, and a value random between two constants (the first keys of the curves); both
    // rebuild the polynomial forms.
    void SetScalar(float value);
    void SetTwoScalars(float lo, float hi);
    // Rebuilds both polynomial forms from the curves times scalar; true when both fit.
    bool RebuildOptimized();
    bool IsOptimized() const { return m_Optimized; }

    // The value at normalized time t for the particle's random value r in [0, 1]. Inline, for
    // the particle loops.
    float Evaluate(float t, float r)
    {
        switch (minMaxState)
        {
            case kMinMaxTwoScalars:
                return Lerp(FirstKeyValue(minCurve) * scalar, FirstKeyValue(maxCurve) * scalar, r);
            case kMinMaxCurve:
                if (m_Optimized)
                    return maxPolynomial.Evaluate(t);
                return maxCurve.Evaluate(t) * scalar;
            case kMinMaxTwoCurves:
                if (m_Optimized)
                    return Lerp(minPolynomial.Evaluate(t), maxPolynomial.Evaluate(t), r);
                return Lerp(minCurve.Evaluate(t) * scalar, maxCurve.Evaluate(t) * scalar, r);
            default:
                return scalar;
        }
    }

    // Calls loop with an evaluator of (t, r) fixed to the curve's mode, chosen once here, so a
    // particle loop makes no mode test and an optimized curve never reaches its keys.
    template <class Loop>
    decltype(auto) WithEvaluator(Loop&& loop)
    {
        switch (minMaxState)
        {
            case kMinMaxTwoScalars:
            {
                const float lo = FirstKeyValue(minCurve) * scalar;
                const float hi = FirstKeyValue(maxCurve) * scalar;
                return loop([lo, hi](float, float r) { return Lerp(lo, hi, r); });
            }
            case kMinMaxCurve:
                if (m_Optimized)
                    return loop([p = maxPolynomial](float t, float) { return p.Evaluate(t); });
                return loop([this](float t, float r) { return Evaluate(t, r); });
            case kMinMaxTwoCurves:
                if (m_Optimized)
                    return loop([lo = minPolynomial, hi = maxPolynomial](float t, float r) {
                        return Lerp(lo.Evaluate(t), hi.Evaluate(t), r);
                    });
                return loop([this](float t, float r) { return Evaluate(t, r); });
            default:
                return loop([value = scalar](float, float) { return value; });
        }
    }
    // The smallest and largest value, and those of the first and second integral from 0 over
    // t in [0, 1].
    ValueRange GetRange() const;
    ValueRange GetIntegratedRange() const;
    ValueRange GetDoubleIntegratedRange() const;
    // Whether the integrated ranges above are meaningful without the optimized form.
    bool IsMultiSegmentCompatible() const;

    // from (1 - r) + to r: exactly from at r = 0 and to at r = 1.
    static float Lerp(float from, float to, float r) { return from * (1.0f - r) + to * r; }

    bool UsesMinCurve() const { return minMaxState == kMinMaxTwoCurves || minMaxState == kMinMaxTwoScalars; }
    // The value is the scalar at every time for every particle (any mode outside the other three).
    bool IsConstant() const { return minMaxState != kMinMaxCurve && !UsesMinCurve(); }

    TwoSegmentPolynomial maxPolynomial;
    // Of minCurve in the modes that use it, else of maxCurve again.
    TwoSegmentPolynomial minPolynomial;
    float scalar = 1.0f;
    int16_t minMaxState = kMinMaxScalar;
    AnimationCurve maxCurve;
    AnimationCurve minCurve;

    // 0 for a curve stored without keys.
    static float FirstKeyValue(const AnimationCurve& curve) { return curve.GetKeyCount() > 0 ? curve.GetKey(0).value : 0.0f; }

private:
    template <class Range>
    ValueRange GetPolynomialRange(Range&& range) const;

    bool m_Optimized = false;
};

// Widens the range by every value the curve takes between its first and last key.
void ExpandRangeByCurve(ValueRange& range, const AnimationCurve& curve);
