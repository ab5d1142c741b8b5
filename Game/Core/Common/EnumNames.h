#pragma once
// The member name of a registered enumeration value, or its number when no member has it (the
// value's string form).
#include <cstdint>
#include <string>
#include <type_traits>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace GameCore
{
std::string NameOfEnumValue(const sr::ClassInfo& enumClass, int64_t value);

template<class E>
std::string EnumName(E value)
{
    static_assert(std::is_enum_v<E>);
    return NameOfEnumValue(sr::ClassOf<E>(), static_cast<int64_t>(value));
}
} // namespace GameCore
