#pragma once
// Inside the layer only: the module's vectors and the library's, one into the other.
#include <box2d/b2_math.h>

#include "Runtime/Core/Math/Vector2.h"

namespace Box2DLayer
{
inline b2Vec2 ToB2(const Vector2f& v)
{
    return b2Vec2(v.x, v.y);
}

inline Vector2f FromB2(const b2Vec2& v)
{
    return Vector2f(v.x, v.y);
}
} // namespace Box2DLayer
