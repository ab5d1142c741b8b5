/*
 * Runs the keyboard from the script layer's TouchScreenKeyboard calls down to the shell's views,
 * with simulated typing, button presses and notifications. Opening a keyboard only makes the
 * request; the input appears when a test calls AppDeliverUIEvents. The script handles share one
 * shell keyboard, so a handle opened earlier reports the state and text of the latest request. The
 * shell's instance, its input-hidden setting, the screen and the device are process-wide, which is
 * why the fixture puts them back after each test.
 */
#include "Classes/UI/Keyboard.h"

#include <gtest/gtest.h>

#include <deque>

#include "Classes/DeviceFacts.h"
#include "Classes/ShellAssert.h"
#include "Host/UIKit/NotificationCenter.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Player/Initialization/SceneLoadSteps.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/OnScreenKeyboard.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Runtime/Serialize/Scenes/RuntimeScene.h"

namespace
{

// The main view has the same size and starts at the origin, so the expected positions can be read
// directly from the keyboard's frame.
constexpr uikit::Size kScreen{320, 480};

uikit::String Text(const char16_t* units)
{
    return uikit::String(units);
}

// A phone screen with a main view of its size; the keyboard, its setting and the device facts
// are made fresh for each test.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        uikit::Screen::SetMain(kScreen, 2.0);
        KeyboardDelegate::SetMainViewForTests(m_MainView.get());
        ResetDeviceFactsForTests();
    }
    void TearDown() override
    {
        // By reference, because destroying a keyboard sets its slot to null. A slot that a test
        // has already emptied is passed again here.
        for (KeyboardOnScreen*& keyboard : m_Keyboards)
            TouchScreenKeyboard_Destroy(keyboard);
        KeyboardDelegate::DestroyForTests();
        // The view belongs to the fixture and goes away with it, so the shell must not keep the
        // pointer.
        KeyboardDelegate::SetMainViewForTests(nullptr);
        // The multi-line test changes the device's model; the facts are reset afterwards so that
        // they follow the restored device.
        uikit::Device::Current() = m_SavedDevice;
        ResetDeviceFactsForTests();
        uikit::Screen::ResetForTests();
    }

    // The script layer's constructor call.
    KeyboardOnScreen*& Open(int32_t type, const char* text, bool multiline = false, const char* placeholder = "name")
    {
        // The slot exists before the call, which fills it in through the reference. Tests hold on
        // to that reference and so see the slot become null on destruction.
        m_Keyboards.push_back(nullptr);
        const TouchScreenKeyboard_InternalConstructorHelperArguments arguments{type, 1, multiline ? 1 : 0, 0, 0};
        TouchScreenKeyboard_InternalConstructorHelper(m_Keyboards.back(), arguments, text ? text : "", placeholder);
        return m_Keyboards.back();
    }

    // Valid only once a request has created the shell's keyboard; before that there is no instance
    // to refer to.
    KeyboardDelegate& Shell() { return *KeyboardDelegate::ExistingInstance(); }
    // Tells whether the input is in the main view, not whether it can be seen: an input hidden by
    // the setting still counts, so tests check IsHidden separately.
    bool InputShown() { return Shell().editView() && Shell().editView()->Superview() == m_MainView.get(); }

    std::shared_ptr<uikit::View> m_MainView = std::make_shared<uikit::View>(uikit::Rect{{0, 0}, kScreen});
    // A deque, so the slots handed out stay where they are.
    std::deque<KeyboardOnScreen*> m_Keyboards;
    uikit::Device m_SavedDevice = uikit::Device::Current();
};

// Separates the request from its showing: the keyboard is active as soon as it is opened, yet has
// no view and no first responder until the events are delivered.
TEST_F(KeyboardTest, ActiveAtOnceShownAtTheNextUIEventDelivery)
{
    KeyboardOnScreen*& keyboard = Open(0, "Player");
    EXPECT_TRUE(TouchScreenKeyboard_GetActive(keyboard));
    EXPECT_FALSE(TouchScreenKeyboard_GetDone(keyboard));
    EXPECT_FALSE(InputShown());
    EXPECT_EQ(nullptr, uikit::TextInputView::FirstResponder());

    AppDeliverUIEvents();
    EXPECT_TRUE(InputShown());
    EXPECT_TRUE(Shell().textField().IsFirstResponder());
    EXPECT_FALSE(Shell().editView()->IsHidden());
    EXPECT_EQ("Player", TouchScreenKeyboard_GetText(keyboard));
    EXPECT_EQ(u"name", Shell().textField().Placeholder().Units());
    // The toolbar sits on the keyboard and the area covers both.
    const uikit::Rect keyboardFrame = uikit::TextInputView::KeyboardFrame();
    EXPECT_EQ(keyboardFrame.origin.y - 64, Shell().fieldToolbar().Frame().origin.y);
    // The two buttons and margins take 54 + 100 of the width, which leaves 166 for the field.
    EXPECT_EQ(320 - 154, Shell().textField().Frame().size.width);
    const uikit::Rect area = Shell().queryArea();
    EXPECT_EQ(keyboardFrame.origin.y - 64, area.origin.y);
    EXPECT_EQ(keyboardFrame.size.height + 64, area.size.height);

    // A second delivery shows nothing again.
    m_MainView->Subviews().front()->RemoveFromSuperview();
    AppDeliverUIEvents();
    EXPECT_FALSE(InputShown());
}

// Both endings report done, and only the cancel flag and the text tell them apart: "abc" after
// Cancel although "def" was typed, and the typed character kept after Done.
TEST_F(KeyboardTest, CancelGivesTheInitialTextAndDoneTheEditedOne)
{
    KeyboardOnScreen*& keyboard = Open(0, "abc");
    AppDeliverUIEvents();
    Shell().textField().Type(Text(u"def"));
    Shell().fieldToolbar().ItemOfKind(uikit::BarButtonItem::Kind::Cancel)->Press();
    EXPECT_TRUE(TouchScreenKeyboard_GetDone(keyboard));
    EXPECT_TRUE(TouchScreenKeyboard_GetWasCanceled(keyboard));
    EXPECT_FALSE(TouchScreenKeyboard_GetActive(keyboard));
    EXPECT_EQ("abc", TouchScreenKeyboard_GetText(keyboard));
    EXPECT_FALSE(InputShown());

    // The returned slot is not needed: the first handle answers for the new request too, and its
    // done and canceled flags have been cleared.
    Open(0, "abc");
    AppDeliverUIEvents();
    Shell().textField().Type(Text(u"\u4E2D"));
    Shell().fieldToolbar().ItemOfKind(uikit::BarButtonItem::Kind::Done)->Press();
    EXPECT_TRUE(TouchScreenKeyboard_GetDone(keyboard));
    EXPECT_FALSE(TouchScreenKeyboard_GetWasCanceled(keyboard));
    // U+4E2D comes back as its three UTF-8 bytes.
    EXPECT_EQ("abc\xE4\xB8\xAD", TouchScreenKeyboard_GetText(keyboard));
}

// Text still being composed is reported apart from the input's text and joins it only when typed.
// With nothing composed, the engine's string is empty and the shell's pointer null.
TEST_F(KeyboardTest, TheInputMethodsCompositionIsTheInputsMarkedTextUntilTyped)
{
    KeyboardOnScreen*& keyboard = Open(0, "ab");
    EXPECT_EQ("", KeyboardCompositionString());
    AppDeliverUIEvents();
    Shell().textField().SetMarkedText(Text(u"zh"));
    EXPECT_EQ("zh", KeyboardCompositionString());
    EXPECT_EQ("ab", TouchScreenKeyboard_GetText(keyboard)) << "not part of the text";
    Shell().textField().Type(Text(u"\u4E2D"));
    EXPECT_EQ(nullptr, ShellKeyboardGetComposition());
    EXPECT_EQ("ab\xE4\xB8\xAD", TouchScreenKeyboard_GetText(keyboard));

    Shell().textField().SetMarkedText(Text(u"w"));
    Shell().fieldToolbar().ItemOfKind(uikit::BarButtonItem::Kind::Done)->Press();
    EXPECT_EQ(nullptr, ShellKeyboardGetComposition()) << "the end of editing drops it";
}

TEST_F(KeyboardTest, NullTextIsEmptyAndReturnEndsTheRequest)
{
    KeyboardOnScreen*& keyboard = Open(0, nullptr);
    // Open turns a null text into an empty one, so the shell is called directly to have null
    // pointers reach it.
    ShellKeyboardSetParams(0, true, false, false, 0, nullptr, nullptr);
    AppDeliverUIEvents();
    EXPECT_EQ("", TouchScreenKeyboard_GetText(keyboard));
    Shell().textField().PressReturn();
    EXPECT_TRUE(TouchScreenKeyboard_GetDone(keyboard));
    EXPECT_FALSE(TouchScreenKeyboard_GetWasCanceled(keyboard));
    Shell().textInputCancel();
    EXPECT_EQ("", TouchScreenKeyboard_GetText(keyboard));
}

// The refused strings take different ways through the check: a lone symbol, surrogate pairs, a
// symbol after a letter, a keycap and a hand sign with a variation selector. The field stays empty
// each time, so the "a" before U+2B50 is refused along with it.
TEST_F(KeyboardTest, EmojiAreRefusedLettersAndChineseAccepted)
{
    Open(0, "");
    AppDeliverUIEvents();
    uikit::TextField& field = Shell().textField();
    for (const char16_t* refused : {u"\u2764", u"\U0001F1E8\U0001F1F3", u"\U0001F600", u"a\u2B50", u"1\u20E3",
                                    u"\u270C\uFE0F"})
    {
        field.Type(Text(refused));
        EXPECT_EQ(u"", field.Text().Units()) << "accepted an emoji";
    }
    // The accent as a separate mark makes a two-unit sequence that is no keycap, and the Chinese
    // characters lie above the refused ranges.
    field.Type(Text(u"Zo\u00EB \u4F60\u597D e\u0301"));
    EXPECT_EQ(u"Zo\u00EB \u4F60\u597D e\u0301", field.Text().Units());
}

// The setting is given before a keyboard exists and has to hold for the requests that follow.
// Types 4, 5 and 6 show their input in spite of it.
TEST_F(KeyboardTest, HiddenInputByKeyboardType)
{
    TouchScreenKeyboard_SetHideInput(true);
    struct Case
    {
        int32_t type;
        bool hidden;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{3, true}, Case{7, true}, Case{4, false}, Case{5, false},
                         Case{6, false}})
    {
        // Each case replaces the request before it, so the flag is worked out anew for its type.
        Open(c.type, "");
        AppDeliverUIEvents();
        EXPECT_EQ(c.hidden, Shell().inputHidden()) << c.type;
        EXPECT_EQ(c.hidden, Shell().editView()->IsHidden()) << c.type;
        EXPECT_EQ(c.hidden ? uikit::kReturnKeyDone : uikit::kReturnKeyDefault, Shell().textField().Traits().returnKeyType)
            << c.type;
        // With the input hidden, the area is the keyboard's alone.
        EXPECT_EQ(c.hidden ? uikit::TextInputView::KeyboardFrame().origin.y : uikit::TextInputView::KeyboardFrame().origin.y - 64,
                  Shell().queryArea().origin.y)
            << c.type;
    }
    // Changed while a keyboard is up, the setting applies at once.
    Open(0, "");
    AppDeliverUIEvents();
    // No events are delivered after this: the shell applies the change itself because its keyboard
    // is active.
    TouchScreenKeyboard_SetHideInput(false);
    EXPECT_FALSE(Shell().inputHidden());
    EXPECT_FALSE(Shell().editView()->IsHidden());
}

// Traits are written when the request is made, so nothing has to be shown.
TEST_F(KeyboardTest, TraitsFollowTheRequest)
{
    ShellKeyboardSetParams(7, false, false, true, 1, "x", "");
    // A reference to the field's own traits, so it also shows what the second request below
    // writes.
    const uikit::TextInputTraits& traits = Shell().textField().Traits();
    EXPECT_EQ(7, traits.keyboardType);
    EXPECT_EQ(uikit::kAutocorrectionTypeNo, traits.autocorrectionType);
    EXPECT_EQ(uikit::kAutocapitalizationTypeNone, traits.autocapitalizationType);
    EXPECT_EQ(uikit::kKeyboardAppearanceDark, traits.keyboardAppearance);
    EXPECT_TRUE(traits.secureTextEntry);
    ShellKeyboardSetParams(2, true, false, false, 0, "x", "");
    EXPECT_EQ(uikit::kAutocapitalizationTypeSentences, traits.autocapitalizationType);
    EXPECT_EQ(uikit::kAutocorrectionTypeDefault, traits.autocorrectionType);
}

// Posts a frame whose top is 480 in a view 480 high, the first position that counts as off screen.
TEST_F(KeyboardTest, AFrameAtTheBottomEdgeCountsAsHidden)
{
    Open(0, "");
    AppDeliverUIEvents();
    // Makes sure there was an area to lose, or the empty one expected below would prove nothing.
    ASSERT_NE(0, Shell().queryArea().size.height);
    uikit::NotificationCenter::Default().Post(uikit::kKeyboardDidChangeFrameNotification, nullptr,
                                              {{uikit::kKeyboardFrameEndUserInfoKey, uikit::Rect{{0, kScreen.height}, {320, 216}}}});
    EXPECT_FALSE(Shell().active());
    EXPECT_TRUE(Shell().editView()->IsHidden());
    EXPECT_EQ(uikit::Rect{}, Shell().queryArea());
}

// The old keyboard is sent away while the new request is being made, before any events are
// delivered. The first handle then reads as active and not done, since the new parameters reset
// the flags that ending the old request had set.
TEST_F(KeyboardTest, NewParametersEndTheActiveRequestFirst)
{
    KeyboardOnScreen*& first = Open(0, "one");
    AppDeliverUIEvents();
    bool doneWhenReplaced = false;
    const auto id = uikit::NotificationCenter::Default().AddObserver(
        nullptr, uikit::kKeyboardWillHideNotification, nullptr, [&](const uikit::Notification&) { doneWhenReplaced = true; });
    Open(0, "two");
    uikit::NotificationCenter::Default().RemoveObserver(id);
    EXPECT_TRUE(doneWhenReplaced);
    EXPECT_FALSE(TouchScreenKeyboard_GetDone(first));
    EXPECT_TRUE(TouchScreenKeyboard_GetActive(first));
    EXPECT_EQ("two", TouchScreenKeyboard_GetText(first));
}

// Showing waits for the events, so the second request replaces the first before either is seen.
// The other delivery checks that the keyboard is not shown again.
TEST_F(KeyboardTest, TwoKeyboardsInOneFrameShowOnceWithTheSecondsParameters)
{
    int shows = 0;
    const auto id = uikit::NotificationCenter::Default().AddObserver(
        nullptr, uikit::kKeyboardDidShowNotification, nullptr, [&](const uikit::Notification&) { ++shows; });
    Open(0, "first");
    Open(4, "second", false, "amount");
    AppDeliverUIEvents();
    AppDeliverUIEvents();
    uikit::NotificationCenter::Default().RemoveObserver(id);
    EXPECT_EQ(1, shows);
    EXPECT_EQ(4, Shell().textField().Traits().keyboardType);
    EXPECT_EQ(u"amount", Shell().textField().Placeholder().Units());
    // Asked through the first handle on purpose: it gives the second request's text.
    EXPECT_EQ("second", TouchScreenKeyboard_GetText(m_Keyboards[0]));
}

// The first model is above the 300 dpi limit and gets a height of 75; the second is not and gets
// 100.
TEST_F(KeyboardTest, MultilineHeightFollowsThePixelDensity)
{
    struct Case
    {
        const char* model;
        double height;
    };
    for (const Case c : {Case{"iPhone6,1", 75}, Case{"iPhone2,1", 100}})
    {
        uikit::Device::Current().model = c.model;
        // Needed after the model changes, so that the density is worked out for the new one.
        ResetDeviceFactsForTests();
        KeyboardOnScreen*& keyboard = Open(0, "line one\nline two", true);
        AppDeliverUIEvents();
        EXPECT_TRUE(Shell().textView().IsFirstResponder());
        EXPECT_EQ(Shell().editView(), &Shell().textView());
        EXPECT_EQ(c.height, Shell().textView().Frame().size.height) << c.model;
        // Done and Cancel come with the keyboard here, as the text view stands in the main view
        // without a toolbar.
        EXPECT_EQ(&Shell().viewToolbar(), Shell().textView().InputAccessoryView().get());
        Shell().textView().Type(Text(u"!"));
        EXPECT_EQ("line one\nline two!", TouchScreenKeyboard_GetText(keyboard));
        // Ends the request from the script side, which counts as done just as the Done button
        // does.
        TouchScreenKeyboard_SetActive(keyboard, false);
        EXPECT_TRUE(TouchScreenKeyboard_GetDone(keyboard));
    }
}

// The scene-load callbacks are process-wide, so the steps are removed at the end. The checks are
// EXPECTs, which let a failing test still get there.
TEST_F(KeyboardTest, AReplacingSceneLoadHidesTheKeyboardAnAdditiveOneDoesNot)
{
    InstallSceneLoadSteps();
    KeyboardOnScreen*& keyboard = Open(0, "");
    AppDeliverUIEvents();
    GlobalCallbacks::Get().beforeSceneAwake.Invoke(1, nullptr, kSceneLoadAdditive);
    EXPECT_TRUE(TouchScreenKeyboard_GetActive(keyboard));
    EXPECT_FALSE(TouchScreenKeyboard_GetDone(keyboard));
    GlobalCallbacks::Get().beforeSceneAwake.Invoke(2, nullptr, kSceneLoadSingle);
    EXPECT_FALSE(TouchScreenKeyboard_GetActive(keyboard));
    EXPECT_TRUE(TouchScreenKeyboard_GetDone(keyboard));
    RemoveSceneLoadSteps();
}

// Destroying the script object empties the handle but leaves the shell's keyboard up. Later calls
// through the handle read as false or empty, and its writes do not reach the shell, which stays
// active with "kept".
TEST_F(KeyboardTest, ADestroyedKeyboardAnswersNothingAndChangesNothing)
{
    KeyboardOnScreen*& keyboard = Open(0, "kept");
    AppDeliverUIEvents();
    TouchScreenKeyboard_Destroy(keyboard);
    EXPECT_EQ(nullptr, keyboard);
    EXPECT_FALSE(TouchScreenKeyboard_GetActive(keyboard));
    EXPECT_FALSE(TouchScreenKeyboard_GetDone(keyboard));
    EXPECT_FALSE(TouchScreenKeyboard_GetWasCanceled(keyboard));
    EXPECT_EQ("", TouchScreenKeyboard_GetText(keyboard));
    TouchScreenKeyboard_SetText(keyboard, "changed");
    TouchScreenKeyboard_SetActive(keyboard, false);
    EXPECT_TRUE(Shell().active());
    EXPECT_EQ(u"kept", Shell().getText().Units());
}

// Show, hide and the queries must not create a keyboard as a side effect, which the last check
// confirms. It relies on the fixture having destroyed the instance of the test before.
TEST_F(KeyboardTest, WithoutAnInstanceQueriesAreFalse)
{
    EXPECT_EQ(nullptr, KeyboardDelegate::ExistingInstance());
    ShellKeyboardShow();
    ShellKeyboardHide();
    EXPECT_FALSE(ShellKeyboardIsActive());
    EXPECT_FALSE(ShellKeyboardIsDone());
    EXPECT_FALSE(ShellKeyboardWasCanceled());
    EXPECT_EQ(nullptr, ShellKeyboardGetText());
    EXPECT_EQ(nullptr, ShellKeyboardGetComposition());
    EXPECT_EQ(nullptr, KeyboardDelegate::ExistingInstance());
}

TEST_F(KeyboardTest, ASecondInstanceIsAProgrammingError)
{
    // Collects the failed assertion so that the test can go on and read its message.
    ShellAssertionRecorder recorder;
    KeyboardDelegate::Initialize();
    // Only this second call fails, hence exactly one recorded failure.
    KeyboardDelegate::Initialize();
    ASSERT_EQ(1u, recorder.Failures().size());
    EXPECT_NE(std::string::npos, recorder.Failures()[0].message.find("called after creating keyboard"));
}

// The input has to leave the main view, not just be hidden, and has to be first responder again
// afterwards, or typing would not resume after a rotation.
TEST_F(KeyboardTest, ReorientationTakesTheInputAwayAndBack)
{
    Open(0, "");
    AppDeliverUIEvents();
    KeyboardDelegate::StartReorientation();
    EXPECT_FALSE(InputShown());
    KeyboardDelegate::FinishReorientation();
    EXPECT_TRUE(InputShown());
    EXPECT_TRUE(Shell().textField().IsFirstResponder());
}

} // namespace
