// Composite formatting and concatenation.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/ClassLib/StringFormat.h"

namespace StringFormatTestTypes {

// Checks composite formatting and concatenation by comparing the UTF-8 text of a result with a
// literal. Most tests go through Format, which boxes its arguments, while the number table passes
// values that are already boxed straight to FormatObjects. The enumeration is registered with
// reflection so that a boxed value can print its member name.
enum class Seat : int32_t
{
    North = 0,
    // The gap after 0 and the end at 2 leave values without a member, which the Seat(5) check
    // relies on.
    South = 2,
};
KV_ENUM_DECL(Seat);
KV_ENUM(Seat, "Tests", "Seat", "StringFormatTests.dll")
{
    e.Member("North", Seat::North);
    e.Member("South", Seat::South);
}

} // namespace StringFormatTestTypes

namespace {

using namespace sr;
using StringFormatTestTypes::Seat;

std::string Formatted(const Ref<String>& text)
{
    return text->ToUtf8();
}

TEST(StringFormat, ItemsTakeIndexAlignmentAndFormat)
{
    Ref<String> name = String::FromUtf8("Ann");
    EXPECT_EQ(Formatted(Format(u"{0} has {1} coins", name, int32_t(42))), "Ann has 42 coins");
    EXPECT_EQ(Formatted(Format(u"{1}{0}{1}", int32_t(1), int32_t(2))), "212");
    // A positive alignment pads on the left and a negative one on the right, so width 5 puts four
    // spaces before or after the single digit.
    EXPECT_EQ(Formatted(Format(u"[{0,5}][{0,-5}]", int32_t(7))), "[    7][7    ]");
    // The first two braces make a literal "{", the third opens the item, and the pair after the
    // item's own "}" makes the literal "}".
    EXPECT_EQ(Formatted(Format(u"{{{0}}}", int32_t(3))), "{3}");
    // The null reference prints nothing, so the expected text ends with the space that precedes
    // the third item.
    EXPECT_EQ(Formatted(Format(u"{0} {1} {2}", true, Seat::South, Ref<Object>())), "True South ");
    // No member has the value 5, so the number is printed instead of a name.
    EXPECT_EQ(Formatted(Format(u"{0}", Seat(5))), "5");
}

TEST(StringFormat, StandardNumberFormats)
{
    struct Case
    {
        const char16_t* format;
        Ref<Object> value;
        const char* expected;
    };
    const Case cases[] = {
        {u"{0:D5}", BoxValue(int32_t(42)), "00042"},
        {u"{0:D}", BoxValue(int32_t(-42)), "-42"},
        {u"{0:X}", BoxValue(int32_t(255)), "FF"},
        {u"{0:x4}", BoxValue(int32_t(255)), "00ff"},
        {u"{0:X}", BoxValue(int32_t(-1)), "FFFFFFFF"},
        {u"{0:N0}", BoxValue(int64_t(1234567)), "1,234,567"},
        {u"{0:N2}", BoxValue(double(-1234.5)), "-1,234.50"},
        {u"{0:F1}", BoxValue(float(2.25f)), "2.2"},
        {u"{0:F3}", BoxValue(int32_t(3)), "3.000"},
        {u"{0}", BoxValue(float(0.1f)), "0.1"},
        {u"{0}", BoxValue(double(1.5)), "1.5"},
        {u"{0}", BoxValue(uint64_t(18446744073709551615u)), "18446744073709551615"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // FormatObjects gets a span over this one local pointer; c.value holds the reference that
        // keeps the box alive during the call.
        Object* argument = c.value.Get();
        EXPECT_EQ(Formatted(FormatObjects(c.format, std::span<Object* const>(&argument, 1))), c.expected);
    }
}

TEST(StringFormat, MalformedFormatsRaiseFormatException)
{
    // With a single argument "{1}" is well formed but out of range, and it must raise the same
    // exception as the syntax errors.
    const char16_t* bad[] = {u"{", u"}", u"{0", u"{1}", u"{x}", u"{0,}", u"{0:Q}", u"{0:D2.5}", u"{}"};
    for (const char16_t* format : bad)
    {
        try
        {
            Format(format, int32_t(1));
            // This records a failure without leaving the loop, so the remaining formats are still
            // tried.
            ADD_FAILURE() << "accepted a malformed format";
        }
        catch (const ManagedException& e)
        {
            EXPECT_NE(e.As<FormatException>(), nullptr);
        }
    }
}

TEST(StringFormat, ConcatenationTreatsNullAsEmpty)
{
    Ref<String> a = String::FromUtf8("ab");
    EXPECT_EQ(Formatted(a + String::FromUtf8("cd")), "abcd");
    EXPECT_EQ(Formatted(a + Ref<String>()), "ab");
    EXPECT_EQ(Formatted(Ref<String>() + Ref<String>()), "");
}

} // namespace
