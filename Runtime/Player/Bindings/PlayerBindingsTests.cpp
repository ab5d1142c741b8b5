// Time, input and player preferences through their internal calls: each call goes from the
// script-side slot to the player's manager and back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/TouchTestSupport.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/InternalCalls.h"

namespace
{
namespace Calls = KolviEngine::InternalCalls;

class PlayerBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LinkPlayerInternalCalls();
        RegisterAllInternalCalls();
        sr::RegisterAllClasses();
        m_Input = CreateObject<InputManager>(kMemBaseObject);
        SetManagerAt(kInputManagerSlot, m_Input);
        m_Time = CreateObject<TimeManager>(kMemBaseObject);
        SetManagerAt(kTimeManagerSlot, m_Time);
    }
    void TearDown() override
    {
        Object::DestroySingle(m_Input);
        Object::DestroySingle(m_Time);
    }
    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }

    sr::PoolScope m_Pool;
    InputManager* m_Input = nullptr;
    TimeManager* m_Time = nullptr;
};

TEST_F(PlayerBindingsTest, KeyAndMouseButtonCallsCheckTheirRangesAndReadTheFramesKeys)
{
    struct RangeCase
    {
        const char* name;
        std::function<void()> call;
        const char* message;
    };
    const RangeCase cases[] = {
        {"key 570", [] { Calls::Input_GetKeyDownInt(570); }, "Invalid KeyCode enum."},
        {"key -1", [] { Calls::Input_GetKeyDownInt(-1); }, "Invalid KeyCode enum."},
        {"key up 570", [] { Calls::Input_GetKeyUpInt(570); }, "Invalid KeyCode enum."},
        {"mouse button 7", [] { Calls::Input_GetMouseButton(7); }, "Invalid mouse button index."},
        {"mouse button -1", [] { Calls::Input_GetMouseButton(-1); }, "Invalid mouse button index."},
        {"mouse button down 7", [] { Calls::Input_GetMouseButtonDown(7); }, "Invalid mouse button index."},
    };
    for (const RangeCase& rangeCase : cases)
    {
        SCOPED_TRACE(rangeCase.name);
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(rangeCase.call, &message), "System.ArgumentException");
        EXPECT_EQ(message, rangeCase.message);
    }
    EXPECT_FALSE(Calls::Input_GetKeyDownInt(0)) << "no key is never down";

    const int32_t space = StringToKey("space");
    m_Input->SetKeyState(space, true);
    m_Input->SetKeyState(kMouseButtonKeyCode + 1, true);
    EXPECT_TRUE(Calls::Input_GetKeyDownInt(space));
    EXPECT_FALSE(Calls::Input_GetKeyUpInt(space));
    EXPECT_TRUE(Calls::Input_GetMouseButton(1));
    EXPECT_TRUE(Calls::Input_GetMouseButtonDown(1));
    EXPECT_FALSE(Calls::Input_GetMouseButton(0));
    m_Input->ProcessInput(0.1f);
    EXPECT_TRUE(Calls::Input_GetButtonDown(Text("Jump")));
    EXPECT_FLOAT_EQ(Calls::Input_GetAxisRaw(Text("Jump")), 1.0f);

    m_Input->SetMousePosition(Vector2f(12, 34));
    KolviEngine::Vector3 position{9, 9, 9};
    Calls::Input_INTERNAL_get_mousePosition(&position);
    EXPECT_EQ(position.x, 12);
    EXPECT_EQ(position.y, 34);
    EXPECT_EQ(position.z, 0);
    EXPECT_FALSE(Calls::Input_get_mousePresent());
}

TEST_F(PlayerBindingsTest, TimeCallsReadTheTimeManager)
{
    m_Time->ResetTime(true);
    m_Time->SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(Calls::Time_get_deltaTime(), 0.02f);
    EXPECT_EQ(Calls::Time_get_timeScale(), 0.5f);
    EXPECT_EQ(Calls::Time_get_frameCount(), 0);
    EXPECT_EQ(Calls::Time_get_time(), 0.0f);
    EXPECT_EQ(Calls::Time_get_timeSinceLevelLoad(), float(m_Time->GetTimeSinceLevelLoad()));
}

TEST_F(PlayerBindingsTest, PreferencesAliasTheAtSignAndGiveTheDefaultForAnotherKind)
{
    InstalledUserDefaults defaults;
    EXPECT_TRUE(Calls::PlayerPrefs_TrySetFloat(Text("volume@music"), 0.75f));
    EXPECT_TRUE(Calls::PlayerPrefs_HasKey(Text("volume_music"))) << "'@' is stored as '_'";
    EXPECT_EQ(Calls::PlayerPrefs_GetFloat(Text("volume_music"), 0), 0.75f);
    EXPECT_EQ(Calls::PlayerPrefs_GetInt(Text("volume@music"), -7), -7) << "a float read as an integer";

    EXPECT_TRUE(Calls::PlayerPrefs_TrySetInt(Text("level"), 12));
    EXPECT_EQ(Calls::PlayerPrefs_GetInt(Text("level"), 0), 12);
    EXPECT_TRUE(Calls::PlayerPrefs_TrySetSetString(Text("name"), Text("Ada")));
    EXPECT_EQ(Calls::PlayerPrefs_GetString(Text("name"), Text(""))->ToUtf8(), "Ada");
    EXPECT_EQ(Calls::PlayerPrefs_GetString(Text("level"), Text("none"))->ToUtf8(), "none");
    EXPECT_FALSE(Calls::PlayerPrefs_HasKey(Text("missing")));
}

TEST_F(PlayerBindingsTest, TouchesAndAccelerationAreTheFramesPlatformReadings)
{
    TouchInput& input = GetTouchInput();
    input.Init();
    input.SetAcceleration(0.25f, -1.0f, 0.5f);
    KolviEngine::Vector3 acceleration{};
    Calls::Input_INTERNAL_get_acceleration(&acceleration);
    EXPECT_EQ(acceleration.x, 0.25f);
    EXPECT_EQ(acceleration.y, -1.0f);
    EXPECT_EQ(acceleration.z, 0.5f);

    touchtest::SendEvent(input, {touchtest::MakeTouch(touchtest::Finger(0), Touch::kBegan, Vector2f(10, 20)),
                                 touchtest::MakeTouch(touchtest::Finger(1), Touch::kBegan, Vector2f(30, 40))});
    input.UpdateFrameTouches();
    ASSERT_EQ(Calls::Input_get_touchCount(), 2);
    const std::vector<Touch> frame = touchtest::FrameTouches(input);
    for (int32_t index = 0; index < 2; ++index)
    {
        SCOPED_TRACE(index);
        KolviEngine::Touch copied{};
        Calls::Input_INTERNAL_CALL_GetTouch(index, &copied);
        EXPECT_EQ(std::memcmp(&copied, &frame[size_t(index)], sizeof(copied)), 0) << "copied byte for byte";
        EXPECT_EQ(copied.get_fingerId(), frame[size_t(index)].fingerId);
    }

    for (const int32_t index : {-1, 2, 200})
    {
        SCOPED_TRACE(index);
        KolviEngine::Touch untouched{};
        untouched.m_TapCount = 77;
        std::string message;
        EXPECT_EQ(sr::RaisedClassName([&] { Calls::Input_INTERNAL_CALL_GetTouch(index, &untouched); }, &message),
                  "System.ArgumentException");
        EXPECT_EQ(message, "Index out of bounds.");
        EXPECT_EQ(untouched.m_TapCount, 77);
    }
    input.Shutdown();
    EXPECT_EQ(Calls::Input_get_touchCount(), 0);
    Calls::Input_INTERNAL_get_acceleration(&acceleration);
    EXPECT_EQ(acceleration.x, 0.0f) << "no reading after shutdown";
}

} // namespace
