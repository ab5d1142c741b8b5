/*
 * Checks that keyword names map to fixed indices and that texts and keyword sets convert into each
 * other. The fixture starts the registry before a test and cleans it up after, so exact numbers
 * such as 32 for the first new name hold whatever ran earlier. The capacity test also touches the
 * record of messages logged once and puts it back as it found it. The last test works on bare sets
 * and needs no registry.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <gtest/gtest.h>

#include "Runtime/Core/Utilities/LogMessagesOnce.h"
#include "Testing/LogCapture.h"

namespace
{
class ShaderKeywordsTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeShaderKeywords(); }
    void TearDown() override { CleanupShaderKeywords(); }

    static ShaderKeywordSet FromString(std::string_view text)
    {
        ShaderKeywordSet set;
        ShaderKeywordSetFromString(text, set);
        return set;
    }
};

TEST_F(ShaderKeywordsTest, BuiltinKeywordsComeFirstAndNewNamesFollowCaseSensitively)
{
    EXPECT_EQ(ShaderKeywords::Create("SPOT"), 0);
    EXPECT_EQ(ShaderKeywords::Create("FOG_LINEAR"), 20);
    EXPECT_EQ(ShaderKeywords::Create("ETC1_EXTERNAL_ALPHA"), 31);
    EXPECT_EQ(ShaderKeywords::Create("MY_KEYWORD"), 32);
    EXPECT_EQ(ShaderKeywords::Create("fog_linear"), 33);
    EXPECT_EQ(ShaderKeywords::Create("MY_KEYWORD"), 32);
    EXPECT_STREQ(ShaderKeywords::GetName(33), "fog_linear");
    EXPECT_STREQ(ShaderKeywords::GetName(34), "");
}

TEST_F(ShaderKeywordsTest, TextsSplitAtSpacesOnlyAndPrintSorted)
{
    struct Case
    {
        const char* text;
        const char* printed;
        int32_t count;
    };
    // The tab case gives two keywords because a tab is part of a name: "A\tB" and "SPOT". In "AB
    // A" the name AB is registered first and so has the lower index, yet A prints first: the order
    // is by bytes, not by index.
    const Case cases[] = {
        {"", "", 0},
        {"   ", "", 0},
        {"FOG_LINEAR  LIGHTMAP_ON ", "FOG_LINEAR LIGHTMAP_ON", 2},
        {"LIGHTMAP_ON FOG_EXP", "FOG_EXP LIGHTMAP_ON", 2},
        {"A\tB SPOT", "A\tB SPOT", 2},
        {"FOG_EXP FOG_EXP", "FOG_EXP", 1},
        {"AB A", "A AB", 2},
    };
    for (const Case& c : cases)
    {
        const ShaderKeywordSet set = FromString(c.text);
        EXPECT_EQ(set.Count(), c.count) << c.text;
        // Starts non-empty to show that the old content is replaced, not appended to.
        std::string printed = "left over";
        ShaderKeywordSetToString(set, printed);
        EXPECT_EQ(printed, c.printed) << c.text;
    }
    std::vector<std::string> names{"left over"};
    ShaderKeywordSetToNames(ShaderKeywordSet(), names);
    EXPECT_TRUE(names.empty());
}

TEST_F(ShaderKeywordsTest, ALongTextSplitsLikeAShortOne)
{
    std::string text(3000, ' ');
    // Swaps seven spaces for seven letters, so the length stays 3000; with SPOT it is 3004, past
    // the 1983 characters split without heap memory. SPOT ends the text with no space after it.
    text.replace(1500, 7, "FOG_EXP");
    text += "SPOT";
    const ShaderKeywordSet set = FromString(text);
    ShaderKeywordSet expected;
    expected.Enable(0);
    expected.Enable(21);
    EXPECT_EQ(set, expected);
}

TEST_F(ShaderKeywordsTest, PastTheCapacityANewNameLogsOnceIsNotRegisteredAndGives127)
{
    RuntimeStatic<LogMessagesOnceSet>& once = GetLogMessagesOnceRecord();
    // The record may not exist yet when this test runs; whether it did decides if it is destroyed
    // at the end.
    const bool existed = once.Exists();
    once.ConstructIfMissing();
    ClearLogMessagesOnce();
    // Fills the 96 free indices, 32 to 127, so the number in each name equals its index.
    for (int i = 32; i < kShaderKeywordCapacity; ++i)
        ASSERT_EQ(ShaderKeywords::Create(("KEYWORD_" + std::to_string(i)).c_str()), i);

    LogCapture capture;
    EXPECT_EQ(ShaderKeywords::Create("ONE_TOO_MANY"), 127);
    EXPECT_EQ(ShaderKeywords::Create("ONE_TOO_MANY"), 127);
    EXPECT_EQ(ShaderKeywords::Create("KEYWORD_40"), 40);
    const auto messages = capture.GetMessages();
    ASSERT_EQ(messages.size(), 1u);
    const std::string& text = messages[0].message;
    EXPECT_EQ(text.rfind("Maximum number (128) of shader keywords exceeded, keyword ONE_TOO_MANY will be ignored.\n"
                         "You will have to delete some shaders or make them use less keywords.\n"
                         "Keywords used in project now: DIRECTIONAL DIRECTIONAL_COOKIE",
                         0),
              0u);
    // The first line names the keyword at position 58, so a search from 80 skips that mention and
    // covers the list of registered names.
    EXPECT_EQ(text.find("ONE_TOO_MANY", 80), std::string::npos);
    EXPECT_STREQ(ShaderKeywords::GetName(127), "KEYWORD_127");
    ClearLogMessagesOnce();
    if (!existed)
        once.Destroy();
}

TEST(ShaderKeywordSetTest, ScoresCountSharedAndMissingKeywords)
{
    ShaderKeywordSet a;
    a.Enable(1);
    a.Enable(70);
    a.Enable(127);
    ShaderKeywordSet b;
    b.Enable(70);
    b.Enable(3);
    // Only 70 is in both; 1 and 127 are missing from b. Keyword 3, which a lacks, counts in
    // neither result.
    EXPECT_EQ(a.CountShared(b), 1);
    EXPECT_EQ(a.CountMissingFrom(b), 2);
    // 70 and 127 share the second word (bits 6 and 63), so clearing one must leave the other.
    a.Disable(127);
    EXPECT_FALSE(a.IsEnabled(127));
    EXPECT_TRUE(a.IsEnabled(70));
    EXPECT_EQ(a.Count(), 2);
}
} // namespace
