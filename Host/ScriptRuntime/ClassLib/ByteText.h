#pragma once
// Texts made of bytes, as the class library's conversions and digests give them, through
// OpenSSL's EVP interface: standard Base64 (with padding, no line breaks) and MD5 digests as
// hexadecimal digits. The one implementation for script code and the native glue alike.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sr {

std::string Base64Encode(std::span<const uint8_t> bytes);
// None for text that is no padded Base64 (a length that is no multiple of 4, a character
// outside the alphabet).
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

enum class HexCase
{
    Lower,
    Upper,
};
// The 32 hexadecimal digits of the bytes' MD5 digest.
std::string Md5Hex(std::string_view bytes, HexCase letters);

} // namespace sr
