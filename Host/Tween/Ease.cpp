/*
 * Maps a tween's progress, 0 to 1, to the eased share of the way, keeping no state between calls.
 * `Evaluate` picks the curve; most Out and In forms mirror each other, and the InOut forms join
 * the two at the middle. The curves start at 0 and end at 1 up to float rounding, but the back and
 * elastic ones leave that range on the way, so results must not be taken as bounded.
 */
#include "Host/Tween/Ease.h"

#include <cmath>
#include <numbers>

namespace Tweening
{
namespace
{
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;
// The elastic curves' period, as a share of the duration; their amplitude is one.
constexpr float kElasticPeriod = 0.3f;

// Four parabolas of the same steepness, each with its low point further on and higher up. They
// meet at 1: at t = 2/d the second gives 0.25 + 0.75 and the third starts from 0.0625 + 0.9375.
float OutBounce(float t)
{
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d)
        return n * t * t;
    if (t < 2 / d)
    {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d)
    {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float OutElastic(float t)
{
    // Pins both ends, as the formula alone would give about 1.0005 at t = 1.
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0.0f : 1.0f;
    // A quarter period back puts the sine at -1 for t = 0, so the curve starts from 1 - 1 = 0.
    const float shift = kElasticPeriod / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - shift) * 2 * kPi / kElasticPeriod) + 1;
}

float InElastic(float t)
{
    return 1 - OutElastic(1 - t);
}

// In and Out of the power curves; InOut halves them.
float InPower(float t, int power)
{
    return std::pow(t, static_cast<float>(power));
}
float OutPower(float t, int power)
{
    return 1 - std::pow(1 - t, static_cast<float>(power));
}
template<class In, class Out>
float InOut(float t, In in, Out out)
{
    // Each half runs its curve over the full 0 to 1 at half height. With the quadratic pair, 0.25
    // gives 0.25 / 2 = 0.125 and 0.75 gives 0.5 + 0.75 / 2 = 0.875.
    return t < 0.5f ? in(2 * t) / 2 : 0.5f + out(2 * t - 1) / 2;
}
} // namespace

float Evaluate(Ease ease, float t)
{
    const auto inSine = [](float x) { return 1 - std::cos(x * kPi / 2); };
    const auto outSine = [](float x) { return std::sin(x * kPi / 2); };
    // The power never reaches zero: at x = 0 it would still be about 0.001, hence the fixed start.
    const auto inExpo = [](float x) { return x <= 0 ? 0.0f : std::pow(2.0f, 10 * (x - 1)); };
    const auto outExpo = [](float x) { return x >= 1 ? 1.0f : 1 - std::pow(2.0f, -10 * x); };
    // Needs x within -1 to 1; beyond that the root is of a negative number and the result is NaN.
    const auto inCirc = [](float x) { return 1 - std::sqrt(1 - x * x); };
    const auto outCirc = [](float x) { return std::sqrt(1 - (x - 1) * (x - 1)); };
    // Dips below zero first: x = 0.5 gives about -0.088, and `outBack` mirrors that to about
    // 1.088.
    const auto inBack = [](float x) { return x * x * ((kBackOvershoot + 1) * x - kBackOvershoot); };
    const auto outBack = [&](float x) { return 1 - inBack(1 - x); };
    const auto inBounce = [](float x) { return 1 - OutBounce(1 - x); };
    switch (ease)
    {
    case Ease::InSine: return inSine(t);
    case Ease::OutSine: return outSine(t);
    case Ease::InOutSine: return InOut(t, inSine, outSine);
    case Ease::InQuad: case Ease::InCubic: case Ease::InQuart: case Ease::InQuint:
        // Relies on the enum keeping the powers of a family three values apart: a cubic three
        // above its quad gives 3 / 3 + 2 = 3. Reordering the enum would change the curves without
        // an error.
        return InPower(t, (static_cast<int>(ease) - static_cast<int>(Ease::InQuad)) / 3 + 2);
    case Ease::OutQuad: case Ease::OutCubic: case Ease::OutQuart: case Ease::OutQuint:
        return OutPower(t, (static_cast<int>(ease) - static_cast<int>(Ease::OutQuad)) / 3 + 2);
    case Ease::InOutQuad: case Ease::InOutCubic: case Ease::InOutQuart: case Ease::InOutQuint:
    {
        const int power = (static_cast<int>(ease) - static_cast<int>(Ease::InOutQuad)) / 3 + 2;
        return InOut(t, [power](float x) { return InPower(x, power); }, [power](float x) { return OutPower(x, power); });
    }
    case Ease::InExpo: return inExpo(t);
    case Ease::OutExpo: return outExpo(t);
    case Ease::InOutExpo: return InOut(t, inExpo, outExpo);
    case Ease::InCirc: return inCirc(t);
    case Ease::OutCirc: return outCirc(t);
    case Ease::InOutCirc: return InOut(t, inCirc, outCirc);
    case Ease::InElastic: return InElastic(t);
    case Ease::OutElastic: return OutElastic(t);
    case Ease::InOutElastic: return InOut(t, InElastic, OutElastic);
    case Ease::InBack: return inBack(t);
    case Ease::OutBack: return outBack(t);
    case Ease::InOutBack: return InOut(t, inBack, outBack);
    case Ease::InBounce: return inBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return InOut(t, inBounce, OutBounce);
    case Ease::Unset: case Ease::Linear: break;
    }
    return t;
}
} // namespace Tweening
