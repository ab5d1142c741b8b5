#pragma once
// The SHA-1 digest that names download-cache entries, from the system's crypto library.
#include <cstddef>
#include <string>

// 40 lower-case hexadecimal digits.
std::string SHA1ToHexString(const void* bytes, size_t length);
