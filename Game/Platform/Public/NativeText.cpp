/*
 * Copies a C string into a std::string, null becoming empty.
 */
#include "Game/Platform/Public/NativeText.h"

namespace NativeGlue {

std::string MakeText(const char* text)
{
    return text ? std::string(text) : std::string();
}

} // namespace NativeGlue
