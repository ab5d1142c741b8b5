// One queued key-down through the OnGUI pass: with 10 layout behaviours of 20 controls each, and
// with no behaviour (the peer). The "allocations" counter is the heap allocations per event after
// a warm-up event and must stay 0.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"

namespace
{
class ControlsBehaviour final : public IOnGUIBehaviour
{
public:
    ControlsBehaviour(OnGUIDispatcher& dispatcher, int32_t controls) : m_Dispatcher(dispatcher), m_Controls(controls) {}

    uint32_t GetGUITargetDisplays() const override { return 1; }
    bool UsesGUILayout() const override { return true; }
    ControlIDList& GetControlIDList() override { return m_IDs; }
    int32_t GetInstanceID() const override { return 1; }
    void BeginGUI(int32_t, int32_t, int32_t) override {}
    void InvokeOnGUI() override
    {
        DisplayGUIState& state = m_Dispatcher.GetCurrentState();
        for (int32_t i = 0; i < m_Controls; ++i)
            benchmark::DoNotOptimize(GetControlID(state, i & 3, kGUIFocusKeyboard));
    }
    void EndGUI(int32_t) override {}
    bool EndGUIFromException(const std::exception_ptr&) override { return false; }

private:
    OnGUIDispatcher& m_Dispatcher;
    int32_t m_Controls;
    ControlIDList m_IDs;
};

void BM_OnGUIQueuedEvent(benchmark::State& state)
{
    const int32_t behaviourCount = int32_t(state.range(0));
    OnGUIDispatcher dispatcher;
    std::vector<std::unique_ptr<ControlsBehaviour>> behaviours;
    for (int32_t i = 0; i < behaviourCount; ++i)
    {
        behaviours.push_back(std::make_unique<ControlsBehaviour>(dispatcher, 20));
        dispatcher.AddBehaviour(*behaviours.back());
    }
    GUIEventManager queue;
    InputEvent key(0);
    key.type = kGUIKeyDown;
    key.character = 'a';
    queue.QueueEvent(key);
    // The first event grows the call list and every behaviour's id list.
    dispatcher.ProcessQueuedEvents(queue);
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
        dispatcher.ProcessQueuedEvents(queue);
    state.counters["allocations"] =
        benchmark::Counter(double(GetHeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OnGUIQueuedEvent)->Arg(0)->Arg(10)->Unit(benchmark::kNanosecond);
} // namespace
