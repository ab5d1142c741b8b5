// Unpacking 300,000 16-bit packed floats beside copying the 300,000 floats it writes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Meshes/PackedBitVector.h"

namespace
{
constexpr int32_t kValueCount = 300000;

const PackedBitVector& SixteenBitVector()
{
    static const PackedBitVector vector = [] {
        std::vector<float> values(kValueCount);
        for (int32_t i = 0; i < kValueCount; ++i)
            values[i] = float((int64_t(i) * 7919) % 10007) * 0.01f - 50.0f;
        PackedBitVector packed;
        PackFloats(packed, values.data(), 1, 4, kValueCount, 16, false);
        return packed;
    }();
    return vector;
}

void BM_UnpackFloats16Bit(benchmark::State& state)
{
    const PackedBitVector& vector = SixteenBitVector();
    std::vector<float> out(kValueCount);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(UnpackFloats(vector, out.data(), 1, 4));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_UnpackFloats16Bit)->Unit(benchmark::kMicrosecond);

void BM_MemcpyUnpackedFloats(benchmark::State& state)
{
    std::vector<float> in(kValueCount, 1.5f), out(kValueCount);
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), in.size() * sizeof(float));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_MemcpyUnpackedFloats)->Unit(benchmark::kMicrosecond);
} // namespace
