#pragma once
// Test support: the player's input managers, and sample input behaviours on canvas objects in the running engine, with the
// player's time and input calls (the touch screen and the accelerometer of the player's touch
// input), frames of 0.02 s and pointer events dispatched as the event system dispatches them.
#include <gtest/gtest.h>

#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/Input/TouchTestSupport.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Testing/FrameDriver.h"
#include "Tools/Samples/Input/VirtualInputRegistry.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Tools/Samples/SampleScripts.h"
#include "UI/Events/EventData.h"
#include "UI/Events/EventInterfaces.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviSamples::Testing {

// The player's time and input managers in their slots while it lives, with the player's calls
// linked: the engine's frame counter (advanced by Update), its input axes and buttons and the
// touch screen. The widget layer's tests stand fakes in for some of those calls: the player's
// are registered again.
struct PlayerInputManagers
{
    PlayerInputManagers()
    {
        LinkPlayerInternalCalls();
        sr::RegisterInternalCall("KolviEngine.Input::GetAxis", &ICALL_Input_GetAxis);
        sr::RegisterInternalCall("KolviEngine.Input::GetAxisRaw", &ICALL_Input_GetAxisRaw);
        sr::RegisterInternalCall("KolviEngine.Input::GetButton", &ICALL_Input_GetButton);
        sr::RegisterInternalCall("KolviEngine.Input::GetButtonDown", &ICALL_Input_GetButtonDown);
        sr::RegisterInternalCall("KolviEngine.Input::GetButtonUp", &ICALL_Input_GetButtonUp);
        sr::RegisterInternalCall("KolviEngine.Input::get_touchCount", &ICALL_Input_get_touchCount);
        sr::RegisterInternalCall("KolviEngine.Input::INTERNAL_CALL_GetTouch", &ICALL_Input_INTERNAL_CALL_GetTouch);
        time->Reset();
        time->ResetTime(true);
        SetManagerAt(kTimeManagerSlot, time);
        input->Reset();
        SetManagerAt(kInputManagerSlot, input);
    }
    ~PlayerInputManagers()
    {
        SetManagerAt(kInputManagerSlot, nullptr);
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(input);
        Object::DestroySingle(time);
    }
    PlayerInputManagers(const PlayerInputManagers&) = delete;
    PlayerInputManagers& operator=(const PlayerInputManagers&) = delete;

    TimeManager* time = CreateObject<TimeManager>(kMemBaseObject);
    InputManager* input = CreateObject<InputManager>(kMemBaseObject);
};

// The registry lives for the whole run: the channel names a test uses, removed from both backends
// when it ends, so the next test starts without them; the hardware backend is active again.
class RegistryNames
{
public:
    RegistryNames() = default;
    ~RegistryNames()
    {
        for (InputBackendKind kind : {InputBackendKind::Touch, InputBackendKind::Hardware})
        {
            VirtualInputRegistry::SelectBackend(kind);
            for (const sr::Ref<sr::String>& name : m_Names)
            {
                VirtualInputRegistry::UnregisterAxis(name.Get());
                VirtualInputRegistry::UnregisterButton(name.Get());
            }
        }
        VirtualInputRegistry::SelectBackend(InputBackendKind::Hardware);
    }
    RegistryNames(const RegistryNames&) = delete;
    RegistryNames& operator=(const RegistryNames&) = delete;

    sr::String* operator()(const char* text)
    {
        m_Names.push_back(sr::String::FromUtf8(text));
        return m_Names.back().Get();
    }

private:
    sr::Vector<sr::Ref<sr::String>> m_Names;
};

class SampleInputTest : public KolviEngine::UI::Testing::GraphicTest
{
protected:
    static constexpr float kFrameSeconds = 0.02f;

    SampleInputTest() : GraphicTest(kSampleScriptAssembly)
    {
        GetTouchInput().Init();
        ScriptApiTesting::g_FrameSeconds = kFrameSeconds;
        VirtualInputRegistry::SelectBackend(InputBackendKind::Touch);
    }
    ~SampleInputTest() override
    {
        GetTouchInput().Shutdown();
        ScriptApiTesting::g_FrameSeconds = 0;
    }

    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Frames.RunFrame(kFrameSeconds);
    }
    // A pointer event of the finger at the screen position, as the input module fills it.
    static sr::Ref<KolviEngine::UI::PointerEventData> PointerAt(float x, float y, int32_t pointerId = 0)
    {
        sr::Ref<KolviEngine::UI::PointerEventData> data = sr::New<KolviEngine::UI::PointerEventData>(nullptr);
        data->pointerId = pointerId;
        data->set_position(KolviEngine::Vector2(x, y));
        return data;
    }
    template <class Handler>
    static void Dispatch(KolviEngine::GameObject* target, KolviEngine::UI::PointerEventData* data,
                         KolviEngine::UI::ExecuteEvents::EventFunction<Handler> function)
    {
        EXPECT_TRUE(KolviEngine::UI::ExecuteEvents::ExecuteHierarchy<Handler>(target, data, function))
            << "no handler took the event";
    }
    // The first finger at a screen position (pixels from the lower left), as the shell reports
    // it, then the frame's touch list made as the player loop makes it.
    static void TouchAt(int32_t phase, float x, float y)
    {
        const Vector2f location(x * touchtest::kMainViewSize.x / touchtest::kScreenSize.x,
                                (1.0f - y / touchtest::kScreenSize.y) * touchtest::kMainViewSize.y);
        touchtest::SendEvent(GetTouchInput(), {touchtest::MakeTouch(touchtest::Finger(0), phase, location)});
        GetTouchInput().UpdateFrameTouches();
    }
    float Axis(const char* name) { return VirtualInputRegistry::GetAxis(m_Names(name)); }

    PlayerInputManagers m_Managers;
    RegistryNames m_Names;
    FrameDriver m_Frames;
    KolviEngine::GameObject* canvas = NewCanvas("Canvas");
};

} // namespace KolviSamples::Testing
