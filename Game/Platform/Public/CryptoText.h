#pragma once
// Percent escaping of the glue's signed texts and answers (their Base64 and MD5 digits are the
// script runtime's, `Host/ScriptRuntime/ClassLib/ByteText.h`).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace NativeGlue {

// Writes as "%" and two upper-case hexadecimal digits every byte that a URL does not allow and
// every character of `escaped`; the other URL characters stay.
std::string PercentEscape(std::string_view text, std::string_view escaped);

} // namespace NativeGlue
