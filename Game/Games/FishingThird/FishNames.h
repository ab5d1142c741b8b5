#pragma once
// The third fishing table's log tag and its object and prefab names as engine strings.
#include <string_view>

#include "ScriptAPI/ScriptTypes.h"

namespace FishingThird
{
inline constexpr const char* kThirdFishTag = "Fishing3";

inline sr::String* ThirdFishName(std::string_view name)
{
    return sr::Autorelease(sr::String::FromUtf8(name));
}
} // namespace FishingThird
