#pragma once
// Arithmetic on amounts a server sends (gold, bets, stocks, rates): a hostile or broken server
// may send any value, so a sum, difference, product or negation that leaves the type's range
// stops at its nearest limit instead of overflowing, and logs one line naming what it computed.
#include <concepts>
#include <cstdint>
#include <limits>
#include <string_view>

namespace GameCore
{
// The line of a saturated result (the limit it stopped at).
void LogAmountSaturated(std::string_view what, bool high);

template<std::signed_integral T>
T SaturateAmount(__int128 exact, std::string_view what)
{
    if (exact > std::numeric_limits<T>::max())
    {
        LogAmountSaturated(what, true);
        return std::numeric_limits<T>::max();
    }
    if (exact < std::numeric_limits<T>::min())
    {
        LogAmountSaturated(what, false);
        return std::numeric_limits<T>::min();
    }
    return T(exact);
}

template<std::signed_integral T>
T AddAmounts(T a, T b, std::string_view what)
{
    return SaturateAmount<T>(__int128(a) + b, what);
}
template<std::signed_integral T>
T SubtractAmounts(T a, T b, std::string_view what)
{
    return SaturateAmount<T>(__int128(a) - b, what);
}
template<std::signed_integral T>
T MultiplyAmounts(T a, T b, std::string_view what)
{
    return SaturateAmount<T>(__int128(a) * b, what);
}
// Division by zero answers 0; the one overflowing quotient (the lowest value by -1) saturates.
template<std::signed_integral T>
T DivideAmounts(T a, T b, std::string_view what)
{
    return b == 0 ? T(0) : SaturateAmount<T>(__int128(a) / b, what);
}
// The whole sum computed exactly, then limited once, so an order of the values that would pass a
// limit on the way gives the same result as any other.
template<class Range>
auto SumAmounts(const Range& values, std::string_view what)
{
    using T = std::remove_cvref_t<decltype(*std::begin(values))>;
    __int128 exact = 0;
    for (const T value : values)
        exact += value;
    return SaturateAmount<T>(exact, what);
}
} // namespace GameCore
