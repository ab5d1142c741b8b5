#pragma once
// The engine's shared text functions: printf-style formatting into strings (the way every log
// message is built), comparisons, number and hex conversions, splitting, trimming and the
// engine version parser.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Core/Utilities/LabelledString.h"

// Formatting goes through one fixed stack buffer of this size and never grows it: a result
// holds at most kFormatBufferSize - 1 bytes and longer output is cut.
constexpr int kFormatBufferSize = 10240;

std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list arguments);
TempString FormatTempString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The vsnprintf result: the length the whole output would have had, or negative on an error.
int FormatToBuffer(char* buffer, size_t size, const char* format, va_list arguments);

// The difference of the first differing bytes taken as unsigned, or 0.
int StrCmp(const char* a, const char* b);
// The same after mapping "A"-"Z" to "a"-"z"; other bytes are compared unchanged.
int StrICmp(const char* a, const char* b);
bool BeginsWith(std::string_view text, std::string_view prefix);
// Byte-exact; a suffix longer than the text gives false.
bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool StringEquals(std::string_view a, std::string_view b);

std::string IntToString(int32_t value);
std::string UnsignedIntToString(uint32_t value);
std::string Int64ToString(int64_t value);
std::string UInt64ToString(uint64_t value);
std::string FloatToString(double value);

// Leading blanks, an optional sign and decimal digits; 0 without digits, clamped on overflow.
long StringToInt(const char* text);
// An optional sign, digits and an optional "." with more digits; no exponent and no blanks.
// Text without digits gives 0. charactersUsed (may be null) receives the count of characters
// taken, the "." included even when no digit follows it.
float StringToFloat(const char* text, int32_t* charactersUsed);

// Two characters per byte, high nibble first; the characters are not validated. A text that
// ends early gives 0 for the bytes it lacks.
void HexToBytes(const char* text, size_t byteCount, uint8_t* outBytes);
// Writes 2 x count lower-case hex characters (no terminating NUL).
void BytesToHex(const uint8_t* bytes, size_t count, char* outCharacters);
std::string BytesToHexString(const void* bytes, size_t count);

// Packs an engine version ("7.1.2b3") into decimal digits, one per nibble: major (two digits),
// minor, patch, the release letter's code and a three-digit build number.
uint32_t VersionStringToNumber(const char* text);

std::string ConcatStrings(std::string_view a, std::string_view b);
// a, then the separator only when a and b are both non-empty, then b.
TempString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b);
// Appends the non-empty pieces between separators to out. With a maximum of n > 0 the n-th
// piece is everything after the separator that ends piece n - 1. A maximum of 0 or less means no
// limit.
void SplitString(std::string_view text, char separator, std::vector<std::string>& out, int maximum);
// The text without the leading and trailing characters that are in the set.
std::string TrimChars(std::string_view text, std::string_view set);
