// Costs of the runtime's basic operations against their plain C++ counterparts.
#include <benchmark/benchmark.h>

#include <memory>

#include "Host/ScriptRuntime/Core/Collector.h"
#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace BenchmarkTypes {

using namespace sr;

class Small : public Object
{
    KV_CLASS(Small, Object)
public:
    // Not inlined, so that the direct calls below are real virtual calls: otherwise the compiler
    // inlines them behind a guess of the dynamic type, and the comparison measures an empty loop.
    [[gnu::noinline]] virtual int32_t Step(int32_t value) { return value + counter++; }
    [[gnu::noinline]] virtual void Touch(int32_t value) { counter += value; }
    int32_t counter = 0;
    Ref<Small> next;
};

KV_REFLECT(Small, "Bench", "Small", "Benchmarks.dll")
{
    KV_F(next);
    KV_M(Step).Virtual();
    KV_M(Touch).Virtual();
}

struct PlainSmall // the same size as Small, for the shared-pointer comparison
{
    void* header[2];
    int32_t counter;
    void* next;
};

int32_t AddOne(int32_t value)
{
    benchmark::DoNotOptimize(value);
    return value + 1;
}

} // namespace BenchmarkTypes

namespace {

using namespace sr;
using namespace BenchmarkTypes;

void NewAndRelease(benchmark::State& state)
{
    for (auto _ : state)
    {
        Ref<Small> object = New<Small>();
        benchmark::DoNotOptimize(object.Get());
    }
}
BENCHMARK(NewAndRelease);

void MakeSharedSameSize(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto object = std::make_shared<PlainSmall>();
        benchmark::DoNotOptimize(object.get());
    }
}
BENCHMARK(MakeSharedSameSize);

void DirectVirtualCall(benchmark::State& state)
{
    Ref<Small> object = New<Small>();
    Small* raw = object.Get();
    benchmark::DoNotOptimize(raw);
    int32_t value = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(raw->Step(value));
}
BENCHMARK(DirectVirtualCall);

// The method found once (as the method cache does), then called through the uniform entry point.
void UniformEntryPoint(benchmark::State& state)
{
    Ref<Small> object = New<Small>();
    const MethodInfo* step = FindMethod(&Small::Class(), "Step", 1, 0);
    int32_t value = 1;
    void* args[] = {&value};
    Object* exception = nullptr;
    for (auto _ : state)
    {
        PoolScope pool; // the boxed result goes back to the pool
        benchmark::DoNotOptimize(step->invoke(step, object.Get(), args, &exception));
    }
}
BENCHMARK(UniformEntryPoint);

// The method found once, its int stored through the value entry point (no box), as the engine's
// script invocation takes a value result.
void ValueEntryPoint(benchmark::State& state)
{
    Ref<Small> object = New<Small>();
    const MethodInfo* step = FindMethod(&Small::Class(), "Step", 1, 0);
    int32_t value = 1;
    void* args[] = {&value};
    Object* exception = nullptr;
    int32_t result = 0;
    for (auto _ : state)
    {
        step->invokeValue(step, object.Get(), args, &result, &exception);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(ValueEntryPoint);

// The same without a result to box: the entry point's own cost.
void UniformEntryPointNoResult(benchmark::State& state)
{
    Ref<Small> object = New<Small>();
    const MethodInfo* touch = FindMethod(&Small::Class(), "Touch", 1, 0);
    int32_t value = 1;
    void* args[] = {&value};
    Object* exception = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(touch->invoke(touch, object.Get(), args, &exception));
}
BENCHMARK(UniformEntryPointNoResult);

void DirectVirtualCallNoResult(benchmark::State& state)
{
    Ref<Small> object = New<Small>();
    Small* raw = object.Get();
    benchmark::DoNotOptimize(raw);
    for (auto _ : state)
    {
        raw->Touch(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DirectVirtualCallNoResult);

// The name looked up on every call and the int boxed by the uniform entry point: what a caller
// that takes the box pays. The engine's own by-name calls take the value entry point (the next
// benchmark, and the int calls by name of the scripting bridge benchmarks), which make no box.
void FindByNameAndInvoke(benchmark::State& state)
{
    Ref<Small> object = New<Small>();
    int32_t value = 1;
    void* args[] = {&value};
    Object* exception = nullptr;
    for (auto _ : state)
    {
        PoolScope pool;
        const MethodInfo* step = FindMethod(object->GetClass(), "Step", 1, 0);
        benchmark::DoNotOptimize(step->invoke(step, object.Get(), args, &exception));
    }
}
BENCHMARK(FindByNameAndInvoke);

void FindByNameAndInvokeValue(benchmark::State& state)
{
    Ref<Small> object = New<Small>();
    int32_t value = 1;
    void* args[] = {&value};
    Object* exception = nullptr;
    int32_t result = 0;
    for (auto _ : state)
    {
        const MethodInfo* step = FindMethod(object->GetClass(), "Step", 1, 0);
        step->invokeValue(step, object.Get(), args, &result, &exception);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(FindByNameAndInvokeValue);

void PlainFunctionPointer(benchmark::State& state)
{
    int32_t (*function)(int32_t) = &AddOne;
    benchmark::DoNotOptimize(function);
    for (auto _ : state)
        benchmark::DoNotOptimize(function(1));
}
BENCHMARK(PlainFunctionPointer);

void ResolvedInternalCallSlot(benchmark::State& state)
{
    RegisterInternalCall("KolviEngine.Bench::AddOne", &AddOne);
    static ICallSlot<int32_t(int32_t)> slot{"KolviEngine.Bench::AddOne(System.Int32)"};
    slot(0); // resolved before timing
    for (auto _ : state)
        benchmark::DoNotOptimize(slot(1));
}
BENCHMARK(ResolvedInternalCallSlot);

constexpr int kMillion = 1000000;

// Half a million two-object cycles: all of it garbage for the collector.
void CycleCollectionPerMillion(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kMillion / 2; ++i)
        {
            Ref<Small> a = New<Small>();
            a->next = New<Small>();
            a->next->next = a;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(CollectGarbage().garbage);
    }
    state.counters["objects"] = kMillion;
}
BENCHMARK(CycleCollectionPerMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

void LivenessWalkPerMillion(benchmark::State& state)
{
    Ref<Small> head = New<Small>();
    Small* tail = head.Get();
    for (int i = 1; i < kMillion; ++i)
    {
        tail->next = New<Small>();
        tail = tail->next.Get();
    }
    for (auto _ : state)
    {
        int64_t found = 0;
        LivenessState* walk = LivenessCalculationBegin(
            &Small::Class(), 4096, [](Object**, int32_t count, void* user) { *static_cast<int64_t*>(user) += count; },
            &found, nullptr, nullptr);
        LivenessCalculationFromRoot(head.Get(), walk);
        LivenessCalculationEnd(walk);
        benchmark::DoNotOptimize(found);
    }
    state.counters["objects"] = kMillion;
}
BENCHMARK(LivenessWalkPerMillion)->Unit(benchmark::kMillisecond);

} // namespace
