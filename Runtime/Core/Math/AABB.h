#pragma once
// An axis-aligned box as its centre and its half size along each axis.
#include <type_traits>

#include "Runtime/Core/Math/Vector3.h"

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent;

    static const AABB zero;

    constexpr Vector3f GetMin() const { return m_Center - m_Extent; }
    constexpr Vector3f GetMax() const { return m_Center + m_Extent; }
    // Corner k lies on the +extent side of x, y and z where bits 0, 1 and 2 of k are set:
    // corner 0 is the minimum, corner 7 the maximum.
    constexpr void GetVertices(Vector3f (&out)[8]) const
    {
        for (int k = 0; k < 8; ++k)
            out[k] = Vector3f(m_Center.x + ((k & 1) ? m_Extent.x : -m_Extent.x),
                              m_Center.y + ((k & 2) ? m_Extent.y : -m_Extent.y),
                              m_Center.z + ((k & 4) ? m_Extent.z : -m_Extent.z));
    }

    constexpr bool operator==(const AABB& other) const { return m_Center == other.m_Center && m_Extent == other.m_Extent; }
};

inline constexpr AABB AABB::zero{Vector3f::zero, Vector3f::zero};

static_assert(sizeof(AABB) == 24 && std::is_standard_layout_v<AABB> && std::is_trivially_copyable_v<AABB>);
