// Script strings: UTF-8 both ways, value equality, interning, null distinct from empty.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/Reflect.h"

namespace {

using namespace sr;

TEST(String, ConvertsToAndFromUtf8)
{
    struct Case
    {
        std::u16string utf16;
        std::string utf8;
    };
    // The last row tells units from bytes: 2 + 5 + 2 = 9 UTF-16 units against 4 + 5 + 4 = 13 bytes
    // of UTF-8.
    const Case cases[] = {
        {u"", ""},
        {u"plain", "plain"},
        {u"\u00e9\u4e2d", "\xc3\xa9\xe4\xb8\xad"},
        {u"\U0001F600 and \U00010348", "\xf0\x9f\x98\x80 and \xf0\x90\x8d\x88"}, // surrogate pairs: 4 bytes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.utf8);
        Ref<String> fromUtf16 = String::New(c.utf16);
        EXPECT_EQ(fromUtf16->ToUtf8(), c.utf8);
        Ref<String> fromUtf8 = String::FromUtf8(c.utf8);
        EXPECT_EQ(std::u16string(fromUtf8->View()), c.utf16);
        EXPECT_EQ(fromUtf8->Length(), int32_t(c.utf16.size()));
    }
}

TEST(String, IllFormedInputBecomesReplacementCharacters)
{
    // The literal is split because a hex escape takes in all following hex digits, and b is one.
    EXPECT_EQ(std::u16string(String::FromUtf8("a\xff" "b")->View()), u"a\ufffdb");
    // E4 announces three bytes and two are there; each is replaced by itself.
    EXPECT_EQ(std::u16string(String::FromUtf8("\xe4\xb8")->View()), u"\ufffd\ufffd"); // truncated
    // The valid pair C3 A9 is kept and only the stray continuation byte after it is replaced.
    EXPECT_EQ(std::u16string(String::FromUtf8("\xc3\xa9\x80")->View()), u"\u00e9\ufffd");
    EXPECT_EQ(String::New(u"lone \xd800 surrogate")->ToUtf8(), "lone \xef\xbf\xbd surrogate");
}

TEST(String, EqualityIsByValueAndNullDiffersFromEmpty)
{
    Ref<String> a = String::FromUtf8("same"), b = String::FromUtf8("same"), c = String::FromUtf8("other");
    EXPECT_TRUE(a->Equals(b.Get()));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a->Equals(c.Get()));
    EXPECT_FALSE(a->Equals(nullptr));
    EXPECT_TRUE(StringEquals(nullptr, nullptr));
    EXPECT_FALSE(StringEquals(String::Empty().Get(), nullptr));
    // The interned empty string and a newly allocated one are compared by content, not by address.
    EXPECT_TRUE(StringEquals(String::Empty().Get(), String::New(u"").Get()));
}

TEST(String, LiteralsAreInternedAndImmortal)
{
    String* first = KV_STR(u"literal");
    // Calls the table directly, past the static pointer of KV_STR, so equal pointers show that the
    // lookup is by content.
    String* again = InternLiteral(u"literal");
    EXPECT_EQ(first, again);
    int32_t count = GetReferenceCount(first);
    {
        // Taking and dropping a reference must leave an immortal object's count as it was.
        Ref<String> held(first);
    }
    EXPECT_EQ(GetReferenceCount(first), count);
    EXPECT_GT(count, 1 << 29);
}

} // namespace
