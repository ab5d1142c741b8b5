/*
 * Runs the keyboard state that all text inputs share and applies typed keys to their text. One
 * pointer names the first responder and one number the keyboard's height. A new first responder
 * makes the old one resign first, so the hide notification comes before the new show. A field asks
 * its delegate before it edits, while a text view edits at once.
 */
#include "Host/UIKit/TextInput.h"

#include "Host/UIKit/NotificationCenter.h"
#include "Host/UIKit/Screen.h"

namespace uikit
{
namespace
{
TextInputView* g_FirstResponder = nullptr;
double g_KeyboardHeight = 216;

// How many units the last character of the text takes: two for a surrogate pair, else one
// (none for an empty text).
size_t LastCharacterUnits(const std::u16string& units)
{
    if (units.empty())
        return 0;
    const size_t last = units.size() - 1;
    // An "a" followed by D83D DE00 ends in a pair and gives 2; a lone DE00 gives 1. The test last
    // > 0 keeps a one-unit text from being read before its start.
    const bool pair = last > 0 && IsLowSurrogate(units[last]) && IsHighSurrogate(units[last - 1]);
    return pair ? 2 : 1;
}

void PostKeyboardNotification(const char* name)
{
    NotificationCenter::Default().Post(name, nullptr, UserInfo{{kKeyboardFrameEndUserInfoKey, TextInputView::KeyboardFrame()}});
}
} // namespace

TextInputView::~TextInputView()
{
    // Keeps the shared pointer from dangling. No hide notification is posted on this path.
    if (g_FirstResponder == this)
        g_FirstResponder = nullptr;
}

TextInputView* TextInputView::FirstResponder()
{
    return g_FirstResponder;
}

bool TextInputView::BecomeFirstResponder()
{
    if (g_FirstResponder == this)
        return true;
    // Asked before the old responder resigns, so a refusal leaves the current one in place.
    if (!ShouldBeginEditing())
        return false;
    if (g_FirstResponder)
        g_FirstResponder->ResignFirstResponder();
    g_FirstResponder = this;
    PostKeyboardNotification(kKeyboardDidChangeFrameNotification);
    PostKeyboardNotification(kKeyboardDidShowNotification);
    return true;
}

bool TextInputView::ResignFirstResponder()
{
    if (g_FirstResponder != this)
        return false;
    // Cleared before the posts, so an observer already sees no first responder and a nested call
    // returns false instead of recursing.
    g_FirstResponder = nullptr;
    SetMarkedText(String());
    PostKeyboardNotification(kKeyboardWillHideNotification);
    DidEndEditing();
    return true;
}

double TextInputView::KeyboardHeight()
{
    return g_KeyboardHeight;
}

void TextInputView::SetKeyboardHeight(double height)
{
    g_KeyboardHeight = height;
}

Rect TextInputView::KeyboardFrame()
{
    const Rect screen = Screen::Main().Bounds();
    // With a 568 x 320 screen and height 216 the frame starts at (0, 104) and measures 568 x 216.
    return {{0, screen.size.height - g_KeyboardHeight}, {screen.size.width, g_KeyboardHeight}};
}

void TextField::Type(const String& text)
{
    SetMarkedText(String());
    // An insertion is a replacement of length 0 at the end: location 3 for "abc". A refusal keeps
    // the text, but the marked text is already dropped.
    if (m_Delegate && !m_Delegate->ShouldChangeCharacters(*this, Text().Units().size(), 0, text))
        return;
    SetText(String(Text().Units() + text.Units()));
}

void TextField::DeleteBackward()
{
    const std::u16string& units = Text().Units();
    const size_t count = LastCharacterUnits(units);
    if (count == 0)
        return;
    const size_t location = units.size() - count;
    if (m_Delegate && !m_Delegate->ShouldChangeCharacters(*this, location, count, String()))
        return;
    SetText(String(units.substr(0, location)));
}

void TextField::PressReturn()
{
    if (m_Delegate)
        m_Delegate->ShouldReturn(*this);
}

void TextField::DidEndEditing()
{
    NotificationCenter::Default().Post(kTextFieldTextDidEndEditingNotification, this);
}

void TextView::Type(const String& text)
{
    SetMarkedText(String());
    SetText(String(Text().Units() + text.Units()));
}

void TextView::DeleteBackward()
{
    const std::u16string& units = Text().Units();
    // The count is 0 for an empty text and at most the size otherwise, so the subtraction cannot
    // wrap.
    SetText(String(units.substr(0, units.size() - LastCharacterUnits(units))));
}

void TextView::PressReturn()
{
    Type(String(u"\n"));
}

const BarButtonItem* Toolbar::ItemOfKind(BarButtonItem::Kind kind) const
{
    for (const BarButtonItem& item : m_Items)
    {
        // The result points into m_Items and holds only until the items change.
        if (item.kind == kind)
            return &item;
    }
    return nullptr;
}

} // namespace uikit
