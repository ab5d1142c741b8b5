// A steady block of the kit's mixer: 32 looping voices in two groups with a unit, mixed block
// after block. Reports the heap allocations of one block ("allocations") beside the time.
#include <benchmark/benchmark.h>

#include <vector>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"

namespace soundkit {
namespace {

Result Halve(Unit&, const float* in, float* out, uint32_t frames, int32_t inChannels, int32_t)
{
    for (size_t i = 0; i < size_t(frames) * size_t(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return kOk;
}

void BM_KitSteadyBlock(benchmark::State& state)
{
    System system(48000);
    ChannelGroup* group = nullptr;
    system.CreateChannelGroup("voices", &group);
    Unit* unit = nullptr;
    system.CreateUnit({"halve", &Halve}, &unit);
    group->AddDSP(unit);
    auto sound = system.CreateSound(SoundInfo{1, 48000, kFormatPCM16, 48000 * 2});
    for (int32_t v = 0; v < 32; ++v)
    {
        std::shared_ptr<Channel> channel;
        system.PlaySound(sound, false, v % 2 ? group : nullptr, channel);
        channel->SetLoop(true);
        channel->SetPitch(1.0f + 0.01f * float(v));
    }
    std::vector<float> out(1024 * 2);
    system.Mix(out.data(), 1024); // the first block sizes the mixer's buffers
    const uint64_t allocationsBefore = GetHeapAllocationCount();
    for (auto _ : state)
    {
        system.Mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["allocations"] = double(GetHeapAllocationCount() - allocationsBefore) / double(state.iterations());
}
BENCHMARK(BM_KitSteadyBlock);

} // namespace
} // namespace soundkit
