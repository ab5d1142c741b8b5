#pragma once
// Piecewise cubics built once from a curve's keys, so that particle loops evaluate a property
// without searching keys, and so that the procedural path can integrate it over a particle's
// age. The two-segment form covers curves of up to three keys from time 0 to time 1; the
// multi-segment form covers up to eight segments, padding a curve that starts after 0 or ends
// before 1 with constant segments. Each segment is ((a x + b) x + c) x + d in the time x since
// the segment's start, taken from the curve's own Hermite segments and multiplied by a scale.
#include <algorithm>
#include <cstdint>

#include "Runtime/Core/Math/AnimationCurve.h"

struct ValueRange
{
    float minimum;
    float maximum;
};

inline void ExpandRange(ValueRange& range, float value)
{
    range.minimum = std::min(range.minimum, value);
    range.maximum = std::max(range.maximum, value);
}

struct CubicSegment
{
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;

    float Evaluate(float x) const { return ((a * x + b) * x + c) * x + d; }
    void Scale(float factor);
    // The segment of the curve from key left to key right.
    static CubicSegment FromCurve(const AnimationCurve& curve, int32_t left, int32_t right);
};

struct TwoSegmentPolynomial
{
    // On [0, split], and on (split, 1] in t - split.
    CubicSegment segments[2];
    float split = 1.0f;
    // Set by DoubleIntegrate: the first integral of segment 0 over [0, split].
    float integralAtSplit = 0.0f;

    // No key or one key, or two or three keys from time 0 to time 1 (within 1e-4).
    static bool IsCompatible(const AnimationCurve& curve);
    // False, the polynomial untouched, when the curve is not compatible.
    bool Build(const AnimationCurve& curve, float scale);

    // Particle ages fall on both sides of the split at random, so the segment is selected
    // without a branch.
    float Evaluate(float t) const
    {
        const int32_t second = split < t ? 1 : 0;
        return segments[second].Evaluate(t - split * float(second));
    }

    // In place: the first integral from 0, or the second.
    void Integrate();
    void DoubleIntegrate();
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    // Over t in [0, 1], on the forms Integrate and DoubleIntegrate made.
    ValueRange FindIntegratedRange() const;
    ValueRange FindDoubleIntegratedRange() const;
};

// Replaces the curve's keys by the constant value from time 0 to time 1 and builds the
// polynomial of it.
void SetConstantCurve(AnimationCurve& curve, float value, TwoSegmentPolynomial& polynomial);

constexpr int32_t kMaxPolynomialSegments = 8;

struct MultiSegmentPolynomial
{
    CubicSegment segments[kMaxPolynomialSegments];
    float integralCache[kMaxPolynomialSegments] = {};
    float doubleIntegralCache[kMaxPolynomialSegments] = {};
    // The last segment in use ends at 1.01, so that t = 1 lies inside it.
    float segmentEnd[kMaxPolynomialSegments] = {};
    int32_t segmentCount = 1;

    // At least one key, needing at most eight segments.
    static bool IsCompatible(const AnimationCurve& curve);
    // A curve that is not compatible gives the constant 0 and false.
    bool Build(const AnimationCurve& curve, float scale);

    void Integrate();
    void DoubleIntegrate();
    // 1 beyond the last segment's end.
    float EvaluateIntegrated(float t) const;
    float EvaluateDoubleIntegrated(float t) const;
    ValueRange FindIntegratedRange() const;
    ValueRange FindDoubleIntegratedRange() const;

private:
    float SegmentStart(int32_t i) const { return i == 0 ? 0.0f : segmentEnd[i - 1]; }
    // The first segment whose end is at least t, or -1.
    int32_t FindSegment(float t) const;
    // integralCache from the segments as built.
    void FillIntegralCache();
};

// The real roots of a x^3 + b x^2 + c x + d, in double precision; answers how many (0 to 3).
// Nearly vanishing leading coefficients lower the degree.
int32_t SolveCubic(float roots[3], float a, float b, float c, float d);
