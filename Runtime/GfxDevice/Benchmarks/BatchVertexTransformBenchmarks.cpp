// The batch vertex transform of 1,000 meshes of 300 vertices through TransformVertices (the fixed
// kernels) beside the generic loop it falls back to, for positions alone, with normals and with
// normals and tangents, each with 0 to 5 copied words.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/BatchVertexTransform.h"

namespace
{
constexpr uint32_t kMeshes = 1000;
constexpr uint32_t kVertices = 300;

struct Layout
{
    int32_t normalOffset, tangentOffset, stride, copiedOffset, copiedBytes;
};

// range(0): 0 positions, 1 with normals, 2 with normals and tangents; range(1): copied words.
Layout LayoutOf(const benchmark::State& state)
{
    const bool normal = state.range(0) >= 1, tangent = state.range(0) == 2;
    const int32_t copiedOffset = normal ? 24 : 12, copiedBytes = int32_t(state.range(1)) * 4;
    const int32_t stride = copiedOffset + copiedBytes + (tangent ? 16 : 0);
    return {normal ? 12 : -1, tangent ? stride - 16 : -1, stride, copiedOffset, copiedBytes};
}

using TransformFunction = void (*)(void*, const Matrix4x4f&, uint32_t, const void*, int32_t, int32_t, int32_t,
                                   const void*, CopiedChannelLayout, uint32_t);

void RunTransform(benchmark::State& state, TransformFunction transform)
{
    const Layout layout = LayoutOf(state);
    std::vector<float> source(size_t(kVertices) * size_t(layout.stride) / 4);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = float(i % 17) * 0.25f - 2.0f;
    std::vector<uint8_t> destination(size_t(kMeshes) * kVertices * size_t(layout.stride));
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));
    matrix.Get(0, 1) = 0.5f;
    const auto* bytes = reinterpret_cast<const uint8_t*>(source.data());
    const void* copied = layout.copiedBytes ? bytes + layout.copiedOffset : nullptr;
    for (auto _ : state)
    {
        uint8_t* out = destination.data();
        for (uint32_t mesh = 0; mesh < kMeshes; ++mesh, out += size_t(kVertices) * size_t(layout.stride))
            transform(out, matrix, kVertices, bytes, layout.normalOffset, layout.tangentOffset, layout.stride, copied,
                      {layout.stride, layout.copiedBytes}, 0);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kMeshes * kVertices);
}

void BM_TransformVerticesKernel(benchmark::State& state)
{
    RunTransform(state, &TransformVertices);
}
BENCHMARK(BM_TransformVerticesKernel)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4, 5}})->Unit(benchmark::kMicrosecond);

void BM_TransformVerticesGenericLoop(benchmark::State& state)
{
    RunTransform(state, &TransformVerticesGeneric);
}
BENCHMARK(BM_TransformVerticesGenericLoop)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3, 4, 5}})->Unit(benchmark::kMicrosecond);
} // namespace
