#pragma once
// Distances inward from the four sides of a rectangle (borders, margins, paddings of GUI styles).
#include <cstdint>

struct RectOffset
{
    int32_t m_Left = 0;
    int32_t m_Right = 0;
    int32_t m_Top = 0;
    int32_t m_Bottom = 0;

    constexpr bool operator==(const RectOffset&) const = default;
};

static_assert(sizeof(RectOffset) == 16);
