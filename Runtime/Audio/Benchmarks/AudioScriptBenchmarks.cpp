// The script paths of the mixer's and the stream thread's reads, beside native peers doing the
// same (goal 3x or less each), with the reads that got a new script array after the first one
// counted (goal 0 for whole blocks):
// - a script filter's block (1,024 stereo frames, the script halving every sample in its
//   "OnAudioFilterRead") beside a native unit's read callback, both called as the mixer calls them;
// - 10 s of a stereo script PCM stream (its reader copying from a buffer) read as the kit's
//   stream thread reads it, beside a native user sound whose read is a memcpy from the same buffer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/Sound.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManagerTestSupport.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/Bindings/AudioBindings.h"
#include "Runtime/Audio/sound/SoundHandleInstance.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/RuntimeScriptMessageBridge.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Behaviours/UserBehaviourTestSupport.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"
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

// Named, so the batched build keeps these apart from the other benchmark files' helpers.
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

constexpr int32_t kStreamRate = 44100;
constexpr uint32_t kStreamFrames = 10 * kStreamRate;
constexpr uint32_t kStreamBytes = kStreamFrames * kChannels * sizeof(float);

// 10 s of stereo, the stream's source for both rows.
const std::vector<float>& StreamSource()
{
    static const std::vector<float> source = [] {
        std::vector<float> samples(size_t(kStreamFrames) * kChannels);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(int32_t(i % 400) - 200) / 1024.0f;
        return samples;
    }();
    return source;
}

// Reads the whole stream as the kit's stream thread does, in its default blocks; the last block
// is checked against the source, so a read that wrote nothing is reported.
void ReadStream(benchmark::State& state, soundkit::Sound& sound, size_t& position)
{
    const soundkit::PcmReadCallback read = sound.GetUserCallbacks().read;
    std::vector<float> block(soundkit::UserSoundCallbacks::kDefaultReadBytes / sizeof(float));
    const std::vector<float>& source = StreamSource();
    for (auto _ : state)
    {
        position = 0;
        for (uint32_t done = 0; done < kStreamBytes; done += soundkit::UserSoundCallbacks::kDefaultReadBytes)
        {
            const uint32_t bytes = std::min(soundkit::UserSoundCallbacks::kDefaultReadBytes, kStreamBytes - done);
            read(sound, block.data(), bytes);
            benchmark::DoNotOptimize(block.data());
            benchmark::ClobberMemory();
        }
    }
    const size_t tail = (kStreamBytes % soundkit::UserSoundCallbacks::kDefaultReadBytes) / sizeof(float);
    if (block[tail - 1] != source[source.size() - 1])
        state.SkipWithError("the stream's last block is not the source's");
    state.SetBytesProcessed(int64_t(state.iterations()) * kStreamBytes);
}

struct NativeStream
{
    size_t position = 0;
};

soundkit::Result NativeStreamRead(soundkit::Sound& sound, void* data, uint32_t bytes)
{
    auto& stream = *static_cast<NativeStream*>(sound.GetUserData());
    std::memcpy(data, StreamSource().data() + stream.position, bytes);
    stream.position += bytes / sizeof(float);
    return soundkit::kOk;
}

void BM_ScriptPCMStream(benchmark::State& state)
{
    ObjectModelEnvironment environment(&RegisterClasses);
    RegisterAllInternalCalls();
    LinkAudioInternalCalls();
    InstallScriptingTwinBridge();
    InstallScriptMessageBridge();
    sr::RegisterAllClasses();
    SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
    GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
    InitializeAudioModule();
    {
        AudioTesting::ScopedAudioManager manager;
        sr::PoolScope pool;
        size_t position = 0;
        const void* firstArray = nullptr;
        int64_t newArrays = 0;
        sr::Ref<KolviEngine::PCMReaderCallback> reader =
            KolviEngine::PCMReaderCallback::FromLambda([&](sr::Ref<sr::Array<float>> data) {
                if (!firstArray)
                    firstArray = data.Get();
                newArrays += data.Get() != firstArray;
                const std::vector<float>& source = StreamSource();
                const size_t count = std::min<size_t>(data->Length(), source.size() - position);
                std::copy_n(source.data() + position, count, data->begin());
                position += count;
            });
        sr::Ref<KolviEngine::AudioClip> clip =
            sr::Autorelease(KolviEngine::AudioClip::Create(sr::Autorelease(sr::String::FromUtf8("stream")),
                                                           int32_t(kStreamFrames), kChannels, kStreamRate, true,
                                                           reader.Get(), nullptr));
        const ::AudioClip* engine = clip ? reinterpret_cast<::AudioClip*>(intptr_t(clip->m_CachedPtr)) : nullptr;
        const SoundHandle::Instance* instance = engine ? engine->GetSoundHandle().GetInstance() : nullptr;
        if (!instance || !instance->m_Sound)
            state.SkipWithError("no script stream");
        else
        {
            ReadStream(state, *instance->m_Sound, position);
            // Per 10 s read: its last, shorter block cannot be the kept 4,096-float array.
            state.counters["newArraysPerStream"] = double(newArrays) / double(state.iterations());
        }
    }
    CleanupAudioModule();
    DestroyAllLiveObjects();
    if (Object* assemblies = GetManagerAt(kAssemblyManagerSlot))
        Object::DestroySingle(assemblies);
    UninstallScriptMessageBridge();
    UninstallScriptingTwinBridge();
}
BENCHMARK(BM_ScriptPCMStream)->Unit(benchmark::kMicrosecond);

void BM_ScriptPCMStreamPeer_MemcpyUserSound(benchmark::State& state)
{
    soundkit::System kit;
    if (kit.SetOutput(soundkit::kOutputNoSound) != soundkit::kOk || kit.Init(32) != soundkit::kOk)
    {
        state.SkipWithError("no kit");
        return;
    }
    NativeStream stream;
    soundkit::UserSoundCallbacks callbacks;
    callbacks.read = &NativeStreamRead;
    std::shared_ptr<soundkit::Sound> sound;
    const soundkit::SoundInfo info{kChannels, kStreamRate, soundkit::kFormatFloat, kStreamBytes, true};
    if (kit.CreateUserSound(info, soundkit::kModeStream, callbacks, &stream, sound) != soundkit::kOk)
    {
        state.SkipWithError("no user sound");
        return;
    }
    ReadStream(state, *sound, stream.position);
}
BENCHMARK(BM_ScriptPCMStreamPeer_MemcpyUserSound)->Unit(benchmark::kMicrosecond);

} // namespace ScriptFilterBenchmark
