/*
 * Measures the throughput of the hash functions on a 64-byte and a 1 MiB input, with zlib's CRC-32
 * as a yardstick. The benchmarks share one input generator, build their input before the timed
 * loop, and report bytes processed so that the two sizes can be compared.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include <zlib.h>

#include "Runtime/Core/Hashing/Hash128.h"
#include "Runtime/Core/Hashing/HashFunctions.h"

namespace
{
// A fixed pattern starting 7, 38, 69, cut to eight bits, so runs hash the same bytes.
std::vector<unsigned char> MakeInput(size_t length)
{
    std::vector<unsigned char> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i * 31 + 7);
    return bytes;
}

void BM_ComputeHash128(benchmark::State& state)
{
    const std::vector<unsigned char> input = MakeInput(size_t(state.range(0)));
    for (auto _ : state)
    {
        // Seeds start at zero in each iteration; carrying the results over would chain the
        // iterations together.
        uint64_t a = 0, b = 0;
        ComputeHash128(input.data(), input.size(), a, b);
        // Both halves are marked as used, or the optimiser could drop the work behind them.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
// The two sizes also pick different code: 64 bytes take the short path, 1 MiB the long one.
BENCHMARK(BM_ComputeHash128)->Arg(64)->Arg(1 << 20);

void BM_MurmurHash64A(benchmark::State& state)
{
    const std::vector<unsigned char> input = MakeInput(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash64A(input.data(), int32_t(input.size()), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MurmurHash64A)->Arg(64)->Arg(1 << 20);

void BM_MurmurHash2A(benchmark::State& state)
{
    const std::vector<unsigned char> input = MakeInput(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MurmurHash2A(input.data(), uint32_t(input.size()), 0));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_MurmurHash2A)->Arg(64)->Arg(1 << 20);

// The peer: zlib's table-driven CRC-32 over the same bytes, the checksum the system library
// offers every program.
void BM_HashPeer_ZlibCrc32(benchmark::State& state)
{
    const std::vector<unsigned char> input = MakeInput(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, input.data(), uInt(input.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_HashPeer_ZlibCrc32)->Arg(64)->Arg(1 << 20);
} // namespace
