// The input field's text model: the validation rules, the character limit and the content types;
// editing on the recording shell's on-screen keyboard, which the test types, composes, accepts and
// cancels on (the engine side of the keyboard calls is the player's, as on the device); the
// editing keys and commands read from the GUI event queue; the caret and selection meshes over the
// label's layout; and the pointer, on a desktop platform where the field edits in place.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "Runtime/Core/Application/ApplicationState.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/iOS/OnScreenKeyboard.h"
#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Serialize/Json/JsonTestSupport.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "Testing/FakeShell/FakeShell.h"
#include "Testing/FrameDriver.h"
#include "UI/Controls/InputField.h"
#include "UI/Events/EventSystem.h"
#include "UI/Graphics/VertexHelper.h"
#include "UI/Layout/LayoutElement.h"
#include "UI/Testing/FakeDevice.h"
#include "UI/Testing/GraphicTestFixture.h"
#include "UI/Testing/KeyEvents.h"
#include "UI/Testing/MeshPixels.h"

namespace KolviEngine::UI {

constexpr const char* kInputFieldTestAssembly = "InputFieldTests.dll";

namespace {

using Testing::FakeDevice;
using Testing::FakeDeviceState;
using Testing::InstallFakeDevice;

// Returns the shell's keyboard state by value, so a test calls it again after each step instead of
// keeping one result.
FakeShellKeyboard Keyboard() { return FakeShell::Get().GetKeyboard(); }

// Passed by address to the base fixture's constructor. The text rendering classes are added to the
// graphic ones because the label is a text graphic with a font.
void RegisterInputFieldTestClasses(ClassRegistry& registry)
{
    Testing::RegisterGraphicTestClasses(registry);
    RegisterTextRenderingClasses(registry);
}

constexpr int32_t kShift = 1, kControl = 2;
// Unscoped on purpose of use: its values convert implicitly to the int32_t key codes that PressKey
// and QueueKey take. The letter keys carry the lower-case ASCII codes, so kA is 'a' whether or not
// Shift is among the modifiers.
enum Key : int32_t
{
    kBackspace = 8,
    kReturn = 13,
    kEscape = 27,
    kA = 97,
    kC = 99,
    kV = 118,
    kX = 120,
    kDelete = 127,
    kUp = 273,
    kDown = 274,
    kRight = 275,
    kLeft = 276,
    kHome = 278,
    kEnd = 279,
};

class InputFieldTest : public Testing::GraphicTest
{
protected:
    // The shell, the fake device and the GUI event queue are shared by the whole process, so they
    // are put into a known state before the field is created. The label gets its font and size
    // before it becomes the field's text component.
    InputFieldTest() : GraphicTest(kInputFieldTestAssembly, &RegisterInputFieldTestClasses)
    {
        TextRenderingPrivate::Font::StaticInitialize();
        // The keyboard calls are the player's, over the recording shell's keyboard.
        LinkPlayerKeyboardCalls();
        FakeShell::Get().Reset();
        InstallFakeDevice();
        // A key left in the queue would be read by this test's first DeliverQueued after focus and
        // edit the text.
        GetGUIEventManager().Clear();
        // Created before the field because Focus selects through it and the event data passed to
        // the handlers is built over it.
        m_System = NewObject("events")->AddComponent<EventSystem>();
        GameObject* object = NewRectObject("field", m_Canvas);
        // The field is much wider than its label. What limits the visible text is the label's 50
        // units, not the field's 200.
        Place(object, 10, 10, 200, 30);
        m_Label = NewGraphic<UI::Text>("label", object);
        const sr::Ref<UI::Text>& label = m_Label;
        // Five of the grid font's 10-unit glyphs wide at its own size.
        Place(label->get_gameObject().Get(), 0, 0, 50, 30);
        label->set_fontSize(10);
        label->set_font(static_cast<Font*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(&texttest::MakeGridFont()))));
        m_Field = object->AddComponent<InputField>();
        m_Field->set_textComponent(label);
        // Both listeners capture the fixture and append to its vectors, so the order of calls and
        // any repeated call can be asserted. The destructor has to detach them before those
        // vectors go.
        m_Field->get_onValueChanged()->AddListener(
            EngineAction<sr::Ref<sr::String>>::FromLambda([this](sr::Ref<sr::String> text) { m_Changes.push_back(text->ToUtf8()); }));
        m_Field->get_onEndEdit()->AddListener(
            EngineAction<sr::Ref<sr::String>>::FromLambda([this](sr::Ref<sr::String> text) { m_EndEdits.push_back(text->ToUtf8()); }));
    }
    ~InputFieldTest() override
    {
        // The listeners write into this fixture, which is gone by the time the base destroys the
        // field (and ends its edit).
        m_Field->get_onValueChanged()->RemoveAllListeners();
        m_Field->get_onEndEdit()->RemoveAllListeners();
        GetGUIEventManager().Clear();
        // The next fixture's player is the device again.
        FakeDevice().platform = FakeDeviceState().platform;
        sr::RunPendingFinalizers();
    }
    // Goes through the public setter, so the validation rule and the character limit in force
    // apply to the text. Tests set those first when they matter.
    void SetText(const char* text) { m_Field->set_text(sr::Autorelease(sr::String::FromUtf8(text))); }
    std::string FieldText() const { return m_Field->get_text()->ToUtf8(); }
    // A tap: the field is selected, the next late update opens the keyboard, and the player's
    // next delivery of UI events shows it.
    void Focus()
    {
        // Clearing the selection first makes the next call a real change of selection even when
        // the field is still the selected object, as when a test focuses it a second time.
        m_System->SetSelectedGameObject(nullptr);
        m_System->SetSelectedGameObject(m_Field->get_gameObject());
        m_Field->LateUpdate();
        // A failed assertion here leaves Focus but not the test that called it. The keyboard is
        // then not shown and a later Type reports its own failure.
        ASSERT_TRUE(m_Field->get_isFocused());
        DeliverPendingKeyboardShow();
        // Drops what SetText may have recorded, so tests assert on changes made after focus. The
        // end-edit record is kept, and a test that focuses twice clears it itself.
        m_Changes.clear();
    }
    // The user leaves the keyboard's text as given; the field reads it at its next late update.
    void Type(const char* keyboardText)
    {
        // The argument is the whole text of the keyboard, not an addition: with "abc" in the
        // field, committing "xy" is written as Type("abcxy"). If no keyboard is up, the late
        // update is skipped as well.
        ASSERT_TRUE(FakeShell::Get().TypeOnKeyboard(keyboardText)) << "the keyboard is up";
        m_Field->LateUpdate();
    }
    // Puts the key in the queue and nothing more. The field sees it at the next DeliverQueued,
    // which lets a test hand over several keys in one update.
    static void QueueKey(int32_t keyCode, int32_t modifiers = 0, char16_t character = 0)
    {
        Testing::QueueKeyDown(keyCode, modifiers, character);
    }
    // The event system's per-frame call while the field is selected.
    void DeliverQueued()
    {
        // The field takes its keys from the global GUI event queue, not from this event data,
        // which merely satisfies the handler's signature.
        const sr::Ref<BaseEventData> data = sr::New<BaseEventData>(m_System);
        m_Field->OnUpdateSelected(data.Get());
    }
    // One key per update, so each call's effect on the text, the selection and the recorded
    // changes can be checked separately.
    void PressKey(int32_t keyCode, int32_t modifiers = 0)
    {
        QueueKey(keyCode, modifiers);
        DeliverQueued();
    }
    // The anchor comes first and the moving end second, and the order matters: selecting
    // everything gives {11, 0} for eleven characters. Two equal numbers mean a bare caret.
    std::pair<int32_t, int32_t> Selection() const
    {
        return {m_Field->get_selectionAnchorPosition(), m_Field->get_selectionFocusPosition()};
    }
    // Asks the validation rule about one character without touching the field's value. The result
    // is the character to insert, which may differ from the one given, or 0 when it is refused.
    char16_t Check(const char* text, int32_t position, char16_t character)
    {
        return m_Field->Validate(sr::Autorelease(sr::String::FromUtf8(text)), position, character);
    }

    // Default member initialisers run after the base constructor, which has received the class
    // registration, and before this fixture's own body, which parents the field to the canvas.
    GameObject* m_Canvas = NewCanvas("canvas");
    sr::Ref<EventSystem> m_System;
    sr::Ref<InputField> m_Field;
    sr::Ref<UI::Text> m_Label;
    // What the label displays: the visible window, the mask or the composition. It often differs
    // from FieldText, which is the value itself.
    std::string Shown() const { return m_Label->get_text()->ToUtf8(); }
    std::vector<std::string> m_Changes, m_EndEdits;
};

TEST_F(InputFieldTest, TheNumberRulesKeepOneLeadingMinusAndOneDecimalPoint)
{
    m_Field->set_characterValidation(InputFieldCharacterValidation::Integer);
    struct Case
    {
        const char* text;
        int32_t position;
        char16_t character, expected;
    };
    // The second case refuses a digit as well as a minus: at position 0 of "-12" any character
    // would push the minus off the front. The point is refused under the integer rule although the
    // decimal rule below takes it.
    const Case integerCases[] = {
        {"12", 0, u'-', u'-'}, {"-12", 0, u'5', 0}, {"-12", 0, u'-', 0}, {"12", 2, u'7', u'7'}, {"12", 2, u'.', 0},
        {"12", 1, u'x', 0},
    };
    for (const Case& c : integerCases)
        EXPECT_EQ(Check(c.text, c.position, c.character), c.expected) << c.text << " at " << c.position;
    m_Field->set_characterValidation(InputFieldCharacterValidation::Decimal);
    EXPECT_EQ(Check("15", 1, u'.'), u'.');
    EXPECT_EQ(Check("1.5", 3, u'.'), 0) << "a second point";

    // The decimal rule is still set. Of "9-12" the 9 is taken, the minus is refused because it
    // would follow the 9, and 1 and 2 are taken, which gives "912".
    SetText("-12");
    m_Field->set_text(sr::Autorelease(sr::String::FromUtf8("9-12")));
    EXPECT_EQ(FieldText(), "912") << "a minus only first";
}

TEST_F(InputFieldTest, TheNameRuleCapitalisesWordsAndAllowsOneApostropheAndSingleSpaces)
{
    // This rule rewrites characters as well as refusing them, so the setter can return text that
    // differs from its input at the same length: "joHN" becomes "John".
    m_Field->set_contentType(InputFieldContentType::Name);
    SetText("john smith");
    EXPECT_EQ(FieldText(), "John Smith");
    SetText("joHN");
    EXPECT_EQ(FieldText(), "John") << "later capitals lowered";
    // The lower-case n after the apostrophe stays lower-case. The rule capitalises after a space
    // but not after an apostrophe, and the check below shows that a capital typed there is kept.
    SetText("o'neil");
    EXPECT_EQ(FieldText(), "O'neil");
    // Position 1 is the index of the apostrophe itself in "O'", and position 4 below is the index
    // of the trailing space in "John ". Neither is the position past the end of the text.
    EXPECT_EQ(Check("O'", 1, u'N'), u'N') << "a capital after an apostrophe stays";
    EXPECT_EQ(Check("O'Neil", 5, u'\''), 0) << "a second apostrophe";
    EXPECT_EQ(Check("John ", 4, u' '), 0) << "two spaces in a row";
    EXPECT_EQ(Check("John", 3, u'1'), 0);
}

TEST_F(InputFieldTest, TheEmailRuleTakesOneAtSignAndNoDoubleDots)
{
    m_Field->set_contentType(InputFieldContentType::EmailAddress);
    EXPECT_EQ(m_Field->get_keyboardType(), 7);
    EXPECT_EQ(Check("a", 1, u'@'), u'@');
    EXPECT_EQ(Check("a@b", 3, u'@'), 0) << "a second @ is no special character";
    EXPECT_EQ(Check("a@b", 3, u'+'), u'+');
    EXPECT_EQ(Check("a.", 1, u'.'), 0) << "after a dot";
    // Each character is judged against what has been accepted so far: after "me." the second dot
    // is refused and "you" follows. The same happens after "x.", so the rule holds on both sides
    // of the at sign.
    SetText("me..you@x..y");
    EXPECT_EQ(FieldText(), "me.you@x.y");
}

TEST_F(InputFieldTest, TheLimitCountsExaminedCharactersAndALowerLimitKeepsTheText)
{
    m_Field->set_characterValidation(InputFieldCharacterValidation::Integer);
    m_Field->set_characterLimit(4);
    // The limit counts characters looked at, not characters kept. '1', '2', 'a' and 'b' use up the
    // four, so the digits from 3 on are never reached although the value has only two characters.
    SetText("12ab345678");
    EXPECT_EQ(FieldText(), "12") << "of the first 4 examined, 2 accepted";

    m_Field->set_characterValidation(InputFieldCharacterValidation::None);
    // Zero means no limit: all eleven characters below are stored.
    m_Field->set_characterLimit(0);
    SetText("hello world");
    // Lowering the limit does not cut the value already held. It applies to text set or typed
    // later.
    m_Field->set_characterLimit(3);
    EXPECT_EQ(FieldText(), "hello world");
    // A negative limit is stored as 0, which is the unlimited setting.
    m_Field->set_characterLimit(-5);
    EXPECT_EQ(m_Field->get_characterLimit(), 0);
}

TEST_F(InputFieldTest, AContentTypeSetsTheDetailsAndChangingADetailMakesItCustom)
{
    // Starts from a multi-line type so that the switch to a single line by the content type is
    // visible.
    m_Field->set_lineType(InputFieldLineType::MultiLineNewline);
    m_Field->set_contentType(InputFieldContentType::Pin);
    EXPECT_EQ(m_Field->get_lineType(), InputFieldLineType::SingleLine);
    EXPECT_EQ(m_Field->get_inputType(), InputFieldInputType::Password);
    EXPECT_EQ(m_Field->get_keyboardType(), 4);
    EXPECT_EQ(m_Field->get_characterValidation(), InputFieldCharacterValidation::Integer);

    m_Field->set_contentType(InputFieldContentType::Password);
    // Only the changed detail differs afterwards. The line type, keyboard type and validation keep
    // what the password type had set, while the content type itself becomes custom.
    m_Field->set_inputType(InputFieldInputType::Standard);
    EXPECT_EQ(m_Field->get_contentType(), InputFieldContentType::Custom);
    EXPECT_EQ(m_Field->get_lineType(), InputFieldLineType::SingleLine);
    EXPECT_EQ(m_Field->get_keyboardType(), 0);
    EXPECT_EQ(m_Field->get_characterValidation(), InputFieldCharacterValidation::None);

    m_Field->set_contentType(InputFieldContentType::Standard);
    m_Field->set_lineType(InputFieldLineType::MultiLineSubmit);
    EXPECT_EQ(m_Field->get_contentType(), InputFieldContentType::Standard) << "free text may span lines";
}

TEST_F(InputFieldTest, TheKeyboardOpensWithTheLayoutAndItsTextIsValidatedIntoTheValue)
{
    m_Field->set_contentType(InputFieldContentType::IntegerNumber);
    Focus();
    EXPECT_TRUE(Keyboard().shown);
    EXPECT_EQ(Keyboard().keyboardType, 4);
    EXPECT_FALSE(Keyboard().multiline);

    // The typed text passes through the integer rule at the late update: 'a' is dropped, and the
    // cleaned "123" is written back to the keyboard so the two agree. One change is sent, with the
    // cleaned text.
    Type("12a3");
    EXPECT_EQ(FieldText(), "123");
    EXPECT_EQ(Keyboard().text, "123") << "the refused character leaves the keyboard too";
    EXPECT_EQ(m_Changes, (std::vector<std::string>{"123"}));
    m_Field->LateUpdate();
    EXPECT_EQ(m_Changes.size(), 1u) << "an unchanged keyboard text sends nothing";

    // Done is a state of the keyboard that the field notices at its next late update. Editing ends
    // there, with one end-edit call carrying the value.
    ASSERT_TRUE(FakeShell::Get().PressKeyboardDone());
    m_Field->LateUpdate();
    EXPECT_FALSE(m_Field->get_isFocused());
    EXPECT_EQ(m_EndEdits, (std::vector<std::string>{"123"}));
    EXPECT_FALSE(Keyboard().active);
}

TEST_F(InputFieldTest, CancellingOrEscapeRestoresTheTextAtActivation)
{
    SetText("start");
    Focus();
    // The value really is "changed" at this point. Cancelling must therefore put back the text
    // remembered when editing began, and the end-edit event reports that restored text, not the
    // typed one.
    Type("changed");
    ASSERT_TRUE(FakeShell::Get().PressKeyboardCancel());
    m_Field->LateUpdate();
    EXPECT_EQ(FieldText(), "start");
    EXPECT_EQ(m_EndEdits, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(m_Field->get_wasCanceled());

    // Focus does not clear this record, so the "start" from the first round would otherwise be
    // counted again.
    m_EndEdits.clear();
    Focus();
    Type("other");
    // Escape works inside the key delivery, so no late update is needed here, unlike the
    // keyboard's cancel button.
    PressKey(kEscape);
    EXPECT_FALSE(m_Field->get_isFocused());
    EXPECT_EQ(FieldText(), "start");
    EXPECT_EQ(m_EndEdits, (std::vector<std::string>{"start"}));
}

TEST_F(InputFieldTest, ReturnFinishesASingleLineAndALineFeedEndsAMultiLineSubmit)
{
    SetText("one");
    Focus();
    PressKey(kReturn);
    EXPECT_FALSE(m_Field->get_isFocused());
    EXPECT_EQ(m_EndEdits, (std::vector<std::string>{"one"}));

    m_Field->set_lineType(InputFieldLineType::MultiLineSubmit);
    Focus();
    EXPECT_TRUE(Keyboard().multiline);
    // The text before the line feed, "one", equals the value already held, so no change is sent.
    // The line feed ends editing, and "two" is cut from the keyboard too.
    Type("one\ntwo");
    EXPECT_FALSE(m_Field->get_isFocused());
    EXPECT_EQ(Keyboard().text, "one");
    EXPECT_TRUE(m_Changes.empty()) << "the line feed ends editing without a value change";
}

TEST_F(InputFieldTest, AReadOnlyFieldSetsTheKeyboardTextBack)
{
    SetText("fixed");
    m_Field->set_readOnly(true);
    // A read-only field still takes focus and opens the keyboard. The refusal comes later, when
    // the late update finds a different text and writes the value back.
    Focus();
    Type("typed");
    EXPECT_EQ(FieldText(), "fixed");
    EXPECT_EQ(Keyboard().text, "fixed");
    EXPECT_TRUE(m_Changes.empty());
    PressKey(kBackspace);
    EXPECT_EQ(FieldText(), "fixed");
}

TEST_F(InputFieldTest, DeletionKeysEditAroundTheCaretAndSendOneChangeEach)
{
    SetText("hello world");
    Focus();
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{11, 11})) << "the caret goes to the end on opening";
    PressKey(kBackspace);
    EXPECT_EQ(FieldText(), "hello worl");
    // With the caret at 0, Delete removes the 'h' after it, while Backspace below has nothing
    // before it to remove. The two keys work on opposite sides of the caret.
    PressKey(kHome);
    PressKey(kDelete);
    EXPECT_EQ(FieldText(), "ello worl");
    EXPECT_EQ(m_Changes, (std::vector<std::string>{"hello worl", "ello worl"}));
    PressKey(kBackspace);
    EXPECT_EQ(m_Changes.size(), 2u) << "nothing before the caret: no change";
    // "ello worl" has nine characters, so Shift with End selects {0, 9}. Delete then removes the
    // whole selection and not a single character.
    PressKey(kEnd, kShift);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{0, 9}));
    PressKey(kDelete);
    EXPECT_EQ(FieldText(), "");
}

TEST_F(InputFieldTest, ShortcutsSelectCopyAndCutButPasteInsertsNothing)
{
    SetText("hello world");
    Focus();
    PressKey(kA, kControl);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{11, 0}));
    PressKey(kC, kControl);
    EXPECT_EQ(GetSystemCopyBuffer(), "hello world");

    // Home drops the full selection and puts the caret at 0. Two Rights with Shift then select
    // "he".
    PressKey(kHome);
    PressKey(kRight, kShift);
    PressKey(kRight, kShift);
    SetSystemCopyBuffer("pasted");
    // The paste neither inserts "pasted" nor removes the selected "he". The selection survives it,
    // which is why the cut below still takes "he".
    PressKey(kV, kControl);
    EXPECT_EQ(FieldText(), "hello world") << "typing comes only through the keyboard";

    PressKey(kX, kControl);
    EXPECT_EQ(FieldText(), "llo world");
    EXPECT_EQ(GetSystemCopyBuffer(), "he");
    EXPECT_EQ(m_Changes.back(), "llo world");

    // Copying from a password field overwrites the buffer with an empty string. It does not leave
    // the earlier "he" there.
    m_Field->set_inputType(InputFieldInputType::Password);
    PressKey(kA, kControl);
    PressKey(kC, kControl);
    EXPECT_EQ(GetSystemCopyBuffer(), "") << "a password is never copied";
    // The copy buffer belongs to the system functions and not to the fixture, so the test leaves
    // it empty for whatever runs next.
    SetSystemCopyBuffer("");
}

TEST_F(InputFieldTest, ArrowsCollapseASelectionAndControlMovesByWords)
{
    SetText("hello world");
    Focus();
    PressKey(kHome);
    PressKey(kRight, kControl);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{6, 6})) << "the next word's start";
    PressKey(kRight, kControl);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{11, 11}));
    PressKey(kLeft, kControl);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{6, 6}));
    // Shift moves the second number and leaves the anchor at 6, so the selection runs backwards.
    // Right must then pick the larger of the two ends, 6, and not step on from the moving end at
    // 4.
    PressKey(kLeft, kShift);
    PressKey(kLeft, kShift);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{6, 4}));
    PressKey(kRight);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{6, 6})) << "Right collapses to the larger end";
    PressKey(kLeft, kShift);
    // From {6, 5} Left goes to 5, the smaller end. It does not also step one character, which
    // would give 4.
    PressKey(kLeft);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{5, 5})) << "Left collapses to the smaller end";
}

TEST_F(InputFieldTest, TheSelectAllCommandSelectsEverything)
{
    SetText("hello world");
    Focus();
    // The command is no key press: it carries a name and no key code. It travels through the same
    // queue and the same per-frame call as the keys, and leaves the same {11, 0} as Control with
    // A.
    InputEvent command(0);
    command.type = kEventExecuteCommand;
    command.SetCommandName("SelectAll");
    GetGUIEventManager().QueueEvent(command);
    DeliverQueued();
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{11, 0}));
}

TEST_F(InputFieldTest, AKeyBeforeFocusStaysQueued)
{
    SetText("hello");
    // The field was never selected, so its per-frame call must leave the queue alone. Taking the
    // event and dropping it would lose a key pressed just before focus.
    QueueKey(kBackspace);
    DeliverQueued();
    EXPECT_EQ(FieldText(), "hello");
    EXPECT_EQ(GetGUIEventManager().GetCount(), 1u);
}

TEST_F(InputFieldTest, ANarrowFieldScrollsItsWindowToKeepTheCaretInView)
{
    SetText("abcdefghij");
    EXPECT_EQ(Shown(), "abcde") << "unfocused: the window from the start";
    // The caret goes to 10, and five glyphs fit, so the window becomes characters 5 to 10.
    Focus();
    EXPECT_EQ(Shown(), "fghij") << "the caret at the end, the window fitted leftwards from it";
    EXPECT_EQ(m_Field->get_drawStart(), 5);
    PressKey(kHome);
    EXPECT_EQ(Shown(), "abcde") << "a caret before the window starts it there";
    // Six keys are handled in one update. The caret ends at 6 while the window covers 0 to 5, so
    // it shifts by one to cover 1 to 6, which is "bcdef".
    for (int i = 0; i < 6; ++i)
        QueueKey(kRight);
    DeliverQueued();
    EXPECT_EQ(Shown(), "bcdef") << "past the right edge: shifted by as many characters as needed";
    EXPECT_EQ(m_Field->get_drawEnd(), 6);
    // The caret moves from 6 to 5, still within 1 to 6, so the window stays where it is and does
    // not recentre.
    PressKey(kLeft);
    EXPECT_EQ(Shown(), "bcdef") << "inside the window nothing moves";
    PressKey(kA, kControl);
    PressKey(kBackspace);
    ASSERT_EQ(FieldText(), "");
    EXPECT_EQ(m_Field->get_drawStart(), 0) << "an emptied value's window is empty";
    EXPECT_EQ(m_Field->get_drawEnd(), 0);
}

// The two ends are not limited alike. An anchor past the new end takes the moving end with it,
// while a moving end past it is pulled in alone.
TEST_F(InputFieldTest, AShorterTextByScriptKeepsBothEndsOfTheSelectionInsideIt)
{
    SetText("abcdef");
    Focus();
    struct Case
    {
        int32_t anchor, focus;
        std::pair<int32_t, int32_t> after;
    };
    // For a new length of 2: {0, 6} keeps its anchor and becomes {0, 2}. {6, 1} collapses to {2,
    // 2} although 1 would still fit, because its anchor lay past the end. {1, 2} already fits.
    const Case cases[] = {{0, 6, {0, 2}}, {6, 1, {2, 2}}, {1, 2, {1, 2}}};
    for (const Case& c : cases)
    {
        // Every round needs the six characters back, since the previous one left "ab", in which
        // position 6 does not exist.
        SetText("abcdef");
        m_Field->set_selectionAnchorPosition(c.anchor);
        m_Field->set_selectionFocusPosition(c.focus);
        SetText("ab");
        EXPECT_EQ(Selection(), c.after) << c.anchor << ".." << c.focus;
    }
}

TEST_F(InputFieldTest, APasswordShowsOneAsteriskPerCharacterAndThePlaceholderOnlyWhileEmpty)
{
    const sr::Ref<Graphic> placeholder = NewGraphic<MaskedGraphic>("placeholder", m_Field->get_gameObject().Get());
    m_Field->set_placeholder(placeholder);
    m_Field->set_contentType(InputFieldContentType::Password);
    SetText("abc");
    EXPECT_EQ(Shown(), "***");
    EXPECT_FALSE(placeholder->get_enabled());
    // Changing the mask character redraws the label at once, without the text being set again.
    m_Field->set_asteriskChar(u'#');
    EXPECT_EQ(Shown(), "###");
    // Emptying the value brings the placeholder back. The setter updates the placeholder's enabled
    // state together with the label.
    SetText("");
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(placeholder->get_enabled());
}

// A written field keeps what it was given: its text graphic and hint, its settings and its text.
TEST_F(InputFieldTest, ItsGraphicsSettingsAndTextAreSavedAndLoadedThroughTheFieldTransfer)
{
    const sr::Ref<Graphic> placeholder = NewGraphic<MaskedGraphic>("placeholder", m_Field->get_gameObject().Get());
    m_Field->set_placeholder(placeholder);
    m_Field->set_contentType(InputFieldContentType::Password);
    m_Field->set_characterLimit(6);
    SetText("abc");
    JsonValue stored = JsonObject();
    {
        // The inner scope ends the writer before a reader is made over the same JSON value.
        JsonWriteTransfer writer(stored);
        WriteScriptObjectToJson(*m_Field, writer, nullptr);
    }

    // A second field with no label, hint or settings of its own, so whatever the checks find must
    // have come from the stored value. The two graphics are compared by identity: loading restores
    // references to the same objects, not copies.
    const sr::Ref<InputField> loaded = NewRectObject("loaded", m_Canvas)->AddComponent<InputField>();
    JsonReadTransfer reader(stored, "InputField");
    ReadScriptObjectFromJson(*loaded, reader, nullptr);
    EXPECT_EQ(loaded->get_textComponent().Get(), m_Label.Get());
    EXPECT_EQ(loaded->get_placeholder().Get(), placeholder.Get());
    EXPECT_EQ(loaded->get_contentType(), InputFieldContentType::Password);
    EXPECT_EQ(loaded->get_characterLimit(), 6);
    EXPECT_EQ(loaded->get_text()->ToUtf8(), "abc");
}

TEST_F(InputFieldTest, TheCompositionIsShownAtTheCaretMaskedForPasswordsAndBackspaceStaysInTheText)
{
    SetText("abc");
    Focus();
    // The composition is not part of the value. It appears in the label and in the caret position,
    // 3 + 2 = 5, while the text stays "abc". The label is refreshed by hand because no late update
    // runs here.
    ASSERT_TRUE(FakeShell::Get().ComposeOnKeyboard("xy"));
    m_Field->ForceLabelUpdate();
    EXPECT_EQ(Shown(), "abcxy") << "spliced in at the caret";
    EXPECT_EQ(m_Field->get_caretPosition(), 5) << "the caret counts the composition";
    // The caret reads 5 but the value has three characters, so there is no character of the value
    // just before it. Removing one anyway would edit text the user is not looking at.
    PressKey(kBackspace);
    EXPECT_EQ(FieldText(), "abc") << "a caret past the value's end removes nothing";

    m_Field->set_caretPosition(1);
    EXPECT_EQ(m_Field->get_caretPosition(), 5) << "the caret stays while composing";
    m_Field->set_contentType(InputFieldContentType::Password);
    m_Field->ForceLabelUpdate();
    EXPECT_EQ(Shown(), "*****") << "one asterisk per character, the composition's too";

    // Committing makes "xy" ordinary keyboard text. It enters the value at the late update like
    // any typing and is counted once in the mask, not as value and composition both.
    Type("abcxy");
    EXPECT_EQ(FieldText(), "abcxy") << "the committed composition is the keyboard's text";
    EXPECT_EQ(Shown(), "*****");
}


// ---- the caret, the selection and the pointer ----

// A desktop player: no on-screen keyboard, so the field edits in place and the pointer places the
// caret.
constexpr int32_t kDesktopPlatform = 13;
// The label's colour, which the caret takes unless it has its own.
const Color32 kCaretColor(50, 50, 50, 255), kHighlight(168, 206, 255, 192);

// The edges are in the label's own units. The colour is that of the lower-left vertex and stands
// for the whole quad.
struct Quad
{
    float left, bottom, right, top;
    Color32 color;
};
bool SameColor(const Color32& a, const Color32& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// The label is 50 by 30 at the field's lower-left corner: five 10-unit glyphs a line, three lines.
class InputFieldDisplayTest : public InputFieldTest
{
protected:
    InputFieldDisplayTest()
    {
        // With the mobile input hidden, the field draws its own caret even while the on-screen
        // keyboard is up. Without this the keyboard shows the line, and the tests on the device
        // platform would find no caret to measure.
        m_Field->set_shouldHideMobileInput(true);
        // 50 / 255 turns back into the byte 50, so the caret can be compared exactly with
        // kCaretColor.
        m_Label->set_color(Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1));
    }
    void MultiLine() { m_Field->set_lineType(InputFieldLineType::MultiLineNewline); }
    // The caret mesh over the label as this frame lays it out.
    std::vector<Quad> CaretQuads()
    {
        // The caret's place comes from the label's layout, so a frame has to run after each edit
        // before the mesh is built.
        Frame();
        const sr::Ref<VertexHelper> vertices = sr::New<VertexHelper>();
        m_Field->GenerateCaretMesh(vertices.Get());
        // Six indices to four vertices, compared by cross-multiplying so that no division rounds:
        // three quads give 18 * 4 = 12 * 6. An empty mesh passes with 0 on both sides.
        EXPECT_EQ(vertices->GetIndexCount() * 4, vertices->GetVertexCount() * 6) << "two triangles a quad";
        std::vector<Quad> quads;
        for (int32_t i = 0; i + 3 < vertices->GetVertexCount(); i += 4)
        {
            UIVertex lowerLeft, upperRight;
            // Relies on the order of the corners: the first vertex of each quad is its lower left
            // and the third the opposite, upper right one.
            vertices->ReadVertex(lowerLeft, i);
            vertices->ReadVertex(upperRight, i + 2);
            quads.push_back({lowerLeft.position.x, lowerLeft.position.y, upperRight.position.x, upperRight.position.y,
                             lowerLeft.color});
        }
        vertices->Dispose();
        return quads;
    }
    static void ExpectQuad(const Quad& quad, float left, float bottom, float right, float top, const Color32& color)
    {
        // The layout's line tops carry a rounding guard of a ten-thousandth.
        constexpr float kTolerance = 1e-3f;
        EXPECT_NEAR(quad.left, left, kTolerance);
        EXPECT_NEAR(quad.bottom, bottom, kTolerance);
        EXPECT_NEAR(quad.right, right, kTolerance);
        EXPECT_NEAR(quad.top, top, kTolerance);
        EXPECT_TRUE(SameColor(quad.color, color)) << int(quad.color.r) << "," << int(quad.color.g) << ","
                                                  << int(quad.color.b) << "," << int(quad.color.a);
    }
    // A left-button pointer at a point of the label's own rectangle (the overlay canvas is the
    // screen).
    sr::Ref<PointerEventData> Pointer(float x, float y)
    {
        // A new event for each call, so its used flag starts clear and a test can check that the
        // handler set it. The point is given in label units and turned into a screen position.
        const sr::Ref<PointerEventData> data = sr::New<PointerEventData>(m_System);
        data->set_position(Vector2::FromVector3(m_Label->get_transform()->TransformPoint(Vector3(x, y, 0))));
        data->button = InputButton::Left;
        return data;
    }
    // The engine reports the device's platform: only the fake gives a desktop player.
    void OnDesktop() { FakeDevice().platform = kDesktopPlatform; }
};

TEST_F(InputFieldDisplayTest, TheCaretIsAQuadAtItsCharacterStoppingAtTheRightEdge)
{
    struct Case
    {
        const char* what;
        bool multiLine;
        const char* text;
        float x;
    };
    const Case cases[] = {
        {"after the third character", false, "abc", 30},
        {"an empty value: the line's start", false, "", 0},
        {"a line running past the rect: at its right edge", true, "abcdefgh", 50},
    };
    // Without overflow the eight-glyph line would wrap at the fifth. It has to stay one line,
    // running to 80 units, for the caret to be stopped at 50.
    m_Label->set_horizontalOverflow(HorizontalOverflowMode::Overflow);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Editing ends between cases so that Focus opens the field again and sends the caret to
        // the end of the new text.
        m_Field->DeactivateInputField();
        m_Field->set_lineType(c.multiLine ? InputFieldLineType::MultiLineNewline : InputFieldLineType::SingleLine);
        SetText(c.text);
        Focus();
        const std::vector<Quad> quads = CaretQuads();
        ASSERT_EQ(quads.size(), 1u);
        // Three glyphs of ten units put the caret at 30. The label is 30 high with lines of 10, so
        // the first line covers 20 to 30.
        ExpectQuad(quads[0], c.x, 20, c.x + 1, 30, kCaretColor);
        EXPECT_FLOAT_EQ(FakeDevice().compositionCursor.x, c.x) << "the input method is told where the caret is";
        // The input method's vertical position runs the other way from the quads: the caret's top
        // at 30 is reported as 800 - 30 = 770.
        EXPECT_NEAR(FakeDevice().compositionCursor.y, 800 - 30, 1e-3f);
    }
    m_Field->set_caretWidth(3);
    m_Field->set_customCaretColor(true);
    m_Field->set_caretColor(Color(1, 0, 0, 1));
    // The field still holds the last case, so the caret stands at 50. Only its left side is held
    // at the label's edge, and a width of 3 reaches out to 53.
    const std::vector<Quad> wide = CaretQuads();
    ASSERT_EQ(wide.size(), 1u);
    ExpectQuad(wide[0], 50, 20, 53, 30, Color32(255, 0, 0, 255));
}

TEST_F(InputFieldDisplayTest, ASelectionIsOneQuadPerLineAndAnEmptyOneDrawsTheCaret)
{
    MultiLine();
    SetText("abc\ndef\ngh");
    Focus();
    PressKey(kA, kControl);
    const std::vector<Quad> all = CaretQuads();
    ASSERT_EQ(all.size(), 3u) << "three lines selected";
    // The widths are the glyphs alone, 30, 30 and 20: the line feeds that are selected too add
    // nothing. The tops step down by one line height from 30.
    ExpectQuad(all[0], 0, 20, 30, 30, kHighlight);
    ExpectQuad(all[1], 0, 10, 30, 20, kHighlight);
    ExpectQuad(all[2], 0, 0, 20, 10, kHighlight);

    PressKey(kHome);
    PressKey(kRight, kShift);
    const std::vector<Quad> one = CaretQuads();
    ASSERT_EQ(one.size(), 1u);
    ExpectQuad(one[0], 0, 20, 10, 30, kHighlight);

    PressKey(kRight);
    const std::vector<Quad> caret = CaretQuads();
    ASSERT_EQ(caret.size(), 1u) << "no selection: the caret";
    ExpectQuad(caret[0], 10, 20, 11, 30, kCaretColor);
}

TEST_F(InputFieldDisplayTest, NothingIsDrawnUnfocusedAndTheCaretObjectComesWithTheFirstRebuild)
{
    Transform* field = m_Field->get_transform().Get();
    // Counted before the first focus, so the later checks show exactly whether a caret object was
    // added.
    const int32_t children = field->get_childCount();
    m_Field->set_shouldHideMobileInput(false);
    SetText("abc");
    Focus();
    Frame();
    EXPECT_EQ(field->get_childCount(), children) << "the keyboard shows its own line: no caret object";
    m_Field->DeactivateInputField();
    EXPECT_TRUE(CaretQuads().empty()) << "not focused";
    Focus();

    // Changing the setting alone draws nothing. The label update marks the graphics for
    // rebuilding, and the frame that follows creates the caret object.
    m_Field->set_shouldHideMobileInput(true);
    m_Field->ForceLabelUpdate();
    Frame();
    ASSERT_EQ(field->get_childCount(), children + 1);
    const sr::Ref<Transform> caret = field->GetChild(0);
    EXPECT_EQ(caret->get_gameObject()->get_name()->ToUtf8(), "field Input Caret") << "the first sibling";
    EXPECT_EQ(int32_t(caret->get_gameObject()->get_hideFlags()), 52);
    EXPECT_TRUE(caret->get_gameObject()->GetComponent<CanvasRenderer>());
    // The caret object is a child of the field, so a layout group there must skip it or the caret
    // would take up a place of its own.
    const sr::Ref<LayoutElement> layout = caret->get_gameObject()->GetComponent<LayoutElement>();
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->get_ignoreLayout());
    const sr::Ref<RectTransform> caretRect = sr::Ref<RectTransform>(sr::As<RectTransform>(caret.Get()));
    EXPECT_EQ(caretRect->get_sizeDelta(), Vector2(50, 30)) << "aligned with the label";
    // Moves and resizes the label behind the field's back. The caret's rectangle has to follow it
    // at the late update, or the caret would be drawn against the old place.
    Place(m_Label->get_gameObject().Get(), 4, 2, 40, 20);
    m_Field->LateUpdate();
    EXPECT_EQ(caretRect->get_sizeDelta(), Vector2(40, 20)) << "realigned every late update while focused";
    EXPECT_EQ(caretRect->get_anchoredPosition(), Vector2(4, 2));

    // Disabling must not destroy the caret object and enabling must not add another, so the count
    // stays at one more than at the start.
    m_Field->get_gameObject()->SetActive(false);
    m_Field->get_gameObject()->SetActive(true);
    EXPECT_EQ(field->get_childCount(), children + 1) << "the caret object outlives a disable";
}

TEST_F(InputFieldDisplayTest, APressPlacesTheCaretAtTheNearerBoundaryAndExactlyHalfwayAtTheLaterOne)
{
    // The platform is changed before Focus because opening the field decides whether it uses the
    // keyboard or edits in place.
    OnDesktop();
    SetText("abcde");
    Focus();
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{5, 0})) << "editing in place selects all on opening";
    // A press is resolved against the glyph positions, so the label has to be laid out first.
    Frame();
    struct Case
    {
        float x;
        int32_t expected;
    };
    // Glyph n covers 10n to 10n + 10 and its middle is the border between the two answers. 14.9
    // lies before the middle of the second glyph and gives 1, while 15 lies on it and gives 2. In
    // the last glyph 44.9 gives 4 and 49 gives 5.
    const Case cases[] = {{14.9f, 1}, {15, 2}, {25, 3}, {0, 0}, {44.9f, 4}, {49, 5}};
    for (const Case& c : cases)
    {
        const sr::Ref<PointerEventData> press = Pointer(c.x, 15);
        m_Field->OnPointerDown(press.Get());
        EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{c.expected, c.expected})) << "x " << c.x;
        EXPECT_TRUE(press->get_used());
    }
}

TEST_F(InputFieldDisplayTest, APressOnTheDeviceSelectsTheFieldAndOpensTheKeyboard)
{
    SetText("abcde");
    const sr::Ref<PointerEventData> press = Pointer(15, 15);
    // Focus is not used here: the press itself has to select the field, and the late update then
    // opens the keyboard. On a desktop x 15 would give position 2, but here the caret goes to the
    // end.
    m_Field->OnPointerDown(press.Get());
    m_Field->LateUpdate();
    EXPECT_TRUE(m_Field->get_isFocused());
    DeliverPendingKeyboardShow();
    EXPECT_TRUE(Keyboard().shown);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{5, 5})) << "the caret at the end, not under the pointer";
    m_Field->OnPointerDown(press.Get());
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{5, 5})) << "while the keyboard is open the pointer edits nothing";
}

TEST_F(InputFieldDisplayTest, UpAndDownMoveByLinesInAMultiLineField)
{
    MultiLine();
    SetText("abc\ndef\ngh");
    Focus();
    // The lines start at 0, 4 and 8. Position 5 is column 1 of "def", so Up gives 0 + 1 = 1, and a
    // second Up has no line above and goes to 0.
    m_Field->set_caretPosition(5);
    PressKey(kUp);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{1, 1})) << "the same column a line up";
    PressKey(kUp);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{0, 0})) << "from the first line to the start";
    m_Field->set_caretPosition(2);
    // Column 2 carries down: 4 + 2 = 6 and then 8 + 2 = 10, which is the end of the text. Shift
    // keeps the anchor at 2 all the way.
    PressKey(kDown, kShift);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{2, 6}));
    PressKey(kDown, kShift);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{2, 10})) << "a shorter line: its end";
    PressKey(kDown);
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{10, 10})) << "from the last line to the end";
}

TEST_F(InputFieldDisplayTest, AScreenPointMapsIntoTheLabelOnAnOverlayCanvasAndStaysAsItIsWithoutOne)
{
    EXPECT_EQ(m_Field->ScreenToLocal(Pointer(12, 7)->get_position()), Vector2()) << "a world-space canvas without a camera";
    // The two Canvas names differ: the global one is the engine's class, reached through EngineOf,
    // and the other is the component found on the object.
    EngineOf<::Canvas>(m_Canvas->GetComponent<Canvas>().Get()).SetRenderMode(::Canvas::kRenderModeOverlay);
    const Vector2 local = m_Field->ScreenToLocal(Pointer(12, 7)->get_position());
    EXPECT_NEAR(local.x, 12, 1e-4f);
    EXPECT_NEAR(local.y, 7, 1e-4f);

    // Taken out of the canvas, the label gives no mapping to use, so the point comes back
    // unchanged. This differs from the first check, where a canvas without a camera gives zero.
    m_Label->get_transform()->SetParent(nullptr);
    EXPECT_EQ(m_Field->ScreenToLocal(Vector2(30, 40)), Vector2(30, 40)) << "no canvas";
}

TEST_F(InputFieldDisplayTest, TheFormerValueChangedNameReadsAndWritesTheSameEvent)
{
    const sr::Ref<InputFieldOnChangeEvent> event = sr::New<InputFieldOnChangeEvent>();
    m_Field->set_onValueChange(event);
    EXPECT_EQ(m_Field->get_onValueChanged().Get(), event.Get());
    EXPECT_EQ(m_Field->get_onValueChange().Get(), event.Get());
}

TEST_F(InputFieldDisplayTest, ScriptsFindThePropertyAccessorsAndTheHandlers)
{
    const char* properties[] = {"text", "textComponent", "placeholder", "contentType", "lineType", "inputType",
                                "keyboardType", "characterValidation", "characterLimit", "readOnly", "asteriskChar",
                                "shouldHideMobileInput", "onEndEdit", "onValueChanged", "onValueChange",
                                "onValidateInput", "selectionColor", "caretColor", "customCaretColor",
                                "caretBlinkRate", "caretWidth", "caretPosition", "selectionAnchorPosition",
                                "selectionFocusPosition"};
    for (const char* name : properties)
    {
        // Scripts look members up by name and parameter count, so this fails when an accessor is
        // renamed or changes its parameters even though the C++ callers still compile.
        EXPECT_NE(sr::FindMethod(&InputField::Class(), std::string("get_") + name, 0, sr::kFindSkipStatic), nullptr) << name;
        EXPECT_NE(sr::FindMethod(&InputField::Class(), std::string("set_") + name, 1, sr::kFindSkipStatic), nullptr) << name;
    }
    for (const char* readOnly : {"get_isFocused", "get_multiLine", "get_wasCanceled"})
        EXPECT_NE(sr::FindMethod(&InputField::Class(), readOnly, 0, sr::kFindSkipStatic), nullptr) << readOnly;
    // All of these take exactly one argument. With another count the lookup would return null and
    // the check would fail.
    for (const char* handler : {"OnPointerDown", "OnBeginDrag", "OnDrag", "OnEndDrag", "Rebuild", "ScreenToLocal"})
        EXPECT_NE(sr::FindMethod(&InputField::Class(), handler, 1, sr::kFindSkipStatic), nullptr) << handler;
}

// With the player's frames: the blink and the drag coroutines.
class InputFieldFramesTest : public InputFieldDisplayTest
{
protected:
    InputFieldFramesTest()
    {
        // The scaled and the unscaled frame times are set to the same step, matching the one
        // RunFrames advances by.
        ScriptApiTesting::g_FrameSeconds = kFrameSeconds;
        ScriptApiTesting::g_UnscaledFrameSeconds = kFrameSeconds;
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The unscaled clock moves first, then the frame runs the coroutines that read it, and
            // the layout comes last so that it sees what they changed.
            Testing::FakeInput().unscaledTime += kFrameSeconds;
            m_Frames.RunFrame(kFrameSeconds);
            Frame();
        }
    }
    // A binary fraction, so the clocks add up exactly.
    void RunFor(float seconds) { RunFrames(int(seconds / kFrameSeconds)); }
    // The times at which the selection's end moved over `seconds` of frames; each move is by
    // `step` characters.
    std::vector<float> GrowthTimes(float seconds, int32_t step)
    {
        std::vector<float> times;
        int32_t end = Selection().second;
        // Runs one frame at a time, so a recorded time is exact to a frame. The sum has no
        // rounding error because the step is a power of two.
        for (float elapsed = kFrameSeconds; elapsed <= seconds; elapsed += kFrameSeconds)
        {
            RunFrames(1);
            if (Selection().second == end)
                continue;
            EXPECT_EQ(Selection().second, end + step) << "at " << elapsed << " s";
            end = Selection().second;
            times.push_back(elapsed);
        }
        return times;
    }
    // RunFor truncates to whole frames of this length: 0.25 s is exactly 32 frames, while 0.2 s is
    // 25.6 and runs 25.
    static constexpr float kFrameSeconds = 1.0f / 128;
    FrameDriver m_Frames;
};

TEST_F(InputFieldFramesTest, TheCaretBlinksOnTheUnscaledClockButASelectionStays)
{
    SetText("abc");
    Focus();
    m_Field->set_caretBlinkRate(1);
    ASSERT_EQ(CaretQuads().size(), 1u);
    // At one blink a second the caret shows for the first half of each second. The checks fall at
    // 0.25, 0.75, 1.25 and 1.75 seconds, the middle of each half, where a frame more or less
    // changes nothing.
    RunFor(0.25f);
    EXPECT_TRUE(m_Field->get_caretVisible()) << "the first half second";
    RunFor(0.5f);
    EXPECT_FALSE(m_Field->get_caretVisible());
    EXPECT_TRUE(CaretQuads().empty()) << "a hidden caret draws nothing";
    RunFor(0.5f);
    EXPECT_TRUE(m_Field->get_caretVisible()) << "the next second";
    RunFor(0.5f);
    ASSERT_FALSE(m_Field->get_caretVisible());
    PressKey(kLeft, kShift);
    EXPECT_EQ(CaretQuads().size(), 1u) << "a selection shows whatever the blink";
}

TEST_F(InputFieldFramesTest, ADragHeldOutsideGrowsTheSelectionOneCharacterPerTwentiethOfASecond)
{
    OnDesktop();
    SetText("abcdefghijklmnopqrstuvwxyz");
    Focus();
    Frame();
    // Position 4 is before the middle of the first glyph, so the press sets both ends to 0.
    const sr::Ref<PointerEventData> pointer = Pointer(4, 15);
    m_Field->OnPointerDown(pointer.Get());
    m_Field->OnBeginDrag(pointer.Get());
    // The same event object is moved, as it would be during a drag. The second one merely supplies
    // the mapped position, 30 units to the right of the label's edge.
    pointer->set_position(Pointer(80, 15)->get_position());
    m_Field->OnDrag(pointer.Get());
    EXPECT_EQ(Selection(), (std::pair<int32_t, int32_t>{0, 6})) << "to the window's end, then one more at once";
    // 0.05 s is 6.4 frames, so a step falls on the seventh, 0.0547 s after the last. The 64 frames
    // run here hold about nine steps.
    const std::vector<float> steps = GrowthTimes(0.5f, 1);
    EXPECT_GE(steps.size(), 8u);
    for (size_t i = 1; i < steps.size(); ++i)
    {
        EXPECT_GE(steps[i] - steps[i - 1], 0.05f) << "step " << i;
        EXPECT_LE(steps[i] - steps[i - 1], 0.05f + kFrameSeconds) << "step " << i << ": due in the first frame after";
    }
    const int32_t end = Selection().second;

    m_Field->OnEndDrag(pointer.Get());
    RunFor(0.2f);
    EXPECT_EQ(Selection().second, end) << "released: no more growth";
}

TEST_F(InputFieldFramesTest, ADragHeldOutsideStillGrowsTheSelectionAfterTheFieldWasDisabledMidDrag)
{
    OnDesktop();
    SetText("abcdefghijklmnopqrstuvwxyz");
    // One full start of a drag, from focus to the pointer outside the label. It returns the event
    // so that the caller can end the drag with the same object.
    const auto dragOutside = [&] {
        Focus();
        Frame();
        const sr::Ref<PointerEventData> pointer = Pointer(4, 15);
        m_Field->OnPointerDown(pointer.Get());
        m_Field->OnBeginDrag(pointer.Get());
        pointer->set_position(Pointer(80, 15)->get_position());
        m_Field->OnDrag(pointer.Get());
        return pointer;
    };
    dragOutside();
    RunFor(0.1f);
    // The first drag never gets its OnEndDrag. Disabling interrupts its routine, and nothing it
    // leaves behind may keep the second drag from starting one of its own.
    m_Field->get_gameObject()->SetActive(false);
    m_Field->get_gameObject()->SetActive(true);

    const sr::Ref<PointerEventData> pointer = dragOutside();
    const int32_t end = Selection().second;
    RunFor(0.2f);
    // 25 frames at seven a step give three steps. A selection that grew once at the start of the
    // drag and then stood still would fail.
    EXPECT_GE(Selection().second, end + 3) << "the new drag's routine runs";
    m_Field->OnEndDrag(pointer.Get());
}

TEST_F(InputFieldFramesTest, AMultiLineDragHeldBelowGrowsTheSelectionOneLinePerTenthOfASecond)
{
    OnDesktop();
    MultiLine();
    SetText("a\nb\nc\nd\ne\nf\ng\nh\ni\nj");
    Focus();
    Frame();
    const sr::Ref<PointerEventData> pointer = Pointer(1, 25);
    m_Field->OnPointerDown(pointer.Get());
    ASSERT_EQ(Selection(), (std::pair<int32_t, int32_t>{0, 0}));
    m_Field->OnBeginDrag(pointer.Get());
    // Five units below the label, which shows three of the ten lines, so the drag has more lines
    // to reach as the window moves.
    pointer->set_position(Pointer(1, -5)->get_position());
    m_Field->OnDrag(pointer.Get());
    // Each line is a letter and a line feed, so moving down one line moves the end by two
    // characters. 0.1 s is 12.8 frames, which puts the steps 13 frames apart.
    const std::vector<float> steps = GrowthTimes(0.6f, 2);
    EXPECT_GE(steps.size(), 4u);
    for (size_t i = 1; i < steps.size(); ++i)
    {
        EXPECT_GE(steps[i] - steps[i - 1], 0.1f) << "step " << i;
        EXPECT_LE(steps[i] - steps[i - 1], 0.1f + kFrameSeconds) << "step " << i;
    }
    m_Field->OnEndDrag(pointer.Get());
}


// The caret and selection meshes drawn by Mesa, in the selection colour over black.
class InputFieldPixelsGLESTest : public InputFieldDisplayTest
{
protected:
    InputFieldPixelsGLESTest()
    {
        // A single white texel leaves the vertex colour unchanged, so the shade in the frame comes
        // from the mesh and the blending alone.
        m_Pixels.NewTexture(1, 1, [](int32_t, int32_t) { return glestest::Pixel{255, 255, 255, 255}; });
        // Gives the caret the selection's colour, so one expected shade serves for both.
        m_Field->set_customCaretColor(true);
        m_Field->set_caretColor(Color(168 / 255.0f, 206 / 255.0f, 1, 192 / 255.0f));
        m_Field->set_caretWidth(2);
    }
    // This frame's caret mesh, moved to (x, y) of the frame.
    void DrawCaretMesh(float x, float y)
    {
        Frame();
        const sr::Ref<VertexHelper> vertices = sr::New<VertexHelper>();
        m_Field->GenerateCaretMesh(vertices.Get());
        // Nothing is cleared between calls, so a test places several meshes side by side in one
        // frame by giving them different offsets.
        m_Pixels.DrawVertices(*vertices, x, y);
        vertices->Dispose();
    }
    static void ExpectShaded(int32_t x, int32_t y)
    {
        // 168, 206, 255 at alpha 192 blended over opaque black.
        const float alpha = 192 / 255.0f;
        // Over black the background adds nothing to the colour, so a channel is its value times
        // alpha: 168 becomes 126, 206 becomes 155 and 255 becomes 192.
        const auto channel = [&](float value) { return uint8_t(std::lround(value * alpha)); };
        // Alpha is blended by the same factors as the colour: 192 weighted by itself plus the
        // opaque background's remainder gives 208, not 255.
        const glestest::Pixel shaded = {channel(168), channel(206), channel(255),
                                        uint8_t(std::lround(255 * (alpha * alpha + 1 - alpha)))};
        glestest::ExpectPixelNear(glestest::ReadPixel(x, y), shaded);
    }
    static void ExpectBlack(int32_t x, int32_t y) { glestest::ExpectPixelNear(glestest::ReadPixel(x, y), {0, 0, 0, 255}); }

    Testing::MeshPixels m_Pixels{120, 40};
};

TEST_F(InputFieldPixelsGLESTest, TheCaretAndAThreeLineSelectionMatchTheirGolden)
{
    MultiLine();
    SetText("abc\ndef\ngh");
    Focus();
    PressKey(kA, kControl);
    DrawCaretMesh(5, 5);
    // Dropping the selection makes the second mesh the caret at the start of the text.
    PressKey(kHome);
    DrawCaretMesh(60, 5);
    // Position 5 is after "abc", the line feed and "d", so the caret stands one glyph into the
    // second line: x 80 + 10 and y from 15 to 25.
    m_Field->set_caretPosition(5);
    DrawCaretMesh(80, 5);
    m_Pixels.ExpectFrameMatchesGolden("InputFieldCaretAndSelection");

    // The selection: lines of 3, 3 and 2 glyphs from the top, 10 units each.
    ExpectShaded(5, 34);
    // Drawn at (5, 5), the first line covers x 5 to 35 and y 25 to 35 with the upper ends
    // excluded. Pixel 34 is its last and 35 is already black.
    ExpectShaded(34, 25);
    ExpectShaded(20, 20);
    ExpectShaded(24, 5);
    ExpectBlack(25, 5);
    ExpectBlack(35, 30);
    ExpectBlack(5, 4);
    // The caret, 2 wide: at the start of the first line, then after "d" on the second.
    ExpectShaded(60, 34);
    // The lowest row and second column of the caret, which covers x 60 and 61 and y 25 to 34. The
    // next two checks look one pixel past its right side and its bottom.
    ExpectShaded(61, 25);
    ExpectBlack(62, 30);
    ExpectBlack(60, 24);
    ExpectShaded(90, 15);
    ExpectShaded(91, 24);
    ExpectBlack(92, 20);
    ExpectBlack(90, 25);
}

} // namespace
} // namespace KolviEngine::UI
