#include "Game/Platform/Runtime/JsonReader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Host/ScriptRuntime/Core/Exception.h"

namespace GamePlatform {
namespace {

// A default-constructed `expected`, written {} in the table, is the null value.
struct JsonCase
{
    // Ends at its first zero character, so a row cannot hold a text with a zero inside.
    const char16_t* text;
    JsonValue expected;
};

class JsonReaderTableTest : public ::testing::TestWithParam<JsonCase>
{
};

TEST_P(JsonReaderTableTest, ReadsTheDocumentedValue)
{
    EXPECT_EQ(JsonReader::Parse(std::u16string_view(GetParam().text)), GetParam().expected);
}

// The elements are 64-bit integers, so a list built here also checks that the reader did not
// produce doubles.
JsonArray Ints(std::initializer_list<int64_t> values)
{
    std::vector<JsonValue> elements(values.begin(), values.end());
    return JsonArray(elements);
}

// A point decides how a number reads: "1.5e2" is the double 150, while "1e5" has none, fails as an
// integer and gives 0, as do the overflowing 99999999999999999999 and the single word "1-2". Stray
// commas at either end of a list add no element, but in "[1,}]" the brace after the comma becomes
// a null element. INT64_MIN is named because its digits without the minus do not fit a signed
// 64-bit literal.
INSTANTIATE_TEST_SUITE_P(
    Quirks, JsonReaderTableTest,
    ::testing::Values(JsonCase{u"", {}}, JsonCase{u" \t\r\n ", {}}, JsonCase{u"[1,2,]", Ints({1, 2})},
                      JsonCase{u"[,1,2]", Ints({1, 2})}, JsonCase{u"{\"a\":1,\"a\":2}", JsonObject{{u"a", int64_t(2)}}},
                      JsonCase{u"{\"b\":1,\"a\":2,\"b\":3,\"c\":{}}", JsonObject{{u"a", int64_t(2)}, {u"b", int64_t(3)}, {u"c", JsonObject{}}}},
                      JsonCase{u"1e5", int64_t(0)}, JsonCase{u"1.5e2", 150.0}, JsonCase{u"\"a\\qb\"", std::u16string(u"ab")},
                      JsonCase{u"[1}", {}}, JsonCase{u"12 34", int64_t(12)}, JsonCase{u"123abc", int64_t(0)},
                      JsonCase{u"{\"a\" 1}", {}}, JsonCase{u"[:]", {}}, JsonCase{u"nul", {}},
                      JsonCase{u"[1,nul]", {}}, JsonCase{u"[null,true,false]", JsonArray{{}, true, false}},
                      JsonCase{u"-7", int64_t(-7)}, JsonCase{u"-0.25", -0.25},
                      JsonCase{u"99999999999999999999", int64_t(0)}, JsonCase{u"-", int64_t(0)},
                      JsonCase{u"[007,-0,-999999999999999999,9223372036854775807,-9223372036854775808,1-2]",
                               JsonArray{int64_t(7), int64_t(0), int64_t(-999999999999999999),
                                         int64_t(9223372036854775807), INT64_MIN, int64_t(0)}},
                      JsonCase{u"\"tab\\t\\u4e2dq\\/\\\"\"", std::u16string(u"tab\t\u4e2dq/\"")},
                      JsonCase{u"\"open", std::u16string(u"open")},
                      // Escaped keys, each followed by escaped texts that reuse the decoding buffer.
                      JsonCase{u"{\"\\u0061b\":\"x\\ty\",\"c\\/\":{\"\\u0064\":\"\\n\"}}",
                               JsonObject{{u"ab", std::u16string(u"x\ty")},
                                          {u"c/", JsonObject{{u"d", std::u16string(u"\n")}}}}},
                      JsonCase{u"[[1,}],{\"k\":[]}]", JsonArray{JsonArray{int64_t(1), {}}, JsonObject{{u"k", JsonArray{}}}}},
                      // A long escaped key, then a long escaped text decoded into the same buffer.
                      JsonCase{u"{\"\\u0061 long key\":\"x\\ty long text\"}",
                               JsonObject{{u"a long key", std::u16string(u"x\ty long text")}}}));

TEST(JsonReaderTest, ANestedProfileReadsIntoDictionariesAndLists)
{
    const JsonValue value =
        JsonReader::Parse(std::u16string_view(u"{\"code\":200,\"profile\":{\"nick\":\"\u738b\",\"coins\":1.5,\"tags\":[\"a\",null]}}"));
    ASSERT_TRUE(value.Is<JsonObject>());
    EXPECT_EQ(*value.Find(u"code")->As<int64_t>(), 200);
    const JsonValue* profile = value.Find(u"profile");
    // Ends the test when the member is absent, since the next lines dereference the pointer.
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->StringAt(u"nick"), u"\u738b");
    EXPECT_EQ(*profile->Find(u"coins")->As<double>(), 1.5);
    EXPECT_EQ(*profile->Find(u"tags"), (JsonValue(JsonArray{std::u16string(u"a"), {}})));
    EXPECT_EQ(value.Find(u"missing"), nullptr);
}

// Every runtime white space separates tokens; the characters next to the wide ones belong to a
// word, so a number they follow is no number.
TEST(JsonReaderTest, TheRuntimeWhiteSpaceSeparatesTokensAndItsNeighboursDoNot)
{
    for (const char16_t space : {u'\t', u'\r', u' ', u'\u0085', u'\u00a0', u'\u1680', u'\u2000', u'\u200a',
                                 u'\u2028', u'\u2029', u'\u202f', u'\u205f', u'\u3000'})
    {
        // The space stands before the opening bracket, around the comma and before the closing
        // bracket, so it has to end a number as well as lead up to a token.
        const std::u16string text = std::u16string(1, space) + u"[1" + space + u"," + space + u"2" + space + u"]";
        EXPECT_EQ(JsonReader::Parse(std::u16string_view(text)), JsonValue(Ints({1, 2}))) << int(space);
    }
    for (const char16_t neighbour : {u'\u0084', u'\u0086', u'\u200b', u'\u3001'})
    {
        const std::u16string text = u"[1" + std::u16string(1, neighbour) + u"]";
        // The neighbour joins the 1 into one word that is no integer. That costs only the element,
        // which becomes 0; the list still closes.
        EXPECT_EQ(JsonReader::Parse(std::u16string_view(text)), JsonValue(Ints({0}))) << int(neighbour);
    }
}

// Members are found by key and walked in key order whatever the text's order; of equal keys the
// text's last wins, in small objects and in ones too large for the in-place sort alike.
TEST(JsonReaderTest, AnObjectKeepsTheLastOfEqualKeysAndWalksInKeyOrder)
{
    for (const int count : {3, 24, 25, 200})
    {
        SCOPED_TRACE(count);
        std::u16string text = u"{";
        // Counting down makes the text's order differ from the key order the reader has to
        // produce.
        for (int i = count - 1; i >= 0; --i)
        {
            // The letter and the last digit together identify i, so no two indexes share a key: i
            // = 30 gives one letter, 'a' + 4, and the digit 1, which is "ke1".
            const std::u16string key = u"\"k" + std::u16string(size_t(i % 3 + 1), char16_t(u'a' + i % 26)) +
                                       std::u16string(1, char16_t(u'0' + i / 26)) + u"\"";
            text += key + u":" + std::u16string(1, char16_t(u'0' + i % 10)) + u",";
            // The middle key now stands three times in a row, as a number, "first" and "replaced".
            // Only the last may stay, even though its type differs from the first one's.
            if (i == count / 2)
                text += key + u":\"first\"," + key + u":\"replaced\",";
        }
        // Written last yet first in key order, being a prefix of every other key. It also follows
        // the comma the loop left behind.
        text += u"\"k\":-1}";
        const JsonValue value = JsonReader::Parse(std::u16string_view(text));
        const JsonObject* object = value.As<JsonObject>();
        ASSERT_NE(object, nullptr);
        // The extra one is "k"; the two repeats of the middle key must not count.
        EXPECT_EQ(object->size(), size_t(count) + 1);
        EXPECT_EQ(*value.Find(u"k")->As<int64_t>(), -1);
        for (int i = 0; i < count; ++i)
        {
            // Has to build the same key as the loop that wrote the text, without the quotes.
            const std::u16string key = u"k" + std::u16string(size_t(i % 3 + 1), char16_t(u'a' + i % 26)) +
                                       std::u16string(1, char16_t(u'0' + i / 26));
            const JsonValue* member = value.Find(key);
            ASSERT_NE(member, nullptr) << i;
            if (i == count / 2)
                EXPECT_EQ(value.StringAt(key), u"replaced");
            else
                EXPECT_EQ(*member->As<int64_t>(), i % 10) << i;
        }
        // The letter z with the digit 9 would need i = 9 * 26 + 25 = 259, beyond the largest
        // count.
        EXPECT_EQ(value.Find(u"kz9"), nullptr);
        // is_sorted accepts equal neighbours, so it is the size check above that rules out
        // leftover duplicates.
        EXPECT_TRUE(std::is_sorted(object->begin(), object->end(),
                                   [](const auto& a, const auto& b) { return a.first < b.first; }));
    }
}

// Written in code, the first of equal keys stays, as inserting one by one would keep it.
TEST(JsonReaderTest, AnObjectWrittenInCodeKeepsTheFirstOfEqualKeys)
{
    const JsonObject object{{u"b", int64_t(1)}, {u"a", true}, {u"b", int64_t(2)}};
    ASSERT_EQ(object.size(), 2u);
    // Sorted by key here too, although "b" is written first.
    EXPECT_EQ(object.begin()->first, u"a");
    EXPECT_EQ(*object.Find(u"b")->As<int64_t>(), 1);
    EXPECT_EQ(object.Find(u"c"), nullptr);
    EXPECT_TRUE(JsonObject{}.empty());
}

// A document larger than the reader's pieces (a list of its own piece among them): a part copied
// out lives on when the document is dropped, and equals the part read again.
TEST(JsonReaderTest, APartCopiedOutOfALargeDocumentOutlivesIt)
{
    std::u16string text = u"{\"list\":[";
    for (int i = 0; i < 5000; ++i)
        text += u"{\"name\":\"the record named " + std::u16string(size_t(1 + i % 5), char16_t(u'a' + i % 26)) +
                u"\",\"n\":" + std::u16string(1, char16_t(u'0' + i % 10)) + u",\"more\":[\"a longer text\",1.5]},";
    // The null takes up the last record's trailing comma and is the 5001st element.
    text += u"null]}";
    // Declared outside the block so that the document is destroyed before the part is looked at.
    JsonValue part;
    {
        const JsonValue document = JsonReader::Parse(std::u16string_view(text));
        part = *document.Find(u"list");
    }
    const JsonArray* list = part.As<JsonArray>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 5001u);
    // For i = 4999 the name ends in 1 + 4 = 5 letters, each 'a' + 7, so "hhhhh".
    EXPECT_EQ((*list)[4999].StringAt(u"name"), u"the record named " + std::u16string(5, u'a' + 4999 % 26));
    // The second document is a temporary that lives until the end of this statement, long enough
    // for the comparison through the pointer into it.
    EXPECT_EQ(part, *JsonReader::Parse(std::u16string_view(text)).Find(u"list"));
}

TEST(JsonReaderTest, ANullTextGivesNull)
{
    // The cast picks the overload that takes a pointer to a string.
    EXPECT_TRUE(JsonReader::Parse(static_cast<const std::u16string*>(nullptr)).IsNull());
}

TEST(JsonReaderTest, ABrokenUnicodeEscapeRaisesAFormatError)
{
    // The first and third texts have fewer than four characters left after the "u", the closing
    // quote counting as one of them; the second has four, but z is no hexadecimal digit.
    for (const char16_t* text : {u"\"\\u12\"", u"\"\\u12zz\"", u"\"\\u1"})
    {
        try
        {
            JsonReader::Parse(std::u16string_view(text));
            ADD_FAILURE() << "no error raised";
        }
        catch (const sr::ManagedException& error)
        {
            // The catch takes the general exception type, so the kind of error is told by the name
            // in its message.
            EXPECT_NE(std::string(error.what()).find("FormatException"), std::string::npos) << error.what();
        }
    }
}

// `depth` containers, each holding the next as its only member (objects under the key "k").
std::u16string Nested(int depth, bool objects)
{
    // Nested(2, true) is {"k":{"k":1}}; the number at the core marks where a walk down the levels
    // ends.
    std::u16string text;
    for (int i = 0; i < depth; ++i)
        text += objects ? u"{\"k\":" : u"[";
    text += u"1";
    for (int i = 0; i < depth; ++i)
        text += objects ? u"}" : u"]";
    return text;
}

TEST(JsonReaderTest, TextNestedBeyondTheLimitReadsAsNullWhateverEnclosesIt)
{
    for (const bool objects : {false, true})
    {
        SCOPED_TRACE(objects ? "objects" : "arrays");
        JsonValue value = JsonReader::Parse(std::u16string_view(Nested(kJsonMaxDepth, objects)));
        int depth = 0;
        // Steps from the outermost container to the number, counting one per container, which
        // shows that no level was lost at the limit itself.
        for (const JsonValue* level = &value; !level->Is<int64_t>(); ++depth)
        {
            ASSERT_FALSE(level->IsNull()) << "at depth " << depth;
            level = objects ? level->Find(u"k") : &level->As<JsonArray>()->front();
        }
        EXPECT_EQ(depth, kJsonMaxDepth);

        // One level more sets the tokenizer's too-deep flag, which stays set, so the containers
        // around it fail as well.
        EXPECT_TRUE(JsonReader::Parse(std::u16string_view(Nested(kJsonMaxDepth + 1, objects))).IsNull());
    }
    // A web answer of 50,000 open brackets, and one too deep container inside an array: the
    // whole text fails, not just the deepest container.
    EXPECT_TRUE(JsonReader::Parse(std::u16string(50000, u'[')).IsNull());
    // The enclosing array counts as a level: 1 + 128 passes the limit of 128, while 1 + 127 in the
    // next check just meets it and keeps all three elements.
    EXPECT_TRUE(JsonReader::Parse(u"[1," + Nested(kJsonMaxDepth, false) + u",2]").IsNull());
    EXPECT_EQ(JsonReader::Parse(u"[1," + Nested(kJsonMaxDepth - 1, false) + u",2]").As<JsonArray>()->size(), 3u);
}

} // namespace
} // namespace GamePlatform
