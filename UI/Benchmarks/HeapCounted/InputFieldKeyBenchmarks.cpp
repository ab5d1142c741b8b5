// What handling one queued key costs a focused input field of a 1,000-character value: the pop
// from the GUI event queue, the caret move and the label refresh (the window found again). The
// "allocations" counter counts the heap allocations of the handling alone, per key, once warm: it
// must be 0.
#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/iOS/OnScreenKeyboard.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "Testing/FakeShell/FakeShell.h"
#include "UI/Benchmarks/CanvasScene.h"
#include "UI/Controls/InputField.h"
#include "UI/Events/EventSystem.h"
#include "UI/Testing/FakeInput.h"
#include "UI/Testing/FakeDevice.h"

namespace KolviEngine::UI {
namespace {

constexpr int32_t kRight = 275, kLeft = 276;
constexpr int kWarmUpKeys = 4;

void QueueKey(int32_t keyCode)
{
    InputEvent event(0);
    event.type = kEventKeyDown;
    event.keyCode = keyCode;
    GetGUIEventManager().QueueEvent(event);
}

void BM_InputFieldHandlesAQueuedKey(benchmark::State& state)
{
    CanvasScene scene;
    // The caret blinks on the player's unscaled clock.
    Testing::InstallFakeInput();
    // The field edits on the recording shell's keyboard through the player's keyboard calls.
    LinkPlayerKeyboardCalls();
    FakeShell::Get().Reset();
    Testing::InstallFakeDevice();
    GetGUIEventManager().Clear();
    TextRenderingPrivate::Font::StaticInitialize();
    const sr::Ref<Font> font(
        static_cast<Font*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(&texttest::MakeGridFont()))));
    GameObject* events = scene.NewRectObject(nullptr);
    const sr::Ref<EventSystem> system = events->AddComponent<EventSystem>();
    GameObject* object = scene.NewRectObject(scene.canvas, 0, 0, 200, 30);
    const sr::Ref<Text> label = scene.NewGraphic<Text>(object, 0, 0, 200, 30);
    label->set_font(font.Get());
    label->set_fontSize(10);
    const sr::Ref<InputField> field = object->AddComponent<InputField>();
    field->set_textComponent(label);
    field->set_text(sr::Autorelease(sr::String::New(std::u16string(1000, u'k'))));
    system->SetSelectedGameObject(object);
    field->LateUpdate();
    DeliverPendingKeyboardShow();
    const sr::Ref<BaseEventData> data = sr::New<BaseEventData>(system);

    // Left and right in turn keep the caret near the end, so the window moves with it.
    int key = 0;
    const auto handleOne = [&] {
        QueueKey(key++ % 2 ? kRight : kLeft);
        const uint64_t before = GetHeapAllocationCount();
        field->OnUpdateSelected(data.Get());
        return GetHeapAllocationCount() - before;
    };
    for (int i = 0; i < kWarmUpKeys; ++i)
        handleOne();
    uint64_t allocations = 0;
    for (auto _ : state)
        allocations += handleOne();
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    if (!field->get_isFocused())
        state.SkipWithError("the field lost focus");
    GetGUIEventManager().Clear();
}
BENCHMARK(BM_InputFieldHandlesAQueuedKey);

} // namespace
} // namespace KolviEngine::UI
