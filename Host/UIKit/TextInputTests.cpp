/*
 * Drives fields and text views through the key methods and checks the text each key leaves behind.
 * Field deletions run against a recording delegate, so both the question asked and the resulting
 * text are compared. The composition test runs the same steps on both input kinds through their
 * common base.
 */
#include "Host/UIKit/TextInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Host/UIKit/TextInputTestSupport.h"

namespace
{

using textinputtest::RecordingFieldDelegate;

TEST(TextFieldDeleteBackward, OffersTheLastCharacterReplacedByNothing)
{
    // `asked` holds location, length and replacement in UTF-16 units: deleting from "abc" asks for
    // {2, 1, ""}, deleting the emoji after "a" for {1, 2, ""}.
    struct Case
    {
        std::u16string text;
        bool allow;
        std::u16string expected;
        std::vector<RecordingFieldDelegate::Change> asked;
    };
    const Case cases[] = {
        {u"abc", true, u"ab", {{2, 1, u""}}},
        {u"abc", false, u"abc", {{2, 1, u""}}},
        // A character beyond the basic plane is one character of two units.
        {u"a\U0001F600", true, u"a", {{1, 2, u""}}},
        // A lone low surrogate is a character of its own.
        {u"a\xDE00", true, u"a", {{1, 1, u""}}},
        // Nothing to delete: the delegate is not asked.
        {u"", true, u"", {}},
    };
    for (const Case& c : cases)
    {
        uikit::TextField field;
        RecordingFieldDelegate delegate(c.allow);
        field.SetDelegate(&delegate);
        // SetText does not ask the delegate, so the deletion alone is recorded.
        field.SetText(uikit::String(c.text));
        field.DeleteBackward();
        EXPECT_EQ(field.Text().Units(), c.expected);
        EXPECT_EQ(delegate.changes, c.asked);
    }
}

TEST(TextViewKeys, DeleteBackwardAndReturnEditTheLines)
{
    uikit::TextView view;
    uikit::TextInputView& input = view;
    input.Type(uikit::String(u"one"));
    input.PressReturn();
    input.Type(uikit::String(u"tw\U0001F600"));
    input.DeleteBackward();
    EXPECT_EQ(view.Text().Units(), u"one\ntw");
    // Six characters remain, the line break among them, so the last two of the eight calls meet an
    // empty text and must change nothing.
    for (int i = 0; i < 8; ++i)
        input.DeleteBackward();
    EXPECT_EQ(view.Text().Units(), u"");
}

TEST(TextInputMarkedText, TypingCommitsTheCompositionAndTheEndOfEditingDropsIt)
{
    uikit::TextField field;
    uikit::TextView view;
    uikit::TextInputView* const inputs[] = {&field, &view};
    for (uikit::TextInputView* input : inputs)
    {
        // Each pass ends with a resignation, so the text view finds no other responder to
        // displace.
        ASSERT_TRUE(input->BecomeFirstResponder());
        input->SetMarkedText(uikit::String(u"zh"));
        EXPECT_EQ(input->MarkedText().Units(), u"zh");
        EXPECT_EQ(input->Text().Units(), u"") << "a composition is not part of the text";
        input->Type(uikit::String(u"\u4E2D"));
        EXPECT_EQ(input->Text().Units(), u"\u4E2D");
        EXPECT_EQ(input->MarkedText().Units(), u"") << "the typed text took its place";

        input->SetMarkedText(uikit::String(u"w"));
        ASSERT_TRUE(input->ResignFirstResponder());
        EXPECT_EQ(input->MarkedText().Units(), u"");
        // The pending "w" is dropped, not committed, so the text stays as typed.
        EXPECT_EQ(input->Text().Units(), u"\u4E2D");
    }
}

} // namespace
