// A script filter's block (1,024 stereo frames, the script halving every sample in its
// "OnAudioFilterRead") beside a native unit whose read callback does the same (goal 3x or less).
// Both run through their unit's read callback as the kit's mixer calls it; the script row counts
// the blocks that got a new script array after the first one (goal 0).
#include <benchmark/benchmark.h>

#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManagerTestSupport.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Behaviours/UserBehaviourTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Testing/ObjectModelEnvironment.h"

namespace FilterBenchmarkScripts {

constexpr const char* kFilterBenchmarkAssembly = "AudioFilterBenchmarks.dll";

class Halver : public KolviEngine::UserBehaviour
{
    KV_CLASS(Halver, KolviEngine::UserBehaviour)
public:
    static inline const void* s_FirstArray = nullptr;
    static inline int64_t s_NewArrays = 0;
    void OnAudioFilterRead(sr::Array<float>* data, int32_t)
    {
        if (!s_FirstArray)
            s_FirstArray = data;
        s_NewArrays += data != s_FirstArray;
        for (float& sample : *data)
            sample *= 0.5f;
    }
};
KV_REFLECT(Halver, "Benchmarks", "Halver", kFilterBenchmarkAssembly)
{
    KV_M(OnAudioFilterRead);
}

} // namespace FilterBenchmarkScripts

// Named, so the unity build keeps these apart from the other benchmark files' helpers.
namespace ScriptFilterBenchmark {

using FilterBenchmarkScripts::Halver;
constexpr uint32_t kFrames = 1024;
constexpr int32_t kChannels = 2;

std::vector<float> Block()
{
    std::vector<float> block(kFrames * kChannels);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = float(int32_t(i % 200) - 100) / 1024.0f;
    return block;
}

soundkit::Result NativeHalve(soundkit::Unit&, const float* in, float* out, uint32_t frames, int32_t inChannels,
                             int32_t)
{
    for (size_t i = 0; i < size_t(frames) * size_t(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return soundkit::kOk;
}

void RegisterClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterAudioClasses(registry);
}

// Runs the unit's read callback over one block per iteration; the output's last sample is
// checked against the halved input, so a block that did not run is reported.
void RunBlocks(benchmark::State& state, soundkit::Unit& unit)
{
    const std::vector<float> in = Block();
    std::vector<float> out(in.size());
    const soundkit::UnitReadCallback read = unit.GetDescription().read;
    for (auto _ : state)
    {
        read(unit, in.data(), out.data(), kFrames, kChannels, kChannels);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    if (out.back() != in.back() * 0.5f)
        state.SkipWithError("the block was not halved");
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

void BM_ScriptFilterBlock(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterClasses);
    InstallScriptBridgesForTest();
    SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
    GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, FilterBenchmarkScripts::kFilterBenchmarkAssembly});
    InitializeAudioModule();
    {
        AudioTesting::ScopedAudioManager manager;
        sr::PoolScope pool;
        Kolvi::GameObject& object = CreateGameObject("Filter", {"Transform"});
        UserBehaviour& behaviour = AddScriptBehaviour(object, Halver::Class());
        soundkit::Unit* unit = behaviour.GetOrCreateCustomFilterDSP();
        if (!unit)
            state.SkipWithError("no script filter unit");
        else
        {
            Halver::s_FirstArray = nullptr;
            Halver::s_NewArrays = 0;
            RunBlocks(state, *unit);
            state.counters["newArraysAfterFirstBlock"] = double(Halver::s_NewArrays);
        }
        DestroyGameObjectHierarchy(object);
    }
    CleanupAudioModule();
    if (Object* assemblies = GetManagerAt(kAssemblyManagerSlot))
        Object::DestroySingle(assemblies);
    UninstallScriptBridgesForTest();
}
BENCHMARK(BM_ScriptFilterBlock);

void BM_ScriptFilterBlockPeer_NativeUnit(benchmark::State& state)
{
    soundkit::System kit;
    if (kit.SetOutput(soundkit::kOutputNoSound) != soundkit::kOk || kit.Init(32) != soundkit::kOk)
    {
        state.SkipWithError("no kit");
        return;
    }
    soundkit::Unit* unit = nullptr;
    if (kit.CreateUnit({"halve", &NativeHalve}, &unit) != soundkit::kOk)
    {
        state.SkipWithError("no unit");
        return;
    }
    RunBlocks(state, *unit);
    kit.ReleaseUnit(unit);
}
BENCHMARK(BM_ScriptFilterBlockPeer_NativeUnit);

} // namespace ScriptFilterBenchmark
