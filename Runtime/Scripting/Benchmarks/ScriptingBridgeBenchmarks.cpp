// What the bridge adds to a call in each direction: engine code calling a script method by name
// through an invocation record against a C++ virtual call, and script code calling the engine
// through a resolved internal-call slot against a plain function pointer.
#include <benchmark/benchmark.h>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace BridgeBenchmarkTypes {

class Counter : public sr::Object
{
    KV_CLASS(Counter, sr::Object)
public:
    int32_t count = 0;
    void Tick() { ++count; }
    int32_t Next() { return ++count; }
};

KV_REFLECT(Counter, "Benchmarks", "Counter", "BridgeBenchmarks.dll")
{
    KV_M(Tick);
    KV_M(Next);
}

// The same work behind a C++ virtual call.
struct VirtualCounter
{
    virtual ~VirtualCounter() = default;
    virtual void Tick() = 0;
    virtual int32_t Next() = 0;
};
struct CountingVirtualCounter : VirtualCounter
{
    int32_t count = 0;
    [[gnu::noinline]] void Tick() override { ++count; }
    [[gnu::noinline]] int32_t Next() override { return ++count; }
};

[[gnu::noinline]] int32_t AddOneForBenchmark(int32_t value)
{
    return value + 1;
}

constexpr const char* kAddOneName = "Benchmarks.Engine::AddOne(System.Int32)";

} // namespace BridgeBenchmarkTypes

namespace {

using namespace BridgeBenchmarkTypes;

void BM_VirtualCall(benchmark::State& state)
{
    CountingVirtualCounter counter;
    VirtualCounter* target = &counter;
    benchmark::DoNotOptimize(target);
    for (auto _ : state)
    {
        target->Tick();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counter.count);
}
BENCHMARK(BM_VirtualCall);

// The method found by name once, then invoked through a record for each call, as engine callers do.
void BM_ScriptMethodThroughInvoker(benchmark::State& state)
{
    sr::Ref<Counter> counter = sr::New<Counter>();
    const sr::MethodInfo* tick = sr::FindMethod(&Counter::Class(), "Tick", 0, 0);
    for (auto _ : state)
    {
        ScriptingInvocationNoArgs invocation(tick);
        invocation.object = counter.Get();
        invocation.InvokeIgnoreResult();
    }
    benchmark::DoNotOptimize(counter->count);
}
BENCHMARK(BM_ScriptMethodThroughInvoker);

// The runtime's entry point alone, without the invocation record.
void BM_ScriptMethodThroughRuntimeEntryPoint(benchmark::State& state)
{
    sr::Ref<Counter> counter = sr::New<Counter>();
    const sr::MethodInfo* tick = sr::FindMethod(&Counter::Class(), "Tick", 0, 0);
    for (auto _ : state)
    {
        sr::Object* exception = nullptr;
        benchmark::DoNotOptimize(tick->invoke(tick, counter.Get(), nullptr, &exception));
    }
    benchmark::DoNotOptimize(counter->count);
}
BENCHMARK(BM_ScriptMethodThroughRuntimeEntryPoint);

// The name looked up on every call.
void BM_ScriptMethodByNameEachCall(benchmark::State& state)
{
    sr::Ref<Counter> counter = sr::New<Counter>();
    for (auto _ : state)
        ScriptingInvocation(counter.Get(), "Tick").InvokeIgnoreResult();
    benchmark::DoNotOptimize(counter->count);
}
BENCHMARK(BM_ScriptMethodByNameEachCall);

void BM_VirtualCallIntResult(benchmark::State& state)
{
    CountingVirtualCounter counter;
    VirtualCounter* target = &counter;
    benchmark::DoNotOptimize(target);
    for (auto _ : state)
        benchmark::DoNotOptimize(target->Next());
}
BENCHMARK(BM_VirtualCallIntResult);

// An int result, the method found once, as engine callers keep their methods.
void BM_ScriptMethodIntResultFoundOnce(benchmark::State& state)
{
    sr::Ref<Counter> counter = sr::New<Counter>();
    const sr::MethodInfo* next = sr::FindMethod(&Counter::Class(), "Next", 0, 0);
    for (auto _ : state)
    {
        sr::PoolScope pool; // what the call leaves in the pool goes when it closes, as at a frame's end
        ScriptingInvocationNoArgs invocation(next);
        invocation.object = counter.Get();
        benchmark::DoNotOptimize(invocation.InvokeInt());
    }
}
BENCHMARK(BM_ScriptMethodIntResultFoundOnce);

// An int result, the method looked up by name on every call.
void BM_ScriptMethodIntResultByName(benchmark::State& state)
{
    sr::Ref<Counter> counter = sr::New<Counter>();
    for (auto _ : state)
    {
        sr::PoolScope pool;
        benchmark::DoNotOptimize(ScriptingInvocation(counter.Get(), "Next").InvokeInt());
    }
}
BENCHMARK(BM_ScriptMethodIntResultByName);

void BM_PlainFunctionPointer(benchmark::State& state)
{
    int32_t (*function)(int32_t) = &AddOneForBenchmark;
    benchmark::DoNotOptimize(function);
    int32_t value = 0;
    for (auto _ : state)
    {
        value = function(value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_PlainFunctionPointer);

void BM_ResolvedInternalCallSlot(benchmark::State& state)
{
    sr::RegisterInternalCall(kAddOneName, &AddOneForBenchmark);
    static sr::ICallSlot<int32_t(int32_t)> slot{kAddOneName};
    int32_t value = slot(0);
    for (auto _ : state)
    {
        value = slot(value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_ResolvedInternalCallSlot);

// A new slot each time: the name lookup and the signature check of the first call.
void BM_FirstResolutionOfASlot(benchmark::State& state)
{
    sr::RegisterInternalCall(kAddOneName, &AddOneForBenchmark);
    int32_t value = 0;
    for (auto _ : state)
    {
        sr::ICallSlot<int32_t(int32_t)> slot{kAddOneName};
        value = slot(value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_FirstResolutionOfASlot);

} // namespace
