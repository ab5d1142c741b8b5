#pragma once
// A box by its minimum and maximum corners. A fresh box is the empty accumulator (+infinity
// minimum, -infinity maximum on every axis), so the first point encapsulated becomes the box.
#include <limits>
#include <type_traits>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"

struct MinMaxAABB
{
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    Vector3f m_Min{kInfinity, kInfinity, kInfinity};
    Vector3f m_Max{-kInfinity, -kInfinity, -kInfinity};

    constexpr void Encapsulate(const Vector3f& point)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            m_Min[axis] = point[axis] < m_Min[axis] ? point[axis] : m_Min[axis];
            m_Max[axis] = point[axis] > m_Max[axis] ? point[axis] : m_Max[axis];
        }
    }

    // False for the fresh box, before any point.
    constexpr bool IsValid() const
    {
        return m_Min.x <= m_Max.x && m_Min.y <= m_Max.y && m_Min.z <= m_Max.z;
    }

    // Corners 0 to 3 lie on the low z face in the order (low x, low y), (high x, low y),
    // (high x, high y), (low x, high y); corners 4 to 7 repeat that order on the high z face.
    constexpr void GetVertices(Vector3f (&out)[8]) const
    {
        for (int k = 0; k < 8; ++k)
        {
            const bool highX = (k & 3) == 1 || (k & 3) == 2;
            const bool highY = (k & 3) >= 2;
            out[k] = Vector3f(highX ? m_Max.x : m_Min.x, highY ? m_Max.y : m_Min.y, k >= 4 ? m_Max.z : m_Min.z);
        }
    }

    constexpr AABB ToAABB() const { return AABB{(m_Max + m_Min) * 0.5f, (m_Max - m_Min) * 0.5f}; }
    static constexpr MinMaxAABB FromAABB(const AABB& box) { return MinMaxAABB{box.GetMin(), box.GetMax()}; }
};

static_assert(sizeof(MinMaxAABB) == 24 && std::is_standard_layout_v<MinMaxAABB> &&
              std::is_trivially_copyable_v<MinMaxAABB>);
