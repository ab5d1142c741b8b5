#pragma once
// The conversion of a floating value to Int32 that script code and the engine share, defined for
// every input (a plain C++ conversion of a value outside the range is undefined).
#include <cmath>
#include <cstdint>

namespace sr {

// Truncated toward zero, saturated at the Int32 range; NaN gives 0.
inline int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

} // namespace sr
