// The script side of input and the on-screen keyboard over the player's engine sides: the frame's
// touches as records and as an array, and the keyboard's open overloads and platform test.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/TouchTestSupport.h"
#include "Runtime/Player/iOS/OnScreenKeyboard.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Services.h"
#include "Testing/FakeShell/FakeShell.h"

namespace
{
namespace KE = KolviEngine;

class ScriptInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LinkPlayerInternalCalls();
        RegisterAllInternalCalls();
        sr::RegisterAllClasses();
        m_Input = CreateObject<InputManager>(kMemBaseObject);
        SetManagerAt(kInputManagerSlot, m_Input);
        GetTouchInput().Init();
        FakeShell::Get().ClearCalls();
    }
    void TearDown() override
    {
        GetTouchInput().Shutdown();
        Object::DestroySingle(m_Input);
    }
    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
    static void Frame(const std::vector<AppTouch>& changed)
    {
        if (!changed.empty())
            touchtest::SendEvent(GetTouchInput(), changed);
        GetTouchInput().UpdateFrameTouches();
    }

    sr::PoolScope m_Pool;
    InputManager* m_Input = nullptr;
};

TEST_F(ScriptInputTest, WithoutATouchTheCountIsZeroTheArrayEmptyAndTheFirstTouchOutOfBounds)
{
    Frame({});
    EXPECT_EQ(KE::Input::get_touchCount(), 0);
    const sr::Ref<sr::Array<KE::Touch>> touches = KE::Input::get_touches();
    ASSERT_NE(touches, nullptr);
    EXPECT_EQ(touches->Length(), 0u);
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([] { KE::Input::GetTouch(0); }, &message), "System.ArgumentException");
    EXPECT_EQ(message, "Index out of bounds.");
    EXPECT_TRUE(KE::Input::get_touchSupported());
}

TEST_F(ScriptInputTest, AShellTouchBeginsEndsAndThenLeavesTheList)
{
    const void* finger = touchtest::Finger(3);
    Frame({touchtest::MakeTouch(finger, ::Touch::kBegan, Vector2f(40, 60))});
    ASSERT_EQ(KE::Input::get_touchCount(), 1);
    const KE::Touch began = KE::Input::GetTouch(0);
    const std::vector<::Touch> engine = touchtest::FrameTouches(GetTouchInput());
    static_assert(sizeof(KE::Touch) == 68);
    EXPECT_EQ(std::memcmp(&began, &engine[0], sizeof(began)), 0) << "the record as the engine holds it";
    EXPECT_EQ(began.get_phase(), 0);
    EXPECT_EQ(began.get_fingerId(), engine[0].fingerId);
    EXPECT_EQ(began.get_position().x, engine[0].position.x);
    EXPECT_EQ(began.get_position().y, engine[0].position.y);

    Frame({touchtest::MakeTouch(finger, ::Touch::kEnded, Vector2f(40, 60), 2.0)});
    const sr::Ref<sr::Array<KE::Touch>> ended = KE::Input::get_touches();
    ASSERT_EQ(ended->Length(), 1u);
    EXPECT_EQ((*ended)[0].get_phase(), 3);
    EXPECT_EQ((*ended)[0].get_fingerId(), began.get_fingerId());

    Frame({});
    EXPECT_EQ(KE::Input::get_touchCount(), 0);
    EXPECT_EQ(KE::Input::get_touches()->Length(), 0u);
}

TEST_F(ScriptInputTest, TheShortOpenIsNeitherSecureNorAnAlertAndHasAnEmptyPlaceholder)
{
    const auto type = KE::TouchScreenKeyboardType(4);
    const sr::Ref<KE::TouchScreenKeyboard> keyboard = KE::TouchScreenKeyboard::Open(Text("Ann"), type, true, false);
    const auto* record = reinterpret_cast<const KeyboardOnScreen*>(intptr_t(keyboard->m_Ptr));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->keyboardType, 4);
    EXPECT_TRUE(record->autocorrection);
    EXPECT_FALSE(record->multiline);
    EXPECT_FALSE(record->secure);
    EXPECT_FALSE(record->alert);
    EXPECT_EQ(record->placeholder, "");
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellKeyboardSetParams"), 1u);

    const sr::Ref<KE::TouchScreenKeyboard> secret =
        KE::TouchScreenKeyboard::Open(Text(""), KE::TouchScreenKeyboardType::Default, false, true, true);
    const auto* secretRecord = reinterpret_cast<const KeyboardOnScreen*>(intptr_t(secret->m_Ptr));
    EXPECT_TRUE(secretRecord->multiline);
    EXPECT_TRUE(secretRecord->secure);
    EXPECT_FALSE(secretRecord->alert);

    EXPECT_EQ(sr::RaisedClassName([&] {
                  KE::TouchScreenKeyboard::Open(Text(""), KE::TouchScreenKeyboardType(-1), false, false);
              }),
              "System.OverflowException");
    EXPECT_EQ(FakeShell::Get().CountCalls("ShellKeyboardSetParams"), 2u) << "nothing opened for the bad type";
}

TEST_F(ScriptInputTest, TheKeyboardIsSupportedOnTheTouchPlatformsOnly)
{
    for (const int32_t platform : {8, 11, 21, 22, 23, 26, 30, 31})
        EXPECT_TRUE(KE::TouchScreenKeyboard::IsSupportedPlatform(platform)) << platform;
    for (const int32_t platform : {0, 1, 7, 9, 18, 20, 24, 25, 27, 29, 32, -8})
        EXPECT_FALSE(KE::TouchScreenKeyboard::IsSupportedPlatform(platform)) << platform;
    // This system runs as platform 8.
    EXPECT_EQ(KE::Application::get_platform(), 8);
    EXPECT_TRUE(KE::TouchScreenKeyboard::get_isSupported());
}

} // namespace
