// The on-screen keyboard through its internal calls against the recording shell: the record in
// the script object's first field from the constructor call to Destroy, and neutral answers
// without one.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/iOS/OnScreenKeyboard.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/FakeShell/FakeShell.h"

namespace
{
namespace Calls = KolviEngine::InternalCalls;

// Drives the keyboard through the script-side slots and checks both ends: the record behind the
// script object's m_Ptr and the calls that FakeShell recorded. SetUp links and registers the
// engine side before a slot is used, then empties the recorded calls. The tests follow the
// record's life: no record at all, made and destroyed, and finally shown, typed into and
// cancelled. Script strings made on the way belong to the fixture's pool and live as long as the
// test.
class KeyboardBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LinkPlayerInternalCalls();
        RegisterAllInternalCalls();
        sr::RegisterAllClasses();
        // The fake shell is shared by the whole process, so calls left from earlier tests would
        // upset the counts and the check for an empty list.
        FakeShell::Get().ClearCalls();
    }
    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }

    // Holds the autoreleased strings from Text. As a member it outlives the test body, so a string
    // passed to a call stays valid there.
    sr::PoolScope m_Pool;
};

TEST_F(KeyboardBindingsTest, WithoutARecordEveryCallAnswersNeutrallyAndTheTextIsEmpty)
{
    sr::Ref<KolviEngine::TouchScreenKeyboard> keyboard = sr::New<KolviEngine::TouchScreenKeyboard>();
    // Two ways to have no record: a script object whose constructor helper was never called, so
    // its field is still zero, and no script object at all.
    KolviEngine::TouchScreenKeyboard* const withoutRecord[] = {keyboard.Get(), nullptr};
    for (KolviEngine::TouchScreenKeyboard* self : withoutRecord)
    {
        sr::Ref<sr::String> text = Calls::TouchScreenKeyboard_get_text(self);
        ASSERT_NE(text.Get(), nullptr) << "an empty string, never null";
        EXPECT_EQ(text->ToUtf8(), "");
        EXPECT_FALSE(Calls::TouchScreenKeyboard_get_active(self));
        EXPECT_FALSE(Calls::TouchScreenKeyboard_get_done(self));
        EXPECT_FALSE(Calls::TouchScreenKeyboard_get_wasCanceled(self));
        Calls::TouchScreenKeyboard_set_text(self, Text("ignored"));
        Calls::TouchScreenKeyboard_set_active(self, true);
        Calls::TouchScreenKeyboard_Destroy(self);
    }
    // Checked after both passes, so it covers the setters and Destroy as well as the getters.
    EXPECT_TRUE(FakeShell::Get().GetCallNames().empty()) << "nothing reached the shell";
}

TEST_F(KeyboardBindingsTest, TheConstructorCallMakesTheRecordAndDestroyFreesItOnce)
{
    sr::Ref<KolviEngine::TouchScreenKeyboard> keyboard = sr::New<KolviEngine::TouchScreenKeyboard>();
    KolviEngine::TouchScreenKeyboard_InternalConstructorHelperArguments settings;
    settings.keyboardType = 4;
    settings.secure = 1;
    Calls::TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(keyboard.Get(), &settings, Text("abc"),
                                                                             Text("Name"));
    // Reads the field directly, since the slots expose neither the keyboard type nor the
    // placeholder.
    const auto* record = reinterpret_cast<const KeyboardOnScreen*>(intptr_t(keyboard->m_Ptr));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->keyboardType, 4);
    EXPECT_TRUE(record->secure);
    EXPECT_FALSE(record->multiline);
    EXPECT_EQ(record->placeholder, "Name");
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellKeyboardSetParams"), 1u);

    Calls::TouchScreenKeyboard_set_text(keyboard.Get(), Text("abcd"));
    Calls::TouchScreenKeyboard_set_active(keyboard.Get(), false);
    // Takes no keyboard object: hiding the input field is a setting of the shell's keyboard as a
    // whole.
    Calls::TouchScreenKeyboard_set_hideInput(true);
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellKeyboardSetText"), 1u);
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellKeyboardHide"), 1u);
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellKeyboardSetInputHidden"), 1u);
    EXPECT_EQ(Calls::TouchScreenKeyboard_get_text(keyboard.Get())->ToUtf8(), "abcd") << "the text reached the shell";

    Calls::TouchScreenKeyboard_Destroy(keyboard.Get());
    // Destroy must store the cleared slot back into the script object; the second Destroy below
    // relies on it, as a stale address would be freed twice.
    EXPECT_EQ(keyboard->m_Ptr, sr::IntPtr{});
    Calls::TouchScreenKeyboard_Destroy(keyboard.Get());
    Calls::TouchScreenKeyboard_set_active(keyboard.Get(), true);
    // Counted since SetUp: neither the constructor call nor activating the destroyed keyboard
    // showed anything.
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellKeyboardShow"), 0u);
}

TEST_F(KeyboardBindingsTest, WhatIsTypedAndComposedOnTheShellsKeyboardReachesTheScripts)
{
    sr::Ref<KolviEngine::TouchScreenKeyboard> keyboard = sr::New<KolviEngine::TouchScreenKeyboard>();
    KolviEngine::TouchScreenKeyboard_InternalConstructorHelperArguments settings{};
    Calls::TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(keyboard.Get(), &settings, Text("a"),
                                                                             Text(""));
    // The constructor call leaves the show pending, so it has to be delivered before the shell's
    // keyboard can be composed or typed on.
    DeliverPendingKeyboardShow();
    ASSERT_TRUE(FakeShell::Get().ComposeOnKeyboard("\xE4\xB8\xAD"));
    // The bytes must come back unchanged, which shows that text outside ASCII survives the trip
    // through a script string.
    EXPECT_EQ(Calls::Input_get_compositionString()->ToUtf8(), "\xE4\xB8\xAD");
    ASSERT_TRUE(FakeShell::Get().TypeOnKeyboard("ab"));
    // Typing replaces the field's whole text: the request began with "a", and appending would have
    // given "aab".
    EXPECT_EQ(Calls::TouchScreenKeyboard_get_text(keyboard.Get())->ToUtf8(), "ab");
    EXPECT_EQ(Calls::Input_get_compositionString()->ToUtf8(), "") << "typing committed it";
    EXPECT_TRUE(Calls::TouchScreenKeyboard_get_active(keyboard.Get()));

    ASSERT_TRUE(FakeShell::Get().PressKeyboardCancel());
    // A cancel counts as done too, so a script that waits for done alone still stops waiting and
    // can then ask wasCanceled.
    EXPECT_TRUE(Calls::TouchScreenKeyboard_get_done(keyboard.Get()));
    EXPECT_TRUE(Calls::TouchScreenKeyboard_get_wasCanceled(keyboard.Get()));
    EXPECT_EQ(Calls::TouchScreenKeyboard_get_text(keyboard.Get())->ToUtf8(), "a") << "the request's text is back";
    Calls::TouchScreenKeyboard_Destroy(keyboard.Get());
}
} // namespace
