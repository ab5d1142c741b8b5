#pragma once
// Text input: the single-line text field, the multi-line text view, toolbars with bar button
// items, the first responder and the system keyboard. A text input that becomes the first
// responder brings the keyboard up: the keyboard posts "UIKeyboardDidChangeFrameNotification" and
// "UIKeyboardDidShowNotification" with its end frame (window coordinates, the bottom of the main
// screen) under "UIKeyboardFrameEndUserInfoKey"; resigning posts
// "UIKeyboardWillHideNotification" and, for a text field, "UITextFieldTextDidEndEditingNotification"
// with the field as object. Nothing is drawn and the user's typing is what a test calls.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Host/UIKit/PlatformString.h"
#include "Host/UIKit/View.h"

namespace uikit
{

inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
// The user-info entry of the keyboard notifications: a Rect.
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

// The platform's keyboard types 0 to 7 are passed through as numbers.
enum AutocorrectionType : int64_t
{
    kAutocorrectionTypeDefault = 0,
    kAutocorrectionTypeNo = 1,
};
enum AutocapitalizationType : int64_t
{
    kAutocapitalizationTypeNone = 0,
    kAutocapitalizationTypeSentences = 2,
};
enum KeyboardAppearance : int64_t
{
    kKeyboardAppearanceDefault = 0,
    kKeyboardAppearanceDark = 1,
};
enum ReturnKeyType : int64_t
{
    kReturnKeyDefault = 0,
    kReturnKeyDone = 9,
};

struct TextInputTraits
{
    int64_t keyboardType = 0;
    int64_t autocorrectionType = kAutocorrectionTypeDefault;
    int64_t autocapitalizationType = kAutocapitalizationTypeSentences;
    int64_t keyboardAppearance = kKeyboardAppearanceDefault;
    int64_t returnKeyType = kReturnKeyDefault;
    bool secureTextEntry = false;
};

// The view whose keyboard is up, if any.
class TextInputView : public View
{
public:
    using View::View;
    ~TextInputView() override;

    const String& Text() const { return m_Text; }
    void SetText(const String& text) { m_Text = text; }
    TextInputTraits& Traits() { return m_Traits; }
    const TextInputTraits& Traits() const { return m_Traits; }
    double FontSize() const { return m_FontSize; }
    void SetFontSize(double size) { m_FontSize = size; }
    const std::shared_ptr<View>& InputAccessoryView() const { return m_InputAccessoryView; }
    void SetInputAccessoryView(std::shared_ptr<View> view) { m_InputAccessoryView = std::move(view); }

    // Brings the keyboard up (false when the input refuses to begin editing).
    bool BecomeFirstResponder();
    // Takes the keyboard down; false when this input is not the first responder.
    bool ResignFirstResponder();
    bool IsFirstResponder() const { return FirstResponder() == this; }
    static TextInputView* FirstResponder();

    // Selects everything and inserts the text in its place (the editing path of the platform).
    void ReplaceAllText(const String& text) { m_Text = text; }

    // What the input method is composing: shown, not yet in the text. Typing commits it (the
    // typed text takes its place) and the end of editing drops it.
    const String& MarkedText() const { return m_MarkedText; }
    void SetMarkedText(const String& text) { m_MarkedText = text; }

    // The keys a hardware keyboard sends to the input with the keyboard up: text typed at the
    // end, the last character deleted (a surrogate pair as one), Return.
    virtual void Type(const String& text) = 0;
    virtual void DeleteBackward() = 0;
    virtual void PressReturn() = 0;

    // The keyboard's height in points (216, as the platform's portrait phone keyboard).
    static double KeyboardHeight();
    static void SetKeyboardHeight(double height);
    // The keyboard's frame while it is up, in window coordinates.
    static Rect KeyboardFrame();

protected:
    virtual bool ShouldBeginEditing() { return true; }
    virtual void DidEndEditing() {}

private:
    String m_Text;
    String m_MarkedText;
    TextInputTraits m_Traits;
    double m_FontSize = 17;
    std::shared_ptr<View> m_InputAccessoryView;
};

class TextField;
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;
    // The replacement of `length` units at `location` by `replacement` (typing inserts at the end,
    // deleting backward replaces the last character by nothing).
    virtual bool ShouldChangeCharacters(TextField&, size_t, size_t, const String&) { return true; }
    virtual bool ShouldReturn(TextField&) { return true; }
};

class TextField : public TextInputView
{
public:
    using TextInputView::TextInputView;

    const String& Placeholder() const { return m_Placeholder; }
    void SetPlaceholder(const String& placeholder) { m_Placeholder = placeholder; }
    int32_t BorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(int32_t style) { m_BorderStyle = style; }
    int32_t ClearButtonMode() const { return m_ClearButtonMode; }
    void SetClearButtonMode(int32_t mode) { m_ClearButtonMode = mode; }
    void SetDelegate(TextFieldDelegate* delegate) { m_Delegate = delegate; }

    // The user types: the text is appended when the delegate allows the change, and the last
    // character goes the same way.
    void Type(const String& text) override;
    void DeleteBackward() override;
    // The user presses the Return key: the delegate hears of it, the text stays one line.
    void PressReturn() override;

protected:
    void DidEndEditing() override;

private:
    String m_Placeholder;
    int32_t m_BorderStyle = 0;
    int32_t m_ClearButtonMode = 0;
    TextFieldDelegate* m_Delegate = nullptr;
};

class TextView;
class TextViewDelegate
{
public:
    virtual ~TextViewDelegate() = default;
    virtual bool ShouldBeginEditing(TextView&) { return true; }
};

class TextView : public TextInputView
{
public:
    using TextInputView::TextInputView;

    void SetDelegate(TextViewDelegate* delegate) { m_Delegate = delegate; }
    // The user types: the text is appended; Return types a line break.
    void Type(const String& text) override;
    void DeleteBackward() override;
    void PressReturn() override;

protected:
    bool ShouldBeginEditing() override { return !m_Delegate || m_Delegate->ShouldBeginEditing(*this); }

private:
    TextViewDelegate* m_Delegate = nullptr;
};

struct BarButtonItem
{
    enum class Kind
    {
        Custom,
        Done,
        Cancel,
    };
    Kind kind = Kind::Custom;
    std::shared_ptr<View> customView;
    std::function<void()> action;

    // The user taps the item.
    void Press() const
    {
        if (action)
            action();
    }
};

class Toolbar : public View
{
public:
    using View::View;
    std::vector<BarButtonItem>& Items() { return m_Items; }
    // The first item of a kind, or null.
    const BarButtonItem* ItemOfKind(BarButtonItem::Kind kind) const;

private:
    std::vector<BarButtonItem> m_Items;
};

} // namespace uikit
