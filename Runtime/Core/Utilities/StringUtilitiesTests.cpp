/*
 * Pins down the exact results of the text functions, mostly through tables of inputs and expected
 * values run by one loop per test. The tables concentrate on the edges: cut output, empty and null
 * text, integer limits, incomplete input and limits on the number of pieces. Failure messages
 * generally carry the input, which tells the rows of a table apart. The last two tests cover the
 * temporary string type and the release of temporary buffers.
 */
#include "Runtime/Core/Utilities/StringUtilities.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace
{
// FormatToBuffer takes a va_list, so this wrapper lets a test pass plain arguments.
int FormatIntoSmallBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int FormatIntoSmallBuffer(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int written = FormatToBuffer(buffer, size, format, arguments);
    va_end(arguments);
    return written;
}
} // namespace

// The buffer holds 10240 bytes and one goes to the NUL, which leaves 10239. Both string types must
// be cut at the same place.
TEST(StringUtilities, FormatStringCutsLongOutputAt10239Bytes)
{
    const std::string longText(20000, 'x');
    const std::string result = FormatString("%s", longText.c_str());
    EXPECT_EQ(std::string(10239, 'x'), result);
    EXPECT_EQ(std::string(10239, 'x'), FormatTempString("%s", longText.c_str()).c_str());
}

TEST(StringUtilities, FormatStringFormatsLikePrintf)
{
    EXPECT_EQ("id 42 name cube 1.50", FormatString("id %d name %s %.2f", 42, "cube", 1.5));
    EXPECT_EQ("", FormatString("%s", ""));
}

TEST(StringUtilities, FormatToBufferAnswersTheFullLength)
{
    char buffer[4];
    // Three characters and the NUL fit into the 4 bytes, yet the answer is 5. A caller can detect
    // cut output by a result that is not below the buffer size.
    EXPECT_EQ(5, FormatIntoSmallBuffer(buffer, sizeof(buffer), "%s", "hello"));
    EXPECT_STREQ("hel", buffer);
}

TEST(StringUtilities, ComparisonsFollowTheirByteRules)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sensitiveSign;
        int insensitiveSign;
    };
    // In the row with "a[" and "A{" the two orders disagree. Byte order decides on "a" above "A",
    // while the mapped order finds these equal and decides on "[" (0x5B) below "{" (0x7B).
    const Case cases[] = {
        {"ABC", "abd", -1, -1},
        {"abc", "abc", 0, 0},
        {"ABC", "abc", -1, 0},
        // "[" and "{" are compared unchanged: only A-Z is mapped.
        {"a[", "A{", 1, -1},
        {"ab", "abc", -1, -1},
        // Bytes above 0x7F count as unsigned.
        {"\xE9", "a", 1, 1},
    };
    // The table fixes only the direction, so differences such as 65 - 97 = -32 are reduced to -1,
    // 0 or 1.
    auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.sensitiveSign, sign(StrCmp(test.a, test.b))) << test.a << " " << test.b;
        EXPECT_EQ(test.insensitiveSign, sign(StrICmp(test.a, test.b))) << test.a << " " << test.b;
    }
    // Here the value itself is checked: the result is the byte difference, not just its sign.
    EXPECT_EQ('c' - 'd', StrCmp("abc", "abd"));
}

TEST(StringUtilities, PrefixSuffixAndEquality)
{
    struct Case
    {
        const char* text;
        const char* affix;
        bool beginsWith;
        bool endsWith;
        bool endsWithIgnoringCase;
    };
    // An empty affix matches at both ends, and an affix longer than the text matches at neither.
    const Case cases[] = {
        {"file.ASSETS", "file", true, false, false},
        {"file.ASSETS", ".assets", false, false, true},
        {"file.ASSETS", ".ASSETS", false, true, true},
        {"ab", "abc", false, false, false},
        {"abc", "", true, true, true},
    };
    for (const Case& test : cases)
    {
        const size_t textLength = std::strlen(test.text);
        const size_t affixLength = std::strlen(test.affix);
        EXPECT_EQ(test.beginsWith, BeginsWith(test.text, test.affix)) << test.text << " " << test.affix;
        EXPECT_EQ(test.endsWith, EndsWith(test.text, textLength, test.affix, affixLength)) << test.text;
        EXPECT_EQ(test.endsWithIgnoringCase, EndsWithCaseInsensitive(test.text, textLength, test.affix, affixLength))
            << test.text << " " << test.affix;
    }
    // The explicit length of 3 keeps the NUL inside the strings. The pair that differs only after
    // it shows that the comparison does not stop there.
    EXPECT_TRUE(StringEquals(std::string("a\0b", 3), std::string("a\0b", 3)));
    EXPECT_FALSE(StringEquals(std::string("a\0b", 3), std::string("a\0c", 3)));
    EXPECT_FALSE(StringEquals("ab", "abc"));
}

TEST(StringUtilities, NumbersToText)
{
    // The limits of each type show that the format's width and sign fit: a signed format would
    // print UINT32_MAX as -1.
    EXPECT_EQ("-2147483648", IntToString(INT32_MIN));
    EXPECT_EQ("4294967295", UnsignedIntToString(UINT32_MAX));
    EXPECT_EQ("-9223372036854775808", Int64ToString(INT64_MIN));
    EXPECT_EQ("18446744073709551615", UInt64ToString(UINT64_MAX));
    EXPECT_EQ("1.250000", FloatToString(1.25));
    // A number too long for the 255-character buffer is cut.
    EXPECT_EQ(254u, FloatToString(1e300).size());
}

TEST(StringUtilities, StringToIntFollowsAtolRules)
{
    struct Case
    {
        const char* text;
        long expected;
    };
    // Parsing stops at the first non-digit, so "  -17xyz" gives -17, and a value beyond the range
    // of long is clamped to LONG_MAX.
    const Case cases[] = {{"42", 42}, {"  -17xyz", -17}, {"+5", 5}, {"abc", 0}, {"", 0}, {"99999999999999999999", LONG_MAX}};
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, StringToInt(test.text)) << test.text;
    EXPECT_EQ(0, StringToInt(nullptr));
}

TEST(StringUtilities, StringToFloatReadsSignDigitsAndFraction)
{
    struct Case
    {
        const char* text;
        float expected;
        int32_t used;
    };
    // The used count shows where reading stopped. "1e5" ends at the "e" with 1 character taken, a
    // lone "+" is taken although the value is 0, and " 1" takes nothing because blanks are not
    // skipped.
    const Case cases[] = {
        {"-1.25x", -1.25f, 5}, {"1.", 1.0f, 2},   {"+", 0.0f, 1},  {"1e5", 1.0f, 1},
        {"abc", 0.0f, 0},      {" 1", 0.0f, 0},   {"0.5", 0.5f, 3}, {"123", 123.0f, 3},
    };
    for (const Case& test : cases)
    {
        // Starts at -1, which no row expects, so a count that was not written is noticed.
        int32_t used = -1;
        EXPECT_FLOAT_EQ(test.expected, StringToFloat(test.text, &used)) << test.text;
        EXPECT_EQ(test.used, used) << test.text;
    }
    EXPECT_FLOAT_EQ(2.5f, StringToFloat("2.5", nullptr));
}

TEST(StringUtilities, HexRoundTrip)
{
    const uint8_t bytes[] = {0x0A, 0xFF};
    EXPECT_EQ("0aff", BytesToHexString(bytes, 2));
    uint8_t decoded[2] = {};
    // Both letter cases are read, while BytesToHex writes only lower case.
    HexToBytes("0AfF", 2, decoded);
    EXPECT_EQ(0x0A, decoded[0]);
    EXPECT_EQ(0xFF, decoded[1]);
    EXPECT_EQ("", BytesToHexString(bytes, 0));
}

TEST(StringUtilities, HexToBytesNeverReadsPastTheText)
{
    // Non-zero start values prove that the bytes without text are written as 0 and not just left
    // alone.
    uint8_t decoded[3] = {1, 2, 3};
    HexToBytes("ab1", 3, decoded);
    EXPECT_EQ(0xAB, decoded[0]);
    EXPECT_EQ(0, decoded[1]);
    EXPECT_EQ(0, decoded[2]);
}

TEST(StringUtilities, VersionStringToNumberPacksTheVersion)
{
    struct Case
    {
        const char* text;
        uint32_t expected;
    };
    // Reading 0x07126003 by nibbles gives major 07, minor 1, patch 2, 6 for "b" and build 003.
    // Missing parts are 0, except that a missing letter counts as 8. "A123" shows that upper case
    // is accepted and that all three build digits are kept.
    const Case cases[] = {
        {"7.1.2b3", 0x07126003}, {"7.1.2", 0x07128000},  {"7.1", 0x07108000},   {"12.0.1p4", 0x1201A004},
        {"", 0},                 {"7", 0x07008000},      {"7.", 0x07008000},    {"7.1.", 0x07108000},
        {"5.6.3f1", 0x05638001}, {"5.6.3A123", 0x05634123}, {"5.6.3x1", 0x05630001}, {"9.0.0r2", 0x09008002},
        // "9" is not taken as a second major digit; it stands where the letter is expected.
        {"19", 0x01000000},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, VersionStringToNumber(test.text)) << test.text;
}

TEST(StringUtilities, ConcatAndJoin)
{
    EXPECT_EQ("ab", ConcatStrings("a", "b"));
    EXPECT_EQ("ab", ConcatStrings(std::string("a"), "b"));
    struct Case
    {
        const char* a;
        const char* b;
        const char* expected;
    };
    // The separator appears only in the row where both sides have text.
    const Case cases[] = {{"", "b", "b"}, {"a", "", "a"}, {"a", "b", "a/b"}, {"", "", ""}};
    for (const Case& test : cases)
        EXPECT_STREQ(test.expected, JoinWithSeparator(test.a, "/", test.b).c_str()) << test.a << "|" << test.b;
}

TEST(StringUtilities, SplitStringHonoursTheMaximum)
{
    struct Case
    {
        const char* text;
        int maximum;
        std::vector<std::string> expected;
    };
    // With a maximum of 3, "a" and "b" are split off and "c" is the remainder, the same pieces as
    // without a limit. With 2 the remainder keeps its leading separator. Text made only of
    // separators yields nothing.
    const Case cases[] = {
        {"a,,b,c", 2, {"a", ",b,c"}},
        {"a,,b,c", 0, {"a", "b", "c"}},
        {"a,,b,c", -1, {"a", "b", "c"}},
        {"a,,b,c", 3, {"a", "b", "c"}},
        {"a,,b,c", 1, {"a,,b,c"}},
        {",a,", 0, {"a"}},
        {"a,", 2, {"a"}},
        {"", 1, {}},
        {"", 0, {}},
        {",,,", 0, {}},
    };
    for (const Case& test : cases)
    {
        std::vector<std::string> pieces;
        SplitString(test.text, ',', pieces, test.maximum);
        EXPECT_EQ(test.expected, pieces) << test.text << " maximum " << test.maximum;
    }
}

TEST(StringUtilities, SplitStringAppendsToTheList)
{
    // The existing "x" must stay in front, as SplitString does not clear the list.
    std::vector<std::string> pieces{"x"};
    SplitString("a b", ' ', pieces, 0);
    EXPECT_EQ((std::vector<std::string>{"x", "a", "b"}), pieces);
}

TEST(StringUtilities, TrimChars)
{
    struct Case
    {
        const char* text;
        const char* set;
        const char* expected;
    };
    // Only the ends are trimmed: the blank inside "a b" stays. An empty set removes nothing, and
    // text made only of set characters becomes empty.
    const Case cases[] = {
        {" x ", " ", "x"}, {"   ", " ", ""}, {" x ", "", " x "}, {"\t-a b-\n", "\t\n-", "a b"}, {"", " ", ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, TrimChars(test.text, test.set)) << test.text;
}

TEST(StringUtilities, TempStringHoldsAtMostTheLongestText)
{
    EXPECT_EQ(kMaxLabelledStringLength, TempString().max_size());
    EXPECT_EQ(kMaxLabelledStringLength, EngineString().max_size());
    // The 100 characters plus the one-digit number make 101, with the appended "7" last.
    TempString text(100, 'y');
    text += FormatTempString("%d", 7);
    EXPECT_EQ(101u, text.size());
    EXPECT_EQ('7', text.back());
}

TEST(StringUtilities, FreeTempBufferClearsTheSlot)
{
    char* buffer = static_cast<char*>(KV_MALLOC(kMemTempAlloc, 64));
    ASSERT_NE(nullptr, buffer);
    // The caller's own pointer variable is expected to be null afterwards, so it cannot be used or
    // freed again by mistake.
    FreeTempBuffer(buffer);
    EXPECT_EQ(nullptr, buffer);
}
