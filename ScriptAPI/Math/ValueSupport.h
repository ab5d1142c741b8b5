#pragma once
// What the value types' equality and hashes share: the class library's float equality and float
// hash, and the boxed value behind an object when it is a box of exactly that value type.
#include <bit>
#include <cmath>
#include <cstdint>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace KolviEngine {

// Exact, and two NaNs are equal.
inline bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

inline int32_t FloatHash(float value)
{
    return std::bit_cast<int32_t>(value);
}

// The value in a box of exactly T, or null for anything else.
template <class T>
const T* BoxedValueOf(sr::Object* object)
{
    if (!object || object->GetClass() != &T::Class())
        return nullptr;
    return static_cast<const T*>(sr::UnboxValue(object));
}

} // namespace KolviEngine
