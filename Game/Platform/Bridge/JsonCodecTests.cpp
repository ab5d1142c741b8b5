/*
 * Decodes literal texts and encodes hand-built script values, comparing the results with fixed
 * expectations. Shape turns a decoded value into plain text and Encoded does the like for an
 * encoding, so many checks are one string comparison. The codec keeps its last error index and
 * last decoded text for the whole process, so a check of these must come right after the decoding
 * it is about. The repetition tests feed the reader more distinct values than its caches hold, or
 * texts with equal hashes, to catch a cached value handed out for the wrong text.
 */
#include "Game/Platform/Bridge/JsonCodec.h"
#include "Game/Platform/Runtime/JsonTokenizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Game/Platform/TestSupport/LogRecorder.h"

#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/ClassLib/List.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace GamePlatform {
namespace {

// Gives an owning reference: in calls such as Decode(Text(...).Get()) the temporary lives to the
// end of the full expression, which keeps the raw pointer valid during the call.
sr::Ref<sr::String> Text(std::u16string_view text)
{
    return sr::String::New(text);
}

// A decoded value written back in a fixed form, so one table can say what each text reads as.
std::string Shape(sr::Object* value)
{
    // A decoded JSON null and a failed decoding both read as "null" here, so a test that must tell
    // them apart also checks the error index.
    if (!value)
        return "null";
    if (auto* text = sr::As<sr::String>(value))
        return "'" + sr::Utf16ToUtf8(text->View()) + "'";
    // The exact class is compared before unboxing; numbers decode to boxed doubles only, so a box
    // of another number type would end at "?".
    if (value->GetClass() == &sr::ClassOf<double>())
    {
        char number[32];
        // Six significant digits are enough for the short numbers in these tables, and "-2.5e1"
        // comes out as "-25".
        std::snprintf(number, sizeof number, "%g", sr::Unbox<double>(value));
        return number;
    }
    if (value->GetClass() == &sr::ClassOf<bool>())
        return sr::Unbox<bool>(value) ? "true" : "false";
    if (auto* list = sr::As<sr::ArrayList>(value))
    {
        std::string shape = "[";
        for (int32_t i = 0; i < list->get_Count(); ++i)
            shape += (i ? "," : "") + Shape(list->get_Item(i).Get());
        return shape + "]";
    }
    if (auto* table = sr::As<sr::Hashtable>(value))
    {
        std::string shape = "{";
        table->ForEach([&](const sr::Ref<sr::Object>& key, const sr::Ref<sr::Object>& member) {
            // The shape holds just the opening brace before the first member, so a size above 1
            // means that a comma is due.
            shape += (shape.size() > 1 ? "," : "") + Shape(key.Get()) + ":" + Shape(member.Get());
        });
        return shape + "}";
    }
    // A kind the decoder does not produce gives a shape that no expectation contains, so the
    // comparison fails.
    return "?";
}

class JsonCodecTest : public ::testing::Test
{
protected:
    // As a fixture member it is constructed before each test body runs and destroyed after the
    // body ends.
    sr::PoolScope m_Pool;
};

struct DecodeCase
{
    std::u16string_view text;
    const char* shape;
    // The index where parsing stopped, or -1 when no failure was flagged, even if the value is
    // null.
    int32_t errorIndex;
};

TEST_F(JsonCodecTest, DecodesLenientlyAndRemembersWhereItFailed)
{
    // The index tells how far the reader got. In "[1-2]" the whole run "1-2" is taken as one
    // number word before its conversion fails, so the index is 4, past the word. In "{\"a\" 1}"
    // the missing colon is noticed at the 1, index 5. "nul" matches no keyword and stops at 0,
    // while "1 x" succeeds because reading ends after the first value.
    const DecodeCase cases[] = {
        {u"[1 2]", "[1,2]", -1},
        {u"[1,,2,]", "[1,2]", -1},
        {u"[,1]", "[1]", -1},
        {u"{\"a\":1,\"a\":2}", "{'a':2}", -1},
        {u"1 x", "1", -1},
        {u"  -2.5e1", "-25", -1},
        {u"{\"k\" : [true, false, null], \"s\":\"x\\ty\"}", "{'k':[true,false,null],'s':'x\ty'}", -1},
        {u"\"a\\/b\\\\c\\\"d\\qe\"", "'a/b\\c\"de'", -1},
        {u"\"\\u0041!\"", "'\\u0041!'", -1},
        {u"{\"a\":[1,{\"b\":[2,{}],\"c\":[]},3],\"d\":{\"e\":4},\"a\":[5]}", "{'a':[5],'d':{'e':4}}", -1},
        {u"[", "null", 1},
        {u"[{\"a\":[1,{\"b\":[2,3}]}]", "null", 18},
        {u"", "null", 0},
        {u"nul", "null", 0},
        {u"{\"a\" 1}", "null", 5},
        {u"{\"a\":}", "null", 5},
        {u"[1-2]", "null", 4},
        // An unclosed string is null without a failure of its own; its array then fails.
        {u"[\"abc", "null", 5},
        {u"\"abc", "null", -1},
        {u"\"\\u00", "null", -1},
    };
    for (const DecodeCase& c : cases)
    {
        const sr::Ref<sr::String> text = Text(c.text);
        const sr::Ref<sr::Object> value = JsonCodec::Decode(text.Get());
        EXPECT_EQ(Shape(value.Get()), c.shape) << sr::Utf16ToUtf8(c.text);
        EXPECT_EQ(JsonCodec::GetLastErrorIndex(), c.errorIndex) << sr::Utf16ToUtf8(c.text);
        EXPECT_EQ(JsonCodec::LastDecodeSuccessful(), c.errorIndex == -1);
    }
}

// Records repeat their keys and texts: each, also among more than a few dozen and with escapes,
// reads as written, and each member keeps its own value.
TEST_F(JsonCodecTest, RepeatedKeysOfManyRecordsEachReadAsWritten)
{
    // 150 keys outnumber the 128 places of the text cache, so keys are pushed out and made again
    // between records.
    constexpr int kRecords = 3;
    constexpr int kKeys = 150;
    std::u16string text = u"[";
    for (int record = 0; record < kRecords; ++record)
    {
        text += record ? u",{" : u"{";
        for (int key = 0; key < kKeys; ++key)
        {
            const std::u16string number = sr::Utf8ToUtf16(std::to_string(key));
            // Odd keys hold a text that is the same in each record; even keys hold a number that
            // differs by record, such as 2004 for key 4 of record 2. A value taken from the wrong
            // record or key would show.
            const std::u16string value =
                key % 2 ? u"\"t" + number + u"\"" : sr::Utf8ToUtf16(std::to_string(record * 1000 + key));
            text += u"\"k" + number + u"\":" + value + u",";
        }
        text += u"\"e\\u0041\":\"x\\ny\",\"e\\\\u0041\":" + sr::Utf8ToUtf16(std::to_string(record)) + u"}";
    }
    text += u"]";
    const sr::Ref<sr::ArrayList> records = JsonCodec::DecodeArray(Text(text).Get());
    ASSERT_TRUE(records);
    ASSERT_EQ(records->get_Count(), kRecords);
    for (int record = 0; record < kRecords; ++record)
    {
        auto* table = sr::As<sr::Hashtable>(records->get_Item(record).Get());
        ASSERT_NE(table, nullptr);
        // The two escaped keys count as one member: 150 + 1 = 151.
        EXPECT_EQ(table->get_Count(), kKeys + 1);
        for (int key = 0; key < kKeys; ++key)
        {
            const sr::Ref<sr::Object> value = table->get_Item(Text(u"k" + sr::Utf8ToUtf16(std::to_string(key))));
            const std::string expected = key % 2 ? "'t" + std::to_string(key) + "'" : std::to_string(record * 1000 + key);
            EXPECT_EQ(Shape(value.Get()), expected) << record << " " << key;
        }
        // Both escaped keys spell the same text: the later one's value replaced the earlier.
        EXPECT_EQ(Shape(table->get_Item(Text(u"e\\u0041")).Get()), std::to_string(record));
    }
}

// Short texts that are alike in their length and in their first and last four characters, as
// texts a decoding keeps are looked up by, each read as written, whichever of them came first.
TEST_F(JsonCodecTest, TextsAlikeAtTheirEndsEachReadAsWritten)
{
    // The pair "abcdXwxyz" and "abcdYwxyz" shares length, first four and last four characters,
    // hence the hash, and differs only at index 4, where just the full comparison sees it. The
    // longer pair differs at index 8, in a later group of four. Texts below four characters take
    // the one-by-one path. The 32-character texts are the longest that are cached; those of 33
    // bypass the cache.
    const std::u16string texts[] = {
        u"", u"a", u"b", u"ab", u"ba", u"abc", u"abd", u"abcd", u"abce", u"abcde", u"abdde", u"abcdefgh", u"abcdffgh",
        u"abcdXwxyz", u"abcdYwxyz", u"abcdXXXXXwxyz", u"abcdXXXXYwxyz",
        std::u16string(u"abcd") + std::u16string(24, u'm') + u"wxyz",
        std::u16string(u"abcd") + std::u16string(12, u'm') + u"n" + std::u16string(11, u'm') + u"wxyz",
        std::u16string(u"abcd") + std::u16string(25, u'm') + u"wxyz",
        std::u16string(u"abcd") + std::u16string(25, u'n') + u"wxyz",
    };
    std::u16string text = u"[";
    // The second round runs backwards, so each text of a colliding pair is once the first to be
    // looked up.
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(texts); ++i)
            text += u"\"" + texts[round ? std::size(texts) - 1 - i : i] + u"\",";
    text += u"]";
    const sr::Ref<sr::ArrayList> read = JsonCodec::DecodeArray(Text(text).Get());
    ASSERT_TRUE(read);
    ASSERT_EQ(size_t(read->get_Count()), 2 * std::size(texts));
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < std::size(texts); ++i)
        {
            // The order must mirror the one used to build the text: with 21 texts, list index 21
            // is round 1, i = 0, which is texts[20] again.
            const std::u16string& expected = texts[round ? std::size(texts) - 1 - i : i];
            auto* value = sr::As<sr::String>(read->get_Item(int32_t(round * std::size(texts) + i)).Get());
            ASSERT_NE(value, nullptr) << round << " " << i;
            EXPECT_TRUE(value->View() == expected) << round << " " << i;
        }
}

// Numbers and booleans that records repeat, among more distinct numbers than a decoding keeps,
// each read as written: zero and negative zero, and numbers equal in value but not in bits, stay
// apart.
TEST_F(JsonCodecTest, RepeatedNumbersAndBooleansEachReadAsWritten)
{
    std::u16string text = u"[";
    std::vector<double> expected;
    for (int i = 0; i < 400; ++i)
    {
        // Multiples of 3 stand for themselves (134 values) and the rest cycle through 0.25 to 6.25
        // (7 values). These 141 distinct numbers exceed the 128 cached places, while the cycling
        // ones keep repeating. Quarters are exact in binary and survive the six decimals of
        // to_string, so exact comparison works.
        const double number = i % 3 ? double(i % 7) + 0.25 : double(i);
        text += sr::Utf8ToUtf16(std::to_string(number)) + u"," + (i % 2 ? u"true," : u"false,");
        expected.push_back(number);
    }
    // The cache compares words, not values: "0" and "-0" are equal as doubles, and a lookup by
    // value would return one box for both.
    text += u"0,-0,0.0,-0.0,1e999]";
    const sr::Ref<sr::ArrayList> list = JsonCodec::DecodeArray(Text(text).Get());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->get_Count(), 2 * 400 + 5);
    for (int i = 0; i < 400; ++i)
    {
        EXPECT_EQ(sr::Unbox<double>(list->get_Item(2 * i).Get()), expected[size_t(i)]) << i;
        EXPECT_EQ(sr::Unbox<bool>(list->get_Item(2 * i + 1).Get()), i % 2 == 1) << i;
    }
    const bool negative[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i)
    {
        const double zero = sr::Unbox<double>(list->get_Item(800 + i).Get());
        EXPECT_EQ(zero, 0.0);
        // Negative zero compares equal to 0.0, so only the sign bit tells the two apart.
        EXPECT_EQ(std::signbit(zero), negative[i]) << i;
    }
    EXPECT_EQ(sr::Unbox<double>(list->get_Item(804).Get()), std::numeric_limits<double>::infinity());
}

TEST_F(JsonCodecTest, TheSnippetShowsTheTextAroundTheFailure)
{
    JsonCodec::Decode(Text(u"[").Get());
    // The error index is 1, the end of the text: the range from -4 to 16 is clipped to 0 to 0,
    // which leaves one character.
    EXPECT_EQ(JsonCodec::GetLastErrorSnippet()->View(), u"[");

    // The colon at 24 fails the array: the snippet runs from 19 to 39, both ends included.
    const std::u16string text = u"[\"0123456789\",\"abcdefgh\": 1, 2, 3, 4, 5, 6, 7]";
    JsonCodec::Decode(Text(text).Get());
    ASSERT_EQ(JsonCodec::GetLastErrorIndex(), 24);
    // From 24 - 5 = 19 to 24 + 15 = 39 inclusive makes 21 characters.
    EXPECT_EQ(JsonCodec::GetLastErrorSnippet()->View(), std::u16string_view(text).substr(19, 21));

    // A success resets the index to -1, which empties the snippet although the text itself is
    // still remembered.
    JsonCodec::Decode(Text(u"[1]").Get());
    EXPECT_EQ(JsonCodec::GetLastErrorSnippet()->View(), u"");
}

TEST_F(JsonCodecTest, TextNestedBeyondTheLimitFailsWhereTheTooDeepContainerOpens)
{
    const int32_t limit = kJsonMaxDepth;
    const std::u16string deepest = std::u16string(size_t(limit), u'[') + std::u16string(size_t(limit), u']');
    // Nesting of exactly the limit must still pass; the cases below go beyond it.
    EXPECT_TRUE(JsonCodec::DecodeArray(Text(deepest).Get()));
    EXPECT_TRUE(JsonCodec::LastDecodeSuccessful());

    // The error index is that of the bracket one level too deep.
    const std::u16string prefix = u"[1, {\"a\": ";
    // The prefix has 10 characters and opens two containers, an array and a table, so only limit -
    // 2 of the brackets after it fit. The next one, at 10 + limit - 2, is refused.
    const std::pair<std::u16string, int32_t> cases[] = {
        {std::u16string(50000, u'['), limit},
        {u"[" + deepest + u"]", limit},
        {prefix + deepest + u"}]", int32_t(prefix.size()) + limit - 2},
    };
    for (const auto& [text, index] : cases)
    {
        EXPECT_EQ(JsonCodec::Decode(Text(text).Get()).Get(), nullptr);
        EXPECT_EQ(JsonCodec::GetLastErrorIndex(), index);
    }
}

TEST_F(JsonCodecTest, ANullTextGivesNullAndKeepsTheLastErrorIndex)
{
    JsonCodec::Decode(Text(u"[").Get());
    EXPECT_EQ(JsonCodec::Decode(nullptr).Get(), nullptr);
    EXPECT_EQ(JsonCodec::GetLastErrorIndex(), 1);
    // The index stays at 1, but the null text has replaced the remembered one, so there is nothing
    // to cut a snippet from.
    EXPECT_EQ(JsonCodec::GetLastErrorSnippet()->View(), u"");
}

TEST_F(JsonCodecTest, TypedDecodesAnswerNullForTheOtherKind)
{
    EXPECT_TRUE(JsonCodec::DecodeObject(Text(u"{}").Get()));
    // The decoding itself succeeds here; null only says that the value is of the other kind.
    EXPECT_FALSE(JsonCodec::DecodeObject(Text(u"[]").Get()));
    EXPECT_TRUE(JsonCodec::DecodeArray(Text(u"[]").Get()));
    EXPECT_FALSE(JsonCodec::DecodeArray(Text(u"{}").Get()));
}

std::u16string Encoded(sr::Object* value)
{
    const sr::Ref<sr::String> text = JsonCodec::Encode(value);
    // The marker "<null>" keeps a failed encoding apart from the JSON text "null".
    return text ? std::u16string(text->View()) : u"<null>";
}

TEST_F(JsonCodecTest, EncodesEveryKindOfValue)
{
    EXPECT_EQ(Encoded(nullptr), u"null");
    // The slash is written bare, the characters with short escapes use them, and the rest outside
    // 32 to 126 become four lowercase hex digits.
    EXPECT_EQ(Encoded(Text(u"a\"\\/\b\f\n\r\t\u0001\u00e9\u4e2d").Get()),
              u"\"a\\\"\\\\/\\b\\f\\n\\r\\t\\u0001\\u00e9\\u4e2d\"");
    EXPECT_EQ(Encoded(sr::BoxValue(char16_t(u'x')).Get()), u"\"x\"");
    EXPECT_EQ(Encoded(sr::BoxValue(true).Get()), u"true");
    EXPECT_EQ(Encoded(sr::BoxValue(int32_t(-7)).Get()), u"-7");
    EXPECT_EQ(Encoded(sr::BoxValue(uint8_t(200)).Get()), u"200");
    // Numbers are converted to double before formatting; 0.5 is exact as a float, so no extra
    // digits appear.
    EXPECT_EQ(Encoded(sr::BoxValue(0.5f).Get()), u"0.5");
    EXPECT_EQ(Encoded(sr::BoxValue(2.25).Get()), u"2.25");

    // A typed array's slots hold raw values, which the writer reads by the element kind without
    // boxing them.
    sr::Ref<sr::Array<int32_t>> numbers = sr::Array<int32_t>::New(3);
    (*numbers)[0] = 1;
    (*numbers)[1] = 2;
    (*numbers)[2] = 3;
    EXPECT_EQ(Encoded(numbers.Get()), u"[1,2,3]");

    sr::Ref<sr::ArrayList> list = sr::New<sr::ArrayList>();
    list->Add(Text(u"x"));
    list->Add(nullptr);
    list->Add(numbers);
    sr::Ref<sr::Hashtable> table = sr::New<sr::Hashtable>();
    table->set_Item(Text(u"b"), list);
    // A key that is not a text is formatted and quoted, so the number 5 becomes "5". The expected
    // text also fixes the order of members as the order they were set in.
    table->set_Item(sr::BoxValue(int32_t(5)), sr::BoxValue(false));
    EXPECT_EQ(Encoded(table.Get()), u"{\"b\":[\"x\",null,[1,2,3]],\"5\":false}");

    sr::Ref<sr::Dictionary<sr::Ref<sr::String>, sr::Ref<sr::String>>> texts =
        sr::New<sr::Dictionary<sr::Ref<sr::String>, sr::Ref<sr::String>>>();
    texts->Set(Text(u"k"), Text(u"v"));
    texts->Set(Text(u"n"), nullptr);
    EXPECT_EQ(Encoded(texts.Get()), u"{\"k\":\"v\",\"n\":null}");

    // The writer reads a generic list's items array and count straight from the object's memory,
    // so a change to the list's field layout breaks this case.
    sr::Ref<sr::List<sr::Ref<sr::String>>> strings = sr::New<sr::List<sr::Ref<sr::String>>>();
    strings->Add(Text(u"p"));
    strings->Add(Text(u"q"));
    EXPECT_EQ(Encoded(strings.Get()), u"[\"p\",\"q\"]");
}

TEST_F(JsonCodecTest, AValueThatCannotBeWrittenFailsTheWholeEncoding)
{
    // A type object is neither a collection nor a primitive.
    sr::Ref<sr::Hashtable> table = sr::New<sr::Hashtable>();
    table->set_Item(Text(u"a"), sr::BoxValue(1.0));
    table->set_Item(Text(u"b"), sr::New<sr::Hashtable>());
    // Two members are already written when this one fails; the partial text is dropped and the
    // result is null.
    table->set_Item(Text(u"c"), sr::TypeOf<sr::Hashtable>());
    EXPECT_EQ(JsonCodec::Encode(table.Get()).Get(), nullptr);
    EXPECT_EQ(JsonCodec::Encode(sr::TypeOf<sr::Hashtable>()).Get(), nullptr);
}

// What the codec writes it reads back: infinities (as a decoded 1e999 is) go as numbers beyond a
// double's range; NaN has no JSON form and fails the encoding with an error line.
TEST_F(JsonCodecTest, NonFiniteNumbersEncodeToTextTheDecoderReadsBackOrFail)
{
    struct Case
    {
        double value;
        std::u16string_view encoded; // empty: the encoding fails
    };
    const double infinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {infinity, u"[1e999]"},
        {-infinity, u"[-1e999]"},
        {std::numeric_limits<double>::quiet_NaN(), u""},
        {2.5, u"[2.5]"},
        {-1e300, u"[-1E+300]"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        const sr::Ref<sr::ArrayList> list = sr::New<sr::ArrayList>();
        list->Add(sr::BoxValue(c.value));
        // Must exist before the encoding so that it records the error line logged for NaN.
        LogRecorder lines;
        const sr::Ref<sr::String> encoded = JsonCodec::Encode(list.Get());
        if (c.encoded.empty())
        {
            EXPECT_EQ(encoded.Get(), nullptr);
            EXPECT_EQ(lines.CountAt(LogLevel::Error), 1u);
            continue;
        }
        ASSERT_NE(encoded.Get(), nullptr);
        // The runtime writes -1e300 as "-1E+300"; the reader accepts it because "E" and "+" belong
        // to its number words.
        EXPECT_EQ(encoded->View(), c.encoded);
        const sr::Ref<sr::ArrayList> decoded = JsonCodec::DecodeArray(encoded.Get());
        ASSERT_NE(decoded.Get(), nullptr);
        ASSERT_EQ(decoded->get_Count(), 1);
        // Exact equality also holds for infinities; NaN, which equals nothing, has already left
        // the loop.
        EXPECT_EQ(sr::Unbox<double>(decoded->get_Item(0).Get()), c.value);
    }
    // A decoded 1e999 saved again loads again.
    const sr::Ref<sr::Object> decoded = JsonCodec::Decode(Text(u"{\"big\":1e999,\"small\":-1e999}").Get());
    const sr::Ref<sr::String> saved = JsonCodec::Encode(decoded.Get());
    ASSERT_NE(saved.Get(), nullptr);
    EXPECT_EQ(Shape(JsonCodec::Decode(saved.Get()).Get()), Shape(decoded.Get()));
    // Refers to the decoding of the saved text in the line above, the last one made.
    EXPECT_TRUE(JsonCodec::LastDecodeSuccessful());
}

TEST_F(JsonCodecTest, DecodedValuesEncodeBack)
{
    // Spelt just as the writer spells it, without spaces or extra commas, so that the round trip
    // can be compared character by character.
    const std::u16string text = u"{\"name\":\"x\\ny\",\"list\":[1,2.5,true,null,{}],\"empty\":[]}";
    const sr::Ref<sr::Object> value = JsonCodec::Decode(Text(text).Get());
    EXPECT_EQ(Encoded(value.Get()), text);
}

} // namespace
} // namespace GamePlatform
