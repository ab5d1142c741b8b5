// Per-draw costs of the shader runtime: applying a pass whose state objects and selection
// exist, looking a property up in sheets of 10 and 40 properties, stamping a sheet's hash after
// one write, and parsing keyword texts.
#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

namespace
{
// Property names, keywords and tags, and the recording device as the main device.
class BenchmarkEnvironment
{
public:
    // The factory member is constructed before this body runs, so the recording factory is already
    // in place when the device is initialized. The rendering API is selected before that call as
    // well, because the device is set up from it.
    BenchmarkEnvironment()
    {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return 3; };
        InitializeGfxDevice(0);
    }
    // Undoes the constructor in reverse order. The factory is destroyed after this body, so it
    // still exists while the device goes.
    ~BenchmarkEnvironment()
    {
        DestroyGfxDevice();
        // The platform hooks are global; resetting them keeps this selection from reaching code
        // that runs after the benchmark.
        GetGfxDevicePlatform() = {};
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }

private:
    ScopedRecordingGfxDeviceFactory m_Factory;
};

// Only Apply is timed. Programs, sheet and state objects are built before the loop, so the figure
// is the cost of a repeated draw and not of a first one.
void BM_ApplyPassWithExistingState(benchmark::State& state)
{
    BenchmarkEnvironment environment;
    GfxDevice& device = GetGfxDevice();
    ShaderLang::PassState pass;
    for (int32_t stage : {ShaderLang::kStageVertex, ShaderLang::kStageFragment})
    {
        ShaderLang::Program* program = KV_NEW(ShaderLang::Program, kMemShader, 1, stage);
        auto subProgram = std::make_unique<ShaderLang::SubProgram>(5, stage == 1 ? "vertex" : "", nullptr);
        subProgram->GetParameters().AddVectorParam(0, 1, 4, "_Color", -1, nullptr);
        program->AddSubProgram(std::move(subProgram));
        pass.SetProgram(stage, program);
        // Gives up the creator's reference, and only after the pass has the program; released
        // earlier, the program could be freed before the pass takes it.
        program->Release(kMemShader);
    }
    pass.srcColor = {5.0f, -1};
    pass.dstColor = {10.0f, -1};
    pass.colorWriteMask = {15.0f, -1};
    ShaderPropertySheet material(kMemShader);
    material.SetVector(PropertyNameToId("_Color"), {1.0f, 0.0f, 0.0f, 0.5f});
    PassApplyContext context;
    // Without this call the first Apply would meet a pass whose state objects do not exist yet.
    pass.CreateStateObjects(device, 0, &material, &context.globalSheet);
    for (auto _ : state)
        benchmark::DoNotOptimize(pass.Apply(device, 0, &material, context, nullptr));
}
BENCHMARK(BM_ApplyPassWithExistingState);

// Looks up the property in the middle of the insertion order: _Property5 of 10, _Property20 of 40.
// Its name is turned into an identifier before the loop, so building and resolving the string is
// not timed.
void BM_FloatPropertyLookup(benchmark::State& state)
{
    BenchmarkEnvironment environment;
    const int32_t count = int32_t(state.range(0));
    ShaderPropertySheet material(kMemShader);
    for (int32_t index = 0; index < count; ++index)
        material.SetFloat(PropertyNameToId(("_Property" + std::to_string(index)).c_str()), float(index));
    const int32_t wanted = PropertyNameToId(("_Property" + std::to_string(count / 2)).c_str());
    for (auto _ : state)
    {
        // Reset in each round, so no lookup starts from the location an earlier one may have left.
        uint64_t location = 0;
        benchmark::DoNotOptimize(ShaderLang::GetFloatProperty(GetGfxDevice(), &material, nullptr, wanted, location));
    }
}
BENCHMARK(BM_FloatPropertyLookup)->Arg(10)->Arg(40);

// One vector written and the sheet stamped, in sheets of 1, 10 and 40 vectors: the stamp should
// not grow with the sheet.
void BM_SheetStampAfterOneWrite(benchmark::State& state)
{
    BenchmarkEnvironment environment;
    const int32_t count = int32_t(state.range(0));
    ShaderPropertySheet sheet(kMemShader);
    for (int32_t index = 0; index < count; ++index)
        sheet.SetVector(PropertyNameToId(("_Vector" + std::to_string(index)).c_str()), {1, 2, 3, float(index)});
    const int32_t written = PropertyNameToId("_Vector0");
    float value = 0.0f;
    for (auto _ : state)
    {
        // A new value in each round makes the write a real change, so the stamp cannot be that of
        // the round before.
        value += 1.0f;
        sheet.SetVector(written, {value, 0.5f, 0.25f, 1.0f});
        sheet.ComputeHash();
        benchmark::DoNotOptimize(sheet.GetHash());
    }
    // Gives the sheet size to Complexity(), which fits the times of the sizes 1, 10 and 40 to a
    // growth curve.
    state.SetComplexityN(count);
}
BENCHMARK(BM_SheetStampAfterOneWrite)->Arg(1)->Arg(10)->Arg(40)->Complexity();

// The set is built inside the loop so that each parse of the six keywords fills a fresh one; its
// construction is therefore part of the time.
void BM_KeywordSetParsing(benchmark::State& state)
{
    BenchmarkEnvironment environment;
    const std::string text = "DIRECTIONAL SHADOWS_SCREEN LIGHTMAP_OFF DIRLIGHTMAP_OFF DYNAMICLIGHTMAP_OFF FOG_LINEAR";
    for (auto _ : state)
    {
        ShaderKeywordSet set;
        ShaderKeywordSetFromString(text, set);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_KeywordSetParsing);
} // namespace
