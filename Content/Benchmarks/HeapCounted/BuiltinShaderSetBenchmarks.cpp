// Loading the built-in shader set as the engine start does: each shader's stored bytes read
// (its program block decompressed), then parsed and converted into its runtime shader. Reports
// the heap allocations of one set ("allocations") beside the time.
#include <benchmark/benchmark.h>

#include <vector>

#include "Content/BuiltinShaderSet.h"
#include "Content/ShaderWriter.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterBuiltinShaderBenchmarkClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

// Compiling and serializing happen once, before the timed loop, so an iteration measures only
// creating, reading, waking and destroying every shader of the set.
void BM_LoadBuiltinShaderSet(benchmark::State& state)
{
    // Declared first, so it is destroyed last, after the cleanup calls at the end of the function.
    ObjectModelEnvironment environment(&RegisterBuiltinShaderBenchmarkClasses);
    InitializeFastPropertyNames();
    ShaderLang::InitializeShaderLang();
    std::vector<std::vector<uint8_t>> stored;
    for (const BuiltinShaderSource& source : GetBuiltinShaderSources())
    {
        CompiledShader compiled;
        // An empty string means the text compiled; anything else is the error.
        if (!CompileShaderText(source.text, compiled).empty())
        {
            state.SkipWithError("a built-in shader did not compile");
            return;
        }
        Shader* shader = CreateObject<Shader>(kMemShader);
        shader->SetScriptText(compiled.text, false);
        shader->SetCompiledProgramsForWriting(compiled.compressedPrograms, compiled.programsSize);
        stored.push_back(WriteRootToBytes(*shader));
        // Only the bytes are kept, so the loop rebuilds each shader from them alone.
        Object::DestroySingle(shader);
    }
    // Taken after the preparation, so its allocations stay out of the count.
    const uint64_t allocationsBefore = GetHeapAllocationCount();
    for (auto _ : state)
    {
        for (const std::vector<uint8_t>& bytes : stored)
        {
            Shader* shader = CreateObject<Shader>(kMemShader);
            ReadRootFromBytes<ReadTransfer>(*shader, bytes);
            shader->AwakeAfterRead();
            shader->AwakeFromLoad(kDefaultAwakeFromLoad);
            benchmark::DoNotOptimize(shader->GetRuntimeShader());
            // Destroying inside the loop keeps shaders from piling up across iterations, but its
            // cost is part of the measured time.
            Object::DestroySingle(shader);
        }
    }
    // The average for one whole set: 600 allocations over 3 iterations report 200.
    state.counters["allocations"] = double(GetHeapAllocationCount() - allocationsBefore) / double(state.iterations());
    // An item is one shader, so 10 iterations over 30 shaders count 300.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(stored.size()));
    ShaderLang::CleanupShaderLang();
    CleanupFastPropertyNames();
}
BENCHMARK(BM_LoadBuiltinShaderSet)->Unit(benchmark::kMicrosecond);
} // namespace
