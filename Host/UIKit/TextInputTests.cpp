#include "Host/UIKit/TextInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Answers every change with `allow` and records what it was asked.
class ChangeRecordingDelegate : public uikit::TextFieldDelegate
{
public:
    struct Change
    {
        size_t location, length;
        std::u16string replacement;
        bool operator==(const Change&) const = default;
    };
    explicit ChangeRecordingDelegate(bool allow) : m_Allow(allow) {}
    std::vector<Change> changes;

    bool ShouldChangeCharacters(uikit::TextField&, size_t location, size_t length, const uikit::String& text) override
    {
        changes.push_back({location, length, text.Units()});
        return m_Allow;
    }

private:
    bool m_Allow;
};

TEST(TextFieldDeleteBackward, OffersTheLastCharacterReplacedByNothing)
{
    struct Case
    {
        std::u16string text;
        bool allow;
        std::u16string expected;
        std::vector<ChangeRecordingDelegate::Change> asked;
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
        ChangeRecordingDelegate delegate(c.allow);
        field.SetDelegate(&delegate);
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
    for (int i = 0; i < 8; ++i)
        input.DeleteBackward();
    EXPECT_EQ(view.Text().Units(), u"");
}

} // namespace
