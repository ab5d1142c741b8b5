/*
 * Times one kit start that fills a constant-colour image and, as its yardstick, a plain memset of
 * the same number of bytes. The first benchmark builds, links and opens a one-output package
 * outside the timed loop, then pushes, starts, fetches and frees on each pass. Both loops take
 * their memory from the same Allocate and free it inside the timing, so their times compare like
 * with like.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"

// A start that computes one 1024 x 1024 RGBA8 constant-colour output, against the memset of its
// bytes (the target: at most twice the memset's time).
namespace
{
namespace pmk = ProceduralMaterialKit;

// Must agree with the "$outputsize" input below, which holds the base-2 logarithm: 1 << 10 is
// 1024.
constexpr size_t kSide = 1024;

void* Allocate(size_t bytes, size_t alignment)
{
    // aligned_alloc wants a size that is a multiple of the alignment, so 20 bytes at 16 become 32.
    return std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
}

void BM_KitStartConstantOutput(benchmark::State& state)
{
    pmk::PackageBuilder builder;
    pmk::PackageGraph& graph = builder.AddGraph("Flat");
    graph.inputs = {{1, "colour", pmk::kInputFloat4, pmk::FloatBits(0.25f, 0.5f, 0.75f, 1.0f)},
                    {2, "$outputsize", pmk::kInputInteger2, {10, 10, 0, 0}}};
    // Output 3 takes its colour from the input with identifier 1.
    graph.outputs = {{3, 1, pmk::Generator::ConstantColour, {1, 0}}};
    const std::vector<uint8_t> package = builder.Build();

    pmk::LinkerContext* linker = nullptr;
    pmk::LinkerHandle* linkerHandle = nullptr;
    pmk::LinkerContextInit(&linker, pmk::kLinkerApiVersion, pmk::kLinkerContextNumber);
    pmk::LinkerHandleInit(&linkerHandle, linker);
    pmk::LinkerHandlePushAssemblyMemory(linkerHandle, reinterpret_cast<const char*>(package.data()), package.size());
    pmk::LinkerHandleSelectOutputs(linkerHandle, pmk::kSelectOutput, 3);
    const uint8_t* linked = nullptr;
    size_t linkedSize = 0;
    pmk::LinkerHandleLink(linkerHandle, &linked, &linkedSize);

    pmk::Context* context = nullptr;
    pmk::Handle* handle = nullptr;
    pmk::ContextInit(&context, nullptr, pmk::kEngineApiVersion);
    pmk::ContextSetCallback(context, pmk::kCallbackMalloc, reinterpret_cast<void*>(&Allocate));
    pmk::ContextSetCallback(context, pmk::kCallbackFree, reinterpret_cast<void*>(&std::free));
    if (pmk::HandleInit(&handle, context, linked, linkedSize) != 0)
        state.SkipWithError("the linked data did not open");
    const uint32_t uid = 3;
    for (auto _ : state)
    {
        // A start empties the request queue, so the output is pushed again on every pass.
        pmk::HandlePushOutputs(handle, pmk::kPushOutputsFlags, &uid, 1, 0);
        pmk::HandleStart(handle);
        pmk::ImageData image{};
        pmk::HandleGetOutputs(handle, uid, &image);
        benchmark::DoNotOptimize(image.pixels);
        // Fetching hands the block over to the caller, so it must be freed here.
        std::free(image.pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSide * kSide * 4));
    pmk::HandleRelease(handle);
    pmk::ContextRelease(context);
    pmk::LinkerHandleRelease(linkerHandle);
    pmk::LinkerContextRelease(linker);
}
BENCHMARK(BM_KitStartConstantOutput)->Unit(benchmark::kMicrosecond);

// The peer: a fresh block of the image's bytes, set by memset.
void BM_MemsetOfTheOutputBytes(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* pixels = Allocate(kSide * kSide * 4, 16);
        std::memset(pixels, 0x40, kSide * kSide * 4);
        benchmark::DoNotOptimize(pixels);
        // Makes the compiler treat the written bytes as read, so the memset is not dropped.
        benchmark::ClobberMemory();
        std::free(pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSide * kSide * 4));
}
BENCHMARK(BM_MemsetOfTheOutputBytes)->Unit(benchmark::kMicrosecond);
} // namespace
