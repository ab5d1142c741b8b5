#pragma once
// The record "OnAnimatorMoveBuiltin" carries (its message data's pointer): an animation's root
// motion of one step for the components that move the game object by it.
#include <cstdint>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

struct RootMotionRecord
{
    Vector3f deltaPosition = Vector3f::zero;
    Quaternionf rotation = Quaternionf::identity;
    // 1 keeps a body's own vertical motion under gravity, 0 gives the animation's.
    float gravityWeight = 1.0f;
    // Set by the handler that moved the object; a handled record moves nothing more.
    uint8_t handled = 0;
};
