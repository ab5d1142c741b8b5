#pragma once
// A plane by its normal and distance term: the signed distance of a point p is
// Dot(normal, p) + distance, positive in front.
#include <type_traits>

#include "Runtime/Core/Math/Vector3.h"

struct Plane
{
    Vector3f normal = Vector3f::zero;
    float distance = 0.0f;

    constexpr float GetDistanceToPoint(const Vector3f& point) const { return Dot(normal, point) + distance; }
};

static_assert(sizeof(Plane) == 16 && std::is_standard_layout_v<Plane> && std::is_trivially_copyable_v<Plane>);
