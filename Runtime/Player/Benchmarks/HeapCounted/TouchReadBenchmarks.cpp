// A touch read from script against the player's engine side called directly, with the heap
// allocations counted (the "allocations" counter is per read and must stay 0).
#include <benchmark/benchmark.h>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/TouchTestSupport.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Core/Services.h"

namespace
{
// Two fingers down in the frame.
class TouchedScreen
{
public:
    TouchedScreen()
    {
        LinkPlayerInternalCalls();
        RegisterAllInternalCalls();
        sr::RegisterAllClasses();
        GetTouchInput().Init();
        touchtest::SendEvent(GetTouchInput(),
                             {touchtest::MakeTouch(touchtest::Finger(0), ::Touch::kBegan, Vector2f(10, 20)),
                              touchtest::MakeTouch(touchtest::Finger(1), ::Touch::kBegan, Vector2f(30, 40))});
        GetTouchInput().UpdateFrameTouches();
    }
    ~TouchedScreen() { GetTouchInput().Shutdown(); }
};

template <class Read>
void MeasureReads(benchmark::State& state, Read read)
{
    TouchedScreen screen;
    benchmark::DoNotOptimize(read(1)); // the slot resolves on its first call
    const uint64_t before = GetHeapAllocationCount();
    int32_t index = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(read(index));
        index ^= 1;
    }
    state.counters["allocations"] =
        benchmark::Counter(double(GetHeapAllocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_GetTouchFromScript(benchmark::State& state)
{
    MeasureReads(state, [](int32_t index) { return KolviEngine::Input::GetTouch(index); });
}
BENCHMARK(BM_GetTouchFromScript);

void BM_GetTouchEngineSide(benchmark::State& state)
{
    MeasureReads(state, [](int32_t index) {
        KolviEngine::Touch touch{};
        ICALL_Input_INTERNAL_CALL_GetTouch(index, &touch);
        return touch;
    });
}
BENCHMARK(BM_GetTouchEngineSide);
} // namespace
