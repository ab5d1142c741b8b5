// One frame of a 50-control OnGUI panel (a repaint and a mouse press, each after its layout event)
// laid out by GUILayout, against the same controls with explicit rectangles and no layout pass.
//
// One frame of a 50-control panel laid out by GUILayout against the same controls with explicit
// rectangles (2.07 in instructions, was 9, 5.5, 4.3, 3.56, 3.31, 3.07, 2.85, 2.73, 2.66, 2.39,
// 2.30, 2.27, 2.16 and 2.11; target 2: a layout event runs the panel before each of the two events,
// so four passes against two; the controls' own engine calls in the four passes, their pass checks,
// contents and the four OnGUI runs come to about 1.6 times the explicit frame before any layout
// work).
#include <benchmark/benchmark.h>

#include <array>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUISkin.h"
#include "ScriptAPI/IMGUI/GUIUtility.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/ObjectModelEnvironment.h"

namespace GUILayoutBenchmarkTypes {

constexpr const char* kPanelAssembly = "GUILayoutBenchmarks.dll";
constexpr int kRows = 10;
constexpr int kControlsPerRow = 5;

using KolviEngine::GUI;
using KolviEngine::GUILayout;
using KolviEngine::Rect;

// What the panel's OnGUI shares: the skin, the control texts and whether it lays itself out.
struct PanelData
{
    sr::StaticRef<KolviEngine::GUISkin> skin;
    std::array<sr::StaticRef<sr::String>, kControlsPerRow> texts;
    bool useLayout = true;
};
PanelData* g_Panel = nullptr;

class Panel : public KolviEngine::UserBehaviour
{
    KV_CLASS(Panel, KolviEngine::UserBehaviour)
public:
    void OnGUI()
    {
        PanelData& panel = *g_Panel;
        GUI::set_skin(panel.skin.Get());
        if (panel.useLayout)
        {
            GUILayout::BeginArea(Rect(0, 0, 600, 400));
            for (int row = 0; row < kRows; ++row)
            {
                GUILayout::BeginHorizontal();
                for (int i = 0; i < kControlsPerRow; ++i)
                {
                    if (i % 2 == 0)
                        GUILayout::Label(panel.texts[size_t(i)].Get());
                    else
                        GUILayout::Button(panel.texts[size_t(i)].Get());
                }
                GUILayout::EndHorizontal();
            }
            GUILayout::EndArea();
            return;
        }
        for (int row = 0; row < kRows; ++row)
        {
            for (int i = 0; i < kControlsPerRow; ++i)
            {
                const Rect position(float(i) * 120, float(row) * 40, 110, 30);
                if (i % 2 == 0)
                    GUI::Label(position, panel.texts[size_t(i)].Get());
                else
                    GUI::Button(position, panel.texts[size_t(i)].Get());
            }
        }
    }
};
KV_REFLECT(Panel, "Benchmarks", "Panel", kPanelAssembly)
{
    KV_M(OnGUI);
}

namespace {

int32_t ScreenWidth() { return 800; }
int32_t ScreenHeight() { return 600; }

class PanelScene
{
public:
    explicit PanelScene(bool useLayout)
    {
        RegisterAllInternalCalls();
        sr::RegisterInternalCall("KolviEngine.Screen::get_width", &ScreenWidth);
        sr::RegisterInternalCall("KolviEngine.Screen::get_height", &ScreenHeight);
        InstallScriptingTwinBridge();
        InstallScriptMessageBridge();
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kPanelAssembly});
        m_Tags = CreateObject<TagManager>(kMemBaseObject);
        m_Tags->Reset();
        SetManagerAt(kTagManagerSlot, m_Tags);
        InitializeIMGUIModule();
        GetGUIEventManager().Clear();
        GetOnGUIDispatcher().SetTargetSize(800, 600);

        m_Data.useLayout = useLayout;
        m_Data.skin = KolviEngine::ScriptableObject::CreateInstance<KolviEngine::GUISkin>();
        const char* texts[kControlsPerRow] = {"Coins", "Deal", "Level 12", "Fold", "Table 3"};
        for (int i = 0; i < kControlsPerRow; ++i)
            m_Data.texts[size_t(i)] = sr::String::FromUtf8(texts[i]);
        g_Panel = &m_Data;
        KolviEngine::GameObject* owner = sr::Autorelease(KolviEngine::GameObject::Create(
            sr::Autorelease(sr::String::FromUtf8("panel"))));
        Panel* panel = sr::Autorelease(owner->AddComponent<Panel>());
        panel->set_useGUILayout(useLayout);
    }
    ~PanelScene()
    {
        GetGUIEventManager().Clear();
        DestroyAllLiveObjects();
        sr::RunPendingFinalizers();
        CleanupIMGUIModule();
        g_Panel = nullptr;
        UninstallScriptMessageBridge();
        UninstallScriptingTwinBridge();
    }

    // A repaint and a press in the middle of the panel.
    void Frame()
    {
        InputEvent repaint(0);
        repaint.type = KolviEngine::kEventRepaint;
        InputEvent press(0);
        press.type = KolviEngine::kEventMouseDown;
        press.mousePosition[0] = 300;
        press.mousePosition[1] = 200;
        GetGUIEventManager().QueueEvent(repaint);
        GetGUIEventManager().QueueEvent(press);
        GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());
        GetGUIEventManager().Clear(); // an unused event would stay queued
    }

private:
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    sr::PoolScope m_Pool;
    TagManager* m_Tags = nullptr;
    PanelData m_Data;
};

void BM_GUILayoutPanelFrame(benchmark::State& state)
{
    PanelScene scene(true);
    for (auto _ : state)
        scene.Frame();
}
BENCHMARK(BM_GUILayoutPanelFrame);

void BM_ExplicitRectPanelFrame(benchmark::State& state)
{
    PanelScene scene(false);
    for (auto _ : state)
        scene.Frame();
}
BENCHMARK(BM_ExplicitRectPanelFrame);

} // namespace
} // namespace GUILayoutBenchmarkTypes
