// The property-list reader and writer on small texts and trees built here.
#include "Tools/ProjectFiles/PlistTextCodec.h"

#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Tools/ProjectFiles/ProjectFilesTestSupport.h"
#include "Tools/ProjectFiles/PlistTexts.h"

namespace KolviProjectFiles {
namespace {

using namespace TestSupport;

// Reads and writes here go through a temporary codec per call, so no scanning position, depth or
// output passes from one case to the next.
class PlistTextCodecTest : public ScriptApiTesting::EngineTest
{
protected:
    static std::string Utf8(std::u16string_view text) { return sr::Utf16ToUtf8(text); }
    // A whole text: the header line, then the body.
    static sr::Ref<sr::String> WithHeader(const std::string& body)
    {
        // The line break that ends the header becomes the codec's character 0, already counted as
        // consumed, so the body starts at index 1.
        return sr::String::FromUtf8(Utf8(kHeaderLine) + body);
    }
    sr::Ref<PlistDict> Read(const std::string& body) { return PlistTextCodec().Decode(WithHeader(body).Get()); }
    std::string Raised(const std::string& body, std::string* message = nullptr)
    {
        return sr::RaisedClassName([&] { Read(body); }, message);
    }
    std::string Write(sr::Object* root, bool readable)
    {
        const sr::Ref<sr::String> text = PlistTextCodec().Encode(root, readable);
        return text ? text->ToUtf8() : std::string("<null>");
    }

    static sr::Ref<sr::String> S(const char* text) { return sr::String::FromUtf8(text); }
    // A missing key raises KeyNotFoundException here instead of giving null, so a lost entry is
    // not mistaken for a null value.
    static sr::Ref<sr::Object> Entry(PlistDict* dictionary, const char* key) { return dictionary->Get(S(key).Get()); }
    static std::string TextAt(PlistDict* dictionary, const char* key)
    {
        // The cast also checks the type: a token that was read as an integer raises instead of
        // passing as text.
        return sr::Cast<sr::String>(Entry(dictionary, key))->ToUtf8();
    }
    static int32_t IntegerAt(PlistDict* dictionary, const char* key)
    {
        return sr::Unbox<int32_t>(Entry(dictionary, key).Get());
    }

    // Structural equality of two trees: keys in the same order, texts and integers by value.
    static bool Equal(sr::Object* a, sr::Object* b)
    {
        // Null items and values are legal in a tree, and null equals only null.
        if (!a || !b)
            return a == b;
        if (PlistDict* left = sr::As<PlistDict>(a))
        {
            PlistDict* right = sr::As<PlistDict>(b);
            // Comparing the key lists first fixes the order and also guarantees that the lookups
            // in the right tree below find their keys.
            if (!right || Keys(left) != Keys(right))
                return false;
            bool same = true;
            left->ForEach([&](sr::Ref<sr::String>& key, sr::Ref<sr::Object>& value) {
                // ForEach has no early exit, so after the first difference the short circuit skips
                // the remaining comparisons.
                same = same && Equal(value.Get(), right->Get(key.Get()).Get());
            });
            return same;
        }
        if (PlistArray* left = sr::As<PlistArray>(a))
        {
            PlistArray* right = sr::As<PlistArray>(b);
            if (!right || left->Count() != right->Count())
                return false;
            for (int32_t i = 0; i < left->Count(); ++i)
                if (!Equal(left->Get(i).Get(), right->Get(i).Get()))
                    return false;
            return true;
        }
        // Texts and boxed integers end up here, as does a leaf compared with a dictionary or
        // array.
        return a->Equals(b);
    }
};

TEST_F(PlistTextCodecTest, TheFirstValueOfARepeatedKeyWins)
{
    // The second value is still parsed in full, since the reader must get past it, and is then
    // dropped because the key is present.
    const sr::Ref<PlistDict> root = Read("{a = 1; a = 2; }");
    ASSERT_TRUE(root);
    EXPECT_EQ(Keys(root.Get()), std::vector<std::string>{"a"});
    EXPECT_EQ(IntegerAt(root.Get(), "a"), 1);
}

TEST_F(PlistTextCodecTest, BareTokensBecomeIntegersOnlyWhenTheyMatchTheNumberPatternAndAreNotIdentifiers)
{
    struct Case
    {
        const char* token;
        bool integer;
        int32_t value;
    };
    // The number pattern is an optional minus and at least one digit over the whole token, so "4a"
    // and a lone "-" stay texts. A length of exactly 24 skips the number test, which is why 24
    // digits are a text while 23 digits count as a number. A backslash carries the next character
    // into the token and both are kept.
    const Case cases[] = {
        {"123456789012345678901234", false, 0}, // 24 digits: an identifier
        {"12345678901234567890123", false, 0},  // 23 digits match the pattern but overflow: below
        {"42", true, 42},
        {"-7", true, -7},
        {"007", true, 7},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN},
        {"4a", false, 0},
        {"-", false, 0},
        {"a.b/c", false, 0},
        {"a\\;b", false, 0}, // the escaped ";" stays in the token
        {"a\\\\", false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.token);
        if (std::string(c.token) == "12345678901234567890123")
        {
            // Ten digits give 1234567890, which still fits; the eleventh gives 12345678901 and
            // passes the limit, so the parse stops there, long before its 64-bit accumulator could
            // overflow.
            EXPECT_EQ(Raised(std::string("{k = ") + c.token + "; }"), "System.OverflowException");
            continue;
        }
        // The ";" after the token matters: a bare token ends at a token end character, not at the
        // end of the text.
        const sr::Ref<PlistDict> root = Read(std::string("{k = ") + c.token + "; }");
        ASSERT_TRUE(root);
        if (c.integer)
            EXPECT_EQ(IntegerAt(root.Get(), "k"), c.value);
        else
            EXPECT_EQ(TextAt(root.Get(), "k"), c.token);
    }
    // Each is one step past its own limit: a magnitude of 2147483647 for positive numbers and
    // 2147483648 for negative ones.
    for (const char* beyond : {"2147483648", "-2147483649"})
        EXPECT_EQ(Raised(std::string("{k = ") + beyond + "; }"), "System.OverflowException") << beyond;
}

TEST_F(PlistTextCodecTest, ArrayItemsReadTheSameWhateverTheirCommas)
{
    // The array loop skips a comma wherever it meets one, so doubled, trailing or absent commas
    // add no null or empty items. Blanks alone are enough to separate tokens.
    for (const char* array : {"(a b c)", "(a,,b,c)", "(a, b, c,)", "( a ,b\n\t,c , , )"})
    {
        SCOPED_TRACE(array);
        const sr::Ref<PlistDict> root = Read(std::string("{k = ") + array + "; }");
        ASSERT_TRUE(root);
        EXPECT_EQ(Texts(Entry(root.Get(), "k").Get()), (std::vector<std::string>{"a", "b", "c"}));
    }
}

TEST_F(PlistTextCodecTest, AQuotedTextKeepsItsBackslashSequencesAsWritten)
{
    // The reader steps over the character after a backslash, so an escaped quote does not close
    // the text, and it keeps both characters. The writer relies on this, because it puts held
    // texts back without escaping them.
    const sr::Ref<PlistDict> root = Read(R"({k = "say \"hi\" \\ now"; e = ""; })");
    ASSERT_TRUE(root);
    EXPECT_EQ(TextAt(root.Get(), "k"), R"(say \"hi\" \\ now)");
    // Two quotes in a row give an empty text, which is a value and not null.
    EXPECT_EQ(TextAt(root.Get(), "e"), "");
}

TEST_F(PlistTextCodecTest, KeysFollowTheEntriesAsWritten)
{
    // An "=" with no key before it stores under the empty key; entries need no ";" between them;
    // comments may stand between a key and its "=" and between items.
    const sr::Ref<PlistDict> root = Read("{= first a = 1 b = 2\n"
                                         "c /* before the sign */ = (x, /* between */ y, // to the end\n z);\n"
                                         "\"quoted key\" = q; }");
    ASSERT_TRUE(root);
    // The pending key starts empty, which gives "first" its empty key. After that a ";" merely
    // resets the pending key; the next token replaces it anyway, so "a = 1 b = 2" gives two
    // entries.
    EXPECT_EQ(Keys(root.Get()), (std::vector<std::string>{"", "a", "b", "c", "quoted key"}));
    EXPECT_EQ(TextAt(root.Get(), ""), "first");
    EXPECT_EQ(IntegerAt(root.Get(), "a"), 1);
    EXPECT_EQ(IntegerAt(root.Get(), "b"), 2);
    EXPECT_EQ(Texts(Entry(root.Get(), "c").Get()), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(TextAt(root.Get(), "quoted key"), "q");
}

TEST_F(PlistTextCodecTest, TheRootBraceMayFollowTheHeaderLineDirectly)
{
    const sr::Ref<PlistDict> root = Read("{a = b;}");
    ASSERT_TRUE(root);
    EXPECT_EQ(TextAt(root.Get(), "a"), "b");
    // IsEmpty is false for null, so this also proves that "{}" gave a real dictionary. Its closing
    // brace is the last character of the text, and nothing needs to follow it.
    EXPECT_TRUE(PlistDict::IsEmpty(Read("{}").Get()));
    EXPECT_FALSE(PlistDict::IsEmpty(nullptr));
}

TEST_F(PlistTextCodecTest, AnEndMarkerEndsOnlyTheInnermostStructure)
{
    // The first marker closes the array, and b goes on in the root. The second closes the nested
    // dictionary, so d belongs to the root although no ";" stands between them; the final brace
    // then closes the root.
    const sr::Ref<PlistDict> root = Read("{a = (x, y, \x1A; b = 2; nested = {c = 3; \x1A d = 4; }");
    ASSERT_TRUE(root);
    EXPECT_EQ(Keys(root.Get()), (std::vector<std::string>{"a", "b", "nested", "d"}));
    EXPECT_EQ(Texts(Entry(root.Get(), "a").Get()), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(IntegerAt(root.Get(), "b"), 2);
    EXPECT_EQ(IntegerAt(sr::As<PlistDict>(Entry(root.Get(), "nested").Get()), "c"), 3);
    // The array notice ends with the array's ToString, which is its class name and not its items.
    EXPECT_EQ(m_Log.CountMessage(std::string(kEndMarkerArrayNotice) + "Kolvi.ProjectFiles.PlistArray"), 1u);
    size_t dictionaryNotices = 0;
    // The dictionary notice ends with the scan position, so it is matched by its beginning alone.
    for (const CapturedLogMessage& line : m_Log.GetMessages())
        dictionaryNotices += line.message.starts_with(kEndMarkerDictionaryNotice);
    EXPECT_EQ(dictionaryNotices, 1u);
}

TEST_F(PlistTextCodecTest, ATextWithoutTheHeaderLineGivesNothingAndOneNotice)
{
    // The last text runs into its brace with no line break. The header is matched as a whole line,
    // break included, so a text that merely begins like a comment is not enough.
    for (const char* text : {"{a = 1; }", "", "// kolvi-plst{a = 1; }"})
    {
        SCOPED_TRACE(text);
        // The log is emptied for each text, so the count of one below belongs to this text alone.
        m_Log.Clear();
        EXPECT_FALSE(PlistTextCodec().Decode(S(text).Get()));
        EXPECT_EQ(m_Log.CountMessage(std::string(kMissingHeaderNotice)), 1u);
    }
}

TEST_F(PlistTextCodecTest, BadTextFailsPromptlyWithTheRuntimesExceptions)
{
    struct Case
    {
        const char* name;
        std::string body;
        const char* raised;
    };
    // Three causes meet here. Text that runs out raises from ReadNext, which refuses to reach the
    // end. A closing character or ";" where a value belongs gives an empty token, which raises
    // because the loop around would otherwise meet the same character forever. A well-formed root
    // that is not a dictionary fails only in the final cast. A key that is not a text becomes a
    // null key and raises at its "=", after the value has been read.
    const Case cases[] = {
        {"root array", "(a, b)", "System.InvalidCastException"},
        {"root text", "a", "System.IndexOutOfRangeException"}, // a bare token at the very end
        {"root text quoted", "\"a\" ", "System.InvalidCastException"},
        {"cut inside the root", "{a = 1; b = (x, ", "System.IndexOutOfRangeException"},
        {"open quoted text", "{a = \"never closed; }", "System.IndexOutOfRangeException"},
        {"open block comment", "{a = 1; /* no closer }", "System.IndexOutOfRangeException"},
        {"line comment at the end", "{a = 1; // no line end", "System.IndexOutOfRangeException"},
        {"escape at the end", "{a = \"x\\", "System.IndexOutOfRangeException"},
        {"stray parenthesis in a dictionary", "{a = 1; ) b = 2; }", "System.IndexOutOfRangeException"},
        {"stray brace in an array", "{a = (x, } ); }", "System.IndexOutOfRangeException"},
        {"sign with no value", "{a = ; }", "System.IndexOutOfRangeException"},
        {"integer key", "{1 = x; }", "System.ArgumentNullException"},
        {"structure key", "{(k) = x; }", "System.ArgumentNullException"},
        {"empty scan text", "", "System.IndexOutOfRangeException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raised(c.body), c.raised) << c.name;
}

TEST_F(PlistTextCodecTest, NestingIsBoundedAt256Structures)
{
    // The root dictionary and depth - 1 arrays inside it.
    const auto nested = [](int depth) {
        // For a depth of 256 this is one brace and 255 parentheses, all open at once around the
        // "x".
        return "{k = " + std::string(size_t(depth - 1), '(') + "x" + std::string(size_t(depth - 1), ')') + "; }";
    };
    EXPECT_TRUE(Read(nested(kMaxNesting)));
    std::string message;
    EXPECT_EQ(Raised(nested(kMaxNesting + 1), &message), "System.IndexOutOfRangeException");
    // Text that runs out raises the same class, so the message is what shows that the nesting
    // bound caused this failure.
    EXPECT_EQ(message, kTooDeepFailure);
    // Far deeper text fails the same way, before the stack is at risk.
    EXPECT_EQ(Raised(std::string(100000, '(')), "System.IndexOutOfRangeException");
    // Past the first inner brace the others stand where a key belongs. Keys are parsed as values,
    // so they count towards the same bound; the read stops at the 257th open structure and the
    // absent closers are never reached.
    EXPECT_EQ(Raised("{a = " + std::string(100000, '{')), "System.IndexOutOfRangeException");
}

TEST_F(PlistTextCodecTest, TheCompactLayoutSeparatesEntriesWithASpace)
{
    const sr::Ref<PlistDict> root = sr::New<PlistDict>();
    root->Add(S("a"), sr::BoxValue(int32_t(1)));
    root->Add(S("b"), S("x"));
    // The compact layout puts a space where the readable one breaks the line, so a space also
    // stands before the closing brace. The final line break comes from Encode and is there in both
    // layouts.
    EXPECT_EQ(Write(root.Get(), false), Utf8(kHeaderLine) + "{a = 1; b = x; }\n");

    // The last item gets its comma and space too, which the reader accepts as a trailing comma.
    const sr::Ref<PlistArray> list = sr::New<PlistArray>(S("p"));
    list->Add(S("q"));
    const sr::Ref<PlistDict> holder = sr::New<PlistDict>();
    holder->Add(S("list"), list);
    EXPECT_EQ(Write(holder.Get(), false), Utf8(kHeaderLine) + "{list = (p, q, ); }\n");
}

TEST_F(PlistTextCodecTest, TheReadableLayoutIndentsItemsOneTabDeeperThanTheirCloser)
{
    const sr::Ref<PlistArray> list = sr::New<PlistArray>(S("p"));
    list->Add(S("q"));
    const sr::Ref<PlistDict> inner = sr::New<PlistDict>();
    inner->Add(S("list"), list);
    const sr::Ref<PlistDict> root = sr::New<PlistDict>();
    root->Add(S("inner"), inner);
    // A null value has a fixed text of its own, so unlike a value with no text form it does not
    // fail the write.
    root->Add(S("none"), sr::Ref<sr::Object>());
    // The root is at indent 0 and its keys at 1, the inner keys at 2 and the list items at 3. A
    // closer takes the indent of its structure's own entry, so the list closes at 2.
    EXPECT_EQ(Write(root.Get(), true), Utf8(kHeaderLine) +
                                           "{\n"
                                           "\tinner = {\n"
                                           "\t\tlist = (\n"
                                           "\t\t\tp,\n"
                                           "\t\t\tq,\n"
                                           "\t\t);\n"
                                           "\t};\n"
                                           "\tnone = " +
                                           Utf8(kMissingValueText) + ";\n}\n");
}

TEST_F(PlistTextCodecTest, TextsAreQuotedUnlessTheyReadBackBare)
{
    struct Case
    {
        sr::Ref<sr::Object> value;
        const char* written;
    };
    // The identifier test comes first, so 24 digits stay bare while "12" needs quotes to remain a
    // text. Characters take the same path as texts, hence the quoted space. Booleans and numbers
    // are written bare and need not keep their type: true would read back as the integer 1, and
    // 1.5 as a text because of its dot.
    const Case cases[] = {
        {S(""), R"("")"},
        {S("a b"), R"("a b")"},
        {S("plain_Name.ext/x$"), "plain_Name.ext/x$"},
        {S("123456789012345678901234"), "123456789012345678901234"}, // an identifier
        {S("0123456789ABCDEF01234567"), "0123456789ABCDEF01234567"},
        {S("12"), R"("12")"}, // bare it would read back as an integer
        {S("/x"), R"("/x")"}, // bare it could open a comment
        {S("a;b"), R"("a;b")"},
        {S("(x"), R"("(x")"},
        {S(R"(say \"hi\")"), R"("say \"hi\"")"},
        {sr::BoxValue(true), "1"},
        {sr::BoxValue(false), "0"},
        {sr::BoxValue(int32_t(-5)), "-5"},
        {sr::BoxValue(int64_t(1) << 40), "1099511627776"},
        {sr::BoxValue(char16_t(u'z')), "z"},
        {sr::BoxValue(char16_t(u' ')), R"(" ")"},
        {sr::BoxValue(1.5f), "1.5"},
        {sr::BoxValue(uint8_t(200)), "200"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        const sr::Ref<PlistDict> root = sr::New<PlistDict>();
        root->Add(S("k"), c.value);
        EXPECT_EQ(Write(root.Get(), false), Utf8(kHeaderLine) + "{k = " + c.written + "; }\n");
    }
}

TEST_F(PlistTextCodecTest, AValueWithoutATextFormFailsTheWholeWrite)
{
    // An entry or item left without its value would not read back, wherever it stands.
    const auto unwritable = [] { return sr::NewException(sr::Exception::Class(), "not a value"); };
    // The entry after the bad one checks that the write does not recover: once a value has failed,
    // the remaining entries are passed over.
    const sr::Ref<PlistDict> direct = sr::New<PlistDict>();
    direct->Add(S("f"), unwritable());
    direct->Add(S("g"), S("x"));
    const sr::Ref<PlistDict> inArray = sr::New<PlistDict>();
    inArray->Add(S("list"), sr::New<PlistArray>(unwritable()));
    // Here the failure has to travel up from an array through two dictionaries before Encode turns
    // it into null.
    const sr::Ref<PlistDict> deep = sr::New<PlistDict>();
    deep->Add(S("inner"), inArray);
    for (PlistDict* root : {direct.Get(), inArray.Get(), deep.Get()})
        for (bool readable : {true, false})
        {
            m_Log.Clear();
            EXPECT_EQ(Write(root, readable), "<null>");
            // The warning comes from the place that meets the value; the levels above just pass
            // the failure on, so one line is expected at any depth.
            EXPECT_EQ(m_Log.CountMessage(std::string(kUnwritableValueWarning) + "System.Exception"), 1u);
        }
}

TEST_F(PlistTextCodecTest, AWrittenTreeReadsBackEqualInBothLayouts)
{
    // The sample mixes what the two layouts treat differently: identifiers with and without
    // comments, empty texts and arrays, negative integers, structures nested in arrays and texts
    // with escapes.
    const std::string project = "{\n"
                                "\tformat = 1;\n"
                                "\tkinds = {};\n"
                                "\tversion = 46;\n"
                                "\titems = {\n"
                                "\t\t0123456789ABCDEF01234567 /* main.c */ = {kind = SourceFile; "
                                "path = \"main file.c\"; tree = \"<near>\"; };\n"
                                "\t\t111111111111111111111111 = {kind = Folder; children = (\n"
                                "\t\t\t0123456789ABCDEF01234567 /* main.c */,\n"
                                "\t\t); name = \"\"; };\n"
                                "\t\tsettings = {FLAGS = (\"-fast\", \"-l z\", ); COUNT = -3; QUOTED = \"a\\\"b\"; "
                                "EMPTY = (); NESTED = ((a), {x = y;}); ODD = (a\\;b, c\\\\, d\\\"e, f\"g\"); };\n"
                                "\t};\n"
                                "\ttop = 111111111111111111111111;\n"
                                "}\n";
    const sr::Ref<PlistDict> read = Read(project);
    ASSERT_TRUE(read);
    for (bool readable : {true, false})
    {
        SCOPED_TRACE(readable);
        const sr::Ref<sr::String> written = PlistTextCodec().Encode(read.Get(), readable);
        ASSERT_TRUE(written);
        const sr::Ref<PlistDict> again = PlistTextCodec().Decode(written.Get());
        // Trees are compared here, not texts, because the source's spelling is not kept. Comments
        // are skipped in reading, and a bare a\;b is written in quotes since neither of its two
        // special characters may stand bare.
        EXPECT_TRUE(Equal(read.Get(), again.Get()));
        // The second write is held against the first, not against the source, as the first has
        // already settled quoting and layout.
        EXPECT_EQ(PlistTextCodec().Encode(again.Get(), readable)->ToUtf8(), written->ToUtf8());
    }
    // The comparison itself tells trees apart.
    EXPECT_FALSE(Equal(read.Get(), Read("{format = 1; }").Get()));
}

TEST_F(PlistTextCodecTest, AddAllKeepsTheOtherOrderAndStopsAtADuplicateKey)
{
    const sr::Ref<PlistDict> other = Read("{b = 1; c = 2; d = 3; }");
    const sr::Ref<PlistDict> target = Read("{a = 0; c = 9; }");
    // b is added, c is a duplicate and raises, and d is never reached. There is no rollback, so b
    // stays behind the target's own keys.
    EXPECT_EQ(sr::RaisedClassName([&] { target->AddAll(other.Get()); }), "System.ArgumentException");
    EXPECT_EQ(Keys(target.Get()), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_EQ(IntegerAt(target.Get(), "c"), 9);

    const sr::Ref<PlistDict> empty = sr::New<PlistDict>();
    // The failed call above took nothing out of the other dictionary, so all three entries are
    // still there to copy.
    empty->AddAll(other.Get());
    EXPECT_EQ(Keys(empty.Get()), (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(empty->Describe()->ToUtf8(), "[ b: 1; c: 2; d: 3;]");
}

TEST_F(PlistTextCodecTest, AKeyAddedAfterARemovalTakesTheHoleEmptiedLast)
{
    // Small dictionaries are searched without an index, larger ones through it: both keep holes.
    for (const int size : {4, 40})
    {
        SCOPED_TRACE(size);
        const sr::Ref<PlistDict> dictionary = sr::New<PlistDict>();
        std::vector<std::string> expected;
        for (int i = 0; i < size; ++i)
        {
            expected.push_back("k" + std::to_string(i));
            dictionary->Add(S(expected.back().c_str()), sr::BoxValue(int32_t(i)));
        }
        // Even a dictionary emptied to a few keys keeps the places of the others.
        for (int i = 4; i < size; ++i)
            EXPECT_TRUE(dictionary->Remove(S(expected[size_t(i)].c_str()).Get()));
        EXPECT_TRUE(dictionary->Remove(S("k1").Get()));
        EXPECT_TRUE(dictionary->Remove(S("k2").Get()));
        // Removing an absent key reports false and must not record a second hole for k2, or the
        // places taken below would shift.
        EXPECT_FALSE(dictionary->Remove(S("k2").Get()));
        dictionary->Add(S("x"), S("first"));
        dictionary->Add(S("y"), S("second"));
        dictionary->Add(S("z"), S("third"));
        // Holes are filled last first: x takes the place of k2 and y that of k1. For 4 keys no
        // hole is left, so z goes to the end; for 40 it takes the hole of k39, the next one back,
        // which also lies behind k3. Both sizes therefore enumerate alike.
        EXPECT_EQ(Keys(dictionary.Get()), (std::vector<std::string>{"k0", "y", "x", "k3", "z"}));
        EXPECT_EQ(TextAt(dictionary.Get(), "x"), "first");
        // The place of k1 now holds y, so a search for the old key must not be satisfied by the
        // reused place.
        EXPECT_FALSE(dictionary->ContainsKey(S("k1").Get()));
    }
}

TEST_F(PlistTextCodecTest, AnArrayDescribesOnlyTexts)
{
    const sr::Ref<PlistArray> texts = sr::New<PlistArray>(S("a"));
    texts->Add(S("b"));
    // A comma follows every item, the last included, just as in the written form of an array.
    EXPECT_EQ(texts->Describe()->ToUtf8(), "[ a, b,]");
    // The array accepts any value; the demand for texts arises only when it is described.
    texts->Add(sr::BoxValue(int32_t(3)));
    EXPECT_EQ(sr::RaisedClassName([&] { texts->Describe(); }), "System.InvalidCastException");
    EXPECT_TRUE(PlistArray::IsEmpty(sr::New<PlistArray>().Get()));
    EXPECT_FALSE(PlistArray::IsEmpty(texts.Get()));
    EXPECT_FALSE(PlistArray::IsEmpty(nullptr));
}

} // namespace
} // namespace KolviProjectFiles
