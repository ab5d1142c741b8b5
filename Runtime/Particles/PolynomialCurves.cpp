/*
 * Turns animation curves into cubic segments and evaluates their first and second integrals over
 * times from 0 to 1. Build fills the segments, then either Integrate or DoubleIntegrate rewrites
 * the coefficients in place, after which the matching evaluation and range functions apply. An
 * integration must follow a fresh Build and run once, since it overwrites the polynomial it reads.
 * The two-segment form keeps one integral at its split, while the multi-segment form keeps running
 * sums per segment. Ranges of the first integral come from the roots SolveCubic finds; those of
 * the second are sampled.
 */
#include "Runtime/Particles/PolynomialCurves.h"

#include <cmath>

namespace
{
// Ends the last segment a little past 1, so that a time of 1, or one rounded just above it, still
// finds a segment.
constexpr float kLastSegmentEnd = 1.01f;
constexpr int32_t kDoubleIntegralSamples = 20;

// The first integral of a segment as built over [0, x].
float SegmentIntegral(const CubicSegment& s, float x)
{
    return x * (s.d + x * (s.c / 2.0f + x * (s.b / 3.0f + x * s.a / 4.0f)));
}

CubicSegment Integrated(CubicSegment s)
{
    // Only the divisors go into the coefficients; the factor x is left to
    // EvaluateIntegratedSegment. A constant d = 2 stays 2 and gives 2 x = 1 at x = 0.5.
    s.a /= 4.0f;
    s.b /= 3.0f;
    s.c /= 2.0f;
    return s;
}

CubicSegment DoubleIntegrated(CubicSegment s)
{
    // Integrating x³ twice divides by 4 and then by 5, hence 20; likewise 12, 6 and 2. The
    // evaluation supplies the second factor x.
    s.a /= 20.0f;
    s.b /= 12.0f;
    s.c /= 6.0f;
    s.d /= 2.0f;
    return s;
}

// The cubic an integrated segment came from: its roots are the integral's extrema.
CubicSegment Derivative(const CubicSegment& integrated)
{
    return {integrated.a * 4.0f, integrated.b * 3.0f, integrated.c * 2.0f, integrated.d};
}

// x (d + x (c + x (b + a x))): the integrated segment's value at x, without the constant.
float EvaluateIntegratedSegment(const CubicSegment& s, float x)
{
    return x * (s.d + x * (s.c + x * (s.b + s.a * x)));
}

// Widens the range at the extrema of an integral inside [start, end), then at end.
template <class Integral>
void ExpandByIntegralExtrema(ValueRange& range, const CubicSegment& integrated, float start, float end,
                             Integral&& integral)
{
    // The integral can turn only where its derivative, the source cubic, is zero. The value at
    // start needs no test: it is the end of the segment before, or 0 at time 0, where the range
    // begins.
    const CubicSegment derivative = Derivative(integrated);
    float roots[3];
    const int32_t count = SolveCubic(roots, derivative.a, derivative.b, derivative.c, derivative.d);
    for (int32_t i = 0; i < count; ++i)
    {
        const float t = start + roots[i];
        if (start <= t && t < end)
            ExpandRange(range, integral(t));
    }
    ExpandRange(range, integral(end));
}

template <class Integral>
ValueRange SampleDoubleIntegral(Integral&& integral)
{
    // The second integral is sampled at 0.05, 0.10 and so on up to 1 instead of being solved for
    // its extrema. Time 0 is covered by the starting range, as the integral is 0 there.
    ValueRange range{0.0f, 0.0f};
    for (int32_t i = 1; i <= kDoubleIntegralSamples; ++i)
        ExpandRange(range, integral(float(i) / float(kDoubleIntegralSamples)));
    return range;
}
} // namespace

void CubicSegment::Scale(float factor)
{
    a *= factor;
    b *= factor;
    c *= factor;
    d *= factor;
}

CubicSegment CubicSegment::FromCurve(const AnimationCurve& curve, int32_t left, int32_t right)
{
    float coefficients[4];
    curve.CalculateSegmentCoefficients(left, right, coefficients);
    return {coefficients[0], coefficients[1], coefficients[2], coefficients[3]};
}

bool TwoSegmentPolynomial::IsCompatible(const AnimationCurve& curve)
{
    const int32_t n = curve.GetKeyCount();
    if (n <= 1)
        return true;
    if (n > 3)
        return false;
    return std::fabs(curve.GetKey(0).time) <= 1e-4f && std::fabs(curve.GetKey(n - 1).time - 1.0f) <= 1e-4f;
}

bool TwoSegmentPolynomial::Build(const AnimationCurve& curve, float scale)
{
    // Tested before the reset below, so a refused curve leaves the polynomial as it was.
    if (!IsCompatible(curve))
        return false;
    *this = TwoSegmentPolynomial();
    const int32_t n = curve.GetKeyCount();
    if (n == 0)
        return true;
    if (n == 1)
    {
        segments[0].d = segments[1].d = curve.GetKey(0).value * scale;
        return true;
    }
    segments[0] = CubicSegment::FromCurve(curve, 0, 1);
    // With two keys the split is 1, so for times up to 1 the second segment is evaluated over a
    // width of 0 and its copy adds nothing.
    segments[1] = n == 3 ? CubicSegment::FromCurve(curve, 1, 2) : segments[0];
    split = n == 3 ? curve.GetKey(1).time : 1.0f;
    segments[0].Scale(scale);
    segments[1].Scale(scale);
    return true;
}

void SetConstantCurve(AnimationCurve& curve, float value, TwoSegmentPolynomial& polynomial)
{
    const Keyframe keys[] = {Keyframe(0.0f, value), Keyframe(1.0f, value)};
    curve.Assign(std::begin(keys), std::end(keys));
    // A value that is not a number leaves no key.
    curve.RemoveInvalidKeys();
    polynomial.Build(curve, 1.0f);
}

void TwoSegmentPolynomial::Integrate()
{
    segments[0] = Integrated(segments[0]);
    segments[1] = Integrated(segments[1]);
}

void TwoSegmentPolynomial::DoubleIntegrate()
{
    // Has to come first: SegmentIntegral reads the source coefficients, which the next line
    // overwrites.
    integralAtSplit = SegmentIntegral(segments[0], split);
    segments[0] = DoubleIntegrated(segments[0]);
    segments[1] = DoubleIntegrated(segments[1]);
}

float TwoSegmentPolynomial::EvaluateIntegrated(float t) const
{
    // Time is divided at the split: with a split of 0.4, t = 0.7 gives u = 0.4 and w = 0.3, while
    // t = 0.2 gives 0.2 and 0.
    const float u = std::min(t, split);
    const float w = std::max(t - split, 0.0f);
    return EvaluateIntegratedSegment(segments[0], u) + EvaluateIntegratedSegment(segments[1], w);
}

float TwoSegmentPolynomial::EvaluateDoubleIntegrated(float t) const
{
    const float u = std::min(t, split);
    const float w = std::max(t - split, 0.0f);
    // The middle term carries the first integral reached at the split through the remaining time.
    // For a constant 2 split at 0.5, t = 1 gives 0.25 + 0.5 + 0.25 = 1, the same as 2 t² / 2.
    return u * EvaluateIntegratedSegment(segments[0], u) + w * integralAtSplit + w * EvaluateIntegratedSegment(segments[1], w);
}

ValueRange TwoSegmentPolynomial::FindIntegratedRange() const
{
    ValueRange range{0.0f, 0.0f};
    const auto integral = [this](float t) { return EvaluateIntegrated(t); };
    ExpandByIntegralExtrema(range, segments[0], 0.0f, split, integral);
    ExpandByIntegralExtrema(range, segments[1], split, 1.0f, integral);
    return range;
}

ValueRange TwoSegmentPolynomial::FindDoubleIntegratedRange() const
{
    return SampleDoubleIntegral([this](float t) { return EvaluateDoubleIntegrated(t); });
}

bool MultiSegmentPolynomial::IsCompatible(const AnimationCurve& curve)
{
    const int32_t n = curve.GetKeyCount();
    if (n == 0)
        return false;
    // A constant segment is needed before a first key later than 0 and after a last key earlier
    // than 1: keys at 0.2, 0.5 and 0.8 need 2 + 1 + 1 = 4 segments.
    const int32_t needed =
        n - 1 + (curve.GetKey(0).time != 0.0f ? 1 : 0) + (curve.GetKey(n - 1).time != 1.0f ? 1 : 0);
    return needed <= kMaxPolynomialSegments;
}

bool MultiSegmentPolynomial::Build(const AnimationCurve& curve, float scale)
{
    *this = MultiSegmentPolynomial();
    segmentEnd[0] = kLastSegmentEnd;
    const int32_t n = curve.GetKeyCount();
    if (n == 0)
        return true;
    // A curve needing more segments than there are would write past them.
    if (!IsCompatible(curve))
        return false;
    if (n == 1)
    {
        segments[0].d = curve.GetKey(0).value * scale;
        return true;
    }
    int32_t count = 0;
    if (curve.GetKey(0).time != 0.0f)
    {
        segments[count].d = curve.GetKey(0).value;
        segmentEnd[count++] = curve.GetKey(0).time;
    }
    for (int32_t i = 0; i + 1 < n; ++i)
    {
        segments[count] = CubicSegment::FromCurve(curve, i, i + 1);
        segmentEnd[count++] = curve.GetKey(i + 1).time;
    }
    if (curve.GetKey(n - 1).time != 1.0f)
    {
        segments[count] = CubicSegment();
        segments[count++].d = curve.GetKey(n - 1).value;
    }
    segmentEnd[count - 1] = kLastSegmentEnd;
    segmentCount = count;
    for (int32_t i = 0; i < count; ++i)
        segments[i].Scale(scale);
    return true;
}

int32_t MultiSegmentPolynomial::FindSegment(float t) const
{
    for (int32_t i = 0; i < segmentCount; ++i)
        if (t <= segmentEnd[i])
            return i;
    return -1;
}

void MultiSegmentPolynomial::FillIntegralCache()
{
    float sum = 0.0f;
    for (int32_t i = 0; i < segmentCount; ++i)
    {
        // Each entry is the area of the segments before it: values of 1 up to 0.5 and 3 after it
        // give 0 and 0.5. Both integrations call this before they rewrite the segments, because
        // SegmentIntegral needs the source coefficients.
        integralCache[i] = sum;
        sum += SegmentIntegral(segments[i], segmentEnd[i] - SegmentStart(i));
    }
}

void MultiSegmentPolynomial::Integrate()
{
    FillIntegralCache();
    for (int32_t i = 0; i < segmentCount; ++i)
        segments[i] = Integrated(segments[i]);
}

void MultiSegmentPolynomial::DoubleIntegrate()
{
    FillIntegralCache();
    float sum = 0.0f;
    for (int32_t i = 0; i < segmentCount; ++i)
    {
        segments[i] = DoubleIntegrated(segments[i]);
        doubleIntegralCache[i] = sum;
        const float length = std::max(segmentEnd[i] - SegmentStart(i), 0.0f);
        sum += length * integralCache[i] + length * EvaluateIntegratedSegment(segments[i], length);
    }
}

float MultiSegmentPolynomial::EvaluateIntegrated(float t) const
{
    const int32_t i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    return integralCache[i] + EvaluateIntegratedSegment(segments[i], t - SegmentStart(i));
}

float MultiSegmentPolynomial::EvaluateDoubleIntegrated(float t) const
{
    const int32_t i = FindSegment(t);
    if (i < 0)
        return 1.0f;
    const float x = t - SegmentStart(i);
    return doubleIntegralCache[i] + x * integralCache[i] + x * EvaluateIntegratedSegment(segments[i], x);
}

ValueRange MultiSegmentPolynomial::FindIntegratedRange() const
{
    ValueRange range{0.0f, 0.0f};
    for (int32_t i = 0; i < segmentCount; ++i)
        ExpandByIntegralExtrema(range, segments[i], SegmentStart(i), segmentEnd[i],
                                [this](float t) { return EvaluateIntegrated(t); });
    return range;
}

ValueRange MultiSegmentPolynomial::FindDoubleIntegratedRange() const
{
    return SampleDoubleIntegral([this](float t) { return EvaluateDoubleIntegrated(t); });
}

int32_t SolveCubic(float roots[3], float a, float b, float c, float d)
{
    if (std::fabs(a) < 1e-4f)
    {
        if (std::fabs(b) < 1e-5f)
        {
            // A constant is reported as having no root, even when it is 0, so the range search
            // adds no extremum for it.
            if (std::fabs(c) <= 1e-5f)
                return 0;
            roots[0] = float(-double(d) / double(c));
            return 1;
        }
        const double discriminant = double(c) * c - 4.0 * double(b) * d;
        if (discriminant < 0.0)
            return 0;
        const double root = std::sqrt(discriminant);
        roots[0] = float((-double(c) + root) / (2.0 * b));
        roots[1] = float((-double(c) - root) / (2.0 * b));
        return 2;
    }
    // Cardano's method on the cubic normalised by a, for one real root.
    const double A = a, B = b, C = c, D = d;
    // With x = y - f the cubic becomes y³ + 3 g y + 2 q = 0, and h + q² below 0 means three
    // distinct real roots.
    const double f = B / (3.0 * A);
    const double g = C / (3.0 * A) - f * f;
    const double h = g * g * g;
    const double q = D / (2.0 * A) + f * f * f - C * f / (2.0 * A);
    double x0;
    if (h + q * q >= 0.0)
    {
        const double u = std::cbrt(std::sqrt(h + q * q) - q);
        // u is 0 only for a triple root, where g is 0 too.
        x0 = u == 0.0 ? -f : u - f - g / u;
    }
    else
    {
        // Here m is the square root of -g, and one of the three real roots follows from a cosine.
        // For x³ - x it gives 1, and the quotient below adds 0 and -1. The clamp keeps rounding
        // from taking acos outside its domain.
        const double m = std::cbrt(std::sqrt(-h));
        const double cosine = std::clamp(-q / std::sqrt(-h), -1.0, 1.0);
        x0 = (m - g / m) * std::cos(std::acos(cosine) / 3.0) - f;
    }
    roots[0] = float(x0);
    // The quotient a x^2 + r x + s of the cubic by (x - x0).
    const float r = a * float(x0) + b;
    const float s = float(x0) * r + c;
    const float discriminant = r * r - 4.0f * a * s;
    if (discriminant < 0.0f)
        return 1;
    const float root = std::sqrt(discriminant);
    roots[1] = (-r + root) / (2.0f * a);
    roots[2] = (-r - root) / (2.0f * a);
    return 3;
}
