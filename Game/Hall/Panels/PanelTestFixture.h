/*
 * Sets up and takes down the state that hall panel tests share, and moves it along on request. The
 * constructor fixes the frame length and installs `bus` before a test makes its panel, so the
 * panel and `Deliver` use the same dispatcher. `Deliver` brings events in and `RunFrames` lets
 * time pass. The destructor destroys the panel before the dispatcher is taken away.
 */
#pragma once
// Test support: a hall panel in the running engine over a private bus and a fake frame clock of
// 0.25 s frames; the test makes the panel's object (`panelObject`), which goes with the test.
#include <gtest/gtest.h>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/FrameDriver.h"
#include "UI/Controls/Button.h"

namespace GameHall
{
class PanelEngineTest : public ScriptApiTesting::EngineTest
{
protected:
    PanelEngineTest() : EngineTest(&RegisterClasses, {KolviEngine::UI::kUIAssembly, GameCore::kGameAssembly})
    {
        // Scaled and unscaled time both step by 0.25 s, so an animation on either clock takes the
        // same number of frames: 0.5 s is two.
        ScriptApiTesting::g_FrameSeconds = 0.25f;
        ScriptApiTesting::g_UnscaledFrameSeconds = 0.25f;
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
    }
    ~PanelEngineTest() override
    {
        if (panelObject)
            KolviEngine::Object::DestroyImmediate(panelObject);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        HallView::PopupOpen = false;
        sr::RunPendingFinalizers();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    static KolviEngine::GameObject* Child(KolviEngine::GameObject* parent, const char* name)
    {
        KolviEngine::GameObject* child = NewGameObject(name);
        child->get_transform()->SetParent(TransformOf(parent), false);
        return child;
    }
    void Deliver(const sr::Ref<GameCore::GameEvent>& event)
    {
        bus->Post(event);
        bus->Update();
    }
    static sr::Ref<KolviEngine::UI::PointerEventData> Click() { return sr::New<KolviEngine::UI::PointerEventData>(nullptr); }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            frames.RunFrame(0.25);
    }
    // Needs `panelObject` to be set and to have a direct child "Frame"; the test has to make both
    // first.
    float FrameScale() { return TransformOf(panelObject)->FindChild(Text("Frame"))->get_localScale().x; }

    FrameDriver frames;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    KolviEngine::GameObject* panelObject = nullptr;
};
} // namespace GameHall
