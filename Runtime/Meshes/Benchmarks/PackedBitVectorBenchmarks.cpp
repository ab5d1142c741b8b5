// Unpacking 300,000 16-bit packed floats beside copying the 300,000 floats it writes; packing and
// unpacking integers of 13 bits from 10,000 to 1,000,000 values, fitted to O(n), beside copying the
// same values.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Meshes/PackedBitVector.h"

namespace
{
constexpr int32_t kValueCount = 300000;

// Built once, on the first call. The benchmark fetches it ahead of its timed loop, so the packing
// stays out of the unpacking time.
const PackedBitVector& SixteenBitVector()
{
    static const PackedBitVector vector = [] {
        std::vector<float> values(kValueCount);
        // The products reach 299,999 * 7919 = 2,375,692,081, too large for a signed 32-bit
        // integer, hence the 64-bit step. The remainders spread the values from -50 to 50.06: i =
        // 1 gives 79.19 - 50 = 29.19.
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
        // Handing over the pointer makes the copied floats visible from outside, and the clobber
        // then forces the stores; without them the copy could be dropped as unused.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_MemcpyUnpackedFloats)->Unit(benchmark::kMicrosecond);

std::vector<uint32_t> ThirteenBitValues(int64_t count)
{
    std::vector<uint32_t> values(static_cast<size_t>(count));
    // Remainders by 8191 run from 0 to 8190, so the largest needs 13 bits; i = 2 gives 15838 -
    // 8191 = 7647. As 7919 and 8191 share no factor, even 10,000 values include that largest one.
    for (int64_t i = 0; i < count; ++i)
        values[size_t(i)] = uint32_t((i * 7919) % 8191);
    return values;
}

void BM_PackInts(benchmark::State& state)
{
    const std::vector<uint32_t> values = ThirteenBitValues(state.range(0));
    // Kept across iterations, so a pass after the first packs over the previous result.
    PackedBitVector vector;
    for (auto _ : state)
    {
        vector.PackInts(values.data(), int32_t(values.size()));
        benchmark::DoNotOptimize(vector.m_Data.data());
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}
// Runs 10,000, 100,000 and 1,000,000 values; the fit uses the count passed to SetComplexityN.
BENCHMARK(BM_PackInts)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_UnpackInts(benchmark::State& state)
{
    const std::vector<uint32_t> values = ThirteenBitValues(state.range(0));
    PackedBitVector vector;
    vector.PackInts(values.data(), int32_t(values.size()));
    std::vector<uint32_t> out(values.size());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(vector.UnpackInts(out.data()));
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UnpackInts)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_MemcpyInts(benchmark::State& state)
{
    const std::vector<uint32_t> values = ThirteenBitValues(state.range(0));
    std::vector<uint32_t> out(values.size());
    for (auto _ : state)
    {
        // Writes four bytes a value, as UnpackInts does: 4,000,000 bytes at the largest size.
        std::memcpy(out.data(), values.data(), values.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MemcpyInts)->RangeMultiplier(10)->Range(10000, 1000000)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
} // namespace
