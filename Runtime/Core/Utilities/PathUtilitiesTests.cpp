/*
 * Checks the path functions mostly through tables of inputs and expected results, one loop per
 * function shape. The tables favour the edges: empty text, lone or doubled slashes, trailing
 * separators, and dots in directory names. Functions that edit in place, return a pointer or
 * return a list have tests of their own.
 */
#include "Runtime/Core/Utilities/PathUtilities.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct UnaryCase
{
    const char* name;
    // A plain function pointer lets one loop run every function that takes a view and returns a
    // string.
    std::string (*function)(std::string_view);
    const char* input;
    const char* expected;
};

// A new edge case needs only a row here; the name is used just in the failure message, so it
// should match the function beside it.
const UnaryCase kUnaryCases[] = {
    {"ParentPath", &ParentPath, "a/b/c", "a/b"},
    {"ParentPath", &ParentPath, "a/b/", "a"},
    {"ParentPath", &ParentPath, "a//b", "a"},
    {"ParentPath", &ParentPath, "/a", "/"},
    {"ParentPath", &ParentPath, "//a", "/"},
    {"ParentPath", &ParentPath, "a", ""},
    {"ParentPath", &ParentPath, "/", ""},
    {"ParentPath", &ParentPath, "", ""},
    {"GetExtension", &GetExtension, "a.tar.gz", "gz"},
    {"GetExtension", &GetExtension, "a.b/c", ""},
    {"GetExtension", &GetExtension, "a.", ""},
    {"GetExtension", &GetExtension, ".profile", "profile"},
    {"GetExtension", &GetExtension, "abc", ""},
    {"RemoveExtension", &RemoveExtension, "a/b.c", "a/b"},
    {"RemoveExtension", &RemoveExtension, "a.b/c", "a.b/c"},
    {"RemoveExtension", &RemoveExtension, ".profile", ""},
    {"RemoveExtension", &RemoveExtension, "a.tar.gz", "a.tar"},
    {"LastPathComponent", &LastPathComponent, "a/b/c.txt", "c.txt"},
    {"LastPathComponent", &LastPathComponent, "abc", "abc"},
    {"LastPathComponent", &LastPathComponent, "a/b/", ""},
    {"PathAfterFirstSlash", &PathAfterFirstSlash, "a/b/c", "b/c"},
    {"PathAfterFirstSlash", &PathAfterFirstSlash, "abc", ""},
    {"PathAfterFirstSlash", &PathAfterFirstSlash, "/a", "a"},
    {"StripLeadingSlash", &StripLeadingSlash, "/a", "a"},
    {"StripLeadingSlash", &StripLeadingSlash, "/", "/"},
    {"StripLeadingSlash", &StripLeadingSlash, "//a", "//a"},
    {"StripLeadingSlash", &StripLeadingSlash, "a/", "a/"},
};

struct BinaryCase
{
    const char* name;
    std::string (*function)(std::string_view, std::string_view);
    const char* a;
    const char* b;
    const char* expected;
};

const BinaryCase kBinaryCases[] = {
    {"JoinPath", &JoinPath, "a", "b", "a/b"},
    {"JoinPath", &JoinPath, "a/", "/b", "a/b"},
    {"JoinPath", &JoinPath, "a", "/b", "a/b"},
    {"JoinPath", &JoinPath, "a/", "b", "a/b"},
    {"JoinPath", &JoinPath, "", "b", "b"},
    {"JoinPath", &JoinPath, "a", "", "a"},
    {"JoinPath", &JoinPath, "x/", "//y", "x//y"},
    {"AppendExtension", &AppendExtension, "a", "", "a"},
    {"AppendExtension", &AppendExtension, "a/b", "txt", "a/b.txt"},
};
} // namespace

TEST(PathUtilities, SingleArgumentFunctionsFollowTheirRules)
{
    // Expected is a C string but the result is a std::string, so the comparison is by content.
    for (const UnaryCase& test : kUnaryCases)
        EXPECT_EQ(test.expected, test.function(test.input)) << test.name << "(\"" << test.input << "\")";
}

TEST(PathUtilities, TwoArgumentFunctionsFollowTheirRules)
{
    for (const BinaryCase& test : kBinaryCases)
        EXPECT_EQ(test.expected, test.function(test.a, test.b))
            << test.name << "(\"" << test.a << "\", \"" << test.b << "\")";
}

TEST(PathUtilities, ConvertBackslashesChangesTheTextInPlace)
{
    // With the escapes resolved the text is a\b\\c/d. Each backslash is replaced singly, so the
    // pair becomes two slashes and the length stays the same.
    char text[] = "a\\b\\\\c/d";
    ConvertBackslashes(text);
    EXPECT_STREQ("a/b//c/d", text);
    // A null text must return without being read.
    ConvertBackslashes(nullptr);
}

TEST(PathUtilities, SkipPathPrefixSkipsThePrefixAndTheSlashesAfterIt)
{
    struct Case
    {
        const char* text;
        const char* prefix;
        // Given apart from the prefix so that a row can claim more characters than the prefix has.
        size_t length;
        bool atStart;
        // Counted in characters from the start of text, since the result must point into that same
        // text.
        size_t expectedOffset;
    };
    // In the third row "mem:" is found at 2 and ends at 6, and skipping the slash gives 7. The
    // fifth row has no match, yet its two leading slashes are still skipped.
    const Case cases[] = {
        {"mem:/x//y", "mem:", 4, true, 5},
        {"a/mem:/x", "mem:", 4, true, 0},
        {"a/mem:/x", "mem:", 4, false, 7},
        {"abc", "mem:", 4, false, 0},
        {"//abc", "mem:", 4, false, 2},
        // A prefix shorter than the given length never matches past the end of the text.
        {"mem", "mem", 8, true, 0},
    };
    // Both sides are const char*, so EXPECT_EQ compares addresses and not characters.
    for (const Case& test : cases)
        EXPECT_EQ(test.text + test.expectedOffset, SkipPathPrefix(test.text, test.prefix, test.length, test.atStart))
            << test.text << " " << test.prefix << " " << test.atStart;
}

TEST(PathUtilities, SplitNonEmptyDropsEmptyPieces)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> expected;
    };
    // Leading, doubled and trailing separators each produce an empty piece that must not appear in
    // the result.
    const Case cases[] = {
        {"/a//b/", {"a", "b"}},
        {"a/b", {"a", "b"}},
        {"", {}},
        {"///", {}},
        {"abc", {"abc"}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.expected, SplitNonEmpty(test.text, std::strlen(test.text), '/')) << test.text;
}

TEST(PathUtilities, SplitNonEmptyStopsAtTheGivenLength)
{
    // Three characters cover "a/b"; the rest of the literal lies outside the range and must not
    // add "c".
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), SplitNonEmpty("a/b/c", 3, '/'));
}
