/*
 * Runs each sample through all three checks and compares every answer.
 */
#include "Game/Platform/Runtime/TextPatterns.h"

#include <gtest/gtest.h>

namespace GamePlatform {
namespace {

TEST(TextPatternsTest, EachCheckMatchesTheWholeText)
{
    struct Case
    {
        const char16_t* text;
        bool a, b, c;
    };
    // The samples sit at the limits: abc is one short of 4, the single ideograph one short of 2,
    // and the 19 digits exceed IsMatchA's 16. The trailing newline must fail as well, since $
    // takes only the end.
    for (const Case& c : {Case{u"player_01", true, false, false}, Case{u"abc", false, false, false},
                          Case{u"12345", true, false, true}, Case{u"\u738b\u5c0f\u660e", false, true, false},
                          Case{u"\u738b", false, false, false}, Case{u"\u738bA", false, false, false},
                          Case{u"6222021234567890123", false, false, true}, Case{u"12 34", false, false, false},
                          Case{u"", false, false, false}, Case{u"abcd\n", false, false, false},
                          Case{u"\U0001F600\U0001F600", false, false, false}})
    {
        EXPECT_EQ(TextPatterns::IsMatchA(c.text), c.a);
        EXPECT_EQ(TextPatterns::IsMatchB(c.text), c.b);
        EXPECT_EQ(TextPatterns::IsMatchC(c.text), c.c);
    }
}

} // namespace
} // namespace GamePlatform
