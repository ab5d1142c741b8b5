/*
 * Runs the tag lookup over a table of tags and the code lookup over the edges of its range, then
 * checks the kept language against a fake shell whose answer changes between calls. The kept value
 * outlives a single test, so the last test resets it before it starts.
 */
#include "Runtime/Player/iOS/SystemLanguage.h"

#include <gtest/gtest.h>

#include "Testing/FakeShell/FakeShell.h"

namespace
{

TEST(SystemLanguage, TagsByExactThenTwoCharacterMatch)
{
    struct Case
    {
        const char* tag;
        int32_t language;
    };
    const Case cases[] = {
        {"iw", 17},      {"he", 17},    {"in", 20},     {"id", 20},        {"nb", 26}, {"no", 26},
        {"sr", 31},      {"hr", 31},    {"zh-HK", 41},  {"zh-Hant", 41},   {"zh-Hans", 40},
        {"zh-Hans-CN", 6}, {"en-GB", 10}, {"en", 10},   {"xx-YY", 42},     {"", 42},   {"e", 42},
        {nullptr, 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.language, DeviceLanguageFromTag(c.tag)) << (c.tag ? c.tag : "null");
}

TEST(SystemLanguage, ISOCodes)
{
    EXPECT_EQ("af", DeviceLanguageToISOCode(0));
    EXPECT_EQ("hr", DeviceLanguageToISOCode(31));
    EXPECT_EQ("vi", DeviceLanguageToISOCode(39));
    for (int32_t language : {40, 41, 42, -1, 1000})
        EXPECT_EQ("", DeviceLanguageToISOCode(language)) << language;
}

TEST(SystemLanguage, LookedUpOnceFromTheShell)
{
    ResetSystemLanguageForTests();
    SetFakeShellPreferredLanguage("de-AT");
    EXPECT_EQ(15, GetSystemLanguage());
    SetFakeShellPreferredLanguage("fr");
    // Still German, found from "de-AT" by its first two characters: the shell now answers "fr",
    // but it isn't asked again before a reset.
    EXPECT_EQ(15, GetSystemLanguage());
    ResetSystemLanguageForTests();
    SetFakeShellPreferredLanguage(nullptr);
    EXPECT_EQ(kDeviceLanguageUnknown, GetSystemLanguage());
    ResetSystemLanguageForTests();
    SetFakeShellPreferredLanguage("en");
    EXPECT_EQ(8, GetPlayerPlatform());
}

} // namespace
