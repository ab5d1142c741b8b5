/*
 * Sends tables of bytes and units through both converters and compares success, count and content,
 * with a marker element behind the room passed in to catch a write beyond it. The later tests pass
 * wrong sizes and null pointers, and take one string through both string forms and back.
 */
#include "Runtime/Player/iOS/TextConversion.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// One UTF-8 input and its expected outcome. units is empty where converts is false, because a
// failure reports a count of 0.
struct UTF8Case
{
    std::vector<uint8_t> bytes;
    bool converts;
    std::vector<uint16_t> units;
};

TEST(TextConversion, UTF8ToUTF16IsLenientAboutTheEndOnly)
{
    // The failing rows include an overlong form (C0 80), an encoded surrogate (ED A0 80), a stray
    // continuation byte (80), a missing one (C3 before 'b') and a value above U+10FFFF (F4 90 80
    // 80). Rows whose last sequence is merely cut short convert and keep the letters before it.
    const UTF8Case cases[] = {
        {{}, true, {}},
        {{'a', 'b'}, true, {'a', 'b'}},
        {{0xC3, 0xA9}, true, {0x00E9}},
        {{0xE4, 0xB8, 0xAD}, true, {0x4E2D}},
        {{0xF0, 0x9F, 0x98, 0x80}, true, {0xFFFD}},
        {{'a', 'b', 0xE4, 0xB8}, true, {'a', 'b'}},
        {{'a', 0xF0}, true, {'a'}},
        {{0xC0, 0x80}, false, {}},
        {{0xED, 0xA0, 0x80}, false, {}},
        {{0x80, 'a'}, false, {}},
        {{'a', 0xC3, 'b'}, false, {}},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, false, {}},
        {{0xF4, 0x90, 0x80, 0x80}, false, {}},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'x'}, false, {}},
    };
    for (const UTF8Case& c : cases)
    {
        std::vector<uint16_t> units(c.bytes.size() + 1, 0xAAAA);
        int32_t count = -1;
        EXPECT_EQ(c.converts, UTF8ToUTF16(reinterpret_cast<const char*>(c.bytes.data()), int32_t(c.bytes.size()),
                                          units.data(), int32_t(c.bytes.size()), &count));
        // Stops the test on a mismatch, since the next line uses count to bound the range it
        // copies.
        ASSERT_EQ(int32_t(c.units.size()), count);
        EXPECT_EQ(c.units, std::vector<uint16_t>(units.begin(), units.begin() + count));
        EXPECT_EQ(0xAAAA, units[c.bytes.size()]) << "written past the room given";
    }
}

TEST(TextConversion, UTF16ToUTF8KeepsUnpairedSurrogates)
{
    struct Case
    {
        std::vector<uint16_t> units;
        std::vector<uint8_t> bytes;
    };
    // An unpaired D83D splits into the bits 1101, 100000 and 111101, which gives ED A0 BD. 07FF is
    // the last value of two bytes and 0800 the first of three.
    const Case cases[] = {
        {{}, {}},
        {{0xD83D, 0xDE00}, {0xF0, 0x9F, 0x98, 0x80}},
        {{0xDC00}, {0xED, 0xB0, 0x80}},
        {{0xD800, 'a'}, {0xED, 0xA0, 0x80, 0x61}},
        {{0xD83D}, {0xED, 0xA0, 0xBD}},
        {{0x00E9, 0x07FF, 0x0800, 0xFFFF}, {0xC3, 0xA9, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF}},
    };
    for (const Case& c : cases)
    {
        std::vector<char> bytes(c.units.size() * 4 + 1, char(0x55));
        int32_t count = -1;
        EXPECT_TRUE(UTF16ToUTF8(c.units.data(), int32_t(c.units.size()), bytes.data(), int32_t(c.units.size() * 4),
                                &count));
        ASSERT_EQ(int32_t(c.bytes.size()), count);
        EXPECT_EQ(c.bytes, std::vector<uint8_t>(bytes.begin(), bytes.begin() + count));
        EXPECT_EQ(char(0x55), bytes[c.units.size() * 4]);
    }
}

TEST(TextConversion, BadArgumentsFailWithoutWriting)
{
    uint16_t units[2] = {0x1111, 0x1111};
    char bytes[3] = {'z', 'z', 'z'};
    int32_t count = -1;
    EXPECT_FALSE(UTF8ToUTF16("abc", -1, units, 2, &count));
    EXPECT_EQ(0, count);
    EXPECT_FALSE(UTF8ToUTF16(nullptr, 3, units, 2, &count));
    // Room for two units is not enough for three characters.
    EXPECT_FALSE(UTF8ToUTF16("abc", 3, units, 2, &count));
    EXPECT_EQ(0, count);
    const uint16_t text[] = {0x4E2D};
    // U+4E2D needs three bytes and only two are offered.
    EXPECT_FALSE(UTF16ToUTF8(text, 1, bytes, 2, &count));
    EXPECT_EQ(0, count);
    EXPECT_FALSE(UTF16ToUTF8(text, -2, bytes, 3, &count));
    EXPECT_TRUE(UTF16ToUTF8(nullptr, 0, nullptr, 0, &count));
    EXPECT_EQ(0, count);
}

TEST(TextConversion, StringFormsRoundTrip)
{
    const std::string text = "K\xC3\xA9 \xE4\xB8\xAD";
    EXPECT_EQ(u"K\u00E9 \u4E2D", UTF8ToUTF16String(text));
    EXPECT_EQ(text, UTF16ToUTF8String(UTF8ToUTF16String(text)));
    // The 'a' is dropped too: a malformed sequence fails the whole text, unlike one cut short at
    // the end.
    EXPECT_EQ(u"", UTF8ToUTF16String("a\xC0\x80"));
}

} // namespace
