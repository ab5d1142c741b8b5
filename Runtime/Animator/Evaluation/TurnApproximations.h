#pragma once
// The runtime's polynomial approximations of the circle functions that the kernels share, so a
// rotation built in one kernel and taken apart in another meets the same values: the sine of a
// quarter turn at most, the cosine and sine of any angle given in turns, and the arc sine.
#include <cmath>

namespace pelvaro::math
{
// y (6.2831855 - 41.283184 y² + 76.03546 y⁴), about sin(2π y) for y in a quarter turn.
inline float quarterTurnSine(float y)
{
    const float y2 = y * y;
    return y * (6.2831855f - 41.283184f * y2 + 76.03546f * y2 * y2);
}
// cos(2π turns), by the distance to the nearest whole turn.
inline float cosineOfTurns(float turns)
{
    return quarterTurnSine(0.25f - std::fabs(turns - std::nearbyint(turns)));
}
// sin(2π turns).
inline float sineOfTurns(float turns)
{
    return cosineOfTurns(turns - 0.25f);
}
// asin(g) for g in [-1, 1].
inline float arcSine(float g)
{
    const float a = std::fabs(g);
    return std::copysign(1.57046f + std::sqrt(1 - a) * (0.202755f * a - 1.57046f - 0.0472596f * g * g), g);
}
} // namespace pelvaro::math
