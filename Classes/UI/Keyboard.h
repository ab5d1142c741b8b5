#pragma once
// The on-screen keyboard of the shell: one KeyboardDelegate owns a single-line text field in a
// toolbar (Done, Cancel) and a multi-line text view, places the visible input just above the
// system keyboard, can hide that input so only the keyboard shows, refuses emoji in the text
// field and reports the keyboard's area. The engine drives it through the ShellKeyboard*
// functions (Runtime/Player/iOS/ShellFunctions.h). Main thread only.
#include <cstdint>
#include <memory>

#include "Host/UIKit/NotificationCenter.h"
#include "Host/UIKit/TextInput.h"

// One request of the engine, in the platform's values.
struct KeyboardRequest
{
    const char* text = nullptr;
    const char* placeholder = nullptr;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = uikit::kAutocorrectionTypeDefault;
    int64_t keyboardAppearance = uikit::kKeyboardAppearanceDefault;
    bool multiline = false;
    bool secure = false;
};

class KeyboardDelegate : public uikit::TextFieldDelegate, public uikit::TextViewDelegate
{
public:
    // Creates the instance; an existing one is a programming error.
    static void Initialize();
    // The instance, created on first use.
    static KeyboardDelegate* Instance();
    // The instance, or null before the first request.
    static KeyboardDelegate* ExistingInstance();
    // Around a rotation: the input leaves the screen and comes back after it.
    static void StartReorientation();
    static void FinishReorientation();
    // Ends the instance and the input-hidden setting (tests).
    static void DestroyForTests();
    // The view the input is placed in: the main view unless a test gives another.
    static void SetMainViewForTests(uikit::View* view);

    KeyboardDelegate();
    ~KeyboardDelegate() override;
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void setKeyboardParams(const KeyboardRequest& request);
    void show();
    void hide();
    void updateInputHidden();
    void shouldHideInput(bool hide);
    // Places the input above the keyboard's rectangle (main view coordinates) at (x, y).
    void positionInput(uikit::Rect keyboard, double x, double y);
    uikit::Rect queryArea() const;
    uikit::String getText() const;
    void setText(const uikit::String& text);

    bool active() const { return m_Active; }
    bool done() const { return m_Done; }
    bool canceled() const { return m_Canceled; }
    bool inputHidden() const { return m_InputHidden; }

    uikit::TextField& textField() { return *m_TextField; }
    uikit::TextView& textView() { return *m_TextView; }
    uikit::Toolbar& fieldToolbar() { return *m_FieldToolbar; }
    uikit::Toolbar& viewToolbar() { return *m_ViewToolbar; }
    uikit::View* editView() const { return m_EditView.get(); }
    uikit::TextInputView* inputView() const { return m_InputView; }

    // Whether any composed character sequence of the text is an emoji.
    static bool ContainsEmoji(const uikit::String& text);

    // Delegate methods.
    bool ShouldChangeCharacters(uikit::TextField&, size_t, size_t, const uikit::String& replacement) override;
    bool ShouldReturn(uikit::TextField&) override;
    bool ShouldBeginEditing(uikit::TextView&) override;
    void textInputDone();
    void textInputCancel();

private:
    std::shared_ptr<uikit::Toolbar> createToolbarWithView(std::shared_ptr<uikit::View> view);
    void showUI();
    void hideUI();
    void systemHideKeyboard();
    void keyboardDidShow(const uikit::Notification& notification);
    void keyboardDidChangeFrame(const uikit::Notification& notification);
    // The keyboard's end frame of a notification in the main view's coordinates.
    bool KeyboardFrameInMainView(const uikit::Notification& notification, uikit::Rect& frame) const;

    std::shared_ptr<uikit::TextView> m_TextView;
    std::shared_ptr<uikit::Toolbar> m_ViewToolbar;
    std::shared_ptr<uikit::TextField> m_TextField;
    std::shared_ptr<uikit::Toolbar> m_FieldToolbar;
    uikit::TextInputView* m_InputView = nullptr;
    std::shared_ptr<uikit::View> m_EditView;
    uikit::Rect m_Area;
    uikit::String m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    bool m_Done = false;
    bool m_Canceled = false;
    bool m_Rotating = false;
};
