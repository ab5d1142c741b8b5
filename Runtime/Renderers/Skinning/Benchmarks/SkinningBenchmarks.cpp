// Four-bone skinning of 100,000 vertices of position, normal and tangent through the job body (the
// core's vector kernel) beside the generic kernel it falls back to.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Renderers/Skinning/SkinningTestSupport.h"

namespace
{
constexpr int32_t kVertices = 100000;

const SkinFixture& FourBonePNT()
{
    static const SkinFixture fixture(4, kSkinLayouts[2], kVertices);
    return fixture;
}

void BM_SkinFourBonesPNTVectorKernel(benchmark::State& state)
{
    std::vector<uint8_t> out(size_t(kVertices) * 40);
    SkinJob* job = FourBonePNT().MakeJob(out.data());
    for (auto _ : state)
    {
        SkinVertices(*job);
        benchmark::ClobberMemory();
    }
    DestroySkinJob(job);
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_SkinFourBonesPNTVectorKernel)->Unit(benchmark::kMicrosecond);

void BM_SkinFourBonesPNTGenericKernel(benchmark::State& state)
{
    std::vector<uint8_t> out(size_t(kVertices) * 40);
    SkinJob* job = FourBonePNT().MakeJob(out.data());
    for (auto _ : state)
    {
        SkinWithGenericKernels(*job, static_cast<const uint8_t*>(job->sourceVertices));
        benchmark::ClobberMemory();
    }
    DestroySkinJob(job);
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}
BENCHMARK(BM_SkinFourBonesPNTGenericKernel)->Unit(benchmark::kMicrosecond);
} // namespace
