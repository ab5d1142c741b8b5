/*
 * Checks URL escaping and the header parser against literal tables. Text goes through
 * WWW::EscapeURL and back through WWW::UnEscapeURL, and header text goes through
 * WWWHeaders::ParseHeaderText into a map that is read directly or through StatusCode and
 * MediaType. The inputs are in-memory strings; no transfer is started.
 */
#include "ScriptAPI/Platform/WebRequests.h"

#include <gtest/gtest.h>

#include "ScriptAPI/EngineTestFixture.h"

namespace KolviEngine {
namespace {

class WebRequestsTest : public ScriptApiTesting::EngineTest
{
protected:
    static sr::String* Text16(std::u16string_view text) { return sr::Autorelease(sr::String::New(text)); }
    static std::u16string View(const sr::Ref<sr::String>& text) { return std::u16string(text->View()); }
};

TEST_F(WebRequestsTest, EscapingTable)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* escaped;
    };
    for (const Case& c : {Case{u"a b", u"a+b"}, Case{u"a %b+c", u"a+%25b%2bc"}, Case{u"\u00e9", u"%c3%a9"},
                          Case{u"x/y?z=1&w", u"x%2fy%3fz%3d1%26w"}, Case{u"\t~", u"%09~"}})
    {
        EXPECT_EQ(View(WWW::EscapeURL(Text16(c.text))), c.escaped);
        EXPECT_EQ(View(WWW::UnEscapeURL(Text16(c.escaped))), c.text);
    }
    EXPECT_EQ(WWW::EscapeURL(nullptr), nullptr);
    EXPECT_EQ(View(WWW::EscapeURL(Text16(u""))), u"");
}

TEST_F(WebRequestsTest, UnescapingKeepsShortTailsAndMarksBadDigits)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* unescaped;
    };
    for (const Case& c : {Case{u"50%4", u"50%4"}, Case{u"50%41", u"50A"}, Case{u"%zz", u"?"}, Case{u"%4g", u"?"},
                          Case{u"%", u"%"}, Case{u"a+b+\u4e2d", u"a b ?"}, Case{u"%ff", u"\ufffd"}, Case{u"%4A%4a", u"JJ"}})
        EXPECT_EQ(View(WWW::UnEscapeURL(Text16(c.text))), c.unescaped) << std::string(c.text, c.text + 0);
    sr::String* plain = Text16(u"plain text");
    EXPECT_EQ(WWW::UnEscapeURL(plain).Get(), plain) << "nothing to undo: the same object";
    EXPECT_EQ(WWW::UnEscapeURL(nullptr), nullptr);
}

TEST_F(WebRequestsTest, HeaderTextGivesUpperCaseNamesLookedUpWithoutCase)
{
    // A lone \r ends a line too. "broken line" has no ": " and is dropped, and only one of the two
    // spaces before "kept" belongs to the separator.
    const HeaderDictionary headers = WWWHeaders::ParseHeaderText(
        Text16(u"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Id: 1\nx-id: 2\rbroken line\r\nSpace:  kept "));
    EXPECT_EQ(headers.at(u"STATUS"), u"HTTP/1.1 200 OK");
    EXPECT_EQ(headers.at(u"content-type"), u"text/plain");
    // Lookups ignore case, so only reading the stored key shows that it was upper-cased.
    EXPECT_EQ(headers.begin()->first, u"CONTENT-TYPE");
    EXPECT_EQ(headers.at(u"X-ID"), u"2") << "a repeated header keeps the last value";
    EXPECT_EQ(headers.at(u"space"), u" kept ");
    EXPECT_EQ(headers.size(), 4u);
    EXPECT_THROW(WWWHeaders::ParseHeaderText(nullptr), sr::ManagedException);
}

TEST_F(WebRequestsTest, TheStatusCodeAndTheMediaTypeComeFromTheParsedHeaders)
{
    struct Case
    {
        const char16_t* text;
        int32_t status;
        std::string mediaType;
    };
    // A "Status:" header lands under the same STATUS key as a bare status line. "fine" is no
    // number and gives 0, and an overlong code stops at 999999 instead of overflowing.
    const Case cases[] = {
        {u"Status: HTTP/1.1 200 no error\nContent-Type:  Image/PNG ; charset=x\n", 200, "image/png"},
        {u"HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n", 404, "text/html"},
        {u"Status: HTTP/1.1 fine thanks\n", 0, ""},
        {u"Content-Type: image/jpeg\n", 0, "image/jpeg"},
        {u"Status: HTTP/1.1 99999999999999 x\nContent-Type: \u00e9/x\n", 999999, "?/x"},
        {u"", 0, ""},
    };
    for (const Case& test : cases)
    {
        const HeaderDictionary headers = WWWHeaders::ParseHeaderText(Text16(test.text));
        EXPECT_EQ(WWWHeaders::StatusCode(headers), test.status) << sr::Utf16ToUtf8(test.text);
        EXPECT_EQ(WWWHeaders::MediaType(headers), test.mediaType) << sr::Utf16ToUtf8(test.text);
    }
}

} // namespace
} // namespace KolviEngine
