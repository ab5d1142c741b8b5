#pragma once
// A ray of a query: where it starts and where it points. Queries expect a direction of unit
// length; their callers normalise it.
#include <type_traits>

#include "Runtime/Core/Math/Vector3.h"

struct Ray
{
    Vector3f m_Origin;
    Vector3f m_Direction;
};

static_assert(sizeof(Ray) == 24 && std::is_standard_layout_v<Ray> && std::is_trivially_copyable_v<Ray>);
