// What the dropdown costs: opening (`Show`) and closing (`Hide`) a list of 50 options, against the
// peer, building the same 50 toggles with the builder; and a frame of a canvas holding 20 closed
// dropdowns against the same frame with the same objects less their dropdown components (a closed
// dropdown has no per-frame work).
#include <benchmark/benchmark.h>

#include <string>

#include "UI/Benchmarks/CanvasScene.h"
#include "UI/Controls/DefaultControls.h"
#include "UI/Controls/Dropdown.h"

namespace KolviEngine::UI {
namespace {

constexpr int kOptions = 50;
constexpr int kClosedDropdowns = 20;

// The clocks the fade and the delayed destruction read; this executable has no player loop.
float FrameSeconds()
{
    return 1.0f / 60.0f;
}
float Realtime()
{
    return 0;
}

sr::Ref<Dropdown> NewDropdown(CanvasScene& scene, int options)
{
    sr::RegisterInternalCall("KolviEngine.Time::get_unscaledDeltaTime", &FrameSeconds);
    sr::RegisterInternalCall("KolviEngine.Time::get_realtimeSinceStartup", &Realtime);
    const sr::Ref<GameObject> root = DefaultControls::CreateDropdown(DefaultControls::Resources());
    DefaultControls::SetParentAndAlign(root.Get(), scene.canvas);
    const sr::Ref<Dropdown> dropdown = root->GetComponent<Dropdown>();
    dropdown->ClearOptions();
    const sr::Ref<sr::List<sr::Ref<sr::String>>> texts = sr::New<sr::List<sr::Ref<sr::String>>>();
    for (int i = 0; i < options; ++i)
        texts->Add(sr::String::FromUtf8("option " + std::to_string(i)));
    dropdown->AddOptions(texts);
    return dropdown;
}

// The list and blocker go at once, so the next iteration opens a new list.
void DropOpenList(Dropdown& dropdown, const sr::Ref<GameObject>& list, const sr::Ref<GameObject>& blocker)
{
    dropdown.StopAllCoroutines();
    KolviEngine::Object::DestroyImmediate(list.Get());
    KolviEngine::Object::DestroyImmediate(blocker.Get());
}

void BM_DropdownShowOf50Options(benchmark::State& state)
{
    CanvasScene scene;
    const sr::Ref<Dropdown> dropdown = NewDropdown(scene, kOptions);
    for (auto _ : state)
    {
        dropdown->Show();
        state.PauseTiming();
        if (!dropdown->OpenList())
            state.SkipWithError("the list did not open");
        DropOpenList(*dropdown, dropdown->OpenList(), dropdown->OpenBlocker());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropdownShowOf50Options)->Unit(benchmark::kMicrosecond);

void BM_DropdownHideOf50Options(benchmark::State& state)
{
    CanvasScene scene;
    const sr::Ref<Dropdown> dropdown = NewDropdown(scene, kOptions);
    for (auto _ : state)
    {
        state.PauseTiming();
        dropdown->Show();
        const sr::Ref<GameObject> list = dropdown->OpenList();
        const sr::Ref<GameObject> blocker = dropdown->OpenBlocker();
        state.ResumeTiming();
        dropdown->Hide();
        state.PauseTiming();
        DropOpenList(*dropdown, list, blocker);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropdownHideOf50Options)->Unit(benchmark::kMicrosecond);

// The peer: 50 toggles from the builder, placed under the canvas.
void BM_BuilderMakes50Toggles(benchmark::State& state)
{
    CanvasScene scene;
    sr::Vector<sr::Ref<GameObject>> toggles;
    for (auto _ : state)
    {
        for (int i = 0; i < kOptions; ++i)
        {
            toggles.push_back(DefaultControls::CreateToggle(DefaultControls::Resources()));
            DefaultControls::SetParentAndAlign(toggles.back().Get(), scene.canvas);
        }
        state.PauseTiming();
        for (const sr::Ref<GameObject>& toggle : toggles)
            KolviEngine::Object::DestroyImmediate(toggle.Get());
        toggles.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuilderMakes50Toggles)->Unit(benchmark::kMicrosecond);

void RunFrames(benchmark::State& state, bool keepDropdowns)
{
    CanvasScene scene;
    for (int i = 0; i < kClosedDropdowns; ++i)
    {
        const sr::Ref<Dropdown> dropdown = NewDropdown(scene, 3);
        if (!keepDropdowns)
            KolviEngine::Object::DestroyImmediate(dropdown.Get());
    }
    CanvasScene::Frame();
    const HeapUse before = HeapUse::Now();
    for (auto _ : state)
        CanvasScene::Frame();
    ReportAllocations(state, before);
}

void BM_FrameWith20ClosedDropdowns(benchmark::State& state)
{
    RunFrames(state, true);
}
BENCHMARK(BM_FrameWith20ClosedDropdowns);

// The peer: the same graphics without their dropdown components.
void BM_FrameOfTheSameGraphicsWithoutDropdowns(benchmark::State& state)
{
    RunFrames(state, false);
}
BENCHMARK(BM_FrameOfTheSameGraphicsWithoutDropdowns);

} // namespace
} // namespace KolviEngine::UI
