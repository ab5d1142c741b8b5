#pragma once
// A JSON object of text members as the platform's JSON writer makes it: compact, or
// pretty-printed with line breaks and two-space indentation; members in the given order.
#include <string>
#include <utility>
#include <vector>

namespace NativeGlue {

using JsonMembers = std::vector<std::pair<std::string, std::string>>;

std::string JsonObjectText(const JsonMembers& members, bool pretty);

} // namespace NativeGlue
