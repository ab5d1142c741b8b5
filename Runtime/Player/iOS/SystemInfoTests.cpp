/*
 * Expects fixed device facts from the shell, then gives the string conversions input that has no
 * form on the other side, and last stores pairs in a platform dictionary through those same
 * conversions.
 */
#include "Runtime/Player/iOS/SystemInfo.h"

#include <gtest/gtest.h>

namespace
{

TEST(SystemInfo, FactsComeFromTheShell)
{
    EXPECT_STREQ("iPhone6,1", GetDeviceModel());
    EXPECT_STREQ("9.1", GetSystemVersion());
    EXPECT_EQ("iPhone OS 9.1", GetOperatingSystemText());
    EXPECT_EQ("/tmp/Documents", GetDocumentsPath());
    EXPECT_NE(nullptr, GetDeviceUniqueIdentifier());
}

TEST(SystemInfo, ConversionsFallBackToEmptyStrings)
{
    EXPECT_EQ("", PlatformStringToString(nullptr));
    // A low surrogate with no high one before it has no UTF-8 form.
    const uikit::String lone(std::u16string(1, char16_t(0xDC00)));
    EXPECT_EQ("", PlatformStringToString(&lone));
    const uikit::String text(u"\u4E2D a");
    EXPECT_EQ("\xE4\xB8\xAD a", PlatformStringToString(&text));

    EXPECT_EQ(u"", StringToPlatformString(static_cast<const char*>(nullptr)).Units());
    // The bytes C0 80 are an overlong form and so malformed. The good "ab" before them is lost as
    // well, because the text converts as a whole or not at all.
    EXPECT_EQ(u"", StringToPlatformString("ab\xC0\x80").Units());
    EXPECT_EQ(u"\u00E9", StringToPlatformString(std::string("\xC3\xA9")).Units());
}

TEST(SystemInfo, DictionaryTakesPairsInOrderLaterOnesReplacing)
{
    uikit::MutableDictionary headers = NewPlatformDictionary(2);
    SetPlatformDictionaryString(headers, "Content-Type", "text/plain");
    SetPlatformDictionaryString(headers, "Content-Type", "application/json");
    SetPlatformDictionaryString(headers, "X-Bad", "\xFF");
    // Two and not three, as the second Content-Type replaced the first. X-Bad counts although its
    // value became empty.
    EXPECT_EQ(2u, headers.Count());
    const uikit::String* type = headers.ObjectForKey(StringToPlatformString("Content-Type"));
    ASSERT_TRUE(type);
    EXPECT_EQ("application/json", PlatformStringToString(type));
    EXPECT_EQ("", PlatformStringToString(headers.ObjectForKey(StringToPlatformString("X-Bad"))));
}

} // namespace
