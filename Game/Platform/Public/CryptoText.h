#pragma once
// The texts the glue's signatures and answers are made of, through OpenSSL's EVP interface:
// standard Base64 (no line breaks), MD5 digests as hexadecimal digits, and percent escaping.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace NativeGlue {

std::string Base64Encode(const uint8_t* bytes, size_t length);
// 32 upper-case hexadecimal digits.
std::string Md5HexUpper(std::string_view text);
// Writes as "%" and two upper-case hexadecimal digits every byte that a URL does not allow and
// every character of `escaped`; the other URL characters stay.
std::string PercentEscape(std::string_view text, std::string_view escaped);

} // namespace NativeGlue
