/*
 * Follows a UTF16String through conversion, copying, assignment and borrowing, checking the
 * pointer, length and ownership flag after each. Pointer comparisons tell a borrowed text from a
 * copied one, since both hold equal units.
 */
#include "Runtime/Core/Utilities/UTF16String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A text without storage has a null pointer, which is turned into an empty string here.
std::u16string Units(const UTF16String& text)
{
    return text.GetText() ? std::u16string(text.GetText(), size_t(text.GetLength())) : std::u16string();
}
} // namespace

TEST(UTF16String, FromUTF8OwnsTheConvertedUnits)
{
    // The 8 bytes hold three characters of 1, 3 and 4 bytes. They become 1, 1 and 2 units, hence
    // the length of 4.
    const UTF16String text("x\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(u"x\u20AC\U0001F600", Units(text));
    EXPECT_EQ(4, text.GetLength());
    EXPECT_TRUE(text.OwnsStorage());
}

TEST(UTF16String, EmptyTextHasNoStorage)
{
    for (const UTF16String& text : {UTF16String(""), UTF16String(nullptr), UTF16String()})
    {
        EXPECT_EQ(nullptr, text.GetText());
        EXPECT_EQ(0, text.GetLength());
        EXPECT_FALSE(text.OwnsStorage());
    }
}

TEST(UTF16String, InvalidUTF8GivesLengthZero)
{
    const UTF16String text("ab\xFF");
    EXPECT_EQ(0, text.GetLength());
}

TEST(UTF16String, CopiesOwnTheirUnits)
{
    const char16_t scriptCharacters[] = u"script";
    UTF16String borrowed;
    borrowed.BorrowScriptCharacters(scriptCharacters, 6);
    EXPECT_EQ(scriptCharacters, borrowed.GetText());
    EXPECT_FALSE(borrowed.OwnsStorage());

    // Copying a borrowed text allocates, so the copy does not depend on the script characters.
    UTF16String copy(borrowed);
    EXPECT_NE(scriptCharacters, copy.GetText());
    EXPECT_TRUE(copy.OwnsStorage());
    EXPECT_EQ(u"script", Units(copy));

    UTF16String assigned("other");
    assigned = copy;
    EXPECT_EQ(u"script", Units(assigned));
    // Assigning through this reference exercises the self-assignment test in operator=.
    const UTF16String& itself = assigned;
    assigned = itself;
    EXPECT_EQ(u"script", Units(assigned));

    const UTF16String emptyCopy(UTF16String{});
    EXPECT_EQ(nullptr, emptyCopy.GetText());
    EXPECT_FALSE(emptyCopy.OwnsStorage());
}

TEST(UTF16String, BorrowingReleasesOwnedStorage)
{
    UTF16String text("owned");
    // A null pointer wins over the positive length: the result is empty with length 0.
    text.BorrowScriptCharacters(nullptr, 5);
    EXPECT_EQ(nullptr, text.GetText());
    EXPECT_EQ(0, text.GetLength());
    EXPECT_FALSE(text.OwnsStorage());

    const char16_t characters[] = u"ab";
    text.BorrowScriptCharacters(characters, 0);
    EXPECT_EQ(nullptr, text.GetText());
}
