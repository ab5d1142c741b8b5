/*
 * Copies the registered member name; without one, a value of 99 gives "99".
 */
#include "Game/Core/Common/EnumNames.h"

namespace GameCore
{
std::string NameOfEnumValue(const sr::ClassInfo& enumClass, int64_t value)
{
    const char* name = sr::EnumMemberName(enumClass, value);
    return name ? std::string(name) : std::to_string(value);
}
} // namespace GameCore
