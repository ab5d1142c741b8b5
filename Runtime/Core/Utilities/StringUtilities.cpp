/*
 * Formats, compares, converts and splits text without any state shared between calls. Formatted
 * output passes through FormatToBuffer into a stack buffer, a large one for general text and a
 * small one for numbers, and is then copied into the returned string. The two C-string comparisons
 * share one loop and differ only in the byte mapping they hand it. The parsers walk a pointer
 * forward and stop at the first character they cannot use, so malformed text gives a partial or
 * zero result and no error.
 */
#include "Runtime/Core/Utilities/StringUtilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Result is the string type to build, so std::string and TempString share one path. A formatting
// error gives an empty Result. The argument list is used up by the call, so the caller may only
// end it afterwards.
template <class Result>
Result FormatThroughBuffer(const char* format, va_list arguments)
{
    char buffer[kFormatBufferSize];
    if (FormatToBuffer(buffer, sizeof(buffer), format, arguments) < 0)
        return Result();
    return Result(buffer);
}

// Counts the terminating NUL, so a number keeps at most 254 characters.
constexpr size_t kNumberBufferSize = 255;

std::string FormatNumber(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatNumber(const char* format, ...)
{
    char buffer[kNumberBufferSize];
    va_list arguments;
    va_start(arguments, format);
    const int written = FormatToBuffer(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return written < 0 ? std::string() : std::string(buffer);
}

unsigned char ToLowerASCII(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

bool EqualIgnoringCase(const char* a, const char* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (ToLowerASCII(a[i]) != ToLowerASCII(b[i]))
            return false;
    return true;
}

// Stops at the first difference or at a NUL common to both. A shorter text loses because its NUL
// is below any other byte: "ab" against "abc" gives 0 - 99 = -99. Passing through unsigned char
// keeps bytes above 0x7F greater than ASCII.
int CompareBytes(const char* a, const char* b, unsigned char (*map)(unsigned char))
{
    for (;; ++a, ++b)
    {
        const unsigned char left = map(*a);
        const unsigned char right = map(*b);
        if (left != right || left == 0)
            return int(left) - int(right);
    }
}

unsigned char Unchanged(unsigned char c)
{
    return c;
}

// Relies on the ASCII order of digits, upper case, lower case: "F" is 70 - 55 = 15 and "f" is 102
// - 87 = 15. Other characters give meaningless values.
uint8_t HexDigitValue(char c)
{
    if (c <= '9')
        return uint8_t(c - 48);
    if (c <= 'Z')
        return uint8_t(c - 55);
    return uint8_t(c - 87);
}

// The code fills the top nibble of the low 16 bits, above the build number. Its values rise in the
// order d, a, b, f or r, p, so packed versions that differ only in the letter compare in that
// order as plain integers. An unknown letter gives 0 and sorts below them all.
uint32_t ReleaseLetterCode(char letter)
{
    switch (ToLowerASCII(letter))
    {
    case 'a':
        return 0x4000;
    case 'b':
        return 0x6000;
    case 'd':
        return 0x2000;
    case 'f':
    case 'r':
        return 0x8000;
    case 'p':
        return 0xA000;
    default:
        return 0;
    }
}

uint32_t DigitOf(char c)
{
    return uint32_t(c - '0');
}
} // namespace

int FormatToBuffer(char* buffer, size_t size, const char* format, va_list arguments)
{
    return std::vsnprintf(buffer, size, format, arguments);
}

std::string FormatStringV(const char* format, va_list arguments)
{
    return FormatThroughBuffer<std::string>(format, arguments);
}

std::string FormatString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::string result = FormatStringV(format, arguments);
    va_end(arguments);
    return result;
}

TempString FormatTempString(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    TempString result = FormatThroughBuffer<TempString>(format, arguments);
    va_end(arguments);
    return result;
}

int StrCmp(const char* a, const char* b)
{
    return CompareBytes(a, b, &Unchanged);
}

int StrICmp(const char* a, const char* b)
{
    return CompareBytes(a, b, &ToLowerASCII);
}

bool BeginsWith(std::string_view text, std::string_view prefix)
{
    return text.starts_with(prefix);
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    // The length test must come first: with a longer suffix the subtraction would point before the
    // start of the text.
    return suffixLength <= textLength && std::memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    return suffixLength <= textLength && EqualIgnoringCase(text + textLength - suffixLength, suffix, suffixLength);
}

bool StringEquals(std::string_view a, std::string_view b)
{
    return a == b;
}

std::string IntToString(int32_t value)
{
    return FormatNumber("%i", value);
}

std::string UnsignedIntToString(uint32_t value)
{
    return FormatNumber("%u", value);
}

std::string Int64ToString(int64_t value)
{
    // The cast matches the argument to %lli, since int64_t is plain long on some platforms.
    return FormatNumber("%lli", (long long)value);
}

std::string UInt64ToString(uint64_t value)
{
    return FormatNumber("%llu", (unsigned long long)value);
}

std::string FloatToString(double value)
{
    return FormatNumber("%f", value);
}

long StringToInt(const char* text)
{
    // strtol reads the same text as atol and, unlike it, has a defined result on overflow.
    return text ? std::strtol(text, nullptr, 10) : 0;
}

// Sums in double and narrows to float once at the end. The decimal point is "." whatever the C
// locale says.
float StringToFloat(const char* text, int32_t* charactersUsed)
{
    // Null is read as empty text, so both loops end at once and the result is 0.
    const char* position = text ? text : "";
    bool negative = false;
    if (*position == '+' || *position == '-')
        negative = *position++ == '-';
    double value = 0.0;
    for (; *position >= '0' && *position <= '9'; ++position)
        value = value * 10.0 + (*position - '0');
    if (*position == '.')
    {
        // Each further digit weighs a tenth of the one before: "1.25" becomes 1 + 2 x 0.1 + 5 x
        // 0.01.
        double scale = 0.1;
        for (++position; *position >= '0' && *position <= '9'; ++position)
        {
            value += (*position - '0') * scale;
            scale *= 0.1;
        }
    }
    // For null text, position points into the empty literal and has no distance to text, hence the
    // separate 0. For "-1.25x" it stops at the "x" and gives 5.
    if (charactersUsed)
        *charactersUsed = int32_t(text ? position - text : 0);
    return float(negative ? -value : value);
}

void HexToBytes(const char* text, size_t byteCount, uint8_t* outBytes)
{
    // The scan stops after byteCount * 2 characters, so a text that long needs no terminating NUL.
    size_t available = text ? strnlen(text, byteCount * 2) : 0;
    for (size_t i = 0; i < byteCount; ++i)
    {
        // A byte needs both of its characters. "ab1" has 3 available: byte 0 is 0xAB, while byte 1
        // would need index 3 and becomes 0, dropping the lone "1".
        if (2 * i + 1 < available)
            outBytes[i] = uint8_t((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
        else
            outBytes[i] = 0;
    }
}

void BytesToHex(const uint8_t* bytes, size_t count, char* outCharacters)
{
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i)
    {
        outCharacters[2 * i] = kDigits[bytes[i] >> 4];
        outCharacters[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
}

std::string BytesToHexString(const void* bytes, size_t count)
{
    // The string gets its full size first because BytesToHex writes in place and adds no
    // terminator.
    std::string result(count * 2, '\0');
    BytesToHex(static_cast<const uint8_t*>(bytes), count, result.data());
    return result;
}

uint32_t VersionStringToNumber(const char* text)
{
    if (!text || !*text)
        return 0;
    const char* position = text;
    uint32_t majorTens = 0;
    uint32_t majorOnes = DigitOf(*position++);
    // A second digit moves the first one to the tens: "12" gives tens 1 and ones 2.
    if (*position >= '0' && *position <= '8')
    {
        majorTens = majorOnes;
        majorOnes = DigitOf(*position++);
    }
    uint32_t minor = 0;
    uint32_t patch = 0;
    // A "." is taken even when the text ends right after it, leaving that number 0.
    if (*position == '.' && *++position)
    {
        minor = DigitOf(*position++);
        if (*position == '.' && *++position)
            patch = DigitOf(*position++);
    }
    // Without a letter the version packs like an "f" release with build 0, so "7.1.2" and
    // "7.1.2f0" both give 0x07128000.
    uint32_t letter = 0x8000;
    uint32_t build = 0;
    if (*position)
    {
        letter = ReleaseLetterCode(*position++);
        // At most three digits are read, which is what the low 12 bits can hold; later characters
        // are ignored.
        for (int digit = 0; digit < 3 && *position; ++digit)
            build = build * 10 + DigitOf(*position++);
    }
    // Build 123 is split into 1, 2 and 3 and lands as 0x123, so the hex form of the result reads
    // like the version: "12.0.1p4" is 0x1201A004.
    return majorTens << 28 | majorOnes << 24 | minor << 20 | patch << 16 | letter | (build / 100) << 8 |
           (build / 10 % 10) << 4 | build % 10;
}

std::string ConcatStrings(std::string_view a, std::string_view b)
{
    std::string result;
    result.reserve(a.size() + b.size());
    result.append(a).append(b);
    return result;
}

TempString JoinWithSeparator(std::string_view a, std::string_view separator, std::string_view b)
{
    TempString result;
    const bool separate = !a.empty() && !b.empty();
    result.reserve(a.size() + (separate ? separator.size() : 0) + b.size());
    result.append(a);
    if (separate)
        result.append(separator);
    result.append(b);
    return result;
}

void SplitString(std::string_view text, char separator, std::vector<std::string>& out, int maximum)
{
    // The single allowed piece is the whole text, separators included.
    if (maximum == 1)
    {
        if (!text.empty())
            out.emplace_back(text);
        return;
    }
    size_t start = 0;
    for (size_t end; (end = text.find(separator, start)) != std::string_view::npos; start = end + 1)
    {
        // Neighbouring separators enclose nothing; the skipped piece does not count towards the
        // maximum.
        if (end == start)
            continue;
        out.emplace_back(text.substr(start, end - start));
        // A maximum of 2 here means one piece is left, and it takes the rest unsplit. The break
        // skips the loop's own step, so start is moved past the separator by hand: "a,,b,c" gives
        // "a" and ",b,c".
        if (maximum == 2)
        {
            start = end + 1;
            break;
        }
        // Counts down towards 2. Zero and negative values stay as they are and so never reach the
        // limit.
        if (maximum > 0)
            --maximum;
    }
    // After a trailing separator start equals the size, so "a," adds no empty last piece.
    if (start < text.size())
        out.emplace_back(text.substr(start));
}

std::string TrimChars(std::string_view text, std::string_view set)
{
    if (set.empty())
        return std::string(text);
    const size_t first = text.find_first_not_of(set);
    // Reached when the text is empty or consists only of characters in the set.
    if (first == std::string_view::npos)
        return std::string();
    // A kept character exists by now, so this search cannot fail. "\t-a b-\n" with the set "\t\n-"
    // gives first 2 and last 4, a length of 3: "a b".
    const size_t last = text.find_last_not_of(set);
    return std::string(text.substr(first, last - first + 1));
}
