#pragma once
// Lenient conversions between the engine's UTF-8 strings and the UTF-16 of the script runtime
// and the engine's wide strings. UTF-8 to UTF-16 stops at an unfinished last sequence (the units
// so far are the result), fails on a malformed one and turns characters above U+FFFF into the
// single unit U+FFFD. UTF-16 to UTF-8 never fails: a surrogate pair becomes one 4-byte sequence
// and an unpaired surrogate its own 3-byte sequence.
//
// Both check the room they are given: a null text, a negative count, or a buffer too small for
// the result fails with count 0 instead of writing past it. One unit per input byte, and four
// bytes per input unit, are always enough.
#include <cstdint>
#include <string>

bool UTF8ToUTF16(const char* text, int32_t length, uint16_t* units, int32_t capacity, int32_t* unitCount);
bool UTF16ToUTF8(const uint16_t* units, int32_t count, char* bytes, int32_t capacity, int32_t* byteCount);

// The same conversions into strings; a UTF-8 text that fails gives an empty string.
std::u16string UTF8ToUTF16String(const std::string& text);
std::string UTF16ToUTF8String(const std::u16string& units);
