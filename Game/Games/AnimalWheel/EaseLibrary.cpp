/*
 * Computes eased values between a start and an end for a progress t that normally runs from 0 to
 * 1. The functions keep no state: each shapes t, scales the result by the distance and adds the
 * start, so an end below the start works as well. An InOut form doubles t and joins an In half to
 * an Out half at the midpoint. Punch differs, as it swings about 0 by an amplitude and comes back
 * to 0.
 */
#include "Game/Games/AnimalWheel/EaseLibrary.h"

#include <cmath>

#include "ScriptAPI/Math/Mathf.h"

namespace AnimalWheel
{
namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
// With this value the Back curves pass their range by about 10 percent of the distance.
constexpr float kBack = 1.70158f;
// InOutBack scales each half by d / 2, so it needs a larger value to keep about the same 10
// percent.
constexpr float kInOutBack = kBack * 1.525f;
constexpr float kElasticPeriod = 0.3f;
// A quarter period of shift puts the wave at -1 for t = 0, which makes the elastic curves meet
// their start or end there.
constexpr float kElasticShift = kElasticPeriod / 4.0f;

float Wave(float t) { return std::sin((t - kElasticShift) * (2.0f * kPi) / kElasticPeriod); }
} // namespace

float EaseLibrary::Linear(float start, float end, float t) { return KolviEngine::Mathf::Lerp(start, end, t); }

// Turns the short way round for angles within one turn. From 350 to 10 the difference is -340, so
// it moves by 360 - 350 + 10 = 20 and is at 360 halfway. The result is not wrapped: it ends at
// 370.
float EaseLibrary::AngleLerp(float start, float end, float t)
{
    const float d = end - start;
    if (d < -180.0f)
        return start + (360.0f - start + end) * t;
    if (d > 180.0f)
        return start - (360.0f - end + start) * t;
    return start + d * t;
}

float EaseLibrary::Spring(float start, float end, float t)
{
    // Past 1 the power below would have a negative base and give NaN, so t is clamped. The curve
    // overshoots on its way, to about 1.05 of the distance at t = 0.5, and ends exactly on the
    // end.
    const float s = KolviEngine::Mathf::Clamp01(t);
    const float shaped = (std::sin(s * kPi * (0.2f + 2.5f * s * s * s)) * std::pow(1.0f - s, 2.2f) + s) *
                         (1.0f + 1.2f * (1.0f - s));
    return start + (end - start) * shaped;
}

float EaseLibrary::InQuad(float start, float end, float t) { return (end - start) * t * t + start; }
float EaseLibrary::OutQuad(float start, float end, float t) { return -(end - start) * t * (t - 2.0f) + start; }
float EaseLibrary::InOutQuad(float start, float end, float t)
{
    const float d = end - start;
    // From 0 to 10, t = 0.25 becomes 0.5 and gives 5 x 0.25 = 1.25, while t = 0.75 gives 8.75, its
    // mirror image.
    t *= 2.0f;
    if (t < 1.0f)
        return d / 2.0f * t * t + start;
    t -= 1.0f;
    return -d / 2.0f * (t * (t - 2.0f) - 1.0f) + start;
}

float EaseLibrary::InCubic(float start, float end, float t) { return (end - start) * t * t * t + start; }
float EaseLibrary::OutCubic(float start, float end, float t)
{
    // Shifted, t runs from -1 to 0, so the cube fades out towards the end: t = 0.5 gives 1 - 0.125
    // = 0.875 of the distance.
    t -= 1.0f;
    return (end - start) * (t * t * t + 1.0f) + start;
}
float EaseLibrary::InOutCubic(float start, float end, float t)
{
    const float d = end - start;
    t *= 2.0f;
    if (t < 1.0f)
        return d / 2.0f * t * t * t + start;
    // The second half runs from -1 to 0 and starts at d / 2, where the first half stops.
    t -= 2.0f;
    return d / 2.0f * (t * t * t + 2.0f) + start;
}

float EaseLibrary::InQuart(float start, float end, float t) { return (end - start) * t * t * t * t + start; }
float EaseLibrary::OutQuart(float start, float end, float t)
{
    t -= 1.0f;
    // A fourth power loses the sign of the shifted t, so the term is negated here, unlike in the
    // cubic and quintic forms.
    return -(end - start) * (t * t * t * t - 1.0f) + start;
}
float EaseLibrary::InOutQuart(float start, float end, float t)
{
    const float d = end - start;
    t *= 2.0f;
    if (t < 1.0f)
        return d / 2.0f * t * t * t * t + start;
    t -= 2.0f;
    return -d / 2.0f * (t * t * t * t - 2.0f) + start;
}

float EaseLibrary::InQuint(float start, float end, float t) { return (end - start) * t * t * t * t * t + start; }
float EaseLibrary::OutQuint(float start, float end, float t)
{
    t -= 1.0f;
    return (end - start) * (t * t * t * t * t + 1.0f) + start;
}
float EaseLibrary::InOutQuint(float start, float end, float t)
{
    const float d = end - start;
    t *= 2.0f;
    if (t < 1.0f)
        return d / 2.0f * t * t * t * t * t + start;
    t -= 2.0f;
    return d / 2.0f * (t * t * t * t * t + 2.0f) + start;
}

float EaseLibrary::InSine(float start, float end, float t)
{
    const float d = end - start;
    return start + d - d * std::cos(t * kPi / 2.0f);
}
float EaseLibrary::OutSine(float start, float end, float t) { return start + (end - start) * std::sin(t * kPi / 2.0f); }
float EaseLibrary::InOutSine(float start, float end, float t)
{
    return start - (end - start) / 2.0f * (std::cos(kPi * t) - 1.0f);
}

float EaseLibrary::InExpo(float start, float end, float t)
{
    // At t = 0 this is 2^-10 of the distance past the start, about a thousandth; at t = 1 it is
    // exactly the end.
    return start + (end - start) * std::exp2(10.0f * (t - 1.0f));
}
float EaseLibrary::OutExpo(float start, float end, float t)
{
    return start + (end - start) * (1.0f - std::exp2(-10.0f * t));
}
float EaseLibrary::InOutExpo(float start, float end, float t)
{
    const float d = end - start;
    t *= 2.0f;
    if (t < 1.0f)
        return start + d / 2.0f * std::exp2(10.0f * (t - 1.0f));
    return start + d / 2.0f * (2.0f - std::exp2(-10.0f * (t - 1.0f)));
}

float EaseLibrary::InCirc(float start, float end, float t)
{
    // The root needs t between -1 and 1; beyond that the result is NaN.
    return -(end - start) * (std::sqrt(1.0f - t * t) - 1.0f) + start;
}
float EaseLibrary::OutCirc(float start, float end, float t)
{
    t -= 1.0f;
    return (end - start) * std::sqrt(1.0f - t * t) + start;
}
float EaseLibrary::InOutCirc(float start, float end, float t)
{
    const float d = end - start;
    t *= 2.0f;
    if (t < 1.0f)
        return -d / 2.0f * (std::sqrt(1.0f - t * t) - 1.0f) + start;
    t -= 2.0f;
    return d / 2.0f * (std::sqrt(1.0f - t * t) + 1.0f) + start;
}

float EaseLibrary::OutBounce(float start, float end, float t)
{
    const float d = end - start;
    // Four parabolas of the same width factor, 2.75 squared, meet at the end value: at t = 1 /
    // 2.75 the first gives exactly 1. The later ones dip to 0.75, 0.9375 and 0.984375 of the
    // distance between their touches.
    if (t < 1.0f / 2.75f)
        return d * (7.5625f * t * t) + start;
    if (t < 2.0f / 2.75f)
    {
        t -= 1.5f / 2.75f;
        return d * (7.5625f * t * t + 0.75f) + start;
    }
    if (t < 2.5f / 2.75f)
    {
        t -= 2.25f / 2.75f;
        return d * (7.5625f * t * t + 0.9375f) + start;
    }
    t -= 2.625f / 2.75f;
    return d * (7.5625f * t * t + 0.984375f) + start;
}
float EaseLibrary::InBounce(float start, float end, float t)
{
    const float d = end - start;
    // The bounce is played backwards and taken from the full distance, so the small bounces come
    // first.
    return d - OutBounce(0.0f, d, 1.0f - t) + start;
}
float EaseLibrary::InOutBounce(float start, float end, float t)
{
    const float d = end - start;
    // Each half runs a whole bounce curve at double speed and half height; the second is raised by
    // d / 2.
    if (t < 0.5f)
        return InBounce(0.0f, d, 2.0f * t) * 0.5f + start;
    return OutBounce(0.0f, d, 2.0f * t - 1.0f) * 0.5f + d * 0.5f + start;
}

float EaseLibrary::InBack(float start, float end, float t)
{
    // The curve first backs away from the end: t = 0.5 gives about -0.09 of the distance.
    return (end - start) * t * t * ((kBack + 1.0f) * t - kBack) + start;
}
float EaseLibrary::OutBack(float start, float end, float t)
{
    t -= 1.0f;
    return (end - start) * (t * t * ((kBack + 1.0f) * t + kBack) + 1.0f) + start;
}
float EaseLibrary::InOutBack(float start, float end, float t)
{
    const float d = end - start;
    t *= 2.0f;
    if (t < 1.0f)
        return d / 2.0f * (t * t * ((kInOutBack + 1.0f) * t - kInOutBack)) + start;
    t -= 2.0f;
    return d / 2.0f * (t * t * ((kInOutBack + 1.0f) * t + kInOutBack) + 2.0f) + start;
}

float EaseLibrary::Punch(float amplitude, float t)
{
    // The fading wave is not quite 0 at t = 1, so the rest value is returned directly.
    if (t == 0.0f || t == 1.0f)
        return 0.0f;
    // The phase shift of a wave that starts at its rest point (asin 0).
    const float shift = kElasticPeriod / (2.0f * kPi) * std::asin(0.0f);
    // The shift works out as 0, so the wave starts at rest. Its first peak, at t = 0.075, reaches
    // about 0.59 of the amplitude.
    return amplitude * std::exp2(-10.0f * t) * std::sin((t - shift) * (2.0f * kPi) / kElasticPeriod);
}

float EaseLibrary::InElastic(float start, float end, float t)
{
    // At t = 0 the formula would be off by about 0.0005 of the distance, so the start is returned
    // as it is.
    if (t == 0.0f)
        return start;
    if (t == 1.0f)
        return end;
    t -= 1.0f;
    return -((end - start) * std::exp2(10.0f * t) * Wave(t)) + start;
}
float EaseLibrary::OutElastic(float start, float end, float t)
{
    if (t == 0.0f)
        return start;
    if (t == 1.0f)
        return end;
    const float d = end - start;
    return d * std::exp2(-10.0f * t) * Wave(t) + d + start;
}
float EaseLibrary::InOutElastic(float start, float end, float t)
{
    if (t == 0.0f)
        return start;
    t *= 2.0f;
    // t is already doubled here, so 2 is the end of the range.
    if (t == 2.0f)
        return end;
    const float d = end - start;
    t -= 1.0f;
    // t now runs from -1 to 1. At 0 the wave is -1, so the second half begins at d - d / 2, the
    // midpoint.
    if (t < 0.0f)
        return -0.5f * (d * std::exp2(10.0f * t) * Wave(t)) + start;
    return d * std::exp2(-10.0f * t) * Wave(t) * 0.5f + d + start;
}
} // namespace AnimalWheel
