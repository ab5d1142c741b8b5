#pragma once
// Test support for input on real canvases: an overlay canvas with its graphic raycaster, an event
// system with the standalone module, and frames that run the behaviours (the event system's
// Update, coroutines) and then the canvases, on the fake input and its unscaled clock.
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Testing/FrameDriver.h"
#include "UI/Events/InputModules.h"
#include "UI/Events/Raycasters.h"
#include "UI/Testing/FakeInput.h"
#include "UI/Testing/GraphicTestFixture.h"

namespace KolviEngine::UI::Testing {

class InputTest : public GraphicTest
{
protected:
    explicit InputTest(const char* testAssembly) : GraphicTest(testAssembly)
    {
        ScriptApiTesting::g_FrameSeconds = kFrameSeconds;
        ScriptApiTesting::g_UnscaledFrameSeconds = kFrameSeconds;
        m_Canvas = NewCanvas("canvas");
        m_Raycaster = m_Canvas->AddComponent<GraphicRaycaster>();
        GameObject* events = NewObject("events");
        m_System = events->AddComponent<EventSystem>();
        m_Module = events->AddComponent<StandaloneInputModule>();
    }
    ~InputTest() override { sr::RunPendingFinalizers(); }

    // A screen point at an offset from the canvas's lower-left corner.
    Vector2 ScreenPoint(float x, float y)
    {
        const Vector3 corner = TransformOf(m_Canvas)->get_position();
        Rect rect;
        InternalCalls::RectTransform_INTERNAL_get_rect(RectOf(m_Canvas), &rect);
        return Vector2(corner.x + rect.x + x, corner.y + rect.y + y);
    }
    // One frame: the clock advances, the behaviours run (the event system processes the input),
    // the canvases draw; what went down or up this frame is then forgotten.
    void RunFrame(float seconds = kFrameSeconds)
    {
        ScriptApiTesting::g_FrameSeconds = seconds;
        ScriptApiTesting::g_UnscaledFrameSeconds = seconds;
        FakeInput().unscaledTime += seconds;
        m_Frames.RunFrame(seconds);
        Frame();
        FakeInput().EndFrame();
    }
    void RunFrames(int count, float seconds = kFrameSeconds)
    {
        for (int i = 0; i < count; ++i)
            RunFrame(seconds);
    }

    static constexpr float kFrameSeconds = 0.02f;
    FrameDriver m_Frames;
    GameObject* m_Canvas = nullptr;
    sr::Ref<GraphicRaycaster> m_Raycaster;
    sr::Ref<EventSystem> m_System;
    sr::Ref<StandaloneInputModule> m_Module;
};

} // namespace KolviEngine::UI::Testing
