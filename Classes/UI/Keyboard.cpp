/*
 * Keeps a single text input above the system keyboard and follows one request at a time from its
 * parameters to its end. A request stores its text, picks the text field or the text view and
 * counts as active before anything is on screen; showing it adds the input still hidden, and the
 * keyboard's frame notifications then place and reveal it. Done, Cancel, return and the end of the
 * field's editing lead to the same hide, which marks the request done, while the will-hide
 * notification settles the active flag. Parameters have to come before showing, which does nothing
 * without them.
 */
#include "Classes/UI/Keyboard.h"

#include <algorithm>
#include <cmath>

#include "Classes/KolviAppController.h"
#include "Classes/ShellAssert.h"
#include "Classes/ShellState.h"
#include "Classes/UI/KolviView.h"
#include "Host/UIKit/NotificationCenter.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
constexpr double kToolbarHeight = 64;
// What the text field leaves of the keyboard's width for the Done and Cancel items and margins.
constexpr double kToolbarItemsWidth = 54 + 100;
// This layer has no status bar above the game.
constexpr double kStatusBarHeight = 0;

// Null until Instance() or Initialize() first runs, and again after DestroyForTests.
std::unique_ptr<KeyboardDelegate> g_Keyboard;
// Raised by the constructor and lowered by the destructor, so an instance built beside g_Keyboard
// is caught as well.
int32_t g_KeyboardCount = 0;
uikit::View* g_MainViewForTests = nullptr;

// The engine's input-hidden setting, applied at the next request or at once while one is up.
struct InputHiddenSetting
{
    bool hidden = false;
    // Stays set until updateInputHidden has worked the setting out again for the current keyboard
    // type.
    bool changed = false;
};
InputHiddenSetting g_InputHidden;

uikit::View* KeyboardMainView()
{
    return g_MainViewForTests ? g_MainViewForTests : ShellMainView();
}

// The smallest rectangle around both. A keyboard at (0, 264) of 320x216 and a toolbar at (0, 200)
// of 320x64 give left 0, top 200, right 320 and bottom 480, so (0, 200) of 320x280.
uikit::Rect UnionOf(uikit::Rect a, uikit::Rect b)
{
    const double left = std::min(a.origin.x, b.origin.x);
    const double top = std::min(a.origin.y, b.origin.y);
    const double right = std::max(a.origin.x + a.size.width, b.origin.x + b.size.width);
    const double bottom = std::max(a.origin.y + a.size.height, b.origin.y + b.size.height);
    return {{left, top}, {right - left, bottom - top}};
}

// Capitalization is passed separately because the request does not carry it: setKeyboardParams
// derives it from the keyboard type.
void SetTextInputTraits(uikit::TextInputView& input, const KeyboardRequest& request, int64_t capitalization)
{
    uikit::TextInputTraits& traits = input.Traits();
    traits.keyboardType = request.keyboardType;
    traits.autocorrectionType = request.autocorrectionType;
    traits.secureTextEntry = request.secure;
    traits.keyboardAppearance = request.keyboardAppearance;
    traits.autocapitalizationType = capitalization;
}

// Marks that join the character before them into one composed sequence.
bool IsCombiningUnit(char16_t unit)
{
    return (unit >= 0x0300 && unit <= 0x036F) || (unit >= 0x1AB0 && unit <= 0x1AFF) || (unit >= 0x1DC0 && unit <= 0x1DFF) ||
           (unit >= 0x20D0 && unit <= 0x20FF) || (unit >= 0xFE00 && unit <= 0xFE0F) || (unit >= 0xFE20 && unit <= 0xFE2F);
}

// Judges one sequence as ContainsEmoji cuts it: a character with the combining marks after it. The
// length must be at least 1, since the first unit is read unchecked.
bool IsEmojiSequence(const char16_t* units, size_t length)
{
    const char16_t first = units[0];
    if (uikit::IsHighSurrogate(first) && length >= 2)
    {
        // Joins the surrogate pair into its code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600, which lies in the refused range.
        const char32_t codePoint = 0x10000 + ((char32_t(first) - 0xD800) << 10) + (char32_t(units[1]) - 0xDC00);
        return codePoint >= 0x1D000 && codePoint <= 0x1F9FF;
    }
    // A lone unit is refused by block, so symbols and arrows in these ranges go with the pictures:
    // U+2764 falls in the first range, U+2B50 in the last.
    if (length == 1)
        return (first >= 0x2100 && first <= 0x27FF) || (first >= 0x2900 && first <= 0x297F) || (first >= 0x2B05 && first <= 0x2BFF);
    // With marks attached, a sequence is refused for a keycap mark right after its first character
    // ("1" and U+20E3) or for a first unit from U+270A to U+270D. An "e" with U+0301 passes.
    return units[1] == 0x20E3 || (first >= 0x270A && first <= 0x270D);
}
} // namespace

void KeyboardDelegate::Initialize()
{
    // Where the assertion only records the failure and returns, the check below keeps the existing
    // instance in place.
    SHELL_ASSERT(!g_Keyboard, "[KeyboardDelegate Initialize]", "[KeyboardDelegate Initialize] called after creating keyboard");
    if (!g_Keyboard)
        g_Keyboard = std::make_unique<KeyboardDelegate>();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (!g_Keyboard)
        Initialize();
    return g_Keyboard.get();
}

KeyboardDelegate* KeyboardDelegate::ExistingInstance()
{
    return g_Keyboard.get();
}

// Does nothing unless a request is active. m_Rotating remembers that the input was taken away,
// because hiding it can clear m_Active before FinishReorientation runs.
void KeyboardDelegate::StartReorientation()
{
    if (!g_Keyboard || !g_Keyboard->m_Active)
        return;
    g_Keyboard->hideUI();
    g_Keyboard->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (!g_Keyboard || !g_Keyboard->m_Rotating)
        return;
    g_Keyboard->showUI();
    g_Keyboard->m_Rotating = false;
}

// The setting is a global outside the instance, so it is reset separately or it would carry over
// into the next keyboard.
void KeyboardDelegate::DestroyForTests()
{
    g_Keyboard.reset();
    g_InputHidden = InputHiddenSetting();
}

void KeyboardDelegate::SetMainViewForTests(uikit::View* view)
{
    g_MainViewForTests = view;
}

// Builds both inputs up front and keeps them for the instance's life; a request only chooses
// between them. The frames given here are provisional, as positionInput sets the input's place and
// width once the keyboard's frame is known.
KeyboardDelegate::KeyboardDelegate()
{
    SHELL_ASSERT(g_KeyboardCount == 0, "[KeyboardDelegate init]", "You can have only one instance of KeyboardDelegate");
    ++g_KeyboardCount;
    m_TextView = std::make_shared<uikit::TextView>(uikit::Rect{{0, 480}, {480, 30}});
    m_TextView->SetFontSize(18);
    m_TextView->SetHidden(true);
    m_TextView->SetDelegate(this);
    m_TextField = std::make_shared<uikit::TextField>(uikit::Rect{{0, 0}, {120, 30}});
    m_TextField->SetBorderStyle(3);
    m_TextField->SetFontSize(20);
    m_TextField->SetClearButtonMode(1);
    m_TextField->SetDelegate(this);
    m_ViewToolbar = createToolbarWithView(nullptr);
    m_FieldToolbar = createToolbarWithView(m_TextField);

    // The handlers hold a bare this, so the destructor has to remove them.
    uikit::NotificationCenter& center = uikit::NotificationCenter::Default();
    center.AddObserver(this, uikit::kKeyboardDidShowNotification, nullptr,
                       [this](const uikit::Notification& notification) { keyboardDidShow(notification); });
    center.AddObserver(this, uikit::kKeyboardWillHideNotification, nullptr,
                       [this](const uikit::Notification&) { systemHideKeyboard(); });
    center.AddObserver(this, uikit::kKeyboardDidChangeFrameNotification, nullptr,
                       [this](const uikit::Notification& notification) { keyboardDidChangeFrame(notification); });
    // A field that ends editing without Done or return ends the request too.
    center.AddObserver(this, uikit::kTextFieldTextDidEndEditingNotification, nullptr,
                       [this](const uikit::Notification&) { textInputDone(); });
}

// Observers go first, so that resigning below cannot call back into an object being destroyed. The
// toolbars' touch policies are kept by pointer and are cleared while the toolbars still exist.
KeyboardDelegate::~KeyboardDelegate()
{
    uikit::NotificationCenter::Default().RemoveObserver(this);
    if (m_InputView)
        m_InputView->ResignFirstResponder();
    ClearTouchViewPolicy(m_ViewToolbar.get());
    ClearTouchViewPolicy(m_FieldToolbar.get());
    --g_KeyboardCount;
}

// A null view gives a toolbar with Done and Cancel alone, which the text view uses as its
// accessory; the text field is passed in to sit before the two buttons.
std::shared_ptr<uikit::Toolbar> KeyboardDelegate::createToolbarWithView(std::shared_ptr<uikit::View> view)
{
    auto toolbar = std::make_shared<uikit::Toolbar>(uikit::Rect{{0, 160}, {320, kToolbarHeight}});
    // Touches on the toolbar are the keyboard's, not the game's.
    SetTouchViewPolicy(toolbar.get(), kTouchViewIgnored);
    toolbar->SetHidden(false);
    std::vector<uikit::BarButtonItem>& items = toolbar->Items();
    if (view)
        items.push_back({uikit::BarButtonItem::Kind::Custom, std::move(view), {}});
    items.push_back({uikit::BarButtonItem::Kind::Done, nullptr, [this] { textInputDone(); }});
    items.push_back({uikit::BarButtonItem::Kind::Cancel, nullptr, [this] { textInputCancel(); }});
    return toolbar;
}

// Starts a new request, ending an active one first. hide() marks the old one done, so the flags
// are reset only at the end; resetting them earlier would leave the new request done from the
// start. Null text and text that is not valid UTF-8 both become empty.
void KeyboardDelegate::setKeyboardParams(const KeyboardRequest& request)
{
    if (m_Active)
        hide();
    m_InitialText = uikit::String::FromUTF8(request.text ? request.text : "").value_or(uikit::String());
    m_KeyboardType = request.keyboardType;
    m_Multiline = request.multiline;
    const int64_t capitalization = request.keyboardType == 3 || request.keyboardType == 7
                                       ? uikit::kAutocapitalizationTypeNone
                                       : uikit::kAutocapitalizationTypeSentences;
    if (m_Multiline)
    {
        m_TextView->SetText(m_InitialText);
        SetTextInputTraits(*m_TextView, request, capitalization);
        m_InputView = m_TextView.get();
        // The text view is placed in the main view by itself, while the text field comes inside
        // its toolbar. m_EditView is what gets placed, m_InputView what receives the typing.
        m_EditView = m_TextView;
    }
    else
    {
        m_TextField->SetText(m_InitialText);
        SetTextInputTraits(*m_TextField, request, capitalization);
        m_TextField->SetPlaceholder(
            uikit::String::FromUTF8(request.placeholder ? request.placeholder : "").value_or(uikit::String()));
        m_InputView = m_TextField.get();
        m_EditView = m_FieldToolbar;
    }
    // Reads m_KeyboardType, so it has to follow the assignment above.
    shouldHideInput(g_InputHidden.hidden);
    m_Done = false;
    m_Canceled = false;
    // Active from here on, though nothing shows until show() is called.
    m_Active = true;
}

// Only works out the flag; updateInputHidden applies it to the views. With hide true, type 7 gives
// hidden and type 4 does not.
void KeyboardDelegate::shouldHideInput(bool hide)
{
    // Text-like keyboards may hide their input; the number, phone and name-phone pads keep it.
    const int64_t type = m_KeyboardType;
    m_InputHidden = hide && (type == 0 || type == 1 || type == 2 || type == 3 || type == 7);
}

void KeyboardDelegate::showUI()
{
    // Stays hidden until positionInput has a keyboard frame, or the input would appear at its
    // previous place first.
    m_EditView->SetHidden(true);
    if (uikit::View* mainView = KeyboardMainView())
        mainView->AddSubview(m_EditView);
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::hideUI()
{
    // No request has been made yet, so there is nothing to take away.
    if (!m_InputView)
        return;
    m_InputView->ResignFirstResponder();
    m_EditView->RemoveFromSuperview();
    m_EditView->SetHidden(true);
}

void KeyboardDelegate::show()
{
    if (m_InputView)
        showUI();
}

// Leaves m_Active to the will-hide notification and marks the request done even when no input was
// ever chosen.
void KeyboardDelegate::hide()
{
    hideUI();
    m_Done = true;
}

void KeyboardDelegate::systemHideKeyboard()
{
    // The text view is its own edit view, so it stays active while it is still first responder.
    // For the text field the edit view is the toolbar, so the request becomes inactive here.
    m_Active = m_EditView && m_EditView.get() == uikit::TextInputView::FirstResponder();
    if (m_EditView)
        m_EditView->SetHidden(true);
    m_Area = {};
}

// Returns false and leaves frame untouched when the notification has no end frame or holds another
// type under that key. Only the origin is converted; without a main view it stays in window
// coordinates.
bool KeyboardDelegate::KeyboardFrameInMainView(const uikit::Notification& notification, uikit::Rect& frame) const
{
    auto entry = notification.userInfo.find(uikit::kKeyboardFrameEndUserInfoKey);
    const uikit::Rect* end = entry == notification.userInfo.end() ? nullptr : std::any_cast<uikit::Rect>(&entry->second);
    if (!end)
        return false;
    frame = *end;
    if (const uikit::View* mainView = KeyboardMainView())
        frame.origin = mainView->ConvertFromWindow(end->origin);
    return true;
}

void KeyboardDelegate::keyboardDidShow(const uikit::Notification& notification)
{
    uikit::Rect frame;
    if (m_InputView && KeyboardFrameInMainView(notification, frame))
        positionInput(frame, frame.origin.x, frame.origin.y);
    m_Active = true;
}

void KeyboardDelegate::keyboardDidChangeFrame(const uikit::Notification& notification)
{
    // Set before the frame is examined, so that systemHideKeyboard below can still clear it.
    m_Active = true;
    uikit::Rect frame;
    if (!KeyboardFrameInMainView(notification, frame))
        return;
    const uikit::View* mainView = KeyboardMainView();
    const double height = mainView ? mainView->Bounds().size.height : 0;
    // A keyboard whose top is at or below the view's bottom edge is off screen: in a view 480
    // high, y = 480 counts as hidden and y = 264 as shown. Without a main view the height is 0.
    if (frame.origin.y >= height)
        systemHideKeyboard();
    else
        positionInput(frame, frame.origin.x, frame.origin.y);
}

// With a 320 wide keyboard at y = 264, the toolbar goes to y = 200 and the field becomes 320 - 154
// = 166 wide. The text view starts at the same height, but its own height depends on the screen's
// density.
void KeyboardDelegate::positionInput(uikit::Rect keyboard, double x, double y)
{
    const double width = keyboard.size.width;
    if (m_Multiline)
    {
        const double height = ShellDeviceDpi() > 300 ? 75 : 100;
        m_EditView->SetFrame({{0, y - kToolbarHeight}, {width, height}});
    }
    else
    {
        m_FieldToolbar->SetFrame({{0, y - kToolbarHeight - std::floor(kStatusBarHeight)}, {width, kToolbarHeight}});
        const uikit::Rect field = m_TextField->Frame();
        m_TextField->SetFrame({field.origin, {width - kToolbarItemsWidth, field.size.height}});
    }
    m_Area = {{x, y}, keyboard.size};
    // Last, since this reveals the input, which by now has its new frame.
    updateInputHidden();
}

void KeyboardDelegate::updateInputHidden()
{
    if (g_InputHidden.changed)
    {
        shouldHideInput(g_InputHidden.hidden);
        g_InputHidden.changed = false;
    }
    // With the input hidden the toolbar's Done is out of sight as well, so the return key takes
    // over that label.
    m_TextField->Traits().returnKeyType = m_InputHidden ? uikit::kReturnKeyDone : uikit::kReturnKeyDefault;
    if (m_EditView)
        m_EditView->SetHidden(m_InputHidden);
    if (m_InputView)
        m_InputView->SetHidden(m_InputHidden);
}

// A hidden input adds nothing, so the area is then the keyboard's alone; it is empty after
// systemHideKeyboard.
uikit::Rect KeyboardDelegate::queryArea() const
{
    return !m_EditView || m_EditView->IsHidden() ? m_Area : UnionOf(m_Area, m_EditView->Frame());
}

uikit::String KeyboardDelegate::getText() const
{
    // A canceled request keeps answering with its starting text, whatever was typed or set since,
    // until new parameters arrive.
    if (m_Canceled)
        return m_InitialText;
    return m_Multiline ? m_TextView->Text() : m_TextField->Text();
}

void KeyboardDelegate::setText(const uikit::String& text)
{
    const OSVersionFlags& versions = GetOSVersionFlags();
    // On 7.x the text is first replaced through the input view, then assigned as on other
    // versions.
    if (versions.atLeast70 && !versions.atLeast80 && m_InputView)
        m_InputView->ReplaceAllText(text);
    if (m_Multiline)
        m_TextView->SetText(text);
    else
        m_TextField->SetText(text);
}

// Cuts the text into sequences of one character and its marks and stops at the first emoji. "a"
// with U+2B50 after it is two sequences, and the second is refused; a digit with U+20E3 is one.
// Each pass moves at least one unit on, even at an unpaired surrogate.
bool KeyboardDelegate::ContainsEmoji(const uikit::String& text)
{
    const std::u16string& units = text.Units();
    size_t start = 0;
    while (start < units.size())
    {
        size_t end = start + (uikit::IsHighSurrogate(units[start]) && start + 1 < units.size() && uikit::IsLowSurrogate(units[start + 1]) ? 2 : 1);
        while (end < units.size() && IsCombiningUnit(units[end]))
            ++end;
        if (IsEmojiSequence(units.data() + start, end - start))
            return true;
        start = end;
    }
    return false;
}

bool KeyboardDelegate::ShouldChangeCharacters(uikit::TextField&, size_t, size_t, const uikit::String& replacement)
{
    // Refuses the whole replacement, letters included, if an emoji is anywhere in it. A deletion
    // has an empty replacement and passes.
    return !ContainsEmoji(replacement);
}

bool KeyboardDelegate::ShouldReturn(uikit::TextField&)
{
    hide();
    return true;
}

bool KeyboardDelegate::ShouldBeginEditing(uikit::TextView&)
{
    // The text view has no toolbar around it, so Done and Cancel are attached to the keyboard
    // before editing begins.
    m_TextView->SetInputAccessoryView(m_ViewToolbar);
    return true;
}

void KeyboardDelegate::textInputDone()
{
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    // Set before hiding, so that a text query made while the keyboard goes away already gets the
    // initial text.
    m_Canceled = true;
    hide();
}

extern "C" {
// Creates the keyboard if needed. The two strings are converted during the call, so the caller
// need not keep them.
void ShellKeyboardSetParams(int32_t keyboardType, bool autocorrection, bool multiline, bool secure, int32_t alert,
                            const char* text, const char* placeholder)
{
    KeyboardRequest request;
    request.text = text;
    request.placeholder = placeholder;
    request.keyboardType = keyboardType;
    request.autocorrectionType = autocorrection ? uikit::kAutocorrectionTypeDefault : uikit::kAutocorrectionTypeNo;
    request.keyboardAppearance = alert == 1 ? uikit::kKeyboardAppearanceDark : uikit::kKeyboardAppearanceDefault;
    request.multiline = multiline;
    request.secure = secure;
    KeyboardDelegate::Instance()->setKeyboardParams(request);
}

void ShellKeyboardShow()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
        keyboard->show();
}

void ShellKeyboardHide()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance())
        keyboard->hide();
}

void ShellKeyboardSetText(const char* text)
{
    // Unlike the other calls on a running request, this one creates the keyboard when there is
    // none.
    KeyboardDelegate::Instance()->setText(uikit::String::FromUTF8(text ? text : "").value_or(uikit::String()));
}

const uikit::String* ShellKeyboardGetText()
{
    // Kept until the next call, as the platform's autoreleased string would be.
    static uikit::String text;
    KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    if (!keyboard)
        return nullptr;
    text = keyboard->getText();
    return &text;
}

bool ShellKeyboardIsActive()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    return keyboard && keyboard->active();
}

bool ShellKeyboardIsDone()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    return keyboard && keyboard->done();
}

bool ShellKeyboardWasCanceled()
{
    const KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    return keyboard && keyboard->canceled();
}

// The setting is kept even without a keyboard. An inactive one picks it up from its next
// parameters.
void ShellKeyboardSetInputHidden(bool hidden)
{
    g_InputHidden.hidden = hidden;
    g_InputHidden.changed = true;
    KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    if (keyboard && keyboard->active())
        keyboard->updateInputHidden();
}

// Null means that nothing is being composed. The result is overwritten by the next call that finds
// a composition, but not by ShellKeyboardGetText, which has its own string.
const uikit::String* ShellKeyboardGetComposition()
{
    static uikit::String composition;
    const KeyboardDelegate* keyboard = KeyboardDelegate::ExistingInstance();
    if (!keyboard || !keyboard->inputView() || keyboard->inputView()->MarkedText().Units().empty())
        return nullptr;
    composition = keyboard->inputView()->MarkedText();
    return &composition;
}
}
