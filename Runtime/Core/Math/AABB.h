#pragma once
// An axis-aligned box as its centre and its half size along each axis.
#include <type_traits>

#include "Runtime/Core/Math/Vector3.h"

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    constexpr bool operator==(const AABB& other) const { return m_Center == other.m_Center && m_Extent == other.m_Extent; }
};

static_assert(sizeof(AABB) == 24 && std::is_standard_layout_v<AABB> && std::is_trivially_copyable_v<AABB>);
