#include "Host/UIKit/PlatformString.h"

#include <gtest/gtest.h>

namespace
{

TEST(PlatformString, MadeOnlyFromWellFormedUTF8)
{
    const std::optional<uikit::String> smile = uikit::String::FromUTF8("a\xF0\x9F\x98\x80");
    ASSERT_TRUE(smile);
    EXPECT_EQ(u"a\U0001F600", smile->Units());
    EXPECT_EQ("a\xF0\x9F\x98\x80", smile->UTF8());
    for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "ab\xE4\xB8", "\x80", "\xF8\x88\x80\x80\x80"})
        EXPECT_FALSE(uikit::String::FromUTF8(bad)) << bad;
    EXPECT_TRUE(uikit::String::FromUTF8(""));
}

TEST(PlatformString, UnpairedSurrogateHasNoUTF8Form)
{
    EXPECT_FALSE(uikit::String(u"a\xDC00").UTF8());
    EXPECT_FALSE(uikit::String(std::u16string(1, char16_t(0xD83D))).UTF8());
    EXPECT_EQ("\xE4\xB8\xAD", uikit::String(u"\u4E2D").UTF8());
}

TEST(PlatformString, DictionaryReplacesByKey)
{
    uikit::MutableDictionary dictionary(2);
    dictionary.SetObject(uikit::String(u"1"), uikit::String(u"a"));
    dictionary.SetObject(uikit::String(u"2"), uikit::String(u"a"));
    EXPECT_EQ(1u, dictionary.Count());
    ASSERT_TRUE(dictionary.ObjectForKey(uikit::String(u"a")));
    EXPECT_EQ(u"2", dictionary.ObjectForKey(uikit::String(u"a"))->Units());
    EXPECT_EQ(nullptr, dictionary.ObjectForKey(uikit::String(u"b")));
}

} // namespace
