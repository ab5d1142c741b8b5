#pragma once
// The engine's vectors as the sound kit takes them. Any thread.
#include "Host/SoundKit/Channel.h"
#include "Runtime/Core/Math/Vector3.h"

inline soundkit::Vector3 KitVector(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}
