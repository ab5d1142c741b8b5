#pragma once
// A sphere by its centre and radius.
#include <type_traits>

#include "Runtime/Core/Math/Vector3.h"

struct Sphere
{
    Vector3f m_Center = Vector3f::zero;
    float m_Radius = 0.0f;
};

static_assert(sizeof(Sphere) == 16 && std::is_standard_layout_v<Sphere> && std::is_trivially_copyable_v<Sphere>);
