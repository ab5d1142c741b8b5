// Reading named axes through the virtual input registry (touch backend) beside a plain hash map
// of the same names: 1,000 axes, every name read in turn.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Tools/Samples/Input/VirtualInputRegistry.h"

namespace {

using KolviSamples::VirtualInputRegistry;

constexpr int kAxisCount = 1000;

// Widens char by char, which is enough because the name holds only ASCII letters and digits.
std::u16string AxisName(int index)
{
    const std::string text = "Axis" + std::to_string(index);
    return std::u16string(text.begin(), text.end());
}

// Only the loop over state is timed; registering classes, making the names and filling the axes
// stay outside it.
void BM_VirtualInputGetAxisByName(benchmark::State& state)
{
    sr::RegisterAllClasses();
    sr::PoolScope pool;
    VirtualInputRegistry::SelectBackend(KolviSamples::InputBackendKind::Touch);
    sr::Vector<sr::Ref<sr::String>> names;
    for (int i = 0; i < kAxisCount; ++i)
    {
        names.push_back(sr::String::New(AxisName(i)));
        VirtualInputRegistry::SetAxis(names.back().Get(), float(i));
    }
    float sum = 0;
    for (auto _ : state)
        for (const sr::Ref<sr::String>& name : names)
            sum += VirtualInputRegistry::GetAxis(name.Get());
    // Uses the sum, so the compiler cannot drop the reads as dead code.
    benchmark::DoNotOptimize(sum);
    // One iteration reads 1,000 names, so the reported rate is per read and not per pass.
    state.SetItemsProcessed(int64_t(state.iterations()) * kAxisCount);
    // The backend choice is static and outlives this function, so it is set back for later code in
    // the process.
    VirtualInputRegistry::SelectBackend(KolviSamples::InputBackendKind::Hardware);
}
BENCHMARK(BM_VirtualInputGetAxisByName);

// Uses the same names, values and reading order as the registry benchmark, so the two rates
// compare directly.
void BM_VirtualInputGetAxisPeer_UnorderedMap(benchmark::State& state)
{
    std::unordered_map<std::u16string, float> axes;
    std::vector<std::u16string> names;
    for (int i = 0; i < kAxisCount; ++i)
    {
        names.push_back(AxisName(i));
        axes[names.back()] = float(i);
    }
    float sum = 0;
    // Every name was inserted above, so find always yields an entry to dereference.
    for (auto _ : state)
        for (const std::u16string& name : names)
            sum += axes.find(name)->second;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(int64_t(state.iterations()) * kAxisCount);
}
BENCHMARK(BM_VirtualInputGetAxisPeer_UnorderedMap);

} // namespace
