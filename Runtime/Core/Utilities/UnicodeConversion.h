#pragma once
// UTF-8 to UTF-16 conversion for text that reaches the text renderer and the script layer.
#include <cstddef>

// Converts length bytes of UTF-8 into UTF-16 code units. out must hold at least length units
// (no UTF-8 sequence yields more units than it has bytes). Invalid input (a stray or missing
// continuation byte, an overlong form, a surrogate or a code point above U+10FFFF) answers false
// with a count of 0.
bool ConvertUTF8toUTF16(const char* text, size_t length, char16_t* out, size_t& outCount);
