#pragma once
// The clamps of the particle settings' consistency checks. A value read from a file may be NaN;
// it takes the lower bound, so no comparison downstream sees it.
#include <algorithm>
#include <cmath>

inline float ClampSetting(float value, float lowest, float highest)
{
    return std::isnan(value) ? lowest : std::clamp(value, lowest, highest);
}

inline float AtLeastSetting(float value, float lowest)
{
    return std::isnan(value) ? lowest : std::max(value, lowest);
}
